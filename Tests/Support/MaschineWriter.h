/*
 * Builds the bytes of a project file in memory by appending encoded values to strings. Small
 * encoders turn numbers, texts and floats into bytes, plain structs describe the project, and
 * maschineArchive() walks that description in a fixed order: head, event lists, the sounds and
 * patterns of each group, scenes, song. Parts refer to each other by object number, so the numbers
 * given to lists in the first pass are kept for the patterns that name them later.
 * maschineContainer() then wraps the archive in nested blocks whose sizes depend on what they
 * hold, and maschineFile() joins the two steps.
 */
#pragma once

// Writes Maschine project files for tests: the container with its nested
// blocks around a serialization archive, and the archive built from a small
// description of groups, sounds, patterns, scenes and a song in the layouts the
// reader expects. Object numbers are chosen so that their bytes cannot be
// taken for other numbers when read backwards. Records where it put what, so
// that tests can check positions (plugin states) and damage chosen bytes.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test::maschine
{

// Encodes an integer as a count byte and then that many magnitude bytes, lowest first; a negative
// value has a negative count. So 240 gives 01 F0, 3840 gives 02 00 0F and -1 gives FF 01. Zero is
// a single 00 byte with nothing after it.
inline std::string number (std::int64_t value)
{
    if (value == 0)
        return std::string (1, '\0');
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose signed
    // negation would overflow.
    std::uint64_t magnitude = value < 0 ? (std::uint64_t)0 - (std::uint64_t)value : (std::uint64_t)value;
    // Holds the place of the count byte, which is known only after the loop.
    std::string bytes (1, '\0');
    for (; magnitude != 0; magnitude >>= 8)
        bytes.push_back ((char)(magnitude & 0xff));
    const int count = (int)bytes.size() - 1;
    bytes[0] = (char)(value < 0 ? -count : count);
    return bytes;
}

// The length counts bytes, not characters, and there is no terminator: "ab" becomes 01 02 61 62.
inline std::string text (const std::string& bytes)
{
    return number ((std::int64_t)bytes.size()) + bytes;
}

// Copies the float in the machine's own byte order, unlike little(), which fixes the order itself.
// On a little-endian machine 120.0 gives 00 00 F0 42.
inline std::string float32 (float value)
{
    std::string bytes (4, '\0');
    std::memcpy (bytes.data(), &value, 4);
    return bytes;
}

// Fixed-width counterpart of number(), without a count byte: 258 in 4 bytes is 02 01 00 00. Bytes
// beyond the width are dropped, and the width must not exceed 8 because of the shift.
inline std::string little (std::uint64_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes.push_back ((char)((value >> (8 * i)) & 0xff));
    return bytes;
}

// Joins the encoded values with no count or separator, so the reader must know how many to expect.
inline std::string numbers (std::initializer_list<std::int64_t> values)
{
    std::string bytes;
    for (const auto value : values)
        bytes += number (value);
    return bytes;
}

// noteBody() writes length, key and velocity; the list around the note writes start.
struct Note
{
    std::int64_t start = 0;
    std::int64_t length = 240;
    std::int64_t key = 60;
    std::int64_t velocity = 100;
};

// The four characters after the first colon of identity choose how the state is written: "VST3" or
// "VST:". A VST3 identity must also end in a 32-character id, which goes into the state.
struct Plugin
{
    std::string identity;
    std::string name;
    /** Six numbers in front of the host: 0,1,1,0,0,0 on, 0,0,0,1,0,0 off. */
    bool enabled = true;
    /** Added to the sound's number for the host object. */
    std::int64_t hostOffset = 741;
};

// Optional parts that are not set, and an empty name, leave no bytes in the archive.
struct Sound
{
    std::string name;
    std::vector<std::string> samples;
    /** A split path: relative part, base folder, last folder name. */
    std::optional<std::array<std::string, 3>> splitSample;
    /** An audio module playing this file, with its length in beats. */
    std::optional<std::string> audioSample;
    // Used only when audioSample is set.
    float audioLength = 4.0f;
    std::vector<Plugin> plugins;
    std::optional<float> volume;
    std::optional<float> pan;
};

// The sound index counts within the group that holds the pattern, and that sound needs an
// audioSample for the reference to lead anywhere.
struct Audio
{
    std::int64_t start = 0;
    /** Index of the sound whose audio module the event plays. */
    int sound = 0;
    std::int64_t first = 0;
    std::int64_t second = std::numeric_limits<std::int64_t>::max();
};

// Notes are written before audio events. A slot needs at least one event, and the first slot of
// the whole project must hold notes and no audio, because the first list is written from notes
// alone.
struct Slot
{
    int sound = 0;
    std::vector<Note> notes;
    std::vector<Audio> audio;
};

// Only slots for sounds 0 to 15 are placed. When two slots name the same sound, the later one is
// used.
struct Pattern
{
    std::string name;
    std::int64_t length = 3840;
    /** Slots with notes or audio, each at the position of its sound; the
        other slots name their sound without a list. */
    std::vector<Slot> slots;
};

// A group needs at least one sound, since its own object numbers are counted from its last sound.
struct Group
{
    std::string name;
    std::vector<Sound> sounds;
    std::vector<Pattern> patterns;
    // Volume and pan are written only when both are set.
    std::optional<float> volume;
    std::optional<float> pan;
};

struct Scene
{
    std::string name;
    /** Group and pattern index pairs. */
    std::vector<std::pair<int, int>> patterns;
};

struct Section
{
    /** -1 for none. */
    int scene = 0;
    std::int64_t length = 3840;
};

struct Project
{
    // Chooses the layout: the code branches between 12 and 13, 16 and 17, and 18 and 19, and
    // treats exactly 20 specially for notes.
    std::uint32_t version = 12;
    float tempo = 120.0f;
    std::int64_t numerator = 4;
    std::int64_t exponent = 2;
    // Goes into the container, not into the archive.
    std::string versionText = "2.18.2";
    std::vector<Group> groups;
    std::vector<Scene> scenes;
    std::vector<Section> sections;
};

/** Where the writer put things, as archive offsets. */
struct Layout
{
    // The writer appends to these lists without clearing them, so use a fresh Layout for each
    // archive.
    std::vector<std::uint64_t> stateOffsets;
    // Gets an entry for every plugin, even an empty one for an identity of another format, while
    // stateOffsets gets one only for the two known formats. The indices match only if all plugins
    // use those.
    std::vector<std::string> states;
    std::vector<std::uint64_t> patternStarts;
    std::uint64_t scenesStart = 0;
    std::uint64_t songStart = 0;
    std::uint64_t firstListStart = 0;
};

// Class and object numbers whose bytes are no size bytes (9 to 0x7F), so that a
// backward read cannot start inside them.
constexpr std::int64_t listClass = 0x31;
constexpr std::int64_t noteClass = 0x32;
constexpr std::int64_t audioClass = 0x33;
constexpr std::int64_t soundClass = 0x34;
constexpr std::int64_t slotClass = 0x35;
constexpr std::int64_t fileClass = 0x36;
constexpr std::int64_t moduleFileClass = 0x37;
constexpr std::int64_t hostClass = 0x38;
constexpr std::int64_t patternClass = 0x39;
constexpr std::int64_t sceneClass = 0x3A;
constexpr std::int64_t sceneSlotClass = 0x3B;
constexpr std::int64_t sectionClass = 0x3C;

// Sounds are 0x40 apart and groups 0x1000 apart, so sound 2 of group 1 is 0x5080. The gap leaves
// room for the numbers derived from a sound, such as its name at +3 and its files from +0x20.
inline std::int64_t soundNumber (std::size_t group, std::size_t sound)
{
    return 0x4000 + (std::int64_t)group * 0x1000 + (std::int64_t)sound * 0x40;
}

// Patterns start 0xA00 above the group's first sound, which leaves room for 40 sounds, and are
// 0x20 apart.
inline std::int64_t patternNumber (std::size_t group, std::size_t pattern)
{
    return 0x4A00 + (std::int64_t)group * 0x1000 + (std::int64_t)pattern * 0x20;
}

// Writes the fixed opening up to the time signature. The number of zeros and the small object
// numbers depend on the version, and a reader that counts values would lose its place if one were
// added or left out.
inline std::string archiveHead (const Project& project)
{
    const bool late = project.version >= 17;
    std::string bytes = text ("serialization::archive") + number (project.version);
    for (int i = 0; i < (late ? 19 : 17); ++i)
        bytes += number (0);
    bytes += text ("");
    for (int i = 0; i < 8; ++i)
        bytes += number (0);
    // Versions up to 12 get 22 zeros, 13 to 18 get 21, and later ones 20.
    const int further = project.version <= 12 ? 22 : (project.version <= 18 ? 21 : 20);
    for (int i = 0; i < further; ++i)
        bytes += number (0);
    bytes += float32 (0.0f);
    for (int i = 0; i < 22; ++i)
        bytes += number (0);
    bytes += number (late ? 7 : 6);
    if (late)
        bytes += numbers ({ 8, 0 });
    bytes += float32 (project.tempo) + float32 (project.tempo) + float32 (0.0f) + float32 (0.0f);
    for (int i = 0; i < 9; ++i)
        bytes += number (0);
    bytes += late ? numbers ({ 11, 12 }) : number (9);
    // A value followed by four zeros; from version 17 a zero also stands in front. The value 4
    // becomes 01 04 00 00 00 00 in the older layout.
    const auto block = [late] (std::int64_t value)
    {
        std::string b = late ? number (0) + number (value) : number (value);
        for (int i = 0; i < 4; ++i)
            b += number (0);
        return b;
    };
    bytes += block (project.numerator);
    bytes += late ? numbers ({ 13, 14, 15, 16 }) : numbers ({ 10, 11, 12 });
    bytes += block (project.exponent);
    return bytes;
}

// Version 20 puts a raw 7F byte before the key, without a count byte, and two more zeros in the
// first note of the archive. Otherwise the default note is 00 01 F0 01 3C 01 64.
inline std::string noteBody (const Note& note, std::uint32_t version, bool first)
{
    if (version == 20 && first)
        return numbers ({ 0, note.length, 0, 0 }) + std::string (1, '\x7f') + numbers ({ note.key, note.velocity });
    if (version == 20)
        return numbers ({ 0, note.length }) + std::string (1, '\x7f') + numbers ({ note.key, note.velocity });
    return numbers ({ 0, note.length, note.key, note.velocity });
}

/** The whole archive; `layout` learns where things went. */
inline std::string maschineArchive (const Project& project, Layout* layout = nullptr)
{
    // Stands in when the caller passes no layout, so positions can be recorded below without null
    // checks.
    Layout ignored;
    auto& where = layout != nullptr ? *layout : ignored;
    const auto version = project.version;
    const bool late = version >= 17;
    std::string bytes = archiveHead (project);

    // Note lists first, numbered in the order they stand.
    std::int64_t nextList = 0x0A00;
    // A class is described in full at its first use and named by number afterwards. These flags
    // therefore run across all groups and patterns.
    bool firstList = true;
    bool audioHeaderWritten = false;
    // Indexed by group, pattern and position in the pattern's slots, not by sound.
    std::vector<std::vector<std::vector<std::int64_t>>> listNumbers (project.groups.size());
    for (std::size_t g = 0; g < project.groups.size(); ++g)
    {
        const auto& group = project.groups[g];
        listNumbers[g].resize (group.patterns.size());
        for (std::size_t p = 0; p < group.patterns.size(); ++p)
            for (const auto& slot : group.patterns[p].slots)
            {
                const auto n = nextList;
                const auto events = (std::int64_t)(slot.notes.size() + slot.audio.size());
                // Each event takes four numbers from the list's own number on, and 0x10 more
                // separate the lists. A first list with 2 notes at 0x0A00 puts the next at 0x0A18.
                nextList += 4 * events + 0x10;
                listNumbers[g][p].push_back (n);
                std::int64_t object = n;
                if (firstList)
                {
                    // The first list holds notes and the named header of their class.
                    firstList = false;
                    where.firstListStart = bytes.size();
                    bytes += numbers ({ listClass, 1, 0, n, 0, 0, events, 0, 0, 0, 0, slot.notes.front().start });
                    bytes += number (noteClass) + text ("NI::MASCHINE::DATA::NoteEvent") +
                             numbers ({ 1, version == 20 ? 1 : 0, object + 1, 1, 0, object + 2, 1, 0, object + 3 });
                    bytes += noteBody (slot.notes.front(), version, true) + numbers ({ 1, 0 });
                    for (std::size_t k = 1; k < slot.notes.size(); ++k)
                    {
                        object = n + 4 * (std::int64_t)k;
                        bytes += numbers ({ object, slot.notes[k].start, noteClass, object + 1, object + 2, object + 3 });
                        bytes += noteBody (slot.notes[k], version, false);
                    }
                    bytes += numbers ({ 0, 0, -1, -1 });
                    continue;
                }
                // The first event's start belongs to the list header, which is why the loops below
                // write a start only for k above 0.
                const auto firstStart = slot.notes.empty() ? slot.audio.front().start : slot.notes.front().start;
                bytes += numbers ({ listClass, n, events, firstStart });
                // Runs on from notes into audio events, so after two notes the first audio event
                // has object number n + 8.
                std::size_t k = 0;
                for (const auto& note : slot.notes)
                {
                    object = n + 4 * (std::int64_t)k;
                    if (k > 0)
                        bytes += numbers ({ object, note.start });
                    bytes += numbers ({ noteClass, object + 1, object + 2, object + 3 }) + noteBody (note, version, false);
                    ++k;
                }
                for (const auto& event : slot.audio)
                {
                    object = n + 4 * (std::int64_t)k;
                    if (k > 0)
                        bytes += numbers ({ object, event.start });
                    bytes += number (audioClass);
                    if (!audioHeaderWritten)
                    {
                        audioHeaderWritten = true;
                        bytes += text ("NI::MASCHINE::DATA::AudioEvent") + numbers ({ 1, 1 });
                    }
                    // Must equal the number given to the file inside the sound's audio module
                    // below, which is the sound's number plus 0x10 plus 1. For sound 2 of group 0
                    // it is 0x4091.
                    const auto moduleFile = soundNumber (g, (std::size_t)event.sound) + 0x11;
                    bytes += numbers ({ object + 1, object + 2, object + 3, event.first, event.second, moduleFileClass,
                                        moduleFile });
                    ++k;
                }
                bytes += numbers ({ 0, 0, -1, -1 });
            }
    }

    // Like the flags for the lists, these must outlive the group loop so that class headers appear
    // once.
    bool firstSound = true;
    bool firstPath = true;
    bool firstHost = true;
    bool moduleWritten = false;
    for (std::size_t g = 0; g < project.groups.size(); ++g)
    {
        const auto& group = project.groups[g];
        for (std::size_t i = 0; i < group.sounds.size(); ++i)
        {
            const auto& sound = group.sounds[i];
            const auto s = soundNumber (g, i);
            bytes += number (soundClass) + (firstSound ? numbers ({ 1, 0, s }) : number (s)) + number (2);
            firstSound = false;
            if (!sound.name.empty())
                bytes += number (s + 3) + (late ? std::string (1, '\0') : std::string()) + text (sound.name) +
                         number (s + 4);
            if (sound.volume)
                bytes += number (s + 26) + std::string (1, '\0') + float32 (*sound.volume) + float32 (*sound.volume) +
                         little (0, 4);
            if (sound.pan)
                bytes += number (s + 30) + std::string (1, '\0') + float32 (*sound.pan) + float32 (*sound.pan) +
                         little (0, 4);
            // File numbers rise by two from s + 0x20, so sixteen fit before the next sound's
            // number.
            std::int64_t fileObject = s + 0x20;
            for (const auto& path : sound.samples)
            {
                // The last number tells the path forms apart: 0 for a whole path, 2 for the split
                // path below.
                bytes += firstPath ? numbers ({ fileClass, 1, 0, fileObject, 0 }) : numbers ({ fileClass, fileObject, 0 });
                firstPath = false;
                bytes += text (path);
                fileObject += 2;
            }
            if (sound.splitSample)
            {
                const auto& split = *sound.splitSample;
                bytes += firstPath ? numbers ({ fileClass, 1, 0, fileObject, 2 }) : numbers ({ fileClass, fileObject, 2 });
                firstPath = false;
                bytes += text (split[0]) + text (split[1]) + text (split[2]);
            }
            if (sound.audioSample)
            {
                // The module's file reference is the module's number plus one.
                const auto module = s + 0x10;
                if (!moduleWritten)
                    bytes += text ("NI::MASCHINE::DATA::AudioModule");
                moduleWritten = true;
                bytes += numbers ({ 1, 0, module, moduleFileClass, 1, 0, module + 1, 0 }) + text (*sound.audioSample);
                bytes += numbers ({ 0x50, 0x51, 0x52, 0x53, 0x54, 0 }) + float32 (sound.audioLength) +
                         float32 (sound.audioLength);
            }
            for (const auto& plugin : sound.plugins)
            {
                bytes += text (std::string (130, '-'));
                bytes += plugin.enabled ? numbers ({ 0, 1, 1, 0, 0, 0 }) : numbers ({ 0, 0, 0, 1, 0, 0 });
                // With the default offset the host of sound 0 in group 0 is 0x4000 + 741, or
                // 0x42E5.
                const auto host = s + plugin.hostOffset;
                if (firstHost)
                    bytes += numbers ({ 0, 1, hostClass }) + text ("NI::MASCHINE::DATA::PluginHost") +
                             numbers ({ 1, 1, host });
                else
                    bytes += numbers ({ hostClass, host });
                firstHost = false;
                bytes += text (plugin.identity) + text (plugin.name);
                // An identity without a colon works too: the search result plus one wraps to 0, so
                // its first four characters are taken.
                const auto format = plugin.identity.substr (plugin.identity.find (':') + 1, 4);
                std::string state;
                if (format == "VST3")
                {
                    const auto id = plugin.identity.substr (plugin.identity.size() - 32);
                    // The list offset is 48 because the magic, the version, the id and this offset
                    // take 4 + 4 + 32 + 8 bytes.
                    state = "VST3" + little (1, 4) + id + little (48, 8) + "List" + little (1, 4) +
                            std::string ("Comp") + little (76, 8) + little (9, 8);
                    where.stateOffsets.push_back (bytes.size());
                    bytes += state;
                }
                else if (format.rfind ("VST:", 0) == 0)
                {
                    state = "chunk of " + plugin.name;
                    // The leading number covers the chunk and the three 4-byte fields before it,
                    // hence the 12. For a plugin named "Foo" the chunk has 12 bytes and the number
                    // is 24. The recorded offset points past these fields.
                    bytes += number ((std::int64_t)state.size() + 12) + little (1, 4) + little (1, 4) +
                             little (state.size(), 4);
                    where.stateOffsets.push_back (bytes.size());
                    bytes += state;
                }
                where.states.push_back (state);
            }
        }
        // Wraps around for a group without sounds, so there must be at least one.
        const auto lastSound = soundNumber (g, group.sounds.size() - 1);
        if (!group.name.empty())
            bytes += number (lastSound + 0x200) + (late ? std::string (1, '\0') : std::string()) + text (group.name) +
                     number (lastSound + 0x201);
        if (group.volume && group.pan)
            for (const auto& [offset, value] : { std::pair { 720, *group.volume }, std::pair { 724, *group.pan },
                                                  std::pair { 734, 0.5f } })
                bytes += number (lastSound + offset) + std::string (1, '\0') + float32 (value) + float32 (value) +
                         little (0, 4);

        for (std::size_t p = 0; p < group.patterns.size(); ++p)
        {
            const auto& pattern = group.patterns[p];
            // The class header stands before the first pattern only. The start is recorded after
            // it, so every recorded start points at a pattern's own object numbers.
            if (g == 0 && p == 0)
                bytes += numbers ({ patternClass, 1, 0 });
            const auto d = patternNumber (g, p);
            where.patternStarts.push_back (bytes.size());
            std::string head;
            for (std::int64_t i = 0; i < (late ? 3 : 2); ++i)
                head += number (d + i);
            if (late)
                head.push_back ('\0');
            // Continues the numbering where the loop above stopped. Before version 17, pattern
            // 0x4A00 uses 0x4A00 and 0x4A01 before its name, 0x4A02 to 0x4A04 after it, and then
            // 0x4A05; later versions run up to 0x4A07.
            const auto b = d + (late ? 3 : 2);
            head += text (pattern.name);
            for (std::int64_t i = 0; i < (late ? 4 : 3); ++i)
                head += number (b + i);
            if (late)
                head += number (0);
            head += numbers ({ pattern.length, pattern.length, 0, 0, 0, b + (late ? 4 : 3) });
            head += numbers ({ 0, 1, 0, 0, 0, -1, -1, 16, 0 });
            // Sixteen slots are always written, whatever the number of sounds.
            for (std::size_t i = 0; i < 16; ++i)
            {
                // Slot i plays sound i; slots past the last sound name the last one again.
                const auto soundIndex = std::min (i, group.sounds.size() - 1);
                // Looked up by i rather than soundIndex, so a filler slot that repeats the last
                // sound does not repeat its list. With three sounds, slot 5 names sound 2 and has
                // -1 for its list.
                std::optional<std::size_t> content;
                for (std::size_t k = 0; k < pattern.slots.size(); ++k)
                    if ((std::size_t)pattern.slots[k].sound == i)
                        content = k;
                head += numbers ({ soundClass, soundNumber (g, soundIndex), slotClass, 0 });
                head += content ? numbers ({ listClass, listNumbers[g][p][*content] }) : number (-1);
            }
            bytes += head;
        }
    }

    // Scenes, then the song.
    where.scenesStart = bytes.size();
    // Serves the first scene, which is why the loop writes the class number only from the second
    // scene on.
    bytes += numbers ({ sceneClass, 1, 0 });
    bool firstSceneSlot = true;
    for (std::size_t i = 0; i < project.scenes.size(); ++i)
    {
        const auto& scene = project.scenes[i];
        // Scenes are 0x40 apart and their slots count from +0x10, so a scene has room for 48 slots
        // before the next one's number.
        const auto g = 0x7000 + (std::int64_t)i * 0x40;
        if (i > 0)
            bytes += number (sceneClass);
        for (std::int64_t k = 0; k < (late ? 3 : 2); ++k)
            bytes += number (g + k);
        if (late)
            bytes.push_back ('\0');
        bytes += text (scene.name) + numbers ({ g + (late ? 3 : 2), 0, 0, 0 });
        std::int64_t slotObject = g + 0x10;
        for (const auto& [group, pattern] : scene.patterns)
        {
            bytes += firstSceneSlot ? numbers ({ sceneSlotClass, 1, 0, slotObject }) : numbers ({ sceneSlotClass, slotObject });
            firstSceneSlot = false;
            // The indices are not checked; they must name a pattern in the project, or the number
            // written here matches no object.
            bytes += numbers ({ patternClass, patternNumber ((std::size_t)group, (std::size_t)pattern) });
            ++slotObject;
        }
        // A scene without patterns still gets one slot, with -1 in place of a pattern.
        if (scene.patterns.empty())
        {
            bytes += firstSceneSlot ? numbers ({ sceneSlotClass, 1, 0, slotObject, -1 })
                                    : numbers ({ sceneSlotClass, slotObject, -1 });
            firstSceneSlot = false;
        }
    }
    where.songStart = bytes.size();
    // The song names the first scene by its number 0x7000 and ends this run with the section
    // count.
    bytes += numbers ({ sceneClass, 0x7000, 0, 0, 0, 0, 0, 0, 0, 0, (std::int64_t)project.sections.size() });
    if (project.sections.empty())
        bytes += numbers ({ 0, -1 });
    else
    {
        bytes += numbers ({ 0, 0, 0, 0, 0 });
        // Each section takes nine numbers, s to s + 8, so the second starts at 0x7809. Starting at
        // 0x7800 leaves room for 32 scenes below.
        std::int64_t s = 0x7800;
        for (std::size_t i = 0; i < project.sections.size(); ++i)
        {
            const auto& section = project.sections[i];
            bytes += i == 0 ? numbers ({ 1, sectionClass, 1, 0, s }) : numbers ({ 1, sectionClass, s });
            // Must follow the same formula as the scene loop above: scene 2 is 0x7080.
            bytes += section.scene < 0 ? number (-1) : numbers ({ sceneClass, 0x7000 + section.scene * 0x40 });
            bytes += numbers ({ s + 1, s + 2, s + 3, s + 4, 0, section.length, section.length, 0, 0, 0 });
            bytes += numbers ({ s + 5, s + 6, s + 7, s + 8, 0, 0, 0, 0, 0, 0 });
            s += 9;
        }
        // After the last section the song refers back to the first one.
        bytes += numbers ({ sectionClass, 0x7800 });
    }
    bytes += numbers ({ 0, 0, 0 });
    return bytes;
}

/** The container around an archive. */
inline std::string maschineContainer (const std::string& archive, const std::string& versionText = "2.18.2")
{
    // Built from the inside out, because each outer size needs the finished length of what it
    // holds.
    std::string tail;
    // From 258: the data block of type 101, the version text and the item blocks.
    tail += "DSIN" + little (101, 4) + little (1, 4) + little (0, 8);
    tail += std::string (1, '\0') + little (1, 4) + little (versionText.size(), 4);
    // Each byte is followed by a zero to make a two-byte character, which is right for ASCII. The
    // length before it counts characters, not bytes.
    for (const auto c : versionText)
        tail += std::string (1, c) + std::string (1, '\0');
    tail += little (1, 4) + little (3, 4) + little (0, 4);
    for (const std::uint32_t type : { 108u, 121u })
        tail += "DSIN" + little (type, 4) + little (40, 8) + little (1, 4) + std::string (28, '\0') +
                little (type == 108u ? 2 : 1, 4);
    std::string inner;
    inner += "DSIN" + little (116, 4) + little (1, 4) + little (0, 8);
    inner += std::string (1, '\0') + little (1, 4) + little (0, 4);
    std::string innermost = "DSIN" + little (109, 4) + little (1, 4) + little (0, 8);
    // The 8-byte size counts the 4-byte length field as well as the archive, hence the plus 4; the
    // 16 zeros at the end are not counted.
    innermost += little (1, 4) + little (archive.size() + 4, 8) + little (archive.size(), 4) + archive +
                 std::string (16, '\0');
    // An item block: magic, type, the item's size, 1, "hsin", 1, 24 unread bytes, its first block.
    const auto itemBlock = [] (std::uint32_t type, const std::string& body)
    {
        // 48 is the size field itself, the 1, "hsin", the second 1 and the unread bytes: 8 + 4 + 4
        // + 8 + 24. The magic and the type in front are left out of it.
        const std::uint64_t size = 48 + body.size();
        return "DSIN" + little (type, 4) + little (size, 8) + little (1, 4) + "hsin" + little (1, 8) +
               std::string (24, '\0') + body;
    };
    inner += itemBlock (109, innermost);
    tail += itemBlock (116, inner);

    // What comes before the tail is 48 bytes of header, a 92-byte block, 62 zeros, the 8-byte mark
    // and another 48-byte header, 258 in all. Changing any of these means changing this number.
    const std::uint64_t size = 258 + tail.size();
    std::string file = little (size, 8) + little (1, 4) + "hsin" + little (1, 8) + std::string (24, '\0');
    file += "DSIN" + little (118, 4) + little (1, 4) + little (72, 8) + std::string (72, '\0');
    file += std::string (62, '\0') + "2SAMJORP";
    // The second header starts at 210, so its size is the rest of the file from there, itself
    // included.
    file += little (size - 210, 8) + little (1, 4) + "hsin" + little (1, 8) + std::string (24, '\0');
    return file + tail;
}

// The offsets in the layout count from the start of the archive, so a test must add the archive's
// position before it uses them on this file.
inline std::string maschineFile (const Project& project, Layout* layout = nullptr)
{
    return maschineContainer (maschineArchive (project, layout), project.versionText);
}

} // namespace sarnik::test::maschine
