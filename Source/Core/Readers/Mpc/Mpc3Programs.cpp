/*
 * Turns the programs and insert chains read from a project into instrument samples, file
 * references, devices and findings of one MpcConversion. Both entry points first map track names
 * to indexes, because programs and chains know their track by name alone, and makeMpc3TrackId
 * turns the index into the document's id. They settle shared names differently: samples go to the
 * last track of that name, effects to none. The two append to different lists except for the
 * findings, and neither reads what the other wrote.
 */
#include "Core/Readers/Mpc/Mpc3Programs.h"

#include "Core/Formats/Utf8.h"
#include "Core/Readers/Common/FoldedFileLookup.h"
#include "Core/Readers/Mpc/MpcInserts.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace sarnik
{
namespace
{
// None for a missing value and for one outside 0 to 127, so 127 stays and 128 is dropped rather
// than clamped. The check comes before the narrowing cast.
std::optional<std::int32_t> midiKey (std::optional<std::int64_t> value)
{
    if (!value.has_value() || *value < 0 || *value > 127)
        return std::nullopt;
    return (std::int32_t) *value;
}
} // namespace

std::string makeMpc3TrackId (std::int64_t index)
{
    return "mpc3_track_" + std::to_string (index);
}

std::optional<std::string> decodeUtf8 (const std::string& text)
{
    if (!isWellFormedUtf8 (text))
        return std::nullopt;
    // Below U+0080 every byte is its own code point, so this finds every control character.
    if (std::any_of (text.begin(), text.end(), [] (char c) { return (unsigned char) c < 0x20 || c == 0x7F; }))
        return std::nullopt;
    // Both separators count, whichever comes last: "a/b\c.wav" gives "c.wav". A text ending in a
    // separator leaves an empty name, which the next check refuses.
    const auto slash = text.find_last_of ("/\\");
    auto name = slash == std::string::npos ? text : text.substr (slash + 1);
    if (!isPlainFileName (name))
        return std::nullopt;
    return name;
}

void convertMpc3ProgramSamples (const Mpc3ProjectData& project, const std::vector<std::string>& trackNames,
                                const std::string& dataFolder, const MpcSampleLookup& lookup,
                                MpcConversion& conversion)
{
    // Holds each name met in a drum or keygroup program, even one later refused, so that a refused
    // name is not also reported as unplayed.
    std::set<std::string> usedNames;
    std::set<std::tuple<std::string, std::size_t, std::string>> taken;
    std::set<std::string> missing;
    std::int64_t unreadable = 0;
    // Of several tracks with the program's name, the last one takes the samples.
    std::map<std::string, std::size_t> lastTrack;
    // Later indexes overwrite earlier ones: the names A, B, A give A = 2 and B = 1.
    for (std::size_t i = 0; i < trackNames.size(); ++i)
        lastTrack[trackNames[i]] = i;
    for (const auto& program : project.drumPrograms)
    {
        const auto type = program.programType;
        // Samples of programs of any other type, or of none, are passed over and never enter
        // usedNames, so they can count as unplayed below.
        if (type != std::optional<std::int64_t> (0) && type != std::optional<std::int64_t> (1))
            continue;
        const bool drum = *type == 0;
        std::optional<std::string> track;
        if (const auto found = lastTrack.find (program.trackName); found != lastTrack.end())
            track = makeMpc3TrackId ((std::int64_t) found->second);
        for (std::size_t pad = 0; pad < program.instruments.size(); ++pad)
        {
            const auto& instrument = program.instruments[pad];
            for (const auto& name : instrument.sampleFiles)
            {
                // Must come before the checks below, which can leave the loop early.
                usedNames.insert (name);
                // Only a plain file name is joined below the data folder.
                if (decodeUtf8 (name) != std::optional<std::string> (name))
                {
                    // Counts occurrences, not distinct names: the same bad name on three pads adds
                    // three.
                    ++unreadable;
                    continue;
                }
                // The same sample on several layers of one pad is taken once, while another pad
                // with it gets its own entry. Without a lookup, nothing is asked and neither
                // samples nor references arise, but the name checks and both findings still run.
                if (!lookup || !taken.insert ({program.trackName, pad, name}).second)
                    continue;
                const auto asked = dataFolder + "/" + name;
                auto path = asked;
                if (!lookup (path).fileExists)
                {
                    // A file missing on several pads is referenced once. The key is the path as
                    // asked, which stays the same whatever the lookup does with its argument.
                    if (missing.insert (asked).second)
                        conversion.fileReferences.push_back ({asked, "", "", "", name});
                    continue;
                }
                InstrumentSample sample;
                sample.path = path;
                sample.track = track;
                sample.device = drum ? "mpc_pad" : "mpc_keygroup";
                // Pads are counted from 1 here: index 0 becomes part "1".
                sample.part = std::to_string (pad + 1);
                if (drum)
                {
                    // A drum pad answers to one key, so both ends of the range are equal. A pad
                    // without a usable note leaves both unset, and the sample is still added.
                    if (pad < program.padNotes.size())
                        sample.keyLow = sample.keyHigh = midiKey (program.padNotes[pad]);
                }
                else
                {
                    const auto low = midiKey (instrument.lowNote);
                    const auto high = midiKey (instrument.highNote);
                    // A range with a missing or reversed end is dropped as a whole: 60 to 48
                    // leaves both keys unset.
                    if (low && high && *low <= *high)
                    {
                        sample.keyLow = low;
                        sample.keyHigh = high;
                    }
                }
                conversion.instrumentSamples.push_back (std::move (sample));
            }
        }
    }
    auto& findings = conversion.findings;
    if (unreadable > 0)
        findings.push_back ({"mpc_samplename_unlesbar", std::to_string (unreadable) + " Samples", unreadable});
    if (project.samplePaths.has_value())
    {
        // Compares the listed paths with the layers' names exactly, byte for byte.
        const auto unplayed = (std::int64_t) std::count_if (project.samplePaths->begin(), project.samplePaths->end(),
                                                            [&usedNames] (const std::string& name)
                                                            { return usedNames.count (name) == 0; });
        if (unplayed > 0)
            findings.push_back ({"mpc_samples_ohne_pad", std::to_string (unplayed) + " Samples", unplayed});
    }
    else
        findings.push_back ({"mpc_samples_ohne_pad", "Sampleliste nicht lesbar", std::nullopt});
}

void convertMpc3ProgramEffects (const Mpc3ProjectData& project, const std::vector<std::string>& trackNames,
                                MpcConversion& conversion)
{
    // Only a name that one track alone carries tells the track: the index, or none for a shared name.
    std::map<std::string, std::optional<std::size_t>> onlyTrack;
    for (std::size_t i = 0; i < trackNames.size(); ++i)
    {
        // A repeated name keeps its entry but loses its index, however often it returns: the names
        // A, B, A give A = none and B = 1.
        const auto [entry, added] = onlyTrack.emplace (trackNames[i], i);
        if (!added)
            entry->second.reset();
    }
    for (const auto& chain : project.insertChains)
    {
        std::optional<std::string> track;
        std::string channel;
        // A device gets a channel or a track, never both. If the track name is unknown or shared,
        // the device is still added without a track.
        if (chain.onChannel)
            channel = chain.stripName;
        else if (const auto found = onlyTrack.find (chain.trackName); found != onlyTrack.end() && found->second)
            track = makeMpc3TrackId ((std::int64_t) *found->second);
        for (const auto& insert : chain.inserts)
        {
            auto device = makeMpcInsertDevice (insert.plugin, insert.slot, insert.enabled, "audioFX");
            device.track = track;
            device.channel = channel;
            conversion.devices.push_back (std::move (device));
        }
    }
    if (project.padEffectCount > 0)
        conversion.findings.push_back ({"mpc_pad_effekte_nicht_gelesen", "Effekte an Pads", project.padEffectCount});
}

} // namespace sarnik
