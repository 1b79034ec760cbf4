#pragma once

// The filter studio tab wired to its controller: the controller drives the
// tab's view through the studio's view surface, and each event of the view
// reaches the controller's handler of it. The snapshot is loaded when the tab
// is first shown and again after the library changed; while the controller
// awaits similar items or waveforms, a 10 ms tick collects them.

#include <juce_events/juce_events.h>

#include <memory>

namespace sarnik
{
struct StudioPlaceView;
}

namespace sarnik
{
class FilterStudioController;
class StudioWiringHost;

class StudioWiring : private juce::Timer
{
public:
    explicit StudioWiring (StudioWiringHost& content);
    /** The controller drives no view any more. */
    ~StudioWiring();

    /** The studio tab was shown: loads the snapshot unless one is shown or loading. */
    void tabShown();
    /** The library's projects changed: the next showing loads again. */
    void libraryChanged();
    /** Starts the tick when the controller awaits results. */
    void kick();
    FilterStudioController& controller() { return *studio; }
    /** A place chosen in the dock: the project opens in the library at that place. */
    void openStudioPlace (const StudioPlaceView& place);

private:
    class Shell;

    void timerCallback() override;
    /** The handler, then a look whether it started requests. */
    template <typename Handler>
    auto kicking (Handler handler);

    void connectSearch();
    void connectPanel();
    void connectToolbar();
    void connectTiles();
    void connectDock();
    void connectPlaces();
    /** After the place's project is shown: its tab, the clip and the other occurrences, or the notice. */
    void showStudioPlace (const StudioPlaceView& place);
    /** The grips of tiles, dock and similar list drag files out; the similar list plays its clips. */
    void connectFiles();

    StudioWiringHost& content;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<FilterStudioController> studio;
    /** Gone with the wiring, so that a step waiting for a project's load finds nothing to call. */
    std::shared_ptr<int> living = std::make_shared<int> (0);
};
} // namespace sarnik
