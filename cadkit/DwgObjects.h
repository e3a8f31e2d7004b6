#pragma once

#include "cadkit/DwgBits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The objects of an R2000 drawing: the fixed handles of the drawing's frame (tables, dictionaries,
// blocks, layouts), one encoder that frames each object with its common data, size and CRC, and the
// functions that encode each kind.
namespace cadkit::dwg {

// Handles of the objects every drawing we write holds; entities follow from FirstEntity on.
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

// Object type numbers of the format; the classes we declare take numbers from 500 on.
enum ObjectType : std::uint16_t {
    TypeText = 1,
    TypeBlock = 4,
    TypeEndblk = 5,
    TypeLine = 19,
    TypePoint = 27,
    TypeDictionary = 42,
    TypeBlockControl = 48,
    TypeBlockHeader = 49,
    TypeLayerControl = 50,
    TypeLayer = 51,
    TypeStyleControl = 52,
    TypeStyle = 53,
    TypeLtypeControl = 56,
    TypeLtype = 57,
    TypeViewControl = 60,
    TypeUcsControl = 62,
    TypeVportControl = 64,
    TypeVport = 65,
    TypeAppidControl = 66,
    TypeAppid = 67,
    TypeDimstyleControl = 68,
    TypeDimstyle = 69,
    TypeVpEntHdrControl = 70,
    TypeMlineStyle = 73,
    ClassDictionaryWithDefault = 500,
    ClassPlaceHolder = 501,
    ClassLayout = 502,
};

// A class of the classes section.
struct ClassInfo
{
    std::uint16_t number;
    const char* dxfName;
    const char* cppName;
};
inline constexpr ClassInfo kClasses[] = {
    {ClassDictionaryWithDefault, "ACDBDICTIONARYWDFLT", "AcDbDictionaryWithDefault"},
    {ClassPlaceHolder, "ACDBPLACEHOLDER", "AcDbPlaceHolder"},
    {ClassLayout, "LAYOUT", "AcDbLayout"},
};

// Names of the layers that hold the points, their names and the lines.
inline constexpr std::string_view kLayerPoints = "NOKTA";
inline constexpr std::string_view kLayerNames = "NOKTA_ADI";
inline constexpr std::string_view kLayerLines = "ISIN";

// Where an entity sits in the chain of its block: the handles before and after it (0 for none).
struct EntityLinks
{
    std::uint64_t previous = 0;
    std::uint64_t next = 0;
};

// Builds one object at a time: the data stream (type, size in bits, handle, common data, the
// object's own data) and the handle stream, joined and framed by finish().
class ObjectEncoder
{
public:
    // A non-graphical object owned by `owner`; `reactors` lists the objects told of its changes.
    void beginObject(std::uint16_t type, std::uint64_t handle, std::uint64_t owner,
                     std::initializer_list<std::uint64_t> reactors = {});
    // An entity on `layer`. With an owner the entity names it; without, it lives in model space.
    void beginEntity(std::uint16_t type, std::uint64_t handle, std::uint64_t layer, EntityLinks links,
                     std::uint64_t owner = 0);
    BitWriter& data() { return m_data; }
    BitWriter& handles() { return m_handles; }

    // The object's own handle references follow the common ones in handles(). The framed object:
    // modular-short size, the bits padded to whole bytes, CRC.
    const std::string& finish();

private:
    void begin(std::uint16_t type, std::uint64_t handle);

    BitWriter m_data;
    BitWriter m_handles;
    std::string m_framed;
    std::size_t m_sizeAt = 0;
};

// Values the frame objects need from the drawing.
struct FrameInfo
{
    std::uint64_t firstEntity = 0; // 0 when model space is empty
    std::uint64_t lastEntity = 0;
    double extMin[3] = {0, 0, 0};
    double extMax[3] = {0, 0, 0};
};

// The entities.
void encodePoint(ObjectEncoder& enc, std::uint64_t handle, EntityLinks links, double x, double y, double z);
void encodeText(ObjectEncoder& enc, std::uint64_t handle, EntityLinks links, double x, double y, double z,
                double height, std::string_view text);
void encodeLine(ObjectEncoder& enc, std::uint64_t handle, EntityLinks links, const double start[3],
                const double end[3]);

// The frame, object by object; each returns the framed bytes of `enc`.
const std::string& encodeFrameObject(ObjectEncoder& enc, Handle handle, const FrameInfo& info);

// The dimension variables the header and the dimension style share, from DIMPOST to DIMATFIT.
void writeDimensionVariables(BitWriter& out);

} // namespace cadkit::dwg
