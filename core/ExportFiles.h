#pragma once

#include "base/FileTransaction.h"
#include "core/CoordFormat.h"
#include "core/FileKinds.h"
#include "core/LineList.h"
#include "core/PointExport.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// Point files made from the coordinate list, and put in place with the table of renamed points.
namespace core {

// The points of a coordinate list in the layout `layout` (see coordLayout), in order: the count line
// of a layout that has one and blank lines are passed over. Throws FormatError (readReal's) for a value
// that is not a number.
std::vector<Point> listPoints(const LineList& lines, int layout);

// The export kind an entry of Product::Points writes; none for the other entries.
std::optional<ExportKind> exportKindOf(const OutputKind& kind) noexcept;

// The columns named by `words`, comma-separated, each once: "ad", "y", "x", "z", "kod" (as the
// coordinate columns are named on m47conv's command line); none for anything else.
std::optional<std::vector<CsvColumn>> csvColumnsOf(std::string_view words);

// The Topcon order named by `word` in any case of a to z: "PNEZD", "penz"; none for anything else.
std::optional<TopconOrder> topconOrderOf(std::string_view word);

// The table of renamed points beside `file`: its name less the extension, then "-adlar.txt".
std::filesystem::path renamedTablePath(const std::filesystem::path& file);

// Writes `bytes` beside `file` under a temporary name and adds it to `transaction` with its backup
// (backupPathOf). Throws FormatError naming `file` when it cannot be written.
void stageFile(FileTransaction& transaction, const std::filesystem::path& file, std::string_view bytes);

// Writes `text` beside `file` under a temporary name, and its table of renamed points beside it when
// points were renamed, and adds both to `transaction` (each with its backup, backupPathOf). Gives the
// files the commit will put in place. Throws FormatError naming a file that cannot be written.
std::vector<std::filesystem::path> stageExport(FileTransaction& transaction, const std::filesystem::path& file,
                                               const ExportText& text);

// The same for the point file of `kind` made from the coordinate list `lines` in the layout `layout`
// (exportList), written as it is made. Throws FormatError as exportPoints does when a name or a code
// does not fit, and nothing is staged then.
std::vector<std::filesystem::path> stageListExport(FileTransaction& transaction, const std::filesystem::path& file,
                                                   const LineList& lines, int layout, ExportKind kind,
                                                   const ExportOptions& options);

} // namespace core
