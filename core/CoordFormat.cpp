#include "core/CoordFormat.h"

#include "core/Hesap.h"

#include <array>

namespace core {

std::string_view coordWord(int layout) noexcept
{
    static constexpr std::array<std::string_view, 3> kWords = {"NCN", "XYZ", "NKT"};
    return layout >= 0 && layout <= 2 ? kWords[static_cast<std::size_t>(layout)] : std::string_view{};
}

std::size_t coordLineRoom(std::string_view name, std::string_view y, std::string_view x, std::string_view z,
                          std::string_view code) noexcept
{
    return name.size() + y.size() + x.size() + z.size() + code.size() + 8;
}

char* writeCoordLine(char* out, std::string_view name, std::string_view y, std::string_view x, std::string_view z,
                     std::string_view code, int layout, bool quoteCode)
{
    coordLinePieces([&out](std::string_view piece) { out = putText(out, piece); }, name, y, x, z, code, layout,
                    quoteCode);
    return out;
}

void appendCoordLine(std::string& out, std::string_view name, std::string_view y, std::string_view x,
                     std::string_view z, std::string_view code, int layout, bool quoteCode)
{
    appendWritten(out, coordLineRoom(name, y, x, z, code),
                  [&](char* at) { return writeCoordLine(at, name, y, x, z, code, layout, quoteCode); });
}

std::string formatCoordLine(const Point& point, int layout, bool quoteCode)
{
    std::string out;
    appendCoordLine(out, point.name, numberText(point.y, 3), numberText(point.x, 3), numberText(point.z, 3), point.code,
                    layout, quoteCode);
    return out;
}

std::string countLine(std::size_t points)
{
    std::string line = " ";
    line += std::to_string(points);
    return line;
}

Point readCoordLine(std::string_view line, int layout)
{
    FieldCutter fields(line);
    Point p;
    switch (layout) {
    case XYZ:
        p.name = fields.next();
        p.x = readReal(fields.next());
        p.y = readReal(fields.next());
        p.z = readReal(fields.next());
        p.code = fields.next();
        break;
    case NKT:
        p.y = readReal(fields.next());
        p.x = readReal(fields.next());
        p.z = readReal(fields.next());
        p.name = fields.next();
        p.code = fields.next();
        break;
    default:
        p.name = fields.next();
        p.y = readReal(fields.next());
        p.x = readReal(fields.next());
        p.z = readReal(fields.next());
        fields.next();
        p.code = fields.next();
        break;
    }
    return p;
}

} // namespace core
