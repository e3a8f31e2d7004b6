#pragma once

#include "core/LineList.h"

#include <QAbstractListModel>

class QListView;
class QWidget;

namespace m47 {

// Shows a core::LineList without copying it: each line is decoded from cp1254 when a view asks for
// it, so a list of a million lines costs the view nothing per line. The list is changed by its
// owner; the owner tells the model before and after, as Qt's models require.
class LineListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    LineListModel(core::LineList& lines, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Around any change of the list other than removeLine.
    void beginChange();
    void endChange();
    // After lines were rewritten in place (same count) or replaced wholesale.
    void linesChanged();
    // Removes one line from the list.
    void removeLine(int row);

    // The number of characters of the longest line.
    int widestLine() const { return m_widest; }

private:
    void measure();

    core::LineList& m_lines;
    int m_rows = 0;
    int m_widest = 0;
};

// A list view of such a model in the list font, one line per 14 pixels, scrolling horizontally as
// far as the widest line; one line at a time can be selected, and the line that shows as current is
// always the selected one.
QListView* createLineListView(LineListModel* model, QWidget* parent);

// The selected line of a list view, or -1.
int selectedLine(const QListView* view);
// Selects line `row`, or nothing when row is outside the list.
void selectLine(QListView* view, int row);

} // namespace m47
