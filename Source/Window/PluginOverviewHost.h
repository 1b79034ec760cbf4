#pragma once

// What the plugin overview reaches around it: the open project's detail view and
// state, the library's data folder, and the counts and the studio it tells after a
// check. The main content implements it, so the overview includes neither the
// content nor the project host, which both use the overview.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
class FilterStudioController;
class ProjectDetailView;

class PluginOverviewHost
{
public:
    virtual ~PluginOverviewHost() = default;

    /** The detail view whose plugins tab, head and clips the overview fills. */
    virtual ProjectDetailView& projectDetailView() = 0;
    /** The open project's data is shown in the detail view, not only its name. */
    virtual bool isProjectLoaded() = 0;
    /** The library view shows its detail area, not the project table. */
    virtual bool isDetailVisible() = 0;
    /** Whether the latest count knows the open project's plugins; true before any count. */
    virtual bool openProjectPluginDataKnown() = 0;
    /** The library's data folder, which holds the plugin tables a check reads. */
    virtual juce::File dataFolder() = 0;
    /** After a finished check: the library's plugin counts follow the new list. */
    virtual void recountLibraryPlugins() = 0;
    /** The filter studio's controller; none before it is made and once it has gone. */
    virtual FilterStudioController* studioController() = 0;
    /** Where the overview's notices open. */
    virtual juce::Component& noticeAnchor() = 0;
};
} // namespace sarnik
