#pragma once

// The project data of an MPC 3 project file: a gzip stream holding five header
// lines and one JSON document. Strict about the container and the header,
// lenient inside the JSON: a value of the wrong kind counts as absent and a
// structure that cannot be used is counted and skipped.

#include "Core/Readers/Mpc/MpcInserts.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct Mpc3TimeSignature
{
    std::optional<std::int64_t> beatsPerBar;
    std::optional<std::int64_t> beatLength;
    std::optional<std::int64_t> barStart;
};

struct Mpc3NoteEvent
{
    std::optional<std::int64_t> time;
    std::optional<bool> muted;
    std::optional<std::int64_t> note;
    std::optional<std::int64_t> length;
    std::optional<double> velocity;
    std::optional<std::int64_t> probability;
    std::optional<std::int64_t> ratchet;
};

struct Mpc3Clip
{
    std::string key;
    std::optional<std::int64_t> startPulses;
    std::optional<std::int64_t> endPulses;
    std::optional<std::int64_t> loopStartPulses;
    std::optional<std::int64_t> loopEndPulses;
    std::optional<bool> loop;
    std::vector<Mpc3NoteEvent> noteEvents;
    std::int64_t audioEvents = 0;
    std::int64_t automationEvents = 0;
    std::int64_t unclassifiedEvents = 0;
};

struct Mpc3Sequence
{
    std::optional<std::int64_t> key;
    std::optional<std::int64_t> lengthBars;
    std::optional<std::int64_t> lengthPulses;
    bool hasLengthPulses = false;
    std::string name;
    std::optional<double> bpm;
    std::optional<bool> tempoEnable;
    std::vector<Mpc3TimeSignature> timeSignatures;
    std::vector<std::vector<Mpc3Clip>> trackClipMaps;
};

struct Mpc3MatrixRow
{
    std::string name;
    std::optional<double> optionalTempo;
    std::vector<Mpc3Clip> clips;
};

struct Mpc3DrumInstrument
{
    std::optional<std::int64_t> lowNote;
    std::optional<std::int64_t> highNote;
    std::vector<std::string> sampleFiles;
};

struct Mpc3DrumProgram
{
    std::string trackName;
    std::optional<std::int64_t> programType;
    std::vector<std::optional<std::int64_t>> padNotes;
    std::vector<Mpc3DrumInstrument> instruments;
};

struct Mpc3ProjectData
{
    std::string applicationVersion;
    std::optional<std::int64_t> version;
    std::optional<bool> masterTempoEnabled;
    std::optional<double> masterTempo;
    std::vector<Mpc3Sequence> sequences;
    std::vector<Mpc3MatrixRow> matrixRows;
    std::vector<std::string> trackNames;
    std::int64_t unreadableParts = 0;
    std::int64_t tracksWithArrangement = 0;
    std::int64_t songsWithItems = 0;
    std::optional<std::vector<std::string>> samplePaths;
    std::vector<Mpc3DrumProgram> drumPrograms;
    /** The tracks' program strips in track order, the mixer input's last. */
    std::vector<MpcInsertChain> insertChains;
    /** Effects on drum pads, which are not read. */
    std::int64_t padEffectCount = 0;
    /** Lists longer than mpc3ListItemsLimit, left out of the read. */
    std::int64_t listsTooLong = 0;
};

/** The most elements of one list of the project's data that are read: four times the
    notes of the largest clip met, yet a small file cannot make one list cost gigabytes. */
inline constexpr std::size_t mpc3ListItemsLimit = std::size_t (1) << 22;

struct Mpc3ProjectRead
{
    std::optional<Mpc3ProjectData> data;
    /** Empty on success. */
    std::string error;
};

/** Never throws for damaged input. */
Mpc3ProjectRead parseMpc3Project (const void* bytes, std::size_t length);

} // namespace sarnik
