#include "base/Errors.h"
#include "core/CoordFormat.h"
#include "core/GsiLine.h"
#include "core/Hesap.h"
#include "core/Readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace core {
namespace {

// What stands in a coordinate line for a value or name the GSI line does not give.
constexpr std::string_view kMissing = "YOK";

// A GSI value is in the unit its word names in its 6th character: 0 and 1 mm (or 1/1000 ft),
// 6 and 7 a tenth of that, 8 a hundredth. Any other digit is taken as mm.
int unitPower(std::string_view word)
{
    if (word.size() < 6)
        return 3;
    switch (word[5]) {
    case '6':
    case '7':
        return 4;
    case '8':
        return 5;
    default:
        return 3;
    }
}

// A point number without its leading zeros; "0" when it is only zeros.
std::string_view stripLeadingZeros(std::string_view number)
{
    const auto first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : number.substr(first);
}

} // namespace

CoordinateReader::CoordinateReader(std::string_view sourceType, int coordOrder, LineSink& coords, LineSink& dat,
                                   LineSink& inx)
    : m_coords(coords)
    , m_dat(dat)
    , m_inx(inx)
    , m_coordOrder(coordOrder)
    , m_gsi(sourceType == "GSI")
    , m_skipNext(startsWithCountLine(sourceType))
{
}

void CoordinateReader::read(std::string_view raw)
{
    if (m_skipNext) {
        m_skipNext = false; // the file's count line
        return;
    }
    m_code = "------";
    if (m_gsi)
        readGsiLine(raw);
    else
        readListLine(raw);
    const CoordTexts texts{m_name, m_y.text(), m_x.text(), m_z.text(), m_code};
    // A point whose coordinate line would hold "YOK" is left out. Spaces and quotes join the pieces
    // of that line, so the text can only stand inside one of them; a number text holds no letter, so
    // a value holds it only as the stand-in for a missing one.
    if (holds(m_name, kMissing) || holds(m_code, kMissing) || texts.y == kMissing || texts.x == kMissing
        || texts.z == kMissing)
        return;
    if (m_name.size() >= kLongPiece || m_code.size() >= kLongPiece) {
        addInPieces(raw, texts);
        return;
    }
    // Each line is written where its list keeps it.
    char* const coords = m_coords.beginLine(coordLineRoom(texts));
    m_coords.addLine(static_cast<std::size_t>(writeCoordLine(coords, texts, m_coordOrder, false) - coords));
    char* const record = m_dat.beginLine(jobRecordRoom(m_name, texts.x, texts.y, texts.z));
    m_dat.addLine(static_cast<std::size_t>(writeJobRecord(record, m_name, texts.x, texts.y, texts.z) - record));
    char* const index = m_inx.beginLine(indexLineRoom(m_name));
    m_inx.addLine(static_cast<std::size_t>(writeIndexLine(index, m_name) - index));
}

// A name or code that long is not copied: each line goes to its list as its pieces, the long ones
// those of the input line. Such lines are longer than the widths the job's lines are padded to.
void CoordinateReader::addInPieces(std::string_view raw, const CoordTexts& texts)
{
    static_assert(kLongPiece > JobLineWidth && kLongPiece > IndexLineWidth);
    std::vector<std::string_view> pieces;
    const auto put = [&pieces](std::string_view piece) { pieces.push_back(piece); };
    coordLinePieces(put, texts, m_coordOrder, false);
    m_coords.pushPieces(pieces, raw);
    pieces.clear();
    jobRecordPieces(put, m_name, texts.x, texts.y, texts.z);
    m_dat.pushPieces(pieces, raw);
    pieces.clear();
    indexLinePieces(put, m_name);
    m_inx.pushPieces(pieces, raw);
}

void CoordinateReader::finish(std::string_view jobPath8, const JobTime& now)
{
    if (coordLayout(m_coordOrder).countLine)
        m_coords.insertFront(countLine(m_coords.size()));
    const std::string job = JobName(jobPath8);
    m_dat.insertFront(jobHeader(job, static_cast<long long>(m_dat.size()), now, HeaderForm::Dat));
    m_dat.push_back(EndMarker);
    m_inx.insertFront(jobHeader(job, static_cast<long long>(m_dat.size()), now, HeaderForm::Inx));
    m_inx.push_back(EndMarker);
}

// Quotes separate fields as spaces do, so the fields are views into the line itself.
void CoordinateReader::readListLine(std::string_view raw)
{
    // The numbers are read in line order, so a line with two bad ones names the first.
    withCoordLayout(m_coordOrder, [this, raw](auto layout) {
        constexpr int decimals = kCoordLayouts[decltype(layout)::value].decimals;
        forEachCoordField<decltype(layout)::value>(raw, [this](auto field, std::string_view text) {
            constexpr CoordField kField = decltype(field)::value;
            if constexpr (kField == CoordField::Name)
                m_name = text;
            else if constexpr (kField == CoordField::Y)
                m_y.setField(text, decimals);
            else if constexpr (kField == CoordField::X)
                m_x.setField(text, decimals);
            else if constexpr (kField == CoordField::Z)
                m_z.setField(text, decimals);
            else if constexpr (kField == CoordField::Code)
                m_code = text;
        });
    });
    if (m_code == "0")
        m_code = "------";
}

void CoordinateReader::readGsiLine(std::string_view raw)
{
    m_name = kMissing;
    // Every sign starts a field of its own: "81..00+0000123" -> "81..00", "0000123".
    readRawGsiFields(raw, m_fields);
    const GsiFields& fields = m_fields;
    if (fields.hasName)
        m_name = stripLeadingZeros(fields.name);
    NumberPiece* const pieces[] = {&m_y, &m_x, &m_z};
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (k < fields.found)
            pieces[i]->setField(fields.value[i], 3, unitPower(fields.word[i]));
        else
            pieces[i]->assign(kMissing);
    }
}

void readCoordinateLines(Workspace& ws, std::string_view jobPath8, const JobTime& now)
{
    ListSink coords(ws.CoordList);
    ListSink dat(ws.AngleList);
    ListSink inx(ws.IndexList);
    ws.CoordOrigins.clear(); // coordinate lists and GSI files have no records of angles
    const std::size_t count = ws.SourceList.size();
    coords.reserve(count + 1, count * 48);
    dat.reserve(count + 2, count * (JobLineWidth + 1));
    inx.reserve(count + 2, count * (IndexLineWidth + 1));
    CoordinateReader reader(ws.SourceType, ws.CoordOrder, coords, dat, inx);
    for (std::size_t i = 0; i < count; ++i)
        reader.read(ws.SourceList[i]);
    reader.finish(jobPath8, now);
}

LineList loadNonEmptyLines(const std::filesystem::path& file, const ReadProgress& progress)
{
    LineList lines = loadFileLines(file, progress);
    if (lines.empty())
        throw FormatError(fillMessage(msg::ListIndex, {"0"}));
    return lines;
}

void kordosya(Workspace& ws, const std::filesystem::path& file, std::string_view jobPath8, const JobTime& now,
              const std::function<void()>& whenLoaded, const ReadProgress& progress, const LoadTick& tick)
{
    ws.IndexList.clear();
    ws.SourceList = loadNonEmptyLines(file, progress);
    if (whenLoaded)
        whenLoaded();
    LoadOptions options;
    options.tick = tick;
    readCoordinateLinesParallel(ws, jobPath8, now, options);
}

} // namespace core
