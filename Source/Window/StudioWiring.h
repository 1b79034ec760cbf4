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
class FilterStudioController;
class MainContent;

class StudioWiring : private juce::Timer
{
public:
    explicit StudioWiring (MainContent& content);
    /** The controller drives no view any more. */
    ~StudioWiring();

    /** The studio tab was shown: loads the snapshot unless one is shown or loading. */
    void tabShown();
    /** The library's projects changed: the next showing loads again. */
    void libraryChanged();
    /** Starts the tick when the controller awaits results. */
    void kick();
    FilterStudioController& controller() { return *studio; }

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
    /** The grips of tiles, dock and similar list drag files out; the similar list plays its clips. */
    void connectFiles();

    MainContent& content;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<FilterStudioController> studio;
};
} // namespace sarnik
