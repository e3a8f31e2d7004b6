#pragma once

#include "LineReader.h"
#include "LineSink.h"

#include <string_view>

// Reading a big file on all cores: blocks of lines go to readers on worker threads, and their lines
// reach the sinks in file order. The sinks get what one reader reading the whole file would give,
// less what its finish() adds. A failure is the one of the first failing line.
namespace cli {

// The size of the blocks to read `lines` in: big enough that starting a block on a thread and
// handing it back costs little against its reading; small enough that the blocks in flight and
// their lists hold a few megabytes, far below a big input.
constexpr std::size_t kBlockBytes = std::size_t{1} << 19;

// Returns the number of lines read.
std::size_t readObservations(core::LineReader& lines, int angleOrder, int coordOrder, core::LineSink& angles,
                             core::LineSink& coords);

std::size_t readCoordinates(core::LineReader& lines, std::string_view sourceType, int coordOrder,
                            core::LineSink& coords, core::LineSink& dat, core::LineSink& inx);

} // namespace cli
