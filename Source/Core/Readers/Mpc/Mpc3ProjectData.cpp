/*
 * Unpacks a gzip file, checks its five header lines, parses the JSON behind them and copies what
 * is needed into Mpc3ProjectData. parseMpc3Project fails only for the container, the header, the
 * JSON or a missing data object. Below that, readData goes on past damage: a bad clip, sequence or
 * matrix row raises unreadableParts, and other bad fields mostly stay empty. Sequences are read in
 * parallel and merged in file order, the rest runs in sequence. Values are optional so that later
 * code can tell a missing number from zero.
 */
#include "Core/Readers/Mpc/Mpc3ProjectData.h"

#include "Core/Formats/Gzip.h"
#include "Core/Formats/JsonReader.h"
#include "Core/Formats/Utf8.h"
#include "Core/Formats/Windows1252.h"
#include "Core/Platform/WorkerPool.h"

#include <array>
#include <string_view>

namespace sarnik
{
namespace
{
bool isArray (const JsonValue* value)
{
    return value != nullptr && value->kind() == JsonValue::kindArray;
}

bool isObject (const JsonValue* value)
{
    return value != nullptr && value->kind() == JsonValue::kindObject;
}

// Passes null through, so that a path of several members can be followed in one expression and
// checked once at its end.
const JsonValue* memberOf (const JsonValue* value, std::string_view key)
{
    return value != nullptr ? value->member (key) : nullptr;
}

/** What value.member (keys[i]) gives for each key, found in one pass over the
    members: null where no member or more than one has the key. */
template <std::size_t count>
std::array<const JsonValue*, count> membersOf (const JsonValue& value, const std::array<std::string_view, count>& keys)
{
    std::array<const JsonValue*, count> found {};
    std::array<int, count> seen {};
    for (const auto& m : value.members())
        for (std::size_t k = 0; k < count; ++k)
            if (m.key == keys[k])
            {
                // A key seen twice ends up with a count of 2 and is reset to null below. The
                // pointers lead into the value's own members, so they are good only as long as the
                // parsed document lives.
                ++seen[k];
                found[k] = &m.value;
                break;
            }
    for (std::size_t k = 0; k < count; ++k)
        if (seen[k] != 1)
            found[k] = nullptr;
    return found;
}

/** Names saved by older tools may be in the Windows code page rather than UTF-8. */
std::string nameText (std::string_view bytes)
{
    // Track names, clip keys and the programs' track names all pass through here, so that equal
    // names stay equal when they are matched later.
    return isWellFormedUtf8 (bytes.data(), bytes.size()) ? std::string (bytes) : cp1252ToUtf8 (bytes.data(), bytes.size());
}

std::string stringOrEmpty (const JsonValue* value)
{
    const auto text = jsonString (value);
    return text.has_value() ? nameText (*text) : std::string();
}

std::optional<Mpc3Clip> readClip (const JsonValue& entry)
{
    const auto key = jsonString (entry.member ("key"));
    const auto* value = entry.member ("value");
    const auto* events = memberOf (memberOf (value, "eventList"), "events");
    // One missing piece refuses the whole clip, and readClipList then counts it as one unreadable
    // part. The pulse positions and the loop flag are not required: they stay none.
    if (entry.kind() != JsonValue::kindObject || !key.has_value() || !isObject (value) ||
        !isObject (value->member ("eventList")) || !isArray (events))
        return std::nullopt;
    Mpc3Clip clip;
    clip.key = nameText (*key);
    clip.startPulses = jsonInt (value->member ("startPulses"));
    clip.endPulses = jsonInt (value->member ("endPulses"));
    clip.loopStartPulses = jsonInt (value->member ("loopStartPulses"));
    clip.loopEndPulses = jsonInt (value->member ("loopEndPulses"));
    clip.loop = jsonBool (value->member ("loop"));
    clip.noteEvents.reserve (events->items().size());
    // Every note is looked at: its members are found in one pass each.
    static constexpr std::array<std::string_view, 5> eventKeys {"note", "audio", "automation", "time", "muted"};
    static constexpr std::array<std::string_view, 5> noteKeys {"note", "length", "velocity", "probability", "ratchet"};
    for (const auto& event : events->items())
    {
        const auto members = membersOf (event, eventKeys);
        const auto* note = members[0];
        const bool hasAudio = members[1] != nullptr;
        const bool hasAutomation = members[2] != nullptr;
        // Adds up which of the three members are there. An event with both a note and an
        // automation member gives 2, one with none of them gives 0, and neither is read further. A
        // member that occurs twice counts as absent.
        const int kinds = (note != nullptr) + hasAudio + hasAutomation;
        // An event of more than one kind is of none: it is only counted as unclassified.
        if (kinds != 1)
        {
            ++clip.unclassifiedEvents;
            continue;
        }
        if (hasAudio)
            ++clip.audioEvents;
        else if (hasAutomation)
            ++clip.automationEvents;
        else
        {
            Mpc3NoteEvent read;
            read.time = jsonInt (members[3]);
            read.muted = jsonBool (members[4]);
            // A note member that is no object still yields a note event with its time and muted
            // flag but no note fields, so the event is not lost from the list.
            if (note->kind() == JsonValue::kindObject)
            {
                const auto fields = membersOf (*note, noteKeys);
                read.note = jsonInt (fields[0]);
                read.length = jsonInt (fields[1]);
                read.velocity = jsonNumber (fields[2]);
                read.probability = jsonInt (fields[3]);
                read.ratchet = jsonInt (fields[4]);
            }
            clip.noteEvents.push_back (read);
        }
    }
    return clip;
}

std::vector<Mpc3Clip> readClipList (const JsonValue* value, std::int64_t& unreadable)
{
    std::vector<Mpc3Clip> clips;
    if (!isArray (value))
    {
        // A list that is missing or of the wrong kind counts as one unreadable part, since its
        // number of clips cannot be known. An empty array counts as none.
        ++unreadable;
        return clips;
    }
    for (const auto& entry : value->items())
    {
        if (auto clip = readClip (entry))
            clips.push_back (std::move (*clip));
        else
            ++unreadable;
    }
    return clips;
}

// Always returns a sequence, even an empty one, so that each element of the file keeps its place
// in the list.
Mpc3Sequence readSequence (const JsonValue& element, std::int64_t& unreadable)
{
    Mpc3Sequence sequence;
    sequence.key = jsonInt (element.member ("key"));
    const auto* value = element.member ("value");
    if (!isObject (value))
    {
        // The key read above survives, so the sequence can still be told apart though nothing else
        // of it is known.
        ++unreadable;
        return sequence;
    }
    sequence.name = stringOrEmpty (value->member ("name"));
    sequence.bpm = jsonNumber (value->member ("bpm"));
    sequence.tempoEnable = jsonBool (value->member ("tempoEnable"));
    sequence.lengthBars = jsonInt (value->member ("lengthBars"));
    sequence.lengthPulses = jsonInt (value->member ("lengthPulses"));
    // Tells a length that is absent from one that is present but no integer, as lengthPulses is
    // none in both cases.
    sequence.hasLengthPulses = value->member ("lengthPulses") != nullptr;
    const auto* signatures = memberOf (value->member ("timeSignatureTrack"), "timeSignatures");
    // A missing signature track is not counted as unreadable, unlike missing clip maps below. Each
    // item is kept even if some of its fields are none.
    if (isObject (value->member ("timeSignatureTrack")) && isArray (signatures))
        for (const auto& item : signatures->items())
            sequence.timeSignatures.push_back ({jsonInt (item.member ("beatsPerBar")),
                                                jsonInt (item.member ("beatLength")),
                                                jsonInt (item.member ("barStart"))});
    const auto* maps = value->member ("trackClipMaps");
    // Every map gives one entry, an empty one if it cannot be read, so positions in trackClipMaps
    // match those in the file.
    if (isArray (maps))
        for (const auto& map : maps->items())
            sequence.trackClipMaps.push_back (readClipList (&map, unreadable));
    else
        ++unreadable;
    return sequence;
}

bool hasContent (const JsonValue* value)
{
    // Asks for items and members alike, so that it serves arrays and objects. Null and empty
    // containers have no content.
    return value != nullptr && (!value->items().empty() || !value->members().empty());
}

// None unless the track has a program with a drum object and an instruments array. Keygroups are
// read this way too, as the type is only stored here and told apart in convertMpc3ProgramSamples.
std::optional<Mpc3DrumProgram> readDrumProgram (const JsonValue& track)
{
    const auto* program = track.member ("program");
    const auto* drum = memberOf (program, "drum");
    const auto* instruments = memberOf (drum, "instruments");
    if (!isObject (program) || !isObject (drum) || !isArray (instruments))
        return std::nullopt;
    Mpc3DrumProgram result;
    result.trackName = stringOrEmpty (track.member ("name"));
    result.programType = jsonInt (program->member ("type"));
    const auto* padMap = program->member ("padNoteMap");
    const auto* noteForPad = memberOf (padMap, "noteForPad");
    const bool hasPadNotes = isObject (padMap) && isObject (noteForPad);
    // Skips a layer without a file name, so an unused layer leaves no trace. The name is kept as
    // raw bytes, not passed through nameText, as are the paths of the sample list it is compared
    // with.
    const auto addSample = [] (Mpc3DrumInstrument& instrument, const JsonValue* layer)
    {
        const auto file = jsonString (memberOf (layer, "sampleFile"));
        if (isObject (layer) && file.has_value() && !file->empty())
            instrument.sampleFiles.emplace_back (*file);
    };
    for (std::size_t i = 0; i < instruments->items().size(); ++i)
    {
        const auto& element = instruments->items()[i];
        const auto slot = "value" + std::to_string (i);
        // Adds one entry per instrument, none where no note is readable, so padNotes and
        // instruments share their index. Pad 3 is looked up as "value3".
        result.padNotes.push_back (hasPadNotes ? jsonInt (noteForPad->member (slot)) : std::nullopt);
        Mpc3DrumInstrument instrument;
        instrument.lowNote = jsonInt (element.member ("lowNote"));
        instrument.highNote = jsonInt (element.member ("highNote"));
        // An array in layersv wins, and layers is asked only when there is none. The two are never
        // merged.
        if (const auto* layersv = element.member ("layersv"); isArray (layersv))
        {
            for (const auto& layer : layersv->items())
                addSample (instrument, &layer);
        }
        else if (const auto* layers = element.member ("layers"); isObject (layers))
        {
            // The number of members is only an upper bound, since layers may hold other members:
            // with value0, value1 and one more, the third round looks for value2, finds nothing
            // and stops. Layers behind a gap in the numbering are not read.
            for (std::size_t k = 0; k < layers->members().size(); ++k)
            {
                const auto* layer = layers->member ("value" + std::to_string (k));
                if (layer == nullptr)
                    break;
                addSample (instrument, layer);
            }
        }
        // Pushed even without samples, because the position in the list is the pad number.
        result.instruments.push_back (std::move (instrument));
    }
    return result;
}

void readData (const JsonValue& data, Mpc3ProjectData& project)
{
    project.version = jsonInt (data.member ("version"));
    project.masterTempoEnabled = jsonBool (data.member ("masterTempoEnabled"));
    project.masterTempo = jsonNumber (data.member ("masterTempo"));

    if (const auto* sequences = data.member ("sequences"); isArray (sequences))
    {
        // Sequences are read side by side, each with its own count of unreadable parts.
        const auto items = sequences->items();
        std::vector<Mpc3Sequence> read (items.size());
        std::vector<std::int64_t> unreadable (items.size(), 0);
        // Each share writes only to its own indexes of two vectors sized beforehand, so no lock is
        // needed. Touching project inside the lambda would be a data race.
        WorkerPool::forEachShare (items.size(), ShareSize::midiTracks,
                                  [&] (std::size_t first, std::size_t end)
                                  {
                                      for (auto i = first; i < end; ++i)
                                          read[i] = readSequence (items[i], unreadable[i]);
                                  });
        // Merging by index after all shares are done keeps the file's order and the totals
        // independent of how the work was divided.
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            project.sequences.push_back (std::move (read[i]));
            project.unreadableParts += unreadable[i];
        }
    }
    else
        ++project.unreadableParts;

    // A project without this member is not damaged, so only a member of the wrong kind is counted.
    if (const auto* matrix = data.member ("sharedClipMatrixData"); matrix != nullptr)
    {
        if (!isArray (matrix))
            ++project.unreadableParts;
        else
            for (const auto& element : matrix->items())
            {
                // A row is either a bare array of clips, which has no name or tempo, or an object
                // that holds the clips beside both.
                if (element.kind() == JsonValue::kindArray)
                    project.matrixRows.push_back ({{}, std::nullopt, readClipList (&element, project.unreadableParts)});
                else if (isObject (&element) && isArray (element.member ("clips")))
                    project.matrixRows.push_back ({stringOrEmpty (element.member ("name")),
                                                   jsonNumber (element.member ("optionalTempo")),
                                                   readClipList (element.member ("clips"), project.unreadableParts)});
                else
                    ++project.unreadableParts;
            }
    }

    if (const auto* tracks = data.member ("tracks"); isArray (tracks))
        for (const auto& track : tracks->items())
        {
            // A track without a readable name adds no entry, so trackNames can be shorter than the
            // track list and its positions need not be track numbers.
            if (const auto name = jsonString (track.member ("name")))
                project.trackNames.push_back (nameText (*name));
            // A track counts once, even if both maps have content.
            if (isObject (&track) && (hasContent (track.member ("arrangementClipMap")) ||
                                      hasContent (track.member ("sharedClipMap"))))
                ++project.tracksWithArrangement;
            if (auto program = readDrumProgram (track))
                project.drumPrograms.push_back (std::move (*program));
            readMpc3TrackInserts (track, project);
        }
    readMpc3InputInserts (data, project);

    if (const auto* songs = data.member ("songs"); isArray (songs))
        for (const auto& song : songs->items())
            if (const auto* items = song.member ("items"); isArray (items) && !items->items().empty())
                ++project.songsWithItems;

    if (const auto* samples = data.member ("samples"); isArray (samples))
    {
        // Set even for an empty list: an empty list means that there are no samples, while none
        // means that the list could not be read, which convertMpc3ProgramSamples reports as a
        // finding of its own.
        project.samplePaths.emplace();
        for (const auto& sample : samples->items())
            if (const auto path = jsonString (sample.member ("path")))
                project.samplePaths->emplace_back (*path);
    }
}
} // namespace

Mpc3ProjectRead parseMpc3Project (const void* bytes, std::size_t length)
{
    Mpc3ProjectRead result;
    auto unpacked = gunzipLimited (bytes, length);
    if (!unpacked.bytes.has_value())
    {
        result.error = "gzip: " + unpacked.error;
        return result;
    }
    const auto& text = *unpacked.bytes;
    std::vector<std::string> lines;
    std::size_t position = 0;
    // Takes only lines that end in a line feed and leaves position on the byte behind the fifth,
    // where the JSON begins. For a first line "ACVS", end is 4 and position becomes 5. A carriage
    // return would stay in the line and fail the comparison below.
    while (lines.size() < 5)
    {
        std::size_t end = position;
        while (end < text.size() && text[end] != 0x0A)
            ++end;
        if (end >= text.size())
            break;
        lines.emplace_back (reinterpret_cast<const char*> (text.data()) + position, end - position);
        position = end + 1;
    }
    // The count is tested first, as the indexes behind it need the lines to exist. The second line
    // is the application version and may hold anything; the fifth is not checked.
    if (lines.size() < 5 || lines[0] != "ACVS" || lines[2] != "SerialisableProjectData" || lines[3] != "json")
    {
        result.error = "unrecognized header";
        return result;
    }
    // The limit makes the parser drop overlong lists and count them, and that count is handed on
    // as listsTooLong.
    auto parsed =
        parseJson (reinterpret_cast<const char*> (text.data()) + position, text.size() - position, mpc3ListItemsLimit);
    if (!parsed.value.has_value())
    {
        result.error = "JSON: " + parsed.error;
        return result;
    }
    const auto* data = parsed.value->member ("data");
    if (!isObject (&*parsed.value) || !isObject (data))
    {
        result.error = "data object is missing";
        return result;
    }
    // Filled apart and moved into the result at the end, so data is set only when error was not.
    // Everything kept is copied out, because the parsed document ends with this function.
    Mpc3ProjectData project;
    project.applicationVersion = nameText (lines[1]);
    project.listsTooLong = (std::int64_t)parsed.droppedArrays;
    readData (*data, project);
    result.data = std::move (project);
    return result;
}

} // namespace sarnik
