#pragma once

// The project open in the detail view as the exports reach it: they read its view,
// players and uid through this, not through the host that opens it.

#include <juce_core/juce_core.h>

namespace sarnik
{
class ProjectDetailView;
class ProjectPlayback;

class OpenProject
{
public:
    virtual ~OpenProject() = default;

    virtual ProjectDetailView& view() = 0;
    virtual ProjectPlayback& playback() = 0;
    /** The players; none before they are made. */
    virtual ProjectPlayback* playbackIfMade() = 0;
    virtual const juce::String& openProjectUid() const = 0;
    /** The open project's data is shown, not only its name. */
    virtual bool isProjectLoaded() const = 0;
};
} // namespace sarnik
