#pragma once

// The master strip of the project view: a round play button, the waveform of
// the project's master file with its play progress and a badge, and the
// button to choose a master file. Without a master file but with a playable
// arrangement it stands in for the arrangement preview and draws the small
// arrangement picture instead of the waveform. A pure view: the main content
// pushes the master, the picture and the play state in.

#include "App/Playback/MasterPlayback.h"
#include "App/ProjectDetail/Pictures.h"
#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace sarnik
{

struct MasterInfo
{
    MasterState state = MasterState::noLookup;
    /** The first tooltip line: the master file, or a sentence about the search. */
    juce::String name;
    /** The master file's waveform; empty when none. */
    std::vector<PeakRecord> peaks;
    /** Shown instead of the waveform while there are no peaks. */
    juce::String note;
};

class MasterStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    class PlayButton : public juce::Button
    {
    public:
        PlayButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        bool playing = false;
        bool loading = false;
    };

    MasterStrip();

    void setMaster (MasterInfo info);
    /** The arrangement preview's picture; none after a failed load. */
    void setWaveform (std::shared_ptr<const MiniArrangementView> picture);
    /** progress: the played fraction 0..1, none when unknown. */
    void setPlayState (bool playing, bool loading, std::optional<double> progress, const juce::String& detail);

    /** The preview's picture in state 3 when it has a length, else null: a seek is the
        fraction times its length. */
    std::shared_ptr<const MiniArrangementView> previewWaveform() const;
    bool hasPlayableWaveform() const { return state() == MasterState::found || state() == MasterState::arrangementPreview; }
    MasterState state() const { return info.state; }
    const MasterInfo& master() const { return info; }
    std::optional<double> playProgress() const { return progress; }

    std::function<void()> onPlay;
    std::function<void()> onChoose;
    /** A press in the waveform, at a fraction 0..1. */
    std::function<void (double)> onSeek;

    PlayButton& playButton() { return play; }
    SarnikButton& chooseButton() { return choose; }
    juce::Rectangle<int> waveArea() const { return wave; }
    /** The mouse x over the wave area, -1 when not over it. */
    int hoverPosition() const { return hoverX; }

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refreshTooltip();
    void refreshPlayTitle();
    bool seekable() const;
    void paintProgress (juce::Graphics& g);
    void paintBadge (juce::Graphics& g);

    PlayButton play;
    SarnikButton choose;
    MasterInfo info;
    std::shared_ptr<const MiniArrangementView> picture;
    juce::String detail;
    std::optional<double> progress;
    juce::Rectangle<int> wave;
    int hoverX = -1;
};

} // namespace sarnik
