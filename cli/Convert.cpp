#include "cli/Convert.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/FileTransaction.h"
#include "base/TempFiles.h"
#include "base/Version.h"
#include "cli/ParallelRead.h"
#include "core/DelimitedReader.h"
#include "core/FileKinds.h"
#include "core/Hesap.h"
#include "core/LineReader.h"
#include "core/ListFile.h"
#include "core/Readers.h"
#include "core/Survey.h"
#include "core/Workspace.h"
#ifdef M47_CLI_DRAWING
#include "cli/Drawing.h"
#endif

#include <memory>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <new>
#include <set>
#include <utility>

namespace cli {
namespace fs = std::filesystem;
using core::FormatError;

namespace {

// One name of each kind of a product, joined: "yde|ymk" for the cli names of the angle lists.
std::string joined(core::Product product, std::string_view core::OutputKind::*name, std::string_view between)
{
    std::string text;
    for (const core::OutputKind& k : core::outputKinds())
        if (k.product == product && !(k.*name).empty())
            text.append(text.empty() ? "" : between).append(k.*name);
    return text;
}

// `text` followed by spaces up to `width` characters, then `gap`.
std::string column(const std::string& text, std::size_t width, std::string_view gap)
{
    return core::PadRight(text, width).append(gap);
}

// The --columns lines of the usage: the words of an order and the usual orders.
std::string columnsUsage()
{
    std::string presets;
    for (std::string_view p : core::columnPresets())
        presets.append(presets.empty() ? "" : ", ").append(p);
    return "  --columns SIRA      metin dosyalarının (.TXT, .CSV) sütun sırası (varsayılan "
           + std::string(core::DefaultColumns)
           + "):\n"
             "                      ad nokta adı, y sağa, x yukarı, z kot, kod, - atlanan sütun;\n"
             "                      örnekler: "
           + presets + "\n";
}

std::string usage()
{
    using core::OutputKind;
    using core::Product;
    const std::string angles = joined(Product::AngleList, &OutputKind::cliName, "|");
    const std::string coords = joined(Product::CoordList, &OutputKind::cliName, "|");
    const std::string drawings = joined(Product::Drawing, &OutputKind::cliName, "|");
    const std::string angleFiles = "AD" + joined(Product::AngleList, &OutputKind::extension, " veya AD");
    const std::string coordFiles = "AD" + joined(Product::CoordList, &OutputKind::extension, "/");
    const std::string jobFiles = "İŞ" + joined(Product::Job, &OutputKind::extension, "") + " + İŞ"
                                 + joined(Product::Job, &OutputKind::companion, "");
    // Every kind read, and the kinds by what they give; a name end that kinds told apart by their
    // content share is named once in each.
    std::string all, observations, coordinates;
    std::set<std::string_view> listed;
    std::set<std::pair<std::string_view, core::Reads>> listedByProduct;
    for (const core::InputKind* k : core::inputKindsListed()) {
        if (listed.insert(k->nameEnd).second)
            all.append(all.empty() ? "" : ", ").append(k->nameEnd);
        if (!listedByProduct.insert({k->nameEnd, k->reads}).second)
            continue;
        std::string& same = k->reads == core::Reads::Observations ? observations : coordinates;
        same.append(same.empty() ? "" : " ").append(k->nameEnd);
    }
    const auto byDefault = [](Product product) { return std::string(core::outputKind(product, 0)->cliName); };
    return "Kullanım: m47conv [--angle " + angles + "] [--coord " + coords + "] [--drawing " + drawings
           + "] [--columns SIRA] [-o KLASÖR] [--] DOSYA...\n"
             "\n"
             "Total station dosyalarını ("
           + all + ") listelere çevirir.\n" + column("  " + observations, 20, " -> ") + angleFiles + " ve " + coordFiles
           + "\n" + column("  " + coordinates, 20, " -> ") + coordFiles + " ve iş dosyaları " + jobFiles + "\n" + "\n"
           + column("  --angle " + angles, 21, " ") + "açı listesi tipi (varsayılan " + byDefault(Product::AngleList)
           + ")\n" + column("  --coord " + coords, 21, " ") + "koordinat listesi tipi (varsayılan "
           + byDefault(Product::CoordList) + ")\n" + column("  --drawing " + drawings, 21, " ")
           + "noktaların çizimi de: AD.cad, AD.dwg (AutoCAD 2000) veya AD.dxf\n" + columnsUsage()
           + "  -o KLASÖR           çıktı klasörü (varsayılan: girdinin klasörü)\n"
             "  Koordinat listeleri --coord ile seçilen tipte okunur (program ayarındaki gibi).\n"
             "  --help, --version\n"
             "\n"
             "Var olan bir çıktı önce yedeklenir (AD.~, İŞ.~DAT, İŞ.~INX, AD.cad.~). SOURCE_DATE_EPOCH\n"
             "tanımlıysa iş başlığındaki tarih ve saat o anın UTC değeridir.\n"
           + exportUsage();
}

fs::path withExtension(const fs::path& dir, const fs::path& stem, std::string_view ext)
{
    fs::path p = dir / stem;
    p += ext;
    return p;
}

// The same file, or the same name for a file not there yet.
bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    fs::path x = fs::weakly_canonical(fs::absolute(a, ec), ec);
    fs::path y = fs::weakly_canonical(fs::absolute(b, ec), ec);
#ifdef _WIN32
    // Windows file names are compared without case.
    return core::asciiUpper(core::pathToUtf8(x)) == core::asciiUpper(core::pathToUtf8(y));
#else
    return x == y;
#endif
}

// The files one input gives, with their backups.
struct OutputNames
{
    const core::InputKind* kind = nullptr; // none: a file of no kind the program reads
    fs::path angle, coord, dat, inx, drawing; // empty when the kind does not give it
    fs::path dir; // where they go
    std::string job; // the job name in cp1254, for the headers
};

// The list of `product` chosen by `order`; an order outside the choices is read as 0, as the
// readers read it.
const core::OutputKind& listKind(core::Product product, int order)
{
    const core::OutputKind* kind = core::outputKind(product, order);
    return kind ? *kind : *core::outputKind(product, 0);
}

OutputNames outputNamesOf(const fs::path& input, const Options& options)
{
    OutputNames names;
    names.kind = core::recogniseFile(input);
    if (!names.kind)
        return names;
    const fs::path dir = options.outputDir ? *options.outputDir : input.parent_path();
    const fs::path stem = input.stem();
    names.dir = dir;
    names.coord = withExtension(dir, stem, listKind(core::Product::CoordList, options.coordOrder).extension);
    if (names.kind->reads == core::Reads::Observations) {
        names.angle = withExtension(dir, stem, listKind(core::Product::AngleList, options.angleOrder).extension);
    } else {
        // The files take the job name with every character of the file name; the headers its cp1254 form.
        const core::OutputKind& job = *core::outputKindsFor(core::Product::Job, 0).front();
        const std::string jobUtf8 = core::JobNameUtf8(core::pathToUtf8(withExtension(dir, stem, job.extension)));
        names.job = core::utf8ToCp1254(jobUtf8);
        const fs::path jobStem = core::pathFromUtf8(jobUtf8);
        names.dat = withExtension(dir, jobStem, job.extension);
        names.inx = withExtension(dir, jobStem, job.companion);
    }
    if (!options.drawing.empty())
        names.drawing = withExtension(dir, stem, "." + options.drawing);
    return names;
}

// A sink that only counts: the lists of an output that is not written.
class CountingSink final : public core::LineSink
{
public:
    void push_back(std::string_view) override { ++m_lines; }
    void insertFront(std::string_view) override { ++m_lines; }
    void pushPieces(std::span<const std::string_view>, std::string_view) override { ++m_lines; }
    std::size_t size() const override { return m_lines; }

private:
    std::size_t m_lines = 0;
};

// One output file: streamed to its temporary file, or counted only when it would be the input.
struct Output
{
    Output(const fs::path& target, fs::path backupPath, const fs::path& input, std::size_t reservedFront = 0)
        : path(target)
        , backup(std::move(backupPath))
        , skipped(sameFile(target, input))
    {
        if (!skipped)
            writer = std::make_unique<core::ListFileWriter>(target, reservedFront);
    }
    core::LineSink& sink() { return writer ? static_cast<core::LineSink&>(*writer) : counter; }

    fs::path path;
    fs::path backup;
    bool skipped;
    std::unique_ptr<core::ListFileWriter> writer;
    CountingSink counter;
};

} // namespace

UnsupportedKind::UnsupportedKind(const fs::path& input)
    : std::runtime_error(core::fillMessage(core::msg::UnknownFormat, {core::pathToUtf8(input.filename())})
                         + " (aranan biçimler: " + core::kindsLookedFor() + ")")
{
}

Result convertFile(const fs::path& input, const Options& options)
{
    const std::string input8 = core::utf8ToCp1254(core::pathToUtf8(input));
    const OutputNames names = outputNamesOf(input, options);
    if (!names.kind)
        throw UnsupportedKind(input);
    const bool observations = names.kind->reads == core::Reads::Observations;
    const std::string_view sourceType = names.kind->id;
    // A pipe or a device would block the reader or never end.
    std::error_code ec;
    const fs::file_status status = fs::status(input, ec);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
        throw FormatError(core::fillMessage(core::msg::CannotOpen, {core::pathToUtf8(input), core::msg::NotAFile}));

    // Outputs stream to temporary files while the reader runs; nothing replaces an existing file
    // before the whole input has been read. The drawing is plotted from the same reading.
    std::vector<std::unique_ptr<Output>> outputs;
#ifdef M47_CLI_DRAWING
    std::unique_ptr<PendingDrawing> drawing;
    if (!options.drawing.empty())
        drawing = std::make_unique<PendingDrawing>(input, options.coordOrder, observations, names.drawing);
#endif
    const auto coordSink = [&](core::LineSink& coords) -> core::LineSink& {
#ifdef M47_CLI_DRAWING
        if (drawing)
            return drawing->plotting(coords);
#endif
        return coords;
    };
    CoordMarks marks;
#ifdef M47_CLI_DRAWING
    if (drawing)
        marks = drawing->marks();
#endif
    Result result;
    if (!core::readsLineByLine(*names.kind)) {
        // Read whole into the lists, then handed to the outputs as the streaming readers hand theirs.
        core::Workspace ws;
        ws.SourceType = std::string(sourceType);
        ws.AngleOrder = options.angleOrder;
        ws.CoordOrder = options.coordOrder;
        core::LoadRequest request{input, input8, options.time, {}, {}, {}, options.columns};
        request.keepSource = false;
        // Without a drawing the lists go straight to their files as they are written; the
        // drawing's marks need the whole list first.
        const bool streamed = !marks;
        if (streamed && observations) {
            outputs.push_back(std::make_unique<Output>(names.angle, core::backupPathOf(names.angle), input));
            outputs.push_back(std::make_unique<Output>(names.coord, core::backupPathOf(names.coord), input));
            request.angleSink = &outputs[0]->sink();
            request.coordSink = &outputs[1]->sink();
        } else if (streamed) {
            // Job headers are padded to a fixed width: their room is kept at the top of the files.
            const std::size_t headerWidth = core::JobLineWidth;
            outputs.push_back(std::make_unique<Output>(names.coord, core::backupPathOf(names.coord), input));
            outputs.push_back(
                std::make_unique<Output>(names.dat, core::jobBackupPathOf(names.dat, ".~DAT"), input, headerWidth));
            outputs.push_back(
                std::make_unique<Output>(names.inx, core::jobBackupPathOf(names.inx, ".~INX"), input, headerWidth));
            request.coordSink = &outputs[0]->sink();
            request.angleSink = &outputs[1]->sink();
            request.indexSink = &outputs[2]->sink();
        }
        names.kind->load(ws, request);
        if (streamed && !observations) {
            // Rebuilt as a save rebuilds them: N is the record lines between header and end marker.
            core::LineSink& datSink = outputs[1]->sink();
            const auto records = static_cast<long long>(datSink.size()) - 2;
            datSink.insertFront(core::jobHeader(names.job, records, options.time, core::HeaderForm::Dat));
            outputs[2]->sink().insertFront(core::jobHeader(names.job, records, options.time, core::HeaderForm::Inx));
        }
        result.notice = ws.Notice;
        result.statusNote = ws.StatusNote;
        const bool countLine = core::coordLayout(options.coordOrder).countLine;
        const auto put = [](core::LineSink& sink, const core::LineList& list, std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i)
                sink.push_back(list[i]);
        };
        const auto putCoords = [&](Output& out) {
            core::LineSink& coords = coordSink(out.sink());
            if (marks) {
                std::vector<CoordMark> all;
                for (const core::CoordOrigin& o : ws.CoordOrigins)
                    all.push_back(CoordMark{o.angleLine + 1, o.station, {}});
                all.resize(ws.CoordList.size() - (countLine && !ws.CoordList.empty() ? 1 : 0));
                marks(all);
            }
            const std::size_t first = countLine && !ws.CoordList.empty() ? 1 : 0;
            put(coords, ws.CoordList, first, ws.CoordList.size());
            if (first)
                coords.insertFront(ws.CoordList[0]);
        };
        if (!streamed && !observations) {
            // The job as the window holds it, its headers made anew with the job's name.
            const fs::path& dat = names.dat;
            const fs::path& inx = names.inx;
            outputs.push_back(std::make_unique<Output>(names.coord, core::backupPathOf(names.coord), input));
            outputs.push_back(std::make_unique<Output>(dat, core::jobBackupPathOf(dat, ".~DAT"), input));
            outputs.push_back(std::make_unique<Output>(inx, core::jobBackupPathOf(inx, ".~INX"), input));
            putCoords(*outputs[0]);
            core::rebuildJobHeaders(ws, names.job, options.time);
            put(outputs[1]->sink(), ws.AngleList, 0, ws.AngleList.size());
            put(outputs[2]->sink(), ws.IndexList, 0, ws.IndexList.size());
        } else if (!streamed) {
            outputs.push_back(std::make_unique<Output>(names.angle, core::backupPathOf(names.angle), input));
            outputs.push_back(std::make_unique<Output>(names.coord, core::backupPathOf(names.coord), input));
            put(outputs[0]->sink(), ws.AngleList, 0, ws.AngleList.size());
            putCoords(*outputs[1]);
        }
    } else if (observations) {
        core::LineReader lines(input, kBlockBytes);
        outputs.push_back(std::make_unique<Output>(names.angle, core::backupPathOf(names.angle), input));
        outputs.push_back(std::make_unique<Output>(names.coord, core::backupPathOf(names.coord), input));
        core::LineSink& coords = coordSink(outputs[1]->sink());
        readObservations(lines, options.angleOrder, options.coordOrder, outputs[0]->sink(), coords, marks);
        core::ObservationReader(options.angleOrder, options.coordOrder, outputs[0]->sink(), coords).finish();
    } else {
        core::LineReader lines(input, kBlockBytes);
        // Job headers are padded to a fixed width: their room is kept at the top of the files.
        const std::size_t headerWidth = core::JobLineWidth;
        const fs::path& dat = names.dat;
        const fs::path& inx = names.inx;
        outputs.push_back(std::make_unique<Output>(names.coord, core::backupPathOf(names.coord), input));
        outputs.push_back(std::make_unique<Output>(dat, core::jobBackupPathOf(dat, ".~DAT"), input, headerWidth));
        outputs.push_back(std::make_unique<Output>(inx, core::jobBackupPathOf(inx, ".~INX"), input, headerWidth));
        core::LineSink& coords = coordSink(outputs[0]->sink());
        core::LineSink& datSink = outputs[1]->sink();
        core::LineSink& inxSink = outputs[2]->sink();
        if (readCoordinates(lines, sourceType, options.coordOrder, coords, datSink, inxSink, marks) == 0)
            throw FormatError(core::fillMessage(core::msg::ListIndex, {"0"}));
        core::CoordinateReader(sourceType, options.coordOrder, coords, datSink, inxSink).finish(input8, options.time);
        // Rebuilt as a save rebuilds them: N is the record lines between header and end marker.
        const auto records = static_cast<long long>(datSink.size()) - 2;
        datSink.insertFront(core::jobHeader(names.job, records, options.time, core::HeaderForm::Dat));
        inxSink.insertFront(core::jobHeader(names.job, records, options.time, core::HeaderForm::Inx));
    }

    // All outputs of the input are put in place together or not at all.
    core::FileTransaction transaction;
    // The coordinate list as written, for the exports: its temporary file, or the input it would be.
    const Output* coordOutput = outputs[observations ? 1 : 0].get();
    fs::path coordList = input;
    for (auto& o : outputs) {
        if (o->skipped) {
            result.skipped.push_back(o->path);
            continue;
        }
        result.written.push_back({o->path, core::fileExists(o->path)});
        const fs::path temp = o->writer->release();
        if (o.get() == coordOutput)
            coordList = temp;
        transaction.replace(o->path, temp, o->backup);
    }
    const ExportInput exportInput{coordList, options.coordOrder, names.dir, input.stem(), options.time};
    for (const fs::path& p : stageExports(exportInput, options.exports, transaction))
        result.written.push_back({p, core::fileExists(p)});
#ifdef M47_CLI_DRAWING
    if (drawing) {
        drawing->write();
        result.written.push_back({names.drawing, core::fileExists(names.drawing)});
        transaction.replace(names.drawing, drawing->release(), core::backupPathOf(names.drawing));
    }
#endif
    transaction.commit();
    return result;
}

namespace {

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

// One key for every name of a file: its identity when it is there, else its full name with the
// links resolved (the test of sameFile, as a value that a map can hold).
std::string fileKey(const fs::path& path)
{
    std::error_code ec;
    if (fs::exists(path, ec)) {
        const core::FileId id = core::fileIdOf(path, true);
        if (id.index != 0)
            return "=" + std::to_string(id.volume) + ":" + std::to_string(id.index);
    }
    const std::string name = core::pathToUtf8(fs::weakly_canonical(fs::absolute(path, ec), ec));
#ifdef _WIN32
    return core::asciiUpper(name);
#else
    return name;
#endif
}

// Every file an input would write, the input itself left out (it is never written).
std::vector<fs::path> writtenBy(const fs::path& input, const Options& options)
{
    const OutputNames names = outputNamesOf(input, options);
    const std::string self = fileKey(input);
    std::vector<fs::path> out;
    for (const fs::path* p : {&names.angle, &names.coord, &names.dat, &names.inx, &names.drawing})
        if (!p->empty() && fileKey(*p) != self)
            out.push_back(*p);
    // An export is never the input: one that would be is refused with the outputs that are inputs.
    if (names.kind) {
        const std::vector<fs::path> exports = exportPathsOf(names.dir, input.stem(), options.exports);
        out.insert(out.end(), exports.begin(), exports.end());
    }
    return out;
}

// The files of a run that inputs may not write: every input, and the outputs of the inputs taken
// so far (key -> the input that writes it).
struct Claims
{
    std::set<std::string> inputs;
    std::map<std::string, fs::path> outputs;
};

// Why an input is refused, if it is: one of its outputs is an input of the run (before or after it)
// or an output of an input before it. Otherwise its outputs join `claims`.
std::optional<std::string> clashOf(const fs::path& input, const Options& options, Claims& claims)
{
    const std::string name = core::pathToUtf8(input);
    const std::vector<fs::path> outputs = writtenBy(input, options);
    std::vector<std::string> keys;
    for (const fs::path& out : outputs) {
        keys.push_back(fileKey(out));
        if (claims.inputs.count(keys.back()))
            return core::withFullStop(core::fillMessage(core::msg::OutputIsInput, {name, core::pathToUtf8(out)}));
        const auto other = claims.outputs.find(keys.back());
        if (other != claims.outputs.end())
            return core::withFullStop(core::fillMessage(
                core::msg::SharedOutput, {name, core::pathToUtf8(out), core::pathToUtf8(other->second)}));
    }
    for (const std::string& key : keys)
        claims.outputs.emplace(key, input);
    return std::nullopt;
}

int usageError(std::ostream& err, const std::string& text)
{
    err << "m47conv: " << text << "\n" << usage();
    return 2;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    Options options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a == "--") {
            // "--" ends the options: what follows are file names, also those that start with "-".
            if (optionsEnded)
                files.push_back(a);
            optionsEnded = true;
            continue;
        }
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            out << usage();
            return 0;
        }
        if (a == "--version") {
            out << "m47conv " << m47::VersionString << "\n";
            return 0;
        }
        if (a == "--angle" || a == "--coord" || a == "--drawing" || a == "--columns" || a == "-o") {
            if (!hasValue)
                return usageError(err, a + " bir değer ister");
            const std::string& v = args[++i];
            if (a == "-o") {
                options.outputDir = core::pathFromUtf8(v);
                continue;
            }
            if (a == "--columns") {
                try {
                    core::parseColumns(v);
                } catch (const FormatError& e) {
                    return usageError(err, e.what());
                }
                options.columns = v;
                continue;
            }
            if (a == "--drawing") {
#ifdef M47_CLI_DRAWING
                const core::OutputKind* drawing = core::outputKindByCliName(core::Product::Drawing, v);
                if (!drawing)
                    return usageError(err, "geçersiz değer: " + a + " " + v);
                options.drawing = std::string(drawing->extension.substr(1));
                continue;
#else
                return usageError(err, "--drawing: bu m47conv çizim desteği olmadan (libzip'siz) derlendi");
#endif
            }
            const core::OutputKind* list
                = core::outputKindByCliName(a == "--angle" ? core::Product::AngleList : core::Product::CoordList, v);
            if (!list)
                return usageError(err, "geçersiz değer: " + a + " " + v);
            (a == "--angle" ? options.angleOrder : options.coordOrder) = list->order;
            continue;
        }
        std::string exportError;
        if (takeExportOption(args, i, options.exports, exportError)) {
            if (!exportError.empty())
                return usageError(err, exportError);
            continue;
        }
        if (a.size() > 1 && a[0] == '-')
            return usageError(err, "bilinmeyen seçenek: " + a);
        files.push_back(a);
    }
    if (files.empty())
        return usageError(err, "dosya verilmedi");
    if (options.outputDir) {
        // A folder that cannot be looked at (a link loop, a folder on the way that cannot be entered, a
        // name too long) is named with the reason.
        std::error_code ec;
        const fs::file_status outputDir = fs::status(*options.outputDir, ec);
        const std::string name = core::pathToUtf8(*options.outputDir);
        if (outputDir.type() == fs::file_type::none)
            return usageError(err, "çıktı klasörü açılamadı: " + name + " (" + core::reasonText(ec) + ")");
        if (!fs::is_directory(outputDir))
            return usageError(err, "çıktı klasörü yok: " + name);
    }

    options.time = jobTimeNow();
    core::removeTemporaryFilesOnInterrupt();
    int status = 0;
    // Every refusal is worked out while no file of the run has been written yet.
    Claims claims;
    for (const std::string& file : files)
        claims.inputs.insert(fileKey(core::pathFromUtf8(file)));
    std::vector<std::optional<std::string>> clashes;
    for (const std::string& file : files)
        clashes.push_back(clashOf(core::pathFromUtf8(file), options, claims));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        if (const auto& clash = clashes[i]) {
            err << file << ": " << *clash << "\n";
            status = 1;
            continue;
        }
        try {
            const Result r = convertFile(core::pathFromUtf8(file), options);
            for (const fs::path& p : r.skipped)
                err << file << ": " << core::pathToUtf8(p) << " girdinin kendisi, yazılmadı\n";
            for (const Written& w : r.written)
                out << file << " -> " << core::pathToUtf8(w.path) << (w.backedUp ? " (eskisi yedeklendi)" : "") << "\n";
            if (!r.statusNote.empty())
                err << file << ": " << r.statusNote << "\n";
            if (!r.notice.empty())
                err << file << ": " << r.notice << "\n";
        } catch (const std::bad_alloc&) {
            // Everything the input had was freed on the way here: the next one may well fit.
            err << file << ": " << core::withFullStop(core::msg::OutOfMemory) << "\n";
            status = 1;
        } catch (const std::exception& e) {
            err << file << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

} // namespace cli
