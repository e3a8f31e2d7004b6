#include "cadkit/DxfWriter.h"

#include "cadkit/DrawingPlan.h"
#include "cadkit/DwgObjects.h"
#include "cadkit/DxfOut.h"
#include "cadkit/Progress.h"

#include <string>

namespace cadkit {

namespace {

using namespace plan;

// The subclass marker of each table's records.
std::string_view recordSubclass(Handle control)
{
    switch (control) {
    case VportControl:
        return "AcDbViewportTableRecord";
    case LtypeControl:
        return "AcDbLinetypeTableRecord";
    case LayerControl:
        return "AcDbLayerTableRecord";
    case StyleControl:
        return "AcDbTextStyleTableRecord";
    case AppidControl:
        return "AcDbRegAppTableRecord";
    case DimstyleControl:
        return "AcDbDimStyleTableRecord";
    default:
        return "AcDbBlockTableRecord";
    }
}

class DxfFileWriter
{
public:
    DxfFileWriter(const DrawingPlan& plan, std::ostream& out, ProgressReporter& progress)
        : m_plan(plan)
        , m_stream(out)
        , m_out(out)
        , m_progress(progress)
    {
    }

    bool run();

    // The entities, as the plan hands them out.
    bool good() const { return static_cast<bool>(m_stream); }
    void point(const PointEntity& point);
    void text(const TextEntity& text);
    void line(const LineEntity& line);

private:
    void section(std::string_view name);
    void endSection();
    void writeHeader();
    void writeClasses();
    void writeTables();
    void beginTable(const Table& table);
    void beginRecord(const Table& table, Handle handle, std::string_view name);
    void writeRecords(const Table& table);
    void writeViewport();
    void writeBlocks();
    void writeEntities();
    void beginEntity(std::string_view type, std::uint64_t handle, const Space& space, std::string_view layer,
                     std::string_view subclass);
    void writeObjects();
    void beginObject(std::string_view type, Handle handle, Handle owner);
    void writeDictionary(const Dictionary& dictionary);
    void writeMlineStyle();
    void writeLayout(const Space& space);

    const DrawingPlan& m_plan;
    std::ostream& m_stream;
    DxfOut m_out;
    ProgressReporter& m_progress;
};

void DxfFileWriter::section(std::string_view name)
{
    m_out.text(0, "SECTION");
    m_out.text(2, name);
}

void DxfFileWriter::endSection()
{
    m_out.text(0, "ENDSEC");
}

void DxfFileWriter::writeHeader()
{
    section("HEADER");
    auto var = [&](std::string_view name) { m_out.text(9, name); };
    var("$ACADVER");
    m_out.text(1, kRelease);
    var("$ACADMAINTVER");
    m_out.integer(70, 6);
    var("$DWGCODEPAGE");
    m_out.text(3, kCodePage);
    var("$INSBASE");
    m_out.point(10, 0.0, 0.0, 0.0);
    var("$EXTMIN");
    m_out.point(10, m_plan.headerExtMin(0), m_plan.headerExtMin(1), m_plan.headerExtMin(2));
    var("$EXTMAX");
    m_out.point(10, m_plan.headerExtMax(0), m_plan.headerExtMax(1), m_plan.headerExtMax(2));
    var("$LIMMIN");
    m_out.point2(10, 0.0, 0.0);
    var("$LIMMAX");
    m_out.point2(10, kLimits[0], kLimits[1]);
    var("$TEXTSIZE");
    m_out.real(40, m_plan.textHeight());
    var("$TEXTSTYLE");
    m_out.text(7, kStandard);
    var("$CLAYER");
    m_out.text(8, kLayerZero);
    var("$CELTYPE");
    m_out.text(6, kLinetypeByLayer);
    var("$DIMSTYLE");
    m_out.text(2, kStandard);
    var("$LUNITS");
    m_out.integer(70, kLinearUnits);
    var("$LUPREC");
    m_out.integer(70, kLinearPrecision);
    var("$PDMODE");
    m_out.integer(70, kPointMode);
    var("$PDSIZE");
    m_out.real(40, m_plan.pointSize());
    var("$HANDSEED");
    m_out.handle(5, m_plan.nextHandle());
    var("$INSUNITS");
    m_out.integer(70, kInsertionUnits);
    var("$MEASUREMENT");
    m_out.integer(70, 1);
    endSection();
}

void DxfFileWriter::writeClasses()
{
    section("CLASSES");
    for (const dwg::ClassInfo& c : dwg::kClasses) {
        m_out.text(0, "CLASS");
        m_out.text(1, c.dxfName);
        m_out.text(2, c.cppName);
        m_out.text(3, dwg::kClassApplication);
        m_out.integer(90, 0);
        m_out.integer(280, 0);
        m_out.integer(281, 0);
    }
    endSection();
}

void DxfFileWriter::beginTable(const Table& table)
{
    m_out.text(0, "TABLE");
    m_out.text(2, table.name);
    m_out.handle(5, table.control);
    m_out.handle(330, 0);
    m_out.text(100, "AcDbSymbolTable");
    m_out.integer(70, static_cast<long long>(table.size()));
    if (table.control == DimstyleControl)
        m_out.text(100, "AcDbDimStyleTable");
}

void DxfFileWriter::beginRecord(const Table& table, Handle handle, std::string_view name)
{
    m_out.text(0, table.name);
    // The dimension style gives its handle under its own group code.
    m_out.handle(table.control == DimstyleControl ? 105 : 5, handle);
    m_out.handle(330, table.control);
    m_out.text(100, "AcDbSymbolTableRecord");
    m_out.text(100, recordSubclass(table.control));
    m_out.text(2, name);
    m_out.integer(70, 0);
}

void DxfFileWriter::writeViewport()
{
    m_out.point2(10, 0.0, 0.0);
    m_out.point2(11, 1.0, 1.0);
    m_out.point2(12, m_plan.viewCenterX(), m_plan.viewCenterY());
    m_out.point2(13, 0.0, 0.0);
    m_out.point2(14, kGridSpacing, kGridSpacing);
    m_out.point2(15, kGridSpacing, kGridSpacing);
    m_out.point(16, 0.0, 0.0, 1.0);
    m_out.point(17, 0.0, 0.0, 0.0);
    m_out.real(40, m_plan.viewHeight());
    m_out.real(41, kViewAspect);
    m_out.real(42, kLensLength);
    m_out.real(43, 0.0);
    m_out.real(44, 0.0);
    m_out.real(50, 0.0);
    m_out.real(51, 0.0);
    m_out.integer(71, 0);
    m_out.integer(72, kCircleZoom);
    m_out.integer(73, 1);
    m_out.integer(74, 3);
    m_out.integer(75, 0);
    m_out.integer(76, 0);
    m_out.integer(77, 0);
    m_out.integer(78, 0);
}

void DxfFileWriter::writeRecords(const Table& table)
{
    switch (table.control) {
    case VportControl:
        beginRecord(table, VportActive, kActiveViewport);
        writeViewport();
        break;
    case LtypeControl:
        for (const Linetype& linetype : kLinetypes) {
            beginRecord(table, linetype.handle, linetype.name);
            m_out.text(3, linetype.description);
            m_out.integer(72, 65);
            m_out.integer(73, 0);
            m_out.real(40, 0.0);
        }
        break;
    case LayerControl:
        for (const Layer& layer : kLayers) {
            beginRecord(table, layer.handle, layer.name);
            m_out.integer(62, layer.color);
            m_out.text(6, kLinetypeContinuous);
            m_out.integer(370, -3);
            m_out.handle(390, PlotStyleNormal);
        }
        break;
    case StyleControl:
        beginRecord(table, StyleStandard, kStandard);
        m_out.real(40, 0.0);
        m_out.real(41, 1.0);
        m_out.real(50, 0.0);
        m_out.integer(71, 0);
        m_out.real(42, kStyleLastHeight);
        m_out.text(3, kStyleFont);
        m_out.text(4, "");
        break;
    case AppidControl:
        beginRecord(table, AppidAcad, kAppAcad);
        break;
    case DimstyleControl:
        beginRecord(table, DimstyleStandard, kStandard);
        m_out.handle(340, StyleStandard);
        break;
    case BlockControl:
        for (const Space& space : kSpaces) {
            beginRecord(table, space.record, space.blockName);
            m_out.handle(340, space.layout);
        }
        break;
    default:
        break;
    }
}

void DxfFileWriter::writeTables()
{
    section("TABLES");
    for (const Table& table : kTables) {
        beginTable(table);
        writeRecords(table);
        m_out.text(0, "ENDTAB");
    }
    endSection();
}

void DxfFileWriter::writeBlocks()
{
    section("BLOCKS");
    for (const Space& space : kSpaces) {
        beginEntity("BLOCK", space.block, space, kLayerZero, "AcDbBlockBegin");
        m_out.text(2, space.blockName);
        m_out.integer(70, 0);
        m_out.point(10, 0.0, 0.0, 0.0);
        m_out.text(3, space.blockName);
        m_out.text(1, "");
        beginEntity("ENDBLK", space.endblk, space, kLayerZero, "AcDbBlockEnd");
    }
    endSection();
}

void DxfFileWriter::beginEntity(std::string_view type, std::uint64_t handle, const Space& space, std::string_view layer,
                                std::string_view subclass)
{
    m_out.text(0, type);
    m_out.handle(5, handle);
    m_out.handle(330, space.record);
    m_out.text(100, "AcDbEntity");
    if (!space.model)
        m_out.integer(67, 1); // in paper space
    m_out.text(8, layer);
    m_out.text(100, subclass);
}

void DxfFileWriter::point(const PointEntity& point)
{
    beginEntity("POINT", point.handle, kModelSpace, kLayerPoints, "AcDbPoint");
    m_out.point(10, point.x, point.y, point.z);
}

void DxfFileWriter::text(const TextEntity& text)
{
    beginEntity("TEXT", text.handle, kModelSpace, kLayerNames, "AcDbText");
    m_out.point(10, text.x, text.y, text.z);
    m_out.real(40, text.height);
    m_out.text(1, text.text);
    m_out.text(7, kStandard);
    m_out.text(100, "AcDbText");
}

void DxfFileWriter::line(const LineEntity& line)
{
    beginEntity("LINE", line.handle, kModelSpace, kLayerLines, "AcDbLine");
    m_out.point(10, line.start[0], line.start[1], line.start[2]);
    m_out.point(11, line.end[0], line.end[1], line.end[2]);
}

void DxfFileWriter::writeEntities()
{
    section("ENTITIES");
    m_plan.encodeEntities(*this, m_progress);
    endSection();
}

void DxfFileWriter::beginObject(std::string_view type, Handle handle, Handle owner)
{
    m_out.text(0, type);
    m_out.handle(5, handle);
    if (owner != NoHandle) {
        m_out.text(102, "{ACAD_REACTORS");
        m_out.handle(330, owner);
        m_out.text(102, "}");
    }
    m_out.handle(330, owner);
}

void DxfFileWriter::writeDictionary(const Dictionary& dictionary)
{
    const bool withDefault = dictionary.defaultEntry != NoHandle;
    beginObject(withDefault ? "ACDBDICTIONARYWDFLT" : "DICTIONARY", dictionary.handle, dictionary.owner);
    m_out.text(100, "AcDbDictionary");
    m_out.integer(281, 1);
    for (const DictionaryEntry& entry : dictionary.entries) {
        m_out.text(3, entry.name);
        m_out.handle(350, entry.item);
    }
    if (withDefault) {
        m_out.text(100, "AcDbDictionaryWithDefault");
        m_out.handle(340, dictionary.defaultEntry);
    }
}

void DxfFileWriter::writeMlineStyle()
{
    beginObject("MLINESTYLE", MlineStyleStandard, MlineStyleDict);
    m_out.text(100, "AcDbMlineStyle");
    m_out.text(2, kStandard);
    m_out.integer(70, 0);
    m_out.text(3, "");
    m_out.integer(62, kColorByLayer);
    m_out.real(51, kMlineAngle);
    m_out.real(52, kMlineAngle);
    m_out.integer(71, 2);
    for (double offset : kMlineOffsets) {
        m_out.real(49, offset);
        m_out.integer(62, kColorByLayer);
        m_out.text(6, "BYLAYER");
    }
}

void DxfFileWriter::writeLayout(const Space& space)
{
    beginObject("LAYOUT", space.layout, LayoutDict);
    m_out.text(100, "AcDbPlotSettings");
    m_out.text(1, "");
    m_out.text(2, kPlotDevice);
    m_out.text(4, kPaperName);
    m_out.text(6, "");
    for (int group : {40, 41, 42, 43})
        m_out.real(group, 0.0);
    m_out.real(44, kPaperWidth);
    m_out.real(45, kPaperHeight);
    for (int group : {46, 47, 48, 49, 140, 141})
        m_out.real(group, 0.0);
    m_out.real(142, 1.0);
    m_out.real(143, 1.0);
    m_out.integer(70, space.plotFlags);
    m_out.integer(72, 1);
    m_out.integer(73, 0);
    m_out.integer(74, space.plotType);
    m_out.text(7, "");
    m_out.integer(75, 0);
    m_out.real(147, 1.0);
    m_out.real(148, 0.0);
    m_out.real(149, 0.0);
    m_out.text(100, "AcDbLayout");
    m_out.text(1, space.layoutName);
    m_out.integer(70, 1);
    m_out.integer(71, space.tabOrder);
    m_out.point2(10, 0.0, 0.0);
    m_out.point2(11, space.limits[0], space.limits[1]);
    m_out.point(12, 0.0, 0.0, 0.0);
    m_out.point(14, m_plan.layoutExtMin(space, 0), m_plan.layoutExtMin(space, 1), m_plan.layoutExtMin(space, 2));
    m_out.point(15, m_plan.layoutExtMax(space, 0), m_plan.layoutExtMax(space, 1), m_plan.layoutExtMax(space, 2));
    m_out.real(146, 0.0);
    m_out.point(13, 0.0, 0.0, 0.0);
    m_out.point(16, 1.0, 0.0, 0.0);
    m_out.point(17, 0.0, 1.0, 0.0);
    m_out.integer(76, 0);
    m_out.handle(330, space.record);
}

// The dictionaries, then the objects they hold, each in the order of its dictionary.
void DxfFileWriter::writeObjects()
{
    section("OBJECTS");
    for (const Dictionary& dictionary : kDictionaries)
        writeDictionary(dictionary);
    beginObject("ACDBPLACEHOLDER", PlotStyleNormal, PlotStyleDict);
    writeMlineStyle();
    for (const DictionaryEntry& layout : entries::kLayouts)
        writeLayout(*findSpace(layout.item));
    endSection();
}

bool DxfFileWriter::run()
{
    writeHeader();
    writeClasses();
    writeTables();
    writeBlocks();
    writeEntities();
    writeObjects();
    m_out.text(0, "EOF");
    m_out.flush();
    return true;
}

} // namespace

bool writeDxf(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress)
{
    return encodeDrawing<DxfFileWriter>(drawing, out, progress);
}

FileWriteResult writeDxfFile(const DrawingSource& drawing, const std::filesystem::path& path,
                             const WriteProgress& progress)
{
    return writeFileAtomically(path, [&](std::ostream& out) { return writeDxf(drawing, out, progress); });
}

} // namespace cadkit
