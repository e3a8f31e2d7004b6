#pragma once

#include "core/JobFormat.h"
#include "core/LineList.h"
#include "core/ParallelLoad.h"
#include "core/Workspace.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every kind of file the program reads or writes, each described once: its names, how it is
// recognised, its reader. The open dialog's filter, m47conv's choices and usage and the save dialogs
// are built from these tables; a new format is a new entry and its reader or writer. The texts are
// ASCII; the windows turn them into their own strings.
namespace core {

class LineSink;
class SourceLines;

// ---------------------------------------------------------------------------------------------
// Files read

// What recognition looks at.
struct FileSample
{
    std::string nameEnd; // the name's last four characters in cp1254, a to z upper-cased: ".M47"
    std::string head; // the file's first bytes, as many as the kinds ask for; empty when unread
};

// How well a file fits a kind: its content says more than its name, which is only a hint.
enum class Fit { No, ByName, ByContent };

// What reading a kind gives.
enum class Reads {
    Observations, // an angle list (YDE or YMK) and a coordinate list
    Coordinates, // a coordinate list and an instrument job (.DAT + .INX)
};

// What a reader into the workspace is given.
struct LoadRequest
{
    std::filesystem::path file;
    std::string_view jobPath8; // the cp1254 path the job name comes from
    JobTime now;
    std::function<void()> whenLoaded; // coordinate readers: once the lines are in SourceList
    ReadProgress progress;
    LoadTick tick;
    // Delimited text: the column order chosen, as m47conv's --columns takes it ("ad,y,x,z,kod");
    // empty for the kind's default.
    std::string_view columns;
    // Kinds read whole: where the lists go instead of the workspace's AngleList (the job's DAT
    // lines for a coordinate kind), CoordList and IndexList; m47conv streams them to their files.
    // None: into the workspace.
    LineSink* angleSink = nullptr;
    LineSink* coordSink = nullptr;
    LineSink* indexSink = nullptr;
    // Whether SourceList keeps the file's lines, as the window shows them. Without, the kinds read
    // line by line take the file a block at a time and never hold it whole (m47conv).
    bool keepSource = true;
};

// Hands `read` the lines of the request's file, one after the other: loaded into SourceList when
// the source is kept, else read a block at a time. whenLoaded runs before.
void readSourceLines(Workspace& ws, const LoadRequest& r, const std::function<void(SourceLines&)>& read);

struct InputKind
{
    std::string_view id; // the workspace's SourceType, and the kind's name in the open dialog: "M47"
    std::string_view nameEnd; // the end of the name that hints at the kind: ".M47"
    std::string_view pattern; // the open dialog's pattern: "*.m47"
    Reads reads;
    // A coordinate list: the layout (CoordOrder) it is offered with in the open dialog, whose
    // layout it is also read in; -1 for a kind offered always.
    int coordLayout;
    std::size_t headBytes; // the first bytes recognise() looks at; 0 for the name alone
    Fit (*recognise)(const InputKind& kind, const FileSample& sample);
    // Loads the file into SourceList and fills the lists; throws FormatError.
    void (*load)(Workspace& ws, const LoadRequest& request);
};

// The kinds in the order of their numbers (FileKind): the instrument raw file, the three coordinate
// lists, the GSI file, then the later ones.
std::span<const InputKind> inputKinds() noexcept;

// The same kinds in the order people see them listed: those offered always, then the coordinate
// lists by their layout.
std::vector<const InputKind*> inputKindsListed();

// The recogniser of the kinds known by their name alone: the name's end is the kind's.
Fit byNameEnd(const InputKind& kind, const FileSample& sample);

// The name's last four characters (fewer for a shorter path) in cp1254, a to z upper-cased.
std::string nameEndOf(std::string_view utf8Path);

// The kind that fits the sample best, the first of `kinds` on a tie; none when no kind fits.
const InputKind* recognise(std::span<const InputKind> kinds, const FileSample& sample);

// The kind of a file: by its name, and by its first bytes for the kinds that look at them (only a
// regular file is read). None for a file of no kind the program reads.
const InputKind* recogniseFile(const std::filesystem::path& file);

const InputKind* inputKindById(std::string_view id) noexcept;

// Whether the kind's records are one line each, read by the program's first readers (the instrument
// raw file, the coordinate lists, the GSI coordinate file), which a converter may stream. The other
// kinds are read whole, through their `load`.
bool readsLineByLine(const InputKind& kind) noexcept;

// What recognition looks for, for a message about a file of no kind: "M47, NCN, ..., LANDXML".
std::string kindsLookedFor();

// The open dialog's one filter: the kinds offered always and the coordinate list of `coordOrder`,
// "M47,GSI,NIKON,GTS7,SDR,LANDXML,NKT|*.m47;*.GSI;*.raw;*.gt7;*.sdr;*.xml;*.NKT".
std::string openDialogFilter(int coordOrder);

// ---------------------------------------------------------------------------------------------
// Files written

enum class Product {
    AngleList, // chosen by AngleOrder
    CoordList, // chosen by CoordOrder
    Job, // the instrument job pair
    Drawing, // the drawing of the CAD tab; written by the drawing host, which finds it by its id
    Points, // a point file for an instrument or another program, made from the coordinate list (PointExport)
};

struct OutputKind
{
    std::string_view id; // "YDE", "NCN", "DAT", "DWG"
    Product product;
    int order; // the AngleOrder or CoordOrder that chooses it; -1 when no choice does
    std::string_view extension; // as m47conv writes it: ".yde"; the save dialog's default without the point
    std::string_view companion; // a second file written with it: ".INX" beside ".DAT"
    std::string_view filter; // the save dialog's entry: "YDE|*.yde"
    std::string_view cliName; // m47conv's word for it: "yde"
    bool preselected; // of a product offered as several kinds: the one the save dialog starts on
};

std::span<const OutputKind> outputKinds() noexcept;

// The kinds a save of `product` offers for `order`, in the dialog's order.
std::vector<const OutputKind*> outputKindsFor(Product product, int order);

// The one kind of a list chosen by `order`; none outside the choices.
const OutputKind* outputKind(Product product, int order) noexcept;

// The kind of `product` m47conv calls `cliName`.
const OutputKind* outputKindByCliName(Product product, std::string_view cliName) noexcept;

// The save dialog for a product and its order: default extension, filter and the filter index
// (1-based) it starts on. None when no kind fits.
struct SaveDialogSetting
{
    std::string suffix;
    int filterIndex = 1;
    std::string filter;
    std::vector<const OutputKind*> kinds; // by filter index less one
};
std::optional<SaveDialogSetting> saveDialogFor(Product product, int order);
// The same for a dialog offering the kinds of several products, in the order given: the coordinate
// list tab offers its list, then the point files. The first product's kinds decide the default.
std::optional<SaveDialogSetting> saveDialogFor(std::initializer_list<Product> products, int order);

} // namespace core
