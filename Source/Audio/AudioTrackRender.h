#pragma once

// The audio tracks of an export timeline rendered into WAV files, one per
// track: every audio section read from its sample file, converted to 48 kHz,
// stretched where its length on the timeline differs from its length in the
// file, and summed into a stereo track from the timeline's start to the end
// of its latest section. Runs on the caller's thread, block by block, asking
// the caller whether to stop.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/Runs/StretchedAudio.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace sarnik
{

struct AudioTrackExportResult
{
    std::int32_t written = 0;
    /** Empty on success, else why the render stopped. */
    juce::String error;
    /** Problems that did not stop it: the track name, ": " and the problem. */
    std::vector<juce::String> notes;
};

constexpr double audioTrackRenderRate = 48000.0;
/** The longest track a render writes: a corrupt section end must not fill the disk with silence. */
constexpr double maxAudioTrackSeconds = 6.0 * 3600.0;

AudioTrackExportResult exportAudioTrackWav (const sarnik::ExportTimeline& timeline, const juce::File& targetFolder,
                                            const std::string& projectFile,
                                            const std::function<bool()>& shouldCancel = nullptr,
                                            const std::function<void (double)>& progress = nullptr);

/** exportAudioTrackWav as the exports take their renderer: the core renders no audio itself. */
StretchedSectionRenderer audioTrackRenderer();

} // namespace sarnik
