// The audio clips of a converted REAPER project completed from the files the
// import found: the Audio element with the file, the source offset, loop and
// play rate mapped onto the clip, and one finding for every clip left without.

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperConversion.h"

#include <cstdint>
#include <map>

namespace sarnik
{
namespace
{
// The pointer leads into the document itself, so whatever is changed through it changes the
// conversion's result. Null when the arrangement holds no Lanes element, as happens when no track
// had a clip.
XmlNode* lanesOf (XmlNode& document)
{
    for (auto& child : document.children)
        if (child.name == "Arrangement")
        {
            for (auto& inner : child.children)
                if (inner.name == "Lanes")
                    return &inner;
            return nullptr;
        }
    return nullptr;
}

/** The content of one clip, or the reason it gets none. */
std::string completeClip (XmlNode& clip, const ReaperAudioJob& job, const ResolvedAudioFile& file)
{
    // A reason already set on the job wins over anything learned about the file. The returned
    // texts also serve as keys by which the caller counts, so equal causes must return equal text.
    if (!job.reason.empty())
        return job.reason;
    if (file.path.empty())
        return "Datei nicht gefunden";
    const auto& header = file.header;
    // A rate beyond 32 bits cannot be written into the document.
    if (!file.headerRead || header.frames < 1 || header.sampleRate < 1 || header.channels < 1 ||
        header.sampleRate > INT32_MAX)
        return "Kopf nicht lesbar";
    const auto duration = formatNumberText ((double)header.frames / (double)header.sampleRate, false);
    if (!duration)
        return "Kopf nicht lesbar";

    const double seconds = (double)header.frames / (double)header.sampleRate;
    // The clip's end in source seconds is length times rate plus offset; half a sample of slack
    // keeps rounding from forcing a loop. With a 4 s source at rate 1, a 10 s clip loops, while
    // one of 4 s from offset 0 does not.
    const bool mustLoop =
        job.loop && job.length * job.playRate + job.sourceOffset > 0.5 / (double)header.sampleRate + seconds;
    // The warp form written below carries no loop points, so a clip needing both a loop and a rate
    // is left without audio.
    if (mustLoop && job.playRate != 1.0)
        return "Schleife mit Rate";

    auto audio = makeXmlNode ("Audio",
                              {{"duration", *duration},
                               {"sampleRate", std::to_string (header.sampleRate)},
                               {"channels", std::to_string (header.channels)}},
                              {});
    audio.children.push_back (makeXmlNode ("File", {{"path", file.path}, {"external", "true"}}, {}));

    if (job.playRate == 1.0)
    {
        // Gathered apart from the clip, so that a number that cannot be written leaves the clip
        // untouched.
        XmlAttributes added;
        if (job.sourceOffset != 0.0)
        {
            const auto offset = formatNumberText (job.sourceOffset, true);
            if (!offset)
                return "Kopf nicht lesbar";
            added.emplace_back ("playStart", *offset);
        }
        if (mustLoop)
        {
            // The loop spans the whole source, not just the part after the offset; playStart alone
            // says where playing begins.
            added.emplace_back ("loopStart", "0");
            added.emplace_back ("loopEnd", *duration);
        }
        for (auto& attribute : added)
            clip.attributes.push_back (std::move (attribute));
        clip.children.push_back (std::move (audio));
        return {};
    }

    // Two points map clip time to source time, and their slope is the rate. Offset 1, length 4 and
    // rate 1.5 give 0 to 1 and 4 to 7.
    const auto start = formatNumberText (job.sourceOffset, true);
    const auto length = formatNumberText (job.length, true);
    const auto end = formatNumberText (job.length * job.playRate + job.sourceOffset, true);
    if (!start || !length || !end)
        return "Kopf nicht lesbar";
    std::vector<XmlNode> warps;
    warps.push_back (makeXmlNode ("Warp", {{"time", "0"}, {"contentTime", *start}}, {}));
    warps.push_back (makeXmlNode ("Warp", {{"time", *length}, {"contentTime", *end}}, {}));
    warps.push_back (std::move (audio));
    clip.children.push_back (
        makeXmlNode ("Warps", {{"timeUnit", "seconds"}, {"contentTimeUnit", "seconds"}}, std::move (warps)));
    return {};
}
} // namespace

// The two lists run in parallel: files[i] answers jobs[i]. The returned text is an error, empty on
// success; a clip left without audio is no error but is counted into the finding.
std::string convertReaperAudio (const std::vector<ReaperAudioJob>& jobs, const std::vector<ResolvedAudioFile>& files,
                                ReaperConversion& conversion, std::vector<ImportFinding>& findings)
{
    if (jobs.size() != files.size())
        return "Audioreferenzen und Aufloesungen unterscheiden sich";
    // Must come before the search for lanes, since a project without audio jobs may have none and
    // is still valid.
    if (jobs.empty())
        return {};
    auto* lanes = conversion.document ? lanesOf (*conversion.document) : nullptr;
    if (lanes == nullptr)
        return "REAPER-Audiolanes fehlen";

    std::map<std::string, std::int64_t> reasons;
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        const auto& job = jobs[i];
        // Both indices are positions in the converted document, so lanes and clips must keep their
        // order between the conversion and this call. The sign is tested first because a negative
        // index would turn huge in the unsigned comparison.
        if (job.laneIndex < 0 || (std::uint64_t)job.laneIndex >= lanes->children.size())
            return "REAPER-Audioclip fehlt";
        auto& lane = lanes->children[(std::size_t)job.laneIndex];
        if (job.clipIndex < 0 || (std::uint64_t)job.clipIndex >= lane.children.size())
            return "REAPER-Audioclip fehlt";
        const auto reason = completeClip (lane.children[(std::size_t)job.clipIndex], job, files[i]);
        if (!reason.empty())
            reasons[reason] += 1;
    }

    std::int64_t total = 0;
    std::string detail;
    // The map yields the reasons in text order, so equal projects give equal details, such as
    // "Datei nicht gefunden: 2; Kopf nicht lesbar: 1" with a total of 3.
    for (const auto& [reason, amount] : reasons)
    {
        total += amount;
        detail += (detail.empty() ? "" : "; ") + reason + ": " + std::to_string (amount);
    }
    if (total > 0)
        findings.push_back ({"reaper_audio_ohne_tonquelle", detail, total});
    return {};
}

} // namespace sarnik
