#include "Convert.h"

#include "Codepage.h"
#include "CoordFormat.h"
#include "Errors.h"
#include "Hesap.h"
#include "ListFile.h"
#include "Readers.h"
#include "Version.h"
#include "Workspace.h"

#include <cstdlib>
#include <utility>

namespace cli {
namespace fs = std::filesystem;
using core::FormatError;

namespace {

constexpr std::string_view kUsage =
    "Kullanım: m47conv [--angle yde|ymk] [--coord ncn|xyz|nkt] [-o KLASÖR] DOSYA...\n"
    "\n"
    "Total station dosyalarını (.M47, .GSI, .NCN, .XYZ, .NKT) listelere çevirir.\n"
    "  .M47               -> AD.yde veya AD.ymk ve AD.ncn/.xyz/.nkt\n"
    "  .GSI .NCN .XYZ .NKT -> AD.ncn/.xyz/.nkt ve iş dosyaları İŞ.DAT + İŞ.INX\n"
    "\n"
    "  --angle yde|ymk     açı listesi tipi (varsayılan yde)\n"
    "  --coord ncn|xyz|nkt koordinat listesi tipi (varsayılan ncn)\n"
    "  -o KLASÖR           çıktı klasörü (varsayılan: girdinin klasörü)\n"
    "  Koordinat listeleri --coord ile seçilen tipte okunur (program ayarındaki gibi).\n"
    "  --help, --version\n"
    "\n"
    "Var olan bir çıktı önce yedeklenir (AD.~, İŞ.~DAT, İŞ.~INX). SOURCE_DATE_EPOCH\n"
    "tanımlıysa iş başlığındaki tarih ve saat o anın UTC değeridir.\n";

fs::path withExtension(const fs::path& dir, const fs::path& stem, std::string_view ext)
{
    fs::path p = dir / stem;
    p += ext;
    return p;
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

struct Output
{
    fs::path path;
    const core::LineList* lines;
    fs::path backup;
};

} // namespace

Result convertFile(const fs::path& input, const Options& options)
{
    const std::string input8 = core::utf8ToCp1254(core::pathToUtf8(input));
    const int kind = core::FileKind(core::pathToUtf8(input));
    if (kind == 0)
        throw FormatError(std::string(core::msg::Unsupported));

    core::Workspace ws;
    ws.SourceType = core::sourceTypeOfKind(kind);
    ws.AngleOrder = options.angleOrder;
    ws.CoordOrder = options.coordOrder;

    const fs::path dir = options.outputDir ? *options.outputDir : input.parent_path();
    const fs::path stem = input.stem();
    const std::string coordExt = "." + core::asciiUpper(core::coordWord(options.coordOrder));
    std::string lowerCoordExt = coordExt;
    for (char& c : lowerCoordExt)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);

    std::vector<Output> outputs;
    if (kind == 1) {
        core::ydedosya(ws, input);
        const std::string_view angleExt = options.angleOrder == 1 ? ".ymk" : ".yde";
        const fs::path angle = withExtension(dir, stem, angleExt);
        outputs.push_back({angle, &ws.AngleList, core::backupPathOf(angle)});
    } else {
        core::kordosya(ws, input, input8, options.time);
        const fs::path datPath = withExtension(dir, stem, ".DAT");
        const std::string job = core::JobName(core::utf8ToCp1254(core::pathToUtf8(datPath)));
        core::rebuildJobHeaders(ws, job, options.time);
        const fs::path jobStem = core::pathFromUtf8(core::cp1254ToUtf8(job));
        const fs::path dat = withExtension(dir, jobStem, ".DAT");
        const fs::path inx = withExtension(dir, jobStem, ".INX");
        outputs.push_back({dat, &ws.AngleList, core::jobBackupPathOf(dat, ".~DAT")});
        outputs.push_back({inx, &ws.IndexList, core::jobBackupPathOf(inx, ".~INX")});
    }
    const fs::path coord = withExtension(dir, stem, lowerCoordExt);
    outputs.insert(outputs.begin() + 1, Output{coord, &ws.CoordList, core::backupPathOf(coord)});

    Result result;
    std::vector<core::PendingListFile> pending;
    std::vector<Output> kept;
    for (const Output& o : outputs) {
        if (sameFile(o.path, input)) {
            result.skipped.push_back(o.path);
            continue;
        }
        pending.emplace_back(o.path, *o.lines);
        kept.push_back(o);
    }
    // Backups before any output replaces its file: a failed backup leaves everything as it was.
    std::vector<bool> backedUp;
    for (const Output& o : kept) {
        const bool exists = core::fileExists(o.path);
        if (exists)
            core::backupCopy(o.path, o.backup);
        backedUp.push_back(exists);
    }
    for (std::size_t i = 0; i < pending.size(); ++i) {
        pending[i].commit();
        result.written.push_back({kept[i].path, backedUp[i]});
    }
    return result;
}

namespace {

std::optional<int> parseChoice(std::string_view value, std::initializer_list<std::string_view> words)
{
    int index = 0;
    for (std::string_view w : words) {
        if (value == w)
            return index;
        ++index;
    }
    return std::nullopt;
}

core::JobTime jobTimeNow()
{
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0')
            return core::jobTimeFromEpoch(static_cast<std::time_t>(seconds), true);
    }
    return core::currentJobTime();
}

int usageError(std::ostream& err, const std::string& text)
{
    err << "m47conv: " << text << "\n" << kUsage;
    return 2;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        if (a == "--version") {
            out << "m47conv " << m47::VersionString << "\n";
            return 0;
        }
        if (a == "--angle" || a == "--coord" || a == "-o") {
            if (!hasValue)
                return usageError(err, a + " bir değer ister");
            const std::string& v = args[++i];
            if (a == "-o") {
                options.outputDir = core::pathFromUtf8(v);
                continue;
            }
            const auto choice = a == "--angle" ? parseChoice(v, {"yde", "ymk"}) : parseChoice(v, {"ncn", "xyz", "nkt"});
            if (!choice)
                return usageError(err, "geçersiz değer: " + a + " " + v);
            (a == "--angle" ? options.angleOrder : options.coordOrder) = *choice;
            continue;
        }
        if (a.size() > 1 && a[0] == '-' && a != "--")
            return usageError(err, "bilinmeyen seçenek: " + a);
        if (a != "--")
            files.push_back(a);
    }
    if (files.empty())
        return usageError(err, "dosya verilmedi");
    if (options.outputDir && !std::filesystem::is_directory(*options.outputDir))
        return usageError(err, "çıktı klasörü yok: " + core::pathToUtf8(*options.outputDir));

    options.time = jobTimeNow();
    int status = 0;
    for (const std::string& file : files) {
        try {
            const Result r = convertFile(core::pathFromUtf8(file), options);
            for (const fs::path& p : r.skipped)
                err << file << ": " << core::pathToUtf8(p) << " girdinin kendisi, yazılmadı\n";
            for (const Written& w : r.written)
                out << file << " -> " << core::pathToUtf8(w.path) << (w.backedUp ? " (eskisi yedeklendi)" : "")
                    << "\n";
        } catch (const std::exception& e) {
            err << file << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

} // namespace cli
