/*
 * Turns a set of projects into one date, then into the texts, heading and order of a tile.
 * candidateOf reduces a project row to a single date, and projectDateOf keeps the newest or oldest
 * of these. setStudioItemDate writes that date into the tile. sortStudioItems reads the written
 * fields, so it has to run after every tile is dated; since it blanks repeated headings, tiles
 * must be dated anew before they are sorted again.
 */
#include "App/FilterStudio/StudioDates.h"

#include <algorithm>
#include <limits>

namespace sarnik
{

namespace
{
bool inYearRange (std::int64_t year)
{
    // The upper end moves with the local clock: next year still passes, the year after it does
    // not.
    return year >= 1950 && year <= juce::Time::getCurrentTime().getYear() + 1;
}

ProjectDate dateAt (std::int64_t ms, std::int32_t kind)
{
    const juce::Time time (ms);
    ProjectDate date;
    date.kind = kind;
    date.dateMs = ms;
    date.year = time.getYear();
    // juce::Time counts months from 0, while ProjectDate keeps 0 for "only a year".
    date.month = time.getMonth() + 1;
    date.fromFileDate = kind == 1;
    date.known = inYearRange (date.year);
    return date;
}

/** The date one project gives; unknown when it gives none in the year range. */
ProjectDate candidateOf (const ProjectInfoRow& row)
{
    // A year outside the range does not make the project undated; the dates of its file are tried
    // next.
    if (row.userYear.has_value() && inYearRange (*row.userYear))
    {
        ProjectDate date;
        date.kind = 2;
        date.year = (std::int32_t) *row.userYear;
        // One millisecond before local New Year, so 2020 by hand lies after all of 2019 and before
        // anything dated in 2020. With month left at 0 the texts show the year alone.
        date.dateMs = juce::Time (date.year, 0, 1, 0, 0, 0, 0, true).toMilliseconds() - 1;
        date.known = true;
        return date;
    }
    // The largest count of seconds that can be multiplied by 1000 without overflowing 64 bits.
    constexpr std::int64_t largestSeconds = std::numeric_limits<std::int64_t>::max() / 1000;
    if (row.dateInFile.has_value() && *row.dateInFile >= 1 && *row.dateInFile <= largestSeconds)
        return dateAt (*row.dateInFile * 1000, 0);
    if (row.sourceModified.has_value() && *row.sourceModified > 0)
        return dateAt (*row.sourceModified, 1);
    return {};
}
} // namespace

ProjectDate projectDateOf (const std::set<std::int64_t>& projectIds, const std::vector<ProjectInfoRow>& projects,
                           bool newest)
{
    ProjectDate result;
    for (const auto id : projectIds)
    {
        // The binary search needs rows in ascending id order; an id without a row is skipped.
        const auto row = std::lower_bound (projects.begin(), projects.end(), id,
                                           [] (const ProjectInfoRow& r, std::int64_t v) { return r.id < v; });
        if (row == projects.end() || row->id != id)
            continue;
        const auto candidate = candidateOf (*row);
        if (!candidate.known)
            continue;
        // Both comparisons are strict and the set runs by ascending id, so among equal dates the
        // lowest project id wins.
        if (!result.known || (newest && candidate.dateMs > result.dateMs) || (!newest && candidate.dateMs < result.dateMs))
            result = candidate;
    }
    return result;
}

juce::String projectDateKindText (const ProjectDate& date)
{
    if (!date.known)
        return juce::translate ("No date");
    return juce::translate (date.kind == 2 ? "By hand" : date.kind == 1 ? "File" : "Project");
}

juce::String monthYearText (const ProjectDate& date)
{
    if (!date.known)
        return juce::translate ("No date");
    if (date.month == 0)
        return juce::String (date.year);
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // YEAR is filled in before MONTH, so a translated month name is never searched for a
    // placeholder. Month 3 reads months[2], "March"; the limit keeps the index inside the table.
    return juce::translate ("MONTH YEAR")
        .replace ("YEAR", juce::String (date.year))
        .replace ("MONTH", juce::translate (months[juce::jlimit (1, 12, (int) date.month) - 1]));
}

juce::String projectDateText (const ProjectDate& date)
{
    if (!date.known)
        return {};
    const char* text = date.kind == 2 ? "Year set by hand: DATE" : date.kind == 1 ? "File date: DATE" : "Project date: DATE";
    return juce::translate (text).replace ("DATE", monthYearText (date));
}

void setStudioItemDate (StudioItem& item, const std::vector<std::int64_t>& projectIds,
                        const std::vector<ProjectInfoRow>& projects, bool newest, bool apply)
{
    if (!apply)
        return;
    const auto date = projectDateOf ({projectIds.begin(), projectIds.end()}, projects, newest);
    item.chipText = projectDateKindText (date);
    item.chipAccent = date.known && date.kind == 2;
    item.tooltip = projectDateText (date);
    // Undated tiles all get 0, so sorting them falls through to their titles.
    item.dateMs = date.known ? date.dateMs : 0;
    item.dateKnown = date.known;
    item.groupHeading = monthYearText (date);
}

void sortStudioItems (std::vector<StudioItem>& items, bool newest, bool apply)
{
    if (!apply)
        return;
    std::stable_sort (items.begin(), items.end(),
                      [newest] (const StudioItem& a, const StudioItem& b)
                      {
                          // Dated tiles lead in both directions; newest only turns the order among
                          // them.
                          if (a.dateKnown != b.dateKnown)
                              return a.dateKnown;
                          if (a.dateMs != b.dateMs)
                              return newest ? a.dateMs > b.dateMs : a.dateMs < b.dateMs;
                          return a.title.compareNatural (b.title, false) < 0;
                      });
    // Headings March, March, April become March, empty, April. This works on neighbours, so it
    // must follow the sort.
    juce::String last;
    for (auto& item : items)
    {
        if (item.groupHeading == last)
            item.groupHeading.clear();
        else
            last = item.groupHeading;
    }
}

} // namespace sarnik
