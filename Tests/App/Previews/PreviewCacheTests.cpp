/*
 * Pins how a preview request becomes a cache key and how the cache folder stays within its limits.
 * The request and the plugin's binary give ten key parts, the parts are joined into text, and the
 * SHA-256 of that text is the key, so a changed step would leave stored previews unfound. The key
 * tests alter one shared request and compare lines, hashes or whole keys. The folder tests lay out
 * files with chosen sizes and times in a temporary folder, prune it and look at what is left. The
 * last test covers turning an eight-bar preview into a sequence.
 */
#include "App/Previews/PreviewCache.h"

#include "Core/Formats/ContentHash.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace sarnik
{
namespace
{
// The base that the key tests alter. Tempo 100 and slot 2 differ from the fallbacks 120 and
// "unknown", so a value lost on the way to the key shows up.
PreviewRequest trackRequest()
{
    PreviewRequest request;
    request.project.sourceChecksum = std::string (64, 'c');
    request.item.trackKey = "track-7";
    request.item.slot = 2;
    request.plugin = { "clap", "com.example.sine", "Sine", "Example" };
    request.sequence.notes = { { 0.0, 0.5, 60, 100 }, { 0.5, 0.25, 64, 90 } };
    request.tempoText = "100";
    return request;
}

// Splits the key text at its line breaks, so index n is the part n + 1: 0 to 2 project, item and
// value, 3 plugin id, 4 and 5 module size and time, 6 kind, 7 tempo, 8 bars, 9 content.
std::vector<std::string> keyLines (const CacheKeyParts& parts)
{
    std::vector<std::string> lines;
    juce::StringArray split;
    split.addTokens (juce::String (cacheKeyText (parts)), "\n", "");
    for (const auto& line : split)
        lines.push_back (line.toStdString());
    return lines;
}

TEST (PreviewCacheKey, KeyTextWritesTheTenPartsInOrderWithTempoBeforeBars)
{
    CacheKeyParts parts;
    parts.projectPart = "p";
    parts.itemPart = "i";
    parts.valuePart = "unknown";
    parts.pluginId = "id";
    // Size and time in milliseconds are both beyond 32 bits, so a narrower type anywhere on the
    // way would change the text.
    parts.moduleSize = 123456789012;
    parts.moduleTime = 1700000000123;
    parts.kind = 4;
    parts.bars = 8;
    parts.tempo = 120.0;
    parts.content = "abc";
    // Parts are separated by single line breaks with none after the last, and the tempo has twelve
    // decimals. Any change to this layout changes every key.
    const std::string expected = "p\ni\nunknown\nid\n123456789012\n1700000000123\n4\n120.000000000000\n8\nabc";
    EXPECT_EQ (cacheKeyText (parts), expected);
    EXPECT_EQ (hashCacheKey (parts), sha256Hex (expected));
    // The text above hashed by another tool.
    EXPECT_EQ (hashCacheKey (parts), "f64a07d89003497683b1d092be1d96ecc8e7418b617ff0edea3f707fb78745e8");

    // A fraction keeps the same width after the point: 97.5 becomes one 5 and eleven zeros.
    parts.tempo = 97.5;
    EXPECT_EQ (keyLines (parts)[7], "97.500000000000");
}

TEST (PreviewCacheKey, RequestPartsTable)
{
    const juce::File module;
    struct Case
    {
        const char* what;
        std::function<void (PreviewRequest&)> change;
        std::vector<std::string> firstThree;
        std::string tempo;
    };
    // Slot 0 is a real slot and is written as "0"; only a missing slot becomes "unknown". The
    // default state replaces all three source parts. A tempo that is no number or not above zero
    // falls back to 120, while a leading plus sign is accepted.
    const std::vector<Case> cases {
        { "track", [] (PreviewRequest&) {}, { std::string (64, 'c'), "track-7", "2" }, "100.000000000000" },
        { "slot 0", [] (PreviewRequest& r) { r.item.slot = 0; }, { std::string (64, 'c'), "track-7", "0" }, "100.000000000000" },
        { "no slot", [] (PreviewRequest& r) { r.item.slot.reset(); }, { std::string (64, 'c'), "track-7", "unknown" },
          "100.000000000000" },
        { "default state", [] (PreviewRequest& r) { r.defaultState = true; r.tempoText = "120"; },
          { "default", "default", "default" }, "120.000000000000" },
        { "tempo 0", [] (PreviewRequest& r) { r.tempoText = "0"; }, { std::string (64, 'c'), "track-7", "2" },
          "120.000000000000" },
        { "tempo -5", [] (PreviewRequest& r) { r.tempoText = "-5"; }, { std::string (64, 'c'), "track-7", "2" },
          "120.000000000000" },
        { "tempo letters", [] (PreviewRequest& r) { r.tempoText = "fast"; }, { std::string (64, 'c'), "track-7", "2" },
          "120.000000000000" },
        { "tempo empty", [] (PreviewRequest& r) { r.tempoText = ""; }, { std::string (64, 'c'), "track-7", "2" },
          "120.000000000000" },
        { "tempo fraction", [] (PreviewRequest& r) { r.tempoText = "+133.25"; }, { std::string (64, 'c'), "track-7", "2" },
          "133.250000000000" },
    };
    for (const auto& c : cases)
    {
        auto request = trackRequest();
        c.change (request);
        const auto parts = previewCacheKeyParts (request, module);
        const auto lines = keyLines (parts);
        // Must stop the test on a wrong count, since the lines below index up to 9 and step three
        // past the beginning.
        ASSERT_EQ (lines.size(), 10u) << c.what;
        EXPECT_EQ (std::vector<std::string> (lines.begin(), lines.begin() + 3), c.firstThree) << c.what;
        EXPECT_EQ (lines[3], "com.example.sine") << c.what;
        EXPECT_EQ (lines[4], "0") << c.what;
        EXPECT_EQ (lines[5], "0") << c.what;
        EXPECT_EQ (lines[6], "4") << c.what;
        EXPECT_EQ (lines[7], c.tempo) << c.what;
        EXPECT_EQ (lines[8], "8") << c.what;
        // The notes enter as a hash and not as text, so their own line breaks cannot add lines to
        // the key.
        EXPECT_EQ (lines[9], sha256Hex (previewNotesText (request.sequence))) << c.what;
    }
}

TEST (PreviewCacheKey, DefaultStateKeyIsTheSameFromAnyProjectAndTheLoopFlagLeavesItAlone)
{
    auto first = trackRequest();
    first.defaultState = true;
    auto second = first;
    second.project.sourceChecksum = std::string (64, 'd');
    second.item.trackKey = "other";
    second.item.slot.reset();
    // The loop flag stays out of the key, so a looped and a single preview of one request share it
    // and need different file names.
    second.loop = true;
    EXPECT_EQ (previewCacheKey (first, {}), previewCacheKey (second, {}));
    auto notDefault = first;
    // Only the flag differs here, so the project, track and slot come back into the key.
    notDefault.defaultState = false;
    EXPECT_NE (previewCacheKey (first, {}), previewCacheKey (notDefault, {}));
}

TEST (PreviewCacheKey, ModuleSizeAndTimeEnterTheKey)
{
    test::TempFolder temp;
    const auto module = temp.file ("plugin.so");
    ASSERT_TRUE (module.replaceWithText ("12345"));
    // The month counts from 0, so this is 1 January. A whole minute survives file systems that
    // store coarse times, which the exact comparison below needs.
    const auto oldTime = juce::Time (2024, 0, 1, 12, 0);
    ASSERT_TRUE (module.setLastModificationTime (oldTime));
    const auto request = trackRequest();
    const auto parts = previewCacheKeyParts (request, module);
    EXPECT_EQ (parts.moduleSize, 5);
    EXPECT_EQ (parts.moduleTime, oldTime.toMilliseconds());
    const auto before = previewCacheKey (request, module);
    // The size stays 5 bytes, so only the time can make the new key differ.
    ASSERT_TRUE (module.setLastModificationTime (oldTime + juce::RelativeTime::seconds (10)));
    EXPECT_NE (previewCacheKey (request, module), before);
}

TEST (PreviewCacheKey, NotesTextTable)
{
    struct Case
    {
        std::vector<RenderNote> notes;
        std::string text;
    };
    // Each note is start:length:key:velocity and ends with a line break, the last one too. Numbers
    // carry up to 17 significant digits, enough to tell any two doubles apart: 0.1 is written as
    // 0.10000000000000001, while 0.5 stays short. A negative start is written as it is.
    const std::vector<Case> cases {
        { {}, "" },
        { { { 0.5, 0.5, 60, 100 } }, "0.5:0.5:60:100\n" },
        { { { 0.1, 2.0, 0, 1 } }, "0.10000000000000001:2:0:1\n" },
        { { { 0.0, 1e-20, 127, 127 }, { 3.25, 0.125, 61, 64 } }, "0:9.9999999999999995e-21:127:127\n3.25:0.125:61:64\n" },
        { { { -1.0, 1234567.0, 60, 100 } }, "-1:1234567:60:100\n" },
    };
    for (const auto& c : cases)
    {
        PreviewSequence sequence;
        sequence.notes = c.notes;
        EXPECT_EQ (previewNotesText (sequence), c.text);
    }
}

// Makes missing parent folders first; one that exists already counts as success, so several files
// can go into the same folder.
bool writeFile (const juce::File& file, const juce::String& text)
{
    return file.getParentDirectory().createDirectory() && file.replaceWithText (text);
}

TEST (PreviewCacheKey, PluginBinaryForKeyTable)
{
    test::TempFolder temp;
    // A bundle with a MacOS folder: the first of its files by byte order.
    const auto mac = temp.file ("Mac.vst3");
    // In byte order capitals come first, so B (66) wins over a (97) and b (98), although it is
    // neither written first nor first in a dictionary.
    ASSERT_TRUE (writeFile (mac.getChildFile ("Contents/MacOS/b"), "b"));
    ASSERT_TRUE (writeFile (mac.getChildFile ("Contents/MacOS/B"), "B"));
    ASSERT_TRUE (writeFile (mac.getChildFile ("Contents/MacOS/a"), "a"));
    ASSERT_TRUE (mac.getChildFile ("Contents/MacOS/sub").createDirectory());
    // Present only to show that a file in the MacOS folder is preferred to the platform module.
    ASSERT_TRUE (writeFile (mac.getChildFile ("Contents/x86_64-linux/Mac.so"), "so"));
    // An empty MacOS folder falls through to the platform module.
    const auto platformOnly = temp.file ("Linux.vst3");
    ASSERT_TRUE (platformOnly.getChildFile ("Contents/MacOS").createDirectory());
    ASSERT_TRUE (writeFile (platformOnly.getChildFile ("Contents/x86_64-linux/Linux.so"), "so"));
    // Neither: the bundle folder itself.
    const auto bare = temp.file ("Bare.vst3");
    ASSERT_TRUE (writeFile (bare.getChildFile ("Contents/Resources/x"), "x"));
    const auto single = temp.file ("Single.clap");
    ASSERT_TRUE (single.replaceWithText ("clap"));
    // Never created: a path that does not exist comes back unchanged instead of empty.
    const auto missing = temp.file ("Missing.clap");

    const std::vector<std::pair<juce::File, juce::File>> cases {
        { mac, mac.getChildFile ("Contents/MacOS/B") },
        { platformOnly, platformOnly.getChildFile ("Contents/x86_64-linux/Linux.so") },
        { bare, bare },
        { single, single },
        { missing, missing },
    };
    for (const auto& [plugin, expected] : cases)
        EXPECT_EQ (pluginBinaryForKey (plugin).getFullPathName(), expected.getFullPathName()) << plugin.getFileName();
}

/** A file of the given size that takes no room on the disk. */
void makeSparse (const juce::File& file, juce::int64 size, juce::Time time)
{
    // Growing an empty file with ftruncate sets its length without writing data. The time is set
    // last because the truncation itself changes it. The assertions leave only this helper, not
    // the calling test.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE (descriptor, 0);
    ASSERT_EQ (::ftruncate (descriptor, size), 0);
    ::close (descriptor);
    ASSERT_TRUE (file.setLastModificationTime (time));
}

TEST (PreviewCacheFolder, PruningTable)
{
    constexpr juce::int64 mib = 1024 * 1024;
    struct Case
    {
        const char* what;
        int count;
        juce::int64 size;
        int deleted;
    };
    // The limits are 50 files and 200 MiB in total. Three files of 100 MiB lose one and stay at
    // exactly 200 MiB; with one byte more each, two files are 2 bytes over, so a second goes. A
    // single file above the limit is not spared.
    const std::vector<Case> cases {
        { "50 x 1 KiB", 50, 1024, 0 },
        { "51 x 1 KiB", 51, 1024, 1 },
        { "3 x 100 MiB", 3, 100 * mib, 1 },
        { "3 x (100 MiB + 1)", 3, 100 * mib + 1, 2 },
        { "1 x 300 MiB", 1, 300 * mib, 1 },
    };
    const auto start = juce::Time (2024, 0, 1, 0, 0);
    for (const auto& c : cases)
    {
        test::TempFolder temp;
        std::vector<juce::File> files;
        for (int i = 0; i < c.count; ++i)
        {
            // Upper-case names take part like lower-case ones; the order is by time.
            files.push_back (temp.file (juce::String (i) + (i % 2 == 0 ? ".wav" : ".WAV")));
            makeSparse (files.back(), c.size, start + juce::RelativeTime::minutes (i));
        }
        // Large enough to break the limit and older than the rest, so it would be the first to go
        // if other extensions counted.
        const auto other = temp.file ("big.png");
        makeSparse (other, 300 * mib, start - juce::RelativeTime::days (1));
        ASSERT_TRUE (temp.file ("folder.wav").createDirectory());

        // There is room exactly when pruning would delete nothing.
        EXPECT_EQ (previewCacheHasRoom (temp.folder), c.deleted == 0) << c.what;
        pruneCacheFolder (temp.folder, ".wav");
        // File i is i minutes younger than file 0, so the deleted ones must be the lowest indices.
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ (files[(size_t) i].existsAsFile(), i >= c.deleted) << c.what << " file " << i;
        EXPECT_TRUE (other.existsAsFile()) << c.what;
        EXPECT_TRUE (temp.file ("folder.wav").isDirectory()) << c.what;
        EXPECT_TRUE (previewCacheHasRoom (temp.folder)) << c.what;
    }
}

TEST (PreviewCacheFolder, OtherExtensionsAndMissingFolders)
{
    test::TempFolder temp;
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (temp.file (juce::String (i) + ".png").replaceWithText ("x"));
    EXPECT_TRUE (previewCacheHasRoom (temp.folder));
    pruneCacheFolder (temp.folder, ".wav");
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 60);
    // The pictures prune their own extension the same way.
    pruneCacheFolder (temp.folder, ".png");
    // The files are written in quick succession and may share a time, so only the number left is
    // checked, not which ones.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 50);

    const auto missing = temp.file ("missing");
    // A folder that does not exist has room, and pruning it does nothing.
    EXPECT_TRUE (previewCacheHasRoom (missing));
    pruneCacheFolder (missing, ".wav");
    // Asking for the folder only builds its path; nothing is created on disk.
    EXPECT_EQ (previewCacheFolder (temp.folder), temp.file ("preview_cache"));
    EXPECT_FALSE (temp.file ("preview_cache").exists());
}

TEST (PreviewSequenceOf, TakesTheEightBarPreviewsNotesAndLengths)
{
    EightBarPreview preview;
    preview.notes = { { 0.0, 0.5, 60, 100 }, { 1.0, 0.25, 62, 80 } };
    // The end of the last note, 1.0 + 0.25, becomes the length for playing once, while the length
    // of 2.0 becomes the loop length.
    preview.lastEnd = 1.25;
    preview.length = 2.0;
    preview.truncated = true;
    const auto sequence = previewSequenceOf (preview);
    ASSERT_EQ (sequence.notes.size(), 2u);
    EXPECT_EQ (sequence.notes[1].start, 1.0);
    EXPECT_EQ (sequence.notes[1].length, 0.25);
    EXPECT_EQ (sequence.notes[1].key, 62);
    EXPECT_EQ (sequence.notes[1].velocity, 80);
    EXPECT_EQ (sequence.onceLength, 1.25);
    EXPECT_EQ (sequence.loopLength, 2.0);
    EXPECT_TRUE (sequence.cut);
}
} // namespace
} // namespace sarnik
