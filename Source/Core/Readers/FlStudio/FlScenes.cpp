/*
 * Splits patterns into per-channel notes and builds scenes from those that the playlist does not
 * place. groupFlPattern walks a pattern once and yields index lists; convertFlPatternNotes turns
 * one such list into a "Notes" element, and addPatternClipContent puts that into a clip together
 * with the channel's curves. The playlist conversion uses the same three steps. A note time
 * without text makes the conversion fail as a whole, whereas an unwritable pattern length or
 * velocity merely leaves out its attribute.
 */
#include "Core/Readers/FlStudio/FlScenes.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"
#include "Core/Readers/FlStudio/FlCurves.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_set>

namespace sarnik
{
namespace
{
/** vel and rel: 0 to 128 (128 written like 127); nothing above or below. */
const std::optional<std::string>& velocityText (std::int32_t velocity)
{
    // Built once at first use, so that each note gets a reference instead of formatting its number
    // again. The array has 129 entries because index 128 is valid and holds the text of 127.
    static const auto texts = []
    {
        std::array<std::optional<std::string>, 129> all;
        for (std::int32_t v = 0; v <= 128; ++v)
            all[(std::size_t)v] = midiValueText (std::min (v, 127));
        return all;
    }();
    static const std::optional<std::string> none;
    // The cast makes negative values large, so they fall outside the table as well.
    return (std::uint32_t)velocity <= 128 ? texts[(std::size_t)velocity] : none;
}
/** The decimal text of a key, 0 to 255 as the records hold them. */
const std::string& keyText (std::int32_t key)
{
    static const auto texts = []
    {
        std::array<std::string, 256> all;
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] = std::to_string (k);
        return all;
    }();
    // Holds a key outside the table. The returned reference is good only until the next such call
    // on the same thread, so callers must copy the text before asking for another key.
    static thread_local std::string other;
    if (key >= 0 && key < 256)
        return texts[(std::size_t)key];
    other = std::to_string (key);
    return other;
}

/** FL's length of a pattern: its notes' end rounded up to whole bars of the
    project's metre (4/4 when it has none); none when it cannot be written. */
std::optional<std::string> patternLengthText (const FlpProject& project, const FlpPattern& pattern, std::int32_t ppq)
{
    // Each part of the metre falls back to 4 on its own, and the 64-bit type keeps the product
    // below from overflowing for ordinary metres.
    const std::int64_t numerator = project.numerator.value_or (4);
    const std::int64_t denominator = project.denominator.value_or (4);
    if (ppq <= 0 || numerator < 1 || denominator < 1)
        return std::nullopt;
    // The latest end counts, not the end of the last note in the list; the sum is made in 64 bits
    // so that a late position plus a long length cannot wrap.
    std::uint64_t end = 0;
    for (const auto& note : pattern.notes)
        end = std::max (end, (std::uint64_t)note.position + note.length);
    // Ticks per bar: with ppq 96, 4/4 gives 96 * 4 * 4 / 4 = 384 and 3/4 gives 288. The lower
    // limit of 1 matters when the integer division yields 0, as the result is a divisor in the
    // next step.
    const auto bar = std::max<std::int64_t> (1, (std::int64_t)ppq * 4 * numerator / denominator);
    // Adding bar - 1 rounds up: an end at 400 with bars of 384 gives 783 / 384 = 2 bars, an end at
    // exactly 384 stays at 1. Notes that end at tick 0 still get one bar.
    const auto bars = std::max<std::uint64_t> (1, (end + (std::uint64_t)bar - 1) / (std::uint64_t)bar);
    const auto ticks = bars * (std::uint64_t)bar;
    // The check must come before the cast below, which would silently cut a larger value down to
    // 32 bits.
    if (ticks > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return flBeatsText ((std::uint32_t)ticks, ppq);
}
} // namespace

const std::vector<std::uint32_t>& FlPatternChannels::pointsOf (std::int32_t channel) const
{
    // Static, because the function returns a reference that has to outlive the call.
    static const std::vector<std::uint32_t> none;
    // Point channels are unsigned; without this test a negative channel would be cast to a large
    // number and could match a wrong key.
    if (channel < 0)
        return none;
    const auto found = curvePoints.find ((std::uint32_t)channel);
    return found != curvePoints.end() ? found->second : none;
}

FlPatternChannels groupFlPattern (const FlpPattern& pattern)
{
    FlPatternChannels grouped;
    std::map<std::int32_t, std::vector<std::uint32_t>> byChannel;
    // Indexes are appended in list order, while the map sorts the channels; both orders carry over
    // into the result.
    for (std::uint32_t i = 0; i < (std::uint32_t)pattern.notes.size(); ++i)
        byChannel[pattern.notes[i].channel].push_back (i);
    for (auto& [channel, indexes] : byChannel)
    {
        // These two pushes belong together: entry c of `notes` holds the notes of entry c of
        // `channels`, and callers read both with one index.
        grouped.channels.push_back (channel);
        grouped.notes.push_back (std::move (indexes));
    }
    // Points are grouped by their own channel, whether or not that channel has notes.
    for (std::uint32_t i = 0; i < (std::uint32_t)pattern.curvePoints.size(); ++i)
        grouped.curvePoints[pattern.curvePoints[i].channel].push_back (i);
    return grouped;
}

std::vector<std::int32_t> patternNoteChannels (const FlpPattern& pattern)
{
    std::vector<std::int32_t> channels;
    for (const auto& note : pattern.notes)
        channels.push_back (note.channel);
    // std::unique removes only neighbouring duplicates, so the sort has to come first.
    std::sort (channels.begin(), channels.end());
    channels.erase (std::unique (channels.begin(), channels.end()), channels.end());
    return channels;
}

std::optional<XmlNode> convertFlPatternNotes (const FlpPattern& pattern, const std::vector<std::uint32_t>& noteIndexes,
                                              FlBeatsTexts& beats, const std::string& notesId, std::string& error)
{
    // The element of every note is built in its place, from names made once:
    // a large project writes hundreds of thousands of them.
    static const std::string noteName = "Note", timeName = "time", durationName = "duration",
                             channelName = "channel", keyName = "key", velName = "vel", relName = "rel", zero = "0";
    XmlNode element;
    element.name = "Notes";
    element.attributes.emplace_back ("id", notesId);
    auto& notes = element.children;
    notes.reserve (noteIndexes.size());
    // The indexes are used unchecked and must come from this same pattern, as those from
    // groupFlPattern do.
    for (const auto index : noteIndexes)
    {
        const auto& note = pattern.notes[index];
        const auto& time = beats (note.position);
        const auto& duration = beats (note.length);
        // One note without a writable time gives up the whole element; the note is not skipped,
        // and the error names the pattern.
        if (!time.has_value() || !duration.has_value())
        {
            error = "Muster " + std::to_string (pattern.number) + ": Zeit oder Dauer nicht schreibbar";
            return std::nullopt;
        }
        auto& node = notes.emplace_back();
        node.name = noteName;
        auto& attributes = node.attributes;
        // Six is the most a note can get: four that are always written, plus vel and rel.
        attributes.reserve (6);
        attributes.emplace_back (timeName, *time);
        attributes.emplace_back (durationName, *duration);
        // The FL channel is not lost here: the callers put the clip under the track of that
        // channel.
        attributes.emplace_back (channelName, zero);
        attributes.emplace_back (keyName, keyText (note.key));
        // A velocity outside 0 to 128 drops the attribute but keeps the note; the same goes for
        // the release velocity.
        if (const auto& vel = velocityText (note.velocity))
            attributes.emplace_back (velName, *vel);
        if (note.releaseVelocity.has_value())
            if (const auto& rel = velocityText (*note.releaseVelocity))
                attributes.emplace_back (relName, *rel);
    }
    return element;
}

std::optional<XmlNode> convertFlPatternNotes (const FlpPattern& pattern, std::int32_t channel, std::int32_t ppq,
                                              const std::string& notesId, std::string& error)
{
    // Scans all notes and makes a new cache on every call. To convert several channels of a
    // pattern, group it once and use the overload that takes indexes.
    std::vector<std::uint32_t> indexes;
    for (std::uint32_t i = 0; i < (std::uint32_t)pattern.notes.size(); ++i)
        if (pattern.notes[i].channel == channel)
            indexes.push_back (i);
    FlBeatsTexts beats (ppq);
    return convertFlPatternNotes (pattern, indexes, beats, notesId, error);
}

void addPatternClipContent (XmlNode& clip, XmlNode notes, const FlpProject& project, const FlpPattern& pattern,
                            std::int32_t channel, std::int32_t ppq, const std::vector<std::uint32_t>* pointIndexes)
{
    auto curves = buildFlChannelCurves (project, pattern, channel, ppq, pointIndexes);
    // Without curves the notes go straight into the clip, with no "Lanes" element around them.
    if (curves.empty())
    {
        clip.children.push_back (std::move (notes));
        return;
    }
    // The notes come first, then the curves in the order buildFlChannelCurves returns them.
    std::vector<XmlNode> lanes;
    lanes.reserve (curves.size() + 1);
    lanes.push_back (std::move (notes));
    for (auto& curve : curves)
        lanes.push_back (std::move (curve));
    clip.children.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
}

std::vector<XmlNode> convertFlScenes (const FlpProject& project, std::int32_t ppq, std::string& error,
                                      FlNoteBudget* budget, FlBeatsTexts* beats)
{
    FlBeatsTexts ownBeats (ppq);
    auto& times = beats != nullptr ? *beats : ownBeats;
    // Placement is looked up by pattern number, and muted placements count too, since the item's
    // muted flag is not asked.
    std::unordered_set<std::int32_t> placed;
    for (const auto& item : project.patternItems)
        placed.insert (item.pattern);
    std::vector<XmlNode> scenes;
    for (const auto& pattern : project.patterns)
    {
        if (pattern.notes.empty() || placed.count (pattern.number) != 0)
            continue;
        // Taken for all channels of the pattern together, before any of it is built. A pattern
        // that does not fit is skipped, and later, smaller ones may still get in.
        if (budget != nullptr && !budget->take (pattern.notes.size()))
        {
            ++budget->patternsLeftOut;
            continue;
        }
        // Scene, slot and notes ids are all built from the pattern number: pattern 7 with channel
        // 2 gives "fl_scene_7", "fl_scene_7_2" and "fl_notes_7_2".
        const auto sceneId = "fl_scene_" + std::to_string (pattern.number);
        const auto grouped = groupFlPattern (pattern);
        // Computed over the notes of all channels, so every clip of the scene gets the same length
        // even where its own notes end earlier.
        const auto length = patternLengthText (project, pattern, ppq);
        const auto clipName = !pattern.name.empty() ? pattern.name : "Pattern " + std::to_string (pattern.number);
        std::vector<XmlNode> slots;
        for (std::size_t c = 0; c < grouped.channels.size(); ++c)
        {
            const auto channel = grouped.channels[c];
            const auto channelText = std::to_string (channel);
            auto notes =
                convertFlPatternNotes (pattern, grouped.notes[c], times,
                                       "fl_notes_" + std::to_string (pattern.number) + "_" + channelText, error);
            // Scenes already finished are dropped too, so on failure the caller gets an empty list
            // with the error text set.
            if (!notes.has_value())
                return {};
            // A pattern's clips carry its name, FL's "Pattern N" where it has none, and its length.
            XmlAttributes clipAttributes{{"time", "0"}};
            // A missing length is no failure; the clip is then written without a duration.
            if (length.has_value())
                clipAttributes.emplace_back ("duration", *length);
            clipAttributes.emplace_back ("name", clipName);
            auto clip = makeXmlNode ("Clip", std::move (clipAttributes), {});
            addPatternClipContent (clip, std::move (*notes), project, pattern, channel, ppq,
                                   &grouped.pointsOf (channel));
            std::vector<XmlNode> content;
            content.push_back (std::move (clip));
            slots.push_back (makeXmlNode ("ClipSlot",
                                          {{"id", sceneId + "_" + channelText}, {"track", flTrackId (channel)}},
                                          std::move (content)));
        }
        XmlAttributes attributes{{"id", sceneId}};
        // Unlike its clips, the scene gets no substitute name when the pattern has none.
        if (!pattern.name.empty())
            attributes.emplace_back ("name", pattern.name);
        std::vector<XmlNode> lanes;
        lanes.push_back (makeXmlNode ("Lanes", {}, std::move (slots)));
        scenes.push_back (makeXmlNode ("Scene", std::move (attributes), std::move (lanes)));
    }
    return scenes;
}

void reportPatternsWithoutNotes (const FlpProject& project, std::vector<ImportFinding>& findings)
{
    const auto empty = std::count_if (project.patterns.begin(), project.patterns.end(),
                                      [] (const FlpPattern& pattern) { return pattern.notes.empty(); });
    // Nothing is added when every pattern has notes, or when there are no patterns at all.
    if (empty > 0)
        findings.push_back ({"muster_ohne_noten",
                             std::to_string (empty) + " von " + std::to_string (project.patterns.size()) +
                                 " Mustern haben keine Note; sie werden keine Szene",
                             (std::int64_t)empty});
}

} // namespace sarnik
