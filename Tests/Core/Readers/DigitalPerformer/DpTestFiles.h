#pragma once

// Digital Performer files built byte by byte for the tests: the structures of
// the classic and the version-12 layout, each written as the reader expects
// it, so that a test states exactly what its file holds.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test
{

class DpBytesWriter
{
public:
    std::string bytes;

    std::size_t size() const { return bytes.size(); }

    DpBytesWriter& raw (const std::string& text)
    {
        bytes += text;
        return *this;
    }
    DpBytesWriter& u8 (unsigned value)
    {
        bytes += (char) (value & 0xFF);
        return *this;
    }
    DpBytesWriter& u16 (unsigned value)
    {
        return u8 (value >> 8).u8 (value);
    }
    DpBytesWriter& u32 (std::uint32_t value)
    {
        return u16 (value >> 16).u16 (value & 0xFFFF);
    }
    DpBytesWriter& u64 (std::uint64_t value)
    {
        return u32 ((std::uint32_t) (value >> 32)).u32 ((std::uint32_t) value);
    }
    DpBytesWriter& zeros (std::size_t count)
    {
        bytes.append (count, '\0');
        return *this;
    }
    /** Fills with a byte that starts no structure, up to the offset. */
    DpBytesWriter& padTo (std::size_t offset, char fill = '\x55')
    {
        if (bytes.size() < offset)
            bytes.append (offset - bytes.size(), fill);
        return *this;
    }
    DpBytesWriter& f32 (float value)
    {
        std::uint32_t bits = 0;
        static_assert (sizeof bits == sizeof value);
        std::memcpy (&bits, &value, sizeof bits);
        return u32 (bits);
    }
    /** A packed number: 0 as one byte, anything else with 32 bits of fraction. */
    DpBytesWriter& packed (double value)
    {
        if (value == 0.0)
            return u8 (0);
        const auto count = (std::uint64_t) std::llround (value * 4294967296.0);
        u8 (232);
        for (int i = 0; i < 8; ++i)
            u8 ((unsigned) (count >> (8 * i)));
        return *this;
    }
    DpBytesWriter& utf16 (const std::string& ascii)
    {
        for (const auto c : ascii)
            u16 ((unsigned char) c);
        return *this;
    }
};

inline std::string dpPrefix (unsigned versionByte)
{
    return std::string ("\x08", 1) + (char) versionByte + "MolbTarn";
}

/** One classic note event: delta, key, velocity, the extra bytes, duration. */
inline void classicNote (DpBytesWriter& out, double delta, unsigned key, unsigned velocity, double duration,
                         bool extra)
{
    out.packed (delta).u8 (key).u8 (velocity);
    if (velocity & 0x80)
        out.u8 (0);
    if (extra)
        out.u16 (0);
    out.packed (duration);
}

/** A classic chunk list with its name before the header; entries are (type, payload). */
inline void classicChunkList (DpBytesWriter& out, std::uint32_t id, const std::string& name,
                              const std::vector<std::pair<std::uint32_t, std::string>>& entries)
{
    out.u32 ((std::uint32_t) name.size()).raw (name).zeros (4);
    out.raw (std::string ("\0\x11\0\x03", 4)).u32 (17);
    out.u8 (0x02).raw (std::string (16, '\x33')).raw (std::string ("\0\x01\0\0\0\0\0\0\x01", 9));
    out.u32 (id).u16 (0).u16 ((unsigned) entries.size());
    for (const auto& [type, payload] : entries)
    {
        out.u32 (0x44444444).u32 ((std::uint32_t) payload.size()).u32 (0x44444444).u32 (type);
        out.raw (std::string (5, '\x44')).raw (payload);
    }
}

/** The classic tempo map of whole tempos at tick times; the first at 0. */
inline void classicTempoMap (DpBytesWriter& out, const std::vector<std::pair<double, unsigned>>& points)
{
    DpBytesWriter body;
    body.zeros (4).u16 ((unsigned) points.size() + 1);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const auto [time, tempo] = points[i];
        body.packed (time).packed (time + 1.0 / 4294967296.0).u16 (tempo).u16 (tempo).u16 (0);
        if (i == 0)
            body.raw (std::string ("\0\0\xFF\xFF\xFF\xFF\0\0", 8));
    }
    out.u8 (0).u8 (3).u32 ((std::uint32_t) body.size()).raw (body.bytes);
}

/** The classic audio settings of version 0xD5 that say 4/4. */
inline void classicFourFour (DpBytesWriter& out)
{
    out.raw (std::string ("\0\x06\0\0\0\0\0\0\x02", 9)).raw (std::string (16, '\x66')).zeros (3).u8 (0).zeros (2).u16 (44100);
    out.raw (std::string ("\0\0\0\0\0\0\0\x12\0\x04\0\x04\0\0\0\0\0\0\0\0\x01\0\x04\0\x20\0", 26));
}

/** An audio file entry of the main layout naming the file. Classic files take
    the rate from a mark written in front of it; version 12 from i - 59. */
inline void audioFileEntry (DpBytesWriter& out, const std::string& fileName, std::uint32_t rate, bool classic)
{
    if (classic)
    {
        out.raw (std::string ("\0\0\0\x50\0\x03", 6)).u32 (0x77777777).u32 (rate).raw (std::string (20, '\x77'));
    }
    else
    {
        out.u16 (rate).raw (std::string (57, '\x77'));
    }
    out.raw (std::string ("\x01\xFF\xFF\xFF\xFF", 5)).raw (std::string (3, '\x77'));
    out.raw (std::string ("\xFF\xFF\xFF\xFF", 4)).raw (std::string (8, '\x77'));
    out.u16 (14).u16 ((unsigned) (2 + 2 * fileName.size())).u16 (0).utf16 (fileName);
    out.u16 (0xFFFF).u16 (0);
}

/** A soundbite of the audio file entry with the given index. */
inline void soundbiteEntry (DpBytesWriter& out, unsigned kind, std::uint64_t first, std::uint64_t end, unsigned file,
                            const std::string& name, const std::string& id)
{
    out.u8 (5).u8 (0).u8 (kind).zeros (3).u8 (0x12).u64 (first).u64 (end).u16 (file);
    out.raw (std::string (4, '\x12')).zeros (3).u8 ((unsigned) name.size()).raw (name).raw (std::string (50, '\x12'));
    out.raw (id);
}

/** Audio events that place soundbites (by id) at tick deltas. */
inline std::string audioEvents (const std::vector<std::pair<double, std::string>>& events)
{
    DpBytesWriter out;
    for (const auto& [delta, id] : events)
        out.packed (delta).u8 (0xF0).u8 (0x7F).raw (id);
    return out.bytes;
}

/** A version-12 track header: the name before it, the content after it. */
inline void version12Track (DpBytesWriter& out, const std::string& name, const std::string& content)
{
    out.u8 ((unsigned) name.size()).raw (name).zeros (4);
    out.raw (std::string ("\0\x11\0\x06", 4)).u32 (0).u16 (0x5555).raw (std::string ("\0\x02", 2));
    out.raw (std::string (16, '\x55')).raw (content);
}

struct Version12Note
{
    double delta;
    unsigned key;
    float velocity;
    double duration;
};

inline std::string version12NoteBlock (const std::vector<Version12Note>& notes)
{
    DpBytesWriter events;
    for (const auto& note : notes)
    {
        events.packed (note.delta).u8 (0x10).u8 (note.key).f32 (note.velocity).u8 (1).f32 (0.5f).u8 (0).u8 (0);
        events.packed (note.duration).u16 (0);
    }
    DpBytesWriter out;
    out.u32 ((std::uint32_t) events.size());
    out.raw (std::string ("\x7F\xFF\xFF\xFF\0\0\0\0\0\0\0\0\x07\x04\x01\0\x01\0", 18)).raw (events.bytes);
    return out.bytes;
}

/** A settings record: linear gain and pan (none for the master form of length 31). */
inline std::string version12ChannelSettings (double gain, std::optional<double> pan)
{
    DpBytesWriter out;
    const auto word = (std::uint32_t) std::llround (std::sqrt (gain) * 1518500250.0);
    out.u8 (0).u8 (2).u8 (0).u8 (2).zeros (3).u8 (pan ? 13 : 31).u32 (word).zeros (4).u8 (0);
    if (pan)
        out.u32 ((std::uint32_t) std::llround (*pan * 2147483648.0));
    else
        out.zeros (22);
    return out.bytes;
}

/** A routing entry: kind 4 to the master, 5 to the bus, 7 receives the bus. */
inline std::string version12Routing (unsigned kind, const std::string& busId)
{
    DpBytesWriter out;
    const std::string name = "Out";
    out.raw (std::string ("\0\x03\0\x02\0\0\0", 7)).u8 ((unsigned) name.size() + 61);
    out.raw (std::string ("\x01\0\0\0", 4)).u8 ((unsigned) name.size()).raw (name).u8 (kind);
    out.raw (std::string (9, '\x21')).raw (std::string ("\x03\0\0\0\0\0\0\0%", 9)).raw (busId).u8 (0);
    return out.bytes;
}

/** The audio event section of a version-12 track behind its "TPmt". */
inline std::string version12AudioSection (const std::string& events)
{
    DpBytesWriter out;
    out.raw ("TPmt").u32 ((std::uint32_t) events.size());
    out.raw (std::string ("\x7F\xFF\xFF\xFF\0\0\0\x0B\0\0\0\0\x05\x02\0\0", 16)).raw (events);
    return out.bytes;
}

/** The audio settings header with a fixed tempo (hundredths of a bpm), its
    meter map (time, numerator, denominator after the implicit 4/4 at 0) and
    the markers (tick, name) behind it. */
inline std::string version12AudioSettings (unsigned tempoHundredths, const std::vector<std::array<unsigned, 3>>& meters,
                                      const std::vector<std::pair<double, std::string>>& markers)
{
    DpBytesWriter out;
    out.u16 (tempoHundredths).u8 (4).u8 (1).zeros (2).raw (std::string (71, '\x5A'));
    out.raw (std::string ("\0\x06\0\0\0\0\0\0\x02", 9)).raw (std::string (16, '\x5A'));
    out.u8 (6).u8 (4).zeros (3).u8 (0).zeros (3).u16 (48000);
    // The meter map.
    const unsigned length = 22 + 15 * (unsigned) meters.size();
    out.zeros (4).u8 (0x40).u8 (length).u8 (0x40).u8 (length - 3).zeros (3).u8 (0x5A);
    out.raw (std::string ("\0\x04\0\x04\0\0\0\0\0", 9)).raw (std::string (3, '\x5A'));
    unsigned sequence = 2;
    for (const auto& [time, numerator, denominator] : meters)
        out.raw (std::string ("\x01\0\x04", 3)).u16 (numerator).u16 (denominator).zeros (2).u16 (time).zeros (3).u8 (sequence++);
    out.raw (std::string (9, '\x5A'));
    // The marker list.
    out.raw (std::string ("\x20\0\x01\0\0\0\xD7", 7)).u32 ((std::uint32_t) markers.size()).raw (std::string (3, '\x5A'));
    unsigned markerSequence = 1;
    for (const auto& [time, name] : markers)
    {
        DpBytesWriter entry;
        entry.packed (time).u8 ((unsigned) name.size()).raw (name);
        entry.raw (std::string ("\0\x02\0\0\0\0\0\0\x01\0\0\0", 12)).u8 (markerSequence++);
        entry.padTo (0x23, '\0');
        out.u8 ((unsigned) entry.size() - 3).raw (entry.bytes);
    }
    out.raw (std::string (16, '\x5A'));
    return out.bytes;
}

} // namespace sarnik::test

namespace sarnik::test
{

/** A plugin entry from its signature: code, the bytes up to its name record, slot and name. */
inline std::string dpPluginEntry (const std::string& code, const std::string& data, unsigned slot,
                                  const std::string& name)
{
    DpBytesWriter out;
    out.raw (std::string ("\x7C\x97\x0F\x1A\0\0\0\x01\0\x01\0\x01\0\0\0\x12", 16)).u8 (0).u8 (8).raw (code).raw (data);
    out.u8 (1).u8 (1).u16 (slot).zeros (3).u8 ((unsigned) name.size()).raw (name);
    return out.bytes;
}

inline std::string dpPluginList (const std::vector<std::string>& entries)
{
    DpBytesWriter out;
    out.raw (std::string ("\0\x28\0\x01", 4)).u32 (0x29292929).u32 ((std::uint32_t) entries.size());
    for (const auto& entry : entries)
        out.raw (entry);
    return out.bytes;
}

/** Version 0xD5: a tempo map 120 then 90 bpm at tick 1920, the 4/4 header, a
    chunk list "Piano" with two notes (a third without duration) and a broken
    section, "Conductor", and "Audio 1" with two events of the soundbite "Kick"
    (kick.wav, 44100 Hz, 44100 frames) and one of an unknown id. */
inline std::string dpClassicProject (const std::string& audioFileName = "kick.wav")
{
    const std::string kick (16, 'K'), unknown (16, 'U');
    DpBytesWriter file;
    file.raw (dpPrefix (0xD5)).padTo (40);
    classicTempoMap (file, { { 0, 120 }, { 1920, 90 } });
    file.padTo (file.size() + 16);
    classicFourFour (file);
    file.padTo (file.size() + 16);
    DpBytesWriter notes;
    classicNote (notes, 0, 60, 100, 480, true);
    classicNote (notes, 480, 64, 0x90, 480, true);
    classicNote (notes, 0, 67, 127, 0, true);
    DpBytesWriter broken;
    broken.packed (0).u8 (0x90).u8 (0);
    classicChunkList (file, 7, "Piano", { { 0, notes.bytes }, { 0, broken.bytes } });
    file.padTo (file.size() + 16);
    classicChunkList (file, 8, "Conductor", {});
    file.padTo (file.size() + 16);
    classicChunkList (file, 9, "Audio 1", { { 11, audioEvents ({ { 0, kick }, { 1920, kick }, { 0, unknown } }) } });
    file.padTo (file.size() + 16);
    audioFileEntry (file, audioFileName, 44100, true);
    soundbiteEntry (file, 6, 0, 44100, 0, "Kick", kick);
    file.padTo (file.size() + 80);
    return file.bytes;
}

/** Version 0xDE: tracks Conductor (tempo 120, meter 3/4 from tick 1920,
    markers Intro and Verse, the audio file loop.wav of 48000 Hz and its
    soundbite), "Bass MIDI" (two notes) played by the channel of "bass" (gain
    0.5, pan 0.25, one Motu plugin), "Drums" (two notes, one without duration,
    own channel, output to the bus of "Bus 1"), "Bus 1", "Master Out" (the
    master, one VST3 plugin in slot 1) and "Audio 1" (two clips of the
    soundbite, output to the master). */
inline std::string dpVersion12Project()
{
    const std::string loop (16, 'L');
    const std::string bus = "0123abcd-0000-4000-8000-00000000beef";
    DpBytesWriter file;
    file.raw (dpPrefix (0xDE)).padTo (20);

    DpBytesWriter conductor;
    conductor.raw (version12AudioSettings (12000, { { 1920, 3, 4 } }, { { 0, "Intro" }, { 3840, "Verse" } }));
    audioFileEntry (conductor, "loop.wav", 48000, false);
    soundbiteEntry (conductor, 11, 100, 48100, 0, "Loop", loop);
    conductor.padTo (conductor.size() + 40);
    version12Track (file, "Conductor", conductor.bytes);

    version12Track (file, "Bass MIDI", version12NoteBlock ({ { 0, 40, 1.0f, 480 }, { 480, 43, 0.5f, 480 } }) + std::string (8, '\x55'));
    version12Track (file, "bass",
                    version12ChannelSettings (0.5, 0.25) + version12Routing (5, bus)
                        + dpPluginList ({ dpPluginEntry ("MotuEQ  ", std::string (26, '\0'), 0, "EQ") })
                        + std::string (8, '\x55'));
    version12Track (file, "Drums",
                    version12NoteBlock ({ { 0, 36, 0.0f, 240 }, { 240, 38, 1.0f, 240 }, { 240, 42, 0.8f, 0 } })
                        + version12ChannelSettings (1.0, 0.5) + version12Routing (7, bus) + std::string (8, '\x55'));
    version12Track (file, "Bus 1", version12ChannelSettings (1.0, 0.5) + std::string (8, '\x55'));
    version12Track (file, "Master Out",
                    version12ChannelSettings (1.0, std::nullopt) + version12Routing (4, bus)
                        + dpPluginList ({ dpPluginEntry ("VST3Comp", std::string (26, '\0') + "Vst3" + std::string ("\0\0\0\x10", 4)
                                                                         + std::string (16, '\x0A') + "Cmpt" + std::string ("\0\0\0\x03", 4) + "abc",
                                                         1, "Compressor") })
                        + std::string (8, '\x55'));
    version12Track (file, "Audio 1",
                    version12ChannelSettings (1.0, 0.5) + version12AudioSection (audioEvents ({ { 0, loop }, { 1920, loop } }))
                        + std::string (8, '\x55'));
    return file.bytes;
}

} // namespace sarnik::test
