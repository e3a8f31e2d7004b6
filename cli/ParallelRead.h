#pragma once

#include "core/LineReader.h"
#include "core/LineSink.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reading a big file on all cores: blocks of lines go to readers on worker threads, and their lines
// reach the sinks in file order. The sinks get what one reader reading the whole file would give,
// less what its finish() adds. A failure is the one of the first failing line.
namespace cli {

// The size of the blocks to read `lines` in: big enough that starting a block on a thread and
// handing it back costs little against its reading; small enough that the blocks in flight and
// their lists hold a few megabytes, far below a big input.
constexpr std::size_t kBlockBytes = std::size_t{1} << 19;

// What a drawing needs of a coordinate line besides its text: the input line it came from (1 for the
// first line of the file) and whether it is a station's.
struct CoordMark
{
    std::uint64_t inputLine = 0;
    bool station = false;
    // The input line itself, kept only when it may hold a number beyond the range of a double (one
    // with an exponent or of hundreds of digits), to name that number as the file gives it.
    std::string input;
};
// Given, when asked for, the marks of the coordinate lines of each block, in file order, on the
// calling thread, just before the block's lines reach the sinks.
using CoordMarks = std::function<void(const std::vector<CoordMark>&)>;

// Returns the number of lines read.
std::size_t readObservations(core::LineReader& lines, int angleOrder, int coordOrder, core::LineSink& angles,
                             core::LineSink& coords, const CoordMarks& marks = {});

std::size_t readCoordinates(core::LineReader& lines, std::string_view sourceType, int coordOrder,
                            core::LineSink& coords, core::LineSink& dat, core::LineSink& inx,
                            const CoordMarks& marks = {});

} // namespace cli
