// The main content's filter studio tab: the tab view stands behind the tab bar
// and its empty tab offers the library's import.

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
    EXPECT_EQ (studio.emptyText(), "No projects have been read yet.");
    EXPECT_FALSE (studio.dock().isVisible()) << "no dock before a project is read";

    ASSERT_TRUE (studio.addProjectsButton().isVisible());
    studio.addProjectsButton().onClick();
    EXPECT_TRUE (content.libraryView().importDialog().isVisible());
}
} // namespace sarnik
