#pragma once

// The filter studio tab wired to its controller: the controller drives the
// tab's view through the studio's view surface, and each event of the view
// reaches the controller's handler of it. The snapshot is loaded when the tab
// is first shown and again after the library changed.

#include <memory>

namespace sarnik
{
class FilterStudioController;
class MainContent;

class StudioWiring
{
public:
    explicit StudioWiring (MainContent& content);
    /** The controller drives no view any more. */
    ~StudioWiring();

    /** The studio tab was shown: loads the snapshot unless one is shown or loading. */
    void tabShown();
    /** The library's projects changed: the next showing loads again. */
    void libraryChanged();
    /** The busy timer's step: the similar items and waveforms that have arrived. */
    void collect();
    bool awaitingResults() const;
    FilterStudioController& controller() { return *studio; }

private:
    class Shell;

    void connectSearch();
    void connectPanel();
    void connectToolbar();
    void connectTiles();
    void connectDock();

    MainContent& content;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<FilterStudioController> studio;
};
} // namespace sarnik
