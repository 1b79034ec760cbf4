#pragma once

// The small drawn parts of the export panel: the target tiles, the clickable
// option cards, the band of what a target carries along, the numbered step
// badges and the beta badge. Views only; the panel sets them and hears them.

#include "App/Export/ExportTargets.h"
#include "App/Export/ExportViewRecords.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace sarnik
{
class ExportOptionCard : public juce::Component
{
public:
    ExportOptionCard();

    juce::String title;
    juce::String description;
    bool selected = false;
    std::function<void()> onClick;

    void setTexts (const juce::String& newTitle, const juce::String& newDescription);
    void setSelected (bool on);
    /** The radio circle's top for the card's height. */
    static float radioTop (int height) { return height > 33 ? 11.0f : (float) (height - 12) * 0.5f; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
};

class ExportFormatTiles : public juce::Component, public juce::TooltipClient
{
public:
    ExportFormatTiles();

    std::function<void (int)> onTileChosen;

    /** Nothing for a disabled tile or an id outside 0..5. */
    void selectTile (int id);
    void setTileEnabled (int id, bool enabled, const juce::String& reason);
    bool isTileEnabled (int id) const;
    int selectedTile() const { return selected; }
    juce::Rectangle<int> tileBounds (int id) const;
    /** The box a tile's name is drawn in, and its font. */
    juce::Rectangle<float> tileNameBox (int id) const;
    static juce::Font tileNameFont (int id);
    /** The single-files tile's width: 150 px, more when its name needs it. */
    int singleFilesWidth() const;
    /** The divider between the project-file tiles and the single-files tile. */
    int dividerX() const;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    juce::String getTooltip() override;

private:
    int tileAt (juce::Point<int> position) const;

    int selected = 0;
    std::array<bool, exportTargetCount> enabled {};
    std::array<juce::String, exportTargetCount> reasons;
};

class ExportFeatureBand : public juce::Component, public juce::TooltipClient
{
public:
    struct Layout
    {
        /** One box per item, in list order. */
        std::vector<juce::Rectangle<int>> items;
        /** One line box per level; empty (no height) for a level without items, which is not shown. */
        std::array<juce::Rectangle<int>, 3> levels;
        int labelWidth = 0;
        int total = 0;
    };

    void setFeatures (std::vector<ExportFeature> items);
    const std::vector<ExportFeature>& features() const { return items; }
    Layout layoutFeatures (int width) const;
    int preferredHeight (int width) const { return layoutFeatures (width).total + 20; }
    /** preferredHeight of a band with one line at each of its three levels. */
    static int singleLinesHeight();

    /** "COMPLETE", "PARTLY" or "NOT INCLUDED", translated first. */
    static juce::String featureLevelName (int level);
    static int labelColumnWidth();

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    juce::String getTooltip() override;

private:
    std::vector<ExportFeature> items;
    int hovered = -1;
};

class StepNumber : public juce::Component
{
public:
    StepNumber() { setInterceptsMouseClicks (false, false); }
    int number = 0;
    bool warning = false;
    /** The circle in the component's own coordinates. */
    juce::Rectangle<float> circleBox() const;
    void paint (juce::Graphics& g) override;
};

class ExportBetaBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    ExportBetaBadge();
    void paint (juce::Graphics& g) override;
};
} // namespace sarnik
