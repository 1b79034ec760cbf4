// The header band of the main content: its controls, their layout and its painting.

#include "Window/MainContent.h"

#include "App/Shell/UiScale.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "Window/Artwork.h"
#include "Window/ProjectPlayback.h"
#include "Window/SettingsHost.h"

#include <cmath>

namespace sarnik
{
using namespace palette;

// Width of the clickable title from x = 12. With the logo, paint starts the name at 42, which is
// 30 pixels in; without it the name starts at 12. Both cases add 2 pixels of slack, giving 32 and
// 2.
int MainContent::titleAreaWidth (bool shown)
{
    const int name = (int)std::ceil (uiFont (15.0f, true).getStringWidthFloat ("Sarnik"));
    return (shown ? 32 : 2) + name;
}

// Applies the stored interface options, then sets up and adds the header's controls. No bounds are
// set here: layoutHeader places the controls, and connectVolume later gives the slider its effect.
void MainContent::interfaceOptions()
{
    const auto options = controller.interfaceOptions();
    setTooltipsEnabled (options.tooltips);
    setSearchWhileTyping (options.searchWhileTyping);
    setMotion (options.motionWaves, options.motionNotes);

    addAndMakeVisible (tabBar);
    tabBar.setTabIcons (mainTabIcons(), {false, false, true, true});
    tabBar.setTabOrder ({0, 3, 1, 2});

    addAndMakeVisible (instrumentPicker);
    instrumentPicker.setItems ({TRANS ("Auto")}, 0);

    juce::StringArray steps;
    for (auto step : uiScaleSteps())
        steps.add (uiScalePercentText (step));
    // The third step is only a starting choice; showUiScale selects the one that matches the real
    // scale.
    uiScaleChoice.setItems (steps, 2);
    uiScaleChoice.onChange = [this] (int index)
    {
        // The callback is looked up at the moment of choosing, so it may be set after this setup.
        // The range check keeps an index of -1, meaning no step, away from the list.
        if (onUiScaleChosen && index >= 0 && index < (int)uiScaleSteps().size())
            onUiScaleChosen (uiScaleSteps()[(size_t)index]);
    };
    addAndMakeVisible (uiScaleChoice);

    volume.setSliderStyle (juce::Slider::LinearHorizontal);
    volume.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    volume.setRange (0.0, 1.0, 0.01);
    volume.setValue (0.8, juce::dontSendNotification);
    volume.setTitle (TRANS ("Volume"));
    volume.setTooltip (TRANS ("Volume"));
    addAndMakeVisible (volume);

    gear.setImage (gearImage());
    gear.onClick = [this] { settings().showSettingsWindow(); };
    addAndMakeVisible (gear);
    logo = logoImage();

    // Added hidden. layoutHeader reads the chip's visibility to share out the room, so a change of
    // visibility has to run the layout again.
    addChildComponent (chip);
    chip.onVisibilityChanged = [this] { resized(); };
    chip.onClick = [this]
    {
        if (library.libraryBar().onAddProjects)
            library.libraryBar().onAddProjects();
    };
}

// Shows the current volume first and then installs the handler. A slider change reaches the synth
// only if playback already exists; moving the slider does not create it.
void MainContent::connectVolume()
{
    showSynthVolume();
    // The header and the Audio page move one volume: the open page shows a change made here.
    volume.onValueChange = [this]
    {
        if (auto* playback = playbackIfMade())
            playback->players().setup.setSynthVolume ((float)volume.getValue());
        if (auto* window = settings().settingsWindow())
            window->refreshAudioPage();
    };
}

void MainContent::showSynthVolume()
{
    // Set without notification, so showing the volume does not run onValueChange and write the
    // same value back. Without playback the slider keeps what it shows.
    if (auto* playback = playbackIfMade())
        volume.setValue (playback->players().setup.synthVolume(), juce::dontSendNotification);
}

void MainContent::showUiScale (double scale)
{
    // A negative index means the scale is not one of the offered steps. The list then has no
    // selection and the caption carries the percentage instead.
    const int index = uiScaleStepIndex (scale);
    if (index >= 0)
    {
        uiScaleChoice.setItems (uiScaleChoice.getItems(), index);
        return;
    }
    uiScaleChoice.setItems (uiScaleChoice.getItems(), -1);
    uiScaleChoice.setCaption (uiScalePercentText (scale));
}

void MainContent::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    // The band is cut to the window's height, and the dividing line sits on its last pixel row.
    const int band = juce::jmin (headerHeight, getHeight());
    g.setColour (colour (panelLight));
    g.fillRect (0, 0, getWidth(), band);
    g.setColour (colour (line));
    g.fillRect (0, band - 1, getWidth(), 1);

    // The logo covers x = 12 to 34, and the wordmark follows at 42 after a gap of 8. Without a
    // logo to show, the place of the wordmark still follows logoShown, which layoutHeader sets.
    if (logoShown && logo.isValid())
        g.drawImageWithin (logo, 12, (band - 22) / 2, 22, 22, juce::RectanglePlacement::centred);
    drawWordmark (g, logoShown ? 42 : 12, band / 2, 15.0f);

    g.setFont (uiFont (11.0f, false));
    g.setColour (colour (textDim));
    // An empty area means the layout found no room for this part, so its text and icon are left
    // out together.
    if (!header.soundLabelArea.isEmpty())
    {
        g.drawText (TRANS ("Sound"), header.soundLabelArea, juce::Justification::centredRight, true);
        // The icon sits at the left edge and the text is aligned right. The 19 pixels layoutHeader
        // adds to the text width hold the 13 pixel icon and a gap of 6.
        drawStrokeIcon (
            g, icons::headphones,
            {(float)header.soundLabelArea.getX(), (float)header.soundLabelArea.getCentreY() - 6.5f, 13.0f, 13.0f},
            colour (textDim));
    }
    // The 14 pixel icon uses the room layoutHeader trims from the slider: 20 pixels on the left,
    // which leaves a gap of 6.
    if (!header.volumeArea.isEmpty())
        drawStrokeIcon (g, icons::speaker,
                        {(float)header.volumeArea.getX(), (float)header.volumeArea.getCentreY() - 7.0f, 14.0f, 14.0f},
                        colour (textDim));
}

// Collapses and expands the tab bar just to measure both ideal widths, tries the layout with tab
// names, and falls back to the compact one. The final setCollapsed call must match the layout
// chosen, since the bar was left expanded by the measuring.
void MainContent::layoutHeader (juce::Rectangle<int> area)
{
    const int label = (int)std::ceil (uiFont (11.0f, false).getStringWidthFloat (TRANS ("Sound"))) + 19;
    const int title = titleAreaWidth (true) + 24;
    tabBar.setCollapsed (true);
    const int compactWidth = tabBar.getIdealWidth();
    tabBar.setCollapsed (false);
    const int labelledWidth = tabBar.getIdealWidth();
    const bool chipActive = chip.isVisible();
    const auto labelled = computeHeaderLayout (area, labelledWidth, label, title, chipActive);
    // Tab names give way before any control does; a reading chip may take the volume's room.
    const bool useLabelled =
        labelled.showScaleIcon && labelled.showTitleMark && (chipActive || !labelled.volumeArea.isEmpty());
    header = useLabelled ? labelled : computeHeaderLayout (area, compactWidth, label, title, chipActive);
    tabBar.setCollapsed (!useLabelled);

    logoShown = header.showTitleMark;
    // Shared by mouseUp and getMouseCursor, so the hand cursor and the click cover the same area.
    // It spans the full header height and follows logoShown, so it must be set after it.
    titleRect = {12, 0, titleAreaWidth (logoShown), headerHeight};
    gear.setBounds (header.gearArea.withSizeKeepingCentre (32, 32));
    uiScaleChoice.setIcon (header.showScaleIcon ? 4 : 0);
    uiScaleChoice.setBounds (header.scaleArea.withSizeKeepingCentre (header.scaleArea.getWidth(), 32));
    instrumentPicker.setBounds (header.pickerArea.withSizeKeepingCentre (150, 32));
    // Needed because withSizeKeepingCentre gives the picker 150 by 32 pixels even when its area is
    // empty; only hiding it keeps it out of the header.
    instrumentPicker.setVisible (!header.pickerArea.isEmpty());
    // Unlike the other controls, the tabs fill the full height of the header area.
    tabBar.setBounds (header.tabArea.withY (area.getY()).withHeight (area.getHeight()));
    volume.setVisible (!header.volumeArea.isEmpty());
    volume.setBounds (header.volumeArea.withTrimmedLeft (20));
    chip.setBounds (header.chipArea.withSizeKeepingCentre (header.chipArea.getWidth(), 30));
    chip.setVisibleState (header.chipMode);
}

void MainContent::mouseUp (const juce::MouseEvent& event)
{
    // The place where the button is released decides.
    if (titleRect.contains (event.getPosition()))
        showAbout();
}

juce::MouseCursor MainContent::getMouseCursor()
{
    return titleRect.contains (getMouseXYRelative()) ? juce::MouseCursor::PointingHandCursor
                                                     : juce::MouseCursor::NormalCursor;
}
} // namespace sarnik
