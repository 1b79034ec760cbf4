#pragma once

// The arrangement preview's state on the views: the play button's state and
// status line, the play head, the time texts, the timeline's lane meters and
// shared-channel flags, and the play position of the arrangement standing in
// for a missing master on the master strip. A failed start is told beside the
// play button. Owned by ProjectPlayback; message thread only.

#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Analysis/Music/TempoMap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace sarnik
{
class ArrangementPlayback;
}

namespace sarnik
{
class ArrangementPreviewControls;
class ArrangementView;
class MasterStrip;
class PlayFailurePlacement;

class ArrangementStatus
{
public:
    /** timeTextsChanged: the position and total texts after each change of them. */
    ArrangementStatus (sarnik::ArrangementPlayback& playback, ArrangementPreviewControls& controls,
                       ArrangementView& timeline, MasterStrip& strip, PlayFailurePlacement& failures,
                       std::function<void (const juce::String& position, const juce::String& total)> timeTextsChanged);

    /** The open project's arrangement and tempo, which the texts and the play head are read in. */
    void projectShown (std::shared_ptr<const ProjectDetails> details, const std::string& tempoText, bool tempoVaries,
                       const TempoMap& tempoMap);
    /** A new project: the play head at the start, no status, the times not known yet. */
    void reset();

    /** After each tick of the player. */
    void positionChanged();
    /** After each change of the player's state. */
    void stateChanged();
    /** The time texts and the status line as the player stands. */
    void refresh();

    juce::String text() const { return status; }

private:
    void updatePreviewStrip();
    void showPlayHead (double seconds);

    sarnik::ArrangementPlayback& playback;
    ArrangementPreviewControls& controls;
    ArrangementView& timeline;
    MasterStrip& strip;
    PlayFailurePlacement& failures;
    const std::function<void (const juce::String& position, const juce::String& total)> timeTextsChanged;

    std::shared_ptr<const ProjectDetails> details;
    std::string tempoText;
    bool tempoVaries = false;
    TempoMap tempoMap;
    juce::String status;
    juce::String positionText, totalText;
};
} // namespace sarnik
