/*
 * Recomputes the cells of the number text table and compares them with the stored file, so that a
 * changed output byte shows with its line and column. readTable() checks the header and unescapes
 * the rows; checkTable() calls outputsOf on the first cell of a row, then puts the same field
 * through a core::NumberPiece, whose texts must match the same cells. The two tests run this check
 * under the current locale and under a Turkish one.
 */
#include "tests/core/NumberTextTable.h"

#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Row
{
    int line;
    std::vector<std::string> cells;
};

// Splits first and unescapes after, so a tab inside a cell, stored as \x09, does not split it. A
// line with n tabs gives n + 1 cells, empty ones included.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        cells.push_back(numbertable::unescape(std::string_view(line).substr(start, tab - start)));
    cells.push_back(numbertable::unescape(std::string_view(line).substr(start)));
    return cells;
}

// The table's rows; its header must name the columns outputsOf gives.
std::vector<Row> readTable()
{
    std::ifstream in(M47_TEST_DATA "/core/number-texts.tsv", std::ios::binary);
    std::string line;
    std::getline(in, line);
    // The leading "#" lets the size test below spot the first name, which takes no tab before it.
    std::string header = "#";
    for (const std::string& name : numbertable::columns())
        header += (header.size() > 1 ? "\t" : "") + name;
    EXPECT_EQ(line, header);
    std::vector<Row> rows;
    for (int number = 2; std::getline(in, line); ++number)
        rows.push_back({number, splitTabs(line)});
    return rows;
}

// The cell a piece's text or failure stands for.
template <class Set>
std::string pieceCell(const core::NumberPiece& piece, const std::string& readRealCell, Set set)
{
    const std::string text = numbertable::cell([&] {
        set();
        return std::string(piece.text());
    });
    // The shorthand of outputsOf: a failure with readReal's own message becomes "!".
    return text == readRealCell && text.starts_with('!') ? "!" : text;
}

void checkTable()
{
    const std::vector<Row> rows = readTable();
    // A table with few or no rows fails here instead of passing with little compared.
    ASSERT_GT(rows.size(), 200u);
    const std::vector<std::string> names = numbertable::columns();
    // One piece serves the whole table, so text left from an earlier field would show as a
    // mismatch.
    core::NumberPiece piece;
    for (const Row& row : rows) {
        const std::string& field = row.cells[0];
        const std::vector<std::string> now = numbertable::outputsOf(field);
        ASSERT_EQ(row.cells.size(), now.size()) << "line " << row.line;
        const auto at = [&](const std::string& name) {
            return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
        };
        // Cell 0 is the input field itself.
        for (std::size_t i = 1; i < now.size(); ++i)
            EXPECT_EQ(now[i], row.cells[i]) << "line " << row.line << ", " << names[i];
        // The piece gives what the append functions give.
        const std::string& readRealCell = row.cells[1];
        for (int d : numbertable::kDecimals) {
            for (int div : numbertable::kDivisions) {
                const std::string name = "fieldText." + std::to_string(d) + "/" + std::to_string(div);
                EXPECT_EQ(pieceCell(piece, readRealCell, [&] { piece.setField(field, d, div); }), row.cells[at(name)])
                    << "line " << row.line << ", piece " << name;
            }
            const std::string name = "asDouble." + std::to_string(d);
            EXPECT_EQ(pieceCell(piece, readRealCell, [&] { piece.setDoubleFieldText(field, d); }), row.cells[at(name)])
                << "line " << row.line << ", piece setDoubleFieldText " << d;
            EXPECT_EQ(pieceCell(piece, readRealCell, [&] { piece.setFieldAsDouble(field, d); }), row.cells[at(name)])
                << "line " << row.line << ", piece setFieldAsDouble " << d;
        }
        EXPECT_EQ(pieceCell(piece, readRealCell, [&] { piece.setRawAngle(field); }), row.cells[at("rawAngle")])
            << "line " << row.line << ", piece rawAngle";
    }
}

// Every public number function on a table of unusual fields: signs, points at either end, leading
// zeros, ties and carries, many digits, exponents, spaces, commas and bytes that are not digits.
TEST(NumberTextTable, EveryFunctionGivesTheTablesTexts)
{
    checkTable();
}

TEST(NumberTextTable, SameTextsUnderACommaLocale)
{
    // Copied, because the next setlocale call may overwrite the text the pointer refers to.
    const std::string old = std::setlocale(LC_ALL, nullptr);
#ifdef _WIN32
    const bool ok = std::setlocale(LC_ALL, "Turkish_Turkey.1254") != nullptr;
#else
    const bool ok = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
#endif
    if (!ok)
        GTEST_SKIP() << "the Turkish locale is not installed";
    checkTable();
    // A fatal assertion in checkTable returns from that function alone, so the locale is put back
    // after a failure too.
    std::setlocale(LC_ALL, old.c_str());
}

} // namespace
