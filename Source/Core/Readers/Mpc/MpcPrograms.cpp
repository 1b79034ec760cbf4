/*
 * Parses the program files of a project once into a shared pass, then turns that pass into
 * samples, channels and devices. readMpcProgramFiles must run first, because the convert functions
 * walk its file list and follow its pointers into the parsed documents. Samples and effects reach
 * a track through programTrackIds, which yields an entry without a track when the program cannot
 * be tied to one; routing skips such programs. Problems don't stop a conversion: they are counted
 * on the way and reported as findings at the end.
 */
#include "Core/Readers/Mpc/MpcPrograms.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLoader.h"

#include <cmath>
#include <set>
#include <tuple>

namespace sarnik
{
namespace
{
// Ties a program to its tracks when the tracks use its name, exactly one readable file carries
// that name and the file name begins with the name and a dot. "Kit.xpm" holding program "Kit"
// passes; if a second file also holds "Kit", neither file gets the tracks, since the name no
// longer tells them apart.
bool ownsTracks (const MpcProgramFile& file, const MpcProgramPass& pass, const MpcProgramTracks& programTracks)
{
    const auto count = pass.nameCounts.find (file.programName);
    const auto prefix = file.programName + ".";
    return programTracks.count (file.programName) != 0 && count != pass.nameCounts.end() && count->second == 1 &&
           file.fileName.compare (0, prefix.size(), prefix) == 0;
}

// Takes the result of findChild directly, so a missing element and an unparsable text both come
// out as no number.
std::optional<double> numberOf (const XmlNode* element)
{
    return element != nullptr ? parseNumberText (element->text) : std::nullopt;
}

XmlNode makeMpcParameterNode (const char* name, const char* unit, std::string value)
{
    return makeXmlNode (name, {{"unit", unit}, {"value", std::move (value)}}, {});
}
} // namespace

MpcProgramPass readMpcProgramFiles (const MpcProjectInput& project)
{
    MpcProgramPass pass;
    // Reserving room for one document per program file keeps push_back from reallocating. The
    // files hold raw pointers into these elements, which would dangle if the vector moved its
    // contents.
    pass.documents.reserve (project.programFiles.size());
    for (const auto& [fileName, bytes] : project.programFiles)
    {
        auto parsed = parseXmlBytes (bytes.data(), bytes.size());
        if (!parsed.root.has_value())
        {
            ++pass.unreadable;
            continue;
        }
        // The document is stored before anything is looked up in it, so that the program pointer
        // refers to the stored copy. A document that fails the next check stays here unused, so
        // documents and files need not match index by index.
        pass.documents.push_back (std::move (*parsed.root));
        const auto* program = findChild (pass.documents.back(), "Program");
        const auto* name = program != nullptr ? findChild (*program, "ProgramName") : nullptr;
        const auto* type = program != nullptr ? findAttribute (*program, "type") : nullptr;
        if (name == nullptr || type == nullptr)
        {
            ++pass.unreadable;
            continue;
        }
        pass.files.push_back ({fileName, name->text, *type, program});
        // Counts the files per program name; ownsTracks relies on a count of exactly 1.
        ++pass.nameCounts[name->text];
    }
    return pass;
}

std::vector<std::optional<std::string>> programTrackIds (const MpcProgramFile& file, const MpcProgramPass& pass,
                                                        const MpcProgramTracks& programTracks)
{
    // The single empty entry makes a caller's loop over tracks run once, so samples and devices of
    // an unassigned program are still recorded, just without a track.
    if (!ownsTracks (file, pass, programTracks))
        return {std::nullopt};
    const auto& ids = programTracks.at (file.programName);
    return {ids.begin(), ids.end()};
}

std::optional<std::int32_t> parseMpcNoteText (const XmlNode* element)
{
    // The limit of three characters bounds the value at 999 before the range check: "060" gives
    // 60, "128" and "0060" give none.
    if (element == nullptr || element->text.empty() || element->text.size() > 3)
        return std::nullopt;
    std::int32_t value = 0;
    for (const char c : element->text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value >= 128)
        return std::nullopt;
    return value;
}

// Pad numbers are compared as text, so "1" does not match "01". The first pad with the number
// decides, even when its note is missing or out of range.
std::optional<std::int32_t> findMpcPadNote (const XmlNode& program, const std::string& instrumentNumber)
{
    const auto* map = findChild (program, "PadNoteMap");
    if (map == nullptr)
        return std::nullopt;
    for (const auto& pad : map->children)
        if (pad.name == "PadNote")
            if (const auto* number = findAttribute (pad, "number"); number != nullptr && *number == instrumentNumber)
                return parseMpcNoteText (findChild (pad, "Note"));
    return std::nullopt;
}

void convertMpcProgramSamples (const MpcProjectInput& project, const MpcProgramPass& pass,
                               const MpcProgramTracks& programTracks, const MpcSampleLookup& lookup,
                               std::vector<InstrumentSample>& samples, std::vector<SampleReference>& references,
                               std::vector<ImportFinding>& findings)
{
    // Keyed by file, instrument number and sample name: a sample used in several layers of one pad
    // is handled once, while the same sample on another pad counts again.
    std::set<std::tuple<std::string, std::string, std::string>> taken;
    // Paths already reported as not found, across all programs, so that a missing sample used by
    // ten pads gives one reference.
    std::set<std::string> referenced;
    std::int64_t unmatched = 0;
    for (const auto& file : pass.files)
    {
        const bool drum = file.type == "Drum";
        if (!drum && file.type != "Keygroup")
            continue;
        const auto tracks = programTrackIds (file, pass, programTracks);
        const auto* instruments = findChild (*file.program, "Instruments");
        if (instruments == nullptr)
            continue;
        for (const auto& instrument : instruments->children)
        {
            const auto* number = findAttribute (instrument, "number");
            const auto* layers = findChild (instrument, "Layers");
            if (instrument.name != "Instrument" || number == nullptr || layers == nullptr)
                continue;
            for (const auto& layer : layers->children)
            {
                const auto* sampleName = findChild (layer, "SampleName");
                if (layer.name != "Layer" || sampleName == nullptr || sampleName->text.empty())
                    continue;
                const auto& name = sampleName->text;
                // The key is taken before the sample is resolved, so a repeated layer cannot raise
                // the unmatched count twice either.
                if (!taken.insert ({file.fileName, *number, name}).second)
                    continue;
                // Layers name a sample without its path, so it is sought by stem in the project's
                // file list. The match must be unique: with "a/Kick.wav" and "b/Kick.wav" listed,
                // "Kick" could mean either and counts as unmatched.
                const std::string* listed = nullptr;
                int matches = 0;
                for (const auto& path : project.file.fileList)
                    if (mpcFileStem (path) == name)
                    {
                        listed = &path;
                        ++matches;
                    }
                if (matches != 1)
                {
                    ++unmatched;
                    continue;
                }
                // Without a lookup neither samples nor references arise, but the unmatched names
                // before this point are still counted.
                if (!lookup)
                    continue;
                auto path = joinSamplePath (*listed, project.projectFolder);
                // Keeps the path as it was asked for, whatever the lookup does with its argument;
                // a missing sample is reported under this path.
                const auto asked = path;
                if (!lookup (path).fileExists)
                {
                    if (referenced.insert (asked).second)
                        references.push_back ({asked, "", "", "", *listed});
                    continue;
                }
                InstrumentSample sample;
                sample.path = path;
                sample.device = drum ? "mpc_pad" : "mpc_keygroup";
                sample.part = *number;
                if (drum)
                {
                    // A pad answers to a single note, so both ends of the range are equal. Both
                    // stay empty when the pad map gives no valid note.
                    sample.keyLow = findMpcPadNote (*file.program, *number);
                    sample.keyHigh = sample.keyLow;
                }
                else
                {
                    const auto low = parseMpcNoteText (findChild (instrument, "LowNote"));
                    const auto high = parseMpcNoteText (findChild (instrument, "HighNote"));
                    // The range is taken whole or not at all: LowNote 60 with HighNote 48, or one
                    // unreadable end, leaves both keys unset.
                    if (low && high && *low <= *high)
                    {
                        sample.keyLow = low;
                        sample.keyHigh = high;
                    }
                }
                // One copy per track, so a program played by three tracks yields three samples
                // that differ in the track alone.
                for (const auto& track : tracks)
                {
                    sample.track = track;
                    samples.push_back (sample);
                }
            }
        }
    }
    if (pass.unreadable > 0)
        findings.push_back ({"mpc_programm_unlesbar", std::to_string (pass.unreadable) + " Programme", pass.unreadable});
    if (unmatched > 0)
        findings.push_back ({"mpc_samplename_unlesbar", std::to_string (unmatched) + " Samples", unmatched});
}

// Serves both as a channel's destination and as the id of the submix channel, which must be the
// same text for the route to resolve.
std::string mpcSubmixId (std::int64_t number)
{
    return "mpc_submix_" + std::to_string (number);
}

std::optional<std::int64_t> readMpcAudioRoute (const XmlNode& program)
{
    const auto* route = findChild (program, "AudioRoute");
    if (route == nullptr)
        return std::nullopt;
    // The route element contains a child that bears its own name, hence the second lookup of
    // "AudioRoute" inside it.
    const auto a = numberOf (findChild (*route, "AudioRoute"));
    const auto b = numberOf (findChild (*route, "AudioRouteSubIndex"));
    // An empty optional compares unequal to any number, so a missing or unreadable value falls
    // through to no route.
    if (a == 1.0 && b == 0.0)
        return 1;
    return std::nullopt;
}

void convertMpcProgramRouting (const MpcProjectInput& project, const MpcProgramPass& pass,
                               const MpcProgramTracks& programTracks, std::vector<XmlNode>& trackNodes)
{
    // Collects the submixes that programs really use; being a set, it yields one channel node per
    // submix even if several programs share it.
    std::set<std::int64_t> used;
    for (const auto& file : pass.files)
    {
        if ((file.type != "Drum" && file.type != "Keygroup") || !ownsTracks (file, pass, programTracks))
            continue;
        std::vector<XmlNode> children;
        if (const auto v = numberOf (findChild (*file.program, "Volume")); v && *v > 0.0 && *v <= 1.0)
        {
            // The linear value is the square of the volume's ratio to 0.707946: 0.707946 gives
            // 1.0, half of it (0.353973) gives 0.25, and 1.0 gives about 1.995.
            const double ratio = *v / 0.707946;
            const double x = ratio * ratio;
            // The result is rounded to six decimals; the threshold drops smaller values, so a
            // volume never gets written as 0.
            if (x >= 0.000001)
                if (const auto text = formatNumberText (std::round (x * 1000000.0) / 1000000.0, false))
                    children.push_back (makeMpcParameterNode ("Volume", "linear", *text));
        }
        if (const auto p = numberOf (findChild (*file.program, "Pan")); p && *p >= 0.0 && *p <= 1.0)
            if (const auto text = formatNumberText (*p, false))
                children.push_back (makeMpcParameterNode ("Pan", "normalized", *text));
        XmlAttributes attributes;
        // A route counts only if the project file lists that submix. This also guarantees that the
        // lookup by number at the end finds its entry.
        if (const auto route = readMpcAudioRoute (*file.program);
            route && project.file.submixPrograms.count ((std::int32_t)*route) != 0)
        {
            attributes.push_back ({"destination", mpcSubmixId (*route)});
            used.insert (*route);
        }
        // With no volume, pan or route to tell, the tracks get no channel element at all.
        if (children.empty() && attributes.empty())
            continue;
        // The lookup cannot throw, because ownsTracks has already found the name among the keys.
        // The first track node with the id receives the channel.
        for (const auto& id : programTracks.at (file.programName))
            for (auto& track : trackNodes)
                if (const auto* trackId = findAttribute (track, "id"); trackId != nullptr && *trackId == id)
                {
                    track.children.push_back (makeXmlNode ("Channel", attributes, children));
                    break;
                }
    }
    // Submix nodes are appended after the search through the tracks has ended, as growing the
    // vector may move its elements and invalidate references to them.
    for (const auto number : used)
        trackNodes.push_back (makeXmlNode ("Channel",
                                           {{"id", mpcSubmixId (number)},
                                            {"role", "submix"},
                                            {"name", project.file.submixPrograms.at ((std::int32_t)number)}},
                                           {}));
}

std::int64_t countMpcPadEffects (const XmlNode& program)
{
    const auto* instruments = findChild (program, "Instruments");
    if (instruments == nullptr)
        return 0;
    std::int64_t count = 0;
    // Reads the inserts of a pad just to count them; their content is not kept.
    for (const auto& instrument : instruments->children)
        count += (std::int64_t) readMpcInserts (instrument).size();
    return count;
}

void convertMpcProgramEffects (const MpcProjectInput& project, const MpcProgramPass& pass,
                               const MpcProgramTracks& programTracks, std::vector<ProjectDevice>& devices,
                               std::vector<ImportFinding>& findings)
{
    std::int64_t padEffects = 0;
    for (const auto& file : pass.files)
    {
        // Read once per file and reused for each track. Inserts are taken from programs of every
        // type, not just from plugin programs.
        const auto inserts = readMpcInserts (*file.program);
        for (const auto& track : programTrackIds (file, pass, programTracks))
        {
            if (file.type == "Plugin")
            {
                // The plugin's device precedes the program's inserts in the list, for each track
                // anew.
                auto device = makeMpcInsertDevice (readMpcPluginDescription (*file.program), std::nullopt, std::nullopt,
                                                   "instrument");
                const auto* instrument = findChild (*file.program, "IsInstrument");
                // The role was set to "instrument" on creation and is withdrawn unless the program
                // states "1", so a missing element leaves the device without a role.
                if (instrument == nullptr || instrument->text != "1")
                    device.role.reset();
                device.track = track;
                devices.push_back (std::move (device));
            }
            for (const auto& insert : inserts)
            {
                auto device = makeMpcInsertDevice (insert.plugin, insert.slot, insert.enabled, "audioFX");
                device.track = track;
                devices.push_back (std::move (device));
            }
        }
        // Stands outside the track loop, so pads are counted once per program however many tracks
        // play it.
        padEffects += countMpcPadEffects (*file.program);
    }
    // Mixer inserts belong to a named channel instead of a track, so they set the channel and
    // leave the track alone.
    for (const auto& [name, inserts] : project.file.mixerChannels)
        for (const auto& insert : inserts)
        {
            auto device = makeMpcInsertDevice (insert.plugin, insert.slot, insert.enabled, "audioFX");
            device.channel = name;
            devices.push_back (std::move (device));
        }
    if (padEffects > 0)
        findings.push_back ({"mpc_pad_effekte_nicht_gelesen", "Effekte an Pads", padEffects});
}

} // namespace sarnik
