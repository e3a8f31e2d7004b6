#include "cadkit/DwgObjects.h"

#include <numbers>

// The drawing's frame: table controls and records, dictionaries, blocks and layouts.
namespace cadkit::dwg {

namespace {

constexpr std::uint16_t kByLayer = 256;

constexpr std::uint16_t kLineweightByBlock = 0xFFFE; // -2

// A table control: its entries, and for some tables entries kept apart at the end.
void encodeControl(ObjectEncoder& enc, std::uint16_t type, Handle handle, std::initializer_list<std::uint64_t> entries,
                   std::initializer_list<std::uint64_t> apart = {})
{
    enc.beginObject(type, handle, NoHandle);
    enc.data().bitLong(static_cast<std::uint32_t>(entries.size()));
    if (type == TypeDimstyleControl)
        enc.data().rawChar(0); // no further handles
    for (std::uint64_t entry : entries)
        enc.handles().ref(RefCode::SoftOwner, entry);
    for (std::uint64_t entry : apart)
        enc.handles().ref(RefCode::HardOwner, entry);
}

// The start of every table entry: name, not referenced, no external reference.
void beginEntry(ObjectEncoder& enc, std::uint16_t type, Handle handle, Handle control, std::string_view name)
{
    enc.beginObject(type, handle, control);
    BitWriter& d = enc.data();
    d.text(name);
    d.bit(false); // 64-flag
    d.bitShort(0); // external reference index + 1
    d.bit(false); // not dependent on an external reference
    enc.handles().ref(RefCode::HardPointer, 0); // external reference block
}

void encodeDictionary(ObjectEncoder& enc, std::uint16_t type, Handle handle, Handle owner,
                      std::initializer_list<std::pair<std::string_view, std::uint64_t>> items)
{
    if (owner == NoHandle)
        enc.beginObject(type, handle, owner);
    else
        enc.beginObject(type, handle, owner, {owner});
    BitWriter& d = enc.data();
    d.bitLong(static_cast<std::uint32_t>(items.size()));
    d.bitShort(1); // cloning: keep existing
    d.rawChar(0); // not the hard owner of its items
    for (const auto& item : items)
        d.text(item.first);
    for (const auto& item : items)
        enc.handles().ref(RefCode::SoftOwner, item.second);
}

void encodeLayer(ObjectEncoder& enc, Handle handle, std::string_view name, std::uint16_t color)
{
    beginEntry(enc, TypeLayer, handle, LayerControl, name);
    // Plotted (0x10), default lineweight (31 << 5).
    enc.data().bitShort(0x10 | (31 << 5));
    enc.data().color(color);
    enc.handles().ref(RefCode::HardPointer, PlotStyleNormal);
    enc.handles().ref(RefCode::HardPointer, LtypeContinuous);
}

void encodeLtype(ObjectEncoder& enc, Handle handle, std::string_view name, std::string_view description)
{
    beginEntry(enc, TypeLtype, handle, LtypeControl, name);
    BitWriter& d = enc.data();
    d.text(description);
    d.bitDouble(0.0); // pattern length
    d.rawChar('A'); // alignment
    d.rawChar(0); // no dashes
    for (int i = 0; i < 256; ++i)
        d.rawChar(0); // text area of the dashes, unused
}

void encodeBlockHeader(ObjectEncoder& enc, Handle handle, std::string_view name, Handle block, Handle endblk,
                       Handle layout, std::uint64_t first, std::uint64_t last)
{
    beginEntry(enc, TypeBlockHeader, handle, BlockControl, name);
    BitWriter& d = enc.data();
    d.bit(false); // anonymous
    d.bit(false); // has attributes
    d.bit(false); // external reference
    d.bit(false); // overlaid
    d.bit(false); // loaded (external references only)
    d.point3Bit(0.0, 0.0, 0.0); // base point
    d.text(""); // external reference path
    d.rawChar(0); // no inserts
    d.text(""); // description
    d.bitLong(0); // no preview
    BitWriter& h = enc.handles();
    h.ref(RefCode::HardOwner, block);
    h.ref(RefCode::SoftPointer, first);
    h.ref(RefCode::SoftPointer, last);
    h.ref(RefCode::HardOwner, endblk);
    h.ref(RefCode::HardPointer, layout);
}

void encodeBlockEntity(ObjectEncoder& enc, std::uint16_t type, Handle handle, Handle owner, std::string_view name)
{
    enc.beginEntity(type, handle, Layer0, {}, owner);
    if (type == TypeBlock)
        enc.data().text(name);
}

void encodeLayout(ObjectEncoder& enc, Handle handle, std::string_view name, std::uint16_t tabOrder, Handle block,
                  const FrameInfo& info, bool model)
{
    enc.beginObject(ClassLayout, handle, LayoutDict, {LayoutDict});
    BitWriter& d = enc.data();
    // Plot settings.
    d.text(""); // page setup name
    d.text("none_device"); // printer or configuration
    d.bitShort(model ? 1712 : 688); // plot layout flags
    for (int i = 0; i < 4; ++i)
        d.bitDouble(0.0); // margins
    d.bitDouble(297.0); // paper width (A4 landscape, millimetres)
    d.bitDouble(210.0); // paper height
    d.text("ISO_A4_(297.00_x_210.00_MM)");
    d.bitDouble(0.0); // plot origin
    d.bitDouble(0.0);
    d.bitShort(1); // millimetres
    d.bitShort(0); // no rotation
    d.bitShort(model ? 0 : 5); // plot type: display, or layout
    d.bitDouble(0.0); // window
    d.bitDouble(0.0);
    d.bitDouble(0.0);
    d.bitDouble(0.0);
    d.text(""); // plot view name
    d.bitDouble(1.0); // real world units
    d.bitDouble(1.0); // drawing units
    d.text(""); // style sheet
    d.bitShort(0); // scaled to fit
    d.bitDouble(1.0); // scale factor
    d.bitDouble(0.0); // paper image origin
    d.bitDouble(0.0);
    // Layout.
    d.text(name);
    d.bitShort(tabOrder);
    d.bitShort(1); // flag
    d.point3Bit(0.0, 0.0, 0.0); // UCS origin
    d.point2Raw(0.0, 0.0); // limits
    d.point2Raw(model ? 12.0 : 420.0, model ? 9.0 : 297.0);
    d.point3Bit(0.0, 0.0, 0.0); // insertion base
    d.point3Bit(1.0, 0.0, 0.0); // UCS x axis
    d.point3Bit(0.0, 1.0, 0.0); // UCS y axis
    d.bitDouble(0.0); // elevation
    d.bitShort(0); // not orthographic
    if (model) {
        d.point3Bit(info.extMin[0], info.extMin[1], info.extMin[2]);
        d.point3Bit(info.extMax[0], info.extMax[1], info.extMax[2]);
    } else {
        d.point3Bit(0.0, 0.0, 0.0);
        d.point3Bit(0.0, 0.0, 0.0);
    }
    BitWriter& h = enc.handles();
    h.ref(RefCode::SoftPointer, block);
    h.ref(RefCode::SoftPointer, model ? VportActive : NoHandle); // last active viewport
    h.ref(RefCode::HardPointer, 0); // base UCS
    h.ref(RefCode::HardPointer, 0); // named UCS
    // One null handle more: libdxfrw (and so LibreCAD) reads a handle beyond those of this release and
    // rejects the layout without it; readers that follow the release ignore it.
    h.ref(RefCode::HardPointer, 0);
}

void encodeVport(ObjectEncoder& enc, const FrameInfo& info)
{
    beginEntry(enc, TypeVport, VportActive, VportControl, "*Active");
    BitWriter& d = enc.data();
    double cx = (info.extMin[0] + info.extMax[0]) / 2;
    double cy = (info.extMin[1] + info.extMax[1]) / 2;
    double height = (info.extMax[1] - info.extMin[1]) * 1.1;
    if (!(height > 0.0))
        height = 10.0;
    d.bitDouble(height); // view height
    d.bitDouble(height * 1.5); // view width
    d.point2Raw(cx, cy); // view centre
    d.point3Bit(0.0, 0.0, 0.0); // target
    d.point3Bit(0.0, 0.0, 1.0); // direction
    d.bitDouble(0.0); // twist
    d.bitDouble(50.0); // lens length
    d.bitDouble(0.0); // front clip
    d.bitDouble(0.0); // back clip
    d.bits(0, 4); // view mode
    d.rawChar(0); // render mode
    d.point2Raw(0.0, 0.0); // lower left
    d.point2Raw(1.0, 1.0); // upper right
    d.bit(false); // UCSFOLLOW
    d.bitShort(1000); // circle zoom
    d.bit(true); // fast zoom
    d.bits(3, 2); // UCS icon on, at origin
    d.bit(false); // grid off
    d.point2Raw(10.0, 10.0); // grid spacing
    d.bit(false); // snap off
    d.bit(false); // snap style
    d.bitShort(0); // isometric plane
    d.bitDouble(0.0); // snap rotation
    d.point2Raw(0.0, 0.0); // snap base
    d.point2Raw(10.0, 10.0); // snap spacing
    d.bit(false); // unknown
    d.bit(true); // UCS per viewport
    d.point3Bit(0.0, 0.0, 0.0); // UCS origin
    d.point3Bit(1.0, 0.0, 0.0); // UCS x axis
    d.point3Bit(0.0, 1.0, 0.0); // UCS y axis
    d.bitDouble(0.0); // UCS elevation
    d.bitShort(0); // not orthographic
    enc.handles().ref(RefCode::HardPointer, 0); // base UCS
    enc.handles().ref(RefCode::HardPointer, 0); // named UCS
}

} // namespace

const std::string& encodeFrameObject(ObjectEncoder& enc, Handle handle, const FrameInfo& info)
{
    switch (handle) {
    case BlockControl:
        encodeControl(enc, TypeBlockControl, handle, {}, {ModelSpace, PaperSpace});
        break;
    case LayerControl:
        encodeControl(enc, TypeLayerControl, handle, {Layer0, LayerPoints, LayerNames, LayerLines});
        break;
    case StyleControl:
        encodeControl(enc, TypeStyleControl, handle, {StyleStandard});
        break;
    case LtypeControl:
        encodeControl(enc, TypeLtypeControl, handle, {LtypeContinuous}, {LtypeByBlock, LtypeByLayer});
        break;
    case ViewControl:
        encodeControl(enc, TypeViewControl, handle, {});
        break;
    case UcsControl:
        encodeControl(enc, TypeUcsControl, handle, {});
        break;
    case VportControl:
        encodeControl(enc, TypeVportControl, handle, {VportActive});
        break;
    case AppidControl:
        encodeControl(enc, TypeAppidControl, handle, {AppidAcad});
        break;
    case DimstyleControl:
        encodeControl(enc, TypeDimstyleControl, handle, {DimstyleStandard});
        break;
    case VpEntHdrControl:
        encodeControl(enc, TypeVpEntHdrControl, handle, {});
        break;
    case NamedObjects:
        encodeDictionary(enc, TypeDictionary, handle, NoHandle,
                         {{"ACAD_GROUP", GroupDict},
                          {"ACAD_LAYOUT", LayoutDict},
                          {"ACAD_MLINESTYLE", MlineStyleDict},
                          {"ACAD_PLOTSETTINGS", PlotSettingsDict},
                          {"ACAD_PLOTSTYLENAME", PlotStyleDict}});
        break;
    case GroupDict:
        encodeDictionary(enc, TypeDictionary, handle, NamedObjects, {});
        break;
    case MlineStyleDict:
        encodeDictionary(enc, TypeDictionary, handle, NamedObjects, {{"Standard", MlineStyleStandard}});
        break;
    case LayoutDict:
        encodeDictionary(enc, TypeDictionary, handle, NamedObjects, {{"Layout1", PaperLayout}, {"Model", ModelLayout}});
        break;
    case PlotSettingsDict:
        encodeDictionary(enc, TypeDictionary, handle, NamedObjects, {});
        break;
    case PlotStyleDict:
        encodeDictionary(enc, ClassDictionaryWithDefault, handle, NamedObjects, {{"Normal", PlotStyleNormal}});
        enc.handles().ref(RefCode::HardPointer, PlotStyleNormal); // the default entry
        break;
    case PlotStyleNormal:
        enc.beginObject(ClassPlaceHolder, handle, PlotStyleDict, {PlotStyleDict});
        break;
    case MlineStyleStandard: {
        enc.beginObject(TypeMlineStyle, handle, MlineStyleDict, {MlineStyleDict});
        BitWriter& d = enc.data();
        d.text("Standard");
        d.text("");
        d.bitShort(0); // flags
        d.color(kByLayer); // fill colour
        d.bitDouble(std::numbers::pi / 2); // start angle
        d.bitDouble(std::numbers::pi / 2); // end angle
        d.rawChar(2); // two lines
        for (double offset : {0.5, -0.5}) {
            d.bitDouble(offset);
            d.color(kByLayer);
            d.bitShort(0x7FFF); // linetype BYLAYER
        }
        break;
    }
    case Layer0:
        encodeLayer(enc, handle, "0", 7);
        break;
    case LayerPoints:
        encodeLayer(enc, handle, kLayerPoints, 7);
        break;
    case LayerNames:
        encodeLayer(enc, handle, kLayerNames, 3);
        break;
    case LayerLines:
        encodeLayer(enc, handle, kLayerLines, 1);
        break;
    case StyleStandard: {
        beginEntry(enc, TypeStyle, handle, StyleControl, "Standard");
        BitWriter& d = enc.data();
        d.bit(false); // vertical
        d.bit(false); // shape file
        d.bitDouble(0.0); // fixed height
        d.bitDouble(1.0); // width factor
        d.bitDouble(0.0); // oblique angle
        d.rawChar(0); // generation
        d.bitDouble(0.2); // last height
        d.text("txt"); // font
        d.text(""); // big font
        break;
    }
    case LtypeByBlock:
        encodeLtype(enc, handle, "ByBlock", "");
        break;
    case LtypeByLayer:
        encodeLtype(enc, handle, "ByLayer", "");
        break;
    case LtypeContinuous:
        encodeLtype(enc, handle, "Continuous", "Solid line");
        break;
    case AppidAcad:
        beginEntry(enc, TypeAppid, handle, AppidControl, "ACAD");
        enc.data().rawChar(0);
        break;
    case DimstyleStandard: {
        beginEntry(enc, TypeDimstyle, handle, DimstyleControl, "Standard");
        BitWriter& d = enc.data();
        writeDimensionVariables(d);
        d.bitShort(kLineweightByBlock); // DIMLWD
        d.bitShort(kLineweightByBlock); // DIMLWE
        d.bit(false);
        BitWriter& h = enc.handles();
        h.ref(RefCode::HardPointer, StyleStandard); // DIMTXSTY
        for (int i = 0; i < 4; ++i)
            h.ref(RefCode::HardPointer, 0); // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
        break;
    }
    case VportActive:
        encodeVport(enc, info);
        break;
    case ModelSpace:
        encodeBlockHeader(enc, handle, "*Model_Space", ModelBlock, ModelEndblk, ModelLayout, info.firstEntity,
                          info.lastEntity);
        break;
    case ModelBlock:
        encodeBlockEntity(enc, TypeBlock, handle, ModelSpace, "*Model_Space");
        break;
    case ModelEndblk:
        encodeBlockEntity(enc, TypeEndblk, handle, ModelSpace, "");
        break;
    case ModelLayout:
        encodeLayout(enc, handle, "Model", 0, ModelSpace, info, true);
        break;
    case PaperSpace:
        encodeBlockHeader(enc, handle, "*Paper_Space", PaperBlock, PaperEndblk, PaperLayout, 0, 0);
        break;
    case PaperBlock:
        encodeBlockEntity(enc, TypeBlock, handle, PaperSpace, "*Paper_Space");
        break;
    case PaperEndblk:
        encodeBlockEntity(enc, TypeEndblk, handle, PaperSpace, "");
        break;
    case PaperLayout:
        encodeLayout(enc, handle, "Layout1", 1, PaperSpace, info, false);
        break;
    case NoHandle:
    case FirstEntity:
        break;
    }
    return enc.finish();
}

} // namespace cadkit::dwg
