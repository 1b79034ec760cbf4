// A project's devices matched to the plugins a scan found: by id where both
// sides have one, else by name key with the vendor where both name one.

#include "App/ProjectDetail/InstalledPlugins.h"
#include "Support/InstalledEntries.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using sarnik::test::installedEntry;

const std::string idA = "vst3:0123456789ABCDEF0123456789ABCDEF";
const std::string idB = "vst3:FEDCBA9876543210FEDCBA9876543210";

ProjectDevice device (const char* format, const std::string& pluginId, const char* name, const char* vendor)
{
    ProjectDevice d;
    d.format = format;
    d.pluginId = pluginId;
    d.name = name;
    d.vendor = vendor;
    return d;
}
} // namespace

TEST (InstalledPlugins, devicesMatchScannedFilesByIdOrNameKey)
{
    InstalledPluginList list;
    list.scanned = true;
    list.entries = {installedEntry ("vst2", "", "Lead_x64.dll", "", "/vst/Lead_x64.dll"),
                    installedEntry ("vst3", idA, "Pad.vst3", "Acme", "/vst3/Pad.vst3", 1),
                    installedEntry ("vst3", "", "Verb.vst3", "", "/vst3/Verb.vst3"),
                    installedEntry ("clap", "", "Keys.clap", "Keys Co", "/clap/Keys.clap")};
    const struct
    {
        ProjectDevice device;
        int state;
        const char* file;
    } cases[] = {
        // A scan knows no ids of VST2 files: the name key finds them.
        {device ("vst2", "vst2:1280", "Lead", ""), 0, "/vst/Lead_x64.dll"},
        {device ("vst3", idA, "Renamed", ""), 0, "/vst3/Pad.vst3"},
        {device ("vst3", idB, "Pad", "Acme"), 2, nullptr},   // both ids known and different
        {device ("vst3", "", "pad", "ACME"), 0, "/vst3/Pad.vst3"},
        {device ("vst3", idB, "Verb", "Verb Co"), 0, "/vst3/Verb.vst3"},
        {device ("clap", "clap:com.keys", "Keys", "Other"), 2, nullptr}, // another maker's plugin
        {device ("clap", "", "Keys", ""), 0, "/clap/Keys.clap"},
        {device ("vst2", "", "Pad", "Acme"), 1, nullptr},    // installed only in another format
        {device ("vst3", "", "", ""), 2, nullptr},
    };
    for (const auto& c : cases)
    {
        const auto& d = c.device;
        EXPECT_EQ (matchDevicesToInstalled ({d}, list), std::vector<int> {c.state}) << d.format << " " << d.name;
        EXPECT_EQ (fileOf (list, d.format, d.pluginId, d.name, d.vendor), c.file == nullptr ? juce::File() : juce::File (c.file))
            << d.format << " " << d.name;
    }
}
