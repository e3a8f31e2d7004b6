#include "cli/Drawing.h"

#include "base/Codepage.h"
#include "base/Errors.h"
#include "base/PendingFile.h"
#include "cadkit/DwgWriter.h"
#include "cadkit/DxfWriter.h"
#include "cadkit/FileWrite.h"
#include "cadkit/KitDocument.h"
#include "cadkit/VecFile.h"
#include "cadview/CadArchive.h"
#include "cadview/CadTexts.h"
#include "cadview/Plot.h"
#include "core/LineList.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <sstream>
#include <string>

namespace cli {

namespace fs = std::filesystem;

namespace {

// The number of the input line that does not fit a double, as the file writes it (the list writes it
// out in full, which for 1e4000 is four thousand digits); `fallback` when none is found.
std::string valueAsGiven(std::string_view inputLine, const std::string& fallback)
{
    std::size_t at = 0;
    while (at < inputLine.size()) {
        const std::size_t end = std::min(inputLine.find_first_of(" \t,", at), inputLine.size());
        const std::string_view field = inputLine.substr(at, end - at);
        at = end + 1;
        if (field.empty())
            continue;
        try {
            if (!std::isfinite(static_cast<double>(core::readReal(field))))
                return std::string(field);
        } catch (const std::exception&) {
            // Not a number: a name or a code.
        }
    }
    return fallback;
}

// Passes every line on to the coordinate list and plots the point lines among them. Lines put in
// front (the NKT count line) are not points.
class PlottingSink final : public core::LineSink
{
public:
    PlottingSink(const fs::path& input, cadview::PointPlotter& plotter, bool rays)
        : m_input(input)
        , m_plotter(plotter)
        , m_rays(rays)
    {
    }

    void bind(core::LineSink& inner) noexcept { m_inner = &inner; }
    void expect(const std::vector<CoordMark>& marks) { m_marks.insert(m_marks.end(), marks.begin(), marks.end()); }

    void push_back(std::string_view line) override
    {
        plot(line);
        m_inner->push_back(line);
    }
    void pushText(std::string_view crlfText, std::size_t lines) override
    {
        std::string_view rest = crlfText;
        for (std::size_t k = 0; k < lines; ++k) {
            const std::size_t end = rest.find("\r\n");
            plot(rest.substr(0, end));
            rest.remove_prefix(end + 2);
        }
        m_inner->pushText(crlfText, lines);
    }
    void pushPieces(std::span<const std::string_view> pieces, std::string_view source) override
    {
        std::size_t length = 0;
        for (std::string_view piece : pieces)
            length += piece.size();
        std::string line;
        line.reserve(length);
        for (std::string_view piece : pieces)
            line += piece;
        plot(line);
        m_inner->pushPieces(pieces, source);
    }
    void insertFront(std::string_view line) override { m_inner->insertFront(line); }
    std::size_t size() const override { return m_inner->size(); }
    void reserve(std::size_t lines, std::size_t bytes) override { m_inner->reserve(lines, bytes); }
    char* beginLine(std::size_t capacity) override
    {
        m_begun = m_inner->beginLine(capacity);
        return m_begun;
    }
    void addLine(std::size_t length) override
    {
        plot(std::string_view(m_begun, length));
        m_inner->addLine(length);
    }

private:
    void plot(std::string_view line)
    {
        std::optional<CoordMark> mark;
        if (!m_marks.empty()) {
            mark = m_marks.front();
            m_marks.pop_front();
        }
        try {
            m_plotter.add(line, m_rays && mark ? std::optional<bool>(mark->station) : std::nullopt);
        } catch (const cadview::CoordinateOutOfRange& e) {
            const std::string where = mark ? std::to_string(mark->inputLine) : std::string("?");
            // The list's own text of the number is thousands of digits long: its start stands for it.
            const std::string listText = e.value().size() > 40 ? e.value().substr(0, 24) + "..." : e.value();
            const std::string value = mark ? valueAsGiven(mark->input, listText) : listText;
            throw core::FormatError(
                core::fillMessage(cadview::texts::OutOfRangeAt, {core::pathToUtf8(m_input), where, value}));
        }
    }

    fs::path m_input;
    cadview::PointPlotter& m_plotter;
    bool m_rays;
    core::LineSink* m_inner = nullptr;
    char* m_begun = nullptr;
    std::deque<CoordMark> m_marks;
};

cadkit::CadDocHandle configured(cadkit::Document& doc)
{
    cadview::configureDocument(&doc);
    return &doc;
}

} // namespace

struct PendingDrawing::State
{
    State(fs::path inputPath, int coordOrder, bool rays, fs::path targetPath)
        : input(std::move(inputPath))
        , file(std::move(targetPath))
        , plotter(configured(doc), coordOrder)
        , sink(input, plotter, rays)
    {
    }

    fs::path input;
    core::PendingFile file;
    cadkit::Document doc;
    cadview::PointPlotter plotter;
    PlottingSink sink;
};

PendingDrawing::PendingDrawing(fs::path input, int coordOrder, bool rays, fs::path target)
    : m_state(std::make_unique<State>(std::move(input), coordOrder, rays, std::move(target)))
{
}

PendingDrawing::~PendingDrawing() = default;

const fs::path& PendingDrawing::target() const noexcept
{
    return m_state->file.target();
}

core::LineSink& PendingDrawing::plotting(core::LineSink& coords)
{
    m_state->sink.bind(coords);
    return m_state->sink;
}

CoordMarks PendingDrawing::marks()
{
    return [this](const std::vector<CoordMark>& marks) { m_state->sink.expect(marks); };
}

void PendingDrawing::write()
{
    State& s = *m_state;
    s.plotter.finish(nullptr);
    const fs::path ext = s.file.target().extension();
    std::string failure;
    if (ext == ".dwg" || ext == ".dxf") {
        failure = cadkit::writeDrawing(s.file, [&s, &ext](std::ostream& out) {
            return ext == ".dwg" ? cadkit::writeDwg(s.doc, out) : cadkit::writeDxf(s.doc, out);
        });
    } else {
        std::ostringstream vec;
        cadkit::writeVec(s.doc, vec);
        failure = cadview::zipVecBytes(std::move(vec).str(), s.file);
        // A failed write of the file says why in the words of the lists' failures.
        if (const std::string written = s.file.failure(); !written.empty())
            failure = written;
    }
    if (!failure.empty())
        throw core::WriteFailure(s.file.target(), failure);
}

fs::path PendingDrawing::release()
{
    return m_state->file.release();
}

} // namespace cli
