#pragma once

// Dragging files out of the window into another program. The window uses the
// system's drag; tests put a recording layer in its place.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class FileDragOut
{
public:
    virtual ~FileDragOut() = default;
    /** Starts the drag of the files from the component; false when none started. The
        system's drag goes on after the call: ended is called once it is over. */
    virtual bool dragFiles (const juce::StringArray& paths, juce::Component& source, std::function<void()> ended) = 0;
};

class SystemFileDragOut : public FileDragOut
{
public:
    bool dragFiles (const juce::StringArray& paths, juce::Component& source, std::function<void()> ended) override
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, &source, std::move (ended));
    }
};

class RecordingFileDragOut : public FileDragOut
{
public:
    struct Drag
    {
        juce::StringArray paths;
        juce::Component* source = nullptr;
    };

    /** Records the drag; it ends at once unless held. */
    bool dragFiles (const juce::StringArray& paths, juce::Component& source, std::function<void()> ended) override
    {
        drags.push_back ({paths, &source});
        if (hold)
            pending = std::move (ended);
        else if (ended)
            ended();
        return true;
    }

    bool hold = false;
    std::function<void()> pending;

    std::vector<Drag> drags;
};
} // namespace sarnik
