/*
 * Embeds a CLAP plugin's own X11 GUI in a JUCE editor. The constructor only looks up the GUI
 * extension; attach() then creates the GUI, takes its size, makes the host window and hands it to
 * the plugin before showing it. Sizes the plugin reports, in attach() or later through the cell's
 * resizeWindow callback, go through takePluginSize().
 */
#include "Look/ClapLookEditor.h"

#include "Core/Plugins/LookExitCodes.h"

#include <cmath>

namespace sarnik
{
ClapLookEditor::ClapLookEditor (ClapInstance& instance)
    : juce::AudioProcessorEditor (instance), plugin (instance.clapPlugin()), cell (instance.hostState().pluginCell)
{
    if (plugin != nullptr && plugin->get_extension != nullptr)
        gui = static_cast<const clap::clap_plugin_gui*> (plugin->get_extension (plugin, clap::extGui));
    setOpaque (true);
}

ClapLookEditor::~ClapLookEditor()
{
    // The callback holds this editor's pointer and the cell is shared, so it is cleared before the
    // plugin is called again.
    if (cell != nullptr)
        cell->resizeWindow = nullptr;
    if (gui != nullptr && guiCreated)
    {
        if (gui->hide != nullptr)
            gui->hide (plugin);
        if (gui->destroy != nullptr)
            gui->destroy (plugin);
    }
    embedded.removeClient();
}

int ClapLookEditor::attach()
{
    if (gui == nullptr || gui->is_api_supported == nullptr || gui->create == nullptr || gui->get_size == nullptr
        || gui->set_parent == nullptr || gui->show == nullptr
        || !gui->is_api_supported (plugin, clap::windowApiX11, false))
        return lookExitNoEditor;
    // Set before create() so that a resize the plugin asks for while creating its GUI already
    // reaches the editor.
    if (cell != nullptr)
        cell->resizeWindow = [this] (std::uint32_t width, std::uint32_t height) {
            takePluginSize (width, height);
            return true;
        };
    if (!gui->create (plugin, clap::windowApiX11, false))
        return lookExitEditorRefused;
    // From here on the destructor owes the plugin a destroy(), even when a later step refuses.
    guiCreated = true;

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!gui->get_size (plugin, &width, &height) || width == 0 || height == 0)
        return lookExitEditorRefused;
    takePluginSize (width, height);

    embedded.setBounds (getLocalBounds());
    addAndMakeVisible (embedded);
    const auto host = embedded.getHostWindowID();
    if (host == 0)
        return lookExitEditorRefused;
    clap::clap_window window {};
    window.api = clap::windowApiX11;
    window.x11 = host;
    if (!gui->set_parent (plugin, &window) || !gui->show (plugin))
        return lookExitEditorRefused;
    return 0;
}

void ClapLookEditor::takePluginSize (std::uint32_t width, std::uint32_t height)
{
    // The plugin's size is in physical pixels; the editor's in logical ones.
    double scale = 1.0;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        scale = std::max (1.0, display->scale);
    // Rounded up so that no pixel is cut off: 801 physical pixels at scale 2 become 401 logical
    // ones.
    setSize (static_cast<int> (std::ceil (width / scale)), static_cast<int> (std::ceil (height / scale)));
}

void ClapLookEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

void ClapLookEditor::resized()
{
    embedded.setBounds (getLocalBounds());
}
} // namespace sarnik
