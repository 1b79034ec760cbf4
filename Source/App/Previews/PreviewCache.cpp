/*
 * Derives the name of a cached preview and keeps cache folders within their limits. A request is
 * reduced to key parts, these are joined into a text, and the hash of that text is the key, so
 * changed input leads to another file and old ones need no invalidation. The room check and the
 * pruning share one listing and one limit test and therefore agree on what fits. Age is the
 * modification time, so touching a file on use makes it survive longer.
 */
#include "App/Previews/PreviewCache.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Formats/NumberText.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <algorithm>
#include <charconv>

namespace sarnik
{
namespace
{
// Both texts must read the same on every machine, so the locale never takes part.
std::string fixedText (double value, int decimals)
{
    // Large enough for the longest double: a sign, 309 digits, the point and 12 decimals take 323
    // characters. 120 becomes "120.000000000000".
    char text[400];
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals);
    return end.ec == std::errc() ? std::string (text, end.ptr) : std::string ("0");
}

std::string generalText (double value)
{
    char text[64];
    // 17 significant digits tell any two different doubles apart; 0.1 becomes
    // "0.10000000000000001".
    const auto end = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, 17);
    return end.ec == std::errc() ? std::string (text, end.ptr) : std::string ("0");
}

/** The files directly in the folder whose extension equals the given one in any case. */
juce::Array<juce::File> cacheFilesIn (const juce::File& folder, const juce::String& extension)
{
    juce::Array<juce::File> files;
    if (! folder.isDirectory())
        return files;
    // Listed with "*" and tested here: the wildcard's letter case follows the platform.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileExtension().equalsIgnoreCase (extension))
            files.add (file);
    return files;
}

// Both limits are inclusive: exactly 50 files with exactly 209715200 bytes still fit.
bool withinLimits (int count, juce::int64 bytes)
{
    return count <= maxCacheFiles && bytes <= maxCacheBytes;
}
} // namespace

std::string cacheKeyText (const CacheKeyParts& parts)
{
    // The order, the separators and the number formats are all part of the key. Changing one of
    // them makes the existing cache files unreachable under their old names.
    std::string text;
    text += parts.projectPart + "\n";
    text += parts.itemPart + "\n";
    text += parts.valuePart + "\n";
    text += parts.pluginId + "\n";
    text += std::to_string (parts.moduleSize) + "\n";
    text += std::to_string (parts.moduleTime) + "\n";
    text += std::to_string (parts.kind) + "\n";
    text += fixedText (parts.tempo, 12) + "\n";
    text += std::to_string (parts.bars) + "\n";
    text += parts.content;
    return text;
}

std::string hashCacheKey (const CacheKeyParts& parts)
{
    return sha256Hex (cacheKeyText (parts));
}

juce::File pluginBinaryForKey (const juce::File& plugin)
{
    const auto macFolder = plugin.getChildFile ("Contents").getChildFile ("MacOS");
    if (macFolder.isDirectory())
    {
        auto files = macFolder.findChildFiles (juce::File::findFiles, false, "*");
        if (! files.isEmpty())
        {
            // A directory listing has no guaranteed order. Sorting by name picks the same file on
            // each run, and so keeps the key stable.
            std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                       { return a.getFileName().toStdString() < b.getFileName().toStdString(); });
            return files.getFirst();
        }
    }
    const auto binary = vst3BundleBinary (plugin);
    if (binary.existsAsFile())
        return binary;
    // If this is a folder, previewCacheKeyParts finds no file in it and leaves size and time at 0.
    return plugin;
}

std::string previewNotesText (const PreviewSequence& sequence)
{
    std::string text;
    // Lines follow the order of the sequence, so the same notes in another order give another key.
    for (const auto& note : sequence.notes)
        text += generalText (note.start) + ":" + generalText (note.length) + ":" + std::to_string (note.key) + ":"
                + std::to_string (note.velocity) + "\n";
    return text;
}

CacheKeyParts previewCacheKeyParts (const PreviewRequest& request, const juce::File& module)
{
    CacheKeyParts parts;
    // The default state does not depend on a project, so fixed words take the place of its parts
    // and requests from different projects can share one file.
    if (request.defaultState)
    {
        parts.projectPart = "default";
        parts.itemPart = "default";
        parts.valuePart = "default";
    }
    else
    {
        parts.projectPart = request.project.sourceChecksum;
        parts.itemPart = request.item.trackKey;
        parts.valuePart = request.item.slot ? std::to_string (*request.item.slot) : std::string ("unknown");
    }
    parts.pluginId = request.plugin.pluginId;
    // Replacing the plugin's binary normally changes its size or time, which keeps renders of the
    // former binary from being reused.
    if (module.existsAsFile())
    {
        parts.moduleSize = module.getSize();
        parts.moduleTime = platform::modificationTimeMs (module);
    }
    parts.kind = 4;
    const auto tempo = parseNumberText (request.tempoText.toStdString());
    parts.tempo = tempo && *tempo > 0.0 ? *tempo : 120.0;
    parts.bars = 8;
    // Hashed on its own, so the key text stays short however many notes there are.
    parts.content = sha256Hex (previewNotesText (request.sequence));
    return parts;
}

std::string previewCacheKey (const PreviewRequest& request, const juce::File& module)
{
    return hashCacheKey (previewCacheKeyParts (request, module));
}

juce::File previewCacheFolder (const juce::File& dataFolder)
{
    return dataFolder.getChildFile ("preview_cache");
}

// A folder that does not exist lists no files and therefore has room.
bool previewCacheHasRoom (const juce::File& cacheFolder)
{
    const auto files = cacheFilesIn (cacheFolder, ".wav");
    juce::int64 bytes = 0;
    for (const auto& file : files)
        bytes += file.getSize();
    return withinLimits (files.size(), bytes);
}

juce::File defaultStateMark (const juce::File& cacheFile)
{
    // "abc.wav" gets "abc.default", which the ".wav" listing skips, so marks do not count towards
    // the limits.
    return cacheFile.withFileExtension (".default");
}

void pruneCacheFolder (const juce::File& folder, const juce::String& extension)
{
    struct Entry
    {
        juce::File file;
        juce::int64 size;
        juce::int64 time;
    };
    std::vector<Entry> entries;
    juce::int64 bytes = 0;
    for (const auto& file : cacheFilesIn (folder, extension))
    {
        // Size and time are read once, so the sort compares fixed values and the sum matches what
        // is subtracted later.
        entries.push_back ({file, file.getSize(), platform::modificationTimeMs (file)});
        bytes += entries.back().size;
    }
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b) { return a.time < b.time; });
    std::size_t oldest = 0;
    // With 52 small files the two oldest go and the loop ends at 50. One index moves through the
    // sorted list, so the loop also ends when deletions fail.
    while (oldest < entries.size() && ! withinLimits ((int) (entries.size() - oldest), bytes))
    {
        bytes -= entries[oldest].size;
        // A file that cannot be deleted is dropped from the list all the same.
        entries[oldest].file.deleteFile();
        defaultStateMark (entries[oldest].file).deleteFile();
        ++oldest;
    }
}

} // namespace sarnik
