#include "core/ExportFiles.h"

#include "base/LargePages.h"
#include "base/PendingFile.h"
#include "core/Hesap.h"
#include "core/ListFile.h"
#include "core/NumberText.h"
#include "core/Parts.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace core {
namespace fs = std::filesystem;

namespace {

// clang-format off
constexpr std::array<std::pair<std::string_view, ExportKind>, 8> kExportIds{{
    {"GSI16", ExportKind::Gsi16}, {"GSI8", ExportKind::Gsi8},     {"SDR33", ExportKind::Sdr33},
    {"NIKON", ExportKind::Nikon}, {"TOPCON", ExportKind::Topcon}, {"CASS", ExportKind::Cass},
    {"LANDXML", ExportKind::LandXml}, {"CSV", ExportKind::Csv},
}};
constexpr std::array<std::pair<std::string_view, CsvColumn>, 5> kColumnWords{{
    {"ad", CsvColumn::Name}, {"y", CsvColumn::Easting}, {"x", CsvColumn::Northing}, {"z", CsvColumn::Height},
    {"kod", CsvColumn::Code},
}};
constexpr std::array<std::pair<std::string_view, TopconOrder>, 4> kTopconWords{{
    {"PNEZD", TopconOrder::PNEZD}, {"PENZD", TopconOrder::PENZD}, {"PNEZ", TopconOrder::PNEZ},
    {"PENZ", TopconOrder::PENZ},
}};
// clang-format on

std::optional<CsvColumn> columnOf(std::string_view word)
{
    for (const auto& [name, column] : kColumnWords)
        if (name == word)
            return column;
    return std::nullopt;
}

} // namespace

std::vector<Point> listPoints(const LineList& lines, int layout)
{
    const std::size_t first = std::min<std::size_t>(coordLayout(layout).countLine ? 1 : 0, lines.size());
    // Read in parts on as many threads, each into its own room; blank lines leave theirs empty.
    std::vector<Point> points;
    points.reserve(lines.size() - first);
    adviseLargePages(points.data(), points.capacity() * sizeof(Point));
    points.resize(lines.size() - first);
    std::vector<char> blank(points.size(), 0);
    const std::vector<bool> blanks = inParts(points.size(), 50000, [&](std::size_t from, std::size_t end) {
        bool any = false;
        for (std::size_t i = from; i < end; ++i) {
            const std::string_view line = lines[first + i];
            if (isBlankListLine(line)) {
                blank[i] = 1;
                any = true;
                continue;
            }
            const CoordTexts t = cutCoordLine(line, layout);
            points[i] = {std::string(t.name), readReal(t.y), readReal(t.x), readReal(t.z), std::string(t.code)};
        }
        return any;
    });
    if (std::find(blanks.begin(), blanks.end(), true) != blanks.end()) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (blank[i])
                continue;
            if (kept != i)
                points[kept] = std::move(points[i]);
            ++kept;
        }
        points.resize(kept);
    }
    return points;
}

std::optional<ExportKind> exportKindOf(const OutputKind& kind) noexcept
{
    if (kind.product != Product::Points)
        return std::nullopt;
    for (const auto& [id, exportKind] : kExportIds)
        if (id == kind.id)
            return exportKind;
    return std::nullopt;
}

std::optional<std::vector<CsvColumn>> csvColumnsOf(std::string_view words)
{
    std::vector<CsvColumn> columns;
    while (true) {
        const std::size_t comma = words.find(',');
        const auto column = columnOf(words.substr(0, comma));
        if (!column || std::find(columns.begin(), columns.end(), *column) != columns.end())
            return std::nullopt;
        columns.push_back(*column);
        if (comma == std::string_view::npos)
            return columns;
        words.remove_prefix(comma + 1);
    }
}

std::optional<TopconOrder> topconOrderOf(std::string_view word)
{
    const std::string upper = asciiUpper(std::string(word));
    for (const auto& [name, order] : kTopconWords)
        if (name == upper)
            return order;
    return std::nullopt;
}

fs::path renamedTablePath(const fs::path& file)
{
    fs::path table = file.parent_path() / file.stem();
    table += "-adlar.txt";
    return table;
}

void stageFile(FileTransaction& transaction, const fs::path& file, std::string_view bytes)
{
    PendingFile pending(file);
    pending.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    transaction.replace(file, pending.release(), backupPathOf(file));
}

std::vector<fs::path> stageExport(FileTransaction& transaction, const fs::path& file, const ExportText& text)
{
    std::vector<fs::path> files{file};
    stageFile(transaction, file, text.text);
    if (!text.renamed.empty()) {
        files.push_back(renamedTablePath(file));
        stageFile(transaction, files.back(), renamedTable(text.renamed));
    }
    return files;
}

std::vector<fs::path> stageListExport(FileTransaction& transaction, const fs::path& file, const LineList& lines,
                                      int layout, ExportKind kind, const ExportOptions& options)
{
    {
        PendingFile pending(file);
        if (writeListExport(pending.stream(), lines, layout, kind, options)) {
            transaction.replace(file, pending.release(), backupPathOf(file));
            return {file};
        }
    }
    // Names or codes that do not fit, or a line that is no point: the points' file renames or refuses.
    return stageExport(transaction, file, exportPoints(listPoints(lines, layout), kind, options));
}

} // namespace core
