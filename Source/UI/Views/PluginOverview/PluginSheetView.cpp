#include "UI/Views/PluginOverview/PluginSheetView.h"

namespace sarnik
{

PluginSheetView::PluginSheetView() {}
PluginSheetView::~PluginSheetView() = default;

void PluginSheetView::setPlugin (const PluginOverviewRow* row, bool isBusy)
{
    busy = isBusy;
    plugin.reset();
    if (row != nullptr)
        plugin = *row;
}

juce::String PluginSheetView::noticeText (const PluginOverviewRow&) { return {}; }
juce::String PluginSheetView::infoLineText (const PluginOverviewRow&) { return {}; }
juce::String PluginSheetView::typeText (const PluginOverviewRow&) { return {}; }
void PluginSheetView::refreshControls() {}
void PluginSheetView::updateTabTitle() {}
void PluginSheetView::updateCollapseButton() {}
void PluginSheetView::toggleCollapse() {}
void PluginSheetView::paint (juce::Graphics&) {}
void PluginSheetView::resized() {}

} // namespace sarnik
