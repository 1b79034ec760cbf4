/*
 * Opens a CLAP file as a shared library, runs its entry and turns the descriptors of its factory
 * into JUCE descriptions or a ClapInstance. Scanning and creating both go through loadClapModule
 * and then walk the factory's list. The two meet in descriptiveName, which holds the CLAP id: the
 * scan writes it and createPluginInstance searches for it. Descriptors and plugin code live in the
 * library's memory, so a ClapModule must stay loaded as long as they are used, which is why it
 * moves into the instance.
 */
#include "PluginJobs/ClapModule.h"

#include "Core/Platform/PluginFolders.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PluginScan.h"
#include "PluginJobs/ClapInstance.h"

#include <dlfcn.h>

namespace sarnik
{
// The assignment calls release() on this new object first, so the members' default values must be
// empty ones.
ClapModule::ClapModule (ClapModule&& other) noexcept
{
    *this = std::move (other);
}

ClapModule& ClapModule::operator= (ClapModule&& other) noexcept
{
    // Without this test a self-move would unload the library and lose it.
    if (this != &other)
    {
        release();
        file = other.file;
        // Each exchange leaves other empty, so its own release() does nothing and deinit and
        // dlclose run once per load.
        library = std::exchange (other.library, nullptr);
        entry = std::exchange (other.entry, nullptr);
        pluginFactory = std::exchange (other.pluginFactory, nullptr);
        initialised = std::exchange (other.initialised, false);
    }
    return *this;
}

// deinit is code inside the library, so it runs before dlclose, and only after an init that
// returned true. The members are cleared, so a second call does nothing.
void ClapModule::release()
{
    if (initialised && entry != nullptr && entry->deinit != nullptr)
        entry->deinit();
    initialised = false;
    pluginFactory = nullptr;
    entry = nullptr;
    if (library != nullptr)
        dlclose (std::exchange (library, nullptr));
}

// The result points into the loaded library and is void after release(). Null means no match, no
// usable factory or a count above the limit.
const clap::clap_plugin_descriptor* ClapModule::findDescriptor (const std::string& id) const
{
    if (pluginFactory == nullptr || pluginFactory->get_plugin_count == nullptr
        || pluginFactory->get_plugin_descriptor == nullptr)
        return nullptr;
    const auto count = pluginFactory->get_plugin_count (pluginFactory);
    if (count > maxClapPluginsPerFile)
        return nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* descriptor = pluginFactory->get_plugin_descriptor (pluginFactory, i);
        if (descriptor != nullptr && descriptor->id != nullptr && id == descriptor->id)
            return descriptor;
    }
    return nullptr;
}

// A failed step returns early and leaves pluginFactory null, though the library may stay open
// until release(). Callers therefore test isLoaded() before they use the factory.
void loadClapModule (ClapModule& module, const juce::File& file)
{
    module.release();
    module.file = file;
    const auto path = file.getFullPathName();
    // RTLD_NOW makes a missing symbol fail here instead of in a later call. RTLD_LOCAL keeps the
    // library's symbols apart, as each CLAP file exports the same name, clap_entry.
    module.library = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (module.library == nullptr)
        return;
    module.entry = static_cast<const clap::clap_plugin_entry*> (dlsym (module.library, "clap_entry"));
    if (module.entry == nullptr || module.entry->init == nullptr)
        return;
    module.initialised = module.entry->init (path.toRawUTF8());
    if (module.initialised && module.entry->get_factory != nullptr)
        module.pluginFactory =
            static_cast<const clap::clap_plugin_factory*> (module.entry->get_factory (clap::pluginFactoryId));
}

// Two ids can share a hash, so createPluginInstance compares the id text and not this number.
int clapIdHash (const juce::String& id)
{
    return id.hashCode();
}

void clapDescriptorToDescription (juce::PluginDescription& description, const clap::clap_plugin_descriptor* descriptor,
                                  const juce::File& moduleFile)
{
    if (descriptor == nullptr || descriptor->id == nullptr || descriptor->name == nullptr)
        return;
    const auto text = [] (const char* value) { return value == nullptr ? juce::String() : juce::String::fromUTF8 (value); };
    description.name = text (descriptor->name);
    // Not a display text: createPluginInstance finds the plugin again by this id.
    description.descriptiveName = text (descriptor->id);
    description.pluginFormatName = "CLAP";
    description.category = {};
    description.isInstrument = false;
    // The last known feature decides the category, while isInstrument stays true once set:
    // "instrument" followed by "audio-effect" gives the category "Fx" and still an instrument.
    if (descriptor->features != nullptr)
        for (auto* feature = descriptor->features; *feature != nullptr; ++feature)
        {
            const std::string_view word (*feature);
            if (word == "instrument")
            {
                description.isInstrument = true;
                description.category = "Instrument";
            }
            else if (word == "audio-effect")
                description.category = "Fx";
            else if (word == "note-effect")
                description.category = "Midi";
        }
    description.manufacturerName = text (descriptor->vendor);
    description.version = text (descriptor->version);
    description.fileOrIdentifier = moduleFile.getFullPathName();
    description.lastFileModTime = moduleFile.getLastModificationTime();
    description.lastInfoUpdateTime = juce::Time::getCurrentTime();
    description.uniqueId = clapIdHash (description.descriptiveName);
    // Fixed values, since no plugin is created to ask for its ports; ClapInstance::isUsable()
    // checks the real ones at creation.
    description.numInputChannels = 0;
    description.numOutputChannels = 2;
}

// The module lives only for this call; the descriptions stay valid because their strings are
// copies.
void ClapPluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                                            const juce::String& fileOrIdentifier)
{
    ClapModule module;
    const juce::File file (fileOrIdentifier);
    loadClapModule (module, file);
    if (!module.isLoaded())
        return;
    const auto* factory = module.factory();
    if (factory->get_plugin_count == nullptr || factory->get_plugin_descriptor == nullptr)
        return;
    // A factory that reports more plugins than any file holds is not listed at all.
    if (factory->get_plugin_count (factory) > maxClapPluginsPerFile)
        return;
    // The factory is asked for its count on each pass, so the limit is tested again in case the
    // answer changes.
    for (std::uint32_t i = 0; i < factory->get_plugin_count (factory) && i < maxClapPluginsPerFile; ++i)
    {
        const auto* descriptor = factory->get_plugin_descriptor (factory, i);
        if (descriptor == nullptr || descriptor->id == nullptr || descriptor->name == nullptr)
            continue;
        auto* description = results.add (new juce::PluginDescription());
        clapDescriptorToDescription (*description, descriptor, file);
    }
}

bool ClapPluginFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    return juce::File (fileOrIdentifier).hasFileExtension (".clap");
}

juce::String ClapPluginFormat::getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier)
{
    return juce::File (fileOrIdentifier).getFileNameWithoutExtension();
}

bool ClapPluginFormat::pluginNeedsRescanning (const juce::PluginDescription& description)
{
    // Only the path counts, and a directory counts as existing too; the stored modification time
    // is not compared.
    return !juce::File (description.fileOrIdentifier).exists();
}

bool ClapPluginFormat::doesPluginStillExist (const juce::PluginDescription& description)
{
    return juce::File (description.fileOrIdentifier).exists();
}

// Directories are listed along with files because a CLAP plugin can be a bundle, which is a folder
// with the .clap extension.
juce::StringArray ClapPluginFormat::searchPathsForPlugins (const juce::FileSearchPath& folders, bool recursive, bool)
{
    juce::StringArray found;
    for (int i = 0; i < folders.getNumPaths(); ++i)
        for (const auto& entry : juce::RangedDirectoryIterator (folders[i], recursive, "*",
                                                                 juce::File::findFilesAndDirectories))
            if (entry.getFile().hasFileExtension (".clap"))
                found.add (entry.getFile().getFullPathName());
    return found;
}

juce::FileSearchPath ClapPluginFormat::getDefaultLocationsToSearch()
{
    const auto& system = platform::systemPluginFolders();
    juce::FileSearchPath paths;
    for (const auto& folder : clapPathFolders (system))
        paths.add (juce::File (juce::String::fromUTF8 (folder.c_str())));
    // On Windows the list ends with these two folders, and otherSystemFolders() is not consulted.
    if (system.usesWindowsFolders())
    {
        const auto common = system.environment ("CommonProgramFiles").value_or ("C:/Program Files/Common Files");
        const auto local = system.environment ("LOCALAPPDATA").value_or ("");
        paths.add (juce::File (juce::String::fromUTF8 (common.c_str())).getChildFile ("CLAP"));
        paths.add (juce::File (juce::String::fromUTF8 (local.c_str())).getChildFile ("Programs/Common/CLAP"));
        return paths;
    }
    // Keeps folders whose path ends in "clap" in any case: "/usr/lib/clap" passes, "/usr/lib/vst3"
    // does not.
    for (const auto& folder : system.otherSystemFolders())
        if (juce::String (folder).endsWithIgnoreCase ("clap"))
            paths.add (juce::File (juce::String::fromUTF8 (folder.c_str())));
    return paths;
}

// The callback runs once, before this method returns, with either an instance and an empty error
// or null and an error text.
void ClapPluginFormat::createPluginInstance (const juce::PluginDescription& description, double sampleRate,
                                             int blockSize, PluginCreationCallback callback)
{
    ClapModule module;
    loadClapModule (module, juce::File (description.fileOrIdentifier));
    const clap::clap_plugin_descriptor* descriptor = nullptr;
    if (module.isLoaded() && module.factory()->get_plugin_count != nullptr
        && module.factory()->get_plugin_descriptor != nullptr)
    {
        const auto* factory = module.factory();
        const auto wanted = description.descriptiveName.toStdString();
        for (std::uint32_t i = 0; descriptor == nullptr && i < factory->get_plugin_count (factory) && i < maxClapPluginsPerFile;
             ++i)
        {
            const auto* candidate = factory->get_plugin_descriptor (factory, i);
            if (candidate != nullptr && candidate->id != nullptr && wanted == candidate->id)
                descriptor = candidate;
        }
    }
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
    if (descriptor != nullptr)
    {
        // descriptor stays valid across the move, which hands over the open library without
        // closing it. An instance that turns out unusable is destroyed at the end of this block,
        // before the callback runs.
        auto clapInstance = std::make_unique<ClapInstance> (std::move (module), descriptor, sampleRate, blockSize);
        if (clapInstance->isUsable())
            instance = std::move (clapInstance);
        else
            error = clapWrongPortsError;
    }
    else
        error = clapNotLoadedError;
    if (instance == nullptr)
        juce::Logger::writeToLog ("CLAP | " + error + " | " + description.name);
    callback (std::move (instance), error);
}
} // namespace sarnik
