// Tile dates: which of a project's dates counts, the newest or oldest of a
// set of projects, the texts, and the date order with its month headings.
// Local time is pinned to a fixed zone.

#include "App/FilterStudio/StudioDates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{
using namespace sarnik;

// Puts the zone back afterwards: later tests in the same process format local times too.
struct LocalTimeInBerlin
{
    LocalTimeInBerlin()
    {
        // The text is copied before setenv runs, because the pointer from getenv may point into
        // the very environment that setenv changes.
        if (const char* before = std::getenv ("TZ"))
            previous = before;
        setenv ("TZ", "Europe/Berlin", 1);
        // The C library keeps the zone it read last, so a new TZ is sure to count for local times
        // only after tzset. The destructor needs the same call.
        tzset();
    }

    ~LocalTimeInBerlin()
    {
        if (previous)
            setenv ("TZ", previous->c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
    }

    // Stays empty when TZ was not set at all, so that the destructor removes the variable instead
    // of leaving it set to an empty text.
    std::optional<std::string> previous;
};

// Noon local time as whole seconds since 1970, negative for earlier years. The month counts from 1
// here and from 0 in juce::Time.
std::int64_t secondsOf (int year, int month, int day)
{
    return juce::Time (year, month - 1, day, 12, 0, 0, 0, true).toMilliseconds() / 1000;
}

// The two dates differ in unit: inFile is in seconds, modifiedMs in milliseconds, so a case that
// builds the latter with secondsOf multiplies by 1000. An empty optional is a date the project
// lacks.
ProjectInfoRow project (std::int64_t id, std::optional<std::int64_t> userYear, std::optional<std::int64_t> inFile,
                        std::optional<std::int64_t> modifiedMs)
{
    ProjectInfoRow row;
    row.id = id;
    row.userYear = userYear;
    row.dateInFile = inFile;
    row.sourceModified = modifiedMs;
    return row;
}

StudioItem tile (const char* title, std::int64_t ms, bool known, const char* month)
{
    StudioItem item;
    item.title = title;
    item.dateMs = ms;
    item.dateKnown = known;
    item.groupHeading = month;
    return item;
}
} // namespace

// The kinds tell which date won: 2 is the year set by hand, 0 the date in the file, 1 the file's
// own date. They are tried in that order.
TEST (StudioDates, eachProjectGivesTheFirstOfItsDatesThatLiesInTheYearRange)
{
    const LocalTimeInBerlin zone;
    // Taken from the running clock, since the upper end of the year range moves along with it; a
    // fixed year would turn the expectations wrong later.
    const int nextYear = juce::Time::getCurrentTime().getYear() + 1;
    struct Case
    {
        const char* what;
        ProjectInfoRow row;
        bool known;
        std::int32_t kind, year;
    };
    // A year by hand outside the range gives way to the next date, but a date in the file that
    // lies too late ends the search: that project counts as undated although its file date of 2020
    // would do.
    const std::vector<Case> cases{
        {"hand year 1949 falls back to the file's date", project (1, 1949, secondsOf (2015, 6, 1), {}), true, 0, 2015},
        {"next year by hand", project (1, nextYear, secondsOf (2015, 6, 1), {}), true, 2, nextYear},
        {"two years ahead falls back", project (1, nextYear + 1, secondsOf (2015, 6, 1), {}), true, 0, 2015},
        {"a date in file after next year drops the project", project (1, {}, secondsOf (nextYear + 2, 1, 1), 1600000000000),
         false, 0, 0},
        // 1930 lies before 1970: no count of seconds from 1 up, so the file date is tried.
        {"a date in file in 1930 falls back", project (1, {}, secondsOf (1930, 1, 1), secondsOf (2020, 5, 5) * 1000), true,
         1, 2020},
        {"0 seconds tries the file date", project (1, {}, 0, secondsOf (2019, 3, 2) * 1000), true, 1, 2019},
        {"nothing", project (1, {}, {}, {}), false, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto date = projectDateOf ({1}, {c.row}, true);
        EXPECT_EQ (date.known, c.known) << c.what;
        if (c.known)
        {
            EXPECT_EQ (date.kind, c.kind) << c.what;
            EXPECT_EQ (date.year, c.year) << c.what;
        }
    }

    // The year by hand sorts one millisecond before its first day.
    const std::vector<ProjectInfoRow> rows{project (1, 2020, {}, {}),
                                           project (2, {}, {}, juce::Time (2020, 0, 1, 0, 0, 0, 0, true).toMilliseconds())};
    // With true the newest date wins, with false the oldest. Project 2 lies exactly on the first
    // midnight of 2020, so the two results differ by that single millisecond.
    EXPECT_EQ (projectDateOf ({1, 2}, rows, true).kind, 1);
    EXPECT_EQ (projectDateOf ({1, 2}, rows, false).kind, 2);
    EXPECT_EQ (projectDateText (projectDateOf ({1}, rows, true)), "Year set by hand: 2020");
    // Midnight in Berlin is still 23:00 of 31 December 2019 in UTC, so this month is right only in
    // the pinned zone.
    EXPECT_EQ (projectDateText (projectDateOf ({2}, rows, true)), "File date: January 2020");
    // No row has the id 3, which gives the same answer as a project without dates.
    EXPECT_EQ (projectDateKindText (projectDateOf ({3}, rows, true)), "No date");
}

TEST (StudioDates, tilesSortByDateThenTitleAndOnlyTheFirstOfAMonthKeepsItsHeading)
{
    std::vector<StudioItem> items{tile ("undated", 0, false, "No date"), tile ("clip 10", 500, true, "March 2021"),
                                  tile ("Clip 2", 500, true, "March 2021"), tile ("late", 900, true, "May 2021"),
                                  tile ("also undated", 0, false, "No date")};
    // Newest first: 900, then the two tiles at 500, then the undated ones. Equal dates go by title
    // without regard to case and with numbers by value, so "Clip 2" comes before "clip 10". The
    // second tile of March 2021 and the second undated one lose their heading.
    sortStudioItems (items, true, true);
    std::vector<juce::String> titles, headings;
    for (const auto& item : items)
    {
        titles.push_back (item.title);
        headings.push_back (item.groupHeading);
    }
    EXPECT_EQ (titles, (std::vector<juce::String>{"late", "Clip 2", "clip 10", "also undated", "undated"}));
    EXPECT_EQ (headings, (std::vector<juce::String>{"May 2021", "March 2021", "", "No date", ""}));

    // Starts from the sorted list, where an oldest-first sort would move "late" away from the
    // front.
    auto unchanged = items;
    sortStudioItems (unchanged, false, false);
    EXPECT_EQ (unchanged.front().title, "late") << "nothing without apply";

    StudioItem dated;
    // The project is listed twice and still gives one date. A year by hand knows no month, so the
    // heading is the bare year.
    setStudioItemDate (dated, {3, 3}, {project (3, 2018, {}, {})}, true, true);
    EXPECT_EQ (dated.chipText, "By hand");
    EXPECT_TRUE (dated.chipAccent);
    EXPECT_EQ (dated.tooltip, "Year set by hand: 2018");
    EXPECT_EQ (dated.groupHeading, "2018");
    EXPECT_TRUE (dated.dateKnown);
}

TEST (StudioDates, theMonthHeadingFollowsTheTranslationsOrder)
{
    // setCurrentMappings takes ownership of the new object and replaces the mappings of the whole
    // process. The translated pattern puts the year first, and the month name is translated by an
    // entry of its own.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        juce::String::fromUTF8 ("language: Test\ncountries: xx\n\"MONTH YEAR\" = \"YEAR\xe5\xb9\xb4MONTH\"\n"
                                "\"March\" = \"3\xe6\x9c\x88\"\n"),
        false));
    ProjectDate date;
    date.known = true;
    date.year = 2021;
    date.month = 3;
    const auto text = monthYearText (date);
    // Deletes the test mappings before the checks, so that the second call of monthYearText gives
    // the English order again and later tests see no translation.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    // The literal is split because a hex escape takes every hex digit that follows: joined, the 3
    // would become part of the escape before it.
    EXPECT_EQ (text, juce::String::fromUTF8 ("2021\xe5\xb9\xb4" "3\xe6\x9c\x88"));
    EXPECT_EQ (monthYearText (date), "March 2021");
}
