#pragma once

// The arrangement tab's preview controls on top of the timeline: the play
// button in the corner above the lane names, and the preview's play head with
// its trail, drawn over the timeline and paging it along. Both are children
// of the arrangement view; the view itself knows nothing of the preview.

#include "App/ProjectView/PreviewControls.h"
#include "UI/Views/ProjectDetail/ArrangementView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{

class ArrangementPlayButton : public juce::Button
{
public:
    ArrangementPlayButton();

    /** 0 idle, 1 preparing (not clickable), 2 playing. */
    void setState (int state);
    /** Extra tooltip lines: the reason of a refusal, or the clips that cannot play exactly. */
    void setStatus (const juce::String& text);
    int state() const { return model.state(); }

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    ArrangementPlayButtonState model;
};

class ArrangementPreviewControls : private juce::ComponentListener
{
public:
    explicit ArrangementPreviewControls (ArrangementView& view);
    ~ArrangementPreviewControls() override;

    /** The play button was clicked. */
    std::function<void()> onPlayClicked;

    /** The preview's position in ticks; inactive removes the play head. Pages the
        timeline when the head leaves it, unless the user scrolled a moment ago. */
    void setPlayPosition (std::int64_t ticks, bool active);
    /** A user scroll: the play head is not followed for four seconds. */
    void holdFollow();
    /** The play time and the arrangement's length beside the button; empty texts hide them. */
    void setTimeTexts (const juce::String& position, const juce::String& total);
    juce::String timeText() const { return times; }

    ArrangementPlayButton& playButton() { return button; }
    const PreviewPosition& position() const { return preview; }
    /** The play head's x in the view, none when it is not drawn. */
    std::optional<int> headX() const;

private:
    class Head;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void place();

    ArrangementView& view;
    ArrangementPlayButton button;
    juce::String times;
    std::unique_ptr<Head> head;
    PreviewPosition preview;
};

} // namespace sarnik
