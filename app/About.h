#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QUrl;

namespace m47 {

// Opens a web address in the user's browser.
using UrlOpener = std::function<void(const QUrl&)>;

// The address a link caption leads to when the pointer is at `x` in a label `width` wide. A caption
// without blanks is one address. Otherwise "--" counts as blanks and the caption holds two
// addresses: the left half of the label (x up to width / 2) gives the first, the right half the
// second.
QString linkTarget(const QString& caption, int x, int width);

// The about box "Hakkında": the picture, the publisher's contact lines and its web link.
class TFormAbout : public QDialog
{
    Q_OBJECT
public:
    TFormAbout(UrlOpener openUrl, QWidget* parent);

    QLabel* Image;
    QLabel* Label1; // first address line
    QLabel* Phone1;
    QLabel* Label3; // the web link
    QLabel* Label2; // second address line
    QLabel* Phone2;
    QLabel* Label4; // the publisher's notice

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* addLine(const QString& text, const QFont& font, int top, int height);
    void FormActivate();
    void FormMouseMove();
    void Label3MouseMove(int x);
    void Label3Click(int x);
    void setLinkColour(QPalette::ColorRole role);

    UrlOpener m_openUrl;
};

} // namespace m47
