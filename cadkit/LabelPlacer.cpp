#include "cadkit/LabelPlacer.h"

#include "base/Codepage.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace cadkit {

namespace {

// Room kept free after a name, and about its text, in pixels.
constexpr double Spacing = 3.0;
constexpr double Padding = 1.0;

const std::array<char16_t, 256>& unicodeOfByte()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (std::size_t b = 0; b < t.size(); ++b)
            t[b] = static_cast<char16_t>(core::cp1254ToUnicode(static_cast<unsigned char>(b)));
        return t;
    }();
    return table;
}

// The block of a pixel coordinate; far-away places only need to stay far away.
int block(double pixel, int shift)
{
    return static_cast<int>(std::floor(std::clamp(pixel, -1e6, 1e6))) >> shift;
}

std::uint64_t wordMask(int word, int col0, int col1)
{
    std::uint64_t mask = ~std::uint64_t{0};
    if (word == col0 >> 6)
        mask &= ~std::uint64_t{0} << (col0 & 63);
    if (word == col1 >> 6)
        mask &= ~std::uint64_t{0} >> (63 - (col1 & 63));
    return mask;
}

} // namespace

void LabelPlacer::begin(int width, int height, int pixelSize)
{
    m_columns = std::max(0, (width + Block - 1) >> BlockShift);
    m_rows = std::max(0, (height + Block - 1) >> BlockShift);
    m_words = (m_columns + 63) / 64;
    m_taken.assign(static_cast<std::size_t>(m_words) * static_cast<std::size_t>(m_rows), 0);
    m_noStart.assign(m_taken.size(), 0);
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    m_font = QFont();
    m_font.setPixelSize(pixelSize);
    const QFontMetricsF metrics(m_font);
    const std::array<char16_t, 256>& unicode = unicodeOfByte();
    for (std::size_t b = 0; b < m_advance.size(); ++b)
        m_advance[b] = static_cast<float>(metrics.horizontalAdvance(QChar(unicode[b])));
    m_baselineShift = metrics.capHeight() / 2;
    m_narrowest = *std::min_element(m_advance.begin() + '!', m_advance.end());
}

bool LabelPlacer::place(double x, double y, double gap, Side side, std::string_view name, Placed& placed)
{
    if (side == Side::Right && isCrowded(x, y, gap))
        return false;
    double width = 0.0;
    for (const char c : name)
        width += m_advance[static_cast<unsigned char>(c)];
    const double left = side == Side::Right ? x + gap : x - gap - width;
    const QRectF box(left - Padding, y - m_pixelSize / 2.0, width + 2 * Padding, m_pixelSize);
    // The spacing goes on the side away from the point.
    const double from = side == Side::Right ? box.left() : box.left() - Spacing;
    const double to = side == Side::Right ? box.right() + Spacing : box.right();
    Blocks blocks;
    if (!fits(from, to, y, blocks)) {
        if (side == Side::Right)
            refuseStart(from, y);
        return false;
    }
    take(blocks);
    placed.baseline = QPointF(left, y + m_baselineShift);
    placed.box = box;
    return true;
}

bool LabelPlacer::hasRoom(double x, double y, double gap, double width)
{
    const double from = x + gap - Padding;
    Blocks blocks;
    if (fits(from, from + width + 2 * Padding + Spacing, y, blocks))
        return true;
    refuseStart(from, y);
    return false;
}

// The blocks a name from pixel column `left` to `right` would take, when they are on the image
// and free.
bool LabelPlacer::fits(double left, double right, double y, Blocks& b) const
{
    const double top = y - m_pixelSize / 2.0;
    b.col0 = std::max(block(left, BlockShift), 0);
    b.col1 = std::min(block(right, BlockShift), m_columns - 1);
    b.row0 = std::max(block(top, BlockShift), 0);
    b.row1 = std::min(block(top + m_pixelSize + 1, BlockShift), m_rows - 1);
    return b.col0 <= b.col1 && b.row0 <= b.row1 && isFree(b);
}

// No later name starts from this block: its neighbours' names would mostly fail there too.
void LabelPlacer::refuseStart(double left, double y)
{
    const int col = block(left, BlockShift);
    const int row = block(y, BlockShift);
    if (col >= 0 && col < m_columns && row >= 0 && row < m_rows)
        m_noStart[static_cast<std::size_t>(row * m_words + (col >> 6))] |= std::uint64_t{1} << (col & 63);
}

void LabelPlacer::reserve(int left, int top, int right, int bottom)
{
    Blocks b;
    b.col0 = std::max(block(left, BlockShift), 0);
    b.col1 = std::min(block(right, BlockShift), m_columns - 1);
    b.row0 = std::max(block(top, BlockShift), 0);
    b.row1 = std::min(block(bottom, BlockShift), m_rows - 1);
    if (b.col0 <= b.col1 && b.row0 <= b.row1)
        take(b);
}

bool LabelPlacer::isFree(const Blocks& b) const
{
    for (int r = b.row0; r <= b.row1; ++r) {
        const std::uint64_t* words = m_taken.data() + static_cast<std::ptrdiff_t>(r) * m_words;
        for (int w = b.col0 >> 6; w <= b.col1 >> 6; ++w) {
            if (words[w] & wordMask(w, b.col0, b.col1))
                return false;
        }
    }
    return true;
}

void LabelPlacer::take(const Blocks& b)
{
    for (int r = b.row0; r <= b.row1; ++r) {
        std::uint64_t* taken = m_taken.data() + static_cast<std::ptrdiff_t>(r) * m_words;
        std::uint64_t* noStart = m_noStart.data() + static_cast<std::ptrdiff_t>(r) * m_words;
        for (int w = b.col0 >> 6; w <= b.col1 >> 6; ++w) {
            taken[w] |= wordMask(w, b.col0, b.col1);
            noStart[w] |= wordMask(w, b.col0, b.col1);
        }
    }
}

QString LabelPlacer::toText(std::string_view name)
{
    const std::array<char16_t, 256>& unicode = unicodeOfByte();
    QString text(static_cast<qsizetype>(name.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : name)
        *out++ = QChar(unicode[static_cast<unsigned char>(c)]);
    return text;
}

} // namespace cadkit
