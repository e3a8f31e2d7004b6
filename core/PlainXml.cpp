#include "core/PlainXml.h"

#include "base/LargePages.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <limits>

namespace core {
namespace {

using Element = PlainXml::Element;

// tinyxml2 stops at a depth of 100; deeper documents are left to it.
constexpr std::size_t kMaxDepth = 64;

// The blanks and name characters of tinyxml2: any byte from 0x80 may be part of a name.
enum : unsigned char { kBlank = 1, kNameStart = 2, kName = 4 };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const char c : std::string_view(" \n\t\r\v\f"))
        classes[static_cast<unsigned char>(c)] = kBlank;
    for (std::size_t c = 0; c < 256; ++c) {
        const bool start = c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        if (start)
            classes[c] = kNameStart | kName;
        else if ((c >= '0' && c <= '9') || c == '.' || c == '-')
            classes[c] = kName;
    }
    return classes;
}();

bool isBlank(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & kBlank;
}

bool isNameStart(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & kNameStart;
}

bool isNameChar(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & kName;
}

// Reads the text start to end; every step that meets what it does not read gives false.
class Scanner
{
public:
    Scanner(std::string_view text, std::vector<Element>& elements, std::future<void>& backed)
        : m_text(text)
        , m_elements(elements)
        , m_backed(backed)
    {
    }

    bool document();

private:
    bool startsWith(std::string_view what) const { return m_text.substr(m_at).starts_with(what); }
    void skipBlanks()
    {
        while (m_at < m_text.size() && isBlank(m_text[m_at]))
            ++m_at;
    }
    // Moves behind the next `end`.
    bool skipPast(std::string_view end)
    {
        const std::size_t found = m_text.find(end, m_at);
        if (found == std::string_view::npos)
            return false;
        m_at = found + end.size();
        return true;
    }
    std::string_view name();
    std::uint32_t lineAt(std::size_t position);
    bool attributes(Element& e);
    bool startTag();
    bool endTag(const Element& e);
    bool tree();

    std::string_view m_text;
    std::vector<Element>& m_elements;
    std::future<void>& m_backed; // the elements' room being put in place
    std::size_t m_at = 0;
    std::size_t m_counted = 0; // line feeds are counted up to here
    std::uint32_t m_line = 1;
    std::vector<std::string_view> m_names; // the attributes of the tag being read
};

bool Scanner::document()
{
    skipBlanks();
    if (startsWith("\xEF\xBB\xBF"))
        m_at += 3;
    bool markup = false; // anything but a processing instruction read
    bool root = false;
    for (;;) {
        skipBlanks();
        if (m_at == m_text.size())
            return root;
        if (m_text[m_at] != '<')
            return false;
        if (startsWith("<?")) {
            if (markup || !skipPast("?>"))
                return false;
            continue;
        }
        markup = true;
        if (startsWith("<!--")) {
            m_at += 4;
            if (!skipPast("-->"))
                return false;
            continue;
        }
        if (root || startsWith("<!"))
            return false;
        if (!tree())
            return false;
        root = true;
    }
}

std::string_view Scanner::name()
{
    const std::size_t start = m_at;
    if (m_at == m_text.size() || !isNameStart(m_text[m_at]))
        return {};
    while (m_at < m_text.size() && isNameChar(m_text[m_at]))
        ++m_at;
    return m_text.substr(start, m_at - start);
}

std::uint32_t Scanner::lineAt(std::size_t position)
{
    m_line += static_cast<std::uint32_t>(std::count(m_text.begin() + static_cast<std::ptrdiff_t>(m_counted),
                                                    m_text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
    m_counted = position;
    return m_line;
}

// The attributes of a start tag up to its end, each after a blank, each name once.
bool Scanner::attributes(Element& e)
{
    m_names.clear();
    for (;;) {
        const std::size_t before = m_at;
        skipBlanks();
        const bool blank = m_at != before;
        if (m_at == m_text.size())
            return false;
        if (m_text[m_at] == '>' || startsWith("/>")) {
            e.tagEnd = static_cast<std::uint32_t>(m_at);
            e.empty = m_text[m_at] == '/';
            m_at += e.empty ? 2 : 1;
            return true;
        }
        const std::string_view attribute = name();
        if (!blank || attribute.empty() || std::find(m_names.begin(), m_names.end(), attribute) != m_names.end())
            return false;
        m_names.push_back(attribute);
        skipBlanks();
        if (m_at == m_text.size() || m_text[m_at] != '=')
            return false;
        ++m_at;
        skipBlanks();
        if (m_at == m_text.size() || (m_text[m_at] != '"' && m_text[m_at] != '\''))
            return false;
        const std::size_t close = m_text.find(m_text[m_at], m_at + 1);
        if (close == std::string_view::npos)
            return false;
        m_at = close + 1;
    }
}

// The start tag at m_at: its element, last of the list.
bool Scanner::startTag()
{
    Element e;
    e.line = lineAt(m_at);
    ++m_at;
    e.name = static_cast<std::uint32_t>(m_at);
    const std::string_view tag = name();
    if (tag.empty() || tag.size() > std::numeric_limits<std::uint16_t>::max() || !attributes(e))
        return false;
    e.nameLength = static_cast<std::uint16_t>(tag.size());
    if (m_elements.size() == m_elements.capacity() && m_backed.valid())
        m_backed.get(); // the room is about to be given back
    makeLargeRoom(m_elements);
    m_elements.push_back(e);
    return true;
}

// The end tag at m_at, which must close `e`.
bool Scanner::endTag(const Element& e)
{
    m_at += 2;
    if (m_text.substr(m_at, e.nameLength) != m_text.substr(e.name, e.nameLength))
        return false;
    m_at += e.nameLength;
    skipBlanks();
    if (m_at == m_text.size() || m_text[m_at] != '>')
        return false;
    ++m_at;
    return true;
}

// The element whose start tag is at m_at, with all it holds.
bool Scanner::tree()
{
    struct Open
    {
        std::uint32_t element;
        std::uint32_t lastChild = PlainXml::kNone;
    };
    std::vector<Open> open;
    for (;;) {
        if (!startTag())
            return false;
        const auto index = static_cast<std::uint32_t>(m_elements.size() - 1);
        if (!open.empty()) {
            Open& parent = open.back();
            if (parent.lastChild == PlainXml::kNone)
                m_elements[parent.element].parent = true;
            else
                m_elements[parent.lastChild].next = index;
            parent.lastChild = index;
        }
        if (!m_elements.back().empty) {
            if (open.size() == kMaxDepth)
                return false;
            open.push_back({index});
        }
        // What follows up to the next start tag: text, comments and end tags.
        for (;;) {
            if (open.empty())
                return true;
            m_at = m_text.find('<', m_at);
            if (m_at == std::string_view::npos)
                return false;
            if (startsWith("</")) {
                if (!endTag(m_elements[open.back().element]))
                    return false;
                open.pop_back();
            } else if (startsWith("<!--")) {
                m_at += 4;
                if (!skipPast("-->"))
                    return false;
            } else if (startsWith("<!") || startsWith("<?")) {
                return false;
            } else {
                break;
            }
        }
    }
}

} // namespace

std::optional<PlainXml> PlainXml::read(std::string_view text)
{
    if (text.size() >= kNone)
        return std::nullopt;
    PlainXml xml;
    xml.m_text = text;
    // Room for about as many elements as the text has '<' at the rate of its first megabyte, its
    // memory put in place meanwhile by another thread.
    const std::string_view sample = text.substr(0, std::size_t{1} << 20);
    const auto marks = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '<'));
    reserveLargeRoom(xml.m_elements, sample.empty() ? 0 : marks * (text.size() / sample.size() + 1));
    std::future<void> backed = backInAdvance({{xml.m_elements.data(), xml.m_elements.capacity() * sizeof(Element)}});
    if (!Scanner(text, xml.m_elements, backed).document())
        return std::nullopt;
    return xml;
}

void PlainXml::attributes(const Element& e, std::vector<Attribute>& into) const
{
    // The tag was read whole: its attributes need no checking now.
    into.clear();
    std::size_t at = e.name + e.nameLength;
    for (;;) {
        while (isBlank(m_text[at]))
            ++at;
        if (at >= e.tagEnd)
            return;
        // Names and values are short: a plain loop finds their ends sooner than a call would.
        const std::size_t nameStart = at;
        while (isNameChar(m_text[at]))
            ++at;
        const std::size_t nameEnd = at;
        while (m_text[at] != '"' && m_text[at] != '\'')
            ++at;
        const std::size_t open = at;
        const char quote = m_text[open];
        std::size_t close = open + 1;
        while (m_text[close] != quote)
            ++close;
        into.push_back({m_text.substr(nameStart, nameEnd - nameStart), m_text.substr(open + 1, close - open - 1)});
        at = close + 1;
    }
}

std::optional<std::string_view> PlainXml::text(const Element& e) const noexcept
{
    if (e.empty)
        return std::nullopt;
    // Comments before it are passed over; blanks before markup are no text.
    std::size_t start = e.tagEnd + 1;
    for (;;) {
        std::size_t at = start;
        while (isBlank(m_text[at]))
            ++at;
        if (m_text[at] != '<')
            return m_text.substr(start, m_text.find('<', at) - start);
        if (m_text.substr(at, 4) != "<!--")
            return std::nullopt;
        start = m_text.find("-->", at + 4) + 3;
    }
}

} // namespace core
