#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

// The elements of an XML document written in plain markup, read in one pass over its text: elements
// with their attributes, text and comments, and processing instructions (the declaration) before
// anything else. Values are given as written, entity references and all.
//
// read() gives none for a document with anything more (a DOCTYPE, CDATA, a processing instruction
// later on, text beside the root, blanks missing between attributes, deep nesting) or with a fault:
// the caller then turns to a full parser, which also words the fault. What it reads, it reads as
// tinyxml2 does: the same elements and attributes, the same first texts, the same line numbers
// (counted at line feeds, the only line break the text is to hold).
class PlainXml
{
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Element
    {
        std::uint32_t name = 0; // where its name starts in the text
        std::uint32_t tagEnd = 0; // where the '>' or "/>" that ends its start tag is
        std::uint32_t line = 0; // the 1-based line of its '<'
        std::uint32_t next = kNone; // its next sibling element
        std::uint16_t nameLength = 0;
        bool empty = false; // written "<name/>"
        bool parent = false; // with child elements, the first right behind it
    };

    struct Attribute
    {
        std::string_view name;
        std::string_view value; // as written between its quotes
    };

    // The elements of `text`, which must outlive the result; none as said above.
    static std::optional<PlainXml> read(std::string_view text);

    const Element& root() const noexcept { return m_elements.front(); }
    std::string_view name(const Element& e) const noexcept { return m_text.substr(e.name, e.nameLength); }
    const Element* firstChild(const Element& e) const noexcept { return e.parent ? &e + 1 : nullptr; }
    const Element* next(const Element& e) const noexcept { return e.next == kNone ? nullptr : &m_elements[e.next]; }
    std::size_t size() const noexcept { return m_elements.size(); }
    // The attributes of `e` in the order written, put in `into`.
    void attributes(const Element& e, std::vector<Attribute>& into) const;
    // The text that stands first in the element after any comments, up to its next markup, as
    // written; none when the element is empty or other markup comes first (after blanks only).
    // tinyxml2's GetText().
    std::optional<std::string_view> text(const Element& e) const noexcept;

private:
    std::string_view m_text;
    std::vector<Element> m_elements;
};

} // namespace core
