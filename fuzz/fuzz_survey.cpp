// Fuzz target: any bytes as a file of each of the other instruments' kinds, in every pair of list
// layouts. A reader may refuse the file (FormatError) but must never crash, and what it builds must
// hold together: one origin for each point line of the coordinate list.

#include "base/Errors.h"
#include "core/CoordFormat.h"
#include "core/DelimitedReader.h"
#include "core/GsiSurveyReader.h"
#include "core/GtsReader.h"
#include "core/LandXmlReader.h"
#include "core/LineList.h"
#include "core/NikonReader.h"
#include "core/SdrReader.h"
#include "core/Survey.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Read = void (*)(const core::LineList& lines, core::SurveyBuilder& builder);

// The kinds read line by line, one after the other.
template <void (*ReadLines)(core::SourceLines& lines, core::SurveyBuilder& builder)>
void byLines(const core::LineList& lines, core::SurveyBuilder& builder)
{
    core::LoadedLines source(lines);
    ReadLines(source, builder);
}

// Delimited text in the order files are read in when none is chosen.
void readDelimitedByDefault(core::SourceLines& lines, core::SurveyBuilder& builder)
{
    static const core::Columns columns = core::parseColumns(core::DefaultColumns);
    core::readDelimited(lines, builder, columns);
}

// One entry a reader.
const std::vector<Read>& readers()
{
    static const std::vector<Read> all = {
        byLines<core::readNikon>, byLines<core::readGts>, byLines<core::readGsiSurvey>,
        byLines<core::readSdr>,   core::readLandXml,      byLines<readDelimitedByDefault>,
    };
    return all;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const Read read : readers()) {
        for (int order = 0; order < 3; ++order) {
            core::Workspace ws;
            ws.AngleOrder = order % 2;
            ws.CoordOrder = order;
            ws.SourceList = core::LineList::fromText(text);
            try {
                core::SurveyBuilder builder(ws, "fuzz");
                read(ws.SourceList, builder);
                builder.finish();
                const std::size_t first = core::coordLayout(order).countLine ? 1 : 0;
                check(ws.CoordList.size() == ws.CoordOrigins.size() + first);
            } catch (const core::FormatError&) {
            }
        }
    }
    return 0;
}
