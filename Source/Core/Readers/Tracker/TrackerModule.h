#pragma once

// A decoded tracker module as the program keeps it: metadata, channels, a
// compact summary of every pattern cell, the samples that carry PCM, the
// instruments, the rows in the order playback reaches them, and the start
// tempo at four rows per beat. libopenmpt opens the module and answers what
// its public interface offers (type, tracker, channels and their names and
// mutes, pattern cells, the order list, the start speed and tempo, sample and
// instrument names); the sample and instrument headers come from our own
// bounded reader of the module's bytes, and the rows are walked by our own
// player of the order list and the flow commands of the cells (TrackerFile.h
// loads it). Everything after loading works on this record only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** The summary of one pattern cell, six bytes like the library's own cell. */
struct TrackerCell
{
    /** 1 to 128, else 0. */
    std::uint8_t note = 0;
    /** The cell's instrument byte, 0 when none. */
    std::uint8_t instrument = 0;
    /** 0 to 64; meaningful only when hasVolume. */
    std::uint8_t volume = 0;
    /** Note delay in ticks. */
    std::uint8_t delayTicks = 0;
    /** The tick of the row at which the note ends; meaningful only when hasCut. */
    std::uint8_t cutTick = 0;
    bool keyOff : 1 = false;
    bool noteCut : 1 = false;
    bool noteFade : 1 = false;
    bool hasVolume : 1 = false;
    /** The note is the target of a tone portamento. */
    bool glide : 1 = false;
    bool hasCut : 1 = false;
    /** An effect that bends the pitch. */
    bool pitchEffect : 1 = false;
    /** A retrigger or sample-offset effect. */
    bool attackEffect : 1 = false;
};

struct TrackerPattern
{
    /** 0 for an empty pattern slot. */
    std::int32_t rows = 0;
    /** rows × channelCount, row-major. */
    std::vector<TrackerCell> cells;
};

struct TrackerWalkRow
{
    std::uint32_t pattern = 0;
    std::uint32_t row = 0;
    /** The speed (ticks per row) at the row. */
    std::uint32_t ticksPerRow = 0;
};

struct TrackerSample
{
    /** 1-based. */
    std::int32_t number = 0;
    std::string name;
    std::int64_t frames = 0;
    /** 1 or 2. */
    std::int32_t channels = 1;
    std::int32_t sampleRate = 0;
    /** The rate is the C-5 speed stored in the file (S3M and IT). */
    bool rateIsStored = false;
    /** 0 to 64. */
    std::int32_t defaultVolume = 0;
    bool hasDefaultVolume = false;
};

struct TrackerInstrument
{
    /** 1-based. */
    std::int32_t number = 0;
    std::string name;
    /** Index = library note value − 1; the sample number, 0 where none plays. */
    std::vector<std::int32_t> noteMap;
    /** The new-note action is anything but cutting the previous note. */
    bool nnaContinues = false;
};

struct TrackerModule
{
    /** The library's "type" ("mod", "s3m", "xm", ...). */
    std::string type;
    /** The program that wrote the file; may be empty. */
    std::string tracker;
    /** The song name the module stores, trimmed; may be empty. */
    std::string title;
    std::int32_t channelCount = 0;
    std::vector<std::string> channelNames;
    std::vector<bool> channelMuted;
    /** Indexed by pattern number. */
    std::vector<TrackerPattern> patterns;
    /** The rows in playing order, at most 100,000. */
    std::vector<TrackerWalkRow> rowWalk;
    /** The walk stopped at its bound of rows or of work. */
    bool walkTooLong = false;
    /** Beats per minute at four rows per beat; meaningful only when hasTempo. */
    double tempo = 0.0;
    bool hasTempo = false;
    bool tempoVaries = false;
    bool hasInstruments = false;
    /** The samples that carry PCM, by ascending number. */
    std::vector<TrackerSample> samples;
    /** By ascending number. */
    std::vector<TrackerInstrument> instruments;
    /** Instruments played through MIDI and samples without PCM (AdLib, synth). */
    std::int64_t soundsWithoutPcm = 0;

    const TrackerCell& cell (std::size_t pattern, std::size_t row, std::size_t channel) const
    {
        return patterns[pattern].cells[row * (std::size_t) channelCount + channel];
    }
};

} // namespace sarnik
