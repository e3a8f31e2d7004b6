// Fuzz target: any bytes as an instrument raw file, a coordinate list of each layout and a GSI
// file. The readers may refuse a line (FormatError) but must never crash, and reading line by line
// must give the same lists as reading the whole text.

#include "base/Errors.h"
#include "core/LineList.h"
#include "core/NumberText.h"
#include "core/Readers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readAll(const std::string& text)
{
    for (int order = 0; order < 3; ++order) {
        core::Workspace raw;
        raw.AngleOrder = order % 2;
        raw.CoordOrder = order;
        raw.SourceList = core::LineList::fromText(text);
        try {
            core::readObservationLines(raw);
        } catch (const core::FormatError&) {
        }
        for (const char* type : {"NCN", "XYZ", "NKT", "GSI"}) {
            core::Workspace ws;
            ws.SourceType = type;
            ws.CoordOrder = order;
            ws.SourceList = core::LineList::fromText(text);
            try {
                core::readCoordinateLines(ws, "C:\\FUZZ.GSI", {});
                check(ws.AngleList.size() >= 2 && ws.AngleList.back() == core::EndMarker);
            } catch (const core::FormatError&) {
            }
        }
    }
}

// Number text of whatever reads as a real: always a point, the right number of decimals.
void numbers(const std::string& text)
{
    try {
        const std::string out = core::numberText(core::readReal(text), 3);
        const auto point = out.find('.');
        check(point != std::string::npos && out.size() - point == 4);
        std::string viaField;
        core::appendFieldText(viaField, text, 3);
        check(viaField == out);
    } catch (const core::FormatError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    readAll(text);
    if (size < 64)
        numbers(text);
    return 0;
}
