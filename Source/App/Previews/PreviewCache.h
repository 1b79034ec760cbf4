#pragma once

// The preview cache: every finished preview is a WAV file in `preview_cache`,
// named by a content key (plugin module, preset source, notes, tempo). The key
// text and the pruning serve the plugin-window pictures (`look_cache`) too.

#include "App/Previews/PreviewRequest.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace sarnik
{

inline constexpr int maxCacheFiles = 50;
inline constexpr juce::int64 maxCacheBytes = 209715200;

/** The values a cache file name is made from. The key text writes tempo before bars. */
struct CacheKeyParts
{
    std::string projectPart;
    std::string itemPart;
    std::string valuePart;
    std::string pluginId;
    std::int64_t moduleSize = 0;
    std::int64_t moduleTime = 0;
    std::int32_t kind = 4;
    std::int32_t bars = 8;
    double tempo = 120.0;
    std::string content;
};

/** The ten parts joined by "\n", tempo with 12 decimals. */
std::string cacheKeyText (const CacheKeyParts& parts);

/** 64 lowercase hex digits: SHA-256 of the key text. */
std::string hashCacheKey (const CacheKeyParts& parts);

/** The file whose size and time stand for the plugin's version. */
juce::File pluginBinaryForKey (const juce::File& plugin);

/** One "start:length:key:velocity\n" line per note, seconds with 17 significant digits. */
std::string previewNotesText (const PreviewSequence& sequence);

/** The key parts of a preview request rendered through the given module file. */
CacheKeyParts previewCacheKeyParts (const PreviewRequest& request, const juce::File& module);

/** hashCacheKey of the request's parts, without "-loop". */
std::string previewCacheKey (const PreviewRequest& request, const juce::File& module);

/** The data folder's `preview_cache` (not created here). */
juce::File previewCacheFolder (const juce::File& dataFolder);

/** False when the folder holds more than 50 ".wav" files or more than 200 MiB in them. */
bool previewCacheHasRoom (const juce::File& cacheFolder);

/** Deletes the oldest files of the extension (with its dot, any letter case) until
    at most 50 remain holding at most 200 MiB. */
void pruneCacheFolder (const juce::File& folder, const juce::String& extension);

/** The empty file beside a cache file that holds the plugin's default state rather than the
    project's (the track kept none): a later cache hit still says so. Pruning takes it along. */
juce::File defaultStateMark (const juce::File& cacheFile);

} // namespace sarnik
