// The sort order of the detail tables' cells.

#include "UI/Controls/SortCells.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Checks the three-way result of comparing two cells or two texts, forwards and backwards. Turning
// the direction swaps the sign for an ordinary pair, but a known cell against an unknown one gives
// the same sign both ways, so unknown values stay at the end of the table.
SortCell textCell (const char* text, bool known = true)
{
    SortCell c;
    c.text = text;
    c.known = known;
    return c;
}

SortCell numberCell (double number, const char* text = "")
{
    SortCell c;
    c.text = text;
    c.number = number;
    c.hasNumber = true;
    return c;
}

} // namespace

TEST (SortCells, unknownValuesStayLastAndNumbersCompareAsNumbers)
{
    // The number cases carry texts that disagree with them: 2.0 has "9" and 10.0 has "1", so a
    // comparison by text would give 1 forwards where -1 is expected.
    const struct Case
    {
        const char* what;
        SortCell a, b;
        int forwards, backwards;
    } cases[] = {
        {"known before unknown, both ways", textCell ("z"), textCell ("a", false), -1, -1},
        {"unknown after known, both ways", textCell ("a", false), textCell ("z"), 1, 1},
        {"two unknown compare by text", textCell ("b", false), textCell ("a", false), 1, -1},
        {"numbers", numberCell (2.0, "9"), numberCell (10.0, "1"), -1, 1},
        {"equal numbers tie", numberCell (3.0, "a"), numberCell (3.0, "b"), 0, 0},
        {"a number against no number goes by text", numberCell (100.0, "b"), textCell ("a"), 1, -1},
        {"natural order of digit runs", textCell ("Kick 2"), textCell ("kick 10"), -1, 1},
        {"case does not count", textCell ("Snare"), textCell ("snare"), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (compareSortCells (c.a, c.b, true), c.forwards);
        EXPECT_EQ (compareSortCells (c.a, c.b, false), c.backwards);
    }
    EXPECT_EQ (compareSortTexts ("Note 2", "Note 10", true), -1);
    EXPECT_EQ (compareSortTexts ("Note 2", "Note 10", false), 1);
}

} // namespace sarnik
