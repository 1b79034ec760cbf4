#pragma once

// Dragging files out of the window into another program. The window uses the
// system's drag; tests put a recording layer in its place.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace sarnik
{
class FileDragOut
{
public:
    virtual ~FileDragOut() = default;
    /** Starts the drag of the files from the component; false when none started. */
    virtual bool dragFiles (const juce::StringArray& paths, juce::Component& source) = 0;
};

class SystemFileDragOut : public FileDragOut
{
public:
    bool dragFiles (const juce::StringArray& paths, juce::Component& source) override
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, &source);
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

    bool dragFiles (const juce::StringArray& paths, juce::Component& source) override
    {
        drags.push_back ({paths, &source});
        return true;
    }

    std::vector<Drag> drags;
};
} // namespace sarnik
