#pragma once

#include "cadkit/DrawingSource.h"
#include "cadkit/Progress.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

// What a drawing file holds, decided once for both file formats: the objects of the frame (tables,
// dictionaries, blocks, layouts) with their handles and names, the layers, the extents, and the
// numbering of the entities. The DWG and DXF writers only encode it. The entities themselves are not
// copied: the plan walks the drawing source and hands each one, numbered, to the encoder.
namespace cadkit::plan {

// Handles of the objects every drawing holds; the entities follow from FirstEntity on, in drawing
// order (a point, then its name if it has one; then the lines).
enum Handle : std::uint64_t {
    NoHandle = 0,
    BlockControl = 1,
    LayerControl,
    StyleControl,
    LtypeControl,
    ViewControl,
    UcsControl,
    VportControl,
    AppidControl,
    DimstyleControl,
    VpEntHdrControl,
    NamedObjects,
    GroupDict,
    MlineStyleDict,
    LayoutDict,
    PlotSettingsDict,
    PlotStyleDict,
    PlotStyleNormal,
    MlineStyleStandard,
    Layer0,
    LayerPoints,
    LayerNames,
    LayerLines,
    StyleStandard,
    LtypeByBlock,
    LtypeByLayer,
    LtypeContinuous,
    AppidAcad,
    DimstyleStandard,
    VportActive,
    ModelSpace,
    ModelBlock,
    ModelEndblk,
    ModelLayout,
    PaperSpace,
    PaperBlock,
    PaperEndblk,
    PaperLayout,
    FirstEntity
};

// The release both files declare: AutoCAD 2000.
inline constexpr std::string_view kRelease = "AC1015";
// The code page of the texts; the DWG file header gives its number.
inline constexpr std::string_view kCodePage = "ANSI_1254";

// Colour index of "by layer", for entities and the multiline style.
inline constexpr std::uint16_t kColorByLayer = 256;

// The name every default record carries (text style, dimension style, multiline style).
inline constexpr std::string_view kStandard = "Standard";
inline constexpr std::string_view kActiveViewport = "*Active";
inline constexpr std::string_view kAppAcad = "ACAD";

// The layers: the default one and those of the points, their names and the lines.
struct Layer
{
    Handle handle;
    std::string_view name;
    std::uint16_t color; // colour index
};
inline constexpr std::string_view kLayerZero = "0";
inline constexpr std::string_view kLayerPoints = "NOKTA";
inline constexpr std::string_view kLayerNames = "NOKTA_ADI";
inline constexpr std::string_view kLayerLines = "ISIN";
inline constexpr Layer kLayers[] = {
    {Layer0, kLayerZero, 7}, // white
    {LayerPoints, kLayerPoints, 7}, // white
    {LayerNames, kLayerNames, 3}, // green
    {LayerLines, kLayerLines, 1}, // red
};
const Layer* findLayer(Handle handle);

struct Linetype
{
    Handle handle;
    std::string_view name;
    std::string_view description;
};
inline constexpr std::string_view kLinetypeByLayer = "ByLayer";
inline constexpr std::string_view kLinetypeContinuous = "Continuous"; // every layer's
inline constexpr Linetype kLinetypes[] = {
    {LtypeByBlock, "ByBlock", ""},
    {LtypeByLayer, kLinetypeByLayer, ""},
    {LtypeContinuous, kLinetypeContinuous, "Solid line"},
};
const Linetype* findLinetype(Handle handle);

// A symbol table: its control object and records. `special` are the records a table keeps apart from
// the ordinary ones (the two spaces, the linetypes ByBlock and ByLayer).
struct Table
{
    std::string_view name;
    Handle control;
    std::span<const Handle> records;
    std::span<const Handle> special = {};

    std::size_t size() const { return records.size() + special.size(); }
};
namespace records {
inline constexpr Handle kVport[] = {VportActive};
inline constexpr Handle kLinetype[] = {LtypeContinuous};
inline constexpr Handle kLinetypeSpecial[] = {LtypeByBlock, LtypeByLayer};
inline constexpr Handle kLayer[] = {Layer0, LayerPoints, LayerNames, LayerLines};
inline constexpr Handle kStyle[] = {StyleStandard};
inline constexpr Handle kAppid[] = {AppidAcad};
inline constexpr Handle kDimstyle[] = {DimstyleStandard};
inline constexpr Handle kBlockSpecial[] = {ModelSpace, PaperSpace};
} // namespace records
// In the order of the tables section.
inline constexpr Table kTables[] = {
    {"VPORT", VportControl, records::kVport},
    {"LTYPE", LtypeControl, records::kLinetype, records::kLinetypeSpecial},
    {"LAYER", LayerControl, records::kLayer},
    {"STYLE", StyleControl, records::kStyle},
    {"VIEW", ViewControl, {}},
    {"UCS", UcsControl, {}},
    {"APPID", AppidControl, records::kAppid},
    {"DIMSTYLE", DimstyleControl, records::kDimstyle},
    {"BLOCK_RECORD", BlockControl, {}, records::kBlockSpecial},
};
// The table of a control object, or nullptr. The viewport entity headers' control, which only the DWG
// file holds, has a table of its own with no records.
const Table* findTable(Handle handle);

// A dictionary and its entries, by name.
struct DictionaryEntry
{
    std::string_view name;
    Handle item;
};
struct Dictionary
{
    Handle handle;
    Handle owner;
    std::span<const DictionaryEntry> entries;
    Handle defaultEntry = NoHandle; // a dictionary with a default entry names it
};
namespace entries {
inline constexpr DictionaryEntry kNamedObjects[] = {{"ACAD_GROUP", GroupDict},
                                                    {"ACAD_LAYOUT", LayoutDict},
                                                    {"ACAD_MLINESTYLE", MlineStyleDict},
                                                    {"ACAD_PLOTSETTINGS", PlotSettingsDict},
                                                    {"ACAD_PLOTSTYLENAME", PlotStyleDict}};
inline constexpr DictionaryEntry kLayouts[] = {{"Layout1", PaperLayout}, {"Model", ModelLayout}};
inline constexpr DictionaryEntry kMlineStyles[] = {{kStandard, MlineStyleStandard}};
inline constexpr DictionaryEntry kPlotStyles[] = {{"Normal", PlotStyleNormal}};
} // namespace entries
// The named objects' dictionary first, then those it holds, in its order. The plot style names'
// dictionary has a default entry: the placeholder "Normal", which every layer plots with.
inline constexpr Dictionary kDictionaries[] = {
    {NamedObjects, NoHandle, entries::kNamedObjects},
    {GroupDict, NamedObjects, {}},
    {LayoutDict, NamedObjects, entries::kLayouts},
    {MlineStyleDict, NamedObjects, entries::kMlineStyles},
    {PlotSettingsDict, NamedObjects, {}},
    {PlotStyleDict, NamedObjects, entries::kPlotStyles, PlotStyleNormal},
};
const Dictionary* findDictionary(Handle handle);

// The drawing limits of the header (both spaces) and of model space's layout.
inline constexpr double kLimits[2] = {12.0, 9.0};

// Model space and paper space: the block record, the block's begin and end entities, the layout.
struct Space
{
    bool model;
    Handle record;
    Handle block;
    Handle endblk;
    Handle layout;
    std::string_view blockName;
    std::string_view layoutName;
    std::uint16_t tabOrder;
    // Plot layout flags and plot type (0: the display, 5: the layout).
    std::uint16_t plotFlags;
    std::uint16_t plotType;
    double limits[2]; // upper right corner; the lower left is the origin
};
// clang-format off
inline constexpr Space kSpaces[] = {
    {true, ModelSpace, ModelBlock, ModelEndblk, ModelLayout, "*Model_Space", "Model", 0, 1712, 0, {kLimits[0], kLimits[1]}},
    {false, PaperSpace, PaperBlock, PaperEndblk, PaperLayout, "*Paper_Space", "Layout1", 1, 688, 5, {420.0, 297.0}},
};
// clang-format on
// The space one of whose objects (record, block, end of block, layout) has `handle`, or nullptr.
const Space* findSpace(Handle handle);
// The space of the entities.
inline constexpr const Space& kModelSpace = kSpaces[0];

// The page every layout plots on: A4 landscape, in millimetres, on no device.
inline constexpr std::string_view kPlotDevice = "none_device";
inline constexpr std::string_view kPaperName = "ISO_A4_(297.00_x_210.00_MM)";
inline constexpr double kPaperWidth = 297.0;
inline constexpr double kPaperHeight = 210.0;

// Extents of a space with nothing in it.
inline constexpr double kNoExtentMin = 1e20;
inline constexpr double kNoExtentMax = -1e20;

// Header variables both files set.
inline constexpr std::uint16_t kLinearUnits = 2; // LUNITS: decimal
inline constexpr std::uint16_t kLinearPrecision = 3; // LUPREC: millimetres of a metre
inline constexpr std::uint16_t kPointMode = 3; // PDMODE: a cross
inline constexpr std::uint16_t kInsertionUnits = 6; // INSUNITS: metres

// The text style "Standard": no fixed height, width 1, font "txt"; 0.2 is its last used height.
inline constexpr double kStyleLastHeight = 0.2;
inline constexpr std::string_view kStyleFont = "txt";

// The active viewport: the view's width to its height, lens length, circle zoom percent, grid and
// snap spacing.
inline constexpr double kViewAspect = 1.5;
inline constexpr double kLensLength = 50.0;
inline constexpr std::uint16_t kCircleZoom = 1000;
inline constexpr double kGridSpacing = 10.0;

// The multiline style "Standard": two lines half a unit either side, by layer, at right angles to the
// ends (in degrees; the DWG file gives radians).
inline constexpr double kMlineOffsets[2] = {0.5, -0.5};
inline constexpr double kMlineAngle = 90.0;

// One entity as the encoders write it.
struct PointEntity
{
    std::uint64_t handle;
    double x, y, z;
};
// A point's name, beside the point.
struct TextEntity
{
    std::uint64_t handle;
    double x, y, z;
    double height;
    std::string_view text; // code page 1254
};
struct LineEntity
{
    std::uint64_t handle;
    double start[3];
    double end[3];
};

class DrawingPlan
{
public:
    // Reads the whole drawing once for its extents and the number of its entities.
    explicit DrawingPlan(const DrawingSource& drawing);

    bool empty() const { return m_entities == 0; }
    // Handles of the first and last entity; both 0 for an empty drawing.
    std::uint64_t firstEntity() const { return empty() ? 0 : std::uint64_t{FirstEntity}; }
    std::uint64_t lastEntity() const { return empty() ? 0 : FirstEntity + m_entities - 1; }
    // Above every handle in the file (HANDSEED).
    std::uint64_t nextHandle() const { return FirstEntity + m_entities; }

    // The extents the header declares: the "none" values for an empty drawing.
    double headerExtMin(int axis) const { return empty() ? kNoExtentMin : m_min[axis]; }
    double headerExtMax(int axis) const { return empty() ? kNoExtentMax : m_max[axis]; }
    // The extents a layout records: those of the drawing for model space, zero for paper space.
    double layoutExtMin(const Space& space, int axis) const { return space.model ? m_min[axis] : 0.0; }
    double layoutExtMax(const Space& space, int axis) const { return space.model ? m_max[axis] : 0.0; }

    // The active viewport shows the extents' middle, a tenth higher than they are (10 units when flat).
    double viewCenterX() const { return (m_min[0] + m_max[0]) / 2; }
    double viewCenterY() const { return (m_min[1] + m_max[1]) / 2; }
    double viewHeight() const;

    // TEXTSIZE, and PDSIZE: the points are drawn half as large as their names.
    double textHeight() const { return m_drawing.textHeight(); }
    double pointSize() const { return m_drawing.textHeight() / 2; }

    // Hands every entity in order to `encoder.point`, `.text` and `.line`, stepping `progress` (whose
    // total is the number of points and lines) after each point or line of the source; stops before
    // the next one once `encoder.good()` is false.
    template <class Encoder>
    void encodeEntities(Encoder& encoder, ProgressReporter& progress) const;

private:
    const DrawingSource& m_drawing;
    std::uint64_t m_entities = 0;
    double m_min[3] = {0, 0, 0};
    double m_max[3] = {0, 0, 0};
};

template <class Encoder>
void DrawingPlan::encodeEntities(Encoder& encoder, ProgressReporter& progress) const
{
    std::uint64_t handle = FirstEntity;
    const double height = m_drawing.textHeight();
    const double gap = m_drawing.textGap();
    std::size_t done = 0;
    for (std::size_t i = 0; i < m_drawing.pointCount() && encoder.good(); ++i) {
        const DrawingPoint p = m_drawing.point(i);
        encoder.point(PointEntity{handle++, p.x, p.y, p.z});
        if (!p.text.empty())
            encoder.text(TextEntity{handle++, p.x + gap, p.y + gap, p.z, height, p.text});
        progress.step(++done);
    }
    for (std::size_t i = 0; i < m_drawing.lineCount() && encoder.good(); ++i) {
        const DrawingLine l = m_drawing.line(i);
        encoder.line(LineEntity{handle++, {l.x1, l.y1, l.z1}, {l.x2, l.y2, l.z2}});
        progress.step(++done);
    }
}

// Writes `drawing` to `out` with an encoder of the plan: starts the progress, plans the drawing, has
// `Encoder(plan, out, progress).run()` write it, flushes the stream and finishes the progress. Returns
// false when the encoder or the stream failed.
template <class Encoder>
bool encodeDrawing(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress)
{
    ProgressReporter reporter(progress, drawing.pointCount() + drawing.lineCount());
    reporter.start();
    const DrawingPlan plan(drawing);
    if (!Encoder(plan, out, reporter).run())
        return false;
    out.flush();
    if (!out)
        return false;
    reporter.finish();
    return true;
}

} // namespace cadkit::plan
