/*
 * Turns the per-song extras into four cards of translated text, with labels and counts already
 * formatted as strings. The card builders read the same vector, share no state and can be called
 * alone or in another order; buildExtraCards fixes the order of the finished cards. A song without
 * the figure of a card stays out of its rows instead of counting as zero, and the value line tells
 * how many songs had something to count.
 */
#include "App/MusicDna/DnaExtraCards.h"

#include "App/MusicDna/DnaOverview.h"
#include "App/Shell/InterfaceNumbers.h"

#include <algorithm>

namespace sarnik
{

// Exactly 1 takes the singular text; 0 goes through the plural one like larger counts.
juce::String songsText (std::int64_t count)
{
    return count == 1 ? TRANS ("1 song") : interfaceCountedText (TRANS ("COUNT songs"), count);
}

// The map yields its pairs sorted by key and the stable sort keeps that order among equal counts,
// so ties come out the same on each run: a=1, b=3, c=1 gives b, a, c.
std::vector<std::pair<std::string, std::int64_t>> countsByFrequency (const std::map<std::string, std::int64_t>& counts)
{
    std::vector<std::pair<std::string, std::int64_t>> pairs (counts.begin(), counts.end());
    std::stable_sort (pairs.begin(), pairs.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

DnaExtraCard arrangementLengthCard (const std::vector<DnaSongExtras>& extras)
{
    DnaExtraCard card;
    card.title = TRANS ("Arrangement length");
    card.detailLine = TRANS ("Bars from the start to the end of the last clip, not the playing time.");
    std::vector<double> bars;
    std::int64_t buckets[4] = {};
    for (const auto& e : extras)
    {
        if (! e.arrangementBars)
            continue;
        const auto x = *e.arrangementBars;
        bars.push_back (x);
        // The upper bounds are inclusive: 32 bars land in the first bucket, 32.5 in the second,
        // 128 in the third and 128.5 in the last.
        ++buckets[x <= 32 ? 0 : x <= 64 ? 1 : x <= 128 ? 2 : 3];
    }
    // Leaves before the median, which would have no values to work on; the card then has no rows.
    if (bars.empty())
    {
        card.value = TRANS ("Not known for any song");
        return card;
    }
    // Translations must keep BARS and COUNT in capitals, as replace is case-sensitive and leaves
    // the lower-case "bars" alone. The singular text has no COUNT, so the second replace changes
    // nothing there.
    card.value = (bars.size() == 1 ? TRANS ("Median BARS bars, of 1 song with a known length")
                                   : TRANS ("Median BARS bars, of COUNT songs with a known length"))
                     .replace ("BARS", dnaNumberText (median (bars), 1))
                     .replace ("COUNT", dnaCountText ((std::int64_t) bars.size()));
    // The labels stand in the order of the bucket indexes above; a new limit has to change both.
    // Empty buckets still get a row.
    const char* const labels[] = {"up to 32 bars", "over 32 to 64 bars", "over 64 to 128 bars", "over 128 bars"};
    for (int i = 0; i < 4; ++i)
        card.rows.push_back ({juce::translate (labels[i]), songsText (buckets[i])});
    return card;
}

DnaExtraCard songStructureCard (const std::vector<DnaSongExtras>& extras)
{
    DnaExtraCard card;
    card.title = TRANS ("Song structure");
    card.detailLine = TRANS ("From markers with a section name such as intro, drop or outro. Other marker names are not used.");
    std::int64_t withMarkers = 0, withSections = 0;
    std::map<std::string, std::int64_t> sequences, parts;
    for (const auto& e : extras)
    {
        // Both totals are taken before songs of unknown order are skipped, so the sequence rows
        // can add up to less than the value line.
        withMarkers += e.hasMarkers ? 1 : 0;
        withSections += e.hasSections ? 1 : 0;
        if (! e.hasSections || e.orderUnknown)
            continue;
        // The joined text is the map key: intro, drop, outro becomes "intro - drop - outro", and
        // two songs with that sequence share one entry of 2.
        std::string sequence;
        for (std::size_t i = 0; i < e.parts.size(); ++i)
            sequence += (i > 0 ? " - " : "") + e.parts[i];
        ++sequences[sequence];
        // The set drops repeats within a song, so a song with two drops counts once for "has
        // drop".
        for (const auto& part : std::set<std::string> (e.parts.begin(), e.parts.end()))
            ++parts[part];
    }
    const auto sectionsText = withSections == 1 ? (withMarkers == 1 ? TRANS ("Section names in 1 song, markers in 1 song")
                                                                    : TRANS ("Section names in 1 song, markers in ALL songs"))
                                                : (withMarkers == 1 ? TRANS ("Section names in COUNT songs, markers in 1 song")
                                                                    : TRANS ("Section names in COUNT songs, markers in ALL songs"));
    card.value = sectionsText.replace ("COUNT", dnaCountText (withSections))
                     .replace ("ALL", dnaCountText (withMarkers));
    // Sequences stop at the five most frequent; the part rows below have no limit.
    const auto ordered = countsByFrequency (sequences);
    for (std::size_t i = 0; i < ordered.size() && i < 5; ++i)
        card.rows.push_back ({dnaText (ordered[i].first), songsText (ordered[i].second)});
    for (const auto& [part, count] : countsByFrequency (parts))
        card.rows.push_back ({TRANS ("has WORD").replace ("WORD", dnaText (part)), songsText (count)});
    return card;
}

DnaExtraCard instrumentTypesCard (const std::vector<DnaSongExtras>& extras)
{
    DnaExtraCard card;
    card.title = TRANS ("Detected instrument types");
    card.detailLine = TRANS ("Detected from clip, track and folder names and from the notes. A missing type does not mean it is not used.");
    std::map<std::string, std::int64_t> labels;
    std::int64_t songs = 0;
    for (const auto& e : extras)
    {
        songs += e.instrumentTypes.empty() ? 0 : 1;
        // A song adds one to each of its labels, so the rows together can exceed the number of
        // songs in the value line.
        for (const auto& label : e.instrumentTypes)
            ++labels[label];
    }
    card.value = songs == 1 ? TRANS ("Detected in 1 song") : TRANS ("Detected in COUNT songs").replace ("COUNT", dnaCountText (songs));
    for (const auto& [label, count] : countsByFrequency (labels))
        card.rows.push_back ({dnaText (label), songsText (count)});
    return card;
}

DnaExtraCard trackTypesCard (const std::vector<DnaSongExtras>& extras)
{
    DnaExtraCard card;
    card.title = TRANS ("Track types");
    card.detailLine = TRANS ("As the DAW saved them. Mixed tracks, groups and automation are not counted.");
    std::int64_t noteOnly = 0, audioOnly = 0, both = 0;
    for (const auto& e : extras)
    {
        // A song with neither kind of track matches no branch and drops out, so the three rows add
        // up to the total in the value line.
        if (e.noteTracks > 0 && e.audioTracks <= 0)
            ++noteOnly;
        else if (e.noteTracks <= 0 && e.audioTracks > 0)
            ++audioOnly;
        else if (e.noteTracks > 0 && e.audioTracks > 0)
            ++both;
    }
    const auto withTracks = noteOnly + audioOnly + both;
    card.value = withTracks == 1 ? TRANS ("Of 1 song with note or audio tracks")
                                 : TRANS ("Of COUNT songs with note or audio tracks").replace ("COUNT", dnaCountText (withTracks));
    card.rows.push_back ({TRANS ("only note tracks"), songsText (noteOnly)});
    card.rows.push_back ({TRANS ("only audio tracks"), songsText (audioOnly)});
    card.rows.push_back ({TRANS ("note and audio tracks"), songsText (both)});
    return card;
}

std::vector<DnaExtraCard> buildExtraCards (const std::vector<DnaSongExtras>& extras)
{
    return {arrangementLengthCard (extras), songStructureCard (extras), instrumentTypesCard (extras), trackTypesCard (extras)};
}

} // namespace sarnik
