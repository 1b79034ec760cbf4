/*
 * Builds two settings pages that choose how and where sound comes out, and runs the test chord
 * they share through the clip player. A choice in a page goes straight to the setup or target
 * object, and refresh() then reads everything back, so the page shows what that object holds and
 * not what was clicked. The volume slider is the exception: it writes its value without a refresh.
 * resized() places the rows and paint() draws titles and status text between them, both by cutting
 * the same heights from the top, so the two must change together.
 */
#include "UI/Views/Settings/SoundPages.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Audio/Programme.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

namespace
{
// Shrinks the caller's area as it cuts, so successive calls stack downwards. When space runs out
// the slices get shorter and then empty: with 20 pixels left, a slice of 48 returns 20 and the
// next one 0.
juce::Rectangle<int> slice (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

/** The open device's figures in the interface's words and number form. */
juce::String deviceText (AudioSetup& setup)
{
    auto* device = setup.deviceManager().getCurrentAudioDevice();
    // With no open device there are no figures to show, so the setup's own description stands in.
    if (device == nullptr)
        return setup.describeDevice();
    const double rate = device->getCurrentSampleRate();
    const int size = device->getCurrentBufferSizeSamples();
    // The time is one buffer's length: 512 samples at 48000 Hz are 512 * 1000 / 48000, shown with
    // one decimal as 10.7. A rate of 0 gives 0.0 instead of a division by zero.
    return interfaceCountedText (TRANS ("RATE Hz, COUNT samples, TIME ms"), size)
        .replace ("RATE", juce::String (juce::roundToInt (rate)))
        .replace ("TIME", interfaceFixedText (rate > 0 ? size * 1000.0 / rate : 0.0, 1));
}

// The row gets a pointer to the control, which stays a member of the page.
void placeRow (SettingRow& row, const juce::String& title, const juce::String& description, juce::Component& control,
               bool separator)
{
    row.setTitle (title);
    row.setDescription (description);
    row.setSeparator (separator);
    row.setControl (&control, 240, 28);
}

void drawStatusLine (juce::Graphics& g, juce::Rectangle<int> line, const juce::String& text)
{
    g.setColour (colour (textDim));
    g.setFont (uiFont (11.0f, false));
    g.drawText (text, line, juce::Justification::centredLeft, true);
}
} // namespace

void toggleTestChord (ClipPlayer& player)
{
    // The item key tells the chord from a clip, so a clip that is playing does not count as the
    // chord and is stopped below before the chord starts.
    if (player.playingItem() == testChordItem)
    {
        player.stop();
        return;
    }
    player.stop();
    player.play (makeSoundCheckProgramme(), testChordItem, 0.0, false);
}

void showTestChordState (SarnikButton& button, const ClipPlayer& player)
{
    // Read from the player each time, because the chord can also be started or stopped elsewhere,
    // for instance on the other page.
    const bool playing = player.playingItem() == testChordItem;
    button.setButtonText (playing ? TRANS ("Stop") : TRANS ("Play"));
    button.setDescription (playing ? TRANS ("Stop the test tone") : TRANS ("Play a test tone"));
}

AudioPage::AudioPage (AudioSetup& audioSetup, ClipPlayer& clipPlayer)
    : setup (audioSetup), player (clipPlayer), device (TRANS ("Output device")), rate (TRANS ("Sample rate")),
      buffer (TRANS ("Buffer size")), test (TRANS ("Play"), 1)
{
    device.setCaption (TRANS ("System default"));
    rate.setCaption (TRANS ("Chosen by the device"));
    buffer.setCaption (TRANS ("Chosen by the device"));
    volume.setSliderStyle (juce::Slider::LinearHorizontal);
    volume.setTextBoxStyle (juce::Slider::TextBoxRight, false, 52, 24);
    volume.setRange (0.0, 1.0, 0.01);
    // Set without notification, so that showing the stored volume is not taken for a change by the
    // user.
    volume.setValue (setup.synthVolume(), juce::dontSendNotification);
    volume.setTitle (TRANS ("Volume"));
    volume.textFromValueFunction = [] (double value) { return interfaceFixedText (value, 2); };
    // A typed "0,75" becomes "0.75" where the interface writes a decimal comma, since
    // getDoubleValue() reads a point.
    volume.valueFromTextFunction = [] (const juce::String& text)
    { return text.replaceCharacter (interfaceDecimalSeparator(), '.').getDoubleValue(); };
    // The value was set before the text functions were in place, so its text has to be made again.
    volume.updateText();

    device.onChange = [this] (int item)
    {
        // Item 0 is the system default, which is stored as an empty name. Device names start at
        // item 1, in the order refresh() lists them.
        setup.setOutputDevice (item > 0 ? device.getItems()[item] : juce::String());
        refresh();
        if (onChanged)
            onChanged();
    };
    rate.onChange = [this] (int item)
    {
        // The rates are asked for again, so the list may differ from the one the menu was filled
        // with. An index outside it changes nothing, and the refresh brings the menu up to date.
        const auto rates = setup.availableSampleRates();
        if (item >= 0 && item < rates.size())
            setup.setSampleRate (rates[item]);
        refresh();
        if (onChanged)
            onChanged();
    };
    buffer.onChange = [this] (int item)
    {
        const auto sizes = setup.availableBufferSizes();
        if (item >= 0 && item < sizes.size())
            setup.setBufferSize (sizes[item]);
        refresh();
        if (onChanged)
            onChanged();
    };
    // Runs for every slider step, so it only passes the volume on and leaves the lists and the
    // status text alone.
    volume.onValueChange = [this]
    {
        setup.setSynthVolume ((float)volume.getValue());
        if (onVolumeChanged)
            onVolumeChanged();
    };
    test.onClick = [this]
    {
        toggleTestChord (player);
        showTestChordState (test, player);
        if (onChanged)
            onChanged();
    };

    placeRow (rows[0], TRANS ("Output device"), TRANS ("Where Sarnik sends the sound."), device, true);
    placeRow (rows[1], TRANS ("Sample rate"), TRANS ("Higher rates cost more processor time."), rate, true);
    placeRow (rows[2], TRANS ("Buffer size"), TRANS ("Smaller reacts faster, costs more processor time."), buffer,
              false);
    placeRow (rows[3], TRANS ("Volume"), TRANS ("Volume for notes and samples."), volume, false);
    placeRow (rows[4], TRANS ("Play a test tone"), TRANS ("Plays a short chord, the same way a clip is played."), test,
              false);
    for (auto& row : rows)
        addAndMakeVisible (row);
    // Comes last, since it fills the choices and the status from the setup. It calls no callback,
    // so building the page reports no change.
    refresh();
}

AudioPage::~AudioPage() = default;

juce::String AudioPage::rateText (double value)
{
    // Sample rates keep the digits whole, as audio programs write them ("44100 Hz").
    return TRANS ("RATE Hz").replace ("RATE", juce::String (juce::roundToInt (value)));
}

// Reads the whole page from the setup again. Call it after the devices or settings change
// elsewhere, as the page does not listen for that itself.
void AudioPage::refresh()
{
    juce::StringArray devices{TRANS ("System default")};
    devices.addArray (setup.outputDeviceNames());
    // The search starts at 1 because item 0 is the default entry. An empty saved name, or one that
    // is not listed now, leaves item 0 chosen.
    const auto saved = setup.savedDeviceName();
    int chosenDevice = 0;
    if (saved.isNotEmpty())
        for (int i = 1; i < devices.size(); ++i)
            if (devices[i] == saved)
            {
                chosenDevice = i;
                break;
            }
    device.setItems (devices, chosenDevice);

    const auto rates = setup.availableSampleRates();
    juce::StringArray rateTexts;
    // Stays -1, no item, when the asked rate is not among those offered. The comparison is
    // approximate because rates are floating point numbers.
    int chosenRate = -1;
    for (int i = 0; i < rates.size(); ++i)
    {
        rateTexts.add (rateText (rates[i]));
        if (AudioSetup::approximatelyEqual (rates[i], setup.askedSampleRate()))
            chosenRate = i;
    }
    rate.setItems (rateTexts, chosenRate);

    const auto sizes = setup.availableBufferSizes();
    juce::StringArray sizeTexts;
    int chosenSize = -1;
    for (int i = 0; i < sizes.size(); ++i)
    {
        sizeTexts.add (interfaceCountText (sizes[i]));
        if (sizes[i] == setup.askedBufferSize())
            chosenSize = i;
    }
    buffer.setItems (sizeTexts, chosenSize);

    volume.setValue (setup.synthVolume(), juce::dontSendNotification);

    status = deviceText (setup);
    // A fallback notice goes before the figures, so the line first says why the open device is not
    // the expected one.
    if (const auto notice = setup.fallbackNotice(); notice.isNotEmpty())
        status = notice + " " + status;

    showTestChordState (test, player);
    repaint();
}

void AudioPage::refreshVolume()
{
    // Without notification, or the slider would write the value back and call onVolumeChanged.
    volume.setValue (setup.synthVolume(), juce::dontSendNotification);
}

// The 34 is a section title of 28 plus a gap of 6, and the 36 is the status line of 22 plus a gap
// of 14, as paint() cuts them. The first row therefore starts 72 pixels down and the fourth 286.
void AudioPage::resized()
{
    auto area = pageContentArea (getLocalBounds());
    slice (area, 38);
    slice (area, 34);
    for (int i = 0; i < 3; ++i)
        rows[i].setBounds (slice (area, 48));
    slice (area, 36);
    slice (area, 34);
    for (int i = 3; i < 5; ++i)
        rows[i].setBounds (slice (area, 48));
}

void AudioPage::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    auto area = pageContentArea (getLocalBounds());
    drawPageHeader (g, area, TRANS ("Audio"), TRANS ("Output device, volume and test tone."));
    slice (area, 38);
    drawSectionTitle (g, slice (area, 28), TRANS ("Device"));
    // Skips the gap under the title and the three device rows, which are components and paint
    // themselves.
    slice (area, 6 + 3 * 48);
    drawStatusLine (g, slice (area, 22), status);
    slice (area, 14);
    drawSectionTitle (g, slice (area, 28), TRANS ("Volume and test"));
}

MidiPage::MidiPage (PlaybackTarget& playbackTarget, ClipPlayer& clipPlayer, bool generatorAvailable)
    : target (playbackTarget), player (clipPlayer), generator (generatorAvailable),
      where (TRANS ("Where the notes go")), output (TRANS ("MIDI output device")), test (TRANS ("Play"), 1)
{
    where.onChange = [this] (int item)
    {
        if (item == 0 || item == 1)
            target.setTarget (item);
        refresh();
    };
    output.onChange = [this] (int item)
    {
        // The item is resolved against a newly read list of outputs, by the same class that makes
        // the menu items in refresh().
        target.setMidiDevice (PlaybackTarget::deviceForItem (target.availableMidiOutputs(), item));
        refresh();
    };
    test.onClick = [this]
    {
        toggleTestChord (player);
        showTestChordState (test, player);
        if (onChanged)
            onChanged();
    };

    placeRow (rows[0], TRANS ("Where the notes go"), TRANS ("Built-in sound generator or a MIDI device."), where,
              false);
    placeRow (rows[1], TRANS ("MIDI output device"), TRANS ("The device that receives the notes."), output, false);
    placeRow (rows[2], TRANS ("Play a test tone"), TRANS ("Plays a short chord, the same way a clip is played."), test,
              false);
    for (auto& row : rows)
        addAndMakeVisible (row);
    refresh();
}

MidiPage::~MidiPage() = default;

void MidiPage::refresh()
{
    const auto chosen = target.target();
    where.setItems ({TRANS ("Built-in sound generator"), TRANS ("MIDI device")}, chosen == 0 ? 0 : 1);
    // Shown when selected, but not to be picked where it cannot play.
    where.setItemEnabled (0, generator);

    const auto outputs = target.availableMidiOutputs();
    // Item 0 stands for no match with the saved device. Output i sits at item i + 1, so outputs[2]
    // is item 3.
    int chosenOutput = 0;
    for (size_t i = 0; i < outputs.size(); ++i)
        if (outputs[i].identifier == target.savedMidiDevice())
        {
            chosenOutput = (int)i + 1;
            break;
        }
    output.setItems (PlaybackTarget::menuItems (outputs), chosenOutput);

    // A chosen generator that cannot play is reported before anything the target has to say. A
    // problem then precedes the description in the status line.
    const auto problem = chosen == 0 && !generator
                             ? TRANS ("This system has no built-in sound generator Sarnik can use")
                             : target.problemText();
    const auto description = target.describe();
    if (problem.isEmpty())
        status = description;
    else
        status = description.isNotEmpty() ? problem + " " + description : problem;

    // The device matters only while notes go to a MIDI device, so its row is disabled for the
    // generator.
    rows[1].setEnabled (chosen == 1);
    showTestChordState (test, player);
    repaint();
}

// Matches the cuts in paint(): the 34 is a title of 28 plus a gap of 6, and the 22 is the status
// line between the second and third row.
void MidiPage::resized()
{
    auto area = pageContentArea (getLocalBounds());
    slice (area, 38);
    slice (area, 34);
    rows[0].setBounds (slice (area, 48));
    rows[1].setBounds (slice (area, 48));
    slice (area, 22);
    rows[2].setBounds (slice (area, 48));
}

void MidiPage::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    auto area = pageContentArea (getLocalBounds());
    drawPageHeader (g, area, TRANS ("MIDI"), TRANS ("Where the notes go, and to which device."));
    slice (area, 38);
    drawSectionTitle (g, slice (area, 28), TRANS ("Output"));
    slice (area, 6 + 2 * 48);
    drawStatusLine (g, slice (area, 22), status);
}
} // namespace sarnik
