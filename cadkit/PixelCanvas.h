#pragma once

#include <QImage>

namespace cadkit {

// Draws single-pixel-wide shapes straight into the pixels of a 32-bit image, without a painter:
// a million points or short lines a frame are too many for painter calls. Everything is clipped
// to the image.
class PixelCanvas
{
public:
    // `image` must be of a 32-bit format (RGB32 or ARGB32_Premultiplied) and outlive the canvas;
    // no painter may be active on it while the canvas draws.
    explicit PixelCanvas(QImage& image);

    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }

    void plot(int x, int y, QRgb color) noexcept
    {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(m_width)
            && static_cast<unsigned>(y) < static_cast<unsigned>(m_height))
            m_bits[static_cast<qsizetype>(y) * m_stride + x] = color;
    }
    // A line between two places in pixels (the pixel (i, j) covers [i, i+1) x [j, j+1)).
    void line(double x0, double y0, double x1, double y1, QRgb color) noexcept;
    // An upright cross with arms of `arm` pixels about (x, y).
    void cross(int x, int y, int arm, QRgb color) noexcept;
    // The outline of an upright equilateral triangle about (x, y), its corners `radius` pixels away:
    // the apex straight above, the base radius / 2 below. It reaches triangleHalfWidth(radius) pixels
    // to either side.
    void triangle(int x, int y, int radius, QRgb color) noexcept;
    static int triangleHalfWidth(int radius) noexcept;

private:
    void horizontal(int x0, int x1, int y, QRgb color) noexcept;
    void vertical(int x, int y0, int y1, QRgb color) noexcept;

    QRgb* m_bits;
    qsizetype m_stride; // in pixels
    int m_width;
    int m_height;
};

} // namespace cadkit
