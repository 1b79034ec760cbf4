/*
 * Chooses, opens and remembers the audio output, and decides whether notes go to the built-in
 * generator or a MIDI device. Settings are read on construction and written back as text. In
 * AudioSetup the wished rate and size go into openDevice, which replaces them with the values the
 * device really runs at; later changes arrive through changeListenerCallback. PlaybackTarget opens
 * nothing: it resolves the stored choice against the ports present at each call. Setters that
 * switch the output, its rate or its size run onBeforeChange first, while the old state still
 * holds.
 */
#include "Audio/AudioSetup.h"

#include "Audio/SystemSynth.h"

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// Accepts plain digits, with one point if allowPoint is set. Signs, spaces, exponents and a lone
// point fail, so the number parsers see whole numbers only. "1.2.3" has 5 characters and 3 without
// its points, which makes two points, and is refused.
bool isNumberText (const juce::String& text, bool allowPoint)
{
    if (text.isEmpty() || ! text.containsOnly ("0123456789."))
        return false;
    const int points = text.length() - text.removeCharacters (".").length();
    if (points > (allowPoint ? 1 : 0))
        return false;
    return text.containsAnyOf ("0123456789");
}

juce::String tr (const char* text)
{
    return juce::translate (text);
}
} // namespace

double AudioSetup::readRateText (const juce::String& text)
{
    return isNumberText (text, true) ? text.getDoubleValue() : 0.0;
}

int AudioSetup::readSizeText (const juce::String& text)
{
    return isNumberText (text, false) ? text.getIntValue() : 0;
}

// Unreadable text gives 0.8, while a readable number is clamped: "1.5" becomes 1.0, but "-0.5"
// fails on its sign and becomes 0.8.
float AudioSetup::readVolumeText (const juce::String& text)
{
    if (! isNumberText (text, true))
        return 0.8f;
    return juce::jlimit (0.0f, 1.0f, (float) text.getDoubleValue());
}

// The tolerance is relative to the larger value, with the smallest normal double as a floor for
// pairs near zero. Infinities equal only themselves and NaN equals nothing; subtracting them would
// give no usable difference.
bool AudioSetup::approximatelyEqual (double a, double b) noexcept
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;
    const double difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
           || difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

AudioSetup::AudioSetup (SettingsAccess access, std::unique_ptr<juce::AudioIODeviceType> deviceType)
    : settings (std::move (access))
{
    if (deviceType != nullptr)
    {
        // Read first, because the next call hands the type over to the manager.
        const auto typeName = deviceType->getTypeName();
        manager.addAudioDeviceType (std::move (deviceType));
        manager.setCurrentAudioDeviceType (typeName, true);
    }
    savedName = settings.read ("audio_output_device");
    askedRate = readRateText (settings.read ("audio_sample_rate"));
    askedSize = readSizeText (settings.read ("audio_buffer_size"));
    volume = readVolumeText (settings.read ("synth_volume"));
    manager.addChangeListener (this);
}

AudioSetup::~AudioSetup()
{
    manager.removeChangeListener (this);
    manager.closeAudioDevice();
}

juce::String AudioSetup::openError()
{
    if (! opened)
    {
        // Set before the attempt, so a failed open is not repeated on each call; its text is
        // returned until a setter opens the device again.
        opened = true;
        lastOpenError = openDevice();
    }
    return lastOpenError;
}

// The name is saved before opening, so a listed device stays chosen even if it fails to open.
// Passing the current name returns the last result without reopening.
juce::String AudioSetup::setOutputDevice (const juce::String& name)
{
    if (name != savedName)
    {
        if (onBeforeChange)
            onBeforeChange();
        missingName.clear();
        savedName = name;
        saveSettings();
        opened = true;
        lastOpenError = openDevice();
    }
    return lastOpenError;
}

juce::String AudioSetup::setSampleRate (double rate)
{
    // After a successful open askedRate holds the real rate. If 44100 was asked and the device
    // took 48000, asking for 44100 again therefore reopens it.
    if (! approximatelyEqual (rate, askedRate))
    {
        if (onBeforeChange)
            onBeforeChange();
        askedRate = rate;
        opened = true;
        lastOpenError = openDevice();
    }
    return lastOpenError;
}

juce::String AudioSetup::setBufferSize (int size)
{
    if (size != askedSize)
    {
        if (onBeforeChange)
            onBeforeChange();
        askedSize = size;
        opened = true;
        lastOpenError = openDevice();
    }
    return lastOpenError;
}

void AudioSetup::setSynthVolume (float v)
{
    // NaN would slip through the limits, so non-finite values are replaced before clamping.
    v = juce::jlimit (0.0f, 1.0f, std::isfinite (v) ? v : 0.8f);
    volume = v;
    settings.write ("synth_volume", juce::String (v, 3));
}

juce::StringArray AudioSetup::outputDeviceNames()
{
    if (auto* type = manager.getCurrentDeviceTypeObject())
        return type->getDeviceNames (false);
    return {};
}

juce::Array<double> AudioSetup::availableSampleRates()
{
    if (auto* device = manager.getCurrentAudioDevice())
        return device->getAvailableSampleRates();
    if (auto* type = manager.getCurrentDeviceTypeObject())
    {
        // The probe is created but not opened, just to be queried. chooseDeviceName may drop a
        // missing saved name and write the settings, so even this query can change them.
        std::unique_ptr<juce::AudioIODevice> probe (type->createDevice (chooseDeviceName(), {}));
        if (probe != nullptr)
            return probe->getAvailableSampleRates();
    }
    return {};
}

juce::Array<int> AudioSetup::availableBufferSizes()
{
    if (auto* device = manager.getCurrentAudioDevice())
        return device->getAvailableBufferSizes();
    if (auto* type = manager.getCurrentDeviceTypeObject())
    {
        std::unique_ptr<juce::AudioIODevice> probe (type->createDevice (chooseDeviceName(), {}));
        if (probe != nullptr)
            return probe->getAvailableBufferSizes();
    }
    return {};
}

juce::String AudioSetup::fallbackNotice() const
{
    return missingName.isNotEmpty() ? tr ("The saved audio device is no longer available. Using the system default.")
                                    : juce::String();
}

juce::String AudioSetup::describeDevice()
{
    if (auto* device = manager.getCurrentAudioDevice())
    {
        const double rate = device->getCurrentSampleRate();
        const int size = device->getCurrentBufferSizeSamples();
        // Length of one buffer: 512 samples at 48000 Hz give 10.7 ms. A rate of 0 would divide by
        // zero and shows 0.0 instead.
        const double ms = rate > 0 ? size * 1000.0 / rate : 0.0;
        return juce::String (juce::roundToInt (rate)) + " Hz, " + juce::String (size) + " samples, "
               + juce::String (ms, 1) + " ms";
    }
    return lastOpenError.isEmpty() ? tr ("No audio device is open yet.") : lastOpenError;
}

juce::String AudioSetup::chooseDeviceName()
{
    auto* type = manager.getCurrentDeviceTypeObject();
    if (type == nullptr)
    {
        // Asking for the types makes the manager build its list, after which there can be a
        // current one.
        manager.getAvailableDeviceTypes();
        type = manager.getCurrentDeviceTypeObject();
    }
    if (type == nullptr)
        return {};
    const auto names = type->getDeviceNames (false);
    if (savedName.isNotEmpty() && ! names.contains (savedName))
    {
        // The lost name is kept for fallbackNotice until setOutputDevice gets a different one. The
        // saved name is emptied, so later opens follow the system default.
        missingName = savedName;
        savedName.clear();
        saveSettings();
    }
    if (savedName.isNotEmpty())
        return savedName;
    const int index = type->getDefaultDeviceIndex (false);
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}

juce::String AudioSetup::openDevice()
{
    const auto name = chooseDeviceName();
    if (name.isEmpty())
        return "No audio output device is available";
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = name;
    setup.inputDeviceName = {};
    // A rate or size of 0 leaves the choice to JUCE.
    setup.sampleRate = askedRate;
    setup.bufferSize = askedSize;
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.useDefaultOutputChannels = true;
    // Asks for no inputs and two outputs. The true lets the manager fall back to a default device
    // if the named one fails.
    const auto error = manager.initialise (0, 2, nullptr, true, {}, &setup);
    if (error.isNotEmpty())
        return "No audio output: " + error;
    if (auto* device = manager.getCurrentAudioDevice())
    {
        // The real values replace the wished ones, so the settings and later comparisons match
        // what is running.
        askedRate = device->getCurrentSampleRate();
        askedSize = device->getCurrentBufferSizeSamples();
        saveSettings();
        return {};
    }
    return "No audio output device is available";
}

void AudioSetup::saveSettings()
{
    settings.write ("audio_output_device", savedName);
    // Zero means no preference and is stored as empty text, which the readers turn back into 0.
    settings.write ("audio_sample_rate", askedRate == 0.0 ? juce::String() : juce::String (juce::roundToInt (askedRate)));
    settings.write ("audio_buffer_size", askedSize == 0 ? juce::String() : juce::String (askedSize));
}

void AudioSetup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &manager)
        deviceManagerChanged();
}

// Takes over a rate that changed outside the setters, then reports real differences only. A change
// message may bring nothing new, so the output names and the device's name, rate and size are
// joined into one text and compared with the last.
void AudioSetup::deviceManagerChanged()
{
    auto* device = manager.getCurrentAudioDevice();
    if (device != nullptr)
    {
        const double current = device->getCurrentSampleRate();
        if (current > 0 && ! approximatelyEqual (current, askedRate))
        {
            juce::Logger::writeToLog ("Audio | device runs at " + juce::String (juce::roundToInt (current))
                                      + " Hz, asked for " + juce::String (juce::roundToInt (askedRate)));
            askedRate = current;
            saveSettings();
        }
    }
    auto text = outputDeviceNames().joinIntoString ("\n");
    if (device != nullptr)
        text << "|" << device->getName() << "|" << juce::String (device->getCurrentSampleRate()) << "|"
             << device->getCurrentBufferSizeSamples();
    // Until something has been reported, only non-empty text counts, so a start without outputs
    // stays quiet. Afterwards empty text counts too, as when the last device disappears.
    const bool changed = identitySeen ? text != identity : text.isNotEmpty();
    if (changed)
    {
        // Stored before the callback, so a nested call in the same state does not report again.
        identity = text;
        identitySeen = true;
        if (onDeviceChanged)
            onDeviceChanged();
    }
}

bool builtInSynthAvailable()
{
    return SystemSynth::isAvailable();
}

PlaybackOutputKind outputKindForTarget (std::int32_t target, PlaybackOutputKind fallback)
{
    return target == 1 ? 2 : fallback;
}

PlaybackTarget::PlaybackTarget (SettingsAccess access, std::shared_ptr<MidiPorts> ports)
    : settings (std::move (access)), midiPorts (std::move (ports))
{
    targetText = settings.read ("playback_target");
    midiDevice = settings.read ("midi_output_device");
}

// 0 is the built-in generator and 1 is MIDI. Missing or unknown text is decided afresh at each
// call by whether the generator is available, and is not written back.
std::int32_t PlaybackTarget::target() const
{
    if (targetText == "synth")
        return 0;
    if (targetText == "midi")
        return 1;
    return builtInSynthAvailable() ? 0 : 1;
}

void PlaybackTarget::setTarget (std::int32_t value)
{
    // Runs even when the value stays the same, unlike in the AudioSetup setters.
    if (onBeforeChange)
        onBeforeChange();
    targetText = value != 0 ? "midi" : "synth";
    settings.write ("playback_target", targetText);
}

std::vector<MidiDeviceInfo> PlaybackTarget::availableMidiOutputs() const
{
    return midiPorts != nullptr ? midiPorts->outputs() : std::vector<MidiDeviceInfo>();
}

void PlaybackTarget::setMidiDevice (const juce::String& identifier)
{
    if (onBeforeChange)
        onBeforeChange();
    midiDevice = identifier;
    settings.write ("midi_output_device", identifier);
}

// A chosen device that is gone gives an empty result and is not replaced by another. Only without
// a choice does the search take the GS Wavetable port, then the first one, then nothing.
MidiDeviceInfo PlaybackTarget::resolveMidiDevice() const
{
    const auto devices = availableMidiOutputs();
    if (midiDevice.isNotEmpty())
    {
        for (const auto& d : devices)
            if (d.identifier == midiDevice)
                return d;
        return {};
    }
    for (const auto& d : devices)
        if (d.name.contains ("GS Wavetable"))
            return d;
    return devices.empty() ? MidiDeviceInfo() : devices.front();
}

juce::StringArray PlaybackTarget::menuItems (const std::vector<MidiDeviceInfo>& devices)
{
    juce::StringArray items { tr ("Automatic") };
    for (const auto& d : devices)
        items.add (d.name);
    return items;
}

// Item 0 is "Automatic", so item 2 means devices[1]. Item 0 and items out of range give an empty
// identifier, which setMidiDevice stores as no choice. The list must be the one given to
// menuItems, since only the position links them.
juce::String PlaybackTarget::deviceForItem (const std::vector<MidiDeviceInfo>& devices, int item)
{
    return item >= 1 && item <= (int) devices.size() ? devices[(std::size_t) item - 1].identifier : juce::String();
}

// Empty settings are no problem, as they mean automatic. If both the target and the device have
// one, the two sentences are joined by a space.
juce::String PlaybackTarget::problemText() const
{
    juce::String a, b;
    if (targetText.isNotEmpty() && targetText != "synth" && targetText != "midi")
        a = tr ("The saved playback choice could not be read.");
    if (midiDevice.isNotEmpty())
    {
        bool found = false;
        for (const auto& d : availableMidiOutputs())
            found = found || d.identifier == midiDevice;
        if (! found)
            b = tr ("The MIDI device you chose is no longer available.");
    }
    if (a.isEmpty())
        return b;
    return b.isNotEmpty() ? a + " " + b : a;
}

juce::String PlaybackTarget::describe() const
{
    // Follows the same rule as target(), so the text matches the output in use.
    if (targetText == "synth" || (targetText != "midi" && builtInSynthAvailable()))
        return tr ("Built-in sound generator");
    const auto device = resolveMidiDevice();
    if (device.identifier.isNotEmpty())
        return device.name;
    // A chosen device that is missing gives no name here; problemText reports it.
    return midiDevice.isNotEmpty() ? juce::String() : tr ("Automatic");
}

} // namespace sarnik
