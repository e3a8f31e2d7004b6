#pragma once

#include "base/LargePages.h"
#include "core/CoordFormat.h"
#include "core/LineSink.h"
#include "core/Workspace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Field files of other instruments, read into the one workspace. Each reader turns its records into
// calls of a SurveyBuilder, in the file's order and in the file's own units converted to gon and
// metres; the builder writes the angle list (YDE or YMK), the coordinate list (NCN, XYZ or NKT) and
// their origins, computing the coordinates of observed points as the instrument does.
namespace core {

// The angle units the formats declare.
enum class AngleUnit {
    Gon, // 400 to the circle
    Degrees, // decimal degrees
    DegreesMinutesSeconds, // DDD.MMSSs: degrees, then two digits of minutes and the seconds
    Mils, // 6400 to the circle
    Radians,
};

// The length units the formats declare.
enum class LengthUnit { Metres, Feet, UsFeet };

// An angle in `unit` in gon. The DDD.MMSS form is read from its text (see dmsText).
double toGon(double value, AngleUnit unit) noexcept;
// A length in `unit` in metres: international feet are 0.3048 m, US survey feet 1200/3937 m.
double toMetres(double value, LengthUnit unit) noexcept;
// An angle written DDD.MMSSs in gon, read from the digits of its text, not through binary: "90.3000"
// is 100 gon exactly. None for a text that is not such a number (minutes or seconds of 60 or more).
std::optional<double> dmsTextToGon(std::string_view text) noexcept;

// A set-up of the instrument over a point. Its coordinates, when the record has none, are those of
// a point of that name already known (stored or observed before).
struct SurveyStation
{
    std::string_view name;
    std::optional<double> north, east, height; // metres
    double instrumentHeight = 0.0; // metres
    std::string_view code;
};

// One observation from the station in force, in gon and metres.
struct SurveyObservation
{
    std::string_view name;
    double horizontal = 0.0; // the horizontal circle reading, clockwise
    double zenith = 100.0; // the zenith angle (100 gon: level)
    std::optional<double> slope; // the slope distance; none for angles only
    double targetHeight = 0.0;
    std::string_view code;
};

// A point the file stores with its coordinates.
struct SurveyPoint
{
    std::string_view name;
    double north = 0.0, east = 0.0; // metres
    std::optional<double> height;
    std::string_view code;
};

// Where the lists go instead of the workspace: m47conv streams them to their files. The
// workspace's CoordOrigins stay empty then: nothing draws those lists.
struct SurveyOutputs
{
    LineSink* angles = nullptr;
    LineSink* coords = nullptr;
    // The instrument job's DAT and INX lines, without their headers and end markers, read from the
    // coordinate lines as they are written, as a coordinate list is read; none: no job.
    LineSink* jobLines = nullptr;
    LineSink* jobIndex = nullptr;
};

// Builds the workspace's lists from the records of one file. A reader calls line() before the
// records of each line, so that fail() can name the line; a failure throws FormatError and the
// load ends without lists.
//
// Output, in the chosen layouts, as the instrument raw file's reader writes it:
// - angle list: a station line per set-up (name, the instrument height), an observation line per
//   observation (angles with four decimals, lengths with three; YMK also the horizontal distance
//   and the height difference);
// - coordinate list: first the stored points that are not observed, then, in the file's order, the
//   stations and the observed points with coordinates (the stored ones where the file stores them,
//   else computed), each with its origin in CoordOrigins, so that the drawing shows rays from their
//   station. Observed points that cannot be computed are left out, and the notice says how many and
//   why.
class SurveyBuilder
{
public:
    // `fileName` is the UTF-8 name the messages give, usually the file's name without its folder.
    SurveyBuilder(Workspace& ws, std::string fileName, const SurveyOutputs& outputs = {});

    // The 1-based number of the line whose records follow.
    void line(std::size_t number) noexcept { m_line = number; }
    std::size_t lineNumber() const noexcept { return m_line; }

    // Stops the load: "<file>, <line>. satır: <field> okunamadı: '<text>'". `field` is the field's
    // Turkish name ("yatay açı"); `text` is cp1254, as it stands in the file.
    [[noreturn]] void fail(std::string_view field, std::string_view text) const;
    // A decimal number (point as the separator, sign and exponent allowed), or fail(field, text).
    double number(std::string_view field, std::string_view text) const;

    // Room for the points of a file of `lines` lines, where each line holds at most one point, and
    // for `names` names, so that the memory of the points and of their names is not copied as it
    // grows. Only a hint: more still fit.
    void expect(std::size_t lines, std::size_t names);

    // The length unit of the file, for the status bar; metres unless told.
    void lengthUnit(LengthUnit unit) noexcept { m_unit = unit; }

    void point(const SurveyPoint& p);
    void station(const SurveyStation& s);
    // The orientation of the station in force: the reading `horizontal` points at `azimuth` (gon,
    // clockwise from north).
    void orientByAzimuth(double azimuth, double horizontal = 0.0);
    // The same towards a backsight point by name: its bearing from the station, when both are known;
    // otherwise the station stays without orientation (its observations are not computed).
    void orientByPoint(std::string_view backsight, double horizontal = 0.0);
    void observe(const SurveyObservation& o);

    // Writes the lists, the origins, the notice and the status bar note into the workspace.
    void finish();

private:
    // How many observed points were left without coordinates, once every waiting record is in.
    std::size_t withoutCoordinates() const noexcept;

    // Copies of the names and codes the lists need, in blocks that never move, so that views of
    // them stay valid until the builder goes. A text kept is known by four bytes: its block and
    // where it starts there, behind its length.
    class TextStore
    {
    public:
        using Ref = std::uint32_t; // 0: the empty text
        // Throws std::bad_alloc beyond 4 GiB of texts.
        Ref keep(std::string_view text);
        std::string_view view(Ref ref) const noexcept;

    private:
        static constexpr int kOffsetBits = 23;
        static constexpr std::size_t kBlock = std::size_t{1} << kOffsetBits; // 8 MiB
        static constexpr std::size_t kMostBlocks = std::size_t{1} << (32 - kOffsetBits);
        // A text's length is kept in the byte before it, or, from this length on, in the four
        // bytes after a byte of this value.
        static constexpr std::size_t kLongText = 255;
        // A block of at least `size` bytes: the one made ready, else a new one.
        std::unique_ptr<char[]> block(std::size_t size);

        std::vector<std::unique_ptr<char[]>> m_blocks;
        char* m_free = nullptr;
        std::size_t m_left = 0;
        // Once half of a block is used, the next is made ready: its memory put in place by another
        // thread, whose future goes before the block does.
        std::unique_ptr<char[]> m_ready;
        std::future<void> m_readying;
    };
    using TextRef = TextStore::Ref;
    struct Entry // a line of the coordinate list to come
    {
        TextRef name, code;
        double north, east, height;
        std::uint32_t angleLine; // its origin; unused for stored points
        bool hasHeight;
        bool station;
        bool observed; // a station or an observation; false for a stored point
        bool dropped = false; // a stored point written where it was observed or set up on instead
    };
    // The entries of one name of the file: the last one with its coordinates (stored, set up on
    // with coordinates, or computed) and the stored point's, now where it is written. Indexes plus
    // one; 0 for none.
    struct Point
    {
        std::uint32_t known = 0;
        std::uint32_t stored = 0;
    };
    // The points by name, by open addressing over a power-of-two table. A name's text is that of
    // its entries.
    class PointTable
    {
    public:
        struct Slot
        {
            std::uint32_t hash = 0;
            Point point;
        };
        static std::uint32_t hashOf(std::string_view name) noexcept;
        // Room for one more name. Call it before slotOf when the name looked for may be added.
        void makeRoom();
        // Room for `names` names in all, made at once.
        void reserve(std::size_t names);
        // The table's memory.
        MemoryRange memory() const noexcept { return {m_slots.get(), m_size * sizeof(Slot)}; }
        // Starts fetching the memory of the slot of `hash`, for a slotOf soon after.
        void prefetch(std::uint32_t hash) const noexcept;
        // The slot of `name`: its own, or the empty one where it would go. None when the table has
        // no room at all.
        Slot* slotOf(std::string_view name, std::uint32_t hash, const std::vector<Entry>& entries,
                     const TextStore& texts) const;
        // The point of a slot given by slotOf; none for an empty slot.
        static Point* pointIn(Slot* slot) noexcept;
        // Takes an empty slot given by slotOf for its name: the caller then sets an index of an
        // entry of that name, before any other call.
        Point& take(Slot& slot, std::uint32_t hash) noexcept;

    private:
        void resize(std::size_t size);
        struct Free
        {
            void operator()(Slot* slots) const noexcept;
        };
        using Slots = std::unique_ptr<Slot[], Free>;
        Slots m_slots;
        std::size_t m_size = 0;
        std::size_t m_used = 0;
    };
    // The point of `name`; none when the name has no entry.
    Point* pointNamed(std::string_view name);
    // A point or an observation waiting to go in. Records go in a few calls after they come, so
    // that the slots of their names are fetched in the meantime: with a name table far bigger than
    // the caches, each lookup would otherwise wait for memory. The texts are copies: the reader's
    // may be gone by then.
    struct Waiting
    {
        bool isObservation = false;
        std::uint32_t hash = 0;
        std::size_t line = 0;
        SurveyPoint point;
        SurveyObservation observation;
        std::string name, code; // the texts of `point` or `observation`
    };
    static constexpr std::size_t kWaiting = 16;
    // A free place at the end of the queue, once the first record waiting went in if it was full.
    Waiting& queue(std::string_view name, std::string_view code);
    // Puts the first record waiting in; all of them, before anything that depends on them.
    void takeWaiting();
    void takeAllWaiting();
    void addPoint(const SurveyPoint& p, std::uint32_t hash);
    void addObservation(const SurveyObservation& o, std::uint32_t hash);
    // An angle line to come: its texts are made on other threads, a batch at a time.
    struct AngleRow
    {
        std::string_view name, code; // kept in m_texts
        double horizontal, zenith, slope, level, rise, target;
        bool station; // a set-up: its name and the instrument height (`target`)
    };
    void addAngleRow(const AngleRow& row);
    // The CR LF text of the angle lines of `rows` in the angle order `order`, and their count.
    static std::pair<std::string, std::size_t> angleLines(const std::vector<AngleRow>& rows, int order);
    // Appends the CR LF text of the coordinate lines of the entries `which` in the layout `layout`.
    static void appendCoordLines(std::string& text, const std::vector<Entry>& entries, const TextStore& texts,
                                 std::span<const std::uint32_t> which, int layout);
    // Hands the rows so far to a thread that makes their lines and puts them in the angle sink, once
    // the batch handed before is in.
    void handRows();
    // Waits until the batch handed last is in the angle sink.
    void putFormattedRows();
    // Adds an entry; its index plus one.
    std::uint32_t add(const Entry& e);
    const Entry& entry(std::uint32_t index) const { return m_entries[index - 1]; }
    Entry& entry(std::uint32_t index) { return m_entries[index - 1]; }

    Workspace& m_ws;
    std::string m_file;
    ListSink m_angleList, m_coordList;
    LineSink* m_angles;
    LineSink* m_coords;
    LineSink* m_jobLines;
    LineSink* m_jobIndex;
    std::size_t m_line = 0;
    LengthUnit m_unit = LengthUnit::Metres;
    TextStore m_texts;
    std::vector<Entry> m_entries;
    PointTable m_table;
    std::array<Waiting, kWaiting> m_waiting;
    std::size_t m_firstWaiting = 0, m_waitingCount = 0;
    // The memory of the table and the entries expected, put behind them on another thread. After
    // them, so that it is waited for before they go.
    std::future<void> m_backing;
    // The station in force.
    bool m_haveStation = false;
    TextRef m_stationName = 0;
    TextRef m_stationCode = 0; // the code of set-ups that give none, once kept
    bool m_stationKnown = false;
    double m_stationNorth = 0.0, m_stationEast = 0.0;
    std::optional<double> m_stationHeight;
    double m_instrumentHeight = 0.0;
    std::optional<double> m_orientation; // azimuth less reading, gon
    // Points left without coordinates, by reason.
    std::size_t m_noStation = 0, m_noStationCoordinates = 0, m_noOrientation = 0, m_noDistance = 0;
    // The angle lines: the rows not yet handed on, the batch being written, and how many so far.
    std::vector<AngleRow> m_rows;
    std::future<void> m_formatting; // the last batch of angle lines handed on
    std::size_t m_angleLines = 0;
};

// Texts of the readers of other instruments' files.
namespace msg {
inline constexpr std::string_view BadField = "%s, %s. satır: %s okunamadı: '%s'";
inline constexpr std::string_view UnknownFormat = "Dosya biçimi tanınmadı: %s";
inline constexpr std::string_view NoCoordinates = "%s noktanın koordinatı hesaplanamadı: %s";
inline constexpr std::string_view NoStation = "%s noktada istasyon yok";
inline constexpr std::string_view NoStationCoordinates = "%s noktada istasyonun koordinatı yok";
inline constexpr std::string_view NoOrientation = "%s noktada istasyonun yöneltmesi yok";
inline constexpr std::string_view NoDistance = "%s noktada mesafe yok";
inline constexpr std::string_view InFeet = "Dosyanın uzunlukları fit; metreye çevrildi";
inline constexpr std::string_view InUsFeet = "Dosyanın uzunlukları ABD ölçme fiti; metreye çevrildi";
} // namespace msg

} // namespace core
