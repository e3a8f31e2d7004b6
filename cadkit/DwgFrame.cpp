#include "cadkit/DwgObjects.h"

#include <numbers>

// The drawing's frame: table controls and records, dictionaries, blocks and layouts.
namespace cadkit::dwg {

namespace {

std::uint16_t controlType(Handle control)
{
    switch (control) {
    case BlockControl:
        return TypeBlockControl;
    case LayerControl:
        return TypeLayerControl;
    case StyleControl:
        return TypeStyleControl;
    case LtypeControl:
        return TypeLtypeControl;
    case ViewControl:
        return TypeViewControl;
    case UcsControl:
        return TypeUcsControl;
    case VportControl:
        return TypeVportControl;
    case AppidControl:
        return TypeAppidControl;
    case DimstyleControl:
        return TypeDimstyleControl;
    default:
        return TypeVpEntHdrControl;
    }
}

// A table control: its records, then those the table keeps apart.
void encodeControl(ObjectEncoder& enc, const Table& table)
{
    const std::uint16_t type = controlType(table.control);
    enc.beginObject(type, table.control, NoHandle);
    enc.data().bitLong(static_cast<std::uint32_t>(table.records.size()));
    if (type == TypeDimstyleControl)
        enc.data().rawChar(0); // no further handles
    for (Handle record : table.records)
        enc.handles().ref(RefCode::SoftOwner, record);
    for (Handle record : table.special)
        enc.handles().ref(RefCode::HardOwner, record);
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

void encodeDictionary(ObjectEncoder& enc, const Dictionary& dictionary)
{
    const std::uint16_t type = dictionary.defaultEntry == NoHandle ? TypeDictionary : ClassDictionaryWithDefault;
    if (dictionary.owner == NoHandle)
        enc.beginObject(type, dictionary.handle, dictionary.owner);
    else
        enc.beginObject(type, dictionary.handle, dictionary.owner, {dictionary.owner});
    BitWriter& d = enc.data();
    d.bitLong(static_cast<std::uint32_t>(dictionary.entries.size()));
    d.bitShort(1); // cloning: keep existing
    d.rawChar(0); // not the hard owner of its items
    for (const DictionaryEntry& entry : dictionary.entries)
        d.text(entry.name);
    for (const DictionaryEntry& entry : dictionary.entries)
        enc.handles().ref(RefCode::SoftOwner, entry.item);
    if (dictionary.defaultEntry != NoHandle)
        enc.handles().ref(RefCode::HardPointer, dictionary.defaultEntry);
}

void encodeLayer(ObjectEncoder& enc, const Layer& layer)
{
    beginEntry(enc, TypeLayer, layer.handle, LayerControl, layer.name);
    // Plotted (0x10), default lineweight (31 << 5).
    enc.data().bitShort(0x10 | (31 << 5));
    enc.data().color(layer.color);
    enc.handles().ref(RefCode::HardPointer, PlotStyleNormal);
    enc.handles().ref(RefCode::HardPointer, LtypeContinuous);
}

void encodeLtype(ObjectEncoder& enc, const Linetype& linetype)
{
    beginEntry(enc, TypeLtype, linetype.handle, LtypeControl, linetype.name);
    BitWriter& d = enc.data();
    d.text(linetype.description);
    d.bitDouble(0.0); // pattern length
    d.rawChar('A'); // alignment
    d.rawChar(0); // no dashes
    for (int i = 0; i < 256; ++i)
        d.rawChar(0); // text area of the dashes, unused
}

void encodeBlockHeader(ObjectEncoder& enc, const Space& space, const DrawingPlan& plan)
{
    beginEntry(enc, TypeBlockHeader, space.record, BlockControl, space.blockName);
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
    h.ref(RefCode::HardOwner, space.block);
    h.ref(RefCode::SoftPointer, space.model ? plan.firstEntity() : 0);
    h.ref(RefCode::SoftPointer, space.model ? plan.lastEntity() : 0);
    h.ref(RefCode::HardOwner, space.endblk);
    h.ref(RefCode::HardPointer, space.layout);
}

void encodeLayout(ObjectEncoder& enc, const Space& space, const DrawingPlan& plan)
{
    enc.beginObject(ClassLayout, space.layout, LayoutDict, {LayoutDict});
    BitWriter& d = enc.data();
    // Plot settings.
    d.text(""); // page setup name
    d.text(kPlotDevice); // printer or configuration
    d.bitShort(space.plotFlags); // plot layout flags
    for (int i = 0; i < 4; ++i)
        d.bitDouble(0.0); // margins
    d.bitDouble(kPaperWidth);
    d.bitDouble(kPaperHeight);
    d.text(kPaperName);
    d.bitDouble(0.0); // plot origin
    d.bitDouble(0.0);
    d.bitShort(1); // millimetres
    d.bitShort(0); // no rotation
    d.bitShort(space.plotType);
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
    d.text(space.layoutName);
    d.bitShort(space.tabOrder);
    d.bitShort(1); // flag
    d.point3Bit(0.0, 0.0, 0.0); // UCS origin
    d.point2Raw(0.0, 0.0); // limits
    d.point2Raw(space.limits[0], space.limits[1]);
    d.point3Bit(0.0, 0.0, 0.0); // insertion base
    d.point3Bit(1.0, 0.0, 0.0); // UCS x axis
    d.point3Bit(0.0, 1.0, 0.0); // UCS y axis
    d.bitDouble(0.0); // elevation
    d.bitShort(0); // not orthographic
    d.point3Bit(plan.layoutExtMin(space, 0), plan.layoutExtMin(space, 1), plan.layoutExtMin(space, 2));
    d.point3Bit(plan.layoutExtMax(space, 0), plan.layoutExtMax(space, 1), plan.layoutExtMax(space, 2));
    BitWriter& h = enc.handles();
    h.ref(RefCode::SoftPointer, space.record);
    h.ref(RefCode::SoftPointer, space.model ? VportActive : NoHandle); // last active viewport
    h.ref(RefCode::HardPointer, 0); // base UCS
    h.ref(RefCode::HardPointer, 0); // named UCS
    // One null handle more: libdxfrw (and so LibreCAD) reads a handle beyond those of this release and
    // rejects the layout without it; readers that follow the release ignore it.
    h.ref(RefCode::HardPointer, 0);
}

// A space's objects: its block record, the entities that begin and end its block, its layout.
void encodeSpaceObject(ObjectEncoder& enc, Handle handle, const Space& space, const DrawingPlan& plan)
{
    if (handle == space.record) {
        encodeBlockHeader(enc, space, plan);
    } else if (handle == space.layout) {
        encodeLayout(enc, space, plan);
    } else {
        const bool begin = handle == space.block;
        enc.beginEntity(begin ? TypeBlock : TypeEndblk, handle, Layer0, {}, space.record);
        if (begin)
            enc.data().text(space.blockName);
    }
}

void encodeVport(ObjectEncoder& enc, const DrawingPlan& plan)
{
    beginEntry(enc, TypeVport, VportActive, VportControl, kActiveViewport);
    BitWriter& d = enc.data();
    const double height = plan.viewHeight();
    d.bitDouble(height); // view height
    d.bitDouble(height * kViewAspect); // view width
    d.point2Raw(plan.viewCenterX(), plan.viewCenterY()); // view centre
    d.point3Bit(0.0, 0.0, 0.0); // target
    d.point3Bit(0.0, 0.0, 1.0); // direction
    d.bitDouble(0.0); // twist
    d.bitDouble(kLensLength);
    d.bitDouble(0.0); // front clip
    d.bitDouble(0.0); // back clip
    d.bits(0, 4); // view mode
    d.rawChar(0); // render mode
    d.point2Raw(0.0, 0.0); // lower left
    d.point2Raw(1.0, 1.0); // upper right
    d.bit(false); // UCSFOLLOW
    d.bitShort(kCircleZoom);
    d.bit(true); // fast zoom
    d.bits(3, 2); // UCS icon on, at origin
    d.bit(false); // grid off
    d.point2Raw(kGridSpacing, kGridSpacing);
    d.bit(false); // snap off
    d.bit(false); // snap style
    d.bitShort(0); // isometric plane
    d.bitDouble(0.0); // snap rotation
    d.point2Raw(0.0, 0.0); // snap base
    d.point2Raw(kGridSpacing, kGridSpacing); // snap spacing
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

void encodeMlineStyle(ObjectEncoder& enc)
{
    enc.beginObject(TypeMlineStyle, MlineStyleStandard, MlineStyleDict, {MlineStyleDict});
    BitWriter& d = enc.data();
    d.text(kStandard);
    d.text(""); // description
    d.bitShort(0); // flags
    d.color(kColorByLayer); // fill colour
    const double angle = kMlineAngle / 180 * std::numbers::pi; // in radians
    d.bitDouble(angle); // start angle
    d.bitDouble(angle); // end angle
    d.rawChar(2); // two lines
    for (double offset : kMlineOffsets) {
        d.bitDouble(offset);
        d.color(kColorByLayer);
        d.bitShort(0x7FFF); // linetype BYLAYER
    }
}

void encodeTextStyle(ObjectEncoder& enc)
{
    beginEntry(enc, TypeStyle, StyleStandard, StyleControl, kStandard);
    BitWriter& d = enc.data();
    d.bit(false); // vertical
    d.bit(false); // shape file
    d.bitDouble(0.0); // fixed height
    d.bitDouble(1.0); // width factor
    d.bitDouble(0.0); // oblique angle
    d.rawChar(0); // generation
    d.bitDouble(kStyleLastHeight);
    d.text(kStyleFont);
    d.text(""); // big font
}

void encodeDimstyle(ObjectEncoder& enc)
{
    beginEntry(enc, TypeDimstyle, DimstyleStandard, DimstyleControl, kStandard);
    BitWriter& d = enc.data();
    writeDimensionVariables(d);
    d.bitShort(kLineweightByBlock); // DIMLWD
    d.bitShort(kLineweightByBlock); // DIMLWE
    d.bit(false);
    BitWriter& h = enc.handles();
    h.ref(RefCode::HardPointer, StyleStandard); // DIMTXSTY
    for (int i = 0; i < 4; ++i)
        h.ref(RefCode::HardPointer, 0); // DIMLDRBLK, DIMBLK, DIMBLK1, DIMBLK2
}

// The objects of which the drawing holds one of a kind.
void encodeSingleObject(ObjectEncoder& enc, Handle handle, const DrawingPlan& plan)
{
    switch (handle) {
    case PlotStyleNormal:
        enc.beginObject(ClassPlaceHolder, handle, PlotStyleDict, {PlotStyleDict});
        break;
    case MlineStyleStandard:
        encodeMlineStyle(enc);
        break;
    case StyleStandard:
        encodeTextStyle(enc);
        break;
    case AppidAcad:
        beginEntry(enc, TypeAppid, handle, AppidControl, kAppAcad);
        enc.data().rawChar(0);
        break;
    case DimstyleStandard:
        encodeDimstyle(enc);
        break;
    case VportActive:
        encodeVport(enc, plan);
        break;
    default:
        break;
    }
}

} // namespace

const std::string& encodeFrameObject(ObjectEncoder& enc, Handle handle, const DrawingPlan& plan)
{
    if (const Table* table = findTable(handle))
        encodeControl(enc, *table);
    else if (const Dictionary* dictionary = findDictionary(handle))
        encodeDictionary(enc, *dictionary);
    else if (const Layer* layer = findLayer(handle))
        encodeLayer(enc, *layer);
    else if (const Linetype* linetype = findLinetype(handle))
        encodeLtype(enc, *linetype);
    else if (const Space* space = findSpace(handle))
        encodeSpaceObject(enc, handle, *space, plan);
    else
        encodeSingleObject(enc, handle, plan);
    return enc.finish();
}

} // namespace cadkit::dwg
