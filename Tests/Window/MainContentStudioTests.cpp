// The main content's filter studio tab: the tab view stands behind the tab bar,
// loads when first shown, and its empty tab leads to the library's import.

#include "Core/Database/LibraryStore.h"
#include "Support/TestSupport.h"
#include "Window/MainContent.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (MainContentStudio, TheStudioTabShowsTheStudioViewAndItsEmptyTabImports)
{
    test::TempFolder folder;
    const auto data = folder.file ("data");
    LibraryStore store {data};
    RecordingPlatformShell shell {data};
    MainContent content (store, shell, false);
    content.setSize (1100, 700);

    auto& studio = content.filterStudio();
    EXPECT_FALSE (studio.isVisible());
    content.mainTabs().setCurrentTab (1);
    EXPECT_TRUE (studio.isVisible());
    EXPECT_FALSE (content.libraryView().isVisible());
    EXPECT_EQ (studio.getWidth(), 1100);
    EXPECT_GE (studio.loadingSince(), 0.0) << "the first showing loads the studio's data";
    EXPECT_FALSE (studio.dock().isVisible()) << "no dock while loading";
    EXPECT_FALSE (studio.addProjectsButton().isVisible());

    // The empty tab's button leads to the library's import.
    ASSERT_TRUE (studio.onAddProjects != nullptr);
    studio.onAddProjects();
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (content.libraryView().importDialog().isVisible());
}
} // namespace sarnik
