/*
 * Turns play, stop and timer ticks into calls on one lazily built output. play() makes sure the
 * output exists and is open, starts the programme, stamps the clock and starts the timer. Each
 * tick then services the output until it reports that it no longer plays. A non-zero item is what
 * marks a clip as playing, so progress(), duration() and the state callbacks depend on it.
 */
#include "Audio/ClipPlayer.h"

#include <cmath>

namespace sarnik
{

ClipPlayer::ClipPlayer (AudioSetup* setup, PlaybackTarget& target, Clock c)
    : audioSetup (setup), playbackTarget (target), clock (std::move (c))
{
    if (! clock)
        clock = [] { return (std::int32_t) juce::Time::getMillisecondCounter(); };
}

ClipPlayer::~ClipPlayer()
{
    // The output is stopped directly instead of through stop(), so onStateChanged is not called
    // during destruction.
    stopTimer();
    if (out != nullptr)
        out->stop();
    out.reset();
}

void ClipPlayer::ensureOutput()
{
    // One attempt is remembered, whether it worked or failed, so a failing device is not reopened
    // on each play. clearError() allows another open of the same output; releaseOutput() also
    // drops it, and only then is a changed target looked at again.
    if (tried)
        return;
    tried = true;
    if (out == nullptr)
    {
        if (makeOutput)
            out = makeOutput();
        else if (playbackTarget.target() == 1)
            out = std::make_unique<MidiDeviceOutput> (playbackTarget.resolveMidiDevice(), audioSetup,
                                                      playbackTarget.ports());
        else if (audioSetup == nullptr)
        {
            error = "No audio setup was handed to the player";
            return;
        }
        else
            out = std::make_unique<SynthOutput> (*audioSetup);
    }
    error = out != nullptr ? out->open() : juce::String ("No audio setup was handed to the player");
}

juce::String ClipPlayer::outputError()
{
    ensureOutput();
    return error;
}

void ClipPlayer::clearError()
{
    tried = false;
    error.clear();
}

void ClipPlayer::releaseOutput()
{
    // Stopping comes first, so that onStateChanged still runs with the output in place.
    stop();
    out.reset();
    tried = false;
    error.clear();
}

void ClipPlayer::play (ClipProgrammePtr programme, std::int64_t itemKey, double start, bool loop)
{
    ensureOutput();
    if (error.isNotEmpty() || programme == nullptr || out == nullptr)
        return;
    if (onWillPlay)
        onWillPlay();
    length = programme->length;
    loopLength = programme->loopLength;
    // A looped start is folded into the loop: with a loop of 4 s, a start at 9 s becomes 1 s.
    if (loop && loopLength > 0)
        start = std::fmod (start, loopLength);
    out->play (programme, start, loop);
    // The key must not be 0, because 0 stands for nothing playing.
    item = itemKey;
    startStamp = clock();
    startPosition = start;
    looping = loopLength > 0 && loop;
    startTimer (16);
    if (onStateChanged)
        onStateChanged();
}

void ClipPlayer::stop()
{
    stopTimer();
    if (out != nullptr)
        out->stop();
    if (item != 0)
    {
        // The state is cleared before the callback, so a handler that asks playingItem() or
        // progress() already sees the stopped player.
        item = 0;
        length = 0;
        looping = false;
        if (onStateChanged)
            onStateChanged();
    }
}

void ClipPlayer::timerCallback()
{
    if (out != nullptr && out->errorCode() != 0)
        juce::Logger::writeToLog ("Audio output | error " + juce::String (out->errorCode()));
    if (out != nullptr)
        out->service();
    if (out != nullptr && out->isPlaying())
    {
        if (onTick)
            onTick();
        return;
    }
    stopTimer();
    if (item != 0)
    {
        if (out != nullptr)
            out->stop();
        item = 0;
        length = 0;
        looping = false;
        if (onStateChanged)
            onStateChanged();
    }
}

std::optional<double> ClipPlayer::progress() const
{
    if (item == 0 || ! (length > 0))
        return std::nullopt;
    const double elapsed = (double) (std::int32_t) (clock() - startStamp) / 1000.0;
    // With a 4 s loop started at 3 s, 2 s of elapsed time gives 5 mod 4 = 1 s, so progress is
    // 0.25. Without looping the value is held at 1 once the end is passed.
    if (looping)
        return std::fmod (elapsed + startPosition, loopLength) / loopLength;
    const double d = loopLength > 0 ? loopLength : length;
    return juce::jlimit (0.0, 1.0, (elapsed + startPosition) / d);
}

std::optional<double> ClipPlayer::duration() const
{
    if (item == 0 || ! (length > 0))
        return std::nullopt;
    return loopLength > 0 ? loopLength : length;
}

} // namespace sarnik
