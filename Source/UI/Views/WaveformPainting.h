#pragma once

// Free drawing routines that turn waveform summaries and note lists into small
// pictures inside table cells, tiles and strips: plain and tone-coloured peak
// bars, a waveform cut into segments, a bouncing bar waveform that reacts to a
// running preview, a note strip on a bar and beat grid, and a progress line.
// They keep no state; callers hand in what their data holds.

#include "Core/Analysis/Sound/WaveSummary.h"
#include "UI/Controls/PreviewPlayhead.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace sarnik
{
/** Which part of a drawing plays which part of a sound: [clipFrom, clipTo] are
    fractions 0..1 of the drawn width, [sourceFrom, sourceTo] seconds in the sound. */
struct ClipSegment
{
    double clipFrom = 0.0;
    double clipTo = 0.0;
    double sourceFrom = 0.0;
    double sourceTo = 0.0;
};

/** The waveform of a sound as the routines read it. */
struct WaveDrawing
{
    std::vector<PeakRecord> peaks;
    /** The largest absolute minimum or maximum. */
    float largest = 0.0f;
    double seconds = 0.0;
};

/** One note, in fractions of the strip (y from the top). */
struct NoteStripNote
{
    double start = 0.0;
    double y = 0.0;
    double length = 0.0;
    double height = 0.0;
    float velocity = 0.0f;
    bool bounces = false;
};

struct NoteStrip
{
    std::vector<NoteStripNote> notes;
    /** Pitch rows of the grid; 0 for none. */
    int rows = 0;
    /** Bar and beat distances as fractions of the width. */
    double barStep = 0.0;
    bool barsShown = false;
    double beatStep = 0.0;
    bool beatsShown = false;

    bool empty() const noexcept { return notes.empty(); }
};

/** area x + floor(width * fraction), held inside the area (its x when narrower than 2 px). */
int xAtFraction (juce::Rectangle<int> area, double fraction);
/** The gain that lets a quiet sound fill its strip: min(1 / largest, 16), 1 without a peak. */
float zoomFor (float largestPeak);
/** The tone of a record: low for dark, high for bright sounds. */
double peakTone (const PeakRecord& record);
/** Each record's tone averaged with up to two neighbours on either side. */
std::vector<double> smoothedPeakTones (const std::vector<PeakRecord>& records);

void drawPlainPeakBars (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                        juce::Colour colour);
void drawPeakBars (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                   juce::Colour colour, juce::Colour toneColour);
/** The waveform scaled by zoomFor; with segments each shows its source range in its part of the area. */
void drawWaveSegments (juce::Graphics& g, juce::Rectangle<int> area, const WaveDrawing& wave,
                       const std::vector<ClipSegment>* segments, juce::Colour colour);
/** The fraction of the sound that a display fraction plays; none outside every segment. */
std::optional<double> sourceFractionAt (const WaveDrawing& wave, const std::vector<ClipSegment>& segments,
                                        double displayFraction);
/** Where a fraction of the sound is shown; none when no segment plays it. */
std::optional<double> displayFractionOf (const WaveDrawing& wave, const std::vector<ClipSegment>& segments,
                                         double soundFraction);

/** Bars 2 px wide every 3 px, mirrored about the centre; played bars light up and
    bounce while a preview runs (playhead), or are coloured up to the progress. */
void drawMirroredWaveform (juce::Graphics& g, juce::Rectangle<int> area, const std::vector<PeakRecord>& records,
                           juce::Colour colour, juce::Colour toneColour, const PreviewPlayhead* playhead,
                           std::optional<double> progress, double now, double span, float gain);

void drawNoteGrid (juce::Graphics& g, juce::Rectangle<int> area, const NoteStrip& strip);
void drawMiniNotes (juce::Graphics& g, juce::Rectangle<int> area, const NoteStrip& strip, juce::Colour colour,
                    const PreviewPlayhead* playhead, double now);
void drawNoteStripWithProgress (juce::Graphics& g, juce::Rectangle<int> area, const NoteStrip& strip,
                                juce::Colour colour, std::optional<double> progress, const PreviewPlayhead* playhead,
                                double now);

/** Pixels a played note grows by, s seconds after the play head passed it. */
int noteBounce (bool bounces, float velocity, double seconds);
/** A note's colour s seconds after the play head passed it: a short white flash, then the light accent. */
juce::Colour notePlayColour (double seconds, const PreviewPlayhead& playhead, double now, juce::Colour colour);

/** A clip's waveform in the area: drawWaveSegments, with the segments when given and not empty. */
void drawClipWave (juce::Graphics& g, juce::Rectangle<int> area, const WaveDrawing& wave,
                   const std::vector<ClipSegment>* segments, juce::Colour colour);
} // namespace sarnik
