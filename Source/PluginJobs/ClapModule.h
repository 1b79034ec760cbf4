#pragma once

// A loaded ".clap" file and the framework format that lists and creates its
// plugins. Every find and every create loads the file anew; the module is
// released at the end, or handed to the instance it made.

#include "PluginJobs/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace sarnik
{
struct ClapModule
{
    juce::File file;
    void* library = nullptr;
    const clap::clap_plugin_entry* entry = nullptr;
    const clap::clap_plugin_factory* pluginFactory = nullptr;
    bool initialised = false;

    ClapModule() = default;
    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;
    ClapModule (ClapModule&& other) noexcept;
    ClapModule& operator= (ClapModule&& other) noexcept;
    ~ClapModule() { release(); }

    /** Deinit (only after a successful init), then the library is freed. */
    void release();
    bool isLoaded() const { return initialised && pluginFactory != nullptr; }
    const clap::clap_plugin_factory* factory() const { return pluginFactory; }
    /** The first descriptor whose id equals the text exactly; null without one. */
    const clap::clap_plugin_descriptor* findDescriptor (const std::string& id) const;
};

/** Loads the library, calls the entry's init with the file's path and fetches the
    plugin factory. Never throws; a failure leaves the record unusable. */
void loadClapModule (ClapModule& module, const juce::File& file);

/** Fills the description from a descriptor: nothing without descriptor or id, an
    untouched description without a name. */
void clapDescriptorToDescription (juce::PluginDescription& description, const clap::clap_plugin_descriptor* descriptor,
                                  const juce::File& moduleFile);

/** The framework's text hash of the id (h = 31 h + c over its code points). */
int clapIdHash (const juce::String& id);

class ClapPluginFormat : public juce::AudioPluginFormat
{
public:
    ~ClapPluginFormat() override = default;
    juce::String getName() const override { return "CLAP"; }
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                              const juce::String& fileOrIdentifier) override;
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override;
    bool pluginNeedsRescanning (const juce::PluginDescription& description) override;
    bool doesPluginStillExist (const juce::PluginDescription& description) override;
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive,
                                             bool allowAsync) override;
    juce::FileSearchPath getDefaultLocationsToSearch() override;

protected:
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }
    void createPluginInstance (const juce::PluginDescription& description, double sampleRate, int blockSize,
                               PluginCreationCallback callback) override;
};

inline constexpr const char* clapNotLoadedError = "CLAP plugin could not be loaded";
inline constexpr const char* clapWrongPortsError =
    "CLAP must have no main input and a main output with one or two channels";
} // namespace sarnik
