// The tables of the kinds read and written: their names tell the kinds apart, and the lists built
// from them (open and save dialogs) are the program's texts to the byte.
#include "core/FileKinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every name a person or a program picks a kind by is taken once. A name end and pattern may be
// shared only by a later kind that tells its files apart by their content.
TEST(FileKinds, NamesAreUnique)
{
    std::set<std::string_view> ids, nameEnds, patterns;
    for (const core::InputKind& k : core::inputKinds()) {
        EXPECT_TRUE(ids.insert(k.id).second) << k.id;
        const bool byContent = k.headBytes > 0;
        EXPECT_TRUE(nameEnds.insert(k.nameEnd).second || byContent) << k.nameEnd;
        EXPECT_TRUE(patterns.insert(k.pattern).second || byContent) << k.pattern;
    }
    std::set<std::string_view> outIds, extensions, filters, cliNames;
    std::set<std::pair<core::Product, int>> orders;
    std::set<core::Product> preselected;
    for (const core::OutputKind& k : core::outputKinds()) {
        EXPECT_TRUE(outIds.insert(k.id).second) << k.id;
        // Point files share an extension where the instruments do (GSI-16 and GSI-8 are both ".gsi");
        // m47conv tells them apart by the kind's word in the name.
        EXPECT_TRUE(k.product == core::Product::Points || extensions.insert(k.extension).second) << k.extension;
        EXPECT_TRUE(filters.insert(k.filter).second) << k.filter;
        EXPECT_TRUE(k.cliName.empty() || cliNames.insert(k.cliName).second) << k.cliName;
        EXPECT_TRUE(k.order < 0 || orders.insert({k.product, k.order}).second) << k.id;
        EXPECT_TRUE(!k.preselected || preselected.insert(k.product).second) << k.id;
    }
}

TEST(FileKinds, OpenDialogOffersTheChosenCoordinateListOnly)
{
    EXPECT_EQ(core::openDialogFilter(0),
              "M47,GSI,NIKON,GTS7,SDR,LANDXML,TXT,NCN|*.m47;*.GSI;*.raw;*.gt7;*.sdr;*.xml;*.txt;*.csv;*.NCN");
    EXPECT_EQ(core::openDialogFilter(1),
              "M47,GSI,NIKON,GTS7,SDR,LANDXML,TXT,XYZ|*.m47;*.GSI;*.raw;*.gt7;*.sdr;*.xml;*.txt;*.csv;*.XYZ");
    EXPECT_EQ(core::openDialogFilter(2),
              "M47,GSI,NIKON,GTS7,SDR,LANDXML,TXT,NKT|*.m47;*.GSI;*.raw;*.gt7;*.sdr;*.xml;*.txt;*.csv;*.NKT");
}

struct SaveCase
{
    const char* name;
    core::Product product;
    int order;
    const char* suffix; // nullptr: no setting
    int filterIndex;
    const char* filter;
};

class SaveDialogTest : public testing::TestWithParam<SaveCase>
{
};

TEST_P(SaveDialogTest, SettingOfTheProduct)
{
    const SaveCase& c = GetParam();
    const auto setting = core::saveDialogFor(c.product, c.order);
    if (!c.suffix) {
        EXPECT_FALSE(setting);
        return;
    }
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->suffix, c.suffix);
    EXPECT_EQ(setting->filterIndex, c.filterIndex);
    EXPECT_EQ(setting->filter, c.filter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SaveDialogTest, testing::Values(
    SaveCase{"Yde", core::Product::AngleList, 0, "yde", 1, "YDE|*.yde"},
    SaveCase{"Ymk", core::Product::AngleList, 1, "ymk", 1, "YMK|*.ymk"},
    SaveCase{"AngleUnknown", core::Product::AngleList, 2, nullptr, 0, nullptr},
    SaveCase{"Ncn", core::Product::CoordList, 0, "ncn", 1, "Ncn|*.ncn"},
    SaveCase{"Xyz", core::Product::CoordList, 1, "xyz", 1, "Xyz|*.xyz"},
    SaveCase{"Nkt", core::Product::CoordList, 2, "nkt", 1, "Nkt|*.nkt"},
    SaveCase{"CoordUnknown", core::Product::CoordList, -1, nullptr, 0, nullptr},
    SaveCase{"Job", core::Product::Job, 0, "DAT", 1, "DAT|*.DAT"},
    SaveCase{"Drawing", core::Product::Drawing, 0, "dwg", 2, "CAD32 *.cad|*.cad|AutoCAD *.dwg|*.dwg|DXF *.dxf|*.dxf"}
), [](const auto& row) { return std::string(row.param.name); });
// clang-format on

// The coordinate list tab offers its list first, which the dialog starts on, then every point file.
TEST(FileKinds, CoordinateTabOffersThePointFilesAfterItsList)
{
    const char* const points = "|Leica GSI-16|*.gsi|Leica GSI-8|*.gsi|Sokkia SDR33|*.sdr|Nikon|*.csv|Topcon|*.txt"
                               "|CASS|*.dat|LandXML 1.2|*.xml|CSV|*.csv";
    for (int order : {0, 1, 2}) {
        const auto list = core::saveDialogFor(core::Product::CoordList, order);
        const auto both = core::saveDialogFor({core::Product::CoordList, core::Product::Points}, order);
        ASSERT_TRUE(list && both);
        EXPECT_EQ(both->filter, list->filter + points);
        EXPECT_EQ(both->suffix, list->suffix);
        EXPECT_EQ(both->filterIndex, 1);
        ASSERT_EQ(both->kinds.size(), 9u);
        EXPECT_EQ(both->kinds[1]->cliName, "gsi16");
        EXPECT_EQ(both->kinds[8]->cliName, "csv");
    }
    EXPECT_FALSE(core::saveDialogFor({core::Product::CoordList, core::Product::Points}, 3));
}

// Each kind is known by its name's end in any ASCII case; a name end two kinds share names the
// first of them.
TEST(FileKinds, EachKindKnownByItsName)
{
    for (const core::InputKind& k : core::inputKinds()) {
        std::string lower = "C:\\Is\\ada";
        for (char c : k.nameEnd)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        const core::InputKind* found = core::recognise(core::inputKinds(), {core::nameEndOf(lower), {}});
        const core::InputKind* first = &k;
        for (const core::InputKind& other : core::inputKinds())
            if (other.nameEnd == k.nameEnd) {
                first = &other;
                break;
            }
        EXPECT_EQ(found, first) << lower;
    }
}

// A kind that reads the file's first bytes: what they say decides, the name is only a hint.
core::Fit startsWithHeader(const core::InputKind& kind, const core::FileSample& sample)
{
    if (sample.head.starts_with("HDR"))
        return core::Fit::ByContent;
    return sample.head.empty() ? core::byNameEnd(kind, sample) : core::Fit::No;
}

TEST(FileKinds, ContentOutweighsTheName)
{
    const core::InputKind byName{"A", ".TXT", "*.txt", core::Reads::Coordinates, -1, 0, core::byNameEnd, nullptr};
    const core::InputKind byContent{"B", ".TXT", "*.txt", core::Reads::Coordinates, -1, 3, startsWithHeader, nullptr};
    const core::InputKind kinds[] = {byName, byContent};
    const auto found = [&](const char* nameEnd, const char* head) {
        const core::InputKind* k = core::recognise(kinds, {nameEnd, head});
        return k ? std::string(k->id) : std::string("-");
    };
    EXPECT_EQ(found(".TXT", "HDR"), "B"); // the content tells
    EXPECT_EQ(found(".DAT", "HDR"), "B"); // whatever the name
    EXPECT_EQ(found(".TXT", "xyz"), "A"); // only the name fits A
    EXPECT_EQ(found(".TXT", ""), "A"); // unread: by the name, the first on a tie
    EXPECT_EQ(found(".DAT", "xyz"), "-");
}

} // namespace
