#pragma once

// Where this computer keeps its plugins: the folders that workstations name in
// the Windows registry, the environment, and the usual plugin folders of other
// systems. The plugin scan asks this layer and nothing else; tests give it a
// layer of their own with folders in a temporary directory.

#include <optional>
#include <string>
#include <vector>

namespace sarnik::platform
{

enum class RegistryRoot
{
    localMachine,
    currentUser
};

class PluginFolderSystem
{
public:
    virtual ~PluginFolderSystem() = default;

    /** Appends the folders that one registry key names, through its values "VSTPluginsPath",
        the default value and "VstDir64" in this order. A key or value that cannot be read adds
        nothing; systems without a registry add nothing. */
    virtual void readRegistryPluginFolders (RegistryRoot root, const std::string& subKey,
                                            std::vector<std::string>& folders) const = 0;

    /** The environment variable's value; none when it is not set. */
    virtual std::optional<std::string> environment (const std::string& name) const = 0;

    /** Whether the plugin folders are Windows' (from the environment and its defaults). */
    virtual bool usesWindowsFolders() const = 0;

    /** The usual plugin folders of a system that is not Windows, in search order. */
    virtual std::vector<std::string> otherSystemFolders() const = 0;
};

/** The layer of the computer the program runs on. */
const PluginFolderSystem& systemPluginFolders();

} // namespace sarnik::platform
