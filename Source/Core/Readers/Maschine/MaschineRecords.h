/*
 * Plain value types that carry results from one reader to the next and finally into
 * MaschineProject. They refer to each other by object number, not by pointer, so the project can
 * be moved or copied freely. Fields named start, end, from, to or position are offsets into the
 * archive view and serve to bound later searches. Where a number can be absent, a flag beside it
 * or an optional says so, since the default 0 alone does not.
 */
#pragma once

// What the Maschine readers find in the archive: note lists and their events,
// patterns with their sixteen slots, sounds with their samples, plugin hosts,
// groups, scenes and song sections. Ticks count 960 to the quarter note.

#include "Core/Model/ProjectDevice.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::maschine
{

struct NoteEventRecord
{
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int32_t key = 0;
    std::int32_t velocity = 0;
};

struct AudioEventRecord
{
    std::int64_t start = 0;
    /** Played only when they are 0 and 2^63-1. */
    std::int64_t first = 0;
    std::int64_t second = 0;
    /** The object number of the audio-module file the event plays. */
    std::int64_t reference = 0;
};

struct NoteListRecord
{
    std::int64_t listNumber = 0;
    // Added to the project's unreadableNotes for each list that is kept.
    std::int64_t skipped = 0;
    std::vector<NoteEventRecord> notes;
    std::vector<AudioEventRecord> audioEvents;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool ok = false;
};

// Class numbers are looked up in each archive instead of being fixed in the program. A class with
// a found flag is usable only when that flag is set.
struct EventClassTable
{
    std::int64_t listClass = 0;
    std::int64_t noteClass = 0;
    bool noteFound = false;
    std::uint64_t notePosition = 0;
    std::int64_t modulationClass = 0;
    bool modulationFound = false;
    std::uint64_t modulationPosition = 0;
    std::int64_t modulationVersion = 0;
    std::int64_t midiClass = 0;
    bool midiFound = false;
    std::uint64_t midiPosition = 0;
    std::int64_t audioClass = 0;
    bool audioFound = false;
    std::uint64_t audioPosition = 0;
    std::int64_t audioModuleFileClass = 0;
    bool audioModuleFileFound = false;
    std::uint64_t firstListPosition = 0;
};

struct MaschineSlot
{
    std::int64_t sound = 0;
    std::int64_t noteList = 0;
    bool hasNoteList = false;
};

// The working form of a pattern. Its start bounds the searches for its note lists and sounds,
// soundClass leads to the sound headers, and the end of the last pattern is where the scene search
// begins.
struct PatternRecord
{
    std::int64_t objectNumber = 0;
    std::string name;
    std::int64_t length = 0;
    std::array<MaschineSlot, 16> slots {};
    std::int64_t soundClass = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// What the project keeps of a PatternRecord, without archive positions and sound class.
struct MaschinePattern
{
    std::int64_t objectNumber = 0;
    std::string name;
    std::int64_t length = 0;
    std::array<MaschineSlot, 16> slots {};
};

struct MaschineSound
{
    std::int64_t objectNumber = 0;
    // Unset when no name was found at the archive's common name offset.
    std::optional<std::string> name;
    // Distinct paths, in the order they first appear.
    std::vector<std::string> samplePaths;
    /** Fader position, 0 to 1.0001. */
    std::optional<double> volume;
    std::optional<double> pan;
};

struct AudioModuleFile
{
    // Object number of the sound whose part of the archive holds the file.
    std::int64_t owner = 0;
    std::string samplePath;
    /** Beats; the longest a clip of this file plays. */
    std::optional<double> length;
};

// Half open: from the sound's header up to the next sound's header, or to the archive's end for
// the last one.
struct SoundRegion
{
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};

// The maps are keyed by the sound's object number, except audioModuleFiles, which is keyed by the
// file's own.
struct SoundTable
{
    std::map<std::int64_t, MaschineSound> sounds;
    std::map<std::int64_t, std::uint64_t> positions;
    std::map<std::int64_t, SoundRegion> regions;
    std::map<std::int64_t, AudioModuleFile> audioModuleFiles;
    // Object number of a sound's name minus that of the sound; valid only when nameOffsetFound is
    // set.
    std::int64_t nameOffset = 0;
    bool nameOffsetFound = false;
};

struct MaschinePlugin
{
    std::int64_t sound = 0;
    std::optional<std::int64_t> hostObject;
    ProjectDevice device;
    std::uint64_t stateOffset = 0;
    std::uint64_t stateSize = 0;
};

struct MaschineGroup
{
    std::vector<std::int64_t> sounds;
    std::optional<std::string> name;
    std::optional<double> volume;
    std::optional<double> pan;
};

struct SceneRecord
{
    std::int64_t objectNumber = 0;
    std::string name;
    std::vector<std::int64_t> patterns;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct MaschineScene
{
    std::int64_t objectNumber = 0;
    std::string name;
    std::vector<std::int64_t> patterns;
};

// A section without a scene still has a length, so it takes up time but makes no clips.
struct SectionRecord
{
    std::int64_t scene = 0;
    bool hasScene = false;
    std::int64_t length = 0;
};

struct MaschineProject
{
    std::string versionText;
    std::uint64_t archiveOffset = 0;
    std::uint32_t archiveVersion = 0;
    double tempo = 0.0;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    std::int64_t unreadableNotes = 0;
    std::vector<MaschinePattern> patterns;
    std::map<std::int64_t, std::vector<NoteEventRecord>> noteLists;
    std::map<std::int64_t, std::vector<AudioEventRecord>> audioEventLists;
    std::map<std::int64_t, AudioModuleFile> audioModuleFiles;
    std::map<std::int64_t, MaschineSound> sounds;
    std::vector<MaschinePlugin> plugins;
    std::vector<MaschineGroup> groups;
    std::vector<MaschineScene> scenes;
    // Tells scenes that could not be read from scenes that were; when false, scenes is empty and
    // the song is unread too.
    bool scenesRead = false;
    std::vector<SectionRecord> sections;
    // When true, an empty sections list means an empty song.
    bool songRead = false;
};

} // namespace sarnik::maschine
