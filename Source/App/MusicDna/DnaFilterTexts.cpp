/*
 * Turns a filter and the figures computed under it into display text, panel choices and song rows;
 * each function reads its arguments and returns a new value, with no state kept between calls. One
 * function puts the filter into words, and both the joined text and the chips of the summary go
 * through it. It takes the choices as input because folder labels are worked out there, so choices
 * are built before words. Song totals for the summary are the sum of the counts in libraryDaws.
 */
#include "App/MusicDna/DnaFilterTexts.h"

#include "App/Content/Library/DawNames.h"
#include "Core/Update/Store/VersionGroupData.h"

#include <algorithm>
#include <map>

#include "Core/Readers/Common/AutosaveCopies.h"

namespace sarnik
{

// A year bound counts as soon as it is set, whatever its value, because the optional is tested and
// not the number in it.
bool dnaFilterIsOn (const DnaFilter& filter)
{
    return ! filter.daws.empty() || ! filter.folders.empty() || filter.favoritesOnly || filter.fromYear || filter.untilYear;
}

// The order is DAWs, folders, years, favorites. DAWs and folders come from sets, so they follow
// the stored keys and paths in ascending order, not the names shown. An empty filter gives an
// empty array.
juce::StringArray dnaFilterWords (const DnaFilter& filter, const DnaFilterChoices& choices, bool choiceLabels,
                                  bool folderSummary, bool capitalised)
{
    juce::StringArray words;
    for (const auto& key : filter.daws)
        words.add (dawDisplayName (dnaText (key)));

    // Six folders are still named one by one, while seven become "7 folders". A translation has to
    // keep the word COUNT, since the number is put in after translating.
    if (folderSummary && filter.folders.size() > 6)
        words.add (TRANS ("COUNT folders").replace ("COUNT", dnaCountText ((std::int64_t) filter.folders.size())));
    else
        for (const auto& folder : filter.folders)
        {
            auto name = dnaText (fileNameOf (folder));
            // Labels tell apart folders that share a last name. A choice with an empty label does
            // not replace the name, so the last part of the path stays.
            if (choiceLabels)
                for (const auto& choice : choices.folderChoices)
                    if (choice.path == dnaText (folder) && choice.label.isNotEmpty())
                    {
                        name = choice.label;
                        break;
                    }
            words.add (name);
        }

    // The case with both bounds has to come first, as the later branches look at one bound only.
    // 2019 to 2019 reads "2019", 2019 to 2021 reads "2019-2021".
    if (filter.fromYear && filter.untilYear)
        words.add (*filter.fromYear == *filter.untilYear ? juce::String (*filter.fromYear)
                                                         : juce::String (*filter.fromYear) + "-" + juce::String (*filter.untilYear));
    else if (filter.untilYear)
        words.add (TRANS ("until YEAR").replace ("YEAR", juce::String (*filter.untilYear)));
    else if (filter.fromYear)
        words.add (TRANS ("from YEAR").replace ("YEAR", juce::String (*filter.fromYear)));

    if (filter.favoritesOnly)
        words.add (capitalised ? TRANS ("Favorites only") : TRANS ("favorites only"));
    return words;
}

juce::String dnaFilterText (const DnaFilter& filter, const DnaFilterChoices& choices, bool choiceLabels,
                            bool folderSummary, bool capitalised)
{
    return dnaFilterWords (filter, choices, choiceLabels, folderSummary, capitalised).joinIntoString (", ");
}

DnaFilterChoices buildDnaFilterChoices (const DnaFigures& figures)
{
    const auto& filter = figures.filter;
    DnaFilterChoices choices;
    for (const auto& daw : figures.libraryDaws)
        choices.dawChoices.push_back ({dnaText (daw.name), (std::int32_t) daw.count, filter.daws.count (daw.name) > 0});

    // All last names are counted before any label is made, so that the first of two folders with
    // the same name gets the longer label too, not just the second.
    std::map<std::string, int> lastNames;
    for (const auto& path : figures.importFolders)
        ++lastNames[fileNameOf (path)];
    for (const auto& path : figures.importFolders)
    {
        const auto last = fileNameOf (path);
        auto label = dnaText (last);
        if (lastNames[last] > 1)
            label = dnaText (fileNameOf (versionFolderOf (path))) + "/" + label;
        // Matched by the full path, not by the last name; a folder without an entry in
        // folderSongCounts shows 0.
        std::int32_t count = 0;
        for (const auto& entry : figures.folderSongCounts)
            if (entry.name == path)
                count = (std::int32_t) entry.count;
        choices.folderChoices.push_back ({dnaText (path), label, count, filter.folders.count (path) > 0});
    }
    // A folder can still be in the filter when it is no longer an import folder. It gets a
    // selected choice with no label and a count of 0, as otherwise the filter would hold a folder
    // that the choices don't show.
    for (const auto& path : filter.folders)
        if (std::find (figures.importFolders.begin(), figures.importFolders.end(), path) == figures.importFolders.end())
            choices.folderChoices.push_back ({dnaText (path), {}, 0, true});

    for (const auto& year : figures.years)
        choices.yearChoices.push_back ({year.year, (std::int32_t) year.count});
    // A period is selected only when both bounds match it exactly: a filter of 2018 to 2021 does
    // not select a period of 2018 to 2020. Both bounds are tested for being set before they are
    // read.
    for (const auto& period : figures.libraryPeriods)
        choices.periodChoices.push_back ({period.firstYear, period.lastYear, dnaPeriodDashLabel (period),
                                          filter.fromYear && filter.untilYear && *filter.fromYear == period.firstYear
                                              && *filter.untilYear == period.lastYear});
    choices.fromYear = filter.fromYear;
    choices.untilYear = filter.untilYear;
    choices.favoritesOnly = filter.favoritesOnly;
    choices.filterOn = dnaFilterIsOn (filter);
    return choices;
}

juce::String dnaSongsFromProjectsText (std::int64_t songs, std::int64_t projects)
{
    // Whole sentences are translated for each mix of singular and plural instead of joined pieces.
    // A count of 0 takes the plural.
    const auto text = songs == 1 ? (projects == 1 ? TRANS ("All projects: 1 song from 1 project.")
                                                  : TRANS ("All projects: 1 song from PROJECTS projects."))
                                 : (projects == 1 ? TRANS ("All projects: SONGS songs from 1 project.")
                                                  : TRANS ("All projects: SONGS songs from PROJECTS projects."));
    return text.replace ("SONGS", dnaCountText (songs)).replace ("PROJECTS", dnaCountText (projects));
}

juce::String dnaFilteredSongsText (const juce::String& filterText, std::int64_t songs)
{
    // FILTER is replaced last, so a folder or DAW in the filter text whose name contains "SONGS"
    // is not changed by the count.
    return (songs == 1 ? TRANS ("Filter: FILTER. 1 song.") : TRANS ("Filter: FILTER. SONGS songs."))
        .replace ("SONGS", dnaCountText (songs))
        .replace ("FILTER", filterText);
}

DnaFilterSummary buildDnaFilterSummary (const DnaFigures& figures)
{
    std::int64_t total = 0;
    for (const auto& daw : figures.libraryDaws)
        total += daw.count;
    DnaFilterSummary summary;
    if (dnaFilterIsOn (figures.filter))
    {
        // Singular or plural follows the total, not the filtered count. The singular sentence has
        // no TOTAL, so the last replacement changes nothing there.
        summary.text = (total == 1 ? TRANS ("Only the songs of your filter: SONGS of 1 song")
                                   : TRANS ("Only the songs of your filter: SONGS of TOTAL songs"))
                           .replace ("SONGS", dnaCountText (figures.songCount))
                           .replace ("TOTAL", dnaCountText (total));
        // The chips ask for plain folder names instead of the longer labels, for the short form
        // above six folders, and for a capital in the favorites chip.
        summary.chips = dnaFilterWords (figures.filter, buildDnaFilterChoices (figures), false, true, true);
    }
    else
    {
        summary.text = dnaSongsFromProjectsText (total, figures.projectCount);
    }
    return summary;
}

std::vector<DnaSongYearRow> buildDnaSongYearRows (const DnaFigures& figures)
{
    std::vector<DnaSongYearRow> rows;
    rows.reserve (figures.songs.size());
    for (const auto& song : figures.songs)
    {
        DnaSongYearRow row;
        row.name = dnaText (song.name);
        // A file year of 0 or less means none is known and is shown as empty text.
        row.fileYearText = song.fileYear > 0 ? juce::String (song.fileYear) : juce::String();
        row.folderName = dnaText (song.folderName);
        row.sourceFormat = dnaText (song.sourceFormat);
        row.firstUid = song.versionUids.empty() ? juce::String() : dnaText (song.versionUids.front());
        for (const auto& uid : song.versionUids)
            row.versionUids.add (dnaText (uid));
        // Kinds 0 to 2 are kept; any other value, such as -1 or 7, becomes 3, so the year text
        // below depends on this line having run.
        row.yearKind = song.year.kind >= 0 && song.year.kind <= 2 ? song.year.kind : 3;
        // A song without a reliable year shows no year, only the file's.
        row.yearText = song.year.year > 0 && row.yearKind != 3 ? juce::String (song.year.year) : juce::String();
        rows.push_back (std::move (row));
    }
    return rows;
}

} // namespace sarnik
