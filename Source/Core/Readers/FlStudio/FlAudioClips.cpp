/*
 * Turns the playlist items of an FL Studio project into Clip nodes, each paired with its channel
 * index. For an item whose channel names a sample, the stored path is expanded into an ordered
 * list of possible locations, and the resolver is asked for them until one exists. A readable
 * header then adds an Audio node with the file; without one the clip is still written, but stays
 * without a sound source. What is lost or doubtful is counted by reason along the way and becomes
 * findings after the last item.
 */
#include "Core/Readers/FlStudio/FlAudioClips.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/FlStudio/FlConversionIds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

namespace sarnik
{
namespace
{
using ReasonCounts = std::map<std::string, std::int64_t>;

// Makes one finding out of all reasons: counts of 2 for a and 1 for b become "a: 2; b: 1" with a
// total of 3. Without any count nothing is added.
void addJoined (std::vector<ImportFinding>& findings, const char* code, const ReasonCounts& reasons)
{
    std::int64_t total = 0;
    std::string detail;
    for (const auto& [reason, count] : reasons)
    {
        detail += (detail.empty() ? "" : "; ") + reason + ": " + std::to_string (count);
        total += count;
    }
    if (total > 0)
        findings.push_back ({code, detail, total});
}

// Compares only the first count characters, ignoring case, so a caller that wants a whole match
// has to check the size as well. The casts are needed because tolower is undefined for negative
// char values.
bool sameLetters (const std::string& text, std::string_view other, std::size_t count)
{
    if (text.size() < count || other.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (std::tolower ((unsigned char)text[i]) != std::tolower ((unsigned char)other[i]))
            return false;
    return true;
}

/** The part of a path below "Image-Line/FL Studio .../Data" with "/"
    separators: old versions wrote their own factory samples by such a full
    path, which the installation of today holds under its own Data folder. */
std::optional<std::string> belowInstallationData (const std::vector<std::string>& components)
{
    // The bound leaves at least one component behind Data. The middle folder is compared by its
    // first nine letters only, so a version suffix may follow: C:/Image-Line/FL
    // Studio/Data/Kicks/a.wav gives Kicks/a.wav.
    for (std::size_t i = 0; i + 3 < components.size(); ++i)
    {
        if (!(components[i].size() == 10 && sameLetters (components[i], "Image-Line", 10)) ||
            !sameLetters (components[i + 1], "FL Studio", 9) ||
            !(components[i + 2].size() == 4 && sameLetters (components[i + 2], "Data", 4)))
            continue;
        std::string rest;
        for (auto part = components.begin() + (std::ptrdiff_t) (i + 3); part != components.end(); ++part)
        {
            if (*part == "." || *part == "..")
                return std::nullopt;
            rest += (rest.empty() ? "" : "/") + *part;
        }
        return rest;
    }
    return std::nullopt;
}

/** The reason an item's offsets cannot be trusted, or none. */
const char* offsetReason (const FlpClipItem& item, const FlpProject& project, std::int32_t ppq)
{
    // Offsets are milliseconds in the sample, the item's length is in ticks. A length of 384 at 96
    // ticks per beat and 120 BPM is 2000 ms; a span of 2005 is within the half percent allowed,
    // while 2100 is reported as stretched. The finite checks come first, since comparisons with
    // NaN would not catch it.
    const auto start = item.startOffset;
    const auto end = item.endOffset;
    if (!std::isfinite (start) || !std::isfinite (end) || start < 0.0f || !(end > start))
        return "Punkte nicht lesbar";
    if (!project.tempo.has_value())
        return "Versatz nicht pruefbar, Projekttempo unbekannt";
    const double span = (double)(end - start);
    const double clipMs = (double)item.length / ppq * 60000.0 / *project.tempo;
    if (std::abs (span - clipMs) > 0.005 * span)
        return "gedehnt oder bei anderem Tempo gesetzt";
    return nullptr;
}
} // namespace

// A backslash separates only in paths that do not start with a slash, because it is an ordinary
// character in POSIX file names. Empty components are dropped, so callers may use front() and
// back() on each one.
std::vector<std::string> splitPathComponents (const std::string& path)
{
    const bool posix = !path.empty() && path[0] == '/';
    std::vector<std::string> components;
    std::string current;
    for (const char c : path)
    {
        if (c == '/' || (c == '\\' && !posix))
        {
            if (!current.empty())
                components.push_back (std::move (current));
            current.clear();
        }
        else
            current += c;
    }
    if (!current.empty())
        components.push_back (std::move (current));
    return components;
}

// The order is the priority, as the caller takes the first candidate that exists: placeholder
// folders, the path as stored, its Wine and installation forms, and last the project folder.
std::vector<std::string> flSampleCandidates (const std::string& samplePath, const std::string& projectFolder,
                                             const FlSampleRoots& roots)
{
    std::vector<std::string> candidates;
    for (const auto& [prefix, folder] : roots)
    {
        if (samplePath.size() <= prefix.size() + 1 || samplePath.compare (0, prefix.size(), prefix) != 0)
            continue;
        const char separator = samplePath[prefix.size()];
        if (separator != '\\' && separator != '/')
            continue;
        auto rest = samplePath.substr (prefix.size() + 1);
        // Done before the split: a rest that begins with a slash would otherwise count as POSIX,
        // and a ".." between backslashes would go unnoticed.
        std::replace (rest.begin(), rest.end(), '\\', '/');
        const auto components = splitPathComponents (rest);
        // A placeholder path never leaves its folder.
        if (std::any_of (components.begin(), components.end(),
                         [] (const std::string& part) { return part == "." || part == ".."; }))
            continue;
        candidates.push_back (folder + "/" + rest);
    }

    const bool drivePath = samplePath.size() > 2 && samplePath[1] == ':';
    if (drivePath || (!samplePath.empty() && samplePath[0] == '/'))
        candidates.push_back (samplePath);
    if (drivePath)
    {
        const auto components = splitPathComponents (samplePath);
        // Under Wine the drive Z: is the root of the host's files.
        if ((samplePath[0] == 'Z' || samplePath[0] == 'z') && components.size() > 1)
        {
            // Z:\home\a.wav becomes /home/a.wav.
            std::string host;
            for (auto part = components.begin() + 1; part != components.end(); ++part)
                host += "/" + *part;
            candidates.push_back (host);
        }
        const auto data = roots.find ("%FLStudioData%");
        if (data != roots.end())
            if (const auto rest = belowInstallationData (components))
                candidates.push_back (data->second + "/" + *rest);
    }

    // Tries ever longer tails of the path below the project folder. D:\Kit\kick.wav gives kick.wav
    // and then Kit/kick.wav, and stops at the drive; a placeholder component stops it too.
    if (!projectFolder.empty())
    {
        const auto components = splitPathComponents (samplePath);
        std::string tail;
        for (auto part = components.rbegin(); part != components.rend(); ++part)
        {
            if (part->back() == ':' || part->front() == '%')
                break;
            tail = tail.empty() ? *part : *part + "/" + tail;
            candidates.push_back (projectFolder + "/" + tail);
        }
    }
    return candidates;
}

// An absolute POSIX path is kept; for other paths the file is expected by its bare name in the
// project folder. The path as stored stays available in lookupPath.
SampleReference flMissingSample (const std::string& samplePath, const std::string& projectFolder, std::string trackId,
                                 std::string time)
{
    SampleReference reference;
    if (!samplePath.empty() && samplePath[0] == '/')
        reference.path = samplePath;
    else
    {
        const auto components = splitPathComponents (samplePath);
        reference.path = projectFolder + "/" + (components.empty() ? std::string() : components.back());
    }
    reference.trackId = std::move (trackId);
    reference.time = std::move (time);
    reference.lookupPath = samplePath;
    return reference;
}

std::vector<FlAudioClip> convertFlAudioClips (const FlpProject& project, std::int32_t ppq,
                                              const std::string& projectFolder, const FlSampleRoots& roots,
                                              const FlSampleResolver& resolver,
                                              std::vector<SampleReference>& sampleReferences,
                                              std::vector<ImportFinding>& findings)
{
    ReasonCounts silent;
    ReasonCounts offsets;
    ReasonCounts dropped;
    std::int64_t automationClips = 0;
    // Answers are kept for each path, so the resolver is asked once even when several channels
    // share a file.
    std::map<std::string, AudioHeaderLookup> asked;
    // Many items play the same channel: its candidates are worked out once.
    std::map<std::int32_t, std::vector<std::string>> candidatesOf;
    std::vector<FlAudioClip> clips;

    for (const auto& item : project.clipItems)
    {
        if (item.channel < 0 || (std::size_t)item.channel >= project.channels.size())
        {
            ++dropped["Kanal fehlt"];
            continue;
        }
        const auto& channel = project.channels[(std::size_t)item.channel];
        // Items without a sample never become clips. Those of a tempo channel are passed over
        // without a count, since nothing is lost with them.
        if (channel.sampleFile.empty())
        {
            // A tempo clip's points are the tempo course; any other automation clip is left out.
            const auto& tempo = project.tempoChannels;
            if (channel.type != 5)
                ++dropped["Kanal ohne Sample, meist ein Automationsclip"];
            else if (std::find (tempo.begin(), tempo.end(), item.channel) == tempo.end())
                ++automationClips;
            continue;
        }
        auto time = flBeatsText (item.position, ppq);
        auto duration = flBeatsText (item.length, ppq);
        if (!time.has_value() || !duration.has_value())
        {
            ++silent["Zeit oder Dauer nicht schreibbar"];
            continue;
        }

        // Copied because the text is moved into the attributes below, while a missing sample still
        // needs it.
        const auto timeText = *time;
        XmlAttributes attributes{
            {"time", std::move (*time)}, {"duration", std::move (*duration)}, {"contentTimeUnit", "seconds"}};
        if (!channel.name.empty())
            attributes.emplace_back ("name", channel.name);
        if (item.muted)
            attributes.emplace_back ("enable", "false");
        // Both offsets at exactly -1 stand for an item without offsets, so there is nothing to
        // check.
        if (!(item.startOffset == -1.0f && item.endOffset == -1.0f))
        {
            const auto* reason = offsetReason (item, project, ppq);
            if (reason != nullptr)
                ++offsets[reason];
            // A doubtful offset is reported but still written. The value goes from milliseconds to
            // the seconds announced by contentTimeUnit: 1500 becomes 1.5.
            if (std::isfinite (item.startOffset) && item.startOffset > 0.0f)
            {
                if (auto playStart = formatNumberText ((double)item.startOffset / 1000.0, false))
                    attributes.emplace_back ("playStart", std::move (*playStart));
                else if (reason == nullptr)
                    ++offsets["Versatz nicht schreibbar"];
            }
        }
        auto clip = makeXmlNode ("Clip", std::move (attributes), {});

        auto known = candidatesOf.find (item.channel);
        if (known == candidatesOf.end())
            known = candidatesOf.emplace (item.channel, flSampleCandidates (channel.sampleFile, projectFolder, roots))
                        .first;
        const auto& candidates = known->second;
        // Both pointers refer to entries held by the two maps, which stay in place when later
        // items insert more.
        const std::string* foundPath = nullptr;
        const AudioHeaderLookup* found = nullptr;
        if (resolver)
            for (const auto& candidate : candidates)
            {
                auto answer = asked.find (candidate);
                if (answer == asked.end())
                    answer = asked.emplace (candidate, resolver (candidate)).first;
                // The first existing file ends the search even if its header turns out to be
                // unreadable.
                if (answer->second.fileExists)
                {
                    foundPath = &candidate;
                    found = &answer->second;
                    break;
                }
            }

        if (found != nullptr)
        {
            const auto& header = found->header;
            std::optional<std::string> seconds;
            // The duration is that of the whole file, not of the item: 88200 frames at 44100 are 2
            // seconds. The lower bound on the rate also keeps the division from dividing by zero.
            if (header.has_value() && header->sampleRate >= 1 && header->frames >= 1)
                seconds = formatNumberText ((double)header->frames / (double)header->sampleRate, false);
            if (seconds.has_value() && header->channels >= 1)
            {
                std::vector<XmlNode> file;
                file.push_back (makeXmlNode ("File", {{"path", *foundPath}, {"external", "true"}}, {}));
                clip.children.push_back (makeXmlNode ("Audio",
                                                      {{"duration", std::move (*seconds)},
                                                       {"sampleRate", std::to_string (header->sampleRate)},
                                                       {"channels", std::to_string (header->channels)}},
                                                      std::move (file)));
            }
            else
                ++silent["Kopf nicht lesbar"];
        }
        else if (resolver)
        {
            ++silent["Datei nicht gefunden"];
            // A reference needs a file name to look for, so a path without components is only
            // counted. Each item adds its own reference, with its track and time, even when the
            // file is the same.
            if (!candidates.empty() && !splitPathComponents (channel.sampleFile).empty())
                sampleReferences.push_back (
                    flMissingSample (channel.sampleFile, projectFolder, flTrackId (item.channel), timeText));
        }
        else
            ++silent["nicht gesucht"];
        clips.emplace_back (item.channel, std::move (clip));
    }

    addJoined (findings, "fl_audio_ohne_tonquelle", silent);
    addJoined (findings, "fl_audio_versatz_ungeprueft", offsets);
    // Unlike the joined findings above, each reason for a dropped item becomes a finding of its
    // own.
    for (const auto& [reason, count] : dropped)
        findings.push_back (
            {"playlist_eintrag_nicht_uebernommen", reason + ": " + std::to_string (count) + " Eintraege", count});
    if (automationClips > 0)
        findings.push_back ({"fl_automationsclips_nicht_uebernommen",
                             std::to_string (automationClips) + " Automationsclips", automationClips});
    return clips;
}

} // namespace sarnik
