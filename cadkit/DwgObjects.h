#pragma once

#include "cadkit/DrawingPlan.h"
#include "cadkit/DwgBits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The objects of an R2000 drawing: one encoder that frames each object with its common data, size and
// CRC, and the functions that encode each kind of the drawing plan's objects and entities.
namespace cadkit::dwg {

// The handles, names and values of the plan, as the encoders here name them.
using namespace plan;

// CRC seed of the objects, sections and object map pages.
inline constexpr std::uint16_t kCrcSeed = 0xC0C1;
// Lineweights by their codes: BYLAYER as an entity's raw char, BYBLOCK as a bit short (-2).
inline constexpr std::uint8_t kLineweightByLayer = 29;
inline constexpr std::uint16_t kLineweightByBlock = 0xFFFE;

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

// A class of the classes section; all come from the same application.
inline constexpr std::string_view kClassApplication = "ObjectDBX Classes";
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

// The entities.
void encodePoint(ObjectEncoder& enc, const PointEntity& point, EntityLinks links);
void encodeText(ObjectEncoder& enc, const TextEntity& text, EntityLinks links);
void encodeLine(ObjectEncoder& enc, const LineEntity& line, EntityLinks links);

// The frame, object by object; each returns the framed bytes of `enc`.
const std::string& encodeFrameObject(ObjectEncoder& enc, Handle handle, const DrawingPlan& plan);

// The dimension variables the header and the dimension style share, from DIMPOST to DIMATFIT.
void writeDimensionVariables(BitWriter& out);

} // namespace cadkit::dwg
