#pragma once

#include "cadkit/DrawingSource.h"

#include <string>
#include <vector>

namespace cadkit {

// A drawing held in plain vectors, for feeding the file writers without the kit's document (the
// command-line converter, tests, benchmarks).
class VectorDrawing final : public DrawingSource
{
public:
    struct Point
    {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        std::string text; // code page 1254
    };

    std::vector<Point> points;
    std::vector<DrawingLine> lines;
    double height = 1.0;
    double gap = 0.5;

    std::size_t pointCount() const override { return points.size(); }
    DrawingPoint point(std::size_t index) const override
    {
        const Point& p = points[index];
        return {p.x, p.y, p.z, p.text};
    }
    std::size_t lineCount() const override { return lines.size(); }
    DrawingLine line(std::size_t index) const override { return lines[index]; }
    double textHeight() const override { return height; }
    double textGap() const override { return gap; }
};

} // namespace cadkit
