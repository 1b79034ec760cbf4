#pragma once

// What every part of the main content reaches: the library, its controller, the
// main views and the component they open on. Each part's own host adds what only
// that part needs; the main content implements them all, so that no part includes
// the content that owns it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace sarnik
{
class LibraryStore;
class LibraryTabController;
class LibraryView;
class MainContentController;
class ProjectDetailView;
class SarnikTabBar;
class StoreLibraryPort;

class MainContentShared
{
public:
    virtual ~MainContentShared() = default;

    virtual LibraryStore& libraryStore() = 0;
    virtual StoreLibraryPort& libraryPort() = 0;
    virtual MainContentController& logic() = 0;
    virtual LibraryTabController& libraryTab() = 0;
    virtual LibraryView& libraryView() = 0;
    virtual SarnikTabBar& mainTabs() = 0;
    /** The open project's detail view. */
    virtual ProjectDetailView& projectDetailView() = 0;
    /** The main content itself: where dialogs, menus and notices open. */
    virtual juce::Component& contentComponent() = 0;
};
} // namespace sarnik
