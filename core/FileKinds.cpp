#include "core/FileKinds.h"

#include "base/Codepage.h"
#include "core/DelimitedReader.h"
#include "core/GsiSurveyReader.h"
#include "core/GtsReader.h"
#include "core/Hesap.h"
#include "core/LandXmlReader.h"
#include "core/NikonReader.h"
#include "core/Readers.h"
#include "core/SdrReader.h"
#include "core/SourceLines.h"
#include "core/Survey.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace core {

namespace {

void loadObservations(Workspace& ws, const LoadRequest& r)
{
    ydedosya(ws, r.file, r.progress, r.tick);
}

void loadCoordinates(Workspace& ws, const LoadRequest& r)
{
    kordosya(ws, r.file, r.jobPath8, r.now, r.whenLoaded, r.progress, r.tick);
}

// Another instrument's file: its lines into SourceList, or read a block at a time when the source
// is not kept; its records through the builder, which writes the lists. `Read` calls builder.line()
// before each line's records. A kind of at most a point a line, about one a `LinesAPoint` lines, has
// the builder keep room for them from the start.
template <void (*Read)(SourceLines& lines, SurveyBuilder& builder), std::size_t LinesAPoint>
void loadSurvey(Workspace& ws, const LoadRequest& r)
{
    readSourceLines(ws, r, [&](SourceLines& lines) {
        SurveyBuilder builder(ws, pathToUtf8(r.file.filename()), {r.angleSink, r.coordSink});
        const std::size_t expected = lines.expectedLines();
        builder.expect(expected, expected / LinesAPoint);
        Read(lines, builder);
        builder.finish();
    });
}

// A LandXML document: its lines into SourceList, or read a block at a time when the source is not
// kept, joined into the document's text; its elements through the builder.
void loadLandXml(Workspace& ws, const LoadRequest& r)
{
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(r.file, error);
    readSourceLines(ws, r, [&](SourceLines& lines) {
        SurveyBuilder builder(ws, pathToUtf8(r.file.filename()), {r.angleSink, r.coordSink});
        // The joined text has a line feed where the file has its last line's end, or one more.
        readLandXml(lines, error ? 0 : static_cast<std::size_t>(fileBytes) + 1, builder);
        builder.finish();
    });
}

} // namespace

void readSourceLines(Workspace& ws, const LoadRequest& r, const std::function<void(SourceLines&)>& read)
{
    if (!r.keepSource) {
        FileLines lines(r.file);
        if (r.whenLoaded)
            r.whenLoaded();
        read(lines);
        return;
    }
    ws.SourceList = loadFileLines(r.file, r.progress);
    if (r.whenLoaded)
        r.whenLoaded();
    LoadedLines lines(ws.SourceList);
    read(lines);
}

namespace {

// Nikon RAW: by its records, whatever the name; by the name alone when unread.
Fit recogniseNikon(const InputKind& kind, const FileSample& sample)
{
    if (looksLikeNikonRaw(sample.head))
        return Fit::ByContent;
    return byNameEnd(kind, sample);
}

// Topcon GTS-7 records among the first bytes, whatever the name; else the name's end.
Fit recogniseGts(const InputKind& kind, const FileSample& sample)
{
    if (looksLikeGts(std::string_view(sample.head).substr(0, kind.headBytes)))
        return Fit::ByContent;
    return byNameEnd(kind, sample);
}

// A GSI file with observation words; one with coordinate words alone is the coordinate kind's, "GSI".
Fit gsiObservations(const InputKind&, const FileSample& sample)
{
    return holdsGsiObservations(sample.head) ? Fit::ByContent : Fit::No;
}

// A LandXML document: its root element in the first bytes, "<LandXML" or with a namespace prefix
// "<land:LandXML"; otherwise by the name's end.
Fit landXmlByContent(const InputKind& kind, const FileSample& sample)
{
    constexpr std::string_view kRoot = "LandXML";
    const std::string_view head = sample.head;
    for (std::size_t at = head.find(kRoot); at != std::string_view::npos; at = head.find(kRoot, at + 1)) {
        std::size_t start = at;
        if (start > 0 && head[start - 1] == ':') // a prefix: letters, digits, '-', '_', '.'
            for (--start; start > 0 && head[start - 1] != '<'; --start) {
                const char c = head[start - 1];
                if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
                    break;
            }
        const std::size_t end = at + kRoot.size();
        const bool nameEnds
            = end == head.size() || std::string_view(" \t\r\n>/").find(head[end]) != std::string_view::npos;
        if (start > 0 && head[start - 1] == '<' && nameEnds)
            return Fit::ByContent;
    }
    return byNameEnd(kind, sample);
}

// clang-format off
constexpr std::array<InputKind, 11> kInputs = {{
    // id     name end  pattern   reads                 layout head  recognise   load
    {"M47", ".M47", "*.m47", Reads::Observations, -1,      0, byNameEnd, loadObservations},
    {"NCN", ".NCN", "*.NCN", Reads::Coordinates,   0,      0, byNameEnd, loadCoordinates},
    {"XYZ", ".XYZ", "*.XYZ", Reads::Coordinates,   1,      0, byNameEnd, loadCoordinates},
    {"NKT", ".NKT", "*.NKT", Reads::Coordinates,   2,      0, byNameEnd, loadCoordinates},
    {"GSI", ".GSI", "*.GSI", Reads::Coordinates,  -1,      0, byNameEnd, loadCoordinates},
    {"NIKON", ".RAW", "*.raw", Reads::Observations, -1, 1024, recogniseNikon, loadSurvey<readNikon, 1>},
    {"GTS7", ".GT7", "*.gt7", Reads::Observations, -1,  1024, recogniseGts, loadSurvey<readGts, 2>},
    {"GSIO", ".GSI", "*.GSI", Reads::Observations, -1,  4096, gsiObservations, loadSurvey<readGsiSurvey, 1>},
    {"SDR", ".SDR", "*.sdr", Reads::Observations, -1,    512, recogniseSdr, loadSurvey<readSdr, 1>},
    {"LANDXML", ".XML", "*.xml", Reads::Observations, -1, 4096, landXmlByContent, loadLandXml},
    // Last, so that a format of keywords wins a tie of contents.
    {"TXT", ".TXT", "*.txt;*.csv", Reads::Coordinates, -1, 4096, recogniseDelimited, loadDelimited},
}};

constexpr std::array<OutputKind, 17> kOutputs = {{
    // id     product              order extension companion filter                cli    preselected
    {"YDE", Product::AngleList,  0, ".yde", "",     "YDE|*.yde",           "yde", false},
    {"YMK", Product::AngleList,  1, ".ymk", "",     "YMK|*.ymk",           "ymk", false},
    {"NCN", Product::CoordList,  0, ".ncn", "",     "Ncn|*.ncn",           "ncn", false},
    {"XYZ", Product::CoordList,  1, ".xyz", "",     "Xyz|*.xyz",           "xyz", false},
    {"NKT", Product::CoordList,  2, ".nkt", "",     "Nkt|*.nkt",           "nkt", false},
    {"DAT", Product::Job,       -1, ".DAT", ".INX", "DAT|*.DAT",           "",    false},
    {"CAD", Product::Drawing,   -1, ".cad", "",     "CAD32 *.cad|*.cad",   "cad", false},
    {"DWG", Product::Drawing,   -1, ".dwg", "",     "AutoCAD *.dwg|*.dwg", "dwg", true},
    {"DXF", Product::Drawing,   -1, ".dxf", "",     "DXF *.dxf|*.dxf",     "dxf", false},
    // The point files share their extensions where the instruments do: both GSI widths are ".gsi".
    {"GSI16",   Product::Points, -1, ".gsi", "", "Leica GSI-16|*.gsi",   "gsi16",   false},
    {"GSI8",    Product::Points, -1, ".gsi", "", "Leica GSI-8|*.gsi",    "gsi8",    false},
    {"SDR33",   Product::Points, -1, ".sdr", "", "Sokkia SDR33|*.sdr",   "sdr33",   false},
    {"NIKON",   Product::Points, -1, ".csv", "", "Nikon|*.csv",          "nikon",   false},
    {"TOPCON",  Product::Points, -1, ".txt", "", "Topcon|*.txt",         "topcon",  false},
    {"CASS",    Product::Points, -1, ".dat", "", "CASS|*.dat",           "cass",    false},
    {"LANDXML", Product::Points, -1, ".xml", "", "LandXML 1.2|*.xml",    "landxml", false},
    {"CSV",     Product::Points, -1, ".csv", "", "CSV|*.csv",            "csv",     false},
}};
// clang-format on

} // namespace

std::span<const InputKind> inputKinds() noexcept
{
    return kInputs;
}

std::vector<const InputKind*> inputKindsListed()
{
    std::vector<const InputKind*> listed;
    for (const InputKind& k : kInputs)
        listed.push_back(&k);
    std::stable_sort(listed.begin(), listed.end(),
                     [](const InputKind* a, const InputKind* b) { return a->coordLayout < b->coordLayout; });
    return listed;
}

Fit byNameEnd(const InputKind& kind, const FileSample& sample)
{
    return sample.nameEnd == kind.nameEnd ? Fit::ByName : Fit::No;
}

std::string nameEndOf(std::string_view utf8Path)
{
    // The last four characters, counted in code points, not bytes.
    std::size_t start = utf8Path.size();
    for (int chars = 0; chars < 4 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(utf8Path[start]) & 0xC0) != 0x80)
            ++chars;
    }
    return asciiUpper(utf8ToCp1254(utf8Path.substr(start)));
}

const InputKind* recognise(std::span<const InputKind> kinds, const FileSample& sample)
{
    const InputKind* best = nullptr;
    Fit bestFit = Fit::No;
    for (const InputKind& k : kinds) {
        const Fit fit = k.recognise(k, sample);
        if (fit > bestFit) {
            best = &k;
            bestFit = fit;
        }
    }
    return best;
}

const InputKind* recogniseFile(const std::filesystem::path& file)
{
    FileSample sample{nameEndOf(pathToUtf8(file)), {}};
    std::size_t headBytes = 0;
    for (const InputKind& k : kInputs)
        headBytes = std::max(headBytes, k.headBytes);
    std::error_code ec;
    // A pipe or a device is not read: it could block or never end.
    if (headBytes > 0 && std::filesystem::is_regular_file(file, ec)) {
        std::ifstream in(file, std::ios::binary);
        sample.head.resize(headBytes);
        in.read(sample.head.data(), static_cast<std::streamsize>(headBytes));
        sample.head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    }
    return recognise(kInputs, sample);
}

const InputKind* inputKindById(std::string_view id) noexcept
{
    for (const InputKind& k : kInputs)
        if (k.id == id)
            return &k;
    return nullptr;
}

bool readsLineByLine(const InputKind& kind) noexcept
{
    return kind.load == loadObservations || kind.load == loadCoordinates;
}

std::string kindsLookedFor()
{
    std::string names;
    for (const InputKind& k : kInputs)
        names.append(names.empty() ? "" : ", ").append(k.id);
    return names;
}

std::string openDialogFilter(int coordOrder)
{
    std::string names;
    std::string patterns;
    std::vector<std::string_view> offered;
    for (const InputKind* k : inputKindsListed()) {
        if (k->coordLayout >= 0 && k->coordLayout != coordOrder)
            continue;
        // A kind told from another by content is found among the files of the other's pattern.
        if (std::find(offered.begin(), offered.end(), k->pattern) != offered.end())
            continue;
        offered.push_back(k->pattern);
        if (!names.empty()) {
            names += ',';
            patterns += ';';
        }
        names += k->id;
        patterns += k->pattern;
    }
    return names + "|" + patterns;
}

std::span<const OutputKind> outputKinds() noexcept
{
    return kOutputs;
}

std::vector<const OutputKind*> outputKindsFor(Product product, int order)
{
    std::vector<const OutputKind*> kinds;
    for (const OutputKind& k : kOutputs)
        if (k.product == product && (k.order < 0 || k.order == order))
            kinds.push_back(&k);
    return kinds;
}

const OutputKind* outputKind(Product product, int order) noexcept
{
    for (const OutputKind& k : kOutputs)
        if (k.product == product && k.order >= 0 && k.order == order)
            return &k;
    return nullptr;
}

const OutputKind* outputKindByCliName(Product product, std::string_view cliName) noexcept
{
    for (const OutputKind& k : kOutputs)
        if (k.product == product && !k.cliName.empty() && k.cliName == cliName)
            return &k;
    return nullptr;
}

std::optional<SaveDialogSetting> saveDialogFor(Product product, int order)
{
    return saveDialogFor({product}, order);
}

std::optional<SaveDialogSetting> saveDialogFor(std::initializer_list<Product> products, int order)
{
    if (products.size() == 0)
        return std::nullopt;
    SaveDialogSetting setting;
    for (const Product product : products) {
        const std::vector<const OutputKind*> kinds = outputKindsFor(product, order);
        setting.kinds.insert(setting.kinds.end(), kinds.begin(), kinds.end());
    }
    // The kinds of the first product; without them the dialog is not the product's.
    const std::size_t ownKinds = outputKindsFor(*products.begin(), order).size();
    if (ownKinds == 0)
        return std::nullopt;
    const OutputKind* first = setting.kinds.front();
    for (std::size_t i = 0; i < setting.kinds.size(); ++i) {
        const OutputKind* k = setting.kinds[i];
        if (k->preselected && i < ownKinds) {
            first = k;
            setting.filterIndex = static_cast<int>(i) + 1;
        }
        setting.filter.append(i == 0 ? "" : "|").append(k->filter);
    }
    setting.suffix = std::string(first->extension.substr(1));
    return setting;
}

} // namespace core
