/*
 * Walks the playlist placements in order and collects their clips in a map from channel to lane,
 * so one placement adds a clip to each channel its pattern has notes for. Placements that cannot
 * be used are tallied or charged to the budget and skipped, while a time that cannot be written
 * ends the whole conversion. Audio clips join the lanes after the note clips, and only then are
 * the findings and the "Clips" elements written.
 */
#include "Core/Readers/FlStudio/FlPlaylist.h"

#include "Core/Readers/FlStudio/FlConversionIds.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace sarnik
{

std::vector<XmlNode> convertFlPlaylist (const FlpProject& project, std::int32_t ppq,
                                        std::vector<FlAudioClip> audioClips, std::vector<ImportFinding>& findings,
                                        std::string& error, FlNoteBudget* budget, FlBeatsTexts* beats)
{
    FlBeatsTexts ownBeats (ppq);
    // A caller's cache must be made for the same ppq, because the clip times below use ppq
    // directly while the note times come from the cache.
    auto& times = beats != nullptr ? *beats : ownBeats;
    // The first pattern of each number, and its notes by channel, found once.
    std::unordered_map<std::int32_t, std::size_t> patternOf;
    // emplace keeps the existing entry, so of two patterns with the same number the first wins.
    for (std::size_t i = 0; i < project.patterns.size(); ++i)
        patternOf.emplace (project.patterns[i].number, i);
    // Keyed by the index in project.patterns and filled at a pattern's first placement; later
    // placements reuse the grouping.
    std::map<std::size_t, FlPatternChannels> grouped;

    std::map<std::int32_t, std::vector<XmlNode>> lanes;
    ReasonTally skipped;
    for (std::size_t itemIndex = 0; itemIndex < project.patternItems.size(); ++itemIndex)
    {
        const auto& item = project.patternItems[itemIndex];
        const auto found = patternOf.find (item.pattern);
        if (found == patternOf.end())
        {
            tallyReason (skipped, "kein solches Muster");
            continue;
        }
        const auto& pattern = project.patterns[found->second];
        if (pattern.notes.empty())
        {
            tallyReason (skipped, "Muster ohne Noten");
            continue;
        }
        const auto time = flBeatsText (item.position, ppq);
        const auto duration = flBeatsText (item.length, ppq);
        if (!time.has_value() || !duration.has_value())
        {
            error = "Playlist-Eintrag " + std::to_string (itemIndex) + ": Zeit oder Dauer nicht schreibbar";
            return {};
        }
        // The notes of all channels are taken at once, so a placement is written whole or not at
        // all. A smaller one may still fit later: with 100 left, 150 notes are skipped, then 80
        // are taken.
        if (budget != nullptr && !budget->take (pattern.notes.size()))
        {
            ++budget->itemsLeftOut;
            continue;
        }

        auto group = grouped.find (found->second);
        if (group == grouped.end())
            group = grouped.emplace (found->second, groupFlPattern (pattern)).first;
        const auto& channels = group->second;
        for (std::size_t c = 0; c < channels.channels.size(); ++c)
        {
            const auto channel = channels.channels[c];
            XmlAttributes attributes{{"time", *time}, {"duration", *duration}};
            if (!pattern.name.empty())
                attributes.emplace_back ("name", pattern.name);
            if (item.muted)
                attributes.emplace_back ("enable", "false");
            auto clip = makeXmlNode ("Clip", std::move (attributes), {});
            // The placement index keeps the ids apart when a pattern is placed more than once:
            // item 4 on channel 2 gives "fl_arr_notes_4_2".
            auto notes = convertFlPatternNotes (
                pattern, channels.notes[c], times,
                "fl_arr_notes_" + std::to_string (itemIndex) + "_" + std::to_string (channel), error);
            // The clips built so far are dropped and no finding is added, but notes already taken
            // from the budget stay taken.
            if (!notes.has_value())
                return {};
            addPatternClipContent (clip, std::move (*notes), project, pattern, channel, ppq,
                                   &channels.pointsOf (channel));
            lanes[channel].push_back (std::move (clip));
        }
    }

    // Indexing creates the lane for a channel that has audio clips but no notes.
    for (auto& [channel, clip] : audioClips)
        lanes[channel].push_back (std::move (clip));

    // Placements skipped for the budget are not among these; they are counted in itemsLeftOut
    // alone.
    for (const auto& [reason, count] : skipped)
        findings.push_back ({"playlist_zeigt_ins_leere", reason + ": " + std::to_string (count) + " Eintraege", count});

    std::vector<XmlNode> clips;
    clips.reserve (lanes.size());
    for (auto& [channel, list] : lanes)
        clips.push_back (makeXmlNode ("Clips", {{"track", flTrackId (channel)}}, std::move (list)));
    return clips;
}

} // namespace sarnik
