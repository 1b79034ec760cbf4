#pragma once

// What the settings window's sound pages need in a test: an offline audio
// device, MIDI outputs of the test's own that open into nothing, and a clip
// player over both, all reading and writing the library's settings.

#include "Audio/AudioSetup.h"
#include "Audio/ClipPlayer.h"
#include "Audio/OfflineDevice.h"
#include "Core/Database/AppConfig.h"

#include <memory>
#include <vector>

namespace sarnik::test
{
/** Outputs that open into nothing, so a clip can play without a device. */
class SilentMidiPorts final : public MidiPorts
{
public:
    std::vector<MidiDeviceInfo> outputs() override { return list; }
    std::unique_ptr<MidiPort> open (const juce::String& identifier) override
    {
        for (const auto& d : list)
            if (d.identifier == identifier)
                return std::make_unique<Sink>();
        return nullptr;
    }
    std::vector<MidiDeviceInfo> list;

private:
    struct Sink final : MidiPort
    {
        void sendBlock (const juce::MidiBuffer&, double) override {}
        void sendNow (const juce::MidiMessage&) override {}
        void clearPending() override {}
    };
};

/** The settings must outlive the sound; the target and player are made again by remake(). */
class TestSound
{
public:
    explicit TestSound (AppConfig& appConfig)
        : settings (appConfig), audio (access(), std::make_unique<OfflineDeviceType>())
    {
        remake();
    }

    ~TestSound()
    {
        player.reset();
        target.reset();
    }

    SettingsAccess access()
    {
        return {[this] (const juce::String& key) { return settings.read (key); },
                [this] (const juce::String& key, const juce::String& value) { settings.write (key, value); }};
    }

    /** A new target and player, which read what the test stored since. */
    void remake()
    {
        player.reset();
        target = std::make_unique<PlaybackTarget> (access(), midi);
        player = std::make_unique<ClipPlayer> (&audio, *target);
    }

    AppConfig& settings;
    std::shared_ptr<SilentMidiPorts> midi = std::make_shared<SilentMidiPorts>();
    AudioSetup audio;
    std::unique_ptr<PlaybackTarget> target;
    std::unique_ptr<ClipPlayer> player;
};
} // namespace sarnik::test
