#pragma once

#include "cadkit/LabelPlacer.h"

#include <QImage>

#include <string_view>
#include <vector>

namespace cadkit {

class Document;
class SpatialIndex;
struct ViewTransform;

// Draws a document's lines, points and point names onto an image, at the level of detail the
// scale allows. Lines and points go straight into the pixels; names are placed where they do not
// overlap and only then drawn with a painter. Where many points are in sight they are single
// pixels; where few are, each gets the marker of its point style and its marker is kept clear of
// names. Stations (as the index finds them) stand out: a pixel of their own colour, or a triangle
// about their marker, the surveyor's sign of a station. Their names are placed before all others,
// so a station keeps its name where it would collide with an observed point's. Sizes of markers,
// names and gaps come from the point style in drawing units and are held between a smallest and a
// largest size in pixels. Names sit on a half-transparent patch of the background colour.
class SceneRenderer
{
public:
    // Colours of a dark drawing area, as CAD model spaces usually are: a night-blue grey that is easy
    // on the eyes for hours, light points, sky-blue stations, green station rays and amber names.
    static constexpr QRgb Background = 0xff1c2128;
    static constexpr QRgb PointColor = 0xfff0f0f0;
    static constexpr QRgb StationColor = 0xff50c8ff;
    static constexpr QRgb LineColor = 0xff4fa878;
    static constexpr QRgb LabelColor = 0xfff0c850;
    static constexpr QRgb LabelBackground = 0xb01c2128; // names stay legible over dense points

    // Draws over the whole of `image` (32-bit, no painter active on it) as `transform` shows the
    // drawing; `pixelRatio` is the image's device pixels per logical pixel. `index` must have been
    // built from `doc`; a null `doc` leaves the image blank.
    void render(QImage& image, const Document* doc, const SpatialIndex& index, const ViewTransform& transform,
                double pixelRatio);

    // What is drawn; everything by default.
    struct Layers
    {
        bool names = true;
        bool lines = true;
        bool points = true; // without points, no names either
    };
    void setLayers(const Layers& layers) noexcept { m_layers = layers; }
    const Layers& layers() const noexcept { return m_layers; }

private:
    struct Label
    {
        LabelPlacer::Placed at;
        std::uint32_t point;
    };
    // How one point style draws at this scale.
    struct Look
    {
        bool marker = false;
        bool names = false;
        int arm = 2; // of the marker's cross, pixels
        double gap = 2.0; // between a point and its name, pixels
        int stationRadius = 6; // of a station's triangle, pixels
        double stationGap = 8.0; // between a station and its name, pixels
    };

    std::vector<Look> looksOf(const Document& doc, double scale, double pixelRatio) const;
    void drawLines(QImage& image, const Document& doc, const SpatialIndex& index, const ViewTransform& t);
    void drawPixels(QImage& image, const Document& doc, const SpatialIndex& index, const ViewTransform& t,
                    const std::vector<Look>& looks);
    void drawMarkers(QImage& image, const Document& doc, const SpatialIndex& index, const ViewTransform& t,
                     const std::vector<Look>& looks);
    void drawLabels(QImage& image, const Document& doc);
    // Places the name of `point` drawn at (x, y) to its right if it fits there.
    void placeBeside(const Document& doc, const std::vector<Look>& looks, double x, double y, double gap,
                     std::uint32_t point);

    Layers m_layers;
    LabelPlacer m_placer;
    std::vector<Label> m_labels;
    struct Candidate
    {
        float x, y;
        std::uint32_t point;
    };
    std::vector<Candidate> m_candidates;
};

} // namespace cadkit
