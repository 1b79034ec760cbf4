#pragma once

// The editor of a CLAP plugin in the picture program: the CLAP host offers no
// editor of its own, so this one asks the plugin's GUI extension for an embedded
// X11 window and gives it the host window of an embedding component.

#include "PluginJobs/ClapInstance.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace sarnik
{
class ClapLookEditor final : public juce::AudioProcessorEditor
{
public:
    /** No window exists yet: attach() makes it once the editor is on the desktop. */
    explicit ClapLookEditor (ClapInstance& instance);
    ~ClapLookEditor() override;

    /** Creates the plugin's GUI, sizes the editor to it and shows it inside: 0 on
        success, lookExitNoEditor when the plugin has no X11 GUI, lookExitEditorRefused
        when it would not make or show one. Needs the editor's peer. */
    int attach();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Sizes the editor to the plugin's physical pixels. */
    void takePluginSize (std::uint32_t width, std::uint32_t height);

    const clap::clap_plugin* plugin = nullptr;
    std::shared_ptr<ClapPluginCell> cell;
    const clap::clap_plugin_gui* gui = nullptr;
    juce::XEmbedComponent embedded { false, false };
    bool guiCreated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapLookEditor)
};
} // namespace sarnik
