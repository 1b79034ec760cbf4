#pragma once

// What a view that plays plugin previews is told: the status, play position
// and length of the preview of one of its items. Items are track ids, or -1
// for the plugin's own demo preview.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace sarnik
{

class PreviewDisplay
{
public:
    virtual ~PreviewDisplay() = default;

    /** Busy with a text: preparing. Busy without: playing. Not busy without a
        text: ended (a stop the view asked for is not reported). Not busy with a
        text: failed, the text says why. */
    virtual void previewStatus (std::int64_t itemKey, const juce::String& text, bool busy) = 0;

    /** 0 at the start, 1 at the end of the once or loop length; above 1 while a
        release tail plays. */
    virtual void previewProgress (std::int64_t itemKey, double fraction) = 0;

    /** The length of the preview just started (loop length when looping). */
    virtual void previewLength (std::int64_t itemKey, double seconds) {}

    /** What the sound is other than the project's (the plugin's own defaults for a track that
        kept no state), to stand beside the item while it plays and after; empty: nothing. */
    virtual void previewNote (std::int64_t itemKey, const juce::String& text) {}
};

} // namespace sarnik
