#include "core/LandXmlReader.h"

#include "base/Codepage.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace core {

namespace {

using tinyxml2::XMLElement;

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

struct Setup
{
    const XMLElement* element = nullptr;
    std::optional<Orientation> orientation;
};

// The element's name without a namespace prefix: "land:CgPoint" is a CgPoint.
std::string_view localName(const XMLElement& e)
{
    const std::string_view name = e.Name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is(const XMLElement& e, std::string_view name)
{
    return localName(e) == name;
}

const XMLElement* firstChild(const XMLElement& e, std::string_view name)
{
    for (const XMLElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement())
        if (is(*c, name))
            return c;
    return nullptr;
}

std::string cp1254(const char* utf8)
{
    return utf8 ? utf8ToCp1254(utf8) : std::string();
}

std::string attribute(const XMLElement& e, const char* name)
{
    return cp1254(e.Attribute(name));
}

// The raw value of an attribute, empty when absent: ids and references stay as the document has them.
std::string rawAttribute(const XMLElement& e, const char* name)
{
    const char* value = e.Attribute(name);
    return value ? value : std::string();
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The key of a set-up: its id, or for one without (the schema requires it) a key no id can be.
std::string setupKey(const XMLElement& setup)
{
    const char* id = setup.Attribute("id");
    return id ? std::string(id) : "\n" + std::to_string(setup.GetLineNum());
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

// A document that does not parse: the line tinyxml2 stopped at, as the file has it.
[[noreturn]] void failDocument(const tinyxml2::XMLDocument& doc, const LineList& lines, bool utf8, SurveyBuilder& b)
{
    const std::size_t line = doc.ErrorLineNum() > 0 ? static_cast<std::size_t>(doc.ErrorLineNum()) : 1;
    b.line(line);
    const std::string_view text = line <= lines.size() ? trimmed(lines[line - 1]) : std::string_view{};
    const std::string bytes = utf8 ? utf8ToCp1254(text) : std::string(text);
    b.fail(kDocumentField, std::string_view(bytes).substr(0, 60));
}

class Reader
{
public:
    explicit Reader(SurveyBuilder& b)
        : m_b(b)
    {
    }

    void readDocument(const XMLElement& root);

private:
    Units readUnits(const XMLElement& units);
    AngleUnit angleUnit(const char* name) const;
    double number(std::string_view field, std::string_view utf8) const;
    double length(std::string_view field, std::string_view utf8) const;
    double angle(std::string_view field, const char* utf8, AngleUnit unit) const;
    std::optional<Coordinates> coordinates(const XMLElement& e) const;
    const Stored* stored(const std::string& name) const;

    void readCgPoints(const XMLElement& points);
    void readCgPoint(const XMLElement& p);
    void readSurvey(const XMLElement& survey);
    void collectSetups(const XMLElement& e, const std::string& enclosing);
    void readSetup(const XMLElement& setup);
    void readGroup(const XMLElement& group, const std::string& setupId);
    void readBacksight(const XMLElement& backsight, const std::string& setupId);
    void readObservation(const XMLElement& observation, const std::string& setupId, const XMLElement* groupTarget);
    Setup& setupById(const std::string& id);
    void enter(const std::string& id);
    void orient(const Orientation& o);

    SurveyBuilder& m_b;
    Units m_units;
    std::unordered_map<std::string, Stored> m_points;
    // The set-ups of the Survey being read, by key, and those with observations outside themselves.
    std::unordered_map<std::string, Setup> m_setups;
    std::unordered_set<std::string> m_referenced;
    std::unordered_map<std::string, double> m_targetHeights; // TargetSetup ids, metres
    std::string m_current; // the set-up whose station is in force
    std::optional<Coordinates> m_stationAt; // its coordinates, where the document gives them
};

void Reader::readDocument(const XMLElement& root)
{
    if (const XMLElement* units = firstChild(root, "Units"))
        m_units = readUnits(*units);
    // Units are read first, wherever they stand; Alignments, Surfaces, Parcels and the rest hold no
    // points of a survey and are skipped.
    for (const XMLElement* child = root.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (is(*child, "CgPoints"))
            readCgPoints(*child);
        else if (is(*child, "Survey"))
            readSurvey(*child);
    }
}

Units Reader::readUnits(const XMLElement& units)
{
    Units read;
    for (const XMLElement* system = units.FirstChildElement(); system; system = system->NextSiblingElement()) {
        if (!is(*system, "Metric") && !is(*system, "Imperial"))
            continue;
        m_b.line(static_cast<std::size_t>(system->GetLineNum()));
        if (const char* linear = system->Attribute("linearUnit")) {
            const LengthName* found = nullptr;
            for (const LengthName& l : kLengths)
                if (l.name == linear)
                    found = &l;
            if (!found)
                m_b.fail(kLengthUnitField, cp1254(linear));
            read.length = found->unit;
            read.scale = found->scale;
        }
        read.angle = angleUnit(system->Attribute("angularUnit"));
        read.direction = angleUnit(system->Attribute("directionUnit"));
        if (read.length != LengthUnit::Metres)
            m_b.lengthUnit(read.length);
        break;
    }
    return read;
}

AngleUnit Reader::angleUnit(const char* name) const
{
    if (!name)
        return AngleUnit::Radians;
    for (const AngleName& a : kAngles)
        if (a.name == name)
            return a.unit;
    m_b.fail(kAngleUnitField, cp1254(name));
}

double Reader::number(std::string_view field, std::string_view utf8) const
{
    // Numbers are ASCII; only a text to quote in a message may need converting.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return m_b.number(field, utf8ToCp1254(utf8));
    return m_b.number(field, utf8);
}

double Reader::length(std::string_view field, std::string_view utf8) const
{
    return toMetres(number(field, utf8) * m_units.scale, m_units.length);
}

double Reader::angle(std::string_view field, const char* utf8, AngleUnit unit) const
{
    const double value = number(field, utf8);
    if (unit != AngleUnit::DegreesMinutesSeconds)
        return toGon(value, unit);
    // DDD.MMSS from its digits, as written.
    const std::optional<double> gon = dmsTextToGon(trimmed(utf8));
    if (!gon)
        m_b.fail(field, cp1254(utf8));
    return *gon;
}

// The "north east" or "north east elevation" text of a point; none for an element without one.
std::optional<Coordinates> Reader::coordinates(const XMLElement& e) const
{
    const char* text = e.GetText();
    if (!text)
        return std::nullopt;
    std::vector<std::string_view> words;
    std::string_view rest = text;
    while (!(rest = trimmed(rest)).empty()) {
        const std::size_t end = std::min(rest.find_first_of(" \t\r\n"), rest.size());
        words.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
    if (words.empty())
        return std::nullopt;
    if (words.size() > 3 || words.size() < 2)
        m_b.fail(kCoordinatesField, utf8ToCp1254(trimmed(text)));
    Coordinates at{length(kCoordinatesField, words[0]), length(kCoordinatesField, words[1]), std::nullopt};
    if (words.size() == 3)
        at.height = length(kCoordinatesField, words[2]);
    return at;
}

const Stored* Reader::stored(const std::string& name) const
{
    const auto it = m_points.find(name);
    return it == m_points.end() ? nullptr : &it->second;
}

void Reader::readCgPoints(const XMLElement& points)
{
    for (const XMLElement* child = points.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (is(*child, "CgPoint"))
            readCgPoint(*child);
        else if (is(*child, "CgPoints"))
            readCgPoints(*child);
    }
}

void Reader::readCgPoint(const XMLElement& p)
{
    m_b.line(static_cast<std::size_t>(p.GetLineNum()));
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

void Reader::readSurvey(const XMLElement& survey)
{
    const Units outer = m_units;
    if (const XMLElement* header = firstChild(survey, "SurveyHeader"))
        if (const XMLElement* units = firstChild(*header, "Units"))
            m_units = readUnits(*units);
    m_setups.clear();
    m_referenced.clear();
    m_targetHeights.clear();
    m_current.clear();
    collectSetups(survey, "");
    // SurveyHeader, Equipment, monuments, GPS and laser set-ups, ControlChecks (check shots of known
    // points, not points of the survey), field notes and features are skipped.
    for (const XMLElement* child = survey.FirstChildElement(); child; child = child->NextSiblingElement()) {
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
void Reader::collectSetups(const XMLElement& e, const std::string& enclosing)
{
    for (const XMLElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (is(*child, "InstrumentSetup")) {
            const std::string key = setupKey(*child);
            m_setups[key].element = child;
            collectSetups(*child, key);
            continue;
        }
        if (is(*child, "TargetSetup")) {
            const char* height = child->Attribute("targetHeight");
            if (const char* id = child->Attribute("id"); id && height) {
                m_b.line(static_cast<std::size_t>(child->GetLineNum()));
                m_targetHeights[id] = length(kTargetHeightField, height);
            }
            continue;
        }
        if (const char* setup = child->Attribute("setupID"); setup && setup != enclosing)
            m_referenced.insert(setup);
        collectSetups(*child, enclosing);
    }
}

void Reader::readSetup(const XMLElement& setup)
{
    const std::string key = setupKey(setup);
    // A station line stands where the set-up does, unless its observations come later.
    if (!m_referenced.contains(key)) {
        m_b.line(static_cast<std::size_t>(setup.GetLineNum()));
        enter(key);
    }
    // InstrumentPoint is read with the station; TargetSetup, ControlChecks and notes are skipped.
    for (const XMLElement* child = setup.FirstChildElement(); child; child = child->NextSiblingElement()) {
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

void Reader::readGroup(const XMLElement& group, const std::string& setupId)
{
    // The group's target is that of its observations without one. Reduced observations are
    // computed values, not readings: skipped.
    const XMLElement* target = firstChild(group, "TargetPoint");
    for (const XMLElement* child = group.FirstChildElement(); child; child = child->NextSiblingElement()) {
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
void Reader::readBacksight(const XMLElement& backsight, const std::string& setupId)
{
    m_b.line(static_cast<std::size_t>(backsight.GetLineNum()));
    Orientation o;
    if (const char* circle = backsight.Attribute("circle"))
        o.circle = angle(kCircleField, circle, m_units.angle);
    if (const char* azimuth = backsight.Attribute("azimuth")) {
        o.azimuth = angle(kAzimuthField, azimuth, m_units.direction);
    } else if (const XMLElement* point = firstChild(backsight, "BacksightPoint")) {
        m_b.line(static_cast<std::size_t>(point->GetLineNum()));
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

void Reader::readObservation(const XMLElement& observation, const std::string& setupId, const XMLElement* groupTarget)
{
    m_b.line(static_cast<std::size_t>(observation.GetLineNum()));
    // Observations the field crew set aside, and those without a circle reading (levelling, a
    // distance alone), have no line in an angle list.
    const char* horizontal = observation.Attribute("horizAngle");
    const char* status = observation.Attribute("status");
    if (!horizontal || observation.BoolAttribute("unused") || (status && std::string_view(status) == "deleted"))
        return;
    SurveyObservation o;
    o.horizontal = angle(kHorizontalField, horizontal, m_units.angle);
    if (const char* zenith = observation.Attribute("zenithAngle"))
        o.zenith = angle(kZenithField, zenith, m_units.angle);
    if (const char* slope = observation.Attribute("slopeDistance"))
        o.slope = length(kSlopeField, slope);
    if (const char* height = observation.Attribute("targetHeight")) {
        o.targetHeight = length(kTargetHeightField, height);
    } else if (const char* target = observation.Attribute("targetSetupID")) {
        if (const auto it = m_targetHeights.find(target); it != m_targetHeights.end())
            o.targetHeight = it->second;
    }

    const XMLElement* target = firstChild(observation, "TargetPoint");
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
    m_b.line(static_cast<std::size_t>(observation.GetLineNum()));
    o.name = name;
    o.code = code;
    m_b.observe(o);
}

Setup& Reader::setupById(const std::string& id)
{
    const auto it = m_setups.find(id);
    if (it == m_setups.end())
        m_b.fail(kSetupField, cp1254(id.c_str()));
    return it->second;
}

// Makes the set-up `id` the station in force: its station line, then its orientation when known.
void Reader::enter(const std::string& id)
{
    if (id == m_current)
        return;
    Setup& setup = setupById(id);
    const std::size_t line = m_b.lineNumber();
    const XMLElement& e = *setup.element;
    m_b.line(static_cast<std::size_t>(e.GetLineNum()));
    std::string name = attribute(e, "stationName");
    double instrumentHeight = 0.0;
    if (const char* height = e.Attribute("instrumentHeight"))
        instrumentHeight = length(kInstrumentHeightField, height);
    std::string code;
    std::optional<Coordinates> at;
    if (const XMLElement* point = firstChild(e, "InstrumentPoint")) {
        m_b.line(static_cast<std::size_t>(point->GetLineNum()));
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
    m_b.line(static_cast<std::size_t>(e.GetLineNum()));
    m_b.station(station);
    m_current = id;
    m_stationAt = at;
    if (const Stored* known = stored(name); !m_stationAt && known)
        m_stationAt = known->at;
    if (setup.orientation)
        orient(*setup.orientation);
    m_b.line(line);
}

void Reader::orient(const Orientation& o)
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

} // namespace

void readLandXml(const LineList& lines, SurveyBuilder& b)
{
    std::size_t size = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        size += lines[i].size();
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        text += '\n';
    }
    const bool utf8 = isUtf8Document(text);
    if (!utf8)
        text = cp1254ToUtf8(text);
    // Entities other than XML's own are left as they stand: no DTD is read, nothing is fetched.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
        failDocument(doc, lines, utf8, b);
    const XMLElement* root = doc.RootElement();
    if (!root || !is(*root, "LandXML")) {
        b.line(root ? static_cast<std::size_t>(root->GetLineNum()) : 1);
        b.fail(kRootField, root ? cp1254(root->Name()) : std::string());
    }
    Reader(b).readDocument(*root);
}

} // namespace core
