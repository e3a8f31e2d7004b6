#include "app/LineListView.h"

#include "app/Program.h"
#include "base/Codepage.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <algorithm>
#include <climits>

namespace m47 {

namespace {

constexpr int LineHeight = 14;

int clampToInt(std::size_t n)
{
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

QString decodeLine(std::string_view line)
{
    QString text(static_cast<qsizetype>(line.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : line) // every cp1254 character lies in the Basic Multilingual Plane
        *out++ = QChar(static_cast<char16_t>(core::cp1254ToUnicode(static_cast<unsigned char>(c))));
    return text;
}

// All lines get the size of the widest one, so the view lays a million lines out without asking
// for each.
class LineDelegate : public QStyledItemDelegate
{
public:
    LineDelegate(const LineListModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const int textWidth = option.fontMetrics.horizontalAdvance(QLatin1Char('W')) * m_model->widestLine();
        return {textWidth + 2 * TextMargin, LineHeight};
    }

private:
    static constexpr int TextMargin = 4;
    const LineListModel* m_model;
};

// The line that shows as current is the selected line, and no line is current without a selection.
// Qt parts them in two places: a list that gets the focus with no current line makes its first line
// current without selecting it (so Delete did nothing and Down went to the second line), and a
// Ctrl+click deselects the line but leaves it current.
void keepCurrentLineSelected(QListView* view)
{
    QItemSelectionModel* selection = view->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentChanged, view, [selection](const QModelIndex& current) {
        if (current.isValid() && !selection->isSelected(current))
            selection->select(current, QItemSelectionModel::ClearAndSelect);
    });
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, view, [selection] {
        if (!selection->hasSelection() && selection->currentIndex().isValid())
            selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    });
}

} // namespace

LineListModel::LineListModel(core::LineList& lines, QObject* parent)
    : QAbstractListModel(parent)
    , m_lines(lines)
{
    measure();
}

int LineListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant LineListModel::data(const QModelIndex& index, int role) const
{
    const auto row = static_cast<std::size_t>(index.row());
    if (role != Qt::DisplayRole || !index.isValid() || row >= m_lines.size())
        return {};
    return decodeLine(m_lines[row]);
}

void LineListModel::beginChange()
{
    beginResetModel();
}

void LineListModel::endChange()
{
    measure();
    endResetModel();
}

void LineListModel::linesChanged()
{
    if (clampToInt(m_lines.size()) != m_rows) {
        beginResetModel();
        endChange();
        return;
    }
    measure();
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {Qt::DisplayRole});
}

void LineListModel::removeLine(int row)
{
    if (row < 0 || row >= m_rows)
        return;
    beginRemoveRows({}, row, row);
    m_lines.erase(static_cast<std::size_t>(row));
    measure();
    endRemoveRows();
}

void LineListModel::measure()
{
    m_rows = clampToInt(m_lines.size());
    std::size_t widest = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        widest = std::max(widest, m_lines[i].size());
    m_widest = clampToInt(widest);
}

QListView* createLineListView(LineListModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setFont(listFont());
    view->setUniformItemSizes(true);
    view->setItemDelegate(new LineDelegate(model, view));
    view->setModel(model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTextElideMode(Qt::ElideNone);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    keepCurrentLineSelected(view);
    return view;
}

int selectedLine(const QListView* view)
{
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void selectLine(QListView* view, int row)
{
    if (row >= 0 && row < view->model()->rowCount()) {
        view->setCurrentIndex(view->model()->index(row, 0));
        return;
    }
    view->clearSelection();
    view->setCurrentIndex({});
}

} // namespace m47
