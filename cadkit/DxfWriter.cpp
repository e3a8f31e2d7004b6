#include "cadkit/DxfWriter.h"

#include "cadkit/DwgObjects.h"
#include "cadkit/DxfOut.h"
#include "cadkit/Progress.h"

#include <algorithm>
#include <limits>
#include <string>

namespace cadkit {

namespace {

using namespace dwg;

class DxfFileWriter
{
public:
    DxfFileWriter(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress)
        : m_drawing(drawing)
        , m_stream(out)
        , m_out(out)
        , m_progress(progress, drawing.pointCount() + drawing.lineCount())
    {
    }

    bool run();

private:
    void survey();
    void section(std::string_view name);
    void endSection();
    void writeHeader();
    void writeClasses();
    void writeTables();
    void beginTable(std::string_view name, Handle handle, int count);
    void beginRecord(std::string_view type, Handle handle, Handle table, std::string_view subclass,
                     std::string_view name, int handleCode = 5);
    void writeBlocks();
    void writeEntities();
    void beginEntity(std::string_view type, std::uint64_t handle, std::string_view layer, std::string_view subclass);
    void writeObjects();
    void beginObject(std::string_view type, Handle handle, Handle owner);
    void writeDictionary(std::string_view type, Handle handle, Handle owner,
                         std::initializer_list<std::pair<std::string_view, Handle>> items);
    void writeLayout(Handle handle, std::string_view name, int tabOrder, Handle block, bool model);

    const DrawingSource& m_drawing;
    std::ostream& m_stream;
    DxfOut m_out;
    ProgressReporter m_progress;
    std::uint64_t m_nextHandle = FirstEntity;
    bool m_empty = true;
    double m_min[3] = {0, 0, 0};
    double m_max[3] = {0, 0, 0};
};

void DxfFileWriter::survey()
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
    std::uint64_t entities = 0;
    for (std::size_t i = 0; i < m_drawing.pointCount(); ++i) {
        const DrawingPoint p = m_drawing.point(i);
        take(p.x, p.y, p.z);
        entities += p.text.empty() ? 1u : 2u;
    }
    for (std::size_t i = 0; i < m_drawing.lineCount(); ++i) {
        const DrawingLine l = m_drawing.line(i);
        take(l.x1, l.y1, l.z1);
        take(l.x2, l.y2, l.z2);
        ++entities;
    }
    m_nextHandle = FirstEntity + entities;
    m_empty = entities == 0;
    if (!m_empty) {
        std::copy(lo, lo + 3, m_min);
        std::copy(hi, hi + 3, m_max);
    }
}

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
    m_out.text(1, "AC1015");
    var("$ACADMAINTVER");
    m_out.integer(70, 6);
    var("$DWGCODEPAGE");
    m_out.text(3, "ANSI_1254");
    var("$INSBASE");
    m_out.point(10, 0.0, 0.0, 0.0);
    var("$EXTMIN");
    if (m_empty)
        m_out.point(10, 1e20, 1e20, 1e20);
    else
        m_out.point(10, m_min[0], m_min[1], m_min[2]);
    var("$EXTMAX");
    if (m_empty)
        m_out.point(10, -1e20, -1e20, -1e20);
    else
        m_out.point(10, m_max[0], m_max[1], m_max[2]);
    var("$LIMMIN");
    m_out.point2(10, 0.0, 0.0);
    var("$LIMMAX");
    m_out.point2(10, 12.0, 9.0);
    var("$TEXTSIZE");
    m_out.real(40, m_drawing.textHeight());
    var("$TEXTSTYLE");
    m_out.text(7, "Standard");
    var("$CLAYER");
    m_out.text(8, "0");
    var("$CELTYPE");
    m_out.text(6, "ByLayer");
    var("$DIMSTYLE");
    m_out.text(2, "Standard");
    var("$LUNITS");
    m_out.integer(70, 2);
    var("$LUPREC");
    m_out.integer(70, 3);
    var("$PDMODE");
    m_out.integer(70, 3);
    var("$PDSIZE");
    m_out.real(40, m_drawing.textHeight() / 2);
    var("$HANDSEED");
    m_out.handle(5, m_nextHandle);
    var("$INSUNITS");
    m_out.integer(70, 6);
    var("$MEASUREMENT");
    m_out.integer(70, 1);
    endSection();
}

void DxfFileWriter::writeClasses()
{
    section("CLASSES");
    for (const ClassInfo& c : kClasses) {
        m_out.text(0, "CLASS");
        m_out.text(1, c.dxfName);
        m_out.text(2, c.cppName);
        m_out.text(3, "ObjectDBX Classes");
        m_out.integer(90, 0);
        m_out.integer(280, 0);
        m_out.integer(281, 0);
    }
    endSection();
}

void DxfFileWriter::beginTable(std::string_view name, Handle handle, int count)
{
    m_out.text(0, "TABLE");
    m_out.text(2, name);
    m_out.handle(5, handle);
    m_out.handle(330, 0);
    m_out.text(100, "AcDbSymbolTable");
    m_out.integer(70, count);
    if (name == "DIMSTYLE")
        m_out.text(100, "AcDbDimStyleTable");
}

void DxfFileWriter::beginRecord(std::string_view type, Handle handle, Handle table, std::string_view subclass,
                                std::string_view name, int handleCode)
{
    m_out.text(0, type);
    m_out.handle(handleCode, handle);
    m_out.handle(330, table);
    m_out.text(100, "AcDbSymbolTableRecord");
    m_out.text(100, subclass);
    m_out.text(2, name);
    m_out.integer(70, 0);
}

void DxfFileWriter::writeTables()
{
    section("TABLES");

    beginTable("VPORT", VportControl, 1);
    beginRecord("VPORT", VportActive, VportControl, "AcDbViewportTableRecord", "*Active");
    double height = (m_max[1] - m_min[1]) * 1.1;
    if (!(height > 0.0))
        height = 10.0;
    m_out.point2(10, 0.0, 0.0);
    m_out.point2(11, 1.0, 1.0);
    m_out.point2(12, (m_min[0] + m_max[0]) / 2, (m_min[1] + m_max[1]) / 2);
    m_out.point2(13, 0.0, 0.0);
    m_out.point2(14, 10.0, 10.0);
    m_out.point2(15, 10.0, 10.0);
    m_out.point(16, 0.0, 0.0, 1.0);
    m_out.point(17, 0.0, 0.0, 0.0);
    m_out.real(40, height);
    m_out.real(41, 1.5);
    m_out.real(42, 50.0);
    m_out.real(43, 0.0);
    m_out.real(44, 0.0);
    m_out.real(50, 0.0);
    m_out.real(51, 0.0);
    m_out.integer(71, 0);
    m_out.integer(72, 1000);
    m_out.integer(73, 1);
    m_out.integer(74, 3);
    m_out.integer(75, 0);
    m_out.integer(76, 0);
    m_out.integer(77, 0);
    m_out.integer(78, 0);
    m_out.text(0, "ENDTAB");

    beginTable("LTYPE", LtypeControl, 3);
    for (auto [handle, name, description] : {std::tuple{LtypeByBlock, "ByBlock", ""},
                                             {LtypeByLayer, "ByLayer", ""},
                                             {LtypeContinuous, "Continuous", "Solid line"}}) {
        beginRecord("LTYPE", handle, LtypeControl, "AcDbLinetypeTableRecord", name);
        m_out.text(3, description);
        m_out.integer(72, 65);
        m_out.integer(73, 0);
        m_out.real(40, 0.0);
    }
    m_out.text(0, "ENDTAB");

    beginTable("LAYER", LayerControl, 4);
    for (auto [handle, name, color] : {std::tuple{Layer0, std::string_view("0"), 7},
                                       {LayerPoints, kLayerPoints, 7},
                                       {LayerNames, kLayerNames, 3},
                                       {LayerLines, kLayerLines, 1}}) {
        beginRecord("LAYER", handle, LayerControl, "AcDbLayerTableRecord", name);
        m_out.integer(62, color);
        m_out.text(6, "Continuous");
        m_out.integer(370, -3);
        m_out.handle(390, PlotStyleNormal);
    }
    m_out.text(0, "ENDTAB");

    beginTable("STYLE", StyleControl, 1);
    beginRecord("STYLE", StyleStandard, StyleControl, "AcDbTextStyleTableRecord", "Standard");
    m_out.real(40, 0.0);
    m_out.real(41, 1.0);
    m_out.real(50, 0.0);
    m_out.integer(71, 0);
    m_out.real(42, 0.2);
    m_out.text(3, "txt");
    m_out.text(4, "");
    m_out.text(0, "ENDTAB");

    beginTable("VIEW", ViewControl, 0);
    m_out.text(0, "ENDTAB");
    beginTable("UCS", UcsControl, 0);
    m_out.text(0, "ENDTAB");

    beginTable("APPID", AppidControl, 1);
    beginRecord("APPID", AppidAcad, AppidControl, "AcDbRegAppTableRecord", "ACAD");
    m_out.text(0, "ENDTAB");

    beginTable("DIMSTYLE", DimstyleControl, 1);
    beginRecord("DIMSTYLE", DimstyleStandard, DimstyleControl, "AcDbDimStyleTableRecord", "Standard", 105);
    m_out.handle(340, StyleStandard);
    m_out.text(0, "ENDTAB");

    beginTable("BLOCK_RECORD", BlockControl, 2);
    beginRecord("BLOCK_RECORD", ModelSpace, BlockControl, "AcDbBlockTableRecord", "*Model_Space");
    m_out.handle(340, ModelLayout);
    beginRecord("BLOCK_RECORD", PaperSpace, BlockControl, "AcDbBlockTableRecord", "*Paper_Space");
    m_out.handle(340, PaperLayout);
    m_out.text(0, "ENDTAB");

    endSection();
}

void DxfFileWriter::writeBlocks()
{
    section("BLOCKS");
    for (auto [record, block, end, name, paper] :
         {std::tuple{ModelSpace, ModelBlock, ModelEndblk, "*Model_Space", false},
          {PaperSpace, PaperBlock, PaperEndblk, "*Paper_Space", true}}) {
        m_out.text(0, "BLOCK");
        m_out.handle(5, block);
        m_out.handle(330, record);
        m_out.text(100, "AcDbEntity");
        if (paper)
            m_out.integer(67, 1);
        m_out.text(8, "0");
        m_out.text(100, "AcDbBlockBegin");
        m_out.text(2, name);
        m_out.integer(70, 0);
        m_out.point(10, 0.0, 0.0, 0.0);
        m_out.text(3, name);
        m_out.text(1, "");
        m_out.text(0, "ENDBLK");
        m_out.handle(5, end);
        m_out.handle(330, record);
        m_out.text(100, "AcDbEntity");
        if (paper)
            m_out.integer(67, 1);
        m_out.text(8, "0");
        m_out.text(100, "AcDbBlockEnd");
    }
    endSection();
}

void DxfFileWriter::beginEntity(std::string_view type, std::uint64_t handle, std::string_view layer,
                                std::string_view subclass)
{
    m_out.text(0, type);
    m_out.handle(5, handle);
    m_out.handle(330, ModelSpace);
    m_out.text(100, "AcDbEntity");
    m_out.text(8, layer);
    m_out.text(100, subclass);
}

void DxfFileWriter::writeEntities()
{
    section("ENTITIES");
    std::uint64_t handle = FirstEntity;
    const double height = m_drawing.textHeight();
    const double gap = m_drawing.textGap();
    std::size_t done = 0;
    for (std::size_t i = 0; i < m_drawing.pointCount(); ++i) {
        const DrawingPoint p = m_drawing.point(i);
        beginEntity("POINT", handle++, kLayerPoints, "AcDbPoint");
        m_out.point(10, p.x, p.y, p.z);
        if (!p.text.empty()) {
            beginEntity("TEXT", handle++, kLayerNames, "AcDbText");
            m_out.point(10, p.x + gap, p.y + gap, p.z);
            m_out.real(40, height);
            m_out.text(1, p.text);
            m_out.text(7, "Standard");
            m_out.text(100, "AcDbText");
        }
        m_progress.step(++done);
    }
    for (std::size_t i = 0; i < m_drawing.lineCount(); ++i) {
        const DrawingLine l = m_drawing.line(i);
        beginEntity("LINE", handle++, kLayerLines, "AcDbLine");
        m_out.point(10, l.x1, l.y1, l.z1);
        m_out.point(11, l.x2, l.y2, l.z2);
        m_progress.step(++done);
    }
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

void DxfFileWriter::writeDictionary(std::string_view type, Handle handle, Handle owner,
                                    std::initializer_list<std::pair<std::string_view, Handle>> items)
{
    beginObject(type, handle, owner);
    m_out.text(100, "AcDbDictionary");
    m_out.integer(281, 1);
    for (const auto& [name, item] : items) {
        m_out.text(3, name);
        m_out.handle(350, item);
    }
}

void DxfFileWriter::writeLayout(Handle handle, std::string_view name, int tabOrder, Handle block, bool model)
{
    beginObject("LAYOUT", handle, LayoutDict);
    m_out.text(100, "AcDbPlotSettings");
    m_out.text(1, "");
    m_out.text(2, "none_device");
    m_out.text(4, "ISO_A4_(297.00_x_210.00_MM)");
    m_out.text(6, "");
    for (int group : {40, 41, 42, 43})
        m_out.real(group, 0.0);
    m_out.real(44, 297.0);
    m_out.real(45, 210.0);
    for (int group : {46, 47, 48, 49, 140, 141})
        m_out.real(group, 0.0);
    m_out.real(142, 1.0);
    m_out.real(143, 1.0);
    m_out.integer(70, model ? 1712 : 688);
    m_out.integer(72, 1);
    m_out.integer(73, 0);
    m_out.integer(74, model ? 0 : 5);
    m_out.text(7, "");
    m_out.integer(75, 0);
    m_out.real(147, 1.0);
    m_out.real(148, 0.0);
    m_out.real(149, 0.0);
    m_out.text(100, "AcDbLayout");
    m_out.text(1, name);
    m_out.integer(70, 1);
    m_out.integer(71, tabOrder);
    m_out.point2(10, 0.0, 0.0);
    m_out.point2(11, model ? 12.0 : 420.0, model ? 9.0 : 297.0);
    m_out.point(12, 0.0, 0.0, 0.0);
    if (model && !m_empty) {
        m_out.point(14, m_min[0], m_min[1], m_min[2]);
        m_out.point(15, m_max[0], m_max[1], m_max[2]);
    } else {
        m_out.point(14, 0.0, 0.0, 0.0);
        m_out.point(15, 0.0, 0.0, 0.0);
    }
    m_out.real(146, 0.0);
    m_out.point(13, 0.0, 0.0, 0.0);
    m_out.point(16, 1.0, 0.0, 0.0);
    m_out.point(17, 0.0, 1.0, 0.0);
    m_out.integer(76, 0);
    m_out.handle(330, block);
}

void DxfFileWriter::writeObjects()
{
    section("OBJECTS");
    writeDictionary("DICTIONARY", NamedObjects, NoHandle,
                    {{"ACAD_GROUP", GroupDict},
                     {"ACAD_LAYOUT", LayoutDict},
                     {"ACAD_MLINESTYLE", MlineStyleDict},
                     {"ACAD_PLOTSETTINGS", PlotSettingsDict},
                     {"ACAD_PLOTSTYLENAME", PlotStyleDict}});
    writeDictionary("DICTIONARY", GroupDict, NamedObjects, {});
    writeDictionary("DICTIONARY", LayoutDict, NamedObjects, {{"Layout1", PaperLayout}, {"Model", ModelLayout}});
    writeDictionary("DICTIONARY", MlineStyleDict, NamedObjects, {{"Standard", MlineStyleStandard}});
    writeDictionary("DICTIONARY", PlotSettingsDict, NamedObjects, {});
    writeDictionary("ACDBDICTIONARYWDFLT", PlotStyleDict, NamedObjects, {{"Normal", PlotStyleNormal}});
    m_out.text(100, "AcDbDictionaryWithDefault");
    m_out.handle(340, PlotStyleNormal);
    beginObject("ACDBPLACEHOLDER", PlotStyleNormal, PlotStyleDict);
    beginObject("MLINESTYLE", MlineStyleStandard, MlineStyleDict);
    m_out.text(100, "AcDbMlineStyle");
    m_out.text(2, "Standard");
    m_out.integer(70, 0);
    m_out.text(3, "");
    m_out.integer(62, 256);
    m_out.real(51, 90.0);
    m_out.real(52, 90.0);
    m_out.integer(71, 2);
    for (double offset : {0.5, -0.5}) {
        m_out.real(49, offset);
        m_out.integer(62, 256);
        m_out.text(6, "BYLAYER");
    }
    writeLayout(PaperLayout, "Layout1", 1, PaperSpace, false);
    writeLayout(ModelLayout, "Model", 0, ModelSpace, true);
    endSection();
}

bool DxfFileWriter::run()
{
    m_progress.start();
    survey();
    writeHeader();
    writeClasses();
    writeTables();
    writeBlocks();
    writeEntities();
    writeObjects();
    m_out.text(0, "EOF");
    m_out.flush();
    m_stream.flush();
    if (!m_stream)
        return false;
    m_progress.finish();
    return true;
}

} // namespace

bool writeDxf(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress)
{
    return DxfFileWriter(drawing, out, progress).run();
}

FileWriteResult writeDxfFile(const DrawingSource& drawing, const std::filesystem::path& path,
                             const WriteProgress& progress)
{
    return writeFileAtomically(path, [&](std::ostream& out) { return writeDxf(drawing, out, progress); });
}

} // namespace cadkit
