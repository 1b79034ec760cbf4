/*
 * Turns counted figures into the cards that open a list. Each card builder starts from listCard(),
 * fills rows through dnaListRowOfCount() or dnaDawRow(), and derives the headline from the same
 * figures, with a dash when there is nothing to show. The builders keep no state and return a card
 * together with its section; addDnaListCard() then stores both in the overview and links them by
 * index. Apart from the search for the best month nothing is ranked here, so the order of the
 * incoming figures decides what a headline names. addDnaGoToCard() builds its plugin groups and
 * stores the result in one step.
 */
#include "App/MusicDna/DnaListCards.h"

#include "App/Content/Library/DawNames.h"
#include "App/Shell/KeyDisplay.h"

namespace sarnik
{

namespace
{
// Kept untranslated, since a constant cannot follow a change of language; each use wraps it in
// TRANS, so the translation in force when the card is built applies.
const char* const noValueText = "No song has this value";

DnaCard listCard (const juce::String& title)
{
    DnaCard card;
    card.title = title;
    return card;
}

// Replaces only the card's two texts; rows and intro of the section stay as the caller left them.
void setEmpty (DnaCard& card, const juce::String& detail)
{
    card.value = "-";
    card.detailLine = detail;
}
} // namespace

// The count is kept twice, as text for display and as a number for calculations such as the
// percentage that dnaSignaturesCard() takes from its first row.
DnaListRow dnaListRowOfCount (const juce::String& label, std::int64_t count)
{
    DnaListRow row;
    row.label = label;
    row.valueText = dnaCountText (count);
    row.value = (double) count;
    return row;
}

// The label is a display name, so the raw key goes along with it; dnaDawsCard() needs the key to
// tell whether two rows mean the same DAW.
DnaListRow dnaDawRow (const std::string& dawKey, std::int64_t count)
{
    auto row = dnaListRowOfCount (dawDisplayName (dnaText (dawKey)), count);
    row.dawKey = dnaText (dawKey);
    return row;
}

// Months count from 0, so 0 is January and 11 is December. Values outside are clamped so that the
// array is not read past its ends: 12 gives December, -1 gives January.
juce::String dnaMonthName (int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return juce::translate (names[juce::jlimit (0, 11, month)]);
}

// Lists every key as a row and names the first three on the card. With counts of 5, 3, 2 and 1 the
// fourth key appears only as a row, and the intro speaks of 11 songs. The headline is simply the
// first entry, so figures.keys must arrive with the most common key in front.
DnaListCard dnaKeysCard (const DnaFigures& figures)
{
    DnaListCard result {listCard (TRANS ("Most common keys")), {}};
    std::int64_t total = 0;
    juce::StringArray firstThree;
    for (const auto& key : figures.keys)
    {
        const auto shown = keyDisplayText (dnaText (key.name));
        auto row = dnaListRowOfCount (shown, key.count);
        // Tested on the stored name and not on the shown text, so the result does not depend on
        // how keyDisplayText() writes a key.
        row.highlight = key.name.find ("minor") != std::string::npos;
        result.section.rows.push_back (row);
        total += key.count;
        if (firstThree.size() < 3)
            firstThree.add (shown + " " + dnaCountText (key.count));
    }
    if (figures.keys.empty())
        setEmpty (result.card, TRANS (noValueText));
    else
    {
        result.card.value = keyDisplayText (dnaText (figures.keys.front().name));
        result.card.detailLine = firstThree.joinIntoString (", ");
    }
    // Only a total of exactly 1 takes the singular; 0 goes through the plural wording.
    result.section.intro = total == 1 ? TRANS ("The keys of your songs, most common first. 1 song has a detected key.")
                                      : TRANS ("The keys of your songs, most common first. COUNT songs have a detected key.")
                                            .replace ("COUNT", dnaCountText (total));
    return result;
}

// Names at most three signatures and sums the rest into one row. With 4/4: 6, 3/4: 2, 6/8: 1, 5/4:
// 1 and 2 changing songs the total is 12, the rows are 6, 2, 1, Other 1 and Changes 2, and the
// headline reads "4/4 in 50 %".
DnaListCard dnaSignaturesCard (const DnaFigures& figures)
{
    DnaListCard result {listCard (TRANS ("Time signatures")), {}};
    auto& rows = result.section.rows;
    // Songs that change their signature are in the total from the start, so the percentage is a
    // share of all counted songs and not only of those with a fixed signature.
    std::int64_t total = figures.changingSignatureCount, other = 0;
    for (std::size_t i = 0; i < figures.signatures.size(); ++i)
    {
        total += figures.signatures[i].count;
        if (i < 3)
            rows.push_back (dnaListRowOfCount (dnaText (figures.signatures[i].name), figures.signatures[i].count));
        else
            other += figures.signatures[i].count;
    }
    // Both extra rows are left out at zero. A single row further down therefore means that the
    // headline already tells everything.
    if (other > 0)
        rows.push_back (dnaListRowOfCount (TRANS ("Other"), other));
    if (figures.changingSignatureCount > 0)
        rows.push_back (dnaListRowOfCount (TRANS ("Changes during the song"), figures.changingSignatureCount));

    if (total == 0)
        setEmpty (result.card, TRANS (noValueText));
    else
    {
        // A total above zero means that at least one row was added, so front() is valid. Without
        // any fixed signature that row is the one for changing songs.
        result.card.value = TRANS ("SIGNATURE in PERCENT %")
                                .replace ("SIGNATURE", rows.front().label)
                                .replace ("PERCENT", dnaNumberText (rows.front().value * 100.0 / (double) total, 0));
        if (rows.size() == 1)
            result.card.detailLine = total == 1 ? TRANS ("Of 1 song with a time signature")
                                                : TRANS ("Of COUNT songs with a time signature").replace ("COUNT", dnaCountText (total));
        else
        {
            juce::StringArray parts;
            // Starts at 1 because the first row is already in the headline.
            for (std::size_t i = 1; i < rows.size(); ++i)
                parts.add (rows[i].label + ": " + rows[i].valueText);
            result.card.detailLine = parts.joinIntoString (", ");
        }
    }
    result.section.intro = total == 1 ? TRANS ("The time signature of each song. 1 song has one.")
                                      : TRANS ("The time signature of each song. COUNT songs have one.")
                                            .replace ("COUNT", dnaCountText (total));
    // These songs are not part of the total above, so the note accounts for them separately. At
    // zero it stays empty.
    if (figures.noSignatureCount == 1)
        result.section.note = TRANS ("1 song names no time signature and is not counted.");
    else if (figures.noSignatureCount > 1)
        result.section.note = TRANS ("COUNT songs name no time signature and are not counted.")
                                  .replace ("COUNT", dnaCountText (figures.noSignatureCount));
    return result;
}

DnaListCard dnaSoundsCard (const DnaFigures& figures)
{
    DnaListCard result {listCard (TRANS ("Signature sounds")), {}};
    result.card.namesSamples = true;
    for (const auto& sound : figures.topSamples)
        result.section.rows.push_back (dnaListRowOfCount (dnaText (sound.name), sound.count));
    if (figures.topSamples.empty())
        setEmpty (result.card, TRANS ("No sample files found in your songs"));
    else
    {
        // The first entry is taken as the most used one, so topSamples must be ordered by song
        // count, highest first.
        const auto& first = figures.topSamples.front();
        result.card.value = dnaText (first.name);
        result.card.detailLine = first.count == 1 ? TRANS ("in 1 song")
                                                  : TRANS ("in COUNT songs").replace ("COUNT", dnaCountText (first.count));
    }
    result.section.intro = TRANS ("Samples you used in the most songs. Each song counts once.");
    if (figures.relativeSampleCount == 1)
        result.section.note = TRANS ("1 sample reference has no full path and is not counted.");
    else if (figures.relativeSampleCount > 1)
        result.section.note = TRANS ("COUNT sample references have no full path and are not counted.")
                                  .replace ("COUNT", dnaCountText (figures.relativeSampleCount));
    return result;
}

DnaListCard dnaVersionsCard (const DnaFigures& figures)
{
    DnaListCard result {listCard (TRANS ("Versions per song")), {}};
    if (figures.multiVersionSongs > 0)
    {
        result.card.value = dnaNumberText (figures.medianVersions, 1);
        // Either count may be one: four wordings.
        const auto days = dnaNumberText (figures.medianVersionDays, 0);
        const bool oneSong = figures.multiVersionSongs == 1;
        // Compared after rounding, because the sentence shows the rounded number: a median of 1.4
        // days prints as 1 and needs the singular, while 1.5 prints as 2.
        const bool oneDay = days == "1";
        const auto text = oneSong ? (oneDay ? TRANS ("Among 1 song with several versions: median 1 day from first to last version")
                                            : TRANS ("Among 1 song with several versions: median DAYS days from first to last version"))
                                  : (oneDay ? TRANS ("Among COUNT songs with several versions: median 1 day from first to last version")
                                            : TRANS ("Among COUNT songs with several versions: median DAYS days from first to last version"));
        // Wordings without DAYS or COUNT pass through unchanged, so one chain serves all four. The
        // match is case-sensitive, which leaves the word "days" after the placeholder alone.
        result.card.detailLine = text.replace ("DAYS", days).replace ("COUNT", dnaCountText (figures.multiVersionSongs));
    }
    else
    {
        result.card.value = "1";
        result.card.detailLine = TRANS ("Every song has one version");
    }
    // The labels must stay in step with versionBuckets, whose four entries are read by position.
    const char* const labels[] = {"1 version", "2 to 3", "4 to 9", "10 or more"};
    for (std::size_t i = 0; i < 4; ++i)
        result.section.rows.push_back (dnaListRowOfCount (juce::translate (labels[i]), figures.versionBuckets[i]));
    result.section.intro = TRANS ("How many saved versions your songs have. Many versions means you kept working on a song.");
    return result;
}

DnaListCard dnaDawsCard (const DnaFigures& figures)
{
    DnaListCard result {listCard (TRANS ("DAWs over the years")), {}};
    auto& section = result.section;
    for (const auto& daw : figures.daws)
        section.rows.push_back (dnaDawRow (daw.name, daw.count));
    // Periods and their DAW counts belong together by position; the double bound ends the loop
    // with the shorter list.
    for (std::size_t i = 0; i < figures.periods.size() && i < figures.dawsByPeriod.size(); ++i)
    {
        DnaPeriodColumn column;
        column.periodLabel = dnaPeriodDashLabel (figures.periods[i]);
        for (const auto& daw : figures.dawsByPeriod[i])
            column.segments.push_back (dnaDawRow (daw.name, daw.count));
        section.periodColumns.push_back (std::move (column));
    }

    if (section.rows.empty())
        setEmpty (result.card, TRANS (noValueText));
    else if (section.periodColumns.empty() || section.periodColumns.back().segments.empty())
    {
        // With no newest period to speak of, the headline falls back to the first DAW of the whole
        // list.
        result.card.value = section.rows.front().label;
        result.card.detailLine = TRANS ("Too few dated songs to compare periods.");
    }
    else
    {
        const auto& first = section.periodColumns.front();
        const auto& last = section.periodColumns.back();
        // The branch above has ruled out an empty last period, so front() is valid here. The first
        // period can still be empty, which is why that is tested before its front() is read.
        result.card.value = last.segments.front().label;
        if (first.segments.empty() || first.segments.front().dawKey == last.segments.front().dawKey)
            result.card.detailLine = TRANS ("Most used in every period");
        else
            result.card.detailLine = TRANS ("Most used in LAST, in FIRST it was DAW")
                                         .replace ("LAST", last.periodLabel)
                                         .replace ("FIRST", first.periodLabel)
                                         .replace ("DAW", first.segments.front().label);
    }
    section.intro = section.periodColumns.empty() ? TRANS ("Songs per DAW.")
                                                  : TRANS ("Songs per DAW. Each bar is one period, the colors are the DAWs.");
    return result;
}

DnaListCard dnaMonthsCard (const DnaFigures& figures)
{
    DnaListCard result {listCard (TRANS ("When you work")), {}};
    result.section.intro = TRANS ("Projects by the month they were last saved, all years together. Each version counts.");
    // Bunched dates are tested first and win even when hasWorkMonths is set, so copied files do
    // not produce a favourite month.
    if (figures.modifiedBunched)
    {
        setEmpty (result.card, TRANS ("File dates look copied, not saved"));
        result.section.note = TRANS ("More than half of all versions were saved within one week. That looks like a copy, so no month is shown.");
    }
    else if (figures.hasWorkMonths)
    {
        // The strict comparison keeps the earlier month on a tie: with March and May both at 9 and
        // the rest lower, best stays on March.
        std::size_t best = 0;
        for (std::size_t m = 0; m < 12; ++m)
        {
            result.section.rows.push_back (dnaListRowOfCount (dnaMonthName ((int) m), figures.workMonths[m]));
            if (figures.workMonths[m] > figures.workMonths[best])
                best = m;
        }
        result.card.value = dnaMonthName ((int) best);
        result.card.detailLine = TRANS ("Most projects last saved, all years together");
    }
    else
    {
        setEmpty (result.card, TRANS ("Too few saved projects"));
        // The 20 is only wording; hasWorkMonths carries the decision, so the text has to follow if
        // that limit changes.
        result.section.note = TRANS ("A month is shown from 20 saved versions on.");
    }
    return result;
}

// The index is the number of sections before the append, so the first list card points at 0. The
// title is copied into the section before the card is moved away. Inside this function the
// parameter hides the helper of the same name.
void addDnaListCard (DnaOverview& overview, DnaListCard listCard, std::size_t group)
{
    listCard.card.group = group;
    listCard.card.listSection = (std::int32_t) overview.listSections.size();
    listCard.section.title = listCard.card.title;
    overview.listSections.push_back (std::move (listCard.section));
    overview.cards.push_back (std::move (listCard.card));
}

void addDnaGoToCard (DnaOverview& overview, const DnaFigures& figures, const DnaGoToFigure& figure)
{
    // The title in the figure is an untranslated key: one exact text selects the instruments
    // heading, and any other title gets the effects heading.
    DnaListCard result {listCard (figure.title == "Go-to instruments" ? TRANS ("Go-to instruments") : TRANS ("Go-to effects")), {}};
    auto& card = result.card;
    card.value = figure.value.empty() ? juce::String ("-") : dnaText (figure.value);
    if (figure.groups.empty())
        card.detailLine = TRANS (noValueText);
    else
    {
        // The share is taken over the songs whose plugins could be read: 12 of 40 gives 30. The
        // test keeps a count of zero out of the division.
        const double share = figure.readableSongs > 0 ? (double) figure.topCount * 100.0 / (double) figure.readableSongs : 0.0;
        card.detailLine = TRANS ("in PERCENT % of readable songs").replace ("PERCENT", dnaNumberText (share, 0));
        if (! figure.runnersUp.empty())
        {
            juce::StringArray names;
            for (const auto& name : figure.runnersUp)
                names.add (dnaText (name));
            // The two bytes are the UTF-8 form of a middle dot, so they go through fromUTF8; the
            // plain constructor expects ASCII.
            card.detailLine += juce::String (" ") + juce::String::fromUTF8 ("\xc2\xb7") + " "
                               + TRANS ("Then NAME").replace ("NAME", names.joinIntoString (", "));
        }
    }
    card.inDescription = false;

    auto& section = result.section;
    section.intro = TRANS ("Each plugin is counted once per song.");
    // The count belongs to all go-to figures together, so each go-to card carries the same note.
    // Because the number stands at the end, one wording fits one song and several.
    if (figures.goTo.songsWithoutReadablePlugins > 0)
        section.note = TRANS ("Songs without readable plugins are not counted: COUNT")
                           .replace ("COUNT", dnaCountText (figures.goTo.songsWithoutReadablePlugins));
    for (const auto& period : figures.periods)
        section.periodLabels.add (dnaPeriodDashLabel (period));
    for (const auto& group : figure.groups)
    {
        DnaPluginGroup pluginGroup;
        pluginGroup.name = group.name == "Third-party plugins" ? TRANS ("Third-party plugins") : TRANS ("DAW devices");
        for (const auto& entry : group.entries)
        {
            DnaPluginItem item;
            item.name = dnaText (entry.text);
            item.countText = dnaCountText (entry.songs);
            item.count = (double) entry.songs;
            // The counts are bare numbers copied in their order; only their position ties them to
            // periodLabels.
            for (const auto count : entry.perPeriod)
                item.perPeriod.push_back ((double) count);
            pluginGroup.items.push_back (std::move (item));
        }
        section.pluginGroups.push_back (std::move (pluginGroup));
    }
    addDnaListCard (overview, std::move (result), 0);
}

} // namespace sarnik
