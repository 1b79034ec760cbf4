#pragma once

// A Cakewalk SONAR project file (.cwp): a tree of length-prefixed blocks in
// one of two layouts (an indexed one with an index block behind the root, and
// an older single-block one). The parse checks the outer frame exactly and
// then finds the blocks it needs by their kind: the header values, the tempo
// and meter maps, markers, tracks with their raw event lists, mixer values,
// plugins, the audio file table and the audio piece lists. It builds no
// document; the conversion does.

#include "Core/Model/ProjectDevice.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** A block found in the file: its position, its whole size and its kind. */
struct SonarBlock
{
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    std::uint32_t kind = 0;

    std::uint64_t end() const { return position + size; }
    std::uint32_t family() const { return kind >> 16; }
};

/** One entry of the index block, with the kind of the block it points to. */
struct SonarIndexEntry
{
    std::uint32_t id = 0;
    std::uint32_t kind = 0;
    std::uint64_t position = 0;
    std::uint64_t size = 0;
};

struct SonarTrack
{
    std::string name;
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    /** Fader position from 0 to 1, when the mixer values matched this track. */
    std::optional<double> fader;
    std::optional<double> pan;
};

/** One raw event list, as a range of the project's copy of the file. */
struct SonarEventList
{
    std::uint64_t position = 0;
    std::uint64_t size = 0;
    std::uint64_t trackIndex = 0;
    /** Stored ticks per quarter over 960 in the indexed layout, 1 in the older one. */
    double tickScale = 1.0;
    bool singleBlock = false;
};

struct SonarMarker
{
    std::uint32_t ticks = 0;
    std::string text;
};

struct SonarAudioPiece
{
    /** Counting from 1 into the audio file table. */
    std::uint32_t fileNumber = 0;
    std::uint32_t timelineStart = 0;
    std::uint32_t fileStart = 0;
    std::uint32_t length = 0;
};

struct SonarPieceList
{
    /** Four bytes as stored. */
    std::string tag;
    std::vector<SonarAudioPiece> pieces;
};

/** Where the saved state of one plugin lies in the file; one per device. */
struct SonarStateLocator
{
    std::array<std::uint8_t, 16> classId{};
    std::uint64_t statePosition = 0;
    std::uint64_t stateSize = 0;
    /** The state was found behind a 40-byte header. */
    bool headerForm = false;
    /** A run of 32-bit parameter values. */
    std::uint64_t valuesPosition = 0;
    std::uint64_t valueCount = 0;
};

struct SonarProject
{
    std::vector<std::uint8_t> bytes;
    std::string version;
    /** 960 when the stored time base was recognised, else 0. */
    std::uint32_t timeBase = 0;
    std::uint32_t timeBaseMode = 0;
    std::uint32_t storedTicks = 0;
    /** Hundredths of a beat per minute; 0 when absent. */
    std::uint32_t headerTempo = 0;
    std::uint32_t tempoCount = 0;
    std::uint32_t firstTempo = 0;
    std::uint32_t firstNumerator = 0;
    std::uint32_t firstDenominatorExponent = 0;
    std::uint32_t sampleRate = 0;
    bool tempoFound = false;
    bool tempoChanges = false;
    bool meterFound = false;
    bool meterChanges = false;
    std::vector<SonarTrack> tracks;
    std::vector<ProjectDevice> devices;
    std::vector<SonarStateLocator> deviceStates;
    std::vector<SonarEventList> eventLists;
    std::uint32_t unreadableTrackObjects = 0;
    std::uint32_t markersUnreadable = 0;
    std::vector<SonarMarker> markers;
    std::vector<std::string> audioFiles;
    std::vector<std::pair<std::string, std::uint32_t>> firstFiles;
    std::vector<SonarPieceList> pieceLists;
    /** The index entries, by position (empty in the single-block layout). */
    std::vector<SonarIndexEntry> index;

    const std::uint8_t* eventListBytes (const SonarEventList& list) const { return bytes.data() + list.position; }
};

struct SonarParseResult
{
    std::optional<SonarProject> project;
    /** "not a Cakewalk Sonar project" or "corrupt Sonar block tree". */
    std::string error;
};

/** Pure function of the bytes; bad input never throws. */
SonarParseResult parseSonarProject (const void* bytes, std::size_t size);

/** The block at the position, when its header and its size fit before the limit. */
std::optional<SonarBlock> readSonarBlock (const std::uint8_t* bytes, std::uint64_t position, std::uint64_t limit);

/** Every position from start on whose block has exactly that kind and fits
    before the limit, in rising order; candidates may overlap. */
std::vector<SonarBlock> findSonarBlocks (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t limit,
                                         std::uint32_t kind);

/** The leading decimal digits of the version text; 0 without any. */
std::uint32_t sonarVersionNumber (const std::string& version);

/** The older layout's scan of the main block's content: time base, track
    objects and their event lists. */
void readSonarSingleBlockBody (SonarProject& project, std::uint64_t start, std::uint64_t end);

/** Sets the fader position and pan of the tracks the mixer strips and the
    parameter block name unambiguously. */
void readSonarTrackMixer (const std::vector<std::uint8_t>& bytes, const std::vector<SonarIndexEntry>& index,
                          std::vector<SonarTrack>& tracks);

/** The mixer strip blocks of the index (family 0x2007) in position order; a
    strip inside one listed before it is left out, so that no bytes are
    searched once per entry. */
std::vector<SonarBlock> sonarStripBlocks (const std::vector<SonarIndexEntry>& index);

/** The name of a block: its first text record, empty without one. */
std::string sonarBlockName (const std::uint8_t* bytes, const SonarBlock& block);

/** Little-endian reads at a position the caller has bounded. */
std::uint32_t sonarU32 (const std::uint8_t* bytes, std::uint64_t position);
std::uint64_t sonarU64 (const std::uint8_t* bytes, std::uint64_t position);

/** The first position from `from` on where the needle lies wholly before
    `to`, or `to` when there is none. */
std::uint64_t findSonarBytes (const std::uint8_t* bytes, std::uint64_t from, std::uint64_t to, const void* needle,
                              std::size_t length);

/** Latin-1 text of at most length bytes, ending at the first zero byte. */
std::string sonarText (const std::uint8_t* bytes, std::uint64_t length);

} // namespace sarnik
