/*
 * Carries what the arrangement player reports to the play button, the time texts, the timeline and
 * the master strip. projectShown only stores the arrangement and tempo by which seconds become
 * ticks and texts; the views change with the next call of the other methods. Player ticks come in
 * through positionChanged and state changes through stateChanged, and both update the master strip
 * first and end in refresh. The last texts sent are remembered, so listeners hear only of real
 * changes.
 */
#include "Window/ArrangementStatus.h"

#include "App/Playback/ArrangementCommands.h"
#include "App/Playback/Players.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "UI/Views/ProjectDetail/ArrangementPreviewControls.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"
#include "UI/Views/ProjectDetail/MasterStrip.h"
#include "Window/PlayFailurePlacement.h"

#include <algorithm>

namespace sarnik
{
ArrangementStatus::ArrangementStatus (sarnik::ArrangementPlayback& player, ArrangementPreviewControls& previewControls,
                                      ArrangementView& arrangementTimeline, MasterStrip& masterStrip,
                                      PlayFailurePlacement& failurePlacement,
                                      std::function<void (const juce::String&, const juce::String&)> timeTexts)
    : playback (player), controls (previewControls), timeline (arrangementTimeline), strip (masterStrip),
      failures (failurePlacement), timeTextsChanged (std::move (timeTexts))
{
}

void ArrangementStatus::projectShown (std::shared_ptr<const ProjectDetails> shown, const std::string& tempo,
                                      bool varies, const TempoMap& map)
{
    details = std::move (shown);
    tempoText = tempo;
    tempoVaries = varies;
    tempoMap = map;
}

void ArrangementStatus::reset()
{
    controls.setPlayPosition (0, false);
    controls.playButton().setState (0);
    controls.playButton().setStatus ({});
    // The dash is a text refresh does not build for a project without times, which gives empty
    // texts. The next refresh therefore sees a difference and sends the texts even when both are
    // empty.
    positionText = totalText = "-";
}

void ArrangementStatus::showPlayHead (double seconds)
{
    // When the seconds cannot be turned into ticks, the play head stays where it was.
    if (const auto ticks = arrangementTicksAt (seconds, tempoText, tempoMap))
        controls.setPlayPosition (*ticks, true);
}

void ArrangementStatus::positionChanged()
{
    updatePreviewStrip();
    auto [levels, peaks] = playback.trackMeters();
    timeline.setLaneMeters (std::move (levels), std::move (peaks));
    showPlayHead (playback.position());
    refresh();
}

void ArrangementStatus::stateChanged()
{
    updatePreviewStrip();
    const auto state = playback.state();
    // The button takes 2 for playing, 1 for preparing and 0 for everything else.
    controls.playButton().setState (state == sarnik::ArrangementPlayback::Playing     ? 2
                                    : state == sarnik::ArrangementPlayback::Preparing ? 1
                                                                                          : 0);
    if (state == sarnik::ArrangementPlayback::Idle)
    {
        // An idle player keeps the place where playing would go on. Zero or less puts the play
        // head back as reset does; a later place is converted like a running position.
        if (playback.storedPosition() <= 0.0)
            controls.setPlayPosition (0, false);
        else
            showPlayHead (playback.storedPosition());
        // A reason is passed on only when the player has come to rest, and the message is tied to
        // the play button.
        if (playback.reason().isNotEmpty())
        {
            juce::Logger::writeToLog ("Arrangement | not playable | " + playback.reason());
            failures.report (playback.reason(), &controls.playButton());
        }
    }
    if (state == sarnik::ArrangementPlayback::Playing)
    {
        auto [levels, peaks] = playback.trackMeters();
        timeline.setLaneMeters (std::move (levels), std::move (peaks));
    }
    else
        timeline.setLaneMeters ({}, {});
    const auto sharing = playback.tracksSharingChannel();
    // Every lane in the list is set, not just the sharing ones, so a flag from an earlier state is
    // overwritten.
    for (size_t i = 0; i < sharing.size(); ++i)
        timeline.setLaneFlag ((int) i, sharing[i]);
    timeline.repaint();
    refresh();
}

void ArrangementStatus::refresh()
{
    juce::String position, total;
    // Without a project or a fixed tempo both texts stay empty; without a known end only the total
    // does.
    if (details != nullptr && details->arrangement.fixedTempo)
    {
        if (details->arrangement.hasEnd)
            total = formatPlayTime (arrangementSecondsAt (details->arrangement.endTick, tempoText, tempoMap));
        position = formatPlayTime (playback.state() != sarnik::ArrangementPlayback::Idle ? playback.position()
                                                                                         : playback.storedPosition());
    }
    // refresh runs on each player tick, but the texts usually stay equal between ticks, so the
    // views and the callback are spared the repeats.
    if (position != positionText || total != totalText)
    {
        controls.setTimeTexts (position, total);
        if (timeTextsChanged)
            timeTextsChanged (position, total);
    }
    positionText = position;
    totalText = total;
    // The status line is built anew on every call, even when the time texts have not changed.
    status = arrangementStatusText (playback, {tempoVaries, tempoMap.isValid()});
    controls.playButton().setStatus (status);
}

void ArrangementStatus::updatePreviewStrip()
{
    // The strip is left alone unless it is showing the arrangement preview, so this does not
    // disturb its other states.
    if (strip.state() != MasterState::arrangementPreview || details == nullptr)
        return;
    const auto state = playback.state();
    std::optional<double> fraction;
    const auto picture = strip.previewWaveform();
    // A missing picture counts as length 0, and the test below then keeps the division from
    // running.
    const auto length = picture != nullptr ? picture->endTick : 0;
    if (state == sarnik::ArrangementPlayback::Playing && length > 0)
    {
        const double seconds = playback.position();
        std::optional<double> ticks;
        // A valid tempo map goes before the single project tempo, as it follows tempo changes.
        // With 960 ticks to a beat, beat 8 is tick 7680; in a picture ending at tick 30720 that
        // gives the fraction 0.25.
        if (tempoMap.isValid())
            ticks = tempoMap.beatsAt (seconds) * 960.0;
        else if (const auto t = secondsToTicks (seconds, projectTempoOrDefault (tempoText)); t.known)
            ticks = t.value;
        if (ticks)
            fraction = std::clamp (*ticks / (double) length, 0.0, 1.0);
    }
    // While preparing or stopped the fraction is none, so the strip gets no play position.
    strip.setPlayState (state == sarnik::ArrangementPlayback::Playing, state == sarnik::ArrangementPlayback::Preparing,
                        fraction, {});
}
} // namespace sarnik
