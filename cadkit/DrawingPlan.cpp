#include "cadkit/DrawingPlan.h"

#include <algorithm>
#include <limits>

namespace cadkit::plan {

namespace {

template <class Item, std::size_t N, class Match>
const Item* findIf(const Item (&items)[N], Match match)
{
    for (const Item& item : items)
        if (match(item))
            return &item;
    return nullptr;
}

} // namespace

const Table* findTable(Handle handle)
{
    static constexpr Table kViewportEntityHeaders = {"VPORT_ENTITY_HEADER", VpEntHdrControl, {}};
    if (handle == VpEntHdrControl)
        return &kViewportEntityHeaders;
    return findIf(kTables, [handle](const Table& t) { return t.control == handle; });
}

const Layer* findLayer(Handle handle)
{
    return findIf(kLayers, [handle](const Layer& l) { return l.handle == handle; });
}

const Linetype* findLinetype(Handle handle)
{
    return findIf(kLinetypes, [handle](const Linetype& l) { return l.handle == handle; });
}

const Dictionary* findDictionary(Handle handle)
{
    return findIf(kDictionaries, [handle](const Dictionary& d) { return d.handle == handle; });
}

const Space* findSpace(Handle handle)
{
    return findIf(kSpaces, [handle](const Space& s) {
        return s.record == handle || s.block == handle || s.endblk == handle || s.layout == handle;
    });
}

DrawingPlan::DrawingPlan(const DrawingSource& drawing)
    : m_drawing(drawing)
{
    double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    auto take = [&](double x, double y, double z) {
        const double v[3] = {x, y, z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    };
    for (std::size_t i = 0; i < drawing.pointCount(); ++i) {
        const DrawingPoint p = drawing.point(i);
        take(p.x, p.y, p.z);
        m_entities += p.text.empty() ? 1u : 2u;
    }
    for (std::size_t i = 0; i < drawing.lineCount(); ++i) {
        const DrawingLine l = drawing.line(i);
        take(l.x1, l.y1, l.z1);
        take(l.x2, l.y2, l.z2);
        ++m_entities;
    }
    if (!empty()) {
        std::copy(lo, lo + 3, m_min);
        std::copy(hi, hi + 3, m_max);
    }
}

double DrawingPlan::viewHeight() const
{
    const double height = (m_max[1] - m_min[1]) * 1.1;
    return height > 0.0 ? height : 10.0;
}

} // namespace cadkit::plan
