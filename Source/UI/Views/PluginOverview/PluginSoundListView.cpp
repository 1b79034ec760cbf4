#include "UI/Views/PluginOverview/PluginSoundListView.h"

#include "UI/Views/Export/ExportSoundRows.h"

namespace sarnik
{

PluginSoundHeads::PluginSoundHeads (PluginSoundListView& owner) : list (owner) {}
std::int64_t PluginSoundHeads::projectToOpenAt (juce::Point<int>) const { return 0; }
juce::Rectangle<int> PluginSoundHeads::linkArea (const Head& head)
{
    return { head.x + 24, head.y, head.titleWidth + 30, head.height };
}
void PluginSoundHeads::headClicked (const Head&, juce::Point<int>) {}
void PluginSoundHeads::mouseMove (const juce::MouseEvent&) {}
void PluginSoundHeads::mouseExit (const juce::MouseEvent&) {}
void PluginSoundHeads::mouseUp (const juce::MouseEvent&) {}
juce::MouseCursor PluginSoundHeads::getMouseCursor() { return juce::MouseCursor::NormalCursor; }
void PluginSoundHeads::paint (juce::Graphics&) {}

void PluginSoundListView::ScrollView::visibleAreaChanged (const juce::Rectangle<int>&)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged();
}
void PluginSoundListView::Magnifier::paint (juce::Graphics&) {}

PluginSoundListView::PluginSoundListView() {}
PluginSoundListView::~PluginSoundListView() = default;
void PluginSoundListView::setProjects (std::vector<SoundProjectRow> given) { projects = std::move (given); }
void PluginSoundListView::setMessage (const juce::String& text) { messageText = text; }
void PluginSoundListView::setTrackResult (std::int64_t, const std::vector<TrackPreview>&) {}
void PluginSoundListView::setPreviewState (std::int64_t, std::optional<double>) {}
void PluginSoundListView::setReadyToDrag (std::int64_t, bool) {}
void PluginSoundListView::previewStatus (std::int64_t, const juce::String&, bool) {}
void PluginSoundListView::previewProgress (std::int64_t, double) {}
void PluginSoundListView::previewLength (std::int64_t, double) {}
const std::vector<PreviewProject>& PluginSoundListView::lookProjects() const
{
    static const std::vector<PreviewProject> none;
    return lookSource != nullptr ? *lookSource : none;
}
void PluginSoundListView::setLookState (std::int64_t, int) {}
void PluginSoundListView::setLookPicture (std::int64_t, const juce::Image&) {}
std::optional<juce::Rectangle<int>> PluginSoundListView::topLevelScreenBounds() const { return std::nullopt; }
void PluginSoundListView::setNotesMotion (bool on) { notesMotion = on; }
void PluginSoundListView::setAllExpanded (bool open) { expandByDefault = open; }
bool PluginSoundListView::allExpanded() const { return false; }
bool PluginSoundListView::hasSearchText() const { return false; }
int PluginSoundListView::trackCount() const { return 0; }
const SoundProjectRow* PluginSoundListView::projectOf (std::int64_t) const { return nullptr; }
bool PluginSoundListView::isExpanded (std::int64_t) const { return false; }
void PluginSoundListView::toggleExpanded (std::int64_t) {}
void PluginSoundListView::selectTrack (std::int64_t, std::int64_t, bool) {}
juce::String PluginSoundListView::searchText() const { return {}; }
ExportSoundTrackRow* PluginSoundListView::rowOf (std::int64_t) const { return nullptr; }
int PluginSoundListView::headTitleWidth (const SoundProjectRow&, int) { return 0; }
void PluginSoundListView::paint (juce::Graphics&) {}
void PluginSoundListView::resized() {}
void PluginSoundListView::timerCallback() {}

} // namespace sarnik
