/*
 * Does the arithmetic that places a drawing in a pixel area: fitting, zooming, panning and finding
 * what is visible. The methods here change the scale only through setScale, which keeps it
 * positive and finite, so the others divide by it unchecked. Width and height must be set before
 * fit, which reads them.
 */
#include "cadkit/ViewTransform.h"

#include <algorithm>
#include <cmath>

namespace cadkit {

namespace {

// The extent shown around a single point or an empty drawing, in drawing units.
constexpr double DefaultExtent = 100.0;

} // namespace

Bounds ViewTransform::visible(double marginPixels) const noexcept
{
    const double halfW = (width / 2 + marginPixels) / scale;
    const double halfH = (height / 2 + marginPixels) / scale;
    return Bounds{centerX - halfW, centerY - halfH, centerX + halfW, centerY + halfH};
}

void ViewTransform::fit(const Bounds& area, double marginFraction, double verticalMarginPixels)
{
    if (area.isEmpty()) {
        centerX = 0.0;
        centerY = 0.0;
        setScale(std::min(width, height) / DefaultExtent);
        return;
    }
    centerX = area.minX / 2 + area.maxX / 2;
    centerY = area.minY / 2 + area.maxY / 2;
    double w = area.width();
    double h = area.height();
    if (w <= 0 && h <= 0)
        w = h = DefaultExtent / 10;
    const double usable = 1.0 - 2 * marginFraction;
    // The larger margin counts, once above and once below: height 600, fraction 0.05 and 40 pixels
    // leave 600 - 80 = 520.
    const double usableHeight = height - 2 * std::max(height * marginFraction, verticalMarginPixels);
    const double sx = w > 0 ? width * usable / w : HUGE_VAL;
    const double sy = h > 0 ? std::max(usableHeight, height * 0.1) / h : HUGE_VAL;
    setScale(std::min(sx, sy));
}

void ViewTransform::zoomAbout(QPointF screen, double factor)
{
    const double x = worldX(screen.x());
    const double y = worldY(screen.y());
    // The place under the pointer is read at the old scale, and the centre solved from the clamped
    // one, so zooming on at a limit moves nothing.
    setScale(scale * factor);
    centerX = x - (screen.x() - width / 2) / scale;
    centerY = y + (screen.y() - height / 2) / scale;
}

void ViewTransform::panBy(QPointF pixels) noexcept
{
    centerX -= pixels.x() / scale;
    centerY += pixels.y() / scale;
}

void ViewTransform::setScale(double pixelsPerUnit)
{
    // A window of no size yet asks for no scale: keep a usable one.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        pixelsPerUnit = 1.0;
    scale = std::clamp(pixelsPerUnit, MinScale, MaxScale);
}

} // namespace cadkit
