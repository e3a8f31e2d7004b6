/*
 * Turns the stations, orientations, stored points and observations of a survey file into an angle
 * list and a coordinate list. Points and observations wait in a short queue while their table
 * slots are fetched; stations and orientations empty that queue first, so that everything takes
 * effect in file order. A name table leads to numbered entries, whose texts lie in a block store.
 * Angle rows go to another thread in batches, while coordinate lines are made only by finish(),
 * which has to be the last call.
 */
#include "core/Survey.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/LargePages.h"
#include "core/CoordFormat.h"
#include "core/NumberText.h"
#include "core/Parts.h"
#include "core/Readers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace core {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;
constexpr double kGonToRadians = kPi / 200.0;

std::string numberText(double value, int decimals)
{
    std::string text;
    appendNumberText(text, static_cast<Real>(value), decimals);
    return text;
}

// Two digits of a DDD.MMSS text's fraction from `pos`, missing digits read as 0.
int twoDigits(std::string_view fraction, std::size_t pos)
{
    int value = 0;
    // A single digit counts as tens: the fraction "5" read from 0 gives 50, not 5.
    for (std::size_t k = pos; k < pos + 2; ++k)
        value = value * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
    return value;
}

double normalisedGon(double gon)
{
    // fmod keeps the sign of its argument: 450 gives 50, while -30 stays -30 and becomes 370 in
    // the next line.
    gon = std::fmod(gon, 400.0);
    return gon < 0 ? gon + 400.0 : gon;
}

// Lines a batch: kept for a thread's work to outweigh starting it.
constexpr std::size_t kRowBatch = 16384;

// A batch of coordinate lines and the job's lines read from them.
struct JobBatch
{
    std::string coords;
    TextSink lines, index;
    void clear()
    {
        coords.clear();
        lines.clear();
        index.clear();
    }
};

// Appends `line` of at most `room` bytes, written by `write(char*)` giving its end, and CR LF.
template <class Write>
void appendLine(std::string& text, std::size_t room, Write&& write)
{
    const std::size_t at = text.size();
    text.resize(at + room + 2);
    char* const end = write(text.data() + at);
    end[0] = '\r';
    end[1] = '\n';
    // `end` points into the buffer sized above, so its distance from the start is the new length
    // and the unused room is cut off.
    text.resize(static_cast<std::size_t>(end + 2 - text.data()));
}

// A record with other texts: the copies kept while it waits.
template <class Record>
Record withTexts(Record record, std::string_view name, std::string_view code)
{
    record.name = name;
    record.code = code;
    return record;
}

// The number text of `value` in `slot`, for the line being put together.
std::string_view fixed(std::string& slot, double value, int decimals)
{
    // The view lasts only until the slot is used again, so every number of one line needs a slot
    // of its own.
    slot.clear();
    appendDoubleText(slot, value, decimals);
    return slot;
}

} // namespace

double toGon(double value, AngleUnit unit) noexcept
{
    switch (unit) {
    case AngleUnit::Gon:
        return value;
    case AngleUnit::Degrees:
        return value * (400.0 / 360.0);
    case AngleUnit::DegreesMinutesSeconds:
        // The value holds its digits as DDD.MMSS, so it goes back to text to be split: four
        // decimals for minutes and seconds, four more for parts of a second. Text that is refused,
        // as with 75 minutes, is converted as decimal degrees.
        return dmsTextToGon(numberText(value, 8)).value_or(value * (400.0 / 360.0));
    case AngleUnit::Mils:
        return value * (400.0 / 6400.0);
    case AngleUnit::Radians:
        return value / kGonToRadians;
    }
    return value;
}

double toMetres(double value, LengthUnit unit) noexcept
{
    switch (unit) {
    case LengthUnit::Metres:
        return value;
    case LengthUnit::Feet:
        return value * 0.3048;
    case LengthUnit::UsFeet:
        return value * 1200.0 / 3937.0;
    }
    return value;
}

// Reads DDD.MMSS with any further digits as decimals of the second. "45.3030" is 45 + 30/60 +
// 30/3600 = 45.50833 degrees, or 50.5648 gon. None for text without digits, for other characters,
// and for minutes or seconds of 60 or more.
std::optional<double> dmsTextToGon(std::string_view text) noexcept
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        // The sign is kept apart from the degrees, because "-0.3000" has whole degrees of 0 and
        // would lose it.
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    for (std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9')
                return std::nullopt;
    double degrees = 0;
    for (const char c : whole)
        degrees = degrees * 10 + (c - '0');
    const int minutes = twoDigits(fraction, 0);
    const int seconds = twoDigits(fraction, 2);
    // The fraction "34567" gives 34 minutes, 56 seconds and 0.7 here, so 56.7 seconds in all.
    double secondParts = 0; // the digits after the seconds
    double scale = 0.1;
    for (std::size_t k = 4; k < fraction.size(); ++k, scale /= 10)
        secondParts += (fraction[k] - '0') * scale;
    if (minutes >= 60 || seconds >= 60)
        return std::nullopt;
    const double value = (degrees + minutes / 60.0 + (seconds + secondParts) / 3600.0) * (400.0 / 360.0);
    return negative ? -value : value;
}

std::unique_ptr<char[]> SurveyBuilder::TextStore::block(std::size_t size)
{
    if (m_ready && size <= kBlock) {
        // The other thread may still be working on the prepared block, so it has to finish before
        // the block is given out.
        if (m_readying.valid())
            m_readying.get();
        return std::move(m_ready);
    }
    auto made = std::make_unique_for_overwrite<char[]>(size);
    adviseLargePages(made.get(), size);
    return made;
}

// Stores a text behind its length and returns where it starts: the block's index above
// kOffsetBits, the offset below. The length takes one byte, or for a text of kLongText bytes and
// more that marker and four bytes. Equal texts are not looked for, so callers reuse the reference
// of a name they already have.
SurveyBuilder::TextRef SurveyBuilder::TextStore::keep(std::string_view text)
{
    if (text.empty())
        return 0;
    const std::size_t prefix = text.size() < kLongText ? 1 : 5;
    if (text.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    // A text is never split over two blocks; what is left of the old block stays unused.
    if (prefix + text.size() > m_left) {
        if (m_blocks.size() == kMostBlocks)
            throw std::bad_alloc();
        // Nothing starts at the very first byte, so that 0 stays the empty text.
        const std::size_t skipped = m_blocks.empty() ? 1 : 0;
        // A text too long for a normal block gets one of its own size. It starts at offset 0 or 1,
        // so its reference still fits, and it leaves no room behind it.
        const std::size_t size = std::max(kBlock, skipped + prefix + text.size());
        // When m_blocks grows only the pointers move, not the characters, so views given out
        // earlier stay good.
        m_blocks.push_back(block(size));
        m_free = m_blocks.back().get() + skipped;
        m_left = size - skipped;
    }
    // The next block is prepared once less than half a block is left, so that its memory is likely
    // to be there when it is needed.
    if (m_left < kBlock / 2 && !m_ready && m_blocks.size() < kMostBlocks) {
        m_ready = block(kBlock);
        m_readying = backInAdvance({{m_ready.get(), kBlock}});
    }
    char* const start = m_blocks.back().get();
    const auto ref
        = static_cast<TextRef>(((m_blocks.size() - 1) << kOffsetBits) | static_cast<std::size_t>(m_free - start));
    if (prefix == 1) {
        *m_free = static_cast<char>(text.size());
    } else {
        const auto size = static_cast<std::uint32_t>(text.size());
        m_free[0] = static_cast<char>(kLongText);
        std::memcpy(m_free + 1, &size, sizeof size);
    }
    std::memcpy(m_free + prefix, text.data(), text.size());
    m_free += prefix + text.size();
    m_left -= prefix + text.size();
    return ref;
}

std::string_view SurveyBuilder::TextStore::view(TextRef ref) const noexcept
{
    if (ref == 0)
        return {};
    // The mask gives the offset only as long as kBlock is a power of two that agrees with
    // kOffsetBits.
    const char* at = m_blocks[ref >> kOffsetBits].get() + (ref & (kBlock - 1));
    // Read as unsigned, or a length above 127 could turn negative where char is signed.
    std::size_t size = static_cast<unsigned char>(*at++);
    if (size == kLongText) {
        std::uint32_t longSize = 0;
        // The length can start at any byte, so it is copied out instead of read through a pointer.
        std::memcpy(&longSize, at, sizeof longSize);
        size = longSize;
        at += sizeof longSize;
    }
    return {at, size};
}

namespace {

// A slot with no entry: every name in the table has at least one.
bool emptySlot(std::uint32_t known, std::uint32_t stored)
{
    // known and stored are entry numbers counted from 1, with 0 for none. Zeroed memory is
    // therefore a table of empty slots.
    return known == 0 && stored == 0;
}

} // namespace

std::uint32_t SurveyBuilder::PointTable::hashOf(std::string_view name) noexcept
{
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    // The upper half is folded in because the table uses only the low bits for the place.
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

void SurveyBuilder::PointTable::prefetch(std::uint32_t hash) const noexcept
{
#if defined(__GNUC__)
    if (m_size != 0)
        __builtin_prefetch(&m_slots[hash & (m_size - 1)]);
#else
    (void)hash;
#endif
}

// Searches slot by slot from the place the hash gives, round the end of the table, and returns the
// name's slot or the empty one where it belongs; null without a table. The loop ends only because
// makeRoom() keeps some slots empty. A resize moves the slots, so a pointer from here must not be
// used after one.
SurveyBuilder::PointTable::Slot* SurveyBuilder::PointTable::slotOf(std::string_view name, std::uint32_t hash,
                                                                   const std::vector<Entry>& entries,
                                                                   const TextStore& texts) const
{
    if (m_size == 0)
        return nullptr;
    const std::size_t mask = m_size - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (emptySlot(slot.point.known, slot.point.stored))
            return &slot;
        // Comparing hashes first spares most other names a look into the text store; equal hashes
        // alone do not prove equal names.
        if (slot.hash == hash) {
            const std::uint32_t index = slot.point.known != 0 ? slot.point.known : slot.point.stored;
            if (texts.view(entries[index - 1].name) == name)
                return &slot;
        }
    }
}

SurveyBuilder::Point* SurveyBuilder::PointTable::pointIn(Slot* slot) noexcept
{
    return slot && !emptySlot(slot->point.known, slot->point.stored) ? &slot->point : nullptr;
}

// Counts the slot as used, but it still looks empty until the caller sets known or stored, which
// has to happen before the next search.
SurveyBuilder::Point& SurveyBuilder::PointTable::take(Slot& slot, std::uint32_t hash) noexcept
{
    slot.hash = hash;
    ++m_used;
    return slot.point;
}

// Has to run before slotOf() when a name may be added, since growing makes slot pointers invalid.
// It leaves room for one more name: 1024 slots take 768 names, and the call after that doubles
// them.
void SurveyBuilder::PointTable::makeRoom()
{
    // At most three quarters full, so that a search soon meets an empty slot.
    if ((m_used + 1) * 4 > m_size * 3)
        resize(std::max<std::size_t>(1024, m_size * 2));
}

void SurveyBuilder::PointTable::reserve(std::size_t names)
{
    // The size starts at 1024 and only doubles, so it stays a power of two as the masks need. A
    // million names need more than 1048576 slots at three quarters full, so they get 2097152.
    std::size_t size = std::max<std::size_t>(1024, m_size);
    while (names * 4 > size * 3)
        size *= 2;
    if (size > m_size)
        resize(size);
}

void SurveyBuilder::PointTable::Free::operator()(Slot* slots) const noexcept
{
    std::free(slots);
}

void SurveyBuilder::PointTable::resize(std::size_t size)
{
    // The new table comes zeroed from the system and backed by large pages; it is touched only
    // where names land.
    Slots bigger(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
    if (!bigger)
        throw std::bad_alloc();
    adviseLargePages(bigger.get(), size * sizeof(Slot));
    const std::size_t mask = size - 1;
    for (std::size_t k = 0; k < m_size; ++k) {
        const Slot& slot = m_slots[k];
        if (emptySlot(slot.point.known, slot.point.stored))
            continue;
        // The hash kept in the slot gives the new place without reading the name again. No texts
        // are compared either, as each name is in the old table once.
        std::size_t i = slot.hash & mask;
        while (!emptySlot(bigger[i].point.known, bigger[i].point.stored))
            i = (i + 1) & mask;
        bigger[i] = slot;
    }
    m_slots = std::move(bigger);
    m_size = size;
}

SurveyBuilder::Point* SurveyBuilder::pointNamed(std::string_view name)
{
    return PointTable::pointIn(m_table.slotOf(name, PointTable::hashOf(name), m_entries, m_texts));
}

// The workspace's own lists take the output for which no other sink is given. Its earlier results
// are cleared in either case, so nothing of the last file stays.
SurveyBuilder::SurveyBuilder(Workspace& ws, std::string fileName, const SurveyOutputs& outputs)
    : m_ws(ws)
    , m_file(std::move(fileName))
    , m_angleList(ws.AngleList)
    , m_coordList(ws.CoordList)
    , m_angles(outputs.angles ? outputs.angles : &m_angleList)
    , m_coords(outputs.coords ? outputs.coords : &m_coordList)
    , m_jobLines(outputs.jobLines)
    , m_jobIndex(outputs.jobIndex)
{
    m_ws.AngleList.clear();
    m_ws.CoordList.clear();
    m_ws.IndexList.clear();
    m_ws.CoordOrigins.clear();
    m_ws.Notice.clear();
    m_ws.StatusNote.clear();
}

void SurveyBuilder::fail(std::string_view field, std::string_view text) const
{
    throw FormatError(fillMessage(msg::BadField, {m_file, std::to_string(m_line), field, cp1254ToUtf8(text)}));
}

double SurveyBuilder::number(std::string_view field, std::string_view text) const
{
    std::string_view digits = text;
    while (!digits.empty() && digits.front() == ' ')
        digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == ' ')
        digits.remove_suffix(1);
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // The plain form is tried first; from_chars takes what it leaves, such as exponents.
    // from_chars knows no leading plus sign, which is why that was removed.
    if (const std::optional<double> plain = plainDecimal(digits))
        return *plain;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text has to be a number, so "12a" fails although 12 could be read. from_chars also
    // accepts "inf" and "nan", which the last test refuses.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
        fail(field, text);
    return value;
}

void SurveyBuilder::expect(std::size_t lines, std::size_t names)
{
    m_table.reserve(names);
    reserveLargeRoom(m_entries, lines);
    // Clearing the memory of a million points costs about as much as reading them: another thread
    // has it done meanwhile, for the table (touched all over from the start) and an entry a name.
    if (m_backing.valid())
        m_backing.get();
    // The entries' part is capped at their capacity, so that no memory behind the vector is
    // touched.
    m_backing
        = backInAdvance({m_table.memory(), {m_entries.data(), std::min(names, m_entries.capacity()) * sizeof(Entry)}});
}

std::uint32_t SurveyBuilder::add(const Entry& e)
{
    // Entry numbers have 32 bits and 0 means none, so the count itself has to fit.
    if (m_entries.size() >= std::numeric_limits<std::uint32_t>::max())
        fail("nokta", m_texts.view(e.name)); // beyond four thousand million points
    makeLargeRoom(m_entries);
    m_entries.push_back(e);
    // The new size is the number of the entry just added, counted from 1. Adding may move the
    // entries, so references to them do not outlast a call.
    return static_cast<std::uint32_t>(m_entries.size());
}

// Gives the next free place of a ring, taking the oldest record out first when all kWaiting are in
// use. The prefetch starts loading the name's slot now, so that it is likely to be in the cache
// when the record's turn comes. The caller fills in the record itself.
SurveyBuilder::Waiting& SurveyBuilder::queue(std::string_view name, std::string_view code)
{
    if (m_waitingCount == kWaiting)
        takeWaiting();
    Waiting& w = m_waiting[(m_firstWaiting + m_waitingCount) % kWaiting];
    ++m_waitingCount;
    w.hash = PointTable::hashOf(name);
    w.line = m_line;
    w.name.assign(name);
    w.code.assign(code);
    m_table.prefetch(w.hash);
    return w;
}

void SurveyBuilder::takeWaiting()
{
    Waiting& w = m_waiting[m_firstWaiting];
    // The place is released before its record is used. That does no harm, since nothing is queued
    // until this call is over.
    m_firstWaiting = (m_firstWaiting + 1) % kWaiting;
    --m_waitingCount;
    // A failure names the record's own line.
    const std::size_t line = std::exchange(m_line, w.line);
    if (w.isObservation)
        addObservation(w.observation, w.hash);
    else
        addPoint(w.point, w.hash);
    // Back to the line the reader is at, which its own later failures have to name.
    m_line = line;
}

// Whatever changes the station or the orientation calls this first, or records read earlier would
// be worked out with the new set-up.
void SurveyBuilder::takeAllWaiting()
{
    while (m_waitingCount != 0)
        takeWaiting();
}

void SurveyBuilder::point(const SurveyPoint& p)
{
    Waiting& w = queue(p.name, p.code);
    w.isObservation = false;
    // The caller's text may be gone when the record's turn comes, so the record is pointed at the
    // copies queue() made in the same place.
    w.point = withTexts(p, w.name, w.code);
}

void SurveyBuilder::observe(const SurveyObservation& o)
{
    Waiting& w = queue(o.name, o.code);
    w.isObservation = true;
    w.observation = withTexts(o, w.name, w.code);
}

void SurveyBuilder::addPoint(const SurveyPoint& p, std::uint32_t hash)
{
    const TextRef code = m_texts.keep(p.code);
    m_table.makeRoom();
    PointTable::Slot* const slot = m_table.slotOf(p.name, hash, m_entries, m_texts);
    Point* const known = PointTable::pointIn(slot);
    // A name stored twice keeps one entry and its place in the list; the later coordinates and
    // code replace the earlier ones. known is set back to it, so that set-ups and backsights use
    // the stored coordinates instead of observed ones.
    if (known && known->stored != 0) {
        Entry& e = entry(known->stored);
        e.north = p.north;
        e.east = p.east;
        e.height = p.height.value_or(0.0);
        e.hasHeight = p.height.has_value();
        e.code = code;
        known->known = known->stored;
        return;
    }
    const TextRef name = known ? entry(known->known).name : m_texts.keep(p.name);
    const std::uint32_t added
        = add(Entry{name, code, p.north, p.east, p.height.value_or(0.0), 0, p.height.has_value(), false, false});
    // A name seen so far only as a station or an observed point keeps those entries and gets a
    // stored one besides.
    Point& at = known ? *known : m_table.take(*slot, hash);
    at.known = added;
    at.stored = added;
}

std::pair<std::string, std::size_t> SurveyBuilder::angleLines(const std::vector<AngleRow>& rows, int order)
{
    std::string text;
    text.reserve(rows.size() * 64);
    // One slot a number, because all the views have to be good together when the line is written.
    std::string numbers[6];
    const bool reduced = angleLayout(order).reduced;
    for (const AngleRow& row : rows) {
        // A station row keeps these texts but for its name and its target column, which holds the
        // instrument height.
        AngleTexts texts = kStationAngles;
        texts.name = row.name;
        texts.target = fixed(numbers[0], row.target, 3);
        if (!row.station) {
            texts.horizontal = fixed(numbers[1], normalisedGon(row.horizontal), 4);
            texts.vertical = fixed(numbers[2], row.zenith, 4);
            texts.slope = fixed(numbers[3], row.slope, 3);
            texts.level = reduced ? fixed(numbers[4], row.level, 3) : std::string_view{};
            texts.rise = reduced ? fixed(numbers[5], row.rise, 3) : std::string_view{};
            texts.code = row.code;
        }
        appendLine(text, angleLineRoom(texts, order), [&](char* out) { return writeAngleLine(out, texts, order); });
    }
    return {std::move(text), rows.size()};
}

void SurveyBuilder::appendCoordLines(std::string& text, const std::vector<Entry>& entries, const TextStore& texts,
                                     std::span<const std::uint32_t> which, int layout)
{
    text.reserve(text.size() + which.size() * 56);
    std::string y, x, z;
    for (const std::uint32_t k : which) {
        const Entry& e = entries[k];
        // y is the east and x the north coordinate. A point without a height is written with 0.
        const CoordTexts line{texts.view(e.name), fixed(y, e.east, 3), fixed(x, e.north, 3),
                              fixed(z, e.hasHeight ? e.height : 0.0, 3), texts.view(e.code)};
        appendLine(text, coordLineRoom(line), [&](char* out) { return writeCoordLine(out, line, layout, true); });
    }
}

void SurveyBuilder::addAngleRow(const AngleRow& row)
{
    if (m_rows.empty())
        m_rows.reserve(kRowBatch);
    m_rows.push_back(row);
    // Counts every row, also those already handed on, so m_angleLines - 1 is the index of the row
    // just added. Entries keep it as their angle line.
    ++m_angleLines;
    if (m_rows.size() == kRowBatch)
        handRows();
}

void SurveyBuilder::putFormattedRows()
{
    if (m_formatting.valid())
        m_formatting.get(); // what writing the batch threw, if anything, is thrown here
}

void SurveyBuilder::handRows()
{
    // Waits for the batch before, so that two threads never write to the sink at once.
    putFormattedRows();
    if (m_rows.empty())
        return;
    // Another thread makes the batch's lines and puts them in the sink, which has one batch at a
    // time, in order: the text stays where it was made.
    m_formatting = std::async(std::launch::async, [rows = std::move(m_rows), order = m_ws.AngleOrder, sink = m_angles] {
        const auto [text, lines] = angleLines(rows, order);
        sink->pushText(text, lines);
    });
    // A moved-from vector has no promised content; this makes it empty for the next batch.
    m_rows = {};
}

// Sets the state that later observations are worked out from. The coordinates come from the record
// when it has both, else from the name's known entry. A station without either still gets its
// angle row, but no coordinate entry.
void SurveyBuilder::station(const SurveyStation& s)
{
    takeAllWaiting();
    const std::uint32_t hash = PointTable::hashOf(s.name);
    m_table.makeRoom();
    PointTable::Slot* const slot = m_table.slotOf(s.name, hash, m_entries, m_texts);
    Point* const at = PointTable::pointIn(slot);
    m_haveStation = true;
    m_instrumentHeight = s.instrumentHeight;
    // An orientation belongs to one set-up. Until a new one is given, observed points that are not
    // stored get no coordinates.
    m_orientation.reset();
    m_stationKnown = false;
    if (s.north && s.east) {
        m_stationKnown = true;
        m_stationNorth = *s.north;
        m_stationEast = *s.east;
        m_stationHeight = s.height;
    } else if (at && at->known != 0) {
        const Entry& known = entry(at->known);
        m_stationKnown = true;
        m_stationNorth = known.north;
        m_stationEast = known.east;
        // The record's own height goes before the known one.
        m_stationHeight = s.height ? s.height : known.hasHeight ? std::optional<double>(known.height) : std::nullopt;
    }

    m_stationName = at ? entry(at->known != 0 ? at->known : at->stored).name : m_texts.keep(s.name);
    addAngleRow(AngleRow{m_texts.view(m_stationName), {}, 0.0, 0.0, 0.0, 0.0, 0.0, s.instrumentHeight, true});
    if (!m_stationKnown)
        return;
    // The default code is stored once and its reference reused, as keep() would store it again for
    // each station.
    if (s.code.empty() && m_stationCode == 0)
        m_stationCode = m_texts.keep(kStationAngles.code);
    TextRef code = s.code.empty() ? m_stationCode : m_texts.keep(s.code);
    // A stored point set up on is written where it is set up on, as the ray's start, with its code
    // unless the set-up gives one.
    bool movesStored = false;
    if (at && at->stored != 0 && !entry(at->stored).observed) {
        Entry& stored = entry(at->stored);
        // The entry is marked, not erased: the others are found by number, and known may still
        // point to this one.
        stored.dropped = true;
        movesStored = true;
        if (s.code.empty() && stored.code != 0)
            code = stored.code;
    }
    const std::uint32_t added
        = add(Entry{m_stationName, code, m_stationNorth, m_stationEast, m_stationHeight.value_or(0.0),
                    static_cast<std::uint32_t>(m_angleLines - 1), m_stationHeight.has_value(), true, true});
    // The set-up's coordinates are the name's when the record gives them.
    Point& point = at ? *at : m_table.take(*slot, hash);
    // A name new to the table gets this far only with both coordinates in its record, so a slot
    // just taken is always filled here.
    if (s.north && s.east)
        point.known = added;
    if (movesStored)
        point.stored = added;
}

void SurveyBuilder::orientByAzimuth(double azimuth, double horizontal)
{
    takeAllWaiting();
    if (m_haveStation)
        m_orientation = azimuth - horizontal;
}

void SurveyBuilder::orientByPoint(std::string_view backsight, double horizontal)
{
    // The backsight itself may still be waiting in the queue.
    takeAllWaiting();
    if (!m_haveStation)
        return;
    // When the station or the backsight has no coordinates, the set-up is left without an
    // orientation, not with the one before.
    m_orientation.reset();
    const Point* const at = pointNamed(backsight);
    if (!m_stationKnown || !at || at->known == 0)
        return;
    const Entry& known = entry(at->known);
    const double dn = known.north - m_stationNorth;
    const double de = known.east - m_stationEast;
    // Two points in the same place have no direction between them.
    if (dn == 0 && de == 0)
        return;
    // A backsight 10 north and 10 east of the station has azimuth 50; with a reading of 20 the
    // orientation is 30.
    m_orientation = std::atan2(de, dn) / kGonToRadians - horizontal;
}

// Every observation gets an angle row. A coordinate entry follows from the stored point of that
// name, else from station, orientation and distance; when one of these is missing, only the first
// one missing is counted, so each observation counts once.
void SurveyBuilder::addObservation(const SurveyObservation& o, std::uint32_t hash)
{
    m_table.makeRoom();
    const double slope = o.slope.value_or(0.0);
    const double zenithRadians = o.zenith * kGonToRadians;
    // Zenith 100 is level, so the whole slope distance counts. Beyond 200 the sine is negative:
    // zenith 300 and slope 10 give -10, which with a horizontal reading 200 further on leads to
    // the same point as the first face.
    const double level = std::sin(zenithRadians) * slope;
    const double rise = std::cos(zenithRadians) * slope;

    PointTable::Slot* const slot = m_table.slotOf(o.name, hash, m_entries, m_texts);
    Point* const at = PointTable::pointIn(slot);
    const TextRef name = at ? entry(at->known != 0 ? at->known : at->stored).name : m_texts.keep(o.name);
    const TextRef code = m_texts.keep(o.code);
    addAngleRow(AngleRow{m_texts.view(name), m_texts.view(code), o.horizontal, o.zenith, slope, level,
                         rise + m_instrumentHeight - o.targetHeight, o.targetHeight, false});

    if (!m_haveStation) {
        ++m_noStation;
        return;
    }
    const auto angleLine = static_cast<std::uint32_t>(m_angleLines - 1);
    // A point the file stores keeps its stored coordinates, now with its ray.
    if (at && at->stored != 0) {
        // A copy, because add() may move the entries.
        Entry seen = entry(at->stored);
        const bool wasStored = !seen.observed;
        seen.observed = true;
        seen.angleLine = angleLine;
        seen.station = false;
        const std::uint32_t added = add(seen);
        // The first ray replaces the entry without one, so the point is not listed twice. Each
        // later observation adds an entry with its own ray and the same coordinates.
        if (wasStored) {
            entry(at->stored).dropped = true;
            at->stored = added;
        }
        return;
    }
    if (!m_stationKnown) {
        ++m_noStationCoordinates;
        return;
    }
    if (!m_orientation) {
        ++m_noOrientation;
        return;
    }
    if (!o.slope) {
        ++m_noDistance;
        return;
    }
    const double azimuth = (o.horizontal + *m_orientation) * kGonToRadians;
    const bool hasHeight = m_stationHeight.has_value();
    // A level distance of 100 at azimuth 50 lies 70.711 north and 70.711 east of the station.
    // Heights add up from the station: 50 + 1.5 instrument + 2 rise - 1.6 target = 51.9. A point
    // observed again gets another entry, and known moves on to the latest.
    const std::uint32_t added
        = add(Entry{name, code, m_stationNorth + level * std::cos(azimuth), m_stationEast + level * std::sin(azimuth),
                    hasHeight ? *m_stationHeight + m_instrumentHeight + rise - o.targetHeight : 0.0, angleLine,
                    hasHeight, false, true});
    (at ? *at : m_table.take(*slot, hash)).known = added;
}

std::size_t SurveyBuilder::withoutCoordinates() const noexcept
{
    return m_noStation + m_noStationCoordinates + m_noOrientation + m_noDistance;
}

void SurveyBuilder::finish()
{
    takeAllWaiting();
    handRows();
    // handRows() only starts the last batch. Waiting here completes the angle list and passes on
    // what that thread threw.
    putFormattedRows();

    const int layout = m_ws.CoordOrder;
    // The entries written, in the list's order: stored points that no observation reached come
    // first (before any station, they get no ray), then the stations and observed points.
    std::vector<std::uint32_t> written;
    written.reserve(m_entries.size());
    for (std::size_t k = 0; k < m_entries.size(); ++k)
        if (!m_entries[k].observed && !m_entries[k].dropped)
            written.push_back(static_cast<std::uint32_t>(k));
    const std::size_t storedOnly = written.size();
    // Needs no test for dropped: only entries without a ray are ever dropped.
    for (std::size_t k = 0; k < m_entries.size(); ++k)
        if (m_entries[k].observed)
            written.push_back(static_cast<std::uint32_t>(k));
    // The count goes before the lines, which is why the written entries are collected first.
    if (coordLayout(layout).countLine)
        m_coords->push_back(countLine(written.size()));
    if (m_jobLines && m_jobIndex) {
        // Each batch's job lines are read on the thread that made its coordinate lines.
        inOrderedBatchesOf<JobBatch>(
            written.size(), kRowBatch,
            [&](std::size_t first, std::size_t end, JobBatch& batch) {
                appendCoordLines(batch.coords, m_entries, m_texts, std::span(written).subspan(first, end - first),
                                 layout);
                // The reader's listed lines are thrown away, as the same coordinate lines are
                // pushed as text below.
                NullSink listed;
                CoordinateReader job(coordWord(layout), layout, listed, batch.lines, batch.index);
                job.continuing(); // the count line, if any, is not among them
                std::string_view text = batch.coords;
                for (std::size_t k = first; k < end; ++k) {
                    // appendLine() ended each line with CR LF, so there is one to find for each
                    // entry of the batch.
                    const std::size_t lineEnd = text.find("\r\n");
                    job.read(text.substr(0, lineEnd));
                    text.remove_prefix(lineEnd + 2);
                }
            },
            [&](const JobBatch& batch, std::size_t first, std::size_t end) {
                // The sinks are filled here and not while the batches are made, so that all three
                // keep the list's order.
                m_coords->pushText(batch.coords, end - first);
                batch.lines.sendTo(*m_jobLines);
                batch.index.sendTo(*m_jobIndex);
            });
    } else {
        inOrderedBatches(
            written.size(), kRowBatch,
            [&](std::size_t first, std::size_t end, std::string& text) {
                appendCoordLines(text, m_entries, m_texts, std::span(written).subspan(first, end - first), layout);
            },
            [&](std::string_view text, std::size_t first, std::size_t end) { m_coords->pushText(text, end - first); });
    }
    // Lists that go to files are not drawn.
    if (m_coords == &m_coordList) {
        m_ws.CoordOrigins.reserve(written.size());
        adviseLargePages(m_ws.CoordOrigins.data(), written.size() * sizeof(CoordOrigin));
        for (std::size_t k = 0; k < written.size(); ++k) {
            const Entry& e = m_entries[written[k]];
            // One origin for each written entry, in the same order and without the count line. The
            // first storedOnly entries have no ray and get an empty origin.
            m_ws.CoordOrigins.push_back(k < storedOnly ? CoordOrigin{0, false} : CoordOrigin{e.angleLine, e.station});
        }
    }

    // With nothing missing the notice stays empty, as the constructor left it. Otherwise it names
    // the total and, after it, only the reasons that occurred.
    if (const std::size_t missing = withoutCoordinates()) {
        std::string reasons;
        const auto reason = [&reasons](std::size_t count, std::string_view text) {
            if (count == 0)
                return;
            if (!reasons.empty())
                reasons += ", ";
            reasons += fillMessage(text, {std::to_string(count)});
        };
        reason(m_noStation, msg::NoStation);
        reason(m_noStationCoordinates, msg::NoStationCoordinates);
        reason(m_noOrientation, msg::NoOrientation);
        reason(m_noDistance, msg::NoDistance);
        m_ws.Notice = fillMessage(msg::NoCoordinates, {std::to_string(missing), reasons});
    }
    // Metres need no note, so the status stays empty for them.
    if (m_unit == LengthUnit::Feet)
        m_ws.StatusNote = std::string(msg::InFeet);
    else if (m_unit == LengthUnit::UsFeet)
        m_ws.StatusNote = std::string(msg::InUsFeet);
}

} // namespace core
