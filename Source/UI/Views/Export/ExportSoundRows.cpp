#include "UI/Views/Export/ExportSoundRows.h"

namespace sarnik
{

std::function<std::unique_ptr<RowLookTile>()> ExportSoundTrackRow::lookTileMaker;

ExportSoundTrackRow::ExportSoundTrackRow (juce::String trackName, int state, NotePicture picture,
                                          juce::String preset, bool canMatch, bool isSelected, juce::String why,
                                          std::function<void()> click)
    : name (std::move (trackName)), notesState (state), notes (std::move (picture)), presetText (std::move (preset)),
      matchable (canMatch), selected (isSelected), reason (std::move (why)), onClick (std::move (click))
{
}

ExportSoundTrackRow::~ExportSoundTrackRow() = default;
void ExportSoundTrackRow::paint (juce::Graphics&) {}
void ExportSoundTrackRow::resized() {}
void ExportSoundTrackRow::mouseUp (const juce::MouseEvent&) {}
void ExportSoundTrackRow::MotionTimer::timerCallback() {}

ExportSoundPlayButton::ExportSoundPlayButton() : juce::Button ("play") {}
void ExportSoundPlayButton::paintButton (juce::Graphics&, bool, bool) {}

} // namespace sarnik
