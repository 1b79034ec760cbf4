/*
 * Links the column popups of the plugins tab to the filter state. pluginColumnFilterChoices builds
 * entries whose keys, such as "maker:" plus a name or "projects:5", come back as the key argument
 * of pickPluginColumnFilter, which changes the filters and says which ticks to redraw. KeyTest
 * reads the same keys to count the rows behind one entry, so a changed or added prefix must be
 * changed in all three places. No state is kept here: the caller owns the PluginOverviewFilters,
 * and the chips and the active columns are worked out from it afresh on each call.
 */
#include "App/PluginOverview/PluginColumnFilters.h"

#include "App/PluginOverview/PluginTypeFilter.h"
#include "App/Shell/InterfaceNumbers.h"

#include <algorithm>
#include <map>

namespace sarnik
{
namespace
{
// The order here is the order of the format entries in the popup and of the names in the format
// chip.
const char* const knownFormats[] = {"VST3", "VST2", "AU", "CLAP", "AAX"};
// These are lower bounds, not bands: a row used in 12 projects counts under 0, 2, 5 and 10. The 0
// becomes the "Any" entry.
const int projectSteps[] = {0, 2, 5, 10, 50};

// Equality is decided by compareUpperCase, while makers are compared with plain ==. A row without
// formats matches no format.
bool listsFormat (const PluginOverviewRow& row, const juce::String& format)
{
    for (const auto& f : row.formats)
        if (compareUpperCase (f, format) == 0)
            return true;
    return false;
}

// Both ends belong to the band: {2020, 2024} takes in 2020 as well as 2024.
bool inBand (int value, const std::pair<int, int>& band)
{
    return value >= band.first && value <= band.second;
}

// A band is ticked only if both ends are set and equal to its years. In 2024 a typed range of 2020
// to 2024 therefore ticks "last5", while a range with one open end ticks nothing.
bool bandTicked (const std::optional<std::int32_t>& from, const std::optional<std::int32_t>& to,
                 const std::pair<int, int>& band)
{
    return from.has_value() && to.has_value() && *from == band.first && *to == band.second;
}

// Shared by the popup entries and the projects chip, so that the same bound reads the same in
// both.
juce::String orMoreText (int count)
{
    return interfaceCountedText (TRANS ("COUNT or more"), count);
}

// An end that is not set is replaced by empty text, so its placeholder word never reaches the
// screen.
juce::String rangeText (const std::optional<std::int32_t>& from, const std::optional<std::int32_t>& to)
{
    return TRANS ("FROM to TO")
        .replace ("FROM", from ? juce::String (*from) : juce::String())
        .replace ("TO", to ? juce::String (*to) : juce::String());
}

/** Whether a row fits a choice key, before the filters and the search; the key is read once. */
class KeyTest
{
public:
    // The exact key "installed:undated" has to be tested before the prefix "installed:". Otherwise
    // "undated" would go to pluginYearBand, which takes any word it doesn't know for the oldest
    // band. A key that fits no branch keeps Kind::none and matches no row.
    KeyTest (const juce::String& key, int year)
    {
        if (key == "maker-unknown")
            kind = Kind::noMaker;
        else if (key.startsWith ("maker:"))
            kind = Kind::maker, text = key.substring (6);
        else if (key.startsWith ("format:"))
            kind = Kind::format, text = key.substring (7);
        else if (key.startsWith ("projects:"))
            kind = Kind::projects, least = key.substring (9).getIntValue();
        else if (key == "installed:undated")
            kind = Kind::undated;
        else if (key.startsWith ("newest:"))
            kind = Kind::newest, band = pluginYearBand (key.substring (7), year);
        else if (key.startsWith ("installed:"))
            kind = Kind::installed, band = pluginYearBand (key.substring (10), year);
    }

    // The known flags are checked before the years, because the oldest band starts at year 0 and
    // would otherwise accept a placeholder year of a row without a date.
    bool operator() (const PluginOverviewRow& row) const
    {
        switch (kind)
        {
        case Kind::noMaker:
            return row.vendor.isEmpty();
        case Kind::maker:
            return row.vendor == text;
        case Kind::format:
            return listsFormat (row, text);
        case Kind::projects:
            return row.projects >= least;
        case Kind::undated:
            return ! row.installedTimeKnown;
        case Kind::newest:
            return row.newestYearKnown && inBand (row.newestYear, band);
        case Kind::installed:
            return row.installedTimeKnown && inBand (pluginInstallYear (row.installedTime), band);
        case Kind::none:
            break;
        }
        return false;
    }

private:
    enum class Kind
    {
        none,
        noMaker,
        maker,
        format,
        projects,
        undated,
        newest,
        installed
    };
    Kind kind = Kind::none;
    // Only the member that the kind needs is filled: text for a maker or format, least for
    // projects, band for the two year kinds.
    juce::String text;
    int least = 0;
    std::pair<int, int> band;
};

// erase returns how many elements it removed, so 0 means the value was absent and has to be added.
void toggle (std::set<juce::String>& set, const juce::String& value)
{
    if (set.erase (value) == 0)
        set.insert (value);
}

// bandWords and bandLabels are paired by index, and the loop over them in
// pluginColumnFilterChoices runs to a fixed 3. The words become the end of the entry keys and must
// be ones pluginYearBand understands.
const char* const bandWords[] = {"this", "last5", "older10"};
const char* const bandLabels[] = {"This year", "Last 5 years", "Older than 10 years"};
} // namespace

// The 0 also serves as the mark for an unknown column, on which pluginColumnFilterChoices returns
// early.
int pluginColumnFacet (int column)
{
    return column >= 2 && column <= 6 ? column - 1 : 0;
}

// In 2024 "this" gives {2024, 2024}, "last5" gives {2020, 2024} and the last case gives {0, 2014}.
// The first band lies inside the second, and the years 2015 to 2019 belong to none.
std::pair<int, int> pluginYearBand (const juce::String& word, int year)
{
    if (word == "this")
        return {year, year};
    if (word == "last5")
        return {year - 4, year};
    return {0, year - 10};
}

// The year depends on the computer's time zone, so an install close to midnight on New Year's Eve
// can fall into different years on different machines.
int pluginInstallYear (std::int64_t millis)
{
    return juce::Time (millis).getYear();
}

// Takes the facet, not the column; with pluginColumnFacet of the column it applies the same
// conditions as pluginColumnFilterChoices. The search is tested for being empty first, since
// calling an empty std::function throws.
int countPluginColumnFilterEntry (const std::vector<PluginOverviewRow>& rows, const PluginOverviewFilters& filters,
                                  int facet, const juce::String& key, int year, const PluginRowTest& search)
{
    const KeyTest fits (key, year);
    int count = 0;
    for (const auto& row : rows)
        if (fits (row) && filters.matches (row, facet) && (! search || search (row)))
            ++count;
    return count;
}

// The rows are filtered once, with the column's own facet left out, and every entry is then
// tallied from that list. This is why picking one maker does not bring the counts of the other
// makers down to 0.
PluginColumnFilterChoices pluginColumnFilterChoices (int column, const std::vector<PluginOverviewRow>& rows,
                                                     const PluginOverviewFilters& filters,
                                                     const PluginRowTest& search, int year)
{
    PluginColumnFilterChoices result;
    const int facet = pluginColumnFacet (column);
    if (facet == 0)
        return result;

    // The pointers refer to elements of rows and are used only during this call; the result holds
    // none of them.
    std::vector<const PluginOverviewRow*> counted;
    counted.reserve (rows.size());
    for (const auto& row : rows)
        if (filters.matches (row, facet) && (! search || search (row)))
            counted.push_back (&row);

    auto& entries = result.entries;
    if (column == 2)
    {
        result.title = TRANS ("Maker");
        result.searchMode = true;
        std::map<juce::String, int> makers;
        int unknown = 0;
        for (const auto* row : counted)
        {
            if (row->vendor.isEmpty())
                ++unknown;
            else
                ++makers[row->vendor];
        }
        // A picked maker must stay in the list even if no counted row has it, or the user could
        // not untick it. emplace leaves an existing count alone, so a picked maker with 3 rows
        // keeps its 3 and only an absent one gets 0.
        for (const auto& picked : filters.makers)
            makers.emplace (picked, 0);
        for (const auto& [name, count] : makers)
            entries.push_back ({"maker:" + name, name, count, filters.makers.count (name) > 0});
        // The highest count comes first, and equal counts are ordered by name.
        std::stable_sort (entries.begin(), entries.end(),
                          [] (const PluginColumnFilterEntry& a, const PluginColumnFilterEntry& b) {
                              if (a.count != b.count)
                                  return a.count > b.count;
                              return compareUpperCase (a.label, b.label) < 0;
                          });
        // Added after the sort so that it stays at the end whatever its count, and it is offered
        // even at 0.
        entries.push_back ({"maker-unknown", TRANS ("Maker not known"), unknown, filters.unknownMaker});
    }
    else if (column == 3)
    {
        result.title = TRANS ("Format");
        for (const char* format : knownFormats)
        {
            int count = 0;
            for (const auto* row : counted)
                if (listsFormat (*row, format))
                    ++count;
            const bool picked = filters.formats.count (format) > 0;
            // A format without rows is left out unless it is picked, because its entry is needed
            // to take the pick back.
            if (count > 0 || picked)
                entries.push_back ({juce::String ("format:") + format, format, count, picked});
        }
    }
    else if (column == 4)
    {
        result.title = TRANS ("Used in projects");
        for (int step : projectSteps)
        {
            int count = 0;
            for (const auto* row : counted)
                if (row->projects >= step)
                    ++count;
            // The tick needs an exact match: a stored minimum of 3 would tick none of the steps.
            entries.push_back ({"projects:" + juce::String (step), step == 0 ? TRANS ("Any") : orMoreText (step),
                                count, step == filters.minimumProjects});
        }
    }
    else
    {
        // Only columns 5 and 6 get here, since the others were handled above or returned early
        // with facet 0.
        const bool newest = column == 5;
        result.title = newest ? TRANS ("Newest project") : TRANS ("Installed on");
        result.yearMode = true;
        const juce::String prefix = newest ? "newest:" : "installed:";
        for (int i = 0; i < 3; ++i)
        {
            const auto band = pluginYearBand (bandWords[i], year);
            int count = 0;
            for (const auto* row : counted)
            {
                if (newest ? (row->newestYearKnown && inBand (row->newestYear, band))
                           : (row->installedTimeKnown && inBand (pluginInstallYear (row->installedTime), band)))
                    ++count;
            }
            // The tick is derived from the stored years, so a typed range that equals a band ticks
            // it as well.
            const bool ticked = newest ? bandTicked (filters.newestFrom, filters.newestTo, band)
                                       : bandTicked (filters.installedFrom, filters.installedTo, band);
            entries.push_back ({prefix + bandWords[i], TRANS (bandLabels[i]), count, ticked});
        }
        // Rows without an install time fall into no band, so they get an entry of their own, which
        // can be ticked beside a band or a typed range.
        if (! newest)
        {
            int undated = 0;
            for (const auto* row : counted)
                if (! row->installedTimeKnown)
                    ++undated;
            entries.push_back (
                {"installed:undated", TRANS ("No date (not installed)"), undated, filters.installedWithoutDate});
        }
    }
    return result;
}

// The column matters only for "__clear__"; for other keys the prefix alone chooses the filter.
// Makers, formats and the undated entry toggle and report just their own tick. Project steps and
// year bands replace the earlier choice, so they ask for all ticks to be cleared before the new
// one is set. An unknown key changes nothing and returns no ticks.
PluginColumnFilterChecks pickPluginColumnFilter (PluginOverviewFilters& filters, int column,
                                                 const juce::String& key, int year)
{
    PluginColumnFilterChecks ticks;
    if (key == "__clear__")
    {
        ticks.clearAll = true;
        switch (column)
        {
        case 2:
            filters.makers.clear();
            filters.unknownMaker = false;
            break;
        case 3:
            filters.formats.clear();
            break;
        case 4:
            filters.minimumProjects = 0;
            break;
        case 5:
            filters.newestFrom.reset();
            filters.newestTo.reset();
            break;
        case 6:
            filters.installedFrom.reset();
            filters.installedTo.reset();
            filters.installedWithoutDate = false;
            break;
        default:
            break;
        }
    }
    else if (key == "maker-unknown")
    {
        filters.unknownMaker = ! filters.unknownMaker;
        ticks.checks.push_back ({key, filters.unknownMaker});
    }
    else if (key.startsWith ("maker:"))
    {
        // Only the prefix is cut off, so a maker name that itself contains a colon stays whole.
        const auto name = key.substring (6);
        toggle (filters.makers, name);
        ticks.checks.push_back ({key, filters.makers.count (name) > 0});
    }
    else if (key.startsWith ("format:"))
    {
        const auto format = key.substring (7);
        toggle (filters.formats, format);
        ticks.checks.push_back ({key, filters.formats.count (format) > 0});
    }
    else if (key.startsWith ("projects:"))
    {
        // A negative count would be stored but never read back.
        filters.minimumProjects = std::max (0, key.substring (9).getIntValue());
        // Only one step can be in force, so the old tick has to go first. Picking the same step
        // again keeps it, as this is no toggle.
        ticks.clearAll = true;
        ticks.checks.push_back ({key, true});
    }
    else if (key == "installed:undated")
    {
        filters.installedWithoutDate = ! filters.installedWithoutDate;
        ticks.checks.push_back ({key, filters.installedWithoutDate});
    }
    else if (key.startsWith ("newest:") || key.startsWith ("installed:"))
    {
        const bool newest = key.startsWith ("newest:");
        // The band is stored as years, not as its word. "newest:last5" picked in 2024 stores 2020
        // and 2024; in 2025 the filter still means those years, and the band is no longer ticked.
        const auto band = pluginYearBand (key.fromFirstOccurrenceOf (":", false, false), year);
        auto& from = newest ? filters.newestFrom : filters.installedFrom;
        auto& to = newest ? filters.newestTo : filters.installedTo;
        from = band.first;
        to = band.second;
        ticks.clearAll = true;
        ticks.checks.push_back ({key, true});
        // clearAll also removes the undated tick, though that filter is still in force beside the
        // band, so it is set again.
        if (! newest && filters.installedWithoutDate)
            ticks.checks.push_back ({"installed:undated", true});
    }
    return ticks;
}

// An end without a value leaves the range open on that side, and two such ends remove the range.
// The undated choice of column 6 is not touched.
PluginColumnFilterChecks setPluginColumnFilterRange (PluginOverviewFilters& filters, int column,
                                                     std::optional<int> from, std::optional<int> to)
{
    PluginColumnFilterChecks ticks;
    if (column == 5)
    {
        filters.newestFrom = from;
        filters.newestTo = to;
    }
    else if (column == 6)
    {
        filters.installedFrom = from;
        filters.installedTo = to;
    }
    else
    {
        // With clearAll still false and no checks, the popup's ticks stay as they are.
        return ticks;
    }
    ticks.clearAll = true;
    if (column == 6 && filters.installedWithoutDate)
        ticks.checks.push_back ({"installed:undated", true});
    return ticks;
}

// The keys are the ones pluginActiveFilterChips hands out, so each chip can be cleared by its own
// key. "maker" and "installed" reset their extra flag too, because one chip stands for both parts.
bool clearPluginFilter (PluginOverviewFilters& filters, const juce::String& key)
{
    if (key == "__all__")
        filters = PluginOverviewFilters();
    else if (key == "type")
        filters.type.clear();
    else if (key == "status")
        filters.statuses.clear();
    else if (key == "maker")
    {
        filters.makers.clear();
        filters.unknownMaker = false;
    }
    else if (key == "format")
        filters.formats.clear();
    else if (key == "projects")
        filters.minimumProjects = 0;
    else if (key == "newest")
    {
        filters.newestFrom.reset();
        filters.newestTo.reset();
    }
    else if (key == "installed")
    {
        filters.installedFrom.reset();
        filters.installedTo.reset();
        filters.installedWithoutDate = false;
    }
    else
        return false;
    return true;
}

std::vector<std::pair<juce::String, juce::String>> pluginActiveFilterChips (const PluginOverviewFilters& filters)
{
    std::vector<std::pair<juce::String, juce::String>> chips;
    // VALUE is filled in after the translation, so every translated text has to keep that word.
    const auto chip = [&chips] (const char* key, const char* text, const juce::String& value) {
        chips.push_back ({key, TRANS (text).replace ("VALUE", value)});
    };
    if (filters.type.isNotEmpty())
        chip ("type", "Type: VALUE", pluginTypeLabel (filters.type));
    if (! filters.statuses.empty())
    {
        // The list sets the order of the words, not the numeric order of the codes: statuses 0 and
        // 3 give "Missing, Unknown".
        static const std::pair<int, const char*> order[] = {
            {1, "Installed"}, {3, "Missing"}, {4, "Partly installed"}, {2, "Other format"}, {0, "Unknown"}};
        juce::StringArray words;
        for (const auto& [code, word] : order)
            if (filters.statuses.count (code) > 0)
                words.add (TRANS (word));
        chip ("status", "Status: VALUE", words.joinIntoString (", "));
    }
    if (! filters.makers.empty() || filters.unknownMaker)
    {
        juce::StringArray names;
        for (const auto& name : filters.makers)
            names.add (name);
        if (filters.unknownMaker)
            names.add (TRANS ("Maker not known"));
        // Up to two names are written out; from three on only their number is shown, in which the
        // unknown maker counts as one.
        chip ("maker", "Maker: VALUE",
              names.size() <= 2 ? names.joinIntoString (", ")
                                : interfaceCountedText (TRANS ("COUNT selected"), names.size()));
    }
    if (! filters.formats.empty())
    {
        juce::StringArray shown;
        for (const char* format : knownFormats)
            if (filters.formats.count (format) > 0)
                shown.add (format);
        chip ("format", "Format: VALUE", shown.joinIntoString (", "));
    }
    if (filters.minimumProjects > 0)
        chip ("projects", "Projects: VALUE", orMoreText (filters.minimumProjects));
    if (filters.newestFrom || filters.newestTo)
        chip ("newest", "Newest project: VALUE", rangeText (filters.newestFrom, filters.newestTo));
    if (filters.installedFrom || filters.installedTo || filters.installedWithoutDate)
    {
        // The range and the undated choice can both be in force, and the comma is added only then.
        const bool ranged = filters.installedFrom || filters.installedTo;
        juce::String value = ranged ? rangeText (filters.installedFrom, filters.installedTo) : juce::String();
        if (filters.installedWithoutDate)
            value += (ranged ? ", " : "") + TRANS ("No date (not installed)");
        chip ("installed", "Installed on: VALUE", value);
    }
    return chips;
}

// The conditions repeat those of pluginActiveFilterChips and must change together with them. Type
// and status have chips but no column here.
std::set<int> pluginActiveFilterColumns (const PluginOverviewFilters& filters)
{
    std::set<int> columns;
    if (! filters.makers.empty() || filters.unknownMaker)
        columns.insert (2);
    if (! filters.formats.empty())
        columns.insert (3);
    if (filters.minimumProjects > 0)
        columns.insert (4);
    if (filters.newestFrom || filters.newestTo)
        columns.insert (5);
    if (filters.installedFrom || filters.installedTo || filters.installedWithoutDate)
        columns.insert (6);
    return columns;
}

} // namespace sarnik
