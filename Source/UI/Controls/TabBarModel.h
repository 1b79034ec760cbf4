#pragma once

// The arithmetic of the tab bar, apart from its drawing: the display order, the
// widths of expanded and collapsed tabs, the layout along the row, the arrow
// keys and the tooltips of collapsed tabs.

#include <climits>
#include <vector>

namespace sarnik
{
struct TabBarModel
{
    /** Per tab index: the width of its name in the bar's font, rounded up. */
    std::vector<int> nameWidths;
    /** Per tab index: whether it has an icon. */
    std::vector<bool> hasIcon;
    /** Display order; used only when it names every tab. */
    std::vector<int> order;
    int expandedCount = INT_MAX;
    int firstTabWidth = 0;

    int count() const { return (int)nameWidths.size(); }

    /** The tab indices from the left. */
    std::vector<int> displayOrder() const;

    /** The position of a tab index in the display order, -1 when it is not shown. */
    int positionOf (int index) const;

    /** Collapsed: shown at a position not below the expanded count, with an icon. */
    bool isCollapsed (int index) const;

    /** The width of the tab at a display position with a given expanded count. */
    int widthAt (int position, int expanded) const;

    /** The bar's width with the first n tabs expanded (2 px between neighbours). */
    int widthFor (int n) const;

    /** x and width of each tab index along a row of the given width. */
    struct Slot
    {
        int x = 0;
        int width = 0;
    };
    std::vector<Slot> layout (int rowWidth) const;

    /** The tab an arrow key makes current (direction -1 left, 1 right, wrapping). */
    int stepped (int current, int direction) const;
};
} // namespace sarnik
