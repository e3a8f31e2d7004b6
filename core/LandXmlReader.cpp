#include "core/LandXmlReader.h"

#include "base/Codepage.h"
#include "base/LargePages.h"
#include "core/PlainXml.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace core {

namespace {

constexpr double kPi = 3.141592653589793238462643383279502884;

// The fields as messages name them.
constexpr std::string_view kDocumentField = "XML yapısı";
constexpr std::string_view kRootField = "kök öğe";
constexpr std::string_view kLengthUnitField = "uzunluk birimi";
constexpr std::string_view kAngleUnitField = "açı birimi";
constexpr std::string_view kCoordinatesField = "koordinat";
constexpr std::string_view kInstrumentHeightField = "alet yüksekliği";
constexpr std::string_view kTargetHeightField = "hedef yüksekliği";
constexpr std::string_view kHorizontalField = "yatay açı";
constexpr std::string_view kZenithField = "düşey açı";
constexpr std::string_view kSlopeField = "eğik mesafe";
constexpr std::string_view kAzimuthField = "semt açısı";
constexpr std::string_view kCircleField = "geri bakış açısı";
constexpr std::string_view kSetupField = "kurulum kimliği";

// The units a document declares. Angles and directions are radians unless declared otherwise.
struct Units
{
    LengthUnit length = LengthUnit::Metres;
    double scale = 1.0; // one unit of the file in `length` units
    AngleUnit angle = AngleUnit::Radians;
    AngleUnit direction = AngleUnit::Radians;
};

struct LengthName
{
    std::string_view name;
    LengthUnit unit;
    double scale;
};
constexpr LengthName kLengths[] = {
    {"millimeter", LengthUnit::Metres, 0.001}, {"centimeter", LengthUnit::Metres, 0.01},
    {"meter", LengthUnit::Metres, 1.0},        {"kilometer", LengthUnit::Metres, 1000.0},
    {"foot", LengthUnit::Feet, 1.0},           {"USSurveyFoot", LengthUnit::UsFeet, 1.0},
    {"inch", LengthUnit::Feet, 1.0 / 12.0},    {"mile", LengthUnit::Feet, 5280.0},
};

struct AngleName
{
    std::string_view name;
    AngleUnit unit;
};
constexpr AngleName kAngles[] = {
    {"radians", AngleUnit::Radians},
    {"grads", AngleUnit::Gon},
    {"decimal degrees", AngleUnit::Degrees},
    {"decimal dd.mm.ss", AngleUnit::DegreesMinutesSeconds},
};

struct Coordinates
{
    double north, east;
    std::optional<double> height;
};

// A CgPoint read, by its name.
struct Stored
{
    Coordinates at;
    std::string code;
};

// How a set-up is oriented: by the azimuth the file gives, else by the bearing to the backsight
// point; `circle` is the reading towards it.
struct Orientation
{
    std::optional<double> azimuth; // gon
    std::string backsight; // the point's name
    std::optional<Coordinates> backsightAt; // its coordinates where the Backsight gives them
    double circle = 0.0; // gon
};

template <class Element>
struct Setup
{
    const Element* element = nullptr;
    std::optional<Orientation> orientation;
};

// An element's name without a namespace prefix: "land:CgPoint" is a CgPoint.
std::string_view withoutPrefix(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Whether the document is UTF-8: its declaration says so or declares no encoding (XML's default),
// and its bytes are. Anything else is taken as cp1254, the files of this country's programs.
bool isUtf8Document(std::string_view text)
{
    if (!isValidUtf8(text))
        return false;
    if (!text.starts_with("<?xml"))
        return true;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return true;
    const std::size_t open = declaration.find_first_of("\"'", key);
    if (open == std::string_view::npos)
        return true;
    const std::size_t close = declaration.find(declaration[open], open + 1);
    std::string name(declaration.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1));
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name == "utf-8" || name == "utf8";
}

// The document as the reader walks it: tinyxml2's elements over the document in UTF-8.
class LibraryDom
{
public:
    using Element = tinyxml2::XMLElement;

    static std::string_view name(const Element& e) { return e.Name(); }
    static const Element* firstChild(const Element& e) { return e.FirstChildElement(); }
    static const Element* next(const Element& e) { return e.NextSiblingElement(); }
    static std::size_t line(const Element& e) { return static_cast<std::size_t>(e.GetLineNum()); }
    static std::optional<std::string_view> attribute(const Element& e, std::string_view name)
    {
        const char* value = e.Attribute(std::string(name).c_str());
        return value ? std::optional<std::string_view>(value) : std::nullopt;
    }
    static std::optional<std::string_view> text(const Element& e)
    {
        const char* value = e.GetText();
        return value ? std::optional<std::string_view>(value) : std::nullopt;
    }
    static bool flag(const Element& e, std::string_view name) { return e.BoolAttribute(std::string(name).c_str()); }
    static std::string cp1254(std::string_view text) { return utf8ToCp1254(text); }
};

// The same over PlainXml's elements, on the document's text as it stands (UTF-8 or cp1254). A value
// with an entity reference is given as tinyxml2 gives it, by tinyxml2 itself.
class PlainDom
{
public:
    using Element = PlainXml::Element;

    PlainDom(const PlainXml& xml, bool utf8)
        : m_xml(xml)
        , m_utf8(utf8)
    {
    }

    std::string_view name(const Element& e) const { return m_xml.name(e); }
    const Element* firstChild(const Element& e) const { return m_xml.firstChild(e); }
    const Element* next(const Element& e) const { return m_xml.next(e); }
    static std::size_t line(const Element& e) { return e.line; }
    std::optional<std::string_view> attribute(const Element& e, std::string_view name) const
    {
        // The reader asks for several attributes of an element in a row: its tag is read once.
        if (m_tagOf != &e) {
            m_xml.attributes(e, m_tag);
            m_tagOf = &e;
        }
        const auto found = std::find_if(m_tag.begin(), m_tag.end(), [&](const auto& a) { return a.name == name; });
        if (found == m_tag.end())
            return std::nullopt;
        const std::string_view value = found->value;
        if (value.find('&') == std::string_view::npos)
            return value;
        const char quote = value.find('"') == std::string_view::npos ? '"' : '\'';
        return decoded(std::string("<a v=") + quote, value, std::string(1, quote) + "/>",
                       [](const auto& doc) { return doc.RootElement()->Attribute("v"); });
    }
    std::optional<std::string_view> text(const Element& e) const
    {
        const std::optional<std::string_view> value = m_xml.text(e);
        if (!value || value->find('&') == std::string_view::npos)
            return value;
        return decoded("<a>", *value, "</a>", [](const auto& doc) { return doc.RootElement()->GetText(); });
    }
    bool flag(const Element& e, std::string_view name) const
    {
        const std::optional<std::string_view> value = attribute(e, name);
        bool set = false;
        return value && tinyxml2::XMLUtil::ToBool(std::string(*value).c_str(), &set) && set;
    }
    std::string cp1254(std::string_view text) const { return m_utf8 ? utf8ToCp1254(text) : std::string(text); }

private:
    // `value` as tinyxml2 reads it between `before` and `after`, in the document's encoding.
    template <class Take>
    std::string_view decoded(const std::string& before, std::string_view value, const std::string& after,
                             Take take) const
    {
        const std::string document = before + (m_utf8 ? std::string(value) : cp1254ToUtf8(value)) + after;
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        doc.Parse(document.data(), document.size());
        const char* utf8 = doc.Error() ? nullptr : take(doc);
        m_decoded.push_back(!utf8 ? std::string() : m_utf8 ? std::string(utf8) : utf8ToCp1254(utf8));
        return m_decoded.back();
    }

    const PlainXml& m_xml;
    bool m_utf8;
    mutable std::deque<std::string> m_decoded; // values given so far that had references
    mutable const Element* m_tagOf = nullptr; // the element whose attributes m_tag holds
    mutable std::vector<PlainXml::Attribute> m_tag;
};

template <class Dom>
class Reader
{
public:
    using Element = typename Dom::Element;

    Reader(const Dom& dom, SurveyBuilder& b)
        : m_dom(dom)
        , m_b(b)
    {
    }

    void readDocument(const Element& root);

private:
    bool is(const Element& e, std::string_view name) const { return withoutPrefix(m_dom.name(e)) == name; }
    const Element* firstChild(const Element& e, std::string_view name) const
    {
        for (const Element* c = m_dom.firstChild(e); c; c = m_dom.next(*c))
            if (is(*c, name))
                return c;
        return nullptr;
    }
    // A name or code in cp1254, empty when absent.
    std::string attribute(const Element& e, std::string_view name) const
    {
        const std::optional<std::string_view> value = m_dom.attribute(e, name);
        return value ? m_dom.cp1254(*value) : std::string();
    }
    // The raw value of an attribute, empty when absent: ids and references stay as the document has them.
    std::string rawAttribute(const Element& e, std::string_view name) const
    {
        return std::string(m_dom.attribute(e, name).value_or(std::string_view()));
    }
    // The key of a set-up: its id, or for one without (the schema requires it) a key no id can be.
    std::string setupKey(const Element& setup) const
    {
        const std::optional<std::string_view> id = m_dom.attribute(setup, "id");
        return id ? std::string(*id) : "\n" + std::to_string(m_dom.line(setup));
    }
    void line(const Element& e) const { m_b.line(m_dom.line(e)); }

    Units readUnits(const Element& units);
    AngleUnit angleUnit(std::optional<std::string_view> name) const;
    double number(std::string_view field, std::string_view text) const;
    double length(std::string_view field, std::string_view text) const;
    double angle(std::string_view field, std::string_view text, AngleUnit unit) const;
    std::optional<Coordinates> coordinates(const Element& e) const;
    const Stored* stored(const std::string& name) const;

    void readCgPoints(const Element& points);
    void readCgPoint(const Element& p);
    void readSurvey(const Element& survey);
    void collectSetups(const Element& e, const std::string& enclosing);
    void readSetup(const Element& setup);
    void readGroup(const Element& group, const std::string& setupId);
    void readBacksight(const Element& backsight, const std::string& setupId);
    void readObservation(const Element& observation, const std::string& setupId, const Element* groupTarget);
    Setup<Element>& setupById(const std::string& id);
    void enter(const std::string& id);
    void orient(const Orientation& o);

    const Dom& m_dom;
    SurveyBuilder& m_b;
    Units m_units;
    std::unordered_map<std::string, Stored> m_points;
    // The set-ups of the Survey being read, by key, and those with observations outside themselves.
    std::unordered_map<std::string, Setup<Element>> m_setups;
    std::unordered_set<std::string> m_referenced;
    std::unordered_map<std::string, double> m_targetHeights; // TargetSetup ids, metres
    std::string m_current; // the set-up whose station is in force
    std::optional<Coordinates> m_stationAt; // its coordinates, where the document gives them
};

template <class Dom>
void Reader<Dom>::readDocument(const Element& root)
{
    if (const Element* units = firstChild(root, "Units"))
        m_units = readUnits(*units);
    // Units are read first, wherever they stand; Alignments, Surfaces, Parcels and the rest hold no
    // points of a survey and are skipped.
    for (const Element* child = m_dom.firstChild(root); child; child = m_dom.next(*child)) {
        if (is(*child, "CgPoints"))
            readCgPoints(*child);
        else if (is(*child, "Survey"))
            readSurvey(*child);
    }
}

template <class Dom>
Units Reader<Dom>::readUnits(const Element& units)
{
    Units read;
    for (const Element* system = m_dom.firstChild(units); system; system = m_dom.next(*system)) {
        if (!is(*system, "Metric") && !is(*system, "Imperial"))
            continue;
        line(*system);
        if (const std::optional<std::string_view> linear = m_dom.attribute(*system, "linearUnit")) {
            const LengthName* found = nullptr;
            for (const LengthName& l : kLengths)
                if (l.name == *linear)
                    found = &l;
            if (!found)
                m_b.fail(kLengthUnitField, m_dom.cp1254(*linear));
            read.length = found->unit;
            read.scale = found->scale;
        }
        read.angle = angleUnit(m_dom.attribute(*system, "angularUnit"));
        read.direction = angleUnit(m_dom.attribute(*system, "directionUnit"));
        if (read.length != LengthUnit::Metres)
            m_b.lengthUnit(read.length);
        break;
    }
    return read;
}

template <class Dom>
AngleUnit Reader<Dom>::angleUnit(std::optional<std::string_view> name) const
{
    if (!name)
        return AngleUnit::Radians;
    for (const AngleName& a : kAngles)
        if (a.name == *name)
            return a.unit;
    m_b.fail(kAngleUnitField, m_dom.cp1254(*name));
}

template <class Dom>
double Reader<Dom>::number(std::string_view field, std::string_view text) const
{
    // Numbers are ASCII; only a text to quote in a message may need converting.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return m_b.number(field, m_dom.cp1254(text));
    return m_b.number(field, text);
}

template <class Dom>
double Reader<Dom>::length(std::string_view field, std::string_view text) const
{
    return toMetres(number(field, text) * m_units.scale, m_units.length);
}

template <class Dom>
double Reader<Dom>::angle(std::string_view field, std::string_view text, AngleUnit unit) const
{
    const double value = number(field, text);
    if (unit != AngleUnit::DegreesMinutesSeconds)
        return toGon(value, unit);
    // DDD.MMSS from its digits, as written.
    const std::optional<double> gon = dmsTextToGon(trimmed(text));
    if (!gon)
        m_b.fail(field, m_dom.cp1254(text));
    return *gon;
}

// The "north east" or "north east elevation" text of a point; none for an element without one.
template <class Dom>
std::optional<Coordinates> Reader<Dom>::coordinates(const Element& e) const
{
    const std::optional<std::string_view> text = m_dom.text(e);
    if (!text)
        return std::nullopt;
    std::string_view words[3];
    std::size_t count = 0;
    std::string_view rest = *text;
    while (!(rest = trimmed(rest)).empty()) {
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        if (count == 3)
            m_b.fail(kCoordinatesField, m_dom.cp1254(trimmed(*text)));
        words[count++] = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    if (count == 0)
        return std::nullopt;
    if (count < 2)
        m_b.fail(kCoordinatesField, m_dom.cp1254(trimmed(*text)));
    Coordinates at{length(kCoordinatesField, words[0]), length(kCoordinatesField, words[1]), std::nullopt};
    if (count == 3)
        at.height = length(kCoordinatesField, words[2]);
    return at;
}

template <class Dom>
const Stored* Reader<Dom>::stored(const std::string& name) const
{
    const auto it = m_points.find(name);
    return it == m_points.end() ? nullptr : &it->second;
}

template <class Dom>
void Reader<Dom>::readCgPoints(const Element& points)
{
    for (const Element* child = m_dom.firstChild(points); child; child = m_dom.next(*child)) {
        if (is(*child, "CgPoint"))
            readCgPoint(*child);
        else if (is(*child, "CgPoints"))
            readCgPoints(*child);
    }
}

template <class Dom>
void Reader<Dom>::readCgPoint(const Element& p)
{
    line(p);
    const std::string reference = attribute(p, "pntRef");
    std::string name = attribute(p, "name");
    if (name.empty())
        name = attribute(p, "oID");
    if (name.empty())
        name = reference;
    std::string code = attribute(p, "code");
    std::optional<Coordinates> at = coordinates(p);
    if (!at && !reference.empty())
        if (const Stored* known = stored(reference)) {
            at = known->at;
            if (code.empty())
                code = known->code;
        }
    // A point without a name has no line in the lists; one known only by latitude and longitude,
    // or by a reference to no point, has no place in them.
    if (name.empty() || !at)
        return;
    m_b.point(SurveyPoint{name, at->north, at->east, at->height, code});
    m_points[name] = Stored{*at, code};
}

template <class Dom>
void Reader<Dom>::readSurvey(const Element& survey)
{
    const Units outer = m_units;
    if (const Element* header = firstChild(survey, "SurveyHeader"))
        if (const Element* units = firstChild(*header, "Units"))
            m_units = readUnits(*units);
    m_setups.clear();
    m_referenced.clear();
    m_targetHeights.clear();
    m_current.clear();
    collectSetups(survey, "");
    // SurveyHeader, Equipment, monuments, GPS and laser set-ups, ControlChecks (check shots of known
    // points, not points of the survey), field notes and features are skipped.
    for (const Element* child = m_dom.firstChild(survey); child; child = m_dom.next(*child)) {
        if (is(*child, "CgPoints"))
            readCgPoints(*child);
        else if (is(*child, "InstrumentSetup"))
            readSetup(*child);
        else if (is(*child, "ObservationGroup"))
            readGroup(*child, rawAttribute(*child, "setupID"));
        else if (is(*child, "RawObservation"))
            readObservation(*child, "", nullptr);
    }
    m_units = outer;
}

// The set-ups of a Survey, the heights of its targets, and which set-ups have observations that
// stand outside them (their station line waits for the first).
template <class Dom>
void Reader<Dom>::collectSetups(const Element& e, const std::string& enclosing)
{
    for (const Element* child = m_dom.firstChild(e); child; child = m_dom.next(*child)) {
        if (is(*child, "InstrumentSetup")) {
            const std::string key = setupKey(*child);
            m_setups[key].element = child;
            collectSetups(*child, key);
            continue;
        }
        if (is(*child, "TargetSetup")) {
            const std::optional<std::string_view> height = m_dom.attribute(*child, "targetHeight");
            if (const std::optional<std::string_view> id = m_dom.attribute(*child, "id"); id && height) {
                line(*child);
                m_targetHeights[std::string(*id)] = length(kTargetHeightField, *height);
            }
            continue;
        }
        if (const std::optional<std::string_view> setup = m_dom.attribute(*child, "setupID");
            setup && *setup != enclosing)
            m_referenced.insert(std::string(*setup));
        collectSetups(*child, enclosing);
    }
}

template <class Dom>
void Reader<Dom>::readSetup(const Element& setup)
{
    const std::string key = setupKey(setup);
    // A station line stands where the set-up does, unless its observations come later.
    if (!m_referenced.contains(key)) {
        line(setup);
        enter(key);
    }
    // InstrumentPoint is read with the station; TargetSetup, ControlChecks and notes are skipped.
    for (const Element* child = m_dom.firstChild(setup); child; child = m_dom.next(*child)) {
        const std::string own = rawAttribute(*child, "setupID");
        const std::string& id = own.empty() ? key : own;
        if (is(*child, "Backsight"))
            readBacksight(*child, id);
        else if (is(*child, "RawObservation"))
            readObservation(*child, id, nullptr);
        else if (is(*child, "ObservationGroup"))
            readGroup(*child, id);
    }
}

template <class Dom>
void Reader<Dom>::readGroup(const Element& group, const std::string& setupId)
{
    // The group's target is that of its observations without one. Reduced observations are
    // computed values, not readings: skipped.
    const Element* target = firstChild(group, "TargetPoint");
    for (const Element* child = m_dom.firstChild(group); child; child = m_dom.next(*child)) {
        const std::string own = rawAttribute(*child, "setupID");
        const std::string& id = own.empty() ? setupId : own;
        if (is(*child, "Backsight"))
            readBacksight(*child, id);
        else if (is(*child, "RawObservation"))
            readObservation(*child, id, target);
    }
}

// Directions and circle readings are clockwise, from north and from the circle's zero, as the
// instruments record them.
template <class Dom>
void Reader<Dom>::readBacksight(const Element& backsight, const std::string& setupId)
{
    line(backsight);
    Orientation o;
    if (const std::optional<std::string_view> circle = m_dom.attribute(backsight, "circle"))
        o.circle = angle(kCircleField, *circle, m_units.angle);
    if (const std::optional<std::string_view> azimuth = m_dom.attribute(backsight, "azimuth")) {
        o.azimuth = angle(kAzimuthField, *azimuth, m_units.direction);
    } else if (const Element* point = firstChild(backsight, "BacksightPoint")) {
        line(*point);
        o.backsight = attribute(*point, "pntRef");
        if (o.backsight.empty())
            o.backsight = attribute(*point, "name");
        o.backsightAt = coordinates(*point);
    }
    if (setupId.empty())
        return; // no set-up to orient
    setupById(setupId).orientation = o;
    if (m_current == setupId)
        orient(o);
}

template <class Dom>
void Reader<Dom>::readObservation(const Element& observation, const std::string& setupId, const Element* groupTarget)
{
    line(observation);
    // Observations the field crew set aside, and those without a circle reading (levelling, a
    // distance alone), have no line in an angle list.
    const std::optional<std::string_view> horizontal = m_dom.attribute(observation, "horizAngle");
    const std::optional<std::string_view> status = m_dom.attribute(observation, "status");
    if (!horizontal || m_dom.flag(observation, "unused") || status == "deleted")
        return;
    SurveyObservation o;
    o.horizontal = angle(kHorizontalField, *horizontal, m_units.angle);
    if (const std::optional<std::string_view> zenith = m_dom.attribute(observation, "zenithAngle"))
        o.zenith = angle(kZenithField, *zenith, m_units.angle);
    if (const std::optional<std::string_view> slope = m_dom.attribute(observation, "slopeDistance"))
        o.slope = length(kSlopeField, *slope);
    if (const std::optional<std::string_view> height = m_dom.attribute(observation, "targetHeight")) {
        o.targetHeight = length(kTargetHeightField, *height);
    } else if (const std::optional<std::string_view> target = m_dom.attribute(observation, "targetSetupID")) {
        if (const auto it = m_targetHeights.find(std::string(*target)); it != m_targetHeights.end())
            o.targetHeight = it->second;
    }

    const Element* target = firstChild(observation, "TargetPoint");
    if (!target)
        target = groupTarget;
    std::string name, code;
    if (target) {
        name = attribute(*target, "pntRef");
        if (name.empty())
            name = attribute(*target, "name");
        code = attribute(*target, "code");
        if (const Stored* known = stored(name); code.empty() && known)
            code = known->code;
    }
    if (!setupId.empty())
        enter(setupId);
    line(observation);
    o.name = name;
    o.code = code;
    m_b.observe(o);
}

template <class Dom>
Setup<typename Dom::Element>& Reader<Dom>::setupById(const std::string& id)
{
    const auto it = m_setups.find(id);
    if (it == m_setups.end())
        m_b.fail(kSetupField, m_dom.cp1254(id));
    return it->second;
}

// Makes the set-up `id` the station in force: its station line, then its orientation when known.
template <class Dom>
void Reader<Dom>::enter(const std::string& id)
{
    if (id == m_current)
        return;
    Setup<Element>& setup = setupById(id);
    const std::size_t lineBefore = m_b.lineNumber();
    const Element& e = *setup.element;
    line(e);
    std::string name = attribute(e, "stationName");
    double instrumentHeight = 0.0;
    if (const std::optional<std::string_view> height = m_dom.attribute(e, "instrumentHeight"))
        instrumentHeight = length(kInstrumentHeightField, *height);
    std::string code;
    std::optional<Coordinates> at;
    if (const Element* point = firstChild(e, "InstrumentPoint")) {
        line(*point);
        const std::string reference = attribute(*point, "pntRef");
        if (name.empty())
            name = reference.empty() ? attribute(*point, "name") : reference;
        at = coordinates(*point);
        code = attribute(*point, "code");
        if (const Stored* known = reference.empty() ? nullptr : stored(reference)) {
            if (!at)
                at = known->at;
            if (code.empty())
                code = known->code;
        }
    }
    SurveyStation station{name, std::nullopt, std::nullopt, std::nullopt, instrumentHeight, code};
    if (at) {
        station.north = at->north;
        station.east = at->east;
        station.height = at->height;
    }
    line(e);
    m_b.station(station);
    m_current = id;
    m_stationAt = at;
    if (const Stored* known = stored(name); !m_stationAt && known)
        m_stationAt = known->at;
    if (setup.orientation)
        orient(*setup.orientation);
    m_b.line(lineBefore);
}

template <class Dom>
void Reader<Dom>::orient(const Orientation& o)
{
    if (o.azimuth) {
        m_b.orientByAzimuth(*o.azimuth, o.circle);
    } else if (o.backsightAt && m_stationAt) {
        const double dn = o.backsightAt->north - m_stationAt->north;
        const double de = o.backsightAt->east - m_stationAt->east;
        if (dn != 0 || de != 0)
            m_b.orientByAzimuth(std::atan2(de, dn) * 200.0 / kPi, o.circle);
    } else if (!o.backsight.empty()) {
        m_b.orientByPoint(o.backsight, o.circle);
    }
}

// Line `number` (1-based) of the text, as the file has it: the line a fault is at.
std::string_view lineOf(std::string_view text, std::size_t number)
{
    std::size_t start = 0;
    for (std::size_t n = 1; n < number; ++n) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            return {};
        start = end + 1;
    }
    return text.substr(start, std::min(text.find('\n', start), text.size()) - start);
}

// A document that does not parse: the line tinyxml2 stopped at, as the file has it.
[[noreturn]] void failDocument(const tinyxml2::XMLDocument& doc, std::string_view text, bool utf8, SurveyBuilder& b)
{
    const std::size_t line = doc.ErrorLineNum() > 0 ? static_cast<std::size_t>(doc.ErrorLineNum()) : 1;
    b.line(line);
    const std::string_view quoted = trimmed(lineOf(text, line));
    const std::string bytes = utf8 ? utf8ToCp1254(quoted) : std::string(quoted);
    b.fail(kDocumentField, std::string_view(bytes).substr(0, 60));
}

// The document through tinyxml2, which reads any XML and words every fault.
void readWithLibrary(const std::string& text, bool utf8, SurveyBuilder& b)
{
    const std::string converted = utf8 ? std::string() : cp1254ToUtf8(text);
    const std::string& document = utf8 ? text : converted;
    // Entities other than XML's own are left as they stand: no DTD is read, nothing is fetched.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(document.data(), document.size()) != tinyxml2::XML_SUCCESS)
        failDocument(doc, text, utf8, b);
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root || withoutPrefix(root->Name()) != "LandXML") {
        b.line(root ? static_cast<std::size_t>(root->GetLineNum()) : 1);
        b.fail(kRootField, root ? utf8ToCp1254(root->Name()) : std::string());
    }
    const LibraryDom dom;
    Reader<LibraryDom>(dom, b).readDocument(*root);
}

// The document's text: plain markup, as instruments and programs write it, is read straight from
// it; anything else goes to tinyxml2.
void readDocument(const std::string& text, SurveyBuilder& b)
{
    const bool utf8 = isUtf8Document(text);
    const std::optional<PlainXml> plain = PlainXml::read(text);
    if (!plain)
        return readWithLibrary(text, utf8, b);
    const PlainDom dom(*plain, utf8);
    const PlainXml::Element& root = plain->root();
    if (withoutPrefix(dom.name(root)) != "LandXML") {
        b.line(root.line);
        b.fail(kRootField, dom.cp1254(dom.name(root)));
    }
    // About an entry and half a name an element, as in a document of observations.
    b.expect(plain->size(), plain->size() / 2);
    Reader<PlainDom>(dom, b).readDocument(root);
}

} // namespace

void readLandXml(const LineList& lines, SurveyBuilder& b)
{
    std::size_t bytes = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        bytes += lines[i].size();
    LoadedLines loaded(lines);
    readLandXml(loaded, bytes, b);
}

void readLandXml(SourceLines& lines, std::size_t bytes, SurveyBuilder& b)
{
    // Room for the whole text, its memory put in place meanwhile by another thread.
    std::string text;
    text.reserve(bytes);
    adviseLargePages(text.data(), text.capacity());
    const std::future<void> backed = backInAdvance({{text.data(), text.capacity()}});
    for (std::string_view line; lines.next(line);) {
        text += line;
        text += '\n';
    }
    readDocument(text, b);
}

} // namespace core
