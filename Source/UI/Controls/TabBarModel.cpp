/*
 * Works out positions and widths for a row of tabs, which are addressed both by index and by
 * display position. The display order links the two, and the layout walks it from the left,
 * handing each tab a share of the row. Nothing is cached, so changed fields take effect at the
 * next call.
 */
#include "UI/Controls/TabBarModel.h"

#include <algorithm>

namespace sarnik
{
std::vector<int> TabBarModel::displayOrder() const
{
    // Only the length is compared, so a full-length order must hold each index from 0 to count() -
    // 1 once: layout uses the entries as subscripts.
    if ((int)order.size() == count())
        return order;
    std::vector<int> plain;
    for (int i = 0; i < count(); ++i)
        plain.push_back (i);
    return plain;
}

int TabBarModel::positionOf (int index) const
{
    const auto shown = displayOrder();
    const auto found = std::find (shown.begin(), shown.end(), index);
    return found == shown.end() ? -1 : (int)(found - shown.begin());
}

bool TabBarModel::isCollapsed (int index) const
{
    const int position = positionOf (index);
    return position >= 0 && position >= expandedCount && index < (int)hasIcon.size() && hasIcon[(size_t)index];
}

int TabBarModel::widthAt (int position, int expanded) const
{
    const auto shown = displayOrder();
    if (position < 0 || position >= (int)shown.size())
        return 0;
    const int index = shown[(size_t)position];
    if (position == 0 && position < expanded && firstTabWidth >= 1)
        return firstTabWidth;
    const bool icon = index >= 0 && index < (int)hasIcon.size() && hasIcon[(size_t)index];
    if (position >= expanded && icon)
        return 40;
    return (index >= 0 && index < count() ? nameWidths[(size_t)index] : 0) + 51;
}

int TabBarModel::widthFor (int n) const
{
    const int expanded = std::clamp (n, 0, count());
    int total = 0;
    for (int p = 0; p < count(); ++p)
        total += widthAt (p, expanded) + (p > 0 ? 2 : 0);
    return total;
}

std::vector<TabBarModel::Slot> TabBarModel::layout (int rowWidth) const
{
    std::vector<Slot> slots ((size_t)count());
    const auto shown = displayOrder();
    int x = 0;
    for (int p = 0; p < (int)shown.size(); ++p)
    {
        const int left = std::max (0, rowWidth - x);
        // Cut to what is left of the row: with 100 px and tabs of 60 and 70, the second starts at
        // 62 and gets 38.
        const int width = std::min (widthAt (p, expandedCount), left);
        slots[(size_t)shown[(size_t)p]] = {x, width};
        x += width;
        x += std::min (2, std::max (0, rowWidth - x));
    }
    return slots;
}

int TabBarModel::stepped (int current, int direction) const
{
    const auto shown = displayOrder();
    if (shown.empty())
        return current;
    int position = positionOf (current);
    if (position < 0)
        position = 0;
    const int n = (int)shown.size();
    // Adding n keeps the step left from the first tab in range: with 3 tabs, (-1 % 3 + 3) % 3 is
    // 2, the last one.
    return shown[(size_t)(((position + (direction < 0 ? -1 : 1)) % n + n) % n)];
}
} // namespace sarnik
