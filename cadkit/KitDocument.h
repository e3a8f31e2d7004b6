#pragma once

#include "cadkit/DrawingSource.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The kit's drawing document: point styles, points with a name, and lines. It knows no window; views
// watch it through observers and redraw when it reports a change.
namespace cadkit {

// How points are drawn and labelled. Sizes are in drawing units.
struct PointStyle
{
    std::string name; // code page 1254
    int flags = 0;
    double markerSize = 1.0;
    std::string fontFile;
    double textHeight = 0.5;
    double textGap = 1.0;
    int drawMode = 0;
};

class Document final : public DrawingSource
{
public:
    // 40 bytes a point: the position, where its name lies in the shared text buffer, its style.
    struct Point
    {
        double x = 0.0, y = 0.0, z = 0.0;
        std::uint32_t textOffset = 0;
        std::uint32_t textLength = 0;
        std::uint32_t style = 0;
    };

    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Content.
    std::size_t addPoint(double x, double y, double z);
    void setPointText(std::size_t index, std::string_view text);
    void setPointStyle(std::size_t index, std::uint32_t style);
    void addLine(const DrawingLine& line);
    // Removes every point and line; styles stay.
    void purge();

    const std::vector<Point>& points() const noexcept { return m_points; }
    const std::vector<DrawingLine>& lines() const noexcept { return m_lines; }
    std::string_view pointText(std::size_t index) const;

    // Styles. Style 0, "Standard", always exists; a new point takes the current style.
    PointStyle* addStyle(PointStyle style);
    PointStyle* styleByName(std::string_view name);
    const PointStyle* styleByName(std::string_view name) const;
    const std::deque<PointStyle>& styles() const noexcept { return m_styles; }
    bool setCurrentStyle(std::string_view name);
    // Replaces every style (at least one); the first becomes the current one.
    void setStyles(std::vector<PointStyle> styles);
    std::uint32_t currentStyleIndex() const noexcept { return m_currentStyle; }
    const PointStyle& currentStyle() const { return m_styles[m_currentStyle]; }
    const PointStyle& styleOf(const Point& point) const;

    int pointMode() const noexcept { return m_pointMode; }
    void setPointMode(int mode) noexcept { m_pointMode = mode; }

    // Grows with every change of the content; views compare it to know when to rebuild.
    std::uint64_t revision() const noexcept { return m_revision; }
    // Calls the observers' `changed` (after a batch of changes). `gone` is called when the document
    // is deleted; the observer must not remove itself afterwards.
    void notifyChanged();
    int addObserver(std::function<void()> changed, std::function<void()> gone = {});
    void removeObserver(int id);

    // DrawingSource
    std::size_t pointCount() const override { return m_points.size(); }
    DrawingPoint point(std::size_t index) const override;
    std::size_t lineCount() const override { return m_lines.size(); }
    DrawingLine line(std::size_t index) const override { return m_lines[index]; }
    double textHeight() const override { return currentStyle().textHeight; }
    double textGap() const override { return currentStyle().textGap; }

private:
    std::vector<Point> m_points;
    std::vector<DrawingLine> m_lines;
    std::string m_texts;
    std::deque<PointStyle> m_styles;
    std::uint32_t m_currentStyle = 0;
    int m_pointMode = 0;
    std::uint64_t m_revision = 0;
    struct Observer
    {
        int id;
        std::function<void()> changed;
        std::function<void()> gone;
    };
    std::vector<Observer> m_observers;
    int m_nextObserver = 1;
};

} // namespace cadkit
