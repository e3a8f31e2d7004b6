#include "cadkit/KitDocument.h"

#include "base/LargePages.h"

#include <algorithm>
#include <stdexcept>

namespace cadkit {

Document::Document()
{
    PointStyle standard;
    standard.name = "Standard";
    m_styles.push_back(std::move(standard));
}

Document::~Document()
{
    const auto observers = std::move(m_observers);
    for (const Observer& o : observers) {
        if (o.gone)
            o.gone();
    }
}

std::size_t Document::addPoint(double x, double y, double z)
{
    core::makeLargeRoom(m_points);
    Point p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.style = m_currentStyle;
    m_points.push_back(p);
    ++m_revision;
    return m_points.size() - 1;
}

void Document::setPointText(std::size_t index, std::string_view text)
{
    if (index >= m_points.size())
        return;
    Point& p = m_points[index];
    // A name that fits where the old one was is written over it; the buffer only grows otherwise.
    if (text.size() <= p.textLength) {
        std::copy(text.begin(), text.end(), m_texts.begin() + static_cast<std::ptrdiff_t>(p.textOffset));
    } else {
        if (m_texts.size() + text.size() > UINT32_MAX)
            throw std::length_error("drawing texts exceed 4 GiB");
        p.textOffset = static_cast<std::uint32_t>(m_texts.size());
        m_texts.append(text);
    }
    p.textLength = static_cast<std::uint32_t>(text.size());
    ++m_revision;
}

void Document::setPointStyle(std::size_t index, std::uint32_t style)
{
    if (index < m_points.size() && style < m_styles.size()) {
        m_points[index].style = style;
        ++m_revision;
    }
}

void Document::setStyles(std::vector<PointStyle> styles)
{
    if (styles.empty())
        return;
    m_styles.assign(std::make_move_iterator(styles.begin()), std::make_move_iterator(styles.end()));
    m_currentStyle = 0;
    for (Point& p : m_points)
        p.style = 0;
    ++m_revision;
}

void Document::addLine(const DrawingLine& line)
{
    core::makeLargeRoom(m_lines);
    m_lines.push_back(line);
    ++m_revision;
}

void Document::purge()
{
    m_points.clear();
    m_points.shrink_to_fit();
    m_lines.clear();
    m_lines.shrink_to_fit();
    m_texts.clear();
    m_texts.shrink_to_fit();
    ++m_revision;
}

std::string_view Document::pointText(std::size_t index) const
{
    const Point& p = m_points[index];
    return std::string_view(m_texts).substr(p.textOffset, p.textLength);
}

PointStyle* Document::addStyle(PointStyle style)
{
    if (PointStyle* existing = styleByName(style.name)) {
        *existing = std::move(style);
        ++m_revision;
        return existing;
    }
    m_styles.push_back(std::move(style));
    ++m_revision;
    return &m_styles.back();
}

PointStyle* Document::styleByName(std::string_view name)
{
    auto it = std::find_if(m_styles.begin(), m_styles.end(), [&](const PointStyle& s) { return s.name == name; });
    return it == m_styles.end() ? nullptr : &*it;
}

const PointStyle* Document::styleByName(std::string_view name) const
{
    return const_cast<Document*>(this)->styleByName(name);
}

bool Document::setCurrentStyle(std::string_view name)
{
    for (std::size_t i = 0; i < m_styles.size(); ++i) {
        if (m_styles[i].name == name) {
            m_currentStyle = static_cast<std::uint32_t>(i);
            return true;
        }
    }
    return false;
}

const PointStyle& Document::styleOf(const Point& point) const
{
    return point.style < m_styles.size() ? m_styles[point.style] : m_styles.front();
}

void Document::notifyChanged()
{
    // Copy: an observer may remove itself.
    const auto observers = m_observers;
    for (const Observer& o : observers) {
        if (o.changed)
            o.changed();
    }
}

int Document::addObserver(std::function<void()> changed, std::function<void()> gone)
{
    m_observers.push_back(Observer{m_nextObserver, std::move(changed), std::move(gone)});
    return m_nextObserver++;
}

void Document::removeObserver(int id)
{
    std::erase_if(m_observers, [id](const Observer& o) { return o.id == id; });
}

DrawingPoint Document::point(std::size_t index) const
{
    const Point& p = m_points[index];
    return DrawingPoint{p.x, p.y, p.z, pointText(index)};
}

} // namespace cadkit
