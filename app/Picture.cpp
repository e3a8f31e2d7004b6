#include "app/Picture.h"

#include "app/Texts.h"

#include <QPainter>
#include <QPainterPath>

namespace m47 {

namespace {

const QColor Ink(0x1f, 0x3a, 0x5f);
const QColor Accent(0xe0, 0x8a, 0x1e);

// The instrument in a box of h by h pixels at (0, 0).
void drawInstrument(QPainter& p, qreal h)
{
    const qreal cx = h / 2;
    p.setPen(QPen(Ink, h / 32, Qt::SolidLine, Qt::RoundCap));
    // Tripod legs.
    const QPointF head(cx, h * 0.55);
    p.drawLine(head, QPointF(cx - h * 0.32, h * 0.97));
    p.drawLine(head, QPointF(cx, h * 0.97));
    p.drawLine(head, QPointF(cx + h * 0.32, h * 0.97));
    // Body and telescope.
    p.setBrush(Ink);
    p.drawRoundedRect(QRectF(cx - h * 0.16, h * 0.22, h * 0.32, h * 0.3), h * 0.04, h * 0.04);
    p.setBrush(Accent);
    p.drawRoundedRect(QRectF(cx - h * 0.3, h * 0.1, h * 0.6, h * 0.12), h * 0.05, h * 0.05);
    // The measuring ray.
    p.setPen(QPen(Accent, h / 48, Qt::DashLine));
    p.drawLine(QPointF(cx + h * 0.3, h * 0.16), QPointF(h, h * 0.04));
}

} // namespace

QPixmap programPicture(int height, bool withName)
{
    const qreal h = height;
    const int width = withName ? height * 3 : height;
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawInstrument(p, h);
    if (withName) {
        QFont font(QStringLiteral("Arial"));
        font.setBold(true);
        font.setPixelSize(std::max(1, height / 4));
        p.setFont(font);
        p.setPen(Ink);
        p.drawText(QRectF(h * 1.05, 0, width - h * 1.05, h), Qt::AlignVCenter | Qt::AlignLeft, texts::AppTitle);
    }
    return pixmap;
}

} // namespace m47
