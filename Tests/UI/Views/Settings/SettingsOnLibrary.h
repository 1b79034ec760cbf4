#pragma once

// The settings window's services over a library of its own, as the program hands them to
// the window: its settings, a recording shell and the test's sound, with the test's message
// dispatcher standing in while they live. Their end frees the sound and the settings
// before the library, then runs what they posted last.

#include "Tests/UI/Views/Settings/SettingsTestSound.h"

#include "App/Shell/PlatformShell.h"
#include "Core/Database/AppConfig.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "UI/Views/Settings/SettingsWindow.h"

#include <memory>

namespace sarnik::test
{
/** A body made of services() is freed before this. */
class SettingsOnLibrary
{
public:
    SettingsOnLibrary()
    {
        previous = platform::setMessageDispatcher (dispatcher);
        openError = store.open();
        settings = std::make_unique<AppConfig> (store);
        sound = std::make_unique<TestSound> (*settings);
    }

    ~SettingsOnLibrary()
    {
        sound.reset();
        settings.reset();
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
    }

    SettingsOnLibrary (const SettingsOnLibrary&) = delete;
    SettingsOnLibrary& operator= (const SettingsOnLibrary&) = delete;

    SettingsServices services() { return {*settings, shell, sound->audio, *sound->target, *sound->player, data.folder, false, {}}; }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    TempFolder data;
    LibraryStore store {data.folder};
    /** Empty when the library opened. */
    juce::String openError;
    RecordingPlatformShell shell {data.folder};
    std::unique_ptr<AppConfig> settings;
    std::unique_ptr<TestSound> sound;
};
} // namespace sarnik::test
