#pragma once

// The column of filters at the left of the filter studio: heading with
// "Clear", the MIDI / Audio / Both switch and collapsible sections of choice
// rows, type chips and plugins, then two switch rows. The rows come ready from
// the controller; a click only names the row. The panel keeps its own look
// (open sections, their order, the open tempo band) and hands it out as a JSON
// text for the settings.

#include "App/FilterStudio/StudioViews.h"
#include "UI/Views/FilterStudio/PluginFilterSection.h"
#include "UI/Views/FilterStudio/StudioLabels.h"
#include "UI/Views/FilterStudio/TypeChips.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace sarnik
{
class StudioFilterPanel : public juce::Component, public juce::TooltipClient
{
public:
    /** Section kinds; the same numbers are stored in the order and carried by the events. */
    enum Kind
    {
        lengthKind = 0,
        pitchKind = 1,
        tempoKind = 2,
        keyKind = 3,
        dawKind = 4,
        severalKind = 5,
        unnamedKind = 6,
        typeKind = 7,
        pluginKind = 8
    };

    struct HitRow
    {
        int kind = -1;
        /** -1 for a section header. */
        int index = -1;
        /** An exact tempo inside band `index`, else -1. */
        int sub = -1;
        juce::Rectangle<int> bounds;
    };

    StudioFilterPanel();

    /** which 0 length row, 1 pitch row, 3 mode button; index -1 switches a list off. */
    std::function<void (int which, int index)> onChoice;
    /** facet 0 band, 1 exact tempo, 2 key, 3 workstation, 4 "Only in 2+ projects", 5 "Hide unnamed clips". */
    std::function<void (int facet, int index)> onFacetChoice;
    std::function<void()> onClear;
    /** (-1, -1) clears every type choice. */
    std::function<void (int family, int index)> onTypeChip;
    std::function<void()> onUiStateChanged;

    void setMode (int mode);
    int mode() const noexcept { return currentMode; }
    void setChoices (std::vector<StudioFilterChoice> lengths, std::vector<StudioFilterChoice> pitches);
    void setValues (StudioFacetTexts facets);
    void setTypeChoices (StudioTypeSection section);
    juce::String choiceText (int list, int index) const;
    juce::String uiStateText() const;
    /** The heading, "Clear", the mode names and the section titles as laid out now. */
    std::vector<StudioLabel> fixedLabels() const;
    void restoreState (const juce::String& text);
    void rebuild();

    PluginFilterSection& pluginSection() noexcept { return plugins; }
    const TypeChipField& typeChips() const noexcept { return chips; }
    const std::vector<HitRow>& hitRows() const noexcept { return rows; }
    const std::array<int, 7>& order() const noexcept { return sectionOrder; }
    bool isExpanded (int kind) const { return kind >= 0 && kind < 8 && expanded[(size_t) kind]; }
    int openTempoBand() const noexcept { return openTempo; }
    bool isShown (int kind) const;
    /** The text right of a section's header; empty when the section is not active. */
    juce::String summaryOf (int kind) const;
    /** The header rectangle of a section kind; empty when hidden. */
    juce::Rectangle<int> headerOf (int kind) const;
    bool isDragging() const noexcept { return dragging; }
    int draggedKind() const noexcept { return dragKind; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override { rebuild(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    juce::String getTooltip() override;

private:
    const HitRow* rowAt (juce::Point<int> p) const;
    int headerKindAt (juce::Point<int> p) const;
    void click (juce::Point<int> p);
    void pressAt (juce::Point<int> p);
    void dragTo (juce::Point<int> p);
    void releaseDrag();
    void resetDrag();
    const std::vector<StudioFilterChoice>* listOf (int kind) const;
    int tempoFlatIndex (int band, int sub) const;
    void paintHeader (juce::Graphics& g, const HitRow& row) const;
    void paintSwitch (juce::Graphics& g, const HitRow& row) const;
    void paintListRow (juce::Graphics& g, const HitRow& row) const;

    int currentMode = 0;
    std::vector<StudioFilterChoice> lengths, pitches;
    StudioFacetTexts facets;
    TypeChipField chips;
    PluginFilterSection plugins;

    std::array<bool, 8> expanded { true, true, true, false, true, true, true, true };
    std::array<int, 7> sectionOrder { 7, 0, 1, 2, 3, 4, 8 };
    int openTempo = -1;
    juce::Point<int> hover { -1, -1 };

    int pressedKind = -1, dragKind = -1, dropBefore = -1, dropAfter = -1;
    juce::Point<int> downPoint, lastPoint;
    bool dragging = false, dragCancelled = false;

    std::vector<HitRow> rows;
    juce::Rectangle<int> funnel, heading, clearRect, divider, tempoHint, keyHint;
    std::array<juce::Rectangle<int>, 3> modeRects;
    std::array<juce::Rectangle<int>, 2> switches;
};
} // namespace sarnik
