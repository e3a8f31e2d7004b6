#include "app/About.h"

#include "app/Picture.h"
#include "app/Program.h"
#include "app/Texts.h"
#include "core/Hesap.h"

#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

namespace m47 {

namespace {

constexpr int BoxWidth = 496;
constexpr int BoxHeight = 249;
constexpr int HintDurationMs = 10000;

QFont pixelFont(const QString& family, int pixels, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

bool isLeftRelease(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease
           && static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

} // namespace

QString linkTarget(const QString& caption, int x, int width)
{
    if (!caption.contains(QLatin1Char(' ')))
        return caption;
    // The fields are cut from UTF-8: separators are ASCII, so no character is split.
    std::string text = QString(caption).replace(QStringLiteral("--"), QStringLiteral("  ")).toStdString();
    const std::string first = core::NextField(text);
    const std::string second = core::NextField(text);
    return QString::fromStdString(x <= width / 2.0 ? first : second);
}

TFormAbout::TFormAbout(UrlOpener openUrl, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Hakkında"));
    setFixedSize(BoxWidth, BoxHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setMouseTracking(true);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(0, 0, BoxWidth, 139);
    Image->setAlignment(Qt::AlignCenter);
    Image->setPixmap(programPicture(120));
    Image->setMouseTracking(true);
    Image->installEventFilter(this);

    const QFont contact = pixelFont(QStringLiteral("Calibri"), 16, true, true);
    Label1 = addLine(texts::AddressLine1, contact, 139, 19);
    Phone1 = addLine(texts::PhoneLine1, contact, 158, 19);
    Label3 = addLine(texts::WebLink, pixelFont(QStringLiteral("Arial"), 15, true, false), 177, 18);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setToolTipDuration(HintDurationMs);
    Label2 = addLine(texts::AddressLine2, contact, 195, 19);
    Phone2 = addLine(texts::PhoneLine2, contact, 214, 19);
    Label4 = addLine(QString(), pixelFont(QStringLiteral("Arial"), 13, false, false), BoxHeight - 16, 16);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setContentsMargins(0, 0, 4, 0);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4->setObjectName(QStringLiteral("Label4"));
}

QLabel* TFormAbout::addLine(const QString& text, const QFont& font, int top, int height)
{
    auto* label = new QLabel(text, this);
    label->setGeometry(0, top, BoxWidth, height);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(font);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    return label;
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse
        = type == QEvent::MouseMove || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease;
    if (!mouse || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (type == QEvent::MouseMove) {
        if (widget == Label3)
            Label3MouseMove(pos.x());
        else
            FormMouseMove();
    } else if (isLeftRelease(event) && widget->rect().contains(pos)) {
        if (widget == Label3)
            Label3Click(pos.x());
        else if (widget == Image || widget == Label4)
            reject();
    }
    // The contact lines take their clicks too, so that none reaches the box's own surface.
    return true;
}

void TFormAbout::showEvent(QShowEvent* event)
{
    FormActivate();
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void TFormAbout::mouseMoveEvent(QMouseEvent* event)
{
    FormMouseMove();
    QDialog::mouseMoveEvent(event);
}

void TFormAbout::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mouseReleaseEvent(event);
}

void TFormAbout::FormActivate()
{
    Label4->setText(texts::PublisherNotice);
}

void TFormAbout::FormMouseMove()
{
    setLinkColour(QPalette::WindowText);
}

void TFormAbout::Label3MouseMove(int x)
{
    Label3->setToolTip(linkTarget(Label3->text(), x, Label3->width()));
    setLinkColour(QPalette::Link);
}

void TFormAbout::Label3Click(int x)
{
    // The target follows the pointer, also when no move came before the click.
    Label3MouseMove(x);
    if (m_openUrl)
        m_openUrl(QUrl(Label3->toolTip() + QLatin1Char('/'), QUrl::TolerantMode));
}

void TFormAbout::setLinkColour(QPalette::ColorRole role)
{
    QPalette pal = Label3->palette();
    pal.setColor(QPalette::WindowText, palette().color(role));
    Label3->setPalette(pal);
}

} // namespace m47
