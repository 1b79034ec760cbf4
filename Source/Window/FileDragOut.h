#pragma once

// Dragging files out of the window into another program. The window uses the
// system's drag; tests put a recording layer in its place.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
/** The file URI of an absolute path, each byte outside the unreserved characters and "/"
    percent-encoded ("/m/My Song.wav" is "file:///m/My%20Song.wav"): the framework hands a
    path to the system's drag as "file://" and the raw path, which a space or a "#" breaks. */
inline juce::String fileUriOf (const juce::String& path)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String uri ("file://");
    for (const auto* at = path.toRawUTF8(); *at != 0; ++at)
    {
        const auto c = (unsigned char)*at;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/')
            uri << juce::String::charToString ((juce::juce_wchar)c);
        else
            uri << "%" << juce::String::charToString (hex[c >> 4]) << juce::String::charToString (hex[c & 15]);
    }
    return uri;
}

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
#if JUCE_LINUX || JUCE_BSD
        // The framework passes a text that already is a URI through as it is.
        juce::StringArray uris;
        for (const auto& path : paths)
            uris.add (fileUriOf (path));
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, &source, std::move (ended));
#else
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (paths, false, &source, std::move (ended));
#endif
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
