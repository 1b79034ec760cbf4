#pragma once

// The commands with which the project view plays what it shows, headless: a
// clip's notes through the clip player and a sample's audio through the
// sample player, one of them at a time. They decide what stops before what
// starts, how a clip's notes are found and voiced, what is logged, and what
// the views are told after every change of the sample player.

#include "App/Playback/PlayFailure.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Audio/ClipPlayer.h"
#include "Audio/SamplePlayer.h"
#include "Core/Database/SarnikDatabase.h"

#include <functional>
#include <map>
#include <optional>

namespace sarnik
{

/** Where a sample's audio lies, as openProjectMedia takes it. */
struct SampleSource
{
    juce::File projectFile;
    std::string entryPath;
    bool plainFile = false;
};

/** A play range in fractions of the sample's length. */
struct SampleRange
{
    double start = 0.0;
    double end = 1.0;
};

/** The mode of the clips view's instrument picker. */
enum class ClipPickerMode : std::int32_t
{
    automatic = 0,
    drums = 1,
    chosen = 2
};

/** What the views are told after a change of the sample player. */
struct SamplePreviewState
{
    bool loading = false;
    juce::String currentKey;
    /** The current row's status: the text of the player's notice. */
    juce::String currentStatus;
    juce::String failedKey;
    juce::String failedStatus;
    std::optional<double> progress, duration;
    /** The current key read as an arrangement item id, 0 when it is none. */
    std::int64_t playingItem = 0;
};

/** The lines about notes of a played clip that cannot sound as stored, empty when there are none. */
juce::String clipPlaybackNotes (const sarnik::ClipProgramme& programme, std::int32_t noteParts);

class ClipSampleCommands
{
public:
    ClipSampleCommands (sarnik::ClipPlayer& clips, sarnik::SamplePlayer& samples);

    std::function<void()> stopClipPluginPreview;
    /** The scene, arrangement and master previews. */
    std::function<void()> stopPreviews;
    /** The clip's notice for the programme it plays and its count of note parts. */
    std::function<void (std::int64_t clipId, const sarnik::ClipProgramme&, std::int32_t noteParts)>
        setPlaybackNotice;
    std::function<void (const SamplePreviewState&)> showSamplePreview;
    /** A clip or sample that could not start: the player's reason, at every press. A call that
        names the pressed control reports there instead. */
    PlayFailureReporter reportPlayFailure;
    /** The filter studio: whether it holds a programme of its own for this clip, its selected
        clip, and playing that again. A playing studio clip restarts there, with the studio's voicing. */
    std::function<bool (std::int64_t clipId)> studioHoldsClip;
    std::function<void()> playStudioClip;

    /** The open project: its details, tempo text, sample sources and a reader of its library. */
    const ProjectDetails* details = nullptr;
    std::string tempoText;
    std::map<juce::String, SampleSource> sampleSources;
    SarnikDatabase* database = nullptr;
    ClipPickerMode pickerMode = ClipPickerMode::automatic;
    std::int32_t pickerProgram = 0;

    void toggleClipPlayback (std::int64_t clipId, const PlayFailureReporter& pressed = {});
    void playClip (std::int64_t clipId, double startFraction, const PlayFailureReporter& pressed = {});
    sarnik::TrackInstrument clipInstrumentChoice (const juce::String& clipName,
                                                       const juce::String& trackName) const;
    void restartClipPlayback();
    void toggleSamplePlayback (const juce::String& key, std::optional<SampleRange> range = {},
                               const PlayFailureReporter& pressed = {});
    void playSampleRange (const juce::String& key, double position, std::optional<SampleRange> range = {},
                          const PlayFailureReporter& pressed = {});
    /** The sample player's change callback. */
    SamplePreviewState updateSamplePreview();

    static constexpr std::int64_t maxPlayNotes = 200000;

private:
    void playSample (const juce::String& key, const SampleSource& source, double startFraction, bool loop,
                     SampleRange range, const PlayFailureReporter& pressed);
    void reportFailure (const PlayFailureReporter& pressed, const juce::String& reason) const;

    sarnik::ClipPlayer& clips;
    sarnik::SamplePlayer& samples;
    SampleRange playingRange;
};

} // namespace sarnik
