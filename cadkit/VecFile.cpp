/*
 * Writes a drawing document as line-based text and reads it back. writeVec() puts out a header,
 * the styles, the points and the lines, each group led by its count. readVec() takes the same
 * fields in the same order: VecReader hands out one line at a time, LineParser cuts it into words
 * and converts them, and a mismatch throws VecFormatError with the line number. A change to the
 * fields on one side has to be made on the other.
 */
#include "cadkit/VecFile.h"

#include "cadkit/FileWrite.h"
#include "cadkit/KitDocument.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace cadkit {

namespace {

constexpr std::string_view kMagic = "M47VEC";
// readVec() accepts just this number, so raising it shuts out files written before unless the
// check there is widened.
constexpr int kVersion = 1;

// Without a precision, to_chars gives the shortest text that reads back as the same double, and it
// ignores the locale, so the decimal point stays a point. The longest double takes 24 characters.
void putNumber(std::string& out, double value)
{
    std::array<char, 32> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), result.ptr);
}

void putInt(std::string& out, long long value)
{
    std::array<char, 24> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    out.append(buf.data(), result.ptr);
}

// Takes an unsigned char because a plain char may be signed: bytes from 0x80 up would then be
// negative and be escaped as controls.
bool needsEscape(unsigned char c)
{
    return c <= 0x20 || c == '%' || c == 0x7F;
}

// A text field: '=' then the bytes, with spaces, controls and '%' as %XX.
void putText(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The '=' keeps an empty text a word of its own; without it the field would vanish between
    // spaces. The text "A 1%" becomes =A%201%25.
    out += '=';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
}

// Takes the fields of one line from left to right. It holds a view into the reader's line buffer,
// so its fields must be read before VecReader::next() is called again.
class LineParser
{
public:
    LineParser(std::string_view line, std::size_t lineNo)
        : m_rest(line)
        , m_lineNo(lineNo)
    {
    }

    std::string_view word()
    {
        while (!m_rest.empty() && m_rest.front() == ' ')
            m_rest.remove_prefix(1);
        const std::size_t end = std::min(m_rest.find(' '), m_rest.size());
        std::string_view w = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        if (w.empty())
            fail("eksik alan");
        return w;
    }

    double number()
    {
        const std::string_view w = word();
        double value = 0.0;
        const auto result = std::from_chars(w.data(), w.data() + w.size(), value);
        // Both checks are needed: ec catches words that are no number or out of range, the end
        // pointer catches a tail, as in 12abc, where from_chars stops after 12 without an error.
        if (result.ec != std::errc() || result.ptr != w.data() + w.size())
            fail("sayı değil: " + std::string(w));
        return value;
    }

    long long integer()
    {
        const std::string_view w = word();
        long long value = 0;
        const auto result = std::from_chars(w.data(), w.data() + w.size(), value);
        if (result.ec != std::errc() || result.ptr != w.data() + w.size())
            fail("tam sayı değil: " + std::string(w));
        return value;
    }

    std::string text()
    {
        const std::string_view w = word();
        if (w.front() != '=')
            fail("metin alanı '=' ile başlamalı");
        std::string out;
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] != '%') {
                out += w[i];
                continue;
            }
            unsigned value = 0;
            // Two hex digits must follow the '%'. In =%41 they give 0x41, the letter A; =%4 is too
            // short, and in =%4G from_chars stops one character early.
            if (i + 2 >= w.size()
                || std::from_chars(w.data() + i + 1, w.data() + i + 3, value, 16).ptr != w.data() + i + 3)
                fail("bozuk kaçış dizisi");
            out += static_cast<char>(value);
            i += 2;
        }
        return out;
    }

    // Closes a line: trailing spaces pass, a further field is an error that would go unnoticed
    // without this call.
    void end()
    {
        while (!m_rest.empty() && m_rest.front() == ' ')
            m_rest.remove_prefix(1);
        if (!m_rest.empty())
            fail("fazla alan");
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        throw VecFormatError("vec satır " + std::to_string(m_lineNo) + ": " + why);
    }

private:
    std::string_view m_rest;
    std::size_t m_lineNo;
};

class VecReader
{
public:
    explicit VecReader(std::istream& in)
        : m_in(in)
    {
    }

    LineParser next()
    {
        if (!std::getline(m_in, m_line))
            throw VecFormatError("vec satır " + std::to_string(m_lineNo + 1) + ": dosya erken bitti");
        // Lets files with CRLF line ends read like those with LF.
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        return LineParser(m_line, ++m_lineNo);
    }

    // The next line's keyword must be `keyword`.
    LineParser expect(std::string_view keyword)
    {
        LineParser p = next();
        if (p.word() != keyword)
            p.fail("'" + std::string(keyword) + "' bekleniyordu");
        return p;
    }

private:
    std::istream& m_in;
    std::string m_line;
    std::size_t m_lineNo = 0;
};

// Reads the count that ends a group's heading. The sign is checked before the cast, since -1 would
// become a huge size_t and the caller would ask for lines the file does not have.
std::size_t count(LineParser& p)
{
    const long long n = p.integer();
    if (n < 0)
        p.fail("negatif sayı");
    p.end();
    return static_cast<std::size_t>(n);
}

} // namespace

void writeVec(const Document& doc, std::ostream& out, const WriteProgress& progress)
{
    const std::size_t total = doc.points().size() + doc.lines().size();
    std::size_t done = 0;
    int lastPercent = -1;
    // Reports stage 1 when the whole percent has changed. With 10000 items the calls at 4096 and
    // 8192 give 40 and 81, the last one 100. An empty document counts as 100, which avoids
    // dividing by 0.
    auto report = [&] {
        if (!progress)
            return;
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(1, percent);
        }
    };
    if (progress)
        progress(0, 0);

    std::string buf;
    buf.reserve(1 << 16);
    auto flush = [&](bool force) {
        // Hands the text on from 65280 bytes. The 256 left give a usual record room in the
        // reserved 64 KiB; a longer one makes the string grow.
        if (force || buf.size() >= (1 << 16) - 256) {
            out.write(buf.data(), static_cast<std::streamsize>(buf.size()));
            buf.clear();
        }
    };

    buf += kMagic;
    buf += ' ';
    putInt(buf, kVersion);
    buf += "\nencoding cp1254\npointmode ";
    putInt(buf, doc.pointMode());
    buf += "\nstyles ";
    putInt(buf, static_cast<long long>(doc.styles().size()));
    buf += '\n';
    for (const PointStyle& s : doc.styles()) {
        buf += "style ";
        putText(buf, s.name);
        buf += ' ';
        putInt(buf, s.flags);
        buf += ' ';
        putNumber(buf, s.markerSize);
        buf += ' ';
        putText(buf, s.fontFile);
        buf += ' ';
        putNumber(buf, s.textHeight);
        buf += ' ';
        putNumber(buf, s.textGap);
        buf += ' ';
        putInt(buf, s.drawMode);
        buf += '\n';
    }
    buf += "current ";
    putInt(buf, doc.currentStyleIndex());
    buf += "\npoints ";
    // The rows below have no keyword, so this count is what tells the reader where the points
    // stop.
    putInt(buf, static_cast<long long>(doc.points().size()));
    buf += '\n';
    for (std::size_t i = 0; i < doc.points().size(); ++i) {
        const Document::Point& p = doc.points()[i];
        putNumber(buf, p.x);
        buf += ' ';
        putNumber(buf, p.y);
        buf += ' ';
        putNumber(buf, p.z);
        buf += ' ';
        putInt(buf, p.style);
        buf += ' ';
        putText(buf, doc.pointText(i));
        buf += '\n';
        flush(false);
        ++done;
        if ((done & 0xFFF) == 0)
            report();
    }
    buf += "lines ";
    putInt(buf, static_cast<long long>(doc.lines().size()));
    buf += '\n';
    for (const DrawingLine& l : doc.lines()) {
        for (const double v : {l.x1, l.y1, l.z1, l.x2, l.y2}) {
            putNumber(buf, v);
            buf += ' ';
        }
        putNumber(buf, l.z2);
        buf += '\n';
        flush(false);
        ++done;
        if ((done & 0xFFF) == 0)
            report();
    }
    // Lets readVec() tell a complete file from one cut off after its last row.
    buf += "end\n";
    flush(true);
    report();
    if (progress)
        progress(2, 100);
}

void readVec(std::istream& in, Document& doc)
{
    VecReader reader(in);
    {
        LineParser p = reader.expect(kMagic);
        if (p.integer() != kVersion)
            p.fail("desteklenmeyen sürüm");
        p.end();
    }
    {
        LineParser p = reader.expect("encoding");
        if (p.word() != "cp1254")
            p.fail("desteklenmeyen kod sayfası");
        p.end();
    }
    LineParser modeLine = reader.expect("pointmode");
    const auto pointMode = static_cast<int>(modeLine.integer());
    modeLine.end();

    // The lines up to the point mode have been read by now, so a wrong magic word, version or
    // encoding throws with the document untouched. A failure from here on leaves it cleared and
    // perhaps partly filled.
    doc.purge();
    LineParser stylesLine = reader.expect("styles");
    const std::size_t styleCount = count(stylesLine);
    // The current style and the points name a style by index, and without styles no index would be
    // valid.
    if (styleCount == 0)
        stylesLine.fail("en az bir nokta stili olmalı");
    std::vector<PointStyle> styles;
    for (std::size_t i = 0; i < styleCount; ++i) {
        LineParser p = reader.expect("style");
        PointStyle s;
        s.name = p.text();
        s.flags = static_cast<int>(p.integer());
        s.markerSize = p.number();
        s.fontFile = p.text();
        s.textHeight = p.number();
        s.textGap = p.number();
        s.drawMode = static_cast<int>(p.integer());
        p.end();
        styles.push_back(std::move(s));
    }
    doc.setStyles(std::move(styles));
    LineParser currentLine = reader.expect("current");
    const long long current = currentLine.integer();
    currentLine.end();
    if (current < 0 || static_cast<std::size_t>(current) >= doc.styles().size())
        currentLine.fail("geçersiz stil numarası");
    doc.setCurrentStyle(doc.styles()[static_cast<std::size_t>(current)].name);
    doc.setPointMode(pointMode);

    LineParser pointsLine = reader.expect("points");
    const std::size_t pointCount = count(pointsLine);
    for (std::size_t i = 0; i < pointCount; ++i) {
        LineParser p = reader.next();
        const double x = p.number(), y = p.number(), z = p.number();
        const long long style = p.integer();
        const std::string text = p.text();
        p.end();
        // Comes before addPoint(), so a row with a bad style adds no point. The row 10.5 20 0 0
        // =P%201 gives a point at 10.5, 20, 0 with style 0 and the text "P 1".
        if (style < 0 || static_cast<std::size_t>(style) >= doc.styles().size())
            p.fail("geçersiz stil numarası");
        const std::size_t index = doc.addPoint(x, y, z);
        doc.setPointText(index, text);
        doc.setPointStyle(index, static_cast<std::uint32_t>(style));
    }
    LineParser linesLine = reader.expect("lines");
    const std::size_t lineCount = count(linesLine);
    for (std::size_t i = 0; i < lineCount; ++i) {
        LineParser p = reader.next();
        DrawingLine l;
        l.x1 = p.number();
        l.y1 = p.number();
        l.z1 = p.number();
        l.x2 = p.number();
        l.y2 = p.number();
        l.z2 = p.number();
        p.end();
        doc.addLine(l);
    }
    reader.expect("end").end();
}

std::string writeVecFile(const Document& doc, const std::filesystem::path& path, const WriteProgress& progress)
{
    const FileWriteResult result = writeFileAtomically(path, [&](std::ostream& out) {
        writeVec(doc, out, progress);
        return true;
    });
    return result.ok ? std::string() : result.reason;
}

} // namespace cadkit
