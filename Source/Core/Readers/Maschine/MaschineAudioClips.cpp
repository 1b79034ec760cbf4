/*
 * Picks the audio events of pattern slots that can become clips, builds the Clip nodes for them
 * and counts what could not be placed. The constructor runs the filter over the project's slots,
 * so notRead is complete before a clip is made. makeClip raises withoutSoundSource and fills
 * sampleReferences as it goes, while besideNotes is raised by the conversion code. addFindings
 * reads these counters, so it must come after the last makeClip call.
 */
#include "Core/Readers/Maschine/MaschineAudioClips.h"

#include "Core/Formats/NumberText.h"

#include <limits>

namespace sarnik::maschine
{
namespace
{
std::string numberText (double value)
{
    // A value that cannot be formatted becomes an empty attribute instead of stopping the import.
    return formatNumberText (value, false).value_or ("");
}
} // namespace

std::vector<const AudioEventRecord*> maschinePlaceableAudioEvents (const MaschineProject& project,
                                                                   const MaschinePattern& pattern,
                                                                   const MaschineSlot& slot)
{
    std::vector<const AudioEventRecord*> events;
    if (!slot.hasNoteList)
        return events;
    const auto list = project.audioEventLists.find (slot.noteList);
    if (list == project.audioEventLists.end())
        return events;
    for (const auto& event : list->second)
    {
        // An event passes only with 0 in first and the largest 64-bit number in second; one with
        // other values ends up in notRead.
        if (event.first != 0 || event.second != std::numeric_limits<std::int64_t>::max())
            continue;
        // The start must lie inside the pattern, which keeps the remaining length in clipLength
        // above zero: in a pattern of 3840 ticks a start of 3839 passes and 3840 does not.
        if (event.start < 0 || event.start >= pattern.length)
            continue;
        // clipLength and makeClip fetch the same entry with at(), so an event that skipped this
        // test could make them throw.
        const auto file = project.audioModuleFiles.find (event.reference);
        if (file == project.audioModuleFiles.end() || file->second.owner != slot.sound || !file->second.length)
            continue;
        // The pointers lead into the project's own lists, so the project must stay alive and
        // unchanged while they are used.
        events.push_back (&event);
    }
    return events;
}

// The project is kept by reference and must outlive this object. The lookup may be empty; clips
// then carry no audio.
MaschineAudioClips::MaschineAudioClips (const MaschineProject& project, MaschineSampleLookup lookup)
    : project (project), lookup (std::move (lookup))
{
    for (const auto& pattern : project.patterns)
        for (const auto& slot : pattern.slots)
        {
            if (!slot.hasNoteList)
                continue;
            const auto list = project.audioEventLists.find (slot.noteList);
            if (list == project.audioEventLists.end())
                continue;
            // Counted per slot, because the filter depends on the pattern's length and the slot's
            // sound. A list of 5 events with 3 placeable adds 2 for each slot that names it.
            notRead += (std::int64_t)list->second.size() -
                       (std::int64_t)maschinePlaceableAudioEvents (project, pattern, slot).size();
        }
}

double MaschineAudioClips::clipLength (const AudioEventRecord& event, const MaschinePattern& pattern) const
{
    // 960 ticks make one beat. A start of 960 in a pattern of 3840 leaves 3.0 beats: a file of 2.5
    // beats gives 2.5, one of 8 beats gives 3.0.
    const auto rest = (double)(pattern.length - event.start) / 960.0;
    const auto& file = project.audioModuleFiles.at (event.reference);
    return std::min (rest, file.length.value_or (rest));
}

XmlNode MaschineAudioClips::makeClip (const AudioEventRecord& event, double time, double duration,
                                      const std::string& name, const std::string& trackId, const std::string& slotId)
{
    const auto& file = project.audioModuleFiles.at (event.reference);
    XmlAttributes attributes { { "time", numberText (time) },
                               { "duration", numberText (duration) },
                               { "contentTimeUnit", "beats" } };
    if (!name.empty())
        attributes.push_back ({ "name", name });
    std::vector<XmlNode> children;
    std::optional<AudioHeaderLookup> answer;
    if (lookup)
        answer = lookup (file.samplePath);
    // The sample rate is a divisor below, so a header with a zero in it counts as no sound source.
    const bool present = answer && answer->fileExists && answer->header && answer->header->sampleRate > 0 &&
                         answer->header->frames > 0 && answer->header->channels > 0;
    if (present)
    {
        const auto& header = *answer->header;
        const auto seconds = formatPlainAttributeNumber ((double)header.frames / (double)header.sampleRate);
        std::vector<XmlNode> warps;
        warps.push_back (makeXmlNode ("Warp", { { "time", "0" }, { "contentTime", "0" } }, {}));
        // The second warp ties the file's whole length in beats to its whole duration in seconds,
        // whatever the clip's own duration. For 4 beats and 88200 frames at 44100, beat 4 falls on
        // second 2.
        warps.push_back (makeXmlNode (
            "Warp", { { "time", formatPlainAttributeNumber (file.length.value_or (0.0)) }, { "contentTime", seconds } },
            {}));
        std::vector<XmlNode> fileNode;
        fileNode.push_back (makeXmlNode ("File", { { "path", file.samplePath }, { "external", "true" } }, {}));
        warps.push_back (makeXmlNode ("Audio",
                                      { { "duration", seconds },
                                        { "sampleRate", std::to_string (header.sampleRate) },
                                        { "channels", std::to_string (header.channels) } },
                                      std::move (fileNode)));
        children.push_back (
            makeXmlNode ("Warps", { { "timeUnit", "beats" }, { "contentTimeUnit", "seconds" } }, std::move (warps)));
    }
    else
    {
        // The clip is still returned, without children, so its place and duration survive. A clip
        // repeated in the song counts each time.
        ++withoutSoundSource;
        // A reference is noted only when the lookup answered that the file is missing. Without a
        // lookup, or with an unusable header, just the counter rises.
        if (answer && !answer->fileExists)
        {
            // A clip in a scene slot is identified by its slot id alone, a clip in the song by
            // track and time, so one of the two sets stays empty.
            const bool inSlot = !slotId.empty();
            sampleReferences.push_back ({ file.samplePath, inSlot ? "" : trackId,
                                          inSlot ? "" : formatPlainAttributeNumber (time), slotId, file.samplePath });
        }
    }
    return makeXmlNode ("Clip", std::move (attributes), std::move (children));
}

void MaschineAudioClips::addFindings (std::vector<ImportFinding>& findings) const
{
    const std::pair<const char*, std::int64_t> counts[] { { "maschine_audio_nicht_gelesen", notRead },
                                                          { "maschine_audio_ohne_tonquelle", withoutSoundSource },
                                                          { "maschine_audio_neben_noten", besideNotes } };
    for (const auto& [code, count] : counts)
        if (count > 0)
            findings.push_back ({ code, std::to_string (count) + " Audio-Clips", count });
}

} // namespace sarnik::maschine
