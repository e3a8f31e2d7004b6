#pragma once

#include "cli/ParallelRead.h"
#include "core/LineSink.h"

#include <filesystem>
#include <memory>

// The drawing of one input as a .cad, .dwg or .dxf file (by the target's extension), made by the
// program's own plot, archive and drawing writers without a window and without any temporary
// folder: the file is written beside its target.
namespace cli {

// The drawing is plotted from the coordinate lines as the reading of the input makes them, so that
// the lists and the drawing come from one reading; no second reading of the input by its name.
class PendingDrawing
{
public:
    // Makes the drawing's file beside `target` under a registered temporary name. `rays`: the input is
    // an instrument raw file, whose observations get rays from their stations. Throws
    // core::FormatError naming the target when the file cannot be made.
    PendingDrawing(std::filesystem::path input, int coordOrder, bool rays, std::filesystem::path target);
    ~PendingDrawing();
    PendingDrawing(const PendingDrawing&) = delete;
    PendingDrawing& operator=(const PendingDrawing&) = delete;

    const std::filesystem::path& target() const noexcept;

    // A sink in front of `coords` that plots every coordinate line going through to it. A coordinate
    // beyond the range of a double stops the reading with core::FormatError naming the input file,
    // its line and the value.
    core::LineSink& plotting(core::LineSink& coords);
    // What the reading tells of each coordinate line, for plotting().
    CoordMarks marks();

    // Writes the drawing into its file and finishes it; throws core::FormatError naming the target.
    void write();
    // Hands the finished file to a transaction that puts it in place of target().
    std::filesystem::path release();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace cli
