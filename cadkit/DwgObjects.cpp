#include "cadkit/DwgObjects.h"

#include <bit>

namespace cadkit::dwg {

namespace {

bool isPositiveZero(double value)
{
    return std::bit_cast<std::uint64_t>(value) == 0;
}

} // namespace

void ObjectEncoder::begin(std::uint16_t type, std::uint64_t handle)
{
    m_data.clear();
    m_handles.clear();
    m_data.bitShort(type);
    m_sizeAt = m_data.bitCount();
    m_data.rawLong(0);
    m_data.handle(0, handle);
    m_data.bitShort(0); // no extended data
}

void ObjectEncoder::beginObject(std::uint16_t type, std::uint64_t handle, std::uint64_t owner,
                                std::initializer_list<std::uint64_t> reactors)
{
    begin(type, handle);
    m_data.bitLong(static_cast<std::uint32_t>(reactors.size()));
    m_handles.ref(RefCode::SoftPointer, owner);
    for (std::uint64_t reactor : reactors)
        m_handles.ref(RefCode::SoftPointer, reactor);
    m_handles.ref(RefCode::HardOwner, 0); // no extension dictionary
}

void ObjectEncoder::beginEntity(std::uint16_t type, std::uint64_t handle, std::uint64_t layer, EntityLinks links,
                                std::uint64_t owner)
{
    begin(type, handle);
    // Neighbours at handle - 1 and + 1 are implied; only other links are written out.
    const bool implied
        = links.previous != 0 && links.next != 0 && links.previous + 1 == handle && links.next == handle + 1;
    m_data.bit(false); // no preview image
    m_data.bits(owner ? 0 : 2, 2); // owner written, or model space
    m_data.bitLong(0); // reactors
    m_data.bit(implied); // links implied
    m_data.color(kColorByLayer); // colour
    m_data.bitDouble(1.0); // linetype scale
    m_data.bits(0, 2); // linetype BYLAYER
    m_data.bits(0, 2); // plot style BYLAYER
    m_data.bitShort(0); // visible
    m_data.rawChar(kLineweightByLayer);

    if (owner)
        m_handles.ref(RefCode::SoftPointer, owner);
    m_handles.ref(RefCode::HardOwner, 0); // no extension dictionary
    if (!implied) {
        m_handles.ref(RefCode::SoftPointer, links.previous);
        m_handles.ref(RefCode::SoftPointer, links.next);
    }
    m_handles.ref(RefCode::HardPointer, layer);
}

const std::string& ObjectEncoder::finish()
{
    m_data.patchRawLong(m_sizeAt, static_cast<std::uint32_t>(m_data.bitCount()));
    for (char c : m_handles.bytes())
        m_data.rawChar(static_cast<std::uint8_t>(c));
    const std::string& bytes = m_data.bytes();
    m_framed.clear();
    appendModularShort(m_framed, static_cast<std::uint32_t>(bytes.size()));
    m_framed += bytes;
    appendRawShort(m_framed, crc16(m_framed.data(), m_framed.size(), kCrcSeed));
    return m_framed;
}

void encodePoint(ObjectEncoder& enc, const PointEntity& point, EntityLinks links)
{
    enc.beginEntity(TypePoint, point.handle, LayerPoints, links);
    BitWriter& d = enc.data();
    d.point3Bit(point.x, point.y, point.z);
    d.bitThickness(0.0);
    d.bitExtrusionUp();
    d.bitDouble(0.0); // angle of the x axis
}

void encodeText(ObjectEncoder& enc, const TextEntity& text, EntityLinks links)
{
    enc.beginEntity(TypeText, text.handle, LayerNames, links);
    BitWriter& d = enc.data();
    // Each set bit leaves a value at its default: elevation 0 (0x01), no alignment point, oblique 0,
    // rotation 0, width 1, generation 0, left and baseline alignment.
    const bool flat = isPositiveZero(text.z);
    d.rawChar(static_cast<std::uint8_t>(0xFE | (flat ? 0x01 : 0x00)));
    if (!flat)
        d.rawDouble(text.z);
    d.point2Raw(text.x, text.y);
    d.bitExtrusionUp();
    d.bitThickness(0.0);
    d.rawDouble(text.height);
    d.text(text.text);
    enc.handles().ref(RefCode::HardPointer, StyleStandard);
}

void encodeLine(ObjectEncoder& enc, const LineEntity& line, EntityLinks links)
{
    enc.beginEntity(TypeLine, line.handle, LayerLines, links);
    const double* start = line.start;
    const double* end = line.end;
    BitWriter& d = enc.data();
    const bool flat = isPositiveZero(start[2]) && isPositiveZero(end[2]);
    d.bit(flat);
    d.rawDouble(start[0]);
    d.bitDoubleDefault(end[0], start[0]);
    d.rawDouble(start[1]);
    d.bitDoubleDefault(end[1], start[1]);
    if (!flat) {
        d.rawDouble(start[2]);
        d.bitDoubleDefault(end[2], start[2]);
    }
    d.bitThickness(0.0);
    d.bitExtrusionUp();
}

void writeDimensionVariables(BitWriter& out)
{
    out.text(""); // DIMPOST
    out.text(""); // DIMAPOST
    out.bitDouble(1.0); // DIMSCALE
    out.bitDouble(0.18); // DIMASZ
    out.bitDouble(0.0625); // DIMEXO
    out.bitDouble(0.38); // DIMDLI
    out.bitDouble(0.18); // DIMEXE
    out.bitDouble(0.0); // DIMRND
    out.bitDouble(0.0); // DIMDLE
    out.bitDouble(0.0); // DIMTP
    out.bitDouble(0.0); // DIMTM
    out.bit(false); // DIMTOL
    out.bit(false); // DIMLIM
    out.bit(true); // DIMTIH
    out.bit(true); // DIMTOH
    out.bit(false); // DIMSE1
    out.bit(false); // DIMSE2
    out.bitShort(0); // DIMTAD
    out.bitShort(0); // DIMZIN
    out.bitShort(0); // DIMAZIN
    out.bitDouble(0.18); // DIMTXT
    out.bitDouble(0.09); // DIMCEN
    out.bitDouble(0.0); // DIMTSZ
    out.bitDouble(25.4); // DIMALTF
    out.bitDouble(1.0); // DIMLFAC
    out.bitDouble(0.0); // DIMTVP
    out.bitDouble(1.0); // DIMTFAC
    out.bitDouble(0.09); // DIMGAP
    out.bitDouble(0.0); // DIMALTRND
    out.bit(false); // DIMALT
    out.bitShort(2); // DIMALTD
    out.bit(false); // DIMTOFL
    out.bit(false); // DIMSAH
    out.bit(false); // DIMTIX
    out.bit(false); // DIMSOXD
    out.color(0); // DIMCLRD
    out.color(0); // DIMCLRE
    out.color(0); // DIMCLRT
    out.bitShort(0); // DIMADEC
    out.bitShort(4); // DIMDEC
    out.bitShort(4); // DIMTDEC
    out.bitShort(2); // DIMALTU
    out.bitShort(2); // DIMALTTD
    out.bitShort(0); // DIMAUNIT
    out.bitShort(0); // DIMFRAC
    out.bitShort(2); // DIMLUNIT
    out.bitShort('.'); // DIMDSEP
    out.bitShort(0); // DIMTMOVE
    out.bitShort(0); // DIMJUST
    out.bit(false); // DIMSD1
    out.bit(false); // DIMSD2
    out.bitShort(1); // DIMTOLJ
    out.bitShort(0); // DIMTZIN
    out.bitShort(0); // DIMALTZ
    out.bitShort(0); // DIMALTTZ
    out.bit(false); // DIMUPT
    out.bitShort(3); // DIMATFIT
}

} // namespace cadkit::dwg
