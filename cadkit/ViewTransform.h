#pragma once

#include "cadkit/SpatialIndex.h"

#include <QPointF>

namespace cadkit {

// Drawing units to pixels and back. The drawing's x (easting) grows to the right and its y
// (northing) grows upwards; pixel rows grow downwards. `scale` is pixels per drawing unit and the
// centre of the drawing area shows (centerX, centerY).
struct ViewTransform
{
    // A pixel shows from about 10 micrometres to a million kilometres of drawing.
    static constexpr double MinScale = 1e-9;
    static constexpr double MaxScale = 1e5;

    double centerX = 0.0;
    double centerY = 0.0;
    double scale = 1.0;
    double width = 0.0; // pixels
    double height = 0.0;

    QPointF toScreen(double x, double y) const noexcept
    {
        return {(x - centerX) * scale + width / 2, height / 2 - (y - centerY) * scale};
    }
    double worldX(double screenX) const noexcept { return centerX + (screenX - width / 2) / scale; }
    double worldY(double screenY) const noexcept { return centerY - (screenY - height / 2) / scale; }

    // The drawing area in drawing units, widened by `marginPixels` on every side.
    Bounds visible(double marginPixels = 0.0) const noexcept;

    // Shows `area` as large as fits, leaving `marginFraction` of the width and height free on each
    // side. An empty or degenerate area gets a sensible extent around its centre.
    // At least `verticalMarginPixels` stay free above and below it.
    void fit(const Bounds& area, double marginFraction, double verticalMarginPixels = 0.0);
    // Zooms by `factor` keeping the drawing place under `screen` where it is.
    void zoomAbout(QPointF screen, double factor);
    // Moves the drawing by a pixel distance.
    void panBy(QPointF pixels) noexcept;
    void setScale(double pixelsPerUnit);
};

} // namespace cadkit
