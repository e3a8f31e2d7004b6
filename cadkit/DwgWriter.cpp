/*
 * Writes a drawing as one R2000 DWG stream, front to back, and then goes back to fill in the file
 * header. run() fixes the order: a zeroed header, the header variables, the classes, the frame
 * objects, the entities, the object map and the preview. Bytes on this pass go through put(),
 * whose running count supplies the offsets kept for sections, objects and preview. The object map
 * can only follow the objects, and the file header can only follow everything it locates. One
 * encoder is reused for the objects, so an object's framed bytes must be written out before the
 * next one is begun.
 */
#include "cadkit/DwgWriter.h"

#include "cadkit/DwgBits.h"
#include "cadkit/DwgHeader.h"
#include "cadkit/DwgObjects.h"
#include "cadkit/Progress.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace cadkit {

namespace {

using namespace dwg;

// clang-format off
constexpr std::array<unsigned char, 16> kHeaderStart = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                         0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr std::array<unsigned char, 16> kHeaderEnd = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                                       0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
constexpr std::array<unsigned char, 16> kClassesStart = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                          0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr std::array<unsigned char, 16> kClassesEnd = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                                        0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
constexpr std::array<unsigned char, 16> kFileHeaderEnd = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                           0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr std::array<unsigned char, 16> kPreviewStart = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                          0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr std::array<unsigned char, 16> kPreviewEnd = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                                        0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
// clang-format on

constexpr const char* kTooLarge = "Çizim DWG dosyasına sığmayacak kadar büyük (4 GB sınırı)";
constexpr std::uint16_t kCodePageAnsi1254 = 33; // kCodePage by its number
constexpr std::uint8_t kDwgVersionR2000 = 0x17;
// Largest object map page, its two size bytes included.
constexpr std::size_t kMapPageLimit = 2032;

// The sections the file header locates, in the order of their record numbers.
enum Section { SectionHeader, SectionClasses, SectionObjectMap, SectionCount };

// The CRC of the file header is XORed with a value that depends on the number of locator records.
constexpr std::uint16_t fileHeaderCrcMask(int records)
{
    // SectionCount is 3, so 0xA598 is the value in use. Another entry in Section would select the
    // next case by itself; a count outside 3 to 6 leaves the CRC unmasked.
    switch (records) {
    case 3:
        return 0xA598;
    case 4:
        return 0x8101;
    case 5:
        return 0x3CC4;
    case 6:
        return 0x8461;
    default:
        return 0;
    }
}

// Must equal the length of what fileHeader() builds, since run() reserves this many bytes and
// later overwrites them. A longer header would run into the first section. The terms follow the
// order of the fields there; a locator record takes 9 bytes (number 1, offset 4, size 4), so three
// sections give 70 bytes and the header section starts at offset 70.
constexpr std::size_t kFileHeaderSize = 6 + 7 + 4 + 2 + 2 + 4 + 9 * SectionCount + 2 + 16;

// Where a section lies, counted from the drawing's first byte rather than from the start of the
// stream.
struct Locator
{
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

class DwgFileWriter
{
public:
    // The plan, stream and progress reporter are held by reference and must outlive the writer.
    // The offset table is indexed directly by handle, so it has nextHandle() slots; slot 0 stays
    // unused because 0 means no object.
    DwgFileWriter(const DrawingPlan& plan, std::ostream& out, ProgressReporter& progress)
        : m_plan(plan)
        , m_out(out)
        , m_progress(progress)
        , m_offsets(static_cast<std::size_t>(plan.nextHandle()), 0)
    {
    }

    bool run();

    // The entities, as the plan hands them out.
    bool good() const { return static_cast<bool>(m_out); }
    void point(const PointEntity& point);
    void text(const TextEntity& text);
    void line(const LineEntity& line);

private:
    EntityLinks links(std::uint64_t handle) const;
    std::uint64_t position() const { return m_written; }
    void put(const void* data, std::size_t size);
    void put(const std::string& bytes) { put(bytes.data(), bytes.size()); }
    template <std::size_t N>
    void put(const std::array<unsigned char, N>& bytes)
    {
        put(bytes.data(), N);
    }
    void writeSection(Section section, const std::array<unsigned char, 16>& start, const BitWriter& data,
                      const std::array<unsigned char, 16>& end);
    void writeHeaderSection();
    void writeClassesSection();
    void writeObject(std::uint64_t handle, const std::string& framed);
    void writeObjects();
    void writeObjectMap();
    void writePreview();
    std::string fileHeader() const;

    const DrawingPlan& m_plan;
    std::ostream& m_out;
    ProgressReporter& m_progress;
    // Bytes put so far, counted from 0 even when the stream was already further along when run()
    // began.
    std::uint64_t m_written = 0;
    bool m_tooLarge = false;

    std::array<Locator, SectionCount> m_locators{};
    std::vector<std::uint32_t> m_offsets; // by handle
    std::uint32_t m_previewAt = 0;
    ObjectEncoder m_encoder;
};

void DwgFileWriter::put(const void* data, std::size_t size)
{
    // The count advances whether or not the stream accepted the bytes; run() tests the stream
    // after the last section.
    m_out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    m_written += size;
    // Stays set once raised. Offsets narrowed to 32 bits beyond this point would wrap, but run()
    // throws before a file header is built from them.
    if (m_written > std::numeric_limits<std::uint32_t>::max())
        m_tooLarge = true;
}

void DwgFileWriter::writeSection(Section section, const std::array<unsigned char, 16>& start, const BitWriter& data,
                                 const std::array<unsigned char, 16>& end)
{
    // Taken before the start sentinel, so the locator covers both sentinels. With 100 bytes of
    // data the size is 16 + 4 + 100 + 2 + 16 = 138.
    const std::uint64_t at = position();
    std::string body;
    appendRawLong(body, static_cast<std::uint32_t>(data.bytes().size()));
    body += data.bytes();
    // The CRC covers the size field and the data, but not the sentinels.
    appendRawShort(body, crc16(body.data(), body.size(), kCrcSeed));
    put(start);
    put(body);
    put(end);
    m_locators[section] = {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(position() - at)};
}

std::string makeGuid()
{
    std::random_device device;
    std::mt19937_64 engine(device());
    const std::uint64_t a = engine();
    const std::uint64_t b = engine();
    char text[40];
    // Laid out as a version 4 GUID: the third group always starts with 4, and the fourth lies
    // between 8000 and BFFF. The result is 38 characters, which fits the buffer with its
    // terminator.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFFu), static_cast<unsigned>((a & 0x0FFFu) | 0x4000u),
                  static_cast<unsigned>(((b >> 48) & 0x3FFFu) | 0x8000u),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

void DwgFileWriter::writeHeaderSection()
{
    FileStamp stamp;
    const auto now = std::chrono::system_clock::now();
    const auto days = std::chrono::floor<std::chrono::days>(now);
    // 2440588 is the Julian day of 1970-01-01, where the system clock starts counting. For
    // 2000-01-01 that is 10957 + 2440588 = 2451545. Days change at midnight UTC, not local time.
    stamp.julianDay = static_cast<std::uint32_t>(days.time_since_epoch().count() + 2440588);
    stamp.milliseconds
        = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - days).count());
    stamp.guid = makeGuid();

    BitWriter data;
    writeHeaderVariables(data, m_plan, stamp);
    writeSection(SectionHeader, kHeaderStart, data, kHeaderEnd);
}

void DwgFileWriter::writeClassesSection()
{
    BitWriter data;
    for (const ClassInfo& c : kClasses) {
        data.bitShort(c.number);
        data.bitShort(0); // proxy flags
        data.text(kClassApplication);
        // The C++ name goes out before the DXF name, the reverse of their order in ClassInfo.
        data.text(c.cppName);
        data.text(c.dxfName);
        data.bit(false); // was not a zombie
        data.bitShort(0x1F3); // an object, not an entity
    }
    writeSection(SectionClasses, kClassesStart, data, kClassesEnd);
}

void DwgFileWriter::writeObject(std::uint64_t handle, const std::string& framed)
{
    // The offset must be recorded before put() moves the position past the object.
    m_offsets[static_cast<std::size_t>(handle)] = static_cast<std::uint32_t>(position());
    put(framed);
}

void DwgFileWriter::writeObjects()
{
    // Relies on the frame handles being consecutive from BlockControl up to FirstEntity, as a
    // handle is both the object to encode and its slot in the offset table.
    for (std::uint64_t h = BlockControl; h < FirstEntity; ++h)
        writeObject(h, encodeFrameObject(m_encoder, static_cast<Handle>(h), m_plan));
}

EntityLinks DwgFileWriter::links(std::uint64_t handle) const
{
    // Entity handles are taken to be consecutive. With entities 100 to 102, 101 gets {100, 102},
    // which beginEntity() stores as implied, while 100 gets {0, 101} and 102 gets {101, 0}, which
    // it writes out as references.
    return {handle == m_plan.firstEntity() ? 0 : handle - 1, handle == m_plan.lastEntity() ? 0 : handle + 1};
}

void DwgFileWriter::point(const PointEntity& point)
{
    // The encoder call only fills the data and handle streams; finish() joins them and adds the
    // size and CRC. text() and line() work the same way.
    encodePoint(m_encoder, point, links(point.handle));
    writeObject(point.handle, m_encoder.finish());
}

void DwgFileWriter::text(const TextEntity& text)
{
    encodeText(m_encoder, text, links(text.handle));
    writeObject(text.handle, m_encoder.finish());
}

void DwgFileWriter::line(const LineEntity& line)
{
    encodeLine(m_encoder, line, links(line.handle));
    writeObject(line.handle, m_encoder.finish());
}

// Lists handles in ascending order as differences from the entry before. Handle 5 at offset 1000
// followed by handle 6 at 1040 makes the second entry 1 and 40. No handle is skipped, so one that
// was not passed to writeObject() would be listed at offset 0.
void DwgFileWriter::writeObjectMap()
{
    const std::uint64_t at = position();
    std::string page;
    std::string entry;
    std::uint64_t lastHandle = 0;
    std::int64_t lastOffset = 0;
    auto flush = [&] {
        std::string framed;
        // Counts these two bytes and the entries, but not the CRC. Both this size and the page's
        // CRC are stored high byte first, so they are pushed by hand here.
        const auto size = static_cast<std::uint16_t>(page.size() + 2);
        framed.push_back(static_cast<char>(size >> 8));
        framed.push_back(static_cast<char>(size & 0xFFu));
        framed += page;
        const std::uint16_t crc = crc16(framed.data(), framed.size(), kCrcSeed);
        framed.push_back(static_cast<char>(crc >> 8));
        framed.push_back(static_cast<char>(crc & 0xFFu));
        put(framed);
        page.clear();
        // Differences start again from zero on a new page, so a page can be read without the one
        // before it.
        lastHandle = 0;
        lastOffset = 0;
    };
    for (std::size_t h = 1; h < m_offsets.size(); ++h) {
        // Widened to a signed type so that a step back to a lower offset gives a negative
        // difference instead of wrapping.
        const auto offset = static_cast<std::int64_t>(m_offsets[h]);
        entry.clear();
        appendModularChar(entry, h - lastHandle);
        appendSignedModularChar(entry, offset - lastOffset);
        // The entry was encoded against the page that is now full. After the flush it is encoded
        // again with its full handle and offset: 6 and 1040 in place of 1 and 40.
        if (page.size() + entry.size() + 2 > kMapPageLimit) {
            flush();
            entry.clear();
            appendModularChar(entry, h);
            appendSignedModularChar(entry, offset);
        }
        page += entry;
        lastHandle = h;
        lastOffset = offset;
    }
    if (!page.empty())
        flush();
    // With no entries the size field is 2, and only that and the CRC are written.
    flush(); // the empty page that ends the map
    m_locators[SectionObjectMap] = {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(position() - at)};
}

void DwgFileWriter::writePreview()
{
    // The preview has no locator record; the file header points to its start sentinel through this
    // offset.
    m_previewAt = static_cast<std::uint32_t>(position());
    put(kPreviewStart);
    std::string body;
    appendRawLong(body, 1); // the count below
    body.push_back('\0'); // no images
    put(body);
    put(kPreviewEnd);
}

// Reads m_previewAt and the locators, so it gives a usable header only after all sections and the
// preview are written.
std::string DwgFileWriter::fileHeader() const
{
    std::string h(kRelease);
    h.append(5, '\0');
    h.push_back('\0'); // maintenance release
    h.push_back('\1');
    appendRawLong(h, m_previewAt);
    h.push_back(static_cast<char>(kDwgVersionR2000));
    h.push_back('\0');
    appendRawShort(h, kCodePageAnsi1254);
    appendRawLong(h, SectionCount);
    for (int i = 0; i < SectionCount; ++i) {
        h.push_back(static_cast<char>(i));
        appendRawLong(h, m_locators[static_cast<std::size_t>(i)].offset);
        appendRawLong(h, m_locators[static_cast<std::size_t>(i)].size);
    }
    // The CRC starts from 0, not kCrcSeed, and covers all header bytes before it; the closing
    // sentinel stays outside.
    appendRawShort(h, static_cast<std::uint16_t>(crc16(h.data(), h.size(), 0) ^ fileHeaderCrcMask(SectionCount)));
    h.append(reinterpret_cast<const char*>(kFileHeaderEnd.data()), kFileHeaderEnd.size());
    return h;
}

bool DwgFileWriter::run()
{
    // The drawing may begin partway into the stream, so the header is later written back here
    // rather than at position 0. A stream that cannot report its position is refused before
    // anything is written.
    const std::streampos origin = m_out.tellp();
    if (origin == std::streampos(-1))
        return false;
    // Goes through put() so that the reserved bytes count towards the offsets that follow.
    put(std::string(kFileHeaderSize, '\0'));
    writeHeaderSection();
    writeClassesSection();
    writeObjects();
    m_plan.encodeEntities(*this, m_progress);
    writeObjectMap();
    writePreview();
    // Tested before the stream state, so an oversized drawing throws even when the stream has
    // failed too.
    if (m_tooLarge)
        throw std::length_error(kTooLarge);
    if (!m_out)
        return false;
    const std::streampos end = m_out.tellp();
    m_out.seekp(origin);
    const std::string header = fileHeader();
    // Written straight to the stream, because put() would count these bytes a second time.
    m_out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Leaves the stream at the end of the drawing, not just after its header.
    m_out.seekp(end);
    return true;
}

} // namespace

bool writeDwg(const DrawingSource& drawing, std::ostream& out, const WriteProgress& progress)
{
    return encodeDrawing<DwgFileWriter>(drawing, out, progress);
}

FileWriteResult writeDwgFile(const DrawingSource& drawing, const std::filesystem::path& path,
                             const WriteProgress& progress)
{
    // Passes writeDwg()'s result back, so a reported stream failure reaches the code that handles
    // the file.
    return writeFileAtomically(path, [&](std::ostream& out) { return writeDwg(drawing, out, progress); });
}

} // namespace cadkit
