// The script of the product tour: eleven steps in their order, each with its
// scene and target; the first lists the workstations with three bullets, and the
// table's top is header and three rows, cut to a low table.

#include "App/Tour/ProductTour.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (ProductTour, ElevenStepsWithTheirScenesAndTargets)
{
    const auto steps = productTourSteps();
    // One row for each step, in the order shown. The note column says just whether a note exists;
    // the wording is checked below for the fourth step alone.
    const struct
    {
        const char* title;
        TourScene scene;
        TourTarget target;
        bool note;
    } expected[] = {
        {"Your old projects are full of ideas", TourScene::libraryExample, TourTarget::none, false},
        {"Start here: add your projects", TourScene::libraryExample, TourTarget::addProjectsButton, true},
        {"Your project library", TourScene::libraryExample, TourTarget::projectTableTop, true},
        {"Find anything", TourScene::libraryExample, TourTarget::librarySearchField, true},
        {"Inside a project", TourScene::exampleProject, TourTarget::projectDetailTabs, false},
        {"Take a project to another DAW", TourScene::libraryExample, TourTarget::exportButton, true},
        {"Filter studio", TourScene::studioExample, TourTarget::studioFilterPanel, false},
        {"Listen, then drag it out", TourScene::studioExampleSelected, TourTarget::studioDock, false},
        // No example figures or plugins: the studio's examples stay while the card points at the tab.
        {"Your Music DNA", TourScene::studioExample, TourTarget::musicDnaTab, true},
        {"Your plugins", TourScene::studioExample, TourTarget::pluginsTab, true},
        {"Settings", TourScene::studioExample, TourTarget::settingsButton, true},
    };
    // An assertion that stops the test, because the loop indexes the expected table by the number
    // of steps and would run past its end if there were more.
    ASSERT_EQ (steps.size(), std::size (expected));
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        EXPECT_EQ (steps[i].title, expected[i].title) << i + 1;
        // Many neighbouring steps share a scene and differ in the target, so the card moves while
        // the picture behind it stays.
        EXPECT_EQ (steps[i].scene, expected[i].scene) << expected[i].title;
        EXPECT_EQ (steps[i].target, expected[i].target) << expected[i].title;
        EXPECT_EQ (steps[i].note.isNotEmpty(), expected[i].note) << expected[i].title;
        EXPECT_TRUE (steps[i].body.isNotEmpty()) << expected[i].title;
        // The workstation list and the bullets belong to the first step; a later step with either
        // of them fails here.
        EXPECT_EQ (steps[i].showDawList, i == 0) << expected[i].title;
        EXPECT_EQ (steps[i].bullets.empty(), i != 0) << expected[i].title;
    }
    // Stops the test on a wrong count, since the next lines index the bullets. Each bullet is a
    // pair: a short lead word, then the text that follows it.
    ASSERT_EQ (steps[0].bullets.size(), 3u);
    EXPECT_EQ (steps[0].bullets[1].first, "Listen");
    EXPECT_EQ (steps[0].bullets[2].second, "drag it into your new track as MIDI or audio");
    EXPECT_EQ (steps[3].note, "+dub +techno  both words must appear\ndub -template  dub, but not template")
        << "one text on two lines, two spaces after each example";
    EXPECT_TRUE (steps[3].body.contains ("ware finds \"Warehouse\"."));
    EXPECT_FALSE (steps[9].body.contains ("Click a track")) << "no track is shown to click";
}

TEST (ProductTour, TheTableTopIsItsHeaderAndThreeRows)
{
    // Header and three rows take 126. The result is the table's height held between 0 and 126: 600
    // gives 126, 80 stays 80 because the highlight must not reach below the table, and -5 gives 0.
    const struct
    {
        int table;
        int top;
    } cases[] = {{600, 126}, {126, 126}, {80, 80}, {0, 0}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ (tourTableTopHeight (c.table), c.top) << c.table;
}

TEST (ProductTour, TheStepsFollowTheLanguage)
{
    // setCurrentMappings takes ownership of the new object, so nothing here deletes it. The
    // mappings are global, and false makes the keys case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Deutsch\n\"Settings\" = \"Einstellungen\"\n\"Listen\" = \"Anhoeren\"\n", false));
    // The texts are looked up while the steps are built and then stay fixed. The call must
    // therefore come after the mapping is set, and the mapping can be removed before the results
    // are compared.
    const auto steps = productTourSteps();
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    EXPECT_EQ (steps.back().title, "Einstellungen");
    EXPECT_EQ (steps[0].bullets[1].first, "Anhoeren");
}
} // namespace sarnik
