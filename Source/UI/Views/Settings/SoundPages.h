#pragma once

// The settings window's two sound pages. "Audio" chooses the output device, its
// rate and buffer size, sets the volume and plays the test chord; "MIDI" chooses
// where notes go and to which MIDI output. Neither keeps a value: AudioSetup and
// PlaybackTarget hold and store them, and each refresh reads them again.

#include "Audio/AudioSetup.h"
#include "Audio/ClipPlayer.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
/** The clip player's item key of the test chord. */
inline constexpr std::int64_t testChordItem = -1;

/** The test chord's button: stops the chord when it plays, else stops whatever plays
    and starts the chord. */
void toggleTestChord (ClipPlayer& player);
/** "Stop" while the chord plays, else "Play", with the accessible description. */
void showTestChordState (SarnikButton& button, const ClipPlayer& player);

class AudioPage : public juce::Component
{
public:
    /** Both must outlive the page. */
    AudioPage (AudioSetup& setup, ClipPlayer& player);
    ~AudioPage() override;

    /** After a device, rate or buffer size choice and after the test button. */
    std::function<void()> onChanged;
    /** After the volume slider moved. */
    std::function<void()> onVolumeChanged;

    void refresh();
    /** Shows the volume without writing it again. */
    void refreshVolume();

    /** " Hz" after the rate to the nearest whole number. */
    static juce::String rateText (double rate);

    SarnikChoice& deviceChoice() { return device; }
    SarnikChoice& rateChoice() { return rate; }
    SarnikChoice& bufferChoice() { return buffer; }
    juce::Slider& volumeSlider() { return volume; }
    SarnikButton& testButton() { return test; }
    const juce::String& statusText() const { return status; }
    SettingRow& rowAt (int index) { return rows[index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    AudioSetup& setup;
    ClipPlayer& player;
    SarnikChoice device, rate, buffer;
    juce::Slider volume;
    SarnikButton test;
    SettingRow rows[5];
    juce::String status;
};

class MidiPage : public juce::Component
{
public:
    /** Both must outlive the page; whether the built-in generator can play is the creator's answer. */
    MidiPage (PlaybackTarget& target, ClipPlayer& player, bool generatorAvailable);
    ~MidiPage() override;

    /** Only after the test button. */
    std::function<void()> onChanged;

    void refresh();

    SarnikChoice& targetChoice() { return where; }
    SarnikChoice& outputChoice() { return output; }
    SarnikButton& testButton() { return test; }
    const juce::String& statusText() const { return status; }
    SettingRow& rowAt (int index) { return rows[index]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PlaybackTarget& target;
    ClipPlayer& player;
    bool generator;
    SarnikChoice where, output;
    SarnikButton test;
    SettingRow rows[3];
    juce::String status;
};
} // namespace sarnik
