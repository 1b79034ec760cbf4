#pragma once

// Audio sections whose length on the timeline differs from the length of audio
// they play, rendered at the project tempo into WAV files of their own in the
// export's "Samples" folder, so the target workstation needs no stretching.
// The core renders no audio itself: the caller hands in the renderer (the
// playback engine's audio track render). Runs on the export thread, one section
// at a time, each in a render folder that exists only while it renders.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/Runs/ExportSamples.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

/** What the renderer did with one timeline. */
struct SectionRenderOutcome
{
    /** Files written. */
    std::int32_t written = 0;
    /** Why the render stopped; empty when it ran through. */
    juce::String error;
    /** Problems that did not stop it. */
    std::vector<juce::String> messages;
};

/** Renders each audio track of the timeline into folder / "Audio tracks" /
    (track name) ".wav" at 48 kHz, stereo, 32 bits, stretched to the timeline's
    tempo, reading sources relative to projectFile; asks shouldCancel as it goes. */
using StretchedSectionRenderer = std::function<SectionRenderOutcome (
    const ExportTimeline& timeline, const juce::File& folder, const std::string& projectFile,
    const std::function<bool()>& shouldCancel)>;

struct StretchRenderResult
{
    bool cancelled = false;
    std::int32_t rendered = 0;
};

/** The section plays a stretch of its file that differs from its time on the
    timeline by more than 1e-9 seconds. Without a positive finite tempo nothing is. */
bool isStretchedSection (const ExportAudioSection& section, double tempo);

/** A timeline of one track "stretched" whose only section is the given one moved
    to beat 0 and enabled, with the source's tempo and time signature. */
ExportTimeline stretchedSectionTimeline (const ExportTimeline& timeline, const ExportAudioSection& section);

/** Replaces every stretched section by an unstretched one that plays its
    rendered file, "NAME stretched.wav" in the samples folder. A section that
    cannot be rendered is left out with the renderer's error, its first message,
    or "Stretched audio could not be rendered". Copies in the samples folder that
    only rendered sections played are deleted afterwards. On a cancel the track
    being worked on keeps its old list and the result says cancelled. origins
    (may be null) learns the file each rendered file was made from. */
StretchRenderResult renderStretchedAudio (ExportTimeline& timeline, const juce::File& exportFolder,
                                          const std::string& projectFile, const std::function<bool()>& shouldCancel,
                                          const ExportStepProgress& progress, const StretchedSectionRenderer& renderer,
                                          ExportSampleOrigins* origins = nullptr);

} // namespace sarnik
