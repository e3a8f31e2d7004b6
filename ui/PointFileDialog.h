#pragma once

#include "ui/UiSeam.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

// The options dialog of a point file: the groups of choices its kind has, and whether names the kind
// cannot hold are shortened. The widgets carry object names, so tests set them as a person would.
namespace m47 {

class PointFileDialog : public QDialog
{
public:
    PointFileDialog(const PointFileRequest& request, QWidget* parent = nullptr);

    // Shows `choices`; a choice the lists do not hold leaves its list on its first entry.
    void setChoices(const PointFileChoices& choices);
    // The choices the widgets show; those of groups the kind has not stay as setChoices left them.
    PointFileChoices choices() const;

private:
    PointFileChoices m_start;
    QCheckBox* m_tenthMillimetre = nullptr;
    QComboBox* m_topconOrder = nullptr;
    QComboBox* m_separator = nullptr;
    QCheckBox* m_decimalComma = nullptr;
    QCheckBox* m_withZ = nullptr;
    QCheckBox* m_header = nullptr;
    QComboBox* m_columns = nullptr;
    QCheckBox* m_shorten = nullptr;
};

} // namespace m47
