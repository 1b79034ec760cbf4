#pragma once

// Builds Mixcraft project files (RIFF "MXC3") from a description, block by
// block: the project version, the marker list with tempo and metre, tracks with
// their lane and envelope blocks, volume and pan, instrument and effect lists,
// audio clips and MIDI clips with their header, events and a spare odd block,
// the master and a bus channel with their effects. The description is the
// record a test compares the import with; the writer also lists the block
// boundaries and every length field for damage tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace sarnik::test
{

struct MixcraftNotePlan
{
    /** Beats from the clip's start. */
    double time = 0;
    double length = 1;
    std::uint8_t key = 60;
    std::uint8_t velocity = 100;
    std::uint8_t channel = 0;
};

/** A raw MIDI event at a time in beats. */
struct MixcraftEventPlan
{
    double time = 0;
    std::uint8_t status = 0xB0;
    std::uint8_t key = 1;
    std::uint8_t velocity = 2;
};

struct MixcraftClipPlan
{
    bool audio = false;
    /** Beats. */
    double start = 0;
    double length = 4;
    double playStart = 0;
    std::vector<MixcraftNotePlan> notes;
    /** Written after the notes. */
    std::vector<MixcraftEventPlan> events;
    /** Audio: the stored path, the audio's length and tempo, the form. */
    std::string path = "C:\\Audio\\kick.wav";
    double audioMs = 1000;
    double audioTempo = 120;
    double form = 1.5;
    /** MIDI: a loop end other than the clip's length, in beats. */
    double loopEnd = -1;
};

struct MixcraftDevicePlan
{
    std::string name;
    std::uint32_t enabled = 1;
};

struct MixcraftTrackPlan
{
    bool audio = false;
    std::string name;
    double volume = 1;
    double pan = 0;
    bool laneInfo = true;
    bool envelope = false;
    std::vector<MixcraftDevicePlan> instruments;
    std::vector<MixcraftDevicePlan> effects;
    std::vector<MixcraftClipPlan> clips;
};

struct MixcraftMarkerPlan
{
    /** Beats. */
    double position = 0;
    double tempo = 120;
    std::uint32_t numerator = 4;
    std::uint32_t denominator = 4;
    bool tempoSet = true;
    bool meterSet = true;
    std::string name;
};

struct MixcraftProjectPlan
{
    double version = 2.0;
    bool writeMarkers = true;
    std::vector<MixcraftMarkerPlan> markers{MixcraftMarkerPlan{}};
    std::vector<MixcraftTrackPlan> tracks;
    std::vector<MixcraftDevicePlan> masterEffects;
    std::string busName = "Reverb Bus";
    std::vector<MixcraftDevicePlan> busEffects;
};

/** Where a length field lies and what raising it by one breaks. */
struct MixcraftLengthField
{
    enum Kind
    {
        riff,
        /** A top-level block. */
        block,
        /** A block inside a MIDI clip's list. */
        clipInner,
        /** An effect entry inside an effect list. */
        device,
        /** The marker list's entry count. */
        markerCount,
    };
    std::uint64_t at = 0;
    Kind kind = block;
    std::uint32_t value = 0;
};

struct MixcraftWritten
{
    std::vector<std::uint8_t> bytes;
    /** Start and end of every top-level block. */
    std::vector<std::uint64_t> boundaries;
    /** Start and end of every block inside a list. */
    std::vector<std::uint64_t> innerBoundaries;
    std::vector<MixcraftLengthField> lengthFields;
};

namespace mixcraftwriter
{
using Bytes = std::vector<std::uint8_t>;

inline void putU32 (Bytes& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = (std::uint8_t) (value >> (8 * i));
}

inline void putF64 (Bytes& out, std::size_t at, double value)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        out[at + i] = (std::uint8_t) (bits >> (8 * i));
}

inline void putText (Bytes& out, std::size_t at, const std::string& text)
{
    std::memcpy (out.data() + at, text.data(), text.size());
    out[at + text.size()] = 0;
}

/** A payload whose first bytes are 0xFF, so that a walk shifted onto it reads a length past any test file. */
inline Bytes filled (std::size_t size)
{
    Bytes out (size, 0);
    for (std::size_t i = 0; i < std::min<std::size_t> (size, 8); ++i)
        out[i] = 0xFF;
    return out;
}

class Writer
{
public:
    MixcraftWritten written;

    Writer()
    {
        auto& b = written.bytes;
        b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'M', 'X', 'C', '3'};
        written.lengthFields.push_back ({4, MixcraftLengthField::riff, 0});
        written.boundaries.push_back (12);
    }

    void block (const char* id, const Bytes& payload)
    {
        auto& b = written.bytes;
        const auto at = b.size();
        b.insert (b.end(), id, id + 4);
        b.resize (b.size() + 4);
        putU32 (b, at + 4, (std::uint32_t) payload.size());
        written.lengthFields.push_back ({at + 4, MixcraftLengthField::block, (std::uint32_t) payload.size()});
        b.insert (b.end(), payload.begin(), payload.end());
        if (payload.size() % 2 == 1)
            b.push_back (0);
        written.boundaries.push_back (b.size());
    }

    /** A list whose inner blocks' fields are listed with the given kind. */
    void list (const char* type, const std::vector<std::pair<std::string, Bytes>>& inner, MixcraftLengthField::Kind kind)
    {
        Bytes payload (type, type + 4);
        std::vector<std::pair<std::uint64_t, std::uint32_t>> fields;
        std::vector<std::uint64_t> bounds;
        for (const auto& [id, data] : inner)
        {
            bounds.push_back (payload.size());
            payload.insert (payload.end(), id.begin(), id.end());
            payload.resize (payload.size() + 4);
            putU32 (payload, payload.size() - 4, (std::uint32_t) data.size());
            fields.push_back ({payload.size() - 4, (std::uint32_t) data.size()});
            payload.insert (payload.end(), data.begin(), data.end());
            if (data.size() % 2 == 1)
                payload.push_back (0);
            bounds.push_back (payload.size());
        }
        const auto base = written.bytes.size() + 8;
        block ("LIST", payload);
        for (const auto& [at, value] : fields)
            written.lengthFields.push_back ({base + at, kind, value});
        for (const auto at : bounds)
            written.innerBoundaries.push_back (base + at);
    }

    MixcraftWritten finish()
    {
        putU32 (written.bytes, 4, (std::uint32_t) (written.bytes.size() - 8));
        written.lengthFields.front().value = (std::uint32_t) (written.bytes.size() - 8);
        return std::move (written);
    }
};

inline Bytes markerPayload (const std::vector<MixcraftMarkerPlan>& markers)
{
    auto out = filled (80 + 504 * markers.size());
    putU32 (out, 8, (std::uint32_t) markers.size());
    for (std::size_t i = 0; i < markers.size(); ++i)
    {
        const auto at = 80 + 504 * i;
        const auto& m = markers[i];
        putText (out, at + 4, m.name);
        putF64 (out, at + 296, m.tempo);
        putU32 (out, at + 308, m.numerator);
        putU32 (out, at + 312, m.denominator);
        out[at + 316] = m.tempoSet ? 1 : 0;
        out[at + 318] = m.meterSet ? 1 : 0;
        putF64 (out, at + 424, m.position * 500);
    }
    return out;
}

inline Bytes trackPayload (const MixcraftTrackPlan& track)
{
    auto out = filled (560);
    putText (out, track.audio ? 8 : 12, track.name);
    putF64 (out, 528, track.volume);
    putF64 (out, 536, track.pan);
    return out;
}

inline Bytes devicePayload (const MixcraftDevicePlan& device)
{
    Bytes out (464, 0);
    putU32 (out, 24, device.enabled);
    std::memcpy (out.data() + 88, device.name.data(), std::min<std::size_t> (device.name.size(), 68));
    return out;
}

inline std::vector<std::pair<std::string, Bytes>> deviceBlocks (const std::vector<MixcraftDevicePlan>& devices)
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (const auto& device : devices)
        out.push_back ({"EfxD", devicePayload (device)});
    return out;
}

inline Bytes audioClipPayload (const MixcraftClipPlan& clip)
{
    Bytes out (clip.form == 1.6 ? 1416 : 1144, 0);
    putF64 (out, 0, clip.form);
    putText (out, 8, clip.path);
    putF64 (out, 536, clip.start * 500);
    putF64 (out, 544, clip.length * 500);
    putF64 (out, 552, clip.playStart * 500);
    putF64 (out, 568, clip.audioMs);
    putF64 (out, 872, clip.audioTempo);
    return out;
}

inline Bytes midiEvent (double beats, std::uint8_t status, std::uint8_t key, std::uint8_t velocity)
{
    Bytes out (16, 0);
    putF64 (out, 0, beats * 500);
    out[8] = status;
    out[9] = key;
    out[10] = velocity;
    return out;
}

inline std::vector<std::pair<std::string, Bytes>> midiClipBlocks (const MixcraftClipPlan& clip)
{
    Bytes header (168, 0);
    putF64 (header, 0, 1.0);
    putF64 (header, 8, clip.start * 500);
    putF64 (header, 16, clip.length * 500);
    putF64 (header, 32, clip.playStart * 500);
    putF64 (header, 40, clip.playStart * 500);
    putF64 (header, 48, (clip.loopEnd >= 0 ? clip.loopEnd : clip.playStart + clip.length) * 500);
    Bytes events;
    for (const auto& note : clip.notes)
    {
        const auto on = midiEvent (note.time, (std::uint8_t) (0x90 | note.channel), note.key, note.velocity);
        events.insert (events.end(), on.begin(), on.end());
    }
    for (const auto& note : clip.notes)
    {
        const auto off = midiEvent (note.time + note.length, (std::uint8_t) (0x80 | note.channel), note.key, 0);
        events.insert (events.end(), off.begin(), off.end());
    }
    for (const auto& event : clip.events)
    {
        const auto raw = midiEvent (event.time, event.status, event.key, event.velocity);
        events.insert (events.end(), raw.begin(), raw.end());
    }
    // An odd block the reader passes over, last so that a shifted walk meets its 0xFF bytes.
    return {{"ClhM", header}, {"CleM", events}, {"CpMD", Bytes (3, 0xFF)}};
}

inline Bytes versionPayload (double version)
{
    Bytes out (8, 0);
    putF64 (out, 0, version);
    return out;
}

inline Bytes channelPayload (const std::string& name)
{
    auto out = filled (8 + name.size() + 1);
    putText (out, 8, name);
    return out;
}
} // namespace mixcraftwriter

inline MixcraftWritten writeMixcraftProject (const MixcraftProjectPlan& plan)
{
    using namespace mixcraftwriter;
    Writer writer;
    writer.block ("PROJ", versionPayload (plan.version));
    if (plan.writeMarkers)
    {
        const auto at = writer.written.bytes.size();
        writer.block ("Mark", markerPayload (plan.markers));
        writer.written.lengthFields.push_back ({at + 16, MixcraftLengthField::markerCount,
                                                (std::uint32_t) plan.markers.size()});
    }
    for (const auto& track : plan.tracks)
    {
        writer.block (track.audio ? "TrkA" : "TrkM", trackPayload (track));
        if (track.laneInfo)
            writer.block ("LanI", filled (8));
        if (track.envelope)
            writer.block ("TEnv", filled (8));
        if (!track.instruments.empty())
            writer.list ("EisL", deviceBlocks (track.instruments), MixcraftLengthField::device);
        if (!track.effects.empty())
            writer.list ("EfxL", deviceBlocks (track.effects), MixcraftLengthField::device);
        for (const auto& clip : track.clips)
        {
            if (clip.audio)
                writer.block ("ClpA", audioClipPayload (clip));
            else
                writer.list ("ClpM", midiClipBlocks (clip), MixcraftLengthField::clipInner);
        }
    }
    writer.block ("MSTA", filled (8));
    if (!plan.masterEffects.empty())
        writer.list ("EfxL", deviceBlocks (plan.masterEffects), MixcraftLengthField::device);
    if (!plan.busEffects.empty())
    {
        writer.block ("FSMD", channelPayload (plan.busName));
        writer.list ("Eifx", deviceBlocks (plan.busEffects), MixcraftLengthField::device);
    }
    return writer.finish();
}

/** The written file as text, for files and the import harness. */
inline std::string mixcraftBytes (const MixcraftProjectPlan& plan)
{
    const auto written = writeMixcraftProject (plan);
    return std::string (written.bytes.begin(), written.bytes.end());
}

} // namespace sarnik::test
