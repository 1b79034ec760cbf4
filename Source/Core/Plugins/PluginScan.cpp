#include "Core/Plugins/PluginScan.h"

#include "Core/Plugins/PluginIdentity.h"
#include "Core/Plugins/Vst3ModuleInfo.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <set>
#include <system_error>
#include <filesystem>

namespace sarnik
{
namespace
{
/** Far more folders than any plugin folder holds: a walk never runs unbounded. */
constexpr std::size_t maxWalkedFolders = 200000;

std::string joined (const std::string& base, const std::string& child)
{
    if (!base.empty() && (base.back() == '/' || base.back() == '\\'))
        return base + child;
    return base + "/" + child;
}

std::string lowered (const juce::String& text)
{
    return text.toLowerCase().toStdString();
}

/** The folder as the file system resolves it, so that a link back into the walk is seen. */
std::string realPath (const juce::File& folder)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (std::filesystem::path (folder.getFullPathName().toStdString()), error);
    return error ? folder.getFullPathName().toStdString() : real.string();
}

void addEntries (InstalledPluginList& list, const juce::File& file, const std::string& format)
{
    InstalledPlugin entry;
    entry.format = format;
    entry.name = file.getFileName().toStdString();
    entry.nameKey = pluginBundleName (entry.name);
    entry.path = file.getFullPathName().toStdString();
    if (format == "vst3")
        entry.bundleInfo = readVst3BundleInfo (file);
    entry.vendor = entry.bundleInfo.vendor;
    if (entry.bundleInfo.classes.empty())
    {
        list.entries.push_back (std::move (entry));
        return;
    }
    for (const auto& [id, kind] : entry.bundleInfo.classes)
    {
        auto one = entry;
        one.pluginId = id;
        one.instrumentKind = kind;
        list.entries.push_back (std::move (one));
    }
}
} // namespace

std::vector<std::string> pluginSearchFolders (const platform::PluginFolderSystem& system)
{
    using platform::RegistryRoot;
    std::vector<std::string> folders;
    const std::pair<RegistryRoot, const char*> keys[] = {
        {RegistryRoot::localMachine, "SOFTWARE\\VST"},
        {RegistryRoot::localMachine, "SOFTWARE\\WOW6432Node\\VST"},
        {RegistryRoot::currentUser, "SOFTWARE\\VST"},
        {RegistryRoot::currentUser, "SOFTWARE\\WOW6432Node\\VST"},
        {RegistryRoot::currentUser, "Software\\Image-Line\\Shared\\Plugins\\FL Studio"},
    };
    for (const auto& [root, key] : keys)
        system.readRegistryPluginFolders (root, key, folders);
    // The CLAP convention for a host's extra folders; they come before the usual ones.
    for (auto& folder : clapPathFolders (system))
        folders.push_back (std::move (folder));

    if (!system.usesWindowsFolders())
    {
        for (auto& folder : system.otherSystemFolders())
            folders.push_back (std::move (folder));
        return folders;
    }

    if (const auto local = system.environment ("LOCALAPPDATA"))
        for (const char* child : {"Programs/Common/VST3", "Programs/Common/VST2", "Programs/Common/CLAP"})
            folders.push_back (joined (*local, child));

    const auto common = system.environment ("CommonProgramFiles").value_or ("C:/Program Files/Common Files");
    const auto programs = system.environment ("ProgramFiles").value_or ("C:/Program Files");
    const auto programs86 = system.environment ("ProgramFiles(x86)").value_or ("C:/Program Files (x86)");
    folders.push_back (joined (common, "VST3"));
    folders.push_back (joined (common, "CLAP"));
    folders.push_back (joined (programs, "VSTPlugins"));
    folders.push_back (joined (programs86, "VSTPlugins"));
    folders.push_back (joined (common, "VST2"));
    folders.push_back (joined (programs, "Steinberg/VSTPlugins"));
    return folders;
}

std::vector<std::string> clapPathFolders (const platform::PluginFolderSystem& system)
{
    std::vector<std::string> folders;
    const auto value = system.environment ("CLAP_PATH");
    if (!value)
        return folders;
    const char separator = system.usesWindowsFolders() ? ';' : ':';
    std::size_t start = 0;
    for (;;)
    {
        const auto cut = value->find (separator, start);
        auto part = value->substr (start, cut == std::string::npos ? std::string::npos : cut - start);
        if (!juce::String (part).trim().isEmpty())
            folders.push_back (std::move (part));
        if (cut == std::string::npos)
            return folders;
        start = cut + 1;
    }
}

std::string pluginFileFormat (const juce::File& child, bool isFolder)
{
    const auto name = child.getFileName();
    const int dot = name.lastIndexOfChar ('.');
    const auto extension = dot < 0 ? juce::String() : name.substring (dot).toLowerCase();
    if (extension == ".dll")
        return "vst2";
    if (extension == ".vst3")
        return "vst3";
    if (extension == ".clap" && !isFolder)
        return "clap";
    return {};
}

InstalledPluginList scanInstalledPlugins (const std::vector<std::string>& folders)
{
    InstalledPluginList list;
    list.scanned = true;
    list.auListRead = false;

    std::set<std::string> roots;
    std::set<std::string> walked;
    for (const auto& path : folders)
    {
        // A folder of another system ("C:/...") is no path here.
        if (!juce::File::isAbsolutePath (path))
            continue;
        const juce::File root (path);
        if (!root.isDirectory() || !roots.insert (lowered (root.getFullPathName())).second)
            continue;
        list.searchedFolders.push_back (root.getFullPathName().toStdString());

        std::vector<juce::File> stack {root};
        while (!stack.empty())
        {
            const auto folder = stack.back();
            stack.pop_back();
            // A link that leads back into the walk, or two roots that overlap, walk a folder once.
            if (walked.size() >= maxWalkedFolders || !walked.insert (realPath (folder)).second)
                continue;
            for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                            juce::File::FollowSymlinks::yes))
            {
                const bool isFolder = child.isDirectory();
                const auto format = pluginFileFormat (child, isFolder);
                if (!format.empty())
                    addEntries (list, child, format);
                else if (isFolder)
                    stack.push_back (child);
            }
        }
    }
    list.auListRead = false;
    list.indexSimilarNames();
    return list;
}

InstalledPluginList scanInstalledPlugins()
{
    return scanInstalledPlugins (pluginSearchFolders (platform::systemPluginFolders()));
}

void fillVst3IdsFromTable (InstalledPluginList& list, const juce::File& dataFolder)
{
    const auto reader = Vst3VendorReader::load (dataFolder);
    for (auto& entry : list.entries)
    {
        if (entry.format != "vst3" || !entry.pluginId.empty() || !juce::File::isAbsolutePath (entry.path))
            continue;
        const auto classId = reader.classIdOf (juce::File (entry.path));
        if (!classId.empty())
            entry.pluginId = "vst3:" + classId;
    }
}

} // namespace sarnik
