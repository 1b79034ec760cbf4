#pragma once

// Where the window says why a press of Play played nothing: the note beside the
// pressed control (or the button a view draws), else where the mouse last
// pressed in the window's content. Owned by ProjectPlayback; message thread only.

#include "App/Playback/PlayFailure.h"
#include "UI/Controls/PlayFailureNote.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sarnik
{
class PlayFailurePlacement
{
public:
    /** The note becomes a child of the anchor and stays inside it. */
    explicit PlayFailurePlacement (juce::Component& anchor);

    /** Says why nothing plays beside the control (or the area of it that is the pressed button, in
        its coordinates), else where the mouse last pressed. An empty reason shows nothing. */
    void report (const juce::String& reason, juce::Component* pressed = nullptr, juce::Rectangle<int> area = {});
    /** The reporter of a press on a control, or on the button a view draws at the area. */
    PlayFailureReporter reporterBeside (juce::Component& control, juce::Rectangle<int> area = {});
    /** The reporter of a mouse press in a view that draws its own buttons: where it pressed. */
    PlayFailureReporter reporterAtPress (juce::Component& view);

    /** The note points at a control that went (another page, no project). */
    void dismiss() { failureNote.dismiss(); }
    PlayFailureNote& note() { return failureNote; }

private:
    juce::Component& anchor;
    PlayFailureNote failureNote;
    // Reporters held by players after this object went do nothing.
    std::shared_ptr<int> alive = std::make_shared<int> (0);
};
} // namespace sarnik
