// Plain XML read in one pass: whatever it reads, tinyxml2 reads alike (the same elements, lines,
// attributes and first texts); whatever it may not be sure of, it leaves to tinyxml2.
#include "core/PlainXml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using core::PlainXml;

// An element and all it holds as one text: name, line, attributes and first text, then its
// children.
std::string outline(const tinyxml2::XMLElement& e)
{
    std::string out = std::string(e.Name()) + "@" + std::to_string(e.GetLineNum());
    for (const tinyxml2::XMLAttribute* a = e.FirstAttribute(); a; a = a->Next())
        out += std::string(" ") + a->Name() + "=[" + a->Value() + "]";
    if (const char* text = e.GetText())
        out += std::string(" text=[") + text + "]";
    out += " {";
    for (const tinyxml2::XMLElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        out += outline(*c);
    return out + "}";
}

// A value as written, with its references replaced as tinyxml2 replaces them: by tinyxml2, between
// the quotes of an attribute or as an element's text.
std::string replaced(std::string_view value, bool attribute)
{
    if (value.find('&') == std::string_view::npos)
        return std::string(value);
    const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
    const std::string text = attribute ? "<a v=" + std::string(1, quote) + std::string(value) + quote + "/>"
                                       : "<a>" + std::string(value) + "</a>";
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(text.data(), text.size());
    const char* out = attribute ? doc.RootElement()->Attribute("v") : doc.RootElement()->GetText();
    return out ? out : "";
}

// The same of PlainXml's element.
std::string outline(const PlainXml& xml, const PlainXml::Element& e)
{
    std::string out = std::string(xml.name(e)) + "@" + std::to_string(e.line);
    std::vector<PlainXml::Attribute> attributes;
    xml.attributes(e, attributes);
    for (const PlainXml::Attribute& a : attributes)
        out += " " + std::string(a.name) + "=[" + replaced(a.value, true) + "]";
    if (const std::optional<std::string_view> text = xml.text(e))
        out += " text=[" + replaced(*text, false) + "]";
    out += " {";
    for (const PlainXml::Element* c = xml.firstChild(e); c; c = xml.next(*c))
        out += outline(xml, *c);
    return out + "}";
}

// Whether `text` is read in one pass; when it is, tinyxml2 must read the same.
bool readAlike(const std::string& text)
{
    const std::optional<PlainXml> plain = PlainXml::read(text);
    if (!plain)
        return false;
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    EXPECT_EQ(doc.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS) << text;
    if (doc.Error() || !doc.RootElement())
        return true;
    EXPECT_EQ(outline(*plain, plain->root()), outline(*doc.RootElement())) << text;
    return true;
}

const std::string kDocument = "\xEF\xBB\xBF <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<?other processing?>\n"
                              "<!-- before the root -->\n"
                              "<land:LandXML xmlns:land=\"x\" version = '1.2'>\n"
                              "  <Units><Metric linearUnit=\"meter\"\n"
                              "      angularUnit=\"grads\"/></Units>\n"
                              "  <CgPoints name=\"a > b &lt; c\">\n"
                              "    <CgPoint name=\"Çeşme\" code='x\"y'>1 2 3</CgPoint>\n"
                              "    <CgPoint name=\"K\"><!-- first --> <!-- second -->\n 4 5 6<!-- x -->7</CgPoint>\n"
                              "    <CgPoint name=\"L\">  <Nested/>8 9</CgPoint>\n"
                              "    <CgPoint\tname=\"M\"\n/>\n"
                              "  </CgPoints  >\n"
                              "  <Survey><InstrumentSetup id=\"s1\"><RawObservation horizAngle=\"1\">"
                              "<TargetPoint pntRef=\"P\"/></RawObservation></InstrumentSetup></Survey>\n"
                              "</land:LandXML>\n"
                              "<!-- after it -->\n";

TEST(PlainXml, ReadsPlainMarkupAsTinyxml2Does)
{
    EXPECT_TRUE(readAlike(kDocument));
    EXPECT_TRUE(readAlike("<a/>"));
    EXPECT_TRUE(readAlike("<a>\n\n<b c=\"\n\"/>\n</a>"));
}

struct LeftCase
{
    const char* name;
    const char* text;
};

class LeftToTheLibrary : public testing::TestWithParam<LeftCase>
{
};

TEST_P(LeftToTheLibrary, ReadsNone)
{
    EXPECT_FALSE(PlainXml::read(GetParam().text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LeftToTheLibrary, testing::Values(
    LeftCase{"empty", ""},
    LeftCase{"blanks", " \n "},
    LeftCase{"doctype", "<!DOCTYPE a><a/>"},
    LeftCase{"cdata", "<a><![CDATA[1 2]]></a>"},
    LeftCase{"processing_instruction_later", "<a><?pi?></a>"},
    LeftCase{"declaration_after_a_comment", "<!-- c --><?xml version=\"1.0\"?><a/>"},
    LeftCase{"text_beside_the_root", "<a/>x"},
    LeftCase{"second_root", "<a/><b/>"},
    LeftCase{"no_blank_between_attributes", "<a b=\"1\"c=\"2\"/>"},
    LeftCase{"attribute_twice", "<a b=\"1\" b=\"2\"/>"},
    LeftCase{"unquoted_value", "<a b=1/>"},
    LeftCase{"unclosed_value", "<a b=\"1/>"},
    LeftCase{"blank_after_lt", "< a/>"},
    LeftCase{"mismatched_end", "<a><b></a></b>"},
    LeftCase{"longer_end_name", "<a></ab>"},
    LeftCase{"unclosed_element", "<a><b/>"},
    LeftCase{"unclosed_comment", "<a><!-- x </a>"},
    LeftCase{"name_starting_with_a_digit", "<1a/>"},
    LeftCase{"deep_nesting", "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                             "<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>"
                             "<a><a><a><a><a><a><a><a><a>"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// Documents made by changing the one above at random places, a character at a time: every one read
// in one pass must be read alike by tinyxml2, and many must be read.
TEST(PlainXml, ChangedDocumentsReadAlikeOrLeftToTheLibrary)
{
    constexpr std::string_view kMarks = "<>/!?-=\"' \n\tab&;[]";
    std::mt19937 random(20261218);
    int read = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text = kDocument;
        for (int change = 1 + static_cast<int>(random() % 3); change > 0; --change) {
            const std::size_t at = random() % text.size();
            const char mark = kMarks[random() % kMarks.size()];
            switch (random() % 3) {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(at, 1, mark);
                break;
            default:
                text[at] = mark;
            }
        }
        read += readAlike(text) ? 1 : 0;
    }
    EXPECT_GT(read, 500);
}

} // namespace
