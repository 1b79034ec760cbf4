#pragma once

// The script of the product tour: eleven steps, each with its texts, what it
// puts on screen before it shows and the area of the main window it points at.
// The window turns each step into the overlay's step, with the real actions and
// the bounds of the named parts.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace sarnik
{
/** What a step puts on screen before it shows. */
enum class TourScene
{
    libraryExample,
    exampleProject,
    studioExample,
    studioExampleSelected
};

/** The part of the main window a step points at. */
enum class TourTarget
{
    none,
    addProjectsButton,
    projectTableTop,
    librarySearchField,
    projectDetailTabs,
    exportButton,
    studioFilterPanel,
    studioDock,
    musicDnaTab,
    pluginsTab,
    settingsButton
};

struct ProductTourStep
{
    juce::String title;
    juce::String body;
    juce::String note;
    std::vector<std::pair<juce::String, juce::String>> bullets;
    bool showDawList = false;
    TourScene scene = TourScene::libraryExample;
    TourTarget target = TourTarget::none;
};

/** The eleven steps in their order, translated. */
std::vector<ProductTourStep> productTourSteps();

/** The height of the table's top the tour points at: its header and three rows, at most the table. */
int tourTableTopHeight (int tableHeight);
} // namespace sarnik
