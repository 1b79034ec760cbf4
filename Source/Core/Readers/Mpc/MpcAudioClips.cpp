/*
 * Builds one "Clip" node per audio region and gathers in the context what the import must report
 * afterwards. A region's sample name is matched to a listed file, the joined path is looked up
 * through the cache, and the header then decides whether the clip gets an "Audio" child and a
 * duration. The context is shared between calls, so its counts and references grow with each clip
 * made, and reportMpcAudioFindings gives full counts only after the last of them.
 */
#include "Core/Readers/Mpc/MpcAudioClips.h"

#include "Core/Formats/NumberText.h"

#include <cmath>

namespace sarnik
{

// The file list is kept by reference and must outlive the context; folder and lookup are moved in.
MpcAudioClipContext::MpcAudioClipContext (const std::vector<std::string>& files, std::string sampleFolder,
                                          MpcSampleLookup lookup)
    : sampleFiles (files), folder (std::move (sampleFolder)), resolver (std::move (lookup))
{
}

XmlNode makeMpcAudioClip (MpcAudioClipContext& context, const MpcAudioEvent& event, double offsetBeats,
                          std::int32_t division, std::optional<double> tempo, const std::string& trackId,
                          const std::string& slotId)
{
    // Ticks become beats: time 960 at division 960 with an offset of 4 gives "5".
    const auto timeText = formatPlainAttributeNumber ((double)event.time / division + offsetBeats);
    auto clip = makeXmlNode ("Clip", {{"time", timeText}, {"contentTimeUnit", "seconds"}, {"name", event.sampleName}},
                             {});

    const std::string* listed = nullptr;
    int matches = 0;
    for (const auto& path : context.sampleFiles)
        if (mpcFileStem (path) == event.sampleName)
        {
            listed = &path;
            ++matches;
        }
    // Exactly one listed file may carry the name. With two of the same stem in different folders
    // the choice would be a guess, so the clip stays without a source, as it does when no lookup
    // was given.
    if (matches != 1 || !context.resolver)
    {
        ++context.noSourceCount;
        ++context.unknownLengthCount;
        return clip;
    }

    const auto joined = joinSamplePath (*listed, context.folder);
    auto cached = context.cache.find (joined);
    if (cached == context.cache.end())
    {
        // The lookup may rewrite the path it is handed, so the cache is keyed by the joined path
        // and the path found is kept in the answer. Later clips of the same sample get both
        // without asking again.
        MpcSampleAnswer asked{joined, {}};
        asked.lookup = context.resolver (asked.path);
        cached = context.cache.emplace (joined, std::move (asked)).first;
    }
    const auto& path = cached->second.path;
    const auto& answer = cached->second.lookup;
    // Added for each clip and not once per path, because the reference says where the sample is
    // used: the slot in a scene, or the track and time in the arrangement.
    if (!answer.fileExists)
        context.references.push_back ({path, slotId.empty() ? trackId : std::string(),
                                       slotId.empty() ? timeText : std::string(), slotId, *listed});
    // Also keeps the sample rate from being zero in the divisions below.
    if (!answer.fileExists || !answer.header.has_value() || answer.header->sampleRate < 1 ||
        answer.header->frames < 1 || answer.header->channels < 1)
    {
        ++context.noSourceCount;
        ++context.unknownLengthCount;
        return clip;
    }

    const auto& header = *answer.header;
    const double rate = (double)header.sampleRate;
    bool trusted = tempo.has_value() && event.lengthTicks.has_value() && event.sampleStart.has_value() &&
                   event.sampleEnd.has_value() && *event.sampleEnd > *event.sampleStart &&
                   *event.sampleEnd <= header.frames;
    if (trusted)
    {
        // The region's frames expressed in ticks: 44100 frames at 44100 Hz, 120 BPM and division
        // 960 are 1 s, 2 beats, 1920 ticks. A stored length from 1918 to 1922 then agrees, which
        // leaves room for rounding.
        const double ticks = (double)(*event.sampleEnd - *event.sampleStart) / rate * *tempo / 60.0 * division;
        trusted = std::abs (ticks - (double)*event.lengthTicks) <= 2.0;
    }
    if (trusted)
    {
        // Inserted at index 1 so that it follows "time". It is in beats, while "playStart" is in
        // seconds: frame 22050 at 44100 Hz gives 0.5.
        clip.attributes.insert (clip.attributes.begin() + 1,
                                {"duration", formatPlainAttributeNumber ((double)*event.lengthTicks / division)});
        if (*event.sampleStart != 0)
            clip.attributes.push_back ({"playStart", formatPlainAttributeNumber ((double)*event.sampleStart / rate)});
    }
    else
        ++context.unknownLengthCount;

    std::vector<XmlNode> file;
    file.push_back (makeXmlNode ("File", {{"path", path}, {"external", "true"}}, {}));
    // This duration is that of the whole file in seconds, so it is written even when the clip's
    // own length is unknown.
    clip.children.push_back (makeXmlNode ("Audio",
                                          {{"duration", formatPlainAttributeNumber ((double)header.frames / rate)},
                                           {"sampleRate", std::to_string (header.sampleRate)},
                                           {"channels", std::to_string (header.channels)}},
                                          std::move (file)));
    return clip;
}

void reportMpcAudioFindings (const MpcAudioClipContext& context, std::vector<ImportFinding>& findings)
{
    // A clip without a source was counted as one of unknown length too, so it appears in both
    // findings.
    if (context.noSourceCount > 0)
        findings.push_back ({"mpc_audio_ohne_tonquelle", std::to_string (context.noSourceCount) + " Audio-Clips",
                             context.noSourceCount});
    if (context.unknownLengthCount > 0)
        findings.push_back ({"mpc_audioclip_laenge_unbekannt",
                             std::to_string (context.unknownLengthCount) + " Audio-Clips", context.unknownLengthCount});
}

std::string mpcFileStem (const std::string& path)
{
    // With no separator the whole path is the name. "Drums/Kick.01.wav" gives "Kick.01", and a
    // name without a dot is kept whole.
    const auto slash = path.find_last_of ("/\\");
    auto name = slash == std::string::npos ? path : path.substr (slash + 1);
    if (const auto dot = name.rfind ('.'); dot != std::string::npos)
        name.resize (dot);
    return name;
}

std::string joinSamplePath (const std::string& relative, const std::string& folder)
{
    auto path = relative;
    // Separators are changed first so that a leading ".\" is recognised as "./" as well:
    // ".\Loops\Kick.wav" below "P" becomes "P/Loops/Kick.wav".
    for (auto& c : path)
        if (c == '\\')
            c = '/';
    if (path.compare (0, 2, "./") == 0)
        path.erase (0, 2);
    return folder + "/" + path;
}

} // namespace sarnik
