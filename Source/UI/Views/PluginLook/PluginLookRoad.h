#pragma once

// From a click on a track's picture tile to the shown picture: one current
// picture job at a time, a thumbnail loader for the pictures already cached,
// and the picture window kept from its first use. Message thread, except the
// job and loader bodies, which run on threads of their own and post back.

#include "App/PluginLook/PluginLookPicture.h"
#include "App/Shell/UiStateSettings.h"
#include "UI/Views/PluginLook/PluginLookPorts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <optional>

namespace sarnik
{

using LookFlag = std::shared_ptr<std::atomic<bool>>;
/** The installed plugin file of an instrument; the empty file while unknown. */
using PluginFileLookup = std::function<juce::File (const ExportInstrumentChoice&)>;

/** One per main content. */
class PluginLookState
{
public:
    PluginLookState();
    /** Stops the job and the loader; deletes the chooser and the window; leaves the list alone. */
    ~PluginLookState();

    /** Stops the current job, if any: its flag is set and its tile goes idle. */
    void cancelPluginLookPicture (PluginSoundListPort& list);

    LookFlag jobFlag;
    std::int64_t jobKey = 0;
    LookFlag loaderFlag;
    /** From "plugin_look_window_pos" at start-up and every move of the window. */
    std::optional<juce::Point<int>> rememberedPosition;
    std::shared_ptr<PluginLookWindowPort> window;
    /** The chooser of the last "Save as...". */
    std::unique_ptr<LookSaveChooser> chooser;

    /** How pictures are made, and how the window, the chooser and the displays are had. */
    LookRunSettings run;
    std::function<std::shared_ptr<PluginLookWindowPort>()> makeWindow;
    std::function<std::unique_ptr<LookSaveChooser>()> makeChooser;
    std::function<juce::Array<juce::Displays::Display>()> displays;

    JUCE_DECLARE_NON_COPYABLE (PluginLookState)
};

struct LookJob
{
    LookFlag flag;
    LookRequest request;
    LookRunSettings run;
    PluginSoundListPort* list = nullptr;
    PluginLookState* state = nullptr;
    SettingsStore* settings = nullptr;
    std::int64_t itemKey = 0;
    juce::String title;
    juce::Rectangle<int> largestSize;
    float scale = 1.0f;
    juce::Rectangle<int> displayArea;
};

struct LookJobResult
{
    LookFlag flag;
    juce::File pictureFile;
    juce::String error;
    juce::String note;
    juce::Image windowPicture;
    juce::Image thumbnail;
    juce::Time pictureDate;
    PluginSoundListPort* list = nullptr;
    PluginLookState* state = nullptr;
    SettingsStore* settings = nullptr;
    std::int64_t itemKey = 0;
    juce::String title;
    float scale = 1.0f;
    juce::Rectangle<int> displayArea;
};

/** The request of a track: cache folder, installed plugin, copies of project and item. */
LookRequest lookRequestFor (const PreviewProject& project, const PreviewItem& item, const juce::File& dataFolder,
                            const PluginFileLookup& pluginFileOf);

/** The handler of a click on a track's tile: a second click on a working tile stops it. */
void showPluginLookPicture (PluginSoundListPort& list, PluginLookState& state, SettingsStore& settings,
                            const juce::File& dataFolder, const PluginFileLookup& pluginFileOf, std::int64_t projectId,
                            std::int64_t trackId);

/** The click handler bound to its list, state, settings, data folder and lookup; the
    real state reader and picture program are filled in where unset, and the window
    position from "plugin_look_window_pos". */
std::function<void (std::int64_t, std::int64_t)> wirePluginLookRequest (PluginSoundListPort& list,
                                                                        PluginLookState& state,
                                                                        SettingsStore& settings,
                                                                        const juce::File& dataFolder,
                                                                        PluginFileLookup pluginFileOf);

/** Body of a picture thread: makes, scales and posts the picture. */
void makePluginLookPictureJob (const LookJob& job);

/** The posted result on the message thread; dropped when cancelled or superseded. */
void showPluginLookResult (const LookJobResult& result);

/** After the list was filled: tiles whose picture is cached show it; renders nothing. */
void queuePluginLookPictures (PluginSoundListPort& list, PluginLookState& state,
                              const std::vector<PreviewProject>& projects, const juce::File& dataFolder,
                              const PluginFileLookup& pluginFileOf);

} // namespace sarnik
