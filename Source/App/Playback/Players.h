#pragma once

// The players of the program and the one audio setup they share: the clip and
// sample players, the arrangement, scene and table previews, the master files
// and the clip and sample commands, built in the order they depend on each
// other. On a machine without a sound card an offline device can stand in,
// run in real time on a thread of its own.

#include "App/Playback/ClipSampleCommands.h"
#include "App/Playback/MasterPlayback.h"
#include "App/Playback/ScenePlayback.h"
#include "App/Playback/TablePreview.h"
#include "Audio/AudioSetup.h"
#include "Audio/ClipPlayer.h"
#include "Audio/PlayableProbe.h"
#include "Audio/SamplePlayer.h"

#include <memory>

namespace sarnik
{

class Players
{
public:
    /** With a device type, only that type plays; an offline one is paced in real time. */
    Players (sarnik::SettingsAccess settings, std::unique_ptr<juce::AudioIODeviceType> deviceType = nullptr);
    ~Players();

    /** An offline device type when SARNIK_AUDIO_OFFLINE is set (machines without a sound card), else none. */
    static std::unique_ptr<juce::AudioIODeviceType> deviceTypeFromEnvironment();

    /** Stops every player and preview. */
    void stopAll();

private:
    class Pacer;
    std::unique_ptr<Pacer> pacer;

public:
    sarnik::AudioSetup setup;
    sarnik::PlaybackTarget target;
    sarnik::ClipPlayer clips;
    sarnik::SamplePlayer samples;
    sarnik::PlayableProbe probe;
    sarnik::ArrangementPlayback arrangement;
    ScenePlayback scenes;
    TablePreview table;
    MasterPlayback master;
    ClipSampleCommands commands;
};

} // namespace sarnik
