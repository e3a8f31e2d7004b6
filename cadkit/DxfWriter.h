#pragma once

#include "cadkit/DrawingSource.h"
#include "cadkit/FileWrite.h"

#include <filesystem>
#include <ostream>

// The drawing as an ASCII DXF of release 2000 (AC1015): header, classes, tables, blocks, entities and
// objects, with the layers and handles of the drawing plan, as the DWG file has them. Texts keep their code page 1254
// bytes; the header declares $DWGCODEPAGE ANSI_1254. Numbers are written so that they read back to
// the same double.
namespace cadkit {

// Writes the drawing to `out`; returns false when the stream failed.
bool writeDxf(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress = {});

// Writes the drawing to `path` as one transaction (see writeFileAtomically).
FileWriteResult writeDxfFile(const DrawingSource& drawing, const std::filesystem::path& path,
                             const WriteProgress& progress = {});

} // namespace cadkit
