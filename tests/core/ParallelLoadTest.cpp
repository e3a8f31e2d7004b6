/*
 * Checks that reading in chunks, with one worker or several, leaves the same result as a single
 * reader. run() fills a Workspace, calls the reader it is given and turns what is left, finished
 * or failed, into an Outcome that can be compared as a whole. For each source the sequential
 * Outcome is taken first and is then the expected value for each pair of chunk size and worker
 * count. Only agreement is checked; the wording of the lines is not.
 */
#include "core/ParallelLoad.h"
#include "base/Errors.h"
#include "core/Readers.h"

#include <gtest/gtest.h>

#include "tests/core/TestUtil.h"

#include <optional>

namespace {

using testutil::Lines;

// What a read leaves behind: the lists, and the failure's text when it stopped.
struct Outcome
{
    Lines angles, coords, index;
    std::vector<std::pair<std::uint32_t, bool>> origins;
    std::optional<std::string> failure;

    // Compares member by member, including the failure text, so a member added later is compared
    // without further code.
    bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(const core::Workspace& ws, std::optional<std::string> failure)
{
    Outcome o{ws.AngleList.toVector(), ws.CoordList.toVector(), ws.IndexList.toVector(), {}, std::move(failure)};
    for (const core::CoordOrigin& origin : ws.CoordOrigins)
        o.origins.emplace_back(origin.angleLine, origin.station);
    return o;
}

template <class Read>
Outcome run(const Lines& source, std::string_view type, int angleOrder, int coordOrder, Read read)
{
    // Declared outside the try block, so the lines kept before a failure can still be copied in
    // the handler. Exceptions other than FormatError are not turned into an Outcome and fail the
    // test.
    core::Workspace ws;
    ws.SourceType = type;
    ws.AngleOrder = angleOrder;
    ws.CoordOrder = coordOrder;
    ws.SourceList = testutil::lines(source);
    try {
        read(ws);
    } catch (const core::FormatError& e) {
        return outcomeOf(ws, e.what());
    }
    return outcomeOf(ws, std::nullopt);
}

// Stations inside chunks and at their edges, observations before the first station, lines that add
// nothing, and an observation whose coordinates are all zero (left out of an NCN list).
Lines rawFile()
{
    Lines l = {"C,P0,100000,583200,0,10.5,0,1.2,1,2,3", "", "F,P1,1234567,600000,0,125.4567,0,1.700"};
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        // The instrument heights all differ (1.0, 1.7, 1.14 and so on), so an observation worked
        // out with the wrong station's height shows in the height differences. In small chunks an
        // observation is often cut off from its station.
        if (i % 7 == 0)
            l.push_back("A,S" + n + "," + n + "45.678,512345.678,105.250,1." + n);
        l.push_back("C,P" + n + ",12345" + n + ",6000" + n + ",0,12" + n + ".4567,0,1.700,4512400.123,5123" + n
                    + ".456,104.321,0,0,0,0,0,0,0,K" + n);
        if (i % 5 == 0)
            l.push_back("X,skipped");
        // These points get an angle line but no NCN line, so the two lists drift apart and the
        // angle line numbers in the origins cannot simply be counted from the coordinate lines.
        if (i % 9 == 0)
            l.push_back("C,Z" + n + ",1,2,0,3,0,4,0,0,0");
    }
    return l;
}

Lines coordFile(std::string_view type)
{
    Lines l;
    // Stands only at the top of the whole file. Skipping the first line of each chunk instead
    // would lose a point per later chunk.
    if (type == "NKT")
        l.push_back(" 99");
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        if (type == "GSI")
            l.push_back("*11" + n + "+000000000000000" + n + " 81..00+0000000000" + n + "12345 82..00+00000000004" + n
                        + "23456 83..00-00000000000" + n + "1234");
        else if (type == "NKT")
            l.push_back("5123" + n + ".456 4512" + n + ".123 104.3 N" + n + " K" + n);
        else
            l.push_back("N" + n + " 5123" + n + ".456 4512" + n + ".123 104.3 0 \"K" + n + "\"");
        if (i % 11 == 0)
            l.push_back("");
    }
    return l;
}

struct Case
{
    const char* name;
    const char* type;
    int angleOrder;
    int coordOrder;
};

class ParallelLoad : public testing::TestWithParam<Case>
{
};

// Every chunk size and number of workers gives the lists of the reader reading the whole file
// alone, also when a line in the middle fails: same lines kept, same failure.
TEST_P(ParallelLoad, ListsAsOneReaderLeavesThem)
{
    const Case& c = GetParam();
    const bool raw = std::string_view(c.type) == "M47";
    const Lines good = raw ? rawFile() : coordFile(c.type);
    Lines bad = good;
    // As a string_view, == compares the text; on the plain const char* it would compare addresses.
    const std::string_view type = c.type;
    // Index 29 puts the bad line at different places in a chunk: last of its chunk for size 3,
    // second for size 7, and first of the second chunk for size 29.
    bad.insert(bad.begin() + 29, raw             ? "C,BAD,12x,1"
                                 : type == "GSI" ? "*110001+0000000000000001 81..00+00000000001x345"
                                                 : "N9 1.0 2,5x 3");
    const auto sequential = [&](core::Workspace& ws) {
        if (raw)
            core::readObservationLines(ws);
        else
            core::readCoordinateLines(ws, "C:\\IS\\ADA.GSI", {2024, 3, 5, 9, 7, 2});
    };
    // The cast gives both list elements the same type; without it &bad is a Lines* and the
    // initializer list cannot be deduced.
    for (const Lines* source : {&good, static_cast<const Lines*>(&bad)}) {
        const Outcome expected = run(*source, c.type, c.angleOrder, c.coordOrder, sequential);
        // Makes sure the bad line really fails and the good file does not, as otherwise the
        // comparisons below would miss the failure path.
        ASSERT_EQ(expected.failure.has_value(), source == &bad);
        // 1000 is more than any source has lines, so that size gives a single chunk.
        for (std::size_t chunk : {1u, 2u, 3u, 7u, 29u, 1000u}) {
            for (unsigned workers : {1u, 3u}) {
                std::size_t ticks = 0;
                std::size_t lastDone = 0;
                core::LoadOptions options;
                options.chunkLines = chunk;
                options.workers = workers;
                // Starting from 0, done has to grow with each call. The counters are plain locals
                // without a lock, so this relies on tick calls not overlapping.
                options.tick = [&](std::size_t done, std::size_t total) {
                    EXPECT_GT(done, lastDone);
                    EXPECT_EQ(total, source->size());
                    lastDone = done;
                    ++ticks;
                };
                const auto parallel = [&](core::Workspace& ws) {
                    if (raw)
                        core::readObservationLinesParallel(ws, options);
                    else
                        core::readCoordinateLinesParallel(ws, "C:\\IS\\ADA.GSI", {2024, 3, 5, 9, 7, 2}, options);
                };
                ASSERT_EQ(run(*source, c.type, c.angleOrder, c.coordOrder, parallel), expected)
                    << "chunk " << chunk << ", workers " << workers;
                // After a failure neither the last tick nor the number of ticks is checked. A full
                // read ticks once per chunk, rounded up: 62 raw lines in chunks of 7 give (62 + 6)
                // / 7 = 9.
                if (!expected.failure) {
                    EXPECT_EQ(lastDone, source->size());
                    EXPECT_EQ(ticks, (source->size() + chunk - 1) / chunk);
                }
            }
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sources, ParallelLoad, testing::Values(
    Case{"raw_yde_ncn", "M47", 0, 0},
    Case{"raw_ymk_xyz", "M47", 1, 1},
    Case{"raw_ymk_nkt", "M47", 1, 2},
    Case{"gsi_ncn", "GSI", 0, 0},
    Case{"gsi_nkt", "GSI", 0, 2},
    Case{"ncn_ncn", "NCN", 0, 0},
    Case{"nkt_nkt_count_line_skipped_once", "NKT", 0, 2}),
    [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });
// clang-format on

} // namespace
