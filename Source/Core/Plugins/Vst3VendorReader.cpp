#include "Core/Plugins/Vst3VendorReader.h"

#include "Core/Platform/WholeFile.h"

#include <string_view>
#include <vector>

namespace sarnik
{
namespace
{
/** A table is a line per installed plugin; far more than any computer holds. */
constexpr std::size_t maxTableBytes = std::size_t (64) << 20;

std::vector<std::string_view> splitAt (std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;)
    {
        const auto cut = text.find (separator);
        parts.push_back (text.substr (0, cut));
        if (cut == std::string_view::npos)
            return parts;
        text.remove_prefix (cut + 1);
    }
}
} // namespace

juce::File vst3BundleBinary (const juce::File& plugin)
{
    if (plugin.existsAsFile())
        return plugin;
#if JUCE_WINDOWS
    return plugin.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (plugin.getFileName());
#else
    return plugin.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (
        plugin.getFileNameWithoutExtension() + ".so");
#endif
}

std::string bundleStamp (const juce::File& plugin)
{
    juce::File stampFile;
    const auto macFiles = plugin.getChildFile ("Contents").getChildFile ("MacOS").findChildFiles (juce::File::findFiles, false);
    if (!macFiles.isEmpty())
        stampFile = macFiles.getFirst();
    else
    {
        stampFile = vst3BundleBinary (plugin);
        if (!stampFile.existsAsFile())
            return {};
    }
    return std::to_string (stampFile.getSize()) + ":" + std::to_string (stampFile.getLastModificationTime().toMilliseconds());
}

Vst3VendorReader::Vst3VendorReader (const juce::File& tableFile) : table (tableFile)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (table, bytes, maxTableBytes).failure != WholeFileFailure::none)
        return;
    std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    while (!text.empty())
    {
        const auto end = text.find_first_of ("\r\n");
        const auto line = text.substr (0, end);
        if (end == std::string_view::npos)
            text = {};
        else
            text.remove_prefix (end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
        const auto columns = splitAt (line, '\t');
        if (columns.size() < 2)
            continue;
        const auto column = [&columns] (size_t i) { return i < columns.size() ? std::string (columns[i]) : std::string(); };
        entries[column (0)] = {column (1), column (2), column (3), column (4)};
    }
}

Vst3VendorReader Vst3VendorReader::load (const juce::File& dataFolder)
{
    return Vst3VendorReader (dataFolder.getChildFile ("vst3_vendors.tsv"));
}

Vst3VendorReader::Vst3VendorReader (const Vst3VendorReader& other) : table (other.table)
{
    const std::lock_guard<std::mutex> hold (other.lock);
    entries = other.entries;
}

bool Vst3VendorReader::freshEntry (const juce::File& plugin, Vst3VendorEntry& entry) const
{
    // The stamp reads the file system: never while the lock is held.
    const auto stamp = bundleStamp (plugin);
    if (stamp.empty())
        return false;
    const std::lock_guard<std::mutex> hold (lock);
    const auto found = entries.find (plugin.getFullPathName().toStdString());
    if (found == entries.end() || found->second.stamp != stamp)
        return false;
    entry = found->second;
    return true;
}

bool Vst3VendorReader::vendorFor (const juce::File& plugin, std::string& vendor) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry))
        return false;
    vendor = entry.vendor;
    return true;
}

bool Vst3VendorReader::kindFor (const juce::File& plugin, std::string& kind) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry) || entry.kind.empty())
        return false;
    kind = entry.kind;
    return true;
}

bool Vst3VendorReader::classIdFor (const juce::File& plugin, std::string& classId) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry) || entry.classId.empty())
        return false;
    classId = entry.classId;
    return true;
}

std::string Vst3VendorReader::vendorOf (const juce::File& plugin) const
{
    std::string vendor;
    return vendorFor (plugin, vendor) ? vendor : std::string();
}

std::string Vst3VendorReader::kindOf (const juce::File& plugin) const
{
    std::string kind;
    return kindFor (plugin, kind) ? kind : std::string();
}

std::string Vst3VendorReader::classIdOf (const juce::File& plugin) const
{
    std::string classId;
    return classIdFor (plugin, classId) && classId != "?" ? classId : std::string();
}

} // namespace sarnik
