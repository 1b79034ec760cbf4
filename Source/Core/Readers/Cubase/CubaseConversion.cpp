/*
 * Builds an XML project tree (application, transport, structure, arrangement) from a parsed Cubase
 * archive, and collects findings that count what was left out. The work has two stages.
 * convertCubaseProject writes the tree in one pass, with audio clips that have a file name still
 * unfinished, and records for each of them a reference holding its lane and clip index.
 * matchCubaseAudioFiles then looks those file names up in a folder, and convertCubaseAudio uses
 * the indices to add lengths, files and warp points to the same clips. References and files are
 * paired by position, and between the stages the lanes and clips must not be reordered, added or
 * removed.
 */
#include "Core/Readers/Cubase/CubaseConversion.h"

#include "Core/Readers/Common/ListedFolder.h"

#include "Core/Analysis/Music/WrappedAudio.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/Utf8.h"
#include "Core/Readers/Common/ConversionFindings.h"
#include "Core/Readers/Common/SampleFolderIndex.h"
#include "Core/Readers/Cubase/CubaseExpressions.h"
#include "Core/Readers/Cubase/CubaseTime.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <unordered_map>

namespace sarnik
{
namespace
{
const char* tempoUnknownDetail = "The project tempo is unknown because the tempo track or its setting could not be read";

/** At most `limit` bytes of the text, cut between whole characters: the file's names are as long as it likes. */
std::string shortened (const std::string& text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size())
    {
        // The step is at least one byte, so a zero from utf8SequenceAt cannot keep the loop at the
        // same place forever.
        const auto step = std::max<std::size_t> (utf8SequenceAt (text.data(), text.size(), end), 1);
        // The limit covers the kept text only: with a limit of 64 the result can be 67 bytes long,
        // counting the three dots.
        if (end + step > limit)
            return text.substr (0, end) + "...";
        end += step;
    }
    return text;
}

/** The tracks passed over, for the log: name and failure of the first few. */
std::string unreadTracksDetail (const std::vector<CubaseUnreadTrack>& tracks)
{
    // Only the first eight tracks are spelled out, and their names and reasons are cut too, so a
    // file with thousands of broken tracks still yields a short text. The total at the front
    // counts them all.
    constexpr std::size_t named = 8;
    auto detail = std::to_string (tracks.size()) + " Spuren nicht lesbar:";
    for (std::size_t i = 0; i < tracks.size() && i < named; ++i)
    {
        const auto& track = tracks[i];
        // A track without a name is listed by its class name instead.
        detail += (i == 0 ? " " : "; ") + shortened (track.name.empty() ? track.className : track.name, 64) + " ("
                  + shortened (track.reason, 160) + ")";
    }
    if (tracks.size() > named)
        detail += "; ...";
    return detail;
}

/** Number texts of the values notes repeat (velocities, grid times, lengths):
    each distinct value is written once. Bounded, so that a file of all
    different values costs no more than writing them. */
class NumberTexts
{
public:
    const std::optional<std::string>& ticksToBeats (double ticks)
    {
        return lookup (ticks, [] (double v) { return ticksToBeatsText (v); });
    }

    // The table has 128 places and the mask keeps the index inside it. convertPart drops notes
    // with a velocity above 127 before it asks, so the mask does not change a value there. The
    // text is the velocity as a share of 127: 127 gives 1, 0 gives 0.
    const std::optional<std::string>& velocity (std::uint32_t value)
    {
        auto& text = velocities[value & 0x7F];
        if (! text.first)
        {
            text.first = true;
            text.second = formatNumberText (value / 127.0, false);
        }
        return text.second;
    }

    // A value above 127 gets the empty text, which convertPart takes as a release it cannot write:
    // the note stays and one more event is counted as not taken.
    const std::optional<std::string>& release (std::uint32_t value)
    {
        static const std::optional<std::string> none;
        if (value > 127)
            return none;
        auto& text = releases[value];
        if (! text.first)
        {
            text.first = true;
            text.second = midiValueText ((std::int32_t) value);
        }
        return text.second;
    }

private:
    // The reference returned for a cached value stays good, because an unordered_map does not move
    // its elements when it grows. The reference to the scratch text is good only until the next
    // value that misses the full cache.
    template <typename Format> const std::optional<std::string>& lookup (double value, Format&& format)
    {
        // The key is the bit pattern, not the number. A NaN compares unequal to itself, so with
        // the double as key it would never be found again and would be added on each call.
        const auto key = std::bit_cast<std::uint64_t> (value);
        if (const auto found = texts.find (key); found != texts.end())
            return found->second;
        // Once 65536 values are held no more are added. Values already in the map are still served
        // from it, others are formatted each time into the one scratch text.
        if (texts.size() >= 65536)
        {
            scratch = format (value);
            return scratch;
        }
        return texts.emplace (key, format (value)).first->second;
    }

    std::unordered_map<std::uint64_t, std::optional<std::string>> texts;
    std::optional<std::string> scratch;
    // The bool tells whether the text has been worked out yet. An empty optional alone could not,
    // as it may also be the result of a value that has no text.
    std::pair<bool, std::optional<std::string>> velocities[128];
    std::pair<bool, std::optional<std::string>> releases[128];
};

// Tallies gathered while the parts, events and tracks are converted. reportFindings turns those
// above zero into findings at the end of the run.
struct Counters
{
    std::int64_t partsWithoutNotes = 0;
    std::int64_t incompleteParts = 0;
    // Counts whole parts with an unusable length or time together with single notes that were
    // dropped, as both share one finding.
    std::int64_t invalid = 0;
    std::uint64_t eventsNotTaken = 0;
    std::int64_t invalidAudio = 0;
    std::int64_t audioWithoutFile = 0;
    std::int64_t linearWithoutTempo = 0;
    // Parts whose time base differs from that of their track, and linear parts that
    // convertLinearMidiPart could not turn into ticks.
    std::int64_t timeBaseParts = 0;
    std::int64_t partsOverBudget = 0;
    std::int64_t tracksWithoutParts = 0;
};

// Holds the state of one conversion. It is meant for a single run: run() moves the result out, and
// the counters and the note budget are not set back.
class Converter
{
public:
    Converter (const CubaseArchive& a, std::int64_t budget) : archive (a), tempo (a), noteBudget (budget) {}

    // Builds the project's children in their written order: application, transport, structure,
    // then the arrangement if it has content. The tracks are converted before the structure is put
    // together, because only then is it known which of them have clips and which folders are
    // needed.
    CubaseConversion run()
    {
        std::vector<XmlNode> projectChildren;
        projectChildren.push_back (makeXmlNode (
            "Application", { { "name", archive.application.value_or ("") }, { "version", archive.version.value_or ("") } },
            {}));

        std::vector<XmlNode> transport;
        std::optional<double> projectTempo;
        // At least one tempo event is needed even with a fixed tempo. The finding carries the
        // count 1 when there are no events, and no count when the mode is neither 0 nor 1.
        if (archive.tempoEvents.empty() || (archive.tempoMode != 0 && archive.tempoMode != 1))
            result.findings.push_back (makeImportFinding ("cubase_tempo_unklar", tempoUnknownDetail,
                                                          archive.tempoEvents.empty() ? std::optional<std::int64_t> (1)
                                                                                      : std::nullopt));
        else
        {
            // Mode 1 takes the fixed tempo, mode 0 the first event of the tempo track. An event
            // stores the seconds of one beat, so 0.5 becomes 60 / 0.5 = 120 bpm. A beat of 0
            // seconds gives infinity, which the check below turns away.
            const double value = archive.tempoMode == 1 ? roundToThousandths ((double) archive.fixedTempo)
                                                        : roundToThousandths (60.0 / archive.tempoEvents.front().beatSeconds);
            const auto text = formatNumberText (value, false);
            // A tempo of 0 or below, not a number, or too large to write is no
            // tempo: left unknown instead of ending the import.
            if (! text || ! std::isfinite (value) || ! (value > 0.0))
                result.findings.push_back (makeImportFinding ("cubase_tempo_unklar", tempoUnknownDetail, 1));
            else
            {
                projectTempo = value;
                // Set for now from the first tempo. It is taken back further down if the tempo
                // track turns out to hold different tempos.
                result.constantTempo = value;
                transport.push_back (makeXmlNode ("Tempo", { { "unit", "bpm" }, { "value", *text } }, {}));
            }
        }
        if (archive.signatureEvents.empty())
            result.findings.push_back (makeImportFinding (
                "taktart_nicht_lesbar", "The project time signature is unknown because the time signature track is missing", 1));
        else
            transport.push_back (makeXmlNode ("TimeSignature",
                                              { { "numerator", std::to_string (archive.signatureEvents.front().numerator) },
                                                { "denominator", std::to_string (archive.signatureEvents.front().denominator) } },
                                              {}));
        projectChildren.push_back (makeXmlNode ("Transport", {}, std::move (transport)));

        // Maps a bus key to the id written for it, so that tracks and buses can name their
        // destination. If two buses carry the same key, emplace keeps the first one. A destination
        // whose key is not found here is simply not written.
        std::map<std::uint64_t, std::string> busIds;
        for (const auto& bus : archive.buses)
            if (bus.busUid)
                busIds.emplace (*bus.busUid, bus.id);

        const auto folderCount = archive.folders.size();
        std::vector<XmlNode> folderElements;
        // Set for folders with a converted track somewhere below them. Folders that stay unmarked
        // are not written.
        std::vector<bool> marked (folderCount, false);
        for (std::size_t i = 0; i < folderCount; ++i)
        {
            auto element = makeXmlNode ("Track",
                                        { { "id", "cubase_folder_" + std::to_string (i) },
                                          { "name", archive.folders[i].name },
                                          { "contentType", "tracks" } },
                                        {});
            addChannelMute (element, archive.folders[i].solo);
            folderElements.push_back (std::move (element));
        }

        // Children of each folder and of the top level, with their list positions.
        using Placed = std::pair<std::uint32_t, XmlNode>;
        std::vector<std::vector<Placed>> folderChildren (folderCount);
        std::vector<Placed> topLevel;
        std::vector<XmlNode> lanes;

        for (std::size_t n = 0; n < archive.tracks.size(); ++n)
        {
            const auto& track = archive.tracks[n];
            std::vector<XmlNode> clips;
            bool timesUnwritable = false;
            for (const auto& part : track.parts)
                if (auto clip = convertPart (track, part, timesUnwritable))
                    clips.push_back (std::move (*clip));
            // The sizes of both lists are the indices this clip is about to get: it is pushed
            // right after the call, and the lane is pushed once the track is done. A track that
            // yields an audio clip is not skipped below, so no reference points to a lane that was
            // never written.
            for (const auto& event : track.audioEvents)
                if (auto clip = convertAudioEvent (track, event, lanes.size(), clips.size()))
                    clips.push_back (std::move (*clip));
            // A track without clips is dropped, unless one of its parts had times that could not
            // be written. Such a track is kept with an empty clip list.
            if (clips.empty() && ! timesUnwritable)
            {
                // Its devices are still listed, so the note says where the track went.
                ++counters.tracksWithoutParts;
                continue;
            }

            // The id comes from the track's index in the archive, not from the number of tracks
            // written, so skipped tracks leave gaps in the numbering.
            const auto id = cubaseTrackId (n);
            auto element = makeXmlNode ("Track",
                                        { { "id", id },
                                          { "name", track.name },
                                          { "contentType", track.audioEvents.empty() ? "notes" : "audio" } },
                                        {});
            addChannelMute (element, track.muted);
            addChannelPanVolume (element, track.pan, track.volume);
            if (track.outputBusUid)
                if (const auto found = busIds.find (*track.outputBusUid); found != busIds.end())
                    setChannelDestination (element, found->second);

            if (track.folder >= 0 && (std::size_t) track.folder < folderCount)
            {
                folderChildren[(std::size_t) track.folder].emplace_back (track.listPosition, std::move (element));
                // Marks the folder and those above it. The walk stops at a folder already marked,
                // since its parents were marked with it; this also ends the walk if the parents
                // form a circle.
                for (auto f = track.folder; f >= 0 && (std::size_t) f < folderCount && ! marked[(std::size_t) f];
                     f = archive.folders[(std::size_t) f].parent)
                    marked[(std::size_t) f] = true;
            }
            else
                topLevel.emplace_back (track.listPosition, std::move (element));
            lanes.push_back (makeXmlNode ("Clips", { { "track", id } }, std::move (clips)));
        }

        // Innermost folders first (a parent's index is below its children's):
        // each marked folder goes into its parent in the project's own order.
        const auto byPosition = [] (const Placed& a, const Placed& b) { return a.first < b.first; };
        // Counts down to 0 without going below it, which an unsigned index could not represent. A
        // folder's element is complete before it is moved into its parent, because the inner
        // folders have been placed by then.
        for (auto i = folderCount; i-- > 0;)
        {
            if (! marked[i])
                continue;
            auto& children = folderChildren[i];
            // Children with the same list position keep the order in which they were added: the
            // tracks in archive order, then the inner folders.
            std::stable_sort (children.begin(), children.end(), byPosition);
            for (auto& child : children)
                folderElements[i].children.push_back (std::move (child.second));
            Placed placed { archive.folders[i].listPosition, std::move (folderElements[i]) };
            const auto parent = archive.folders[i].parent;
            // Only a parent with a lower index is still to come in this loop. A folder that names
            // itself or a later folder as parent goes to the top level; put under a parent already
            // handled, it would be lost with everything in it.
            if (parent >= 0 && (std::size_t) parent < i)
                folderChildren[(std::size_t) parent].push_back (std::move (placed));
            else
                topLevel.push_back (std::move (placed));
        }
        std::stable_sort (topLevel.begin(), topLevel.end(), byPosition);
        std::vector<XmlNode> structure;
        for (auto& placed : topLevel)
            structure.push_back (std::move (placed.second));

        // Buses follow all tracks and folders, in the archive's order. Mute, pan and volume are
        // written only where they were read, so a missing element means unknown and not a default.
        for (const auto& bus : archive.buses)
        {
            auto channel = makeXmlNode ("Channel", { { "id", bus.id }, { "name", bus.name }, { "role", bus.kind } }, {});
            if (bus.outputBusUid)
                if (const auto found = busIds.find (*bus.outputBusUid); found != busIds.end())
                    channel.attributes.emplace_back ("destination", found->second);
            if (bus.muted)
                channel.children.push_back (makeXmlNode ("Mute", { { "value", *bus.muted ? "true" : "false" } }, {}));
            if (bus.pan)
                channel.children.push_back (makeXmlNode (
                    "Pan", { { "unit", "normalized" }, { "value", formatNumberPlain (*bus.pan).value_or ("") } }, {}));
            if (bus.volume)
                channel.children.push_back (makeXmlNode (
                    "Volume", { { "unit", "linear" }, { "value", formatNumberPlain (*bus.volume).value_or ("") } }, {}));
            structure.push_back (std::move (channel));
        }
        projectChildren.push_back (makeXmlNode ("Structure", {}, std::move (structure)));

        std::vector<XmlNode> arrangement;
        if (! lanes.empty())
            arrangement.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
        auto markers = convertCubaseMarkers (archive, result.findings);
        if (! markers.empty())
            arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
        // Events can only change the tempo in mode 0. They are compared after rounding to
        // thousandths, so tiny differences in the stored beat length do not count as a tempo
        // change.
        if (projectTempo && archive.tempoMode == 0)
        {
            const auto first = roundToThousandths (60.0 / archive.tempoEvents.front().beatSeconds);
            const bool varies = std::any_of (archive.tempoEvents.begin(), archive.tempoEvents.end(),
                                             [first] (const CubaseTempoEvent& e)
                                             { return roundToThousandths (60.0 / e.beatSeconds) != first; });
            if (varies)
            {
                arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
                // Without a constant tempo, convertCubaseAudio has to work out the lengths of
                // linear clips through the tempo track. The transport still names the first tempo.
                result.constantTempo.reset();
            }
        }
        if (! archive.signatureEvents.empty())
        {
            const auto& first = archive.signatureEvents.front();
            if (std::any_of (archive.signatureEvents.begin(), archive.signatureEvents.end(),
                             [&first] (const CubaseSignatureEvent& e)
                             { return e.numerator != first.numerator || e.denominator != first.denominator; }))
                arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
        }
        if (! arrangement.empty())
            projectChildren.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));

        // Must come after the tracks are converted, as it reads the finished counters. Findings
        // about tempo, time signature and markers have been added directly by then.
        reportFindings();
        result.document = makeXmlNode ("Project", { { "version", "1.0" } }, std::move (projectChildren));
        // The result is a member and not a local, so without the move the whole tree would be
        // copied.
        return std::move (result);
    }

private:
    // Returns the clip for one MIDI part, or nothing if the part is left out, after counting the
    // reason. An incomplete part is counted but still converted with what was read.
    // timesUnwritable is set only when the part's own times have no text, and it makes the caller
    // keep the track.
    std::optional<XmlNode> convertPart (const CubaseTrack& track, const CubaseMidiPart& original, bool& timesUnwritable)
    {
        if (original.incomplete)
            ++counters.incompleteParts;
        if (original.linearTime != track.linearTime)
        {
            ++counters.timeBaseParts;
            return std::nullopt;
        }
        std::optional<CubaseMidiPart> converted;
        if (track.linearTime)
        {
            // Linear parts are stored in seconds. They are turned into ticks first, so that the
            // code below handles a single time base.
            converted = convertLinearMidiPart (archive, original);
            if (! converted)
            {
                ++counters.timeBaseParts;
                return std::nullopt;
            }
        }
        const auto& part = converted ? *converted : original;
        // Events of this part that are not taken. They reach the total only if the part becomes a
        // clip or has no notes; a part refused for its length, times or cost adds nothing.
        std::uint64_t own = (std::uint64_t) part.skippedEvents + part.otherObjects;
        const auto& notes = *part.notes;
        if (notes.empty())
        {
            ++counters.partsWithoutNotes;
            counters.eventsNotTaken += own + part.events->size();
            return std::nullopt;
        }
        if (! std::isfinite (part.length) || ! (part.length > 0.0))
        {
            ++counters.invalid;
            return std::nullopt;
        }
        const auto time = ticksToBeatsText (part.start);
        const auto duration = ticksToBeatsText (part.length);
        const auto playStart = ticksToBeatsText (part.offset);
        if (! time || ! duration || ! playStart)
        {
            ++counters.invalid;
            timesUnwritable = true;
            return std::nullopt;
        }
        // A part that many events name is written once per event: the budget
        // bounds what one file can make of it.
        const auto cost = (std::int64_t) (notes.size() + part.events->size());
        // The first part that does not fit uses up the budget, so later parts with notes are
        // refused as well, however small. With a budget of 1000 and costs of 600, 500 and 100,
        // only the first part is written and two are counted.
        if (cost > noteBudget)
        {
            ++counters.partsOverBudget;
            noteBudget = 0;
            return std::nullopt;
        }
        noteBudget -= cost;

        auto clip = makeXmlNode ("Clip", { { "time", *time }, { "duration", *duration } }, {});
        if (part.offset != 0.0)
            clip.attributes.emplace_back ("playStart", *playStart);
        if (! part.name.empty())
            clip.attributes.emplace_back ("name", part.name);
        if ((part.flags & 2) != 0)
            clip.attributes.emplace_back ("enable", "false");

        std::vector<XmlNode> noteElements;
        noteElements.reserve (notes.size());
        for (const auto& note : notes)
        {
            if (note.pitch > 127 || note.velocity > 127)
            {
                ++counters.invalid;
                continue;
            }
            // Each text is copied into its attribute before the next is
            // asked for: past its bound the cache hands out one scratch text.
            XmlNode element;
            element.name = "Note";
            element.attributes.reserve (6);
            const auto& noteTime = numbers.ticksToBeats (note.start);
            if (noteTime)
                element.attributes.emplace_back ("time", *noteTime);
            const auto& noteDuration = numbers.ticksToBeats (note.length);
            if (noteDuration)
                element.attributes.emplace_back ("duration", *noteDuration);
            const auto& velocity = numbers.velocity (note.velocity);
            // A note whose times are not numbers is left out and counted, not
            // a reason to give up the whole project.
            if (element.attributes.size() != 2 || ! velocity)
            {
                ++counters.invalid;
                continue;
            }
            element.attributes.emplace_back ("channel", std::to_string (note.channel));
            element.attributes.emplace_back ("key", std::to_string (note.pitch));
            element.attributes.emplace_back ("vel", *velocity);
            if (note.releaseVelocity)
            {
                if (const auto& release = numbers.release (*note.releaseVelocity))
                    element.attributes.emplace_back ("rel", *release);
                else
                    ++own;
            }
            noteElements.push_back (std::move (element));
        }
        auto lanes = convertCubaseMidiEvents (part, own);
        auto notesElement = makeXmlNode ("Notes", {}, std::move (noteElements));
        // Notes alone sit directly in the clip. If there are other event lanes, the notes go in
        // front of them and all are wrapped in one Lanes element.
        if (lanes.empty())
            clip.children.push_back (std::move (notesElement));
        else
        {
            lanes.insert (lanes.begin(), std::move (notesElement));
            clip.children.push_back (makeXmlNode ("Lanes", {}, std::move (lanes)));
        }
        counters.eventsNotTaken += own;
        return clip;
    }

    // Writes only what is known without the audio file: position, name and whether the clip is
    // enabled. Length, offset and warp points go into the reference, from which convertCubaseAudio
    // completes the clip.
    std::optional<XmlNode> convertAudioEvent (const CubaseTrack& track, const CubaseAudioEvent& event,
                                              std::size_t laneIndex, std::size_t clipIndex)
    {
        // The isfinite test is needed beside the comparison, because infinity is also at least 0.
        const auto finiteNonNegative = [] (double v) { return std::isfinite (v) && v >= 0.0; };
        if (! finiteNonNegative (event.start) || ! finiteNonNegative (event.length) || ! finiteNonNegative (event.offset))
        {
            ++counters.invalidAudio;
            return std::nullopt;
        }
        // On a linear track the start is in seconds and needs the tempo track to become ticks;
        // otherwise it is in ticks already.
        const auto position = track.linearTime ? tempo.ticksAtSeconds (event.start) : std::optional<double> (event.start);
        if (! position)
        {
            ++counters.linearWithoutTempo;
            return std::nullopt;
        }
        const auto time = ticksToBeatsText (*position);
        if (! time)
        {
            ++counters.invalidAudio;
            return std::nullopt;
        }
        auto clip = makeXmlNode ("Clip", { { "time", *time } }, {});
        if (! event.name.empty())
            clip.attributes.emplace_back ("name", event.name);
        if ((event.flags & 2) != 0)
            clip.attributes.emplace_back ("enable", "false");
        // Without a file name the clip is still kept, but no reference is recorded for it. The
        // audio stage does not touch it, so its content unit is written here and it gets no
        // duration.
        if (! event.path)
        {
            clip.attributes.emplace_back ("contentTimeUnit", "seconds");
            ++counters.audioWithoutFile;
            return clip;
        }
        CubaseAudioClipRef reference;
        reference.file = *event.path;
        reference.laneIndex = laneIndex;
        reference.clipIndex = clipIndex;
        reference.length = event.length;
        reference.offset = event.offset;
        reference.timeBase = event.timeBase;
        reference.warpPoints = event.warpPoints;
        reference.sampleSeconds = event.sampleSeconds;
        reference.folder = event.folder;
        // Exactly one of the two starts is set. The audio stage tells from this whether the start
        // still has to be turned into seconds.
        if (track.linearTime)
            reference.startSeconds = event.start;
        else
            reference.startTicks = event.start;
        result.audioClips.push_back (std::move (reference));
        return clip;
    }

    // Adds one finding for each counter above zero. "counted" puts the number in front of its
    // text, while "described" uses the text as it is and passes the number only as the count.
    void reportFindings()
    {
        auto& findings = result.findings;
        const auto counted = [&findings] (const char* code, std::int64_t n, const char* text)
        {
            if (n > 0)
                findings.push_back (makeImportFinding (code, std::to_string (n) + text, n));
        };
        const auto described = [&findings] (const char* code, std::int64_t n, const char* text)
        {
            if (n > 0)
                findings.push_back (makeImportFinding (code, text, n));
        };
        counted ("cubase_teile_ohne_noten", counters.partsWithoutNotes, " MIDI-Teile ohne Note");
        counted ("cubase_spuren_ohne_teile", counters.tracksWithoutParts, " Spuren ohne Teile ausgelassen");
        described ("cubase_teil_unvollstaendig", counters.incompleteParts,
                   "Cubase MIDI parts that could not be read to the end were imported up to that point");
        described ("cubase_midi_kopf_ungueltig", counters.invalid,
                   "Cubase MIDI parts with invalid lengths or times, and notes with values above 127, were not imported");
        counted ("cubase_ereignisse_nicht_uebernommen", (std::int64_t) counters.eventsNotTaken, " andere MIDI-Ereignisse");
        counted ("cubase_audio_kopf_ungueltig", counters.invalidAudio, " Audioköpfe ungültig");
        counted ("cubase_audio_dateiname_unbekannt", counters.audioWithoutFile, " Audioclips ohne Dateinamen");
        counted ("cubase_linear_ohne_tempo", counters.linearWithoutTempo, " Audioclips ohne umrechenbaren Anfang");
        counted ("cubase_midi_linear_nicht_uebernommen", counters.timeBaseParts, " MIDI-Teile auf linearen Spuren");
        if (! archive.unreadTracks.empty())
            findings.push_back (makeImportFinding ("cubase_spuren_unlesbar", unreadTracksDetail (archive.unreadTracks),
                                                   (std::int64_t) archive.unreadTracks.size()));
        if (archive.rootIncomplete)
            findings.push_back (makeImportFinding ("cubase_wurzel_nicht_lesbar", "Rest der Projektwurzel nicht lesbar", std::nullopt));
        // rfind with position 0 matches only at the start of the key, so this picks the archive's
        // own counts by prefix. Keys with neither of the two prefixes are not reported here.
        for (const auto& [key, count] : archive.counts)
            if (count > 0 && key.rfind ("cubase_audio_", 0) == 0)
                findings.push_back (makeImportFinding (key, std::to_string (count) + " Audioclips", count));
        for (const auto& [key, count] : archive.counts)
            if (count > 0 && key.rfind ("cubase_drumspur_", 0) == 0)
                findings.push_back (makeImportFinding (key, std::to_string (count) + " patterns or notes", count));
        counted ("cubase_notenbudget_erschoepft", counters.partsOverBudget,
                 " MIDI-Teile ausgelassen: das Projekt nennt mehr Noten und Ereignisse, als ein Import schreibt "
                 "(geteilte Teile zaehlen an jeder Stelle)");
    }

    // Held by reference: the archive must outlive the converter.
    const CubaseArchive& archive;
    const CubaseTempoMap tempo;
    std::int64_t noteBudget;
    Counters counters;
    NumberTexts numbers;
    CubaseConversion result;
};
} // namespace

// Parts are charged against the budget in track order, one unit for each note and each other
// event, so with a small budget the later parts are the ones left out.
CubaseConversion convertCubaseProject (const CubaseArchive& archive, std::int64_t noteBudget)
{
    return Converter (archive, noteBudget).run();
}

CubaseConversion convertCubaseProject (const CubaseArchive& archive)
{
    return convertCubaseProject (archive, importNoteBudget);
}

// Turns a part in seconds into one in ticks, or returns nothing if it has an offset or if any of
// its times has no place on the tempo track. A single note that cannot be placed gives up the
// whole part.
std::optional<CubaseMidiPart> convertLinearMidiPart (const CubaseArchive& archive, const CubaseMidiPart& part)
{
    if (part.offset != 0.0)
        return std::nullopt;
    const CubaseTempoMap tempo (archive);
    const auto startTicks = tempo.ticksAtSeconds (part.start);
    const auto endTicks = tempo.ticksAtSeconds (part.start + part.length);
    if (! startTicks || ! endTicks)
        return std::nullopt;
    CubaseMidiPart result = part;
    result.start = *startTicks;
    // The length is the distance between both converted ends, because under a changing tempo the
    // same number of seconds covers different numbers of ticks. At a steady 120 bpm a part from
    // second 2 to 3 runs from tick 1920 to 2880 and is 960 long.
    result.length = *endTicks - *startTicks;
    // The notes are held through a shared pointer and other parts may use the same list, so a new
    // list is filled instead of changing this one.
    auto notes = std::make_shared<std::vector<CubaseNote>>();
    notes->reserve (part.notes->size());
    for (const auto& note : *part.notes)
    {
        // Note times count from the start of the part. They are made absolute to go through the
        // tempo track and then relative again: at 120 bpm a note at 0.5 in a part starting at 2
        // gives 2400 - 1920 = 480 ticks.
        const auto s = tempo.ticksAtSeconds (part.start + note.start);
        const auto e = tempo.ticksAtSeconds (part.start + note.start + note.length);
        if (! s || ! e)
            return std::nullopt;
        auto moved = note;
        moved.start = *s - *startTicks;
        moved.length = *e - *s;
        notes->push_back (moved);
    }
    result.notes = std::move (notes);
    // The other events are not converted. Counting them as skipped lets convertPart report them,
    // and the empty list keeps their times in seconds from being read as ticks.
    result.skippedEvents += (std::uint32_t) part.events->size();
    result.events = std::make_shared<const std::vector<CubaseMidiEvent>>();
    return result;
}

void appendCountFinding (std::vector<ImportFinding>& findings, const std::string& code, std::int64_t count)
{
    if (count > 0)
        findings.push_back (makeImportFinding (code, std::to_string (count), count));
}

// Returns the markers that have a single position, in the archive's order. Ranges, markers without
// a usable tempo and markers without a writable time are left out, and each group gets its own
// count.
std::vector<XmlNode> convertCubaseMarkers (const CubaseArchive& archive, std::vector<ImportFinding>& findings)
{
    std::vector<XmlNode> markers;
    std::int64_t ranges = 0;
    std::int64_t withoutTempo = 0;
    // Starts from the markers the reader already failed on, so both kinds of failure end up in one
    // finding.
    std::int64_t unreadable = archive.unreadMarkers;
    const CubaseTempoMap tempo (archive);
    for (const auto& marker : archive.markers)
    {
        if (marker.isRange)
        {
            ++ranges;
            continue;
        }
        const auto ticks = marker.linearTime ? tempo.ticksAtSeconds (marker.start) : std::optional<double> (marker.start);
        if (! ticks)
        {
            ++withoutTempo;
            continue;
        }
        // Ticks become beats at 480 to the quarter note: tick 1920 is written as 4.
        const auto time = formatNumberText (*ticks / 480.0, true);
        if (! time)
        {
            ++unreadable;
            continue;
        }
        auto element = makeXmlNode ("Marker", { { "time", *time } }, {});
        if (! marker.name.empty())
            element.attributes.emplace_back ("name", marker.name);
        markers.push_back (std::move (element));
    }
    appendCountFinding (findings, "cubase_marker_ohne_tempo", withoutTempo);
    appendCountFinding (findings, "cubase_bereich_nicht_uebernommen", ranges);
    appendCountFinding (findings, "cubase_marker_nicht_lesbar", unreadable);
    return markers;
}

// Returns one entry per reference in the same order, as convertCubaseAudio pairs them by index. A
// file that was not found keeps its place with an empty path. Headers are not read here: an entry
// that still has none later counts as unreadable.
std::vector<CubaseAudioFile> matchCubaseAudioFiles (OwnFileNames& folderFiles,
                                                    const std::vector<CubaseAudioClipRef>& references)
{
    std::vector<CubaseAudioFile> files;
    files.reserve (references.size());
    for (const auto& reference : references)
    {
        CubaseAudioFile file;
        // Cubase runs on file systems that ignore case and the form of composed
        // letters: a name that differs from the file only there is that file.
        const auto* path = folderFiles.exact (reference.file);
        // The looser search runs only when the exact name is absent, so a file with exactly this
        // name wins over one that differs only in case.
        if (path == nullptr)
            path = folderFiles.alike (reference.file);
        if (path != nullptr)
            file.path = *path;
        files.push_back (std::move (file));
    }
    return files;
}

// Completes the audio clips in the tree and returns an empty text on success, otherwise what went
// wrong. After a failure, clips handled so far stay changed and no findings are added. It appends
// attributes without looking for existing ones, so it may run only once on a project, and only
// with references from the same conversion.
std::string convertCubaseAudio (const std::vector<CubaseAudioClipRef>& references,
                                const std::vector<CubaseAudioFile>& files, std::optional<double> constantTempo,
                                XmlNode& project, std::vector<ImportFinding>& findings,
                                const CubaseArchive* tempoSource)
{
    if (references.size() != files.size())
        return "Audio references and resolutions differ";
    XmlNode* arrangement = nullptr;
    for (auto& child : project.children)
        if (child.name == "Arrangement")
        {
            arrangement = &child;
            break;
        }
    // A project without arrangement or lanes is fine as long as no reference needs a clip in it.
    if (arrangement == nullptr)
        return references.empty() ? std::string() : "Arrangement is missing";
    XmlNode* lanes = nullptr;
    for (auto& child : arrangement->children)
        if (child.name == "Lanes")
        {
            lanes = &child;
            break;
        }
    if (lanes == nullptr)
        return references.empty() ? std::string() : "Lanes are missing";
    if (references.empty())
        return {};

    std::int64_t notFound = 0, unreadable = 0, unchecked = 0, musicalWithoutWarps = 0, unknownBase = 0;
    std::optional<CubaseTempoMap> tempo;
    if (tempoSource != nullptr)
        tempo.emplace (*tempoSource);
    // The beats a linear clip spans under a changing tempo: from its start to
    // its end in seconds, both through the tempo track (a musical track's start
    // in ticks is first turned into seconds).
    const auto beatsThroughTempo = [&tempo] (const CubaseAudioClipRef& reference, double rate) -> std::optional<double>
    {
        if (! tempo)
            return std::nullopt;
        const auto seconds = reference.startSeconds ? reference.startSeconds
                             : reference.startTicks ? tempo->secondsAtTicks (*reference.startTicks)
                                                    : std::nullopt;
        if (! seconds)
            return std::nullopt;
        const auto from = tempo->ticksAtSeconds (*seconds);
        // Length is in samples, so dividing by the rate gives the seconds that lead to the clip's
        // end.
        const auto to = tempo->ticksAtSeconds (*seconds + reference.length / rate);
        if (! from || ! to)
            return std::nullopt;
        return (*to - *from) / cubaseTicksPerQuarter;
    };
    // A linear clip's length in beats and where its audio starts, at the rate
    // given; false when they cannot be written.
    const auto placeLinear = [&] (XmlNode& clip, const CubaseAudioClipRef& reference, double rate)
    {
        // Both texts are made before an attribute is added, so a clip for which this returns false
        // has neither duration nor playStart.
        const auto playStart = formatNumberText (reference.offset / rate, true);
        if (! playStart)
            return false;
        std::optional<double> beats;
        if (constantTempo && std::isfinite (*constantTempo) && *constantTempo > 0.0)
            beats = reference.length / rate * *constantTempo / 60.0;
        else
            beats = beatsThroughTempo (reference, rate);
        // With no way to work out the beats, the clip goes without a duration and is counted, but
        // that is not a failure: its audio is still attached.
        if (! beats)
            ++unchecked;
        else
        {
            const auto duration = formatNumberText (*beats, true);
            if (! duration)
                return false;
            clip.attributes.emplace_back ("duration", *duration);
        }
        if (reference.offset != 0.0)
            clip.attributes.emplace_back ("playStart", *playStart);
        return true;
    };
    for (std::size_t i = 0; i < references.size(); ++i)
    {
        const auto& reference = references[i];
        const auto& file = files[i];
        // Both indices are checked before use, since they come from the earlier stage and the tree
        // could have been changed in between.
        if (reference.laneIndex >= lanes->children.size()
            || reference.clipIndex >= lanes->children[reference.laneIndex].children.size())
            return "Audio clip target is missing";
        auto& clip = lanes->children[reference.laneIndex].children[reference.clipIndex];
        clip.attributes.emplace_back ("contentTimeUnit", reference.timeBase == 2 ? "beats" : "seconds");
        const auto& warps = *reference.warpPoints;
        if (reference.timeBase == 2)
        {
            // With time base 2, length and offset are in ticks and need neither tempo nor sample
            // rate: 960 ticks are 2 beats. They are therefore written even if the file is not
            // found later.
            const auto duration = formatNumberText (reference.length / 480.0, true);
            const auto playStart = formatNumberText (reference.offset / 480.0, true);
            if (! duration || ! playStart)
                return "Musical time cannot be written";
            clip.attributes.emplace_back ("duration", *duration);
            if (reference.offset != 0.0)
                clip.attributes.emplace_back ("playStart", *playStart);
            if (warps.empty())
            {
                // Without warp points nothing ties the samples to the beats, so the clip keeps its
                // times but gets no audio element.
                ++musicalWithoutWarps;
                continue;
            }
        }
        else if (reference.timeBase != 1)
        {
            ++unknownBase;
            continue;
        }

        // The sample rate is a divisor below, so a header with a rate under 1 counts as
        // unreadable.
        const bool headerKnown = ! file.path.empty() && file.header && file.header->sampleRate >= 1
                                 && file.header->frames >= 0;
        if (! headerKnown)
        {
            ++(file.path.empty() ? notFound : unreadable);
            // A linear clip stores its sample length: without its file it still has its length.
            if (reference.timeBase == 1 && reference.sampleSeconds)
                placeLinear (clip, reference, 1.0 / *reference.sampleSeconds);
            continue;
        }
        const auto rate = (double) file.header->sampleRate;
        const auto fileDuration = formatNumberText ((double) file.header->frames / rate, false);
        // placeLinear runs only for time base 1, since a musical clip already has its duration and
        // would get a second one.
        if (! fileDuration || (reference.timeBase == 1 && ! placeLinear (clip, reference, rate)))
        {
            ++unreadable;
            continue;
        }
        std::vector<XmlNode> fileElement;
        fileElement.push_back (makeXmlNode ("File", { { "path", file.path }, { "external", "true" } }, {}));
        auto audio = makeXmlNode ("Audio",
                                  { { "duration", *fileDuration },
                                    { "sampleRate", std::to_string (file.header->sampleRate) },
                                    { "channels", std::to_string (file.header->channels) } },
                                  std::move (fileElement));
        if (warps.empty())
        {
            clip.children.push_back (std::move (audio));
            continue;
        }
        std::vector<XmlNode> warpElements;
        for (const auto& point : warps)
        {
            // A point's time is in ticks for a musical clip and in samples for a linear one, while
            // its content position is in samples for both. In a musical clip at 48000, time 960
            // and content 24000 are written as beat 2 and second 0.5.
            const auto time = formatNumberText (reference.timeBase == 2 ? point.time / 480.0 : point.time / rate, true);
            const auto contentTime = formatNumberText (point.contentSamples / rate, true);
            if (! time || ! contentTime)
                return "Warp point cannot be written";
            warpElements.push_back (makeXmlNode ("Warp", { { "time", *time }, { "contentTime", *contentTime } }, {}));
        }
        // The audio goes into the Warps element after its points, so a warped clip holds Warps as
        // its child and not the audio directly.
        warpElements.push_back (std::move (audio));
        clip.children.push_back (makeXmlNode (
            "Warps", { { "timeUnit", reference.timeBase == 2 ? "beats" : "seconds" }, { "contentTimeUnit", "seconds" } },
            std::move (warpElements)));
    }
    // Findings are added only once all clips are done, and only for counts other than zero.
    const auto add = [&findings] (const char* code, std::int64_t n, const char* text)
    {
        if (n != 0)
            findings.push_back (makeImportFinding (code, std::to_string (n) + text, n));
    };
    add ("cubase_audio_nicht_gefunden", notFound, " Audiodateien nicht gefunden");
    add ("cubase_audio_kopf_nicht_lesbar", unreadable, " Audioköpfe nicht lesbar");
    add ("cubase_audio_laenge_nicht_pruefbar", unchecked, " Audiolängen ohne festes Tempo");
    add ("cubase_audio_musical_ohne_warps", musicalWithoutWarps, " Musical-Clips ohne Warp-Punkte");
    add ("cubase_audio_zeitbasis_unbekannt", unknownBase, " Audioclips mit unbekannter Zeitbasis");
    return {};
}

} // namespace sarnik
