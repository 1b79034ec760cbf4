#pragma once

// Plays one clip programme at a time on the note output of the playback
// target, services it every 16 ms on the message thread, notices its end
// and answers what plays and how far it is.

#include "Audio/NoteOutputs.h"

#include <juce_events/juce_events.h>

#include <optional>

namespace sarnik
{

class ClipPlayer final : public juce::Timer
{
public:
    using Clock = std::function<std::int32_t()>;
    ClipPlayer (AudioSetup* setup, PlaybackTarget& target, Clock clock = {});
    ~ClipPlayer() override;

    std::function<void()> onStateChanged;
    std::function<void()> onTick;
    std::function<void()> onWillPlay;

    void play (ClipProgrammePtr programme, std::int64_t itemKey, double startSeconds, bool loop);
    void stop();
    juce::String outputError();
    void clearError();
    void releaseOutput();
    std::int64_t playingItem() const noexcept { return item; }
    std::optional<double> progress() const;
    std::optional<double> duration() const;

    /** The output made for the target; null until first needed. */
    PlaybackOutput* output() const noexcept { return out.get(); }
    /** Builds the output; tests hand a clock to the MIDI output through it. */
    std::function<std::unique_ptr<PlaybackOutput>()> makeOutput;

    void timerCallback() override;

private:
    void ensureOutput();

    AudioSetup* audioSetup;
    PlaybackTarget& playbackTarget;
    std::unique_ptr<PlaybackOutput> out;
    juce::String error;
    bool tried = false;
    std::int64_t item = 0;
    std::int32_t startStamp = 0;
    double length = 0.0;
    double loopLength = 0.0;
    double startPosition = 0.0;
    bool looping = false;
    Clock clock;
};

} // namespace sarnik
