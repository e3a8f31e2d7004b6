#include "cadkit/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cadkit {

namespace {

// Cuts the segment to the rectangle [0, w) x [0, h) (Liang and Barsky); false when nothing is left.
bool clip(double& x0, double& y0, double& x1, double& y1, double w, double h) noexcept
{
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const auto edge = [&t0, &t1](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!(edge(-dx, x0) && edge(dx, w - x0) && edge(-dy, y0) && edge(dy, h - y0)))
        return false;
    const double sx = x0;
    const double sy = y0;
    x0 = sx + t0 * dx;
    y0 = sy + t0 * dy;
    x1 = sx + t1 * dx;
    y1 = sy + t1 * dy;
    return true;
}

int pixel(double v, int size) noexcept
{
    return std::clamp(static_cast<int>(v), 0, size - 1);
}

} // namespace

PixelCanvas::PixelCanvas(QImage& image)
    : m_bits(reinterpret_cast<QRgb*>(image.bits()))
    , m_stride(image.bytesPerLine() / 4)
    , m_width(image.width())
    , m_height(image.height())
{
}

void PixelCanvas::line(double x0, double y0, double x1, double y1, QRgb color) noexcept
{
    const double w = m_width;
    const double h = m_height;
    const bool inside = x0 >= 0 && y0 >= 0 && x1 >= 0 && y1 >= 0 && x0 < w && x1 < w && y0 < h && y1 < h;
    if (!inside && (!std::isfinite(x0 + y0 + x1 + y1) || !clip(x0, y0, x1, y1, w, h)))
        return;
    int ax = pixel(x0, m_width);
    int ay = pixel(y0, m_height);
    const int bx = pixel(x1, m_width);
    const int by = pixel(y1, m_height);
    // Most lines of a whole big drawing are a pixel or two long.
    if (static_cast<unsigned>(bx - ax + 1) <= 2 && static_cast<unsigned>(by - ay + 1) <= 2) {
        m_bits[static_cast<qsizetype>(ay) * m_stride + ax] = color;
        m_bits[static_cast<qsizetype>(by) * m_stride + bx] = color;
        return;
    }
    // Bresenham's walk; both ends are inside after clipping.
    const int dx = std::abs(bx - ax);
    const int dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1;
    const int sy = ay < by ? 1 : -1;
    const qsizetype step = sy * m_stride;
    QRgb* p = m_bits + static_cast<qsizetype>(ay) * m_stride + ax;
    int err = dx + dy;
    for (;;) {
        *p = color;
        if (ax == bx && ay == by)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            ax += sx;
            p += sx;
        }
        if (e2 <= dx) {
            err += dx;
            ay += sy;
            p += step;
        }
    }
}

void PixelCanvas::cross(int x, int y, int arm, QRgb color) noexcept
{
    horizontal(x - arm, x + arm, y, color);
    vertical(x, y - arm, y + arm, color);
}

void PixelCanvas::triangle(int x, int y, int radius, QRgb color) noexcept
{
    // Through the middle of the pixel (x, y).
    const double cx = x + 0.5;
    const double apex = y + 0.5 - radius;
    const double base = y + 0.5 + radius / 2.0;
    const double half = radius * std::sqrt(3.0) / 2;
    line(cx, apex, cx - half, base, color);
    line(cx, apex, cx + half, base, color);
    line(cx - half, base, cx + half, base, color);
}

int PixelCanvas::triangleHalfWidth(int radius) noexcept
{
    return static_cast<int>(std::ceil(radius * std::sqrt(3.0) / 2));
}

void PixelCanvas::horizontal(int x0, int x1, int y, QRgb color) noexcept
{
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(m_height))
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_width - 1);
    QRgb* row = m_bits + static_cast<qsizetype>(y) * m_stride;
    for (int x = x0; x <= x1; ++x)
        row[x] = color;
}

void PixelCanvas::vertical(int x, int y0, int y1, QRgb color) noexcept
{
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(m_width))
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height - 1);
    for (int y = y0; y <= y1; ++y)
        m_bits[static_cast<qsizetype>(y) * m_stride + x] = color;
}

} // namespace cadkit
