#pragma once

#include "cadkit/DrawingSource.h"
#include "cadkit/FileWrite.h"

#include <filesystem>
#include <ostream>

// AutoCAD R2000 (AC1015) drawings. Every point becomes a POINT on layer "NOKTA" and, when it has a
// name, a TEXT beside it on layer "NOKTA_ADI"; every line a LINE on layer "ISIN". Texts keep their
// code page 1254 bytes; the drawing declares ANSI_1254.
namespace cadkit {

// Writes the drawing to `out`, which must be seekable: the file header is completed last. Returns
// false when the stream failed; throws std::length_error when the drawing is too large for the
// format (offsets above 4 GiB).
bool writeDwg(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress = {});

// Writes the drawing to `path` as one transaction (see writeFileAtomically).
FileWriteResult writeDwgFile(const DrawingSource& drawing, const std::filesystem::path& path,
                             const WriteProgress& progress = {});

} // namespace cadkit
