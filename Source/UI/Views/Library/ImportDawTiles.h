#pragma once

// The grid of the 26 workstations in the import dialog: which ones can be read
// and, once the library holds projects, how many of each, those with projects
// first. Formats not read fully carry their support level and those not read
// yet are drawn faint; pointing at a tile tells which versions are read.

#include "App/Content/Library/DawFormatSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <map>
#include <optional>

namespace sarnik
{
class ImportDawTiles : public juce::Component, public juce::TooltipClient
{
public:
    ImportDawTiles();

    void setCounts (std::optional<std::map<juce::String, int>> counts);
    void setCompact (bool compact);
    void setTooltipsOn (bool on);
    bool hasLibrarySection() const { return libraryCount > 0; }
    bool isSplit() const { return libraryCount > 0 && libraryCount < dawFormatCount; }
    int blockHeight (int tileHeight) const;
    int compactTileHeight() const { return isSplit() ? 20 : 24; }
    int countFor (int index) const;
    juce::String countText (int index) const;
    juce::Rectangle<int> tileBounds (int index) const;
    int tileAt (juce::Point<int> point) const;
    juce::String tooltipFor (juce::Point<int> point) const;
    /** The display position of each workstation (by its index in the table). */
    int slotOf (int index) const { return slot[(size_t) index]; }
    int tileHeight() const;
    int hoveredTile() const { return hovered; }
    /** Drawn faint: a format not read yet, or one without projects in a library that has some. */
    bool drawsDimmed (int index) const;
    /** The support level shown on a tile that has no count: empty for a format read fully. */
    juce::String supportTag (int index) const;
    /** Where the support level is drawn: at the right of the tile's text, inside the tile with a
        margin, in the room the workstation's name leaves it (squeezed to fit); empty without one. */
    juce::Rectangle<int> supportTagBounds (int index) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override { return tooltipFor (getMouseXYRelative()); }

private:
    void rebuildOrder();

    std::optional<std::map<juce::String, int>> counts;
    std::array<int, dawFormatCount> slot{};
    int libraryCount = 0;
    bool compact = false;
    bool tooltipsOn = true;
    int hovered = -1;
};

/** The name of a tile: translated, except "Reason". */
juce::String dawTileName (const DawFormatSupport& entry);
} // namespace sarnik
