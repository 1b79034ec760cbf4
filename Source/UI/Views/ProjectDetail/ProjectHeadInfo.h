#pragma once

// The head of the project detail view: the project's name with its
// workstation badge, a line of fact pills and, when something is missing, a
// line of warning chips with the link to the sample folders setting. The
// frame gives it its data and its width limit and receives its two events.

#include "App/ProjectView/HeadItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace sarnik
{
class ProjectHeadInfo : public juce::Component, public juce::TooltipClient
{
public:
    std::function<void()> onMissingSamplesClicked;
    std::function<void()> onSampleFoldersClicked;

    void setData (const ProjectHeadTexts& texts, const std::vector<HeadItem>& items, bool sampleFoldersSet,
                  std::vector<juce::String> missingNames);
    /** How far the name and the facts may reach (the master strip stands beyond). */
    void setTextWidthLimit (int width);
    int textWidthLimit() const { return widthLimit; }

    juce::String tooltipAt (juce::Point<int> position) const;
    juce::String getTooltip() override { return tooltipAt (getMouseXYRelative()); }
    /** A release at the position; the frame also passes releases on its own area here. */
    void releasedAt (juce::Point<int> position, bool dragged);

    /** The areas the last paint laid out, for the mouse, the tooltip and the tests. */
    juce::Rectangle<int> missingChipArea() const { return missingArea; }
    juce::Rectangle<int> foldersLinkArea() const { return foldersArea; }
    const std::vector<juce::Rectangle<int>>& warningChipAreas() const { return warningAreas; }
    bool isMissingHovered() const { return missingHover; }
    bool isFoldersHovered() const { return foldersHover; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void hoverAt (juce::Point<int> position);

    ProjectHeadTexts texts;
    std::vector<HeadItem> items;
    std::vector<juce::String> missingNames;
    juce::Rectangle<int> missingArea, foldersArea;
    std::vector<juce::Rectangle<int>> warningAreas;
    bool foldersSet = false;
    int widthLimit = 0;
    bool missingHover = false;
    bool foldersHover = false;
};
} // namespace sarnik
