/*
 * Answers where plugins may lie on this system, from the registry, environment variables and a
 * fixed list of folders. One stateless object serves every caller through the PluginFolderSystem
 * interface. Registry reading exists only in the Windows build; elsewhere that method leaves the
 * caller's list as it was. The folders are returned as text, without a check that they exist.
 */
#include "Core/Platform/PluginFolders.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

namespace sarnik::platform
{
namespace
{
#if JUCE_WINDOWS
// Counts bytes for the registry read, but characters for the expanded text below.
constexpr DWORD valueBufferBytes = 32768;

/** Appends the folder that one value of the open key names: a text, or a text with environment
    references expanded; any other type, a missing value or one too large adds nothing. */
void readRegistryFolderValue (HKEY key, const wchar_t* valueName, std::vector<std::string>& folders)
{
    // The extra zeroed character ends the text even when the stored value has no terminator of its
    // own.
    std::vector<BYTE> data (valueBufferBytes + sizeof (wchar_t), 0);
    DWORD type = 0;
    // Passed in as the room available; the call overwrites it with the size of the value.
    DWORD size = valueBufferBytes;
    if (RegQueryValueExW (key, valueName, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return;
    const auto* text = reinterpret_cast<const wchar_t*> (data.data());
    if (type == REG_SZ)
    {
        folders.push_back (juce::String (text).toStdString());
        return;
    }
    if (type != REG_EXPAND_SZ)
        return;
    std::vector<wchar_t> expanded (valueBufferBytes + 1, 0);
    const DWORD needed = ExpandEnvironmentStringsW (text, expanded.data(), valueBufferBytes);
    // The count includes the terminator. Zero means failure, and more than the buffer holds means
    // the text was not fully expanded, so neither is used.
    if (needed == 0 || needed > valueBufferBytes)
        return;
    folders.push_back (juce::String (expanded.data()).toStdString());
}
#endif

class SystemPluginFolders final : public PluginFolderSystem
{
public:
    // Appends to the list and never clears it, so folders from several keys can be gathered by
    // repeated calls. A key that cannot be opened adds nothing.
    void readRegistryPluginFolders ([[maybe_unused]] RegistryRoot root, [[maybe_unused]] const std::string& subKey,
                                    [[maybe_unused]] std::vector<std::string>& folders) const override
    {
#if JUCE_WINDOWS
        HKEY key = nullptr;
        const auto name = juce::String (subKey);
        if (RegOpenKeyExW (root == RegistryRoot::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                           name.toWideCharPointer(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return;
        readRegistryFolderValue (key, L"VSTPluginsPath", folders);
        // A null name reads the key's default value.
        readRegistryFolderValue (key, nullptr, folders);
        readRegistryFolderValue (key, L"VstDir64", folders);
        // Reached on every path after a successful open, because the helper reports nothing and
        // simply adds no folder on failure.
        RegCloseKey (key);
#endif
    }

    std::optional<std::string> environment (const std::string& name) const override
    {
        // Tells an unset variable from one set to an empty text: the first gives nothing, the
        // second an empty string.
        if (const char* value = std::getenv (name.c_str()))
            return std::string (value);
        return std::nullopt;
    }

    bool usesWindowsFolders() const override
    {
#if JUCE_WINDOWS
        return true;
#else
        return false;
#endif
    }

    std::vector<std::string> otherSystemFolders() const override
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString();
#if JUCE_MAC
        return {home + "/Library/Audio/Plug-Ins/VST3", "/Library/Audio/Plug-Ins/VST3",
                home + "/Library/Audio/Plug-Ins/CLAP", "/Library/Audio/Plug-Ins/CLAP",
                home + "/Library/Audio/Plug-Ins/VST",  "/Library/Audio/Plug-Ins/VST"};
#else
        // This branch serves every system but macOS, the Windows build included.
        return {home + "/.vst3", "/usr/lib/vst3", "/usr/local/lib/vst3",
                home + "/.clap", "/usr/lib/clap", "/usr/local/lib/clap"};
#endif
    }
};
} // namespace

const PluginFolderSystem& systemPluginFolders()
{
    // Built on the first call, which C++ makes safe when several threads arrive together, and
    // const from then on.
    static const SystemPluginFolders system;
    return system;
}

} // namespace sarnik::platform
