#pragma once

// What the benchmarks of Live sets share: a small deterministic generator for
// the generated sets, the writing of a Live 11 set's XML (tracks, arrangement
// and session clips, scenes), small sketches of MIDI and audio tracks, gzip as
// Live writes the set, and the floor every import is measured against (zlib's
// bare inflate plus pugixml's bare parse).

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace sarnik::bench
{

[[noreturn]] inline void fail (const std::string& message)
{
    std::fprintf (stderr, "benchmark: %s\n", message.c_str());
    std::abort();
}

/** A small deterministic generator, so that every run parses the same bytes. */
struct Lcg
{
    std::uint32_t state = 0x1ab1e7ed;

    Lcg() = default;
    explicit Lcg (std::uint32_t seed) : state (seed) {}

    std::uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }

    int below (int limit) { return (int)(next() % (std::uint32_t)limit); }
};

inline std::string liveNumber (double value)
{
    char buffer[32];
    std::snprintf (buffer, sizeof buffer, "%.6g", value);
    return buffer;
}

/** <element Value="text" /> */
inline std::string liveValue (const char* element, const std::string& text)
{
    return std::string ("<") + element + " Value=\"" + text + "\" />";
}

struct LiveNote
{
    double time = 0.0, duration = 0.0;
    int key = 60, velocity = 100;
};

/** A clip's notes as Live 11 keeps them: grouped by key, each key a KeyTrack in
    ascending order, the notes of a key in the order given. */
inline void appendLiveKeyTracks (std::string& xml, const std::vector<LiveNote>& notes)
{
    std::vector<std::vector<std::string>> byKey (128);
    for (std::size_t n = 0; n < notes.size(); ++n)
    {
        const auto& note = notes[n];
        byKey[(std::size_t) (note.key & 127)].push_back (
            "<MidiNoteEvent Time=\"" + liveNumber (note.time) + "\" Duration=\"" + liveNumber (note.duration) +
            "\" Velocity=\"" + std::to_string (note.velocity) +
            "\" VelocityDeviation=\"0\" OffVelocity=\"64\" Probability=\"1\" IsEnabled=\"true\" NoteId=\"" +
            std::to_string (n + 1) + "\" />");
    }
    xml += "\t\t\t\t\t\t\t\t\t\t<KeyTracks>\n";
    int keyTrackId = 0;
    for (int key = 0; key < 128; ++key)
    {
        const auto& events = byKey[(std::size_t)key];
        if (events.empty())
            continue;
        xml += "\t\t\t\t\t\t\t\t\t\t\t<KeyTrack Id=\"" + std::to_string (keyTrackId++) + "\">\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t<Notes>\n";
        for (const auto& event : events)
            xml += "\t\t\t\t\t\t\t\t\t\t\t\t\t" + event + "\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t</Notes>\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t\t" + liveValue ("MidiKey", std::to_string (key)) + "\n";
        xml += "\t\t\t\t\t\t\t\t\t\t\t</KeyTrack>\n";
    }
    xml += "\t\t\t\t\t\t\t\t\t\t</KeyTracks>\n";
}

/** One MIDI clip as Live 11 writes it, with its notes in key tracks. */
inline void appendLiveMidiClip (std::string& xml, int id, int start, int beats, const std::string& name, int colour,
                                const std::vector<LiveNote>& notes)
{
    xml += "\t\t\t\t\t\t\t\t<MidiClip Id=\"" + std::to_string (id) + "\" Time=\"" + std::to_string (start) + "\">\n";
    xml += "\t\t\t\t\t\t\t\t\t" + liveValue ("LomId", "0") + liveValue ("LomIdView", "0") +
           liveValue ("CurrentStart", std::to_string (start)) + liveValue ("CurrentEnd", std::to_string (start + beats)) +
           "\n";
    xml += "\t\t\t\t\t\t\t\t\t<Loop>" + liveValue ("LoopStart", "0") + liveValue ("LoopEnd", std::to_string (beats)) +
           liveValue ("StartRelative", "0") + liveValue ("LoopOn", "false") +
           liveValue ("OutMarker", std::to_string (beats)) + liveValue ("HiddenLoopStart", "0") +
           liveValue ("HiddenLoopEnd", std::to_string (beats)) + "</Loop>\n";
    xml += "\t\t\t\t\t\t\t\t\t" + liveValue ("Name", name) + liveValue ("Annotation", "") +
           liveValue ("Color", std::to_string (colour)) + liveValue ("LaunchMode", "0") +
           liveValue ("LaunchQuantisation", "0") + "\n";
    xml += "\t\t\t\t\t\t\t\t\t<TimeSignature><TimeSignatures><RemoteableTimeSignature Id=\"0\">" +
           liveValue ("Numerator", "4") + liveValue ("Denominator", "4") + liveValue ("Time", "0") +
           "</RemoteableTimeSignature></TimeSignatures></TimeSignature>\n";
    xml += "\t\t\t\t\t\t\t\t\t<Envelopes><Envelopes /></Envelopes>\n";
    xml += "\t\t\t\t\t\t\t\t\t" + liveValue ("Disabled", "false") + "\n";

    xml += "\t\t\t\t\t\t\t\t\t<Notes>\n";
    appendLiveKeyTracks (xml, notes);
    xml += "\t\t\t\t\t\t\t\t\t\t<PerNoteEventStore><EventLists /></PerNoteEventStore>\n";
    xml += "\t\t\t\t\t\t\t\t\t\t<NoteIdGenerator>" + liveValue ("NextId", std::to_string (notes.size() + 1)) +
           "</NoteIdGenerator>\n";
    xml += "\t\t\t\t\t\t\t\t\t</Notes>\n";
    xml += "\t\t\t\t\t\t\t\t</MidiClip>\n";
}

/** The XML declaration and the set's opening up to its track list. */
inline void beginLiveSet (std::string& xml)
{
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<Ableton MajorVersion=\"5\" MinorVersion=\"11.0_433\" SchemaChangeCount=\"3\" Creator=\"Ableton Live 11.3\""
           " Revision=\"0000000000000000000000000000000000000000\">\n";
    xml += "\t<LiveSet>\n";
    xml += "\t\t" + liveValue ("NextPointeeId", "900000") + "\n";
    xml += "\t\t<Tracks>\n";
}

/** A MIDI track's opening with its name and mixer, up to its arrangement clips.
    Every automation target takes the next id. */
inline void beginLiveMidiTrack (std::string& xml, int id, const std::string& name, Lcg& random, int& nextId)
{
    const auto target = [&nextId]
    { return "<AutomationTarget Id=\"" + std::to_string (nextId++) + "\"><LockEnvelope Value=\"0\" /></AutomationTarget>"; };
    xml += "\t\t\t<MidiTrack Id=\"" + std::to_string (id) + "\">\n";
    xml += "\t\t\t\t" + liveValue ("LomId", "0") + liveValue ("TrackGroupId", "-1") + "\n";
    xml += "\t\t\t\t<Name>" + liveValue ("EffectiveName", name) + liveValue ("UserName", name) +
           liveValue ("Annotation", "") + "</Name>\n";
    xml += "\t\t\t\t" + liveValue ("Color", std::to_string (random.below (70))) + "\n";
    xml += "\t\t\t\t<DeviceChain>\n";
    xml += "\t\t\t\t\t<Mixer>\n";
    xml += "\t\t\t\t\t\t<On>" + liveValue ("Manual", "true") + target() + "</On>\n";
    xml += "\t\t\t\t\t\t<Speaker>" + liveValue ("Manual", "true") + target() + "</Speaker>\n";
    const auto pan = liveNumber ((random.below (201) - 100) / 100.0);
    xml += "\t\t\t\t\t\t<Pan>" + liveValue ("Manual", pan) + target() + "</Pan>\n";
    const auto volume = liveNumber (0.3 + random.below (70) / 100.0);
    xml += "\t\t\t\t\t\t<Volume>" + liveValue ("Manual", volume) + target() + "</Volume>\n";
    xml += "\t\t\t\t\t</Mixer>\n";
    xml += "\t\t\t\t\t<MainSequencer>\n";
    xml += "\t\t\t\t\t\t<ClipTimeable>\n\t\t\t\t\t\t\t<ArrangerAutomation>\n\t\t\t\t\t\t\t\t<Events>\n";
}

/** Closes the arrangement clips of a MIDI track. */
inline void endLiveArrangementClips (std::string& xml)
{
    xml += "\t\t\t\t\t\t\t\t</Events>\n\t\t\t\t\t\t\t</ArrangerAutomation>\n\t\t\t\t\t\t</ClipTimeable>\n";
}

/** One session slot; the clip, when given, is a MidiClip element. */
inline void appendLiveClipSlot (std::string& xml, int id, const std::string& clip)
{
    xml += "\t\t\t\t\t\t\t<ClipSlot Id=\"" + std::to_string (id) + "\"><ClipSlot><Value>" +
           (clip.empty() ? std::string() : "\n" + clip + "\t\t\t\t\t\t\t") + "</Value></ClipSlot></ClipSlot>\n";
}

/** Closes a MIDI track after its arrangement clips and its session slots, if any. */
inline void endLiveMidiTrack (std::string& xml)
{
    xml += "\t\t\t\t\t\t<MidiControllers />\n";
    xml += "\t\t\t\t\t</MainSequencer>\n";
    xml += "\t\t\t\t</DeviceChain>\n";
    xml += "\t\t\t</MidiTrack>\n";
}

/** The end of the track list, the tempo, 16 locators every 16 beats, the scenes
    (none when the list is empty) and the scale. */
inline void endLiveSet (std::string& xml, const std::vector<std::string>& sceneNames = {})
{
    xml += "\t\t</Tracks>\n";
    xml += "\t\t<MasterTrack>\n\t\t\t<DeviceChain>\n\t\t\t\t<Mixer>\n";
    xml += "\t\t\t\t\t<Tempo>" + liveValue ("Manual", "124") + "<AutomationTarget Id=\"8\" /></Tempo>\n";
    xml += "\t\t\t\t\t<TimeSignature>" + liveValue ("Manual", "201") +
           "<AutomationTarget Id=\"10\" /></TimeSignature>\n";
    xml += "\t\t\t\t</Mixer>\n\t\t\t</DeviceChain>\n\t\t</MasterTrack>\n";
    xml += "\t\t<Locators><Locators>\n";
    for (int m = 0; m < 16; ++m)
        xml += "\t\t\t<Locator Id=\"" + std::to_string (m) + "\">" + liveValue ("Time", std::to_string (m * 16)) +
               liveValue ("Name", "Part " + std::to_string (m + 1)) + "</Locator>\n";
    xml += "\t\t</Locators></Locators>\n";
    if (!sceneNames.empty())
    {
        xml += "\t\t<Scenes>\n";
        for (std::size_t s = 0; s < sceneNames.size(); ++s)
            xml += "\t\t\t<Scene Id=\"" + std::to_string (s) + "\">" + liveValue ("Name", sceneNames[s]) + "</Scene>\n";
        xml += "\t\t</Scenes>\n";
    }
    xml += "\t\t<ScaleInformation>" + liveValue ("RootNote", "0") + liveValue ("Name", "Major") + "</ScaleInformation>\n";
    xml += "\t</LiveSet>\n";
    xml += "</Ableton>\n";
}

/** A Live 11 set of MIDI tracks, each with its arrangement clips of
    `beatsPerClip` beats, one after the other, each with a scale-like line of
    notes. The shape the reader benchmarks compare their imports with. */
inline std::string generateLiveSetXml (int tracks, int clipsPerTrack, int notesPerClip, int beatsPerClip)
{
    Lcg random;
    std::string xml;
    xml.reserve ((std::size_t) tracks * (std::size_t) clipsPerTrack * (std::size_t) notesPerClip * 240);
    int nextId = 100;

    beginLiveSet (xml);
    for (int t = 0; t < tracks; ++t)
    {
        beginLiveMidiTrack (xml, t + 10, "Synth " + std::to_string (t + 1), random, nextId);
        for (int c = 0; c < clipsPerTrack; ++c)
        {
            const int colour = random.below (70);
            std::vector<LiveNote> notes;
            for (int n = 0; n < notesPerClip; ++n)
            {
                LiveNote note;
                note.time = n * (beatsPerClip / (double) notesPerClip) + random.below (4) / 64.0;
                note.key = 36 + random.below (48);
                note.duration = 0.125 + random.below (8) / 32.0;
                note.velocity = 40 + random.below (88);
                notes.push_back (note);
            }
            appendLiveMidiClip (xml, c, c * beatsPerClip, beatsPerClip,
                                "Pattern " + std::to_string (t) + "-" + std::to_string (c), colour, notes);
        }
        endLiveArrangementClips (xml);
        endLiveMidiTrack (xml);
    }
    endLiveSet (xml);
    return xml;
}

/** The shape of a small sketch: MIDI tracks of clips with a line of notes each,
    and audio tracks whose clips name samples in "Samples/Recorded" of the set's
    folder (recorded with a path of a computer that is not this one). */
struct LiveSketchShape
{
    int midiTracks;
    int audioTracks;
    int clipsPerTrack;
    int notesPerClip;
};

inline std::string liveTrackHead (const char* kind, int id, const std::string& name, int colour)
{
    return "\t\t\t<" + std::string (kind) + " Id=\"" + std::to_string (id) + "\">\n\t\t\t\t" + liveValue ("LomId", "0") +
           liveValue ("TrackGroupId", "-1") + "\n\t\t\t\t<Name>" + liveValue ("EffectiveName", name) +
           liveValue ("UserName", name) + liveValue ("Annotation", "") + "</Name>\n\t\t\t\t" +
           liveValue ("Color", std::to_string (colour)) + "\n" + "\t\t\t\t<DeviceChain>\n\t\t\t\t\t<Mixer>\n\t\t\t\t\t\t<Pan>" +
           liveValue ("Manual", "0") + "<AutomationTarget Id=\"" + std::to_string (id * 10 + 1) +
           "\" /></Pan>\n\t\t\t\t\t\t<Volume>" + liveValue ("Manual", "0.7") + "<AutomationTarget Id=\"" +
           std::to_string (id * 10 + 2) + "\" /></Volume>\n\t\t\t\t\t</Mixer>\n";
}

inline std::string liveClipHead (const char* kind, int clip, int beatsPerClip, const std::string& name, int colour)
{
    const auto start = std::to_string (clip * beatsPerClip);
    const auto end = std::to_string ((clip + 1) * beatsPerClip);
    return "\t\t\t\t\t\t\t\t<" + std::string (kind) + " Id=\"" + std::to_string (clip) + "\" Time=\"" + start +
           "\">\n\t\t\t\t\t\t\t\t\t" + liveValue ("LomId", "0") + liveValue ("CurrentStart", start) +
           liveValue ("CurrentEnd", end) + "<Loop>" + liveValue ("LoopStart", "0") +
           liveValue ("LoopEnd", std::to_string (beatsPerClip)) + liveValue ("StartRelative", "0") +
           liveValue ("LoopOn", "false") + liveValue ("OutMarker", std::to_string (beatsPerClip)) + "</Loop>" +
           liveValue ("Name", name) + liveValue ("Annotation", "") + liveValue ("Color", std::to_string (colour)) +
           "<Envelopes><Envelopes /></Envelopes>" + liveValue ("Disabled", "false") + "\n";
}

/** A Live 11 sketch of the shape, clips of eight beats; each seed gives other notes and colours. */
inline std::string generateLiveSketchXml (const LiveSketchShape& shape, std::uint32_t seed = Lcg().state)
{
    constexpr int beatsPerClip = 8;
    Lcg random (seed);
    std::string xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<Ableton MajorVersion=\"5\" MinorVersion=\"11.0_433\" SchemaChangeCount=\"3\" Creator=\"Ableton Live 11.3\""
           " Revision=\"0000000000000000000000000000000000000000\">\n";
    xml += "\t<LiveSet>\n\t\t" + liveValue ("NextPointeeId", "90000") + "\n\t\t<Tracks>\n";

    for (int t = 0; t < shape.midiTracks; ++t)
    {
        xml += liveTrackHead ("MidiTrack", t + 10, "Synth " + std::to_string (t + 1), random.below (70));
        xml += "\t\t\t\t\t<MainSequencer>\n\t\t\t\t\t\t<ClipTimeable><ArrangerAutomation><Events>\n";
        for (int c = 0; c < shape.clipsPerTrack; ++c)
        {
            xml += liveClipHead ("MidiClip", c, beatsPerClip, "Phrase " + std::to_string (c + 1), random.below (70));
            xml += "\t\t\t\t\t\t\t\t\t<Notes><KeyTracks>\n";
            for (int n = 0; n < shape.notesPerClip; ++n)
            {
                const int key = 48 + random.below (24);
                xml += "\t\t\t\t\t\t\t\t\t\t<KeyTrack Id=\"" + std::to_string (n) + "\"><Notes><MidiNoteEvent Time=\"" +
                       std::to_string (n * beatsPerClip / (double)shape.notesPerClip) +
                       "\" Duration=\"0.25\" Velocity=\"" + std::to_string (40 + random.below (88)) +
                       "\" OffVelocity=\"64\" IsEnabled=\"true\" NoteId=\"" + std::to_string (n + 1) +
                       "\" /></Notes>" + liveValue ("MidiKey", std::to_string (key)) + "</KeyTrack>\n";
            }
            xml += "\t\t\t\t\t\t\t\t\t</KeyTracks></Notes>\n\t\t\t\t\t\t\t\t</MidiClip>\n";
        }
        xml += "\t\t\t\t\t\t</Events></ArrangerAutomation></ClipTimeable>\n\t\t\t\t\t\t<MidiControllers />\n";
        xml += "\t\t\t\t\t</MainSequencer>\n\t\t\t\t</DeviceChain>\n\t\t\t</MidiTrack>\n";
    }

    for (int t = 0; t < shape.audioTracks; ++t)
    {
        xml += liveTrackHead ("AudioTrack", t + 30, "Drums " + std::to_string (t + 1), random.below (70));
        xml += "\t\t\t\t\t<MainSequencer>\n\t\t\t\t\t\t<Sample><ArrangerAutomation><Events>\n";
        for (int c = 0; c < shape.clipsPerTrack; ++c)
        {
            const auto sample = "Loop " + std::to_string (t + 1) + "-" + std::to_string (c + 1) + ".wav";
            xml += liveClipHead ("AudioClip", c, beatsPerClip, sample.substr (0, sample.size() - 4), random.below (70));
            xml += "\t\t\t\t\t\t\t\t\t<SampleRef><FileRef>" + liveValue ("RelativePathType", "3") +
                   liveValue ("RelativePath", "Samples/Recorded/" + sample) +
                   liveValue ("Path", "/nowhere/Bench Song Project/Samples/Recorded/" + sample) + liveValue ("Type", "1") +
                   liveValue ("LivePackName", "") + liveValue ("LivePackId", "") +
                   liveValue ("OriginalFileSize", "352844") + liveValue ("OriginalCrc", "4242") + "</FileRef>" +
                   liveValue ("LastModDate", "1600000000") + liveValue ("DefaultDuration", "88200") +
                   liveValue ("DefaultSampleRate", "44100") + "</SampleRef>\n";
            xml += "\t\t\t\t\t\t\t\t\t<WarpMarkers><WarpMarker Id=\"0\" SecTime=\"0\" BeatTime=\"0\" />"
                   "<WarpMarker Id=\"1\" SecTime=\"2\" BeatTime=\"4\" /></WarpMarkers>" +
                   liveValue ("WarpMode", "0") + liveValue ("IsWarped", "true") + "\n\t\t\t\t\t\t\t\t</AudioClip>\n";
        }
        xml += "\t\t\t\t\t\t</Events></ArrangerAutomation></Sample>\n";
        xml += "\t\t\t\t\t</MainSequencer>\n\t\t\t\t</DeviceChain>\n\t\t\t</AudioTrack>\n";
    }

    xml += "\t\t</Tracks>\n\t\t<MasterTrack>\n\t\t\t<DeviceChain>\n\t\t\t\t<Mixer>\n";
    xml += "\t\t\t\t\t<Tempo>" + liveValue ("Manual", "124") + "<AutomationTarget Id=\"8\" /></Tempo>\n";
    xml += "\t\t\t\t\t<TimeSignature>" + liveValue ("Manual", "201") + "<AutomationTarget Id=\"9\" /></TimeSignature>\n";
    xml += "\t\t\t\t</Mixer>\n\t\t\t</DeviceChain>\n\t\t</MasterTrack>\n";
    xml += "\t\t<Locators><Locators>\n";
    for (int m = 0; m < 4; ++m)
        xml += "\t\t\t<Locator Id=\"" + std::to_string (m) + "\">" + liveValue ("Time", std::to_string (m * 8)) +
               liveValue ("Name", "Part " + std::to_string (m + 1)) + "</Locator>\n";
    xml += "\t\t</Locators></Locators>\n\t</LiveSet>\n</Ableton>\n";
    return xml;
}

/** zlib's bare deflate of the bytes at the level; windowBits as deflateInit2 takes them
    (15 + 16 a gzip member, -15 raw deflate as a zip entry holds it). */
inline std::string deflateBytes (const void* data, std::size_t size, int level, int windowBits)
{
    z_stream stream{};
    if (deflateInit2 (&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail ("deflateInit2 failed");

    std::string out (deflateBound (&stream, (uLong)size) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<void*> (data));
    stream.avail_in = (uInt)size;
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = (uInt)out.size();
    if (deflate (&stream, Z_FINISH) != Z_STREAM_END)
        fail ("deflate did not finish");
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

inline std::string gzipBytes (const std::string& text)
{
    return deflateBytes (text.data(), text.size(), Z_DEFAULT_COMPRESSION, 15 + 16);
}

/** zlib's plain inflate of the whole member into a buffer of the known size. */
inline std::string gunzip (const std::string& bytes, std::size_t expectedSize)
{
    std::string out (expectedSize, '\0');
    z_stream stream{};
    if (inflateInit2 (&stream, 15 + 16) != Z_OK)
        fail ("inflateInit2 failed");

    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (bytes.data()));
    stream.avail_in = (uInt)bytes.size();
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = (uInt)out.size();
    const auto status = inflate (&stream, Z_FINISH);
    out.resize (stream.total_out);
    inflateEnd (&stream);

    if (status != Z_STREAM_END)
        fail ("inflate did not finish");
    return out;
}

inline bool gunzipAndBareParse (const std::string& bytes, std::size_t expectedSize)
{
    const auto text = gunzip (bytes, expectedSize);
    pugi::xml_document document;
    return (bool)document.load_buffer (text.data(), text.size(), pugi::parse_full, pugi::encoding_utf8);
}

/** The same shape gzipped as Live writes the set, with clips of 16 beats. */
inline std::string generateLiveSet (int tracks, int clipsPerTrack, int notesPerClip)
{
    return gzipBytes (generateLiveSetXml (tracks, clipsPerTrack, notesPerClip, 16));
}

/** The master track's tempo envelope in the shape of a real dense set that exports with about
    six REAPER points and two dozen Logic steps a point: a ramp every one to four beats, swinging
    between a slow tempo (60 to 90 BPM) and a fast one (120 to 150), so that every ramp is steep
    and long enough for a target of the other kind, or one of steps, to cut it. */
inline std::string denseTempoEnvelope (int points)
{
    Lcg random (0x7e3b0u);
    std::string xml = "\t\t\t<AutomationEnvelopes><Envelopes><AutomationEnvelope Id=\"0\"><EnvelopeTarget>"
                      "<PointeeId Value=\"8\" /></EnvelopeTarget><Automation><Events>\n";
    xml += "\t\t\t\t<FloatEvent Id=\"0\" Time=\"-63072000\" Value=\"120\" />\n";
    static constexpr int gaps[] = { 1, 2, 4, 4 };
    int beat = 0;
    for (int k = 0; k < points; ++k)
    {
        const auto tempo = (k % 2 == 0 ? 120.0 : 60.0) + random.below (3001) / 100.0;
        xml += "\t\t\t\t<FloatEvent Id=\"" + std::to_string (k + 1) + "\" Time=\"" + std::to_string (beat)
               + "\" Value=\"" + liveNumber (tempo) + "\" />\n";
        beat += gaps[random.below (4)];
    }
    return xml + "\t\t\t</Events></Automation></AutomationEnvelope></Envelopes></AutomationEnvelopes>\n";
}

/** A set of 8 MIDI tracks whose master tempo has `points` automation points after the one
    before the song (the dense envelope above), gzipped as Live writes it. */
inline std::string generateDenseTempoSet (int points)
{
    auto xml = generateLiveSetXml (8, 8, 32, 16);
    const std::string master = "\t\t<MasterTrack>\n";
    const auto at = xml.find (master);
    if (at == std::string::npos)
        fail ("the generated set has no master track");
    xml.insert (at + master.size(), denseTempoEnvelope (points));
    return gzipBytes (xml);
}

} // namespace sarnik::bench
