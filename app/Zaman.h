#pragma once

#include <QDialog>

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;

namespace core {
struct Workspace;
}

namespace m47 {

// The settings dialog "Ayarlar": the angle list type (RG2) and the coordinate list type (RG3).
// Each time it is shown it starts from the workspace's current choices. Below them, the height of
// point names in exported drawings.
class TFormZaman : public QDialog
{
    Q_OBJECT
public:
    TFormZaman(const core::Workspace& ws, QWidget* parent);

    // The selected index of each group.
    int angleChoice() const;
    int coordChoice() const;
    void selectChoices(int angleOrder, int coordOrder);
    // The height of point names in exported drawings, in metres.
    double nameHeight() const;
    void setNameHeight(double metres);

    QGroupBox* RG2;
    QGroupBox* RG3;
    QDoubleSpinBox* NameHeight;
    QPushButton* BitBtn1; // "Tamam"
    QPushButton* BitBtn2; // "İptal"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();

    const core::Workspace& m_ws;
    QButtonGroup* m_angleGroup;
    QButtonGroup* m_coordGroup;
};

} // namespace m47
