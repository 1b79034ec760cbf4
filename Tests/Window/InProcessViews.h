#pragma once

// What the window tests need to build the program's views in their own process beside the
// program they start: the framework without a display of its own, and the plugins found
// under a home folder of the test's.

#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/PluginScan.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace sarnik::test
{
/** The framework in this process without a display, so that views are drawn and texts are
    measured in the program's fonts; the program's window has its own display. */
struct InProcessViews
{
    InProcessViews()
    {
        setenv ("DISPLAY", ":-1", 1);
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }
    ~InProcessViews()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        gui.reset();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    SarnikLookAndFeel look;
};

/** The installed plugins as the program finds them with `home` as its home folder. */
inline InstalledPluginList installedWithHome (const juce::File& home, const juce::File& data)
{
    const auto* before = std::getenv ("HOME");
    const std::string kept = before != nullptr ? before : "";
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    auto list = scanInstalledPlugins (pluginSearchFolders (platform::systemPluginFolders()));
    fillVst3IdsFromTable (list, data);
    if (before != nullptr)
        setenv ("HOME", kept.c_str(), 1);
    else
        unsetenv ("HOME");
    return list;
}
} // namespace sarnik::test
