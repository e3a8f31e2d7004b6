#include "cli/Export.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "core/ExportFiles.h"
#include "core/Hesap.h"
#include "core/LineList.h"
#include "core/StakeoutList.h"

#include <algorithm>

namespace cli {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStakeoutEnd = "-aplikasyon";

// NAME-gsi16.gsi: the input's name, the kind's word and its extension.
fs::path exportPath(const fs::path& dir, const fs::path& stem, const core::OutputKind& kind)
{
    fs::path p = dir / stem;
    p += "-" + std::string(kind.cliName) + std::string(kind.extension);
    return p;
}

fs::path stakeoutPath(const fs::path& dir, const fs::path& stem, std::string_view extension)
{
    fs::path p = dir / stem;
    p += std::string(kStakeoutEnd) + std::string(extension);
    return p;
}

// The CSV separator of --csv-sep: one ASCII character, or "tab".
bool takeSeparator(const std::string& value, core::CsvOptions& csv)
{
    if (value == "tab")
        csv.separator = '\t';
    else if (value.size() == 1 && static_cast<unsigned char>(value[0]) < 0x80)
        csv.separator = value[0];
    else
        return false;
    return true;
}

// The option with a value: "--export", "--csv-sep" and the rest; false for an unknown value.
bool takeValue(const std::string& option, const std::string& value, ExportRequest& r)
{
    if (option == "--export") {
        const core::OutputKind* kind = core::outputKindByCliName(core::Product::Points, value);
        if (!kind)
            return false;
        if (std::find(r.kinds.begin(), r.kinds.end(), kind) == r.kinds.end())
            r.kinds.push_back(kind);
        return true;
    }
    if (option == "--csv-sep")
        return takeSeparator(value, r.options.csv);
    if (option == "--csv-columns") {
        const auto columns = core::csvColumnsOf(value);
        if (columns)
            r.options.csv.columns = *columns;
        return columns.has_value();
    }
    if (option == "--topcon-order") {
        const auto order = core::topconOrderOf(value);
        if (order)
            r.options.topconOrder = *order;
        return order.has_value();
    }
    // --stake-from STATION,BACKSIGHT: the first comma parts the names.
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos || comma == 0 || comma + 1 == value.size())
        return false;
    r.station = core::utf8ToCp1254(value.substr(0, comma));
    r.backsight = core::utf8ToCp1254(value.substr(comma + 1));
    return true;
}

} // namespace

bool takeExportOption(const std::vector<std::string>& args, std::size_t& i, ExportRequest& request, std::string& error)
{
    const std::string& a = args[i];
    error.clear();
    if (a == "--gsi-tenth-mm")
        request.options.gsiUnit = core::GsiUnit::TenthMillimetre;
    else if (a == "--csv-decimal-comma")
        request.options.csv.decimalComma = true;
    else if (a == "--csv-no-z")
        request.options.csv.withZ = false;
    else if (a == "--csv-no-header")
        request.options.csv.header = false;
    else if (a == "--shorten-names")
        request.options.shortenNames = true;
    else if (a == "--export" || a == "--csv-sep" || a == "--csv-columns" || a == "--topcon-order"
             || a == "--stake-from") {
        if (i + 1 >= args.size())
            error = a + " bir değer ister";
        else if (!takeValue(a, args[++i], request))
            error = "geçersiz değer: " + a + " " + args[i];
    } else {
        return false;
    }
    return true;
}

std::string exportUsage()
{
    std::string kinds;
    for (const core::OutputKind& k : core::outputKinds()) {
        if (k.product != core::Product::Points)
            continue;
        const std::string file = "AD-" + std::string(k.cliName) + std::string(k.extension);
        const std::string_view label = k.filter.substr(0, k.filter.find('|'));
        kinds += "      " + core::PadRight(std::string(k.cliName), 8) + core::PadRight(file, 17) + std::string(label)
                 + "\n";
    }
    return "\n"
           "Koordinat listesinden nokta dosyaları ve aplikasyon listesi (listelerle aynı klasöre):\n"
           "  --export TİP        TİP tipinde nokta dosyası da; birden çok kez verilebilir:\n"
           + kinds
           + "  --gsi-tenth-mm      GSI değerleri 1/10 mm biriminde (varsayılan 1 mm)\n"
             "  --topcon-order SIRA Topcon sütun sırası: pnezd, penzd, pnez veya penz (varsayılan pnezd)\n"
             "  --csv-sep K         CSV ayırıcısı: bir karakter ya da tab (varsayılan ,)\n"
             "  --csv-decimal-comma ondalık virgül\n"
             "  --csv-no-z          Z sütunu olmadan\n"
             "  --csv-no-header     başlık satırı olmadan\n"
             "  --csv-columns LİSTE CSV sütunları ve sırası (varsayılan ad,y,x,z,kod)\n"
             "  --shorten-names     tipin alamadığı nokta adları kısaltılır (yoksa dosya yazılmaz);\n"
             "                      eski ve yeni adlar AD-TİP-adlar.txt dosyasına\n"
             "  --stake-from İSTASYON,GERİ\n"
             "                      aplikasyon listesi AD-aplikasyon.txt ve AD-aplikasyon.csv (CSV'si\n"
             "                      --csv-sep ve --csv-decimal-comma ile)\n";
}

std::vector<fs::path> exportPathsOf(const fs::path& dir, const fs::path& stem, const ExportRequest& request)
{
    std::vector<fs::path> paths;
    for (const core::OutputKind* kind : request.kinds) {
        paths.push_back(exportPath(dir, stem, *kind));
        if (request.options.shortenNames)
            paths.push_back(core::renamedTablePath(paths.back()));
    }
    if (!request.station.empty()) {
        paths.push_back(stakeoutPath(dir, stem, ".txt"));
        paths.push_back(stakeoutPath(dir, stem, ".csv"));
    }
    return paths;
}

std::vector<fs::path> stageExports(const ExportInput& input, const ExportRequest& request,
                                   core::FileTransaction& transaction)
{
    std::vector<fs::path> written;
    if (request.empty())
        return written;
    const core::LineList lines = core::loadFileLines(input.list);
    core::ExportOptions options = request.options;
    options.jobName = core::utf8ToCp1254(core::pathToUtf8(input.stem));
    options.time = input.time;
    // The point files are written as they are made: a refusal of any of them, or of the stakeout
    // list, ends the transaction, which takes the temporary files staged before it away.
    for (const core::OutputKind* kind : request.kinds) {
        const auto staged = core::stageListExport(transaction, exportPath(input.dir, input.stem, *kind), lines,
                                                  input.layout, *core::exportKindOf(*kind), options);
        written.insert(written.end(), staged.begin(), staged.end());
    }
    std::string stakeText, stakeCsv;
    if (!request.station.empty()) {
        const core::StakeoutList list
            = core::stakeoutList(core::listPoints(lines, input.layout), request.station, request.backsight);
        stakeText = core::stakeoutText(list);
        stakeCsv = core::stakeoutCsv(list, options.csv.separator, options.csv.decimalComma);
    }
    if (!request.station.empty()) {
        written.push_back(stakeoutPath(input.dir, input.stem, ".txt"));
        core::stageFile(transaction, written.back(), stakeText);
        written.push_back(stakeoutPath(input.dir, input.stem, ".csv"));
        core::stageFile(transaction, written.back(), stakeCsv);
    }
    return written;
}

} // namespace cli
