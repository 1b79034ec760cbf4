// Samples as files of their own: a ZIP member, a tracker module's sample and
// a mu-law WAV are written once and reused while their source is unchanged;
// names never leave the unpack root; oversized and short members fail and
// leave no temporary file; the batch walk over a project's clips.

#include "Core/Media/SampleUnpacking.h"

#include "Core/Media/AudioBytes.h"
#include "Core/Formats/ContentHash.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** Counts the files moved into place. */
struct CountingReplace
{
    // Goes up before the move is tried, so a failed move counts too. One unpacking makes two
    // calls, which lets the tests tell a reuse (no new calls) from a rewrite (two more).
    int calls = 0;
    // The returned function holds a pointer to this object, so the counter must outlive every call
    // made through it.
    ReplaceFunction function()
    {
        return [this] (const juce::File& source, const juce::File& target)
        {
            ++calls;
            return replaceFileIn (source, target);
        };
    }
};

// Computes the expected folder on its own: the first 16 hex digits of the SHA-256 of the key. The
// folder depends on the key alone, so samples unpacked under the same key share one.
juce::File sampleFolder (const juce::File& root, const std::string& key)
{
    return root.getChildFile (juce::String (sha256Hex (key).substr (0, 16)));
}

// Searches all levels below the root, since a temporary file may lie in a sample's own folder
// rather than at the top.
bool noTemporaryFiles (const juce::File& root)
{
    return root.findChildFiles (juce::File::findFiles, true, "*.teil").isEmpty();
}

// The stream is released into the reader, which owns it from then on; the true flag has the format
// delete it when the bytes are not a WAV, and the result is then null.
std::unique_ptr<juce::AudioFormatReader> wavReader (const juce::File& file)
{
    juce::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}
} // namespace

TEST (SampleUnpacking, aMemberOfTheProjectFileIsWrittenOnceAndReusedWhileTheProjectIsUnchanged)
{
    TempFolder temp;
    const auto wave = pcmWave (1000, 1, 8000);
    const auto project = temp.file ("song.dawproject");
    ASSERT_TRUE (ZipWriter().add ("project.xml", "<Project/>").add ("audio/loop.wav", wave, true).writeTo (project));
    const auto root = temp.file ("samples");

    CountingReplace replace;
    // The key picks the folder and the last part of the member path the file name. The false flag
    // says that the path lies inside the project file rather than on disk.
    const auto first = unpackProjectSample (root, project, "arc:key", "audio/loop.wav", false, replace.function());
    ASSERT_EQ (first.error, "");
    EXPECT_EQ (first.file, sampleFolder (root, "arc:key").getChildFile ("loop.wav"));
    juce::MemoryBlock written;
    ASSERT_TRUE (first.file.loadFileAsData (written));
    EXPECT_EQ (std::string ((const char*) written.getData(), written.getSize()), wave);
    // The stamp lies next to the sample under its full name plus .quelle and describes the project
    // file, not the member. A later call can therefore tell whether the source has changed.
    EXPECT_EQ (first.file.getSiblingFile ("loop.wav.quelle").loadFileAsString(), sourceStamp (project));
    EXPECT_EQ (replace.calls, 2) << "the sample, then its stamp";

    const auto again = unpackProjectSample (root, project, "arc:key", "audio/loop.wav", false, replace.function());
    EXPECT_EQ (again.file, first.file);
    EXPECT_EQ (replace.calls, 2) << "reused without writing";

    // A newer project file makes the sample stale.
    ASSERT_TRUE (project.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));
    // The project's time now lies ten seconds ahead, so its stamp no longer matches the stored one
    // although the member's bytes are the same. Sample and stamp are both moved again, taking the
    // count from 2 to 4.
    ASSERT_EQ (unpackProjectSample (root, project, "arc:key", "audio/loop.wav", false, replace.function()).error, "");
    EXPECT_EQ (replace.calls, 4);
    EXPECT_TRUE (noTemporaryFiles (root));
}

TEST (SampleUnpacking, aTrackerModulesSampleBecomesAWavFile)
{
    TempFolder temp;
    const auto module = temp.file ("song.mod");
    ASSERT_TRUE (juce::File (SARNIK_FIXTURES_DIR).getChildFile ("modules/test.mod").copyFileTo (module));
    const auto root = temp.file ("samples");

    CountingReplace replace;
    // Here the path does two jobs: the number after "sample/" selects the module's sample, and the
    // whole last component, number included, becomes the file name.
    const auto unpacked = unpackProjectSample (root, module, "sample/01", "sample/01 lead.wav", false, replace.function());
    ASSERT_EQ (unpacked.error, "");
    EXPECT_EQ (unpacked.file.getFileName(), "01 lead.wav");
    const auto reader = wavReader (unpacked.file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 1244);
    EXPECT_EQ (reader->bitsPerSample, 8u);

    EXPECT_EQ (unpackProjectSample (root, module, "sample/01", "sample/01 lead.wav", false, replace.function()).file,
               unpacked.file);
    EXPECT_EQ (replace.calls, 2);
    // A sample slot without data is reported like a missing member; no empty WAV is written for
    // it.
    EXPECT_EQ (unpackProjectSample (root, module, "sample/02", "sample/02 empty.wav", false, replace.function()).error,
               "the archive does not contain this entry");
}

TEST (SampleUnpacking, aPlainWavIsConvertedOnlyWhenItsCodingNeedsIt)
{
    TempFolder temp;
    const auto root = temp.file ("samples");
    const auto muLaw = temp.file ("Samples/voice.wav");
    muLaw.getParentDirectory().createDirectory();
    const auto data = std::string (8000, '\x7F');
    // Format tag 7 is mu-law: one channel at 8000 Hz with 8 bits per sample. Each data byte is one
    // frame, so the 8000 bytes must come out as 8000 frames of 16 bits.
    const auto muLawBytes = riffFile (riffChunk ("fmt ", fmtBody (7, 1, 8000, 8)) + riffChunk ("data", data));
    ASSERT_TRUE (muLaw.replaceWithData (muLawBytes.data(), muLawBytes.size()));

    CountingReplace replace;
    const auto path = muLaw.getFullPathName().toStdString();
    // For audio outside the project the true flag goes with a full path, and the project file is
    // left empty. The WAV itself is then the source that decides about reuse.
    const auto converted = unpackProjectSample (root, {}, "ext:voice", path, true, replace.function());
    ASSERT_EQ (converted.error, "");
    EXPECT_EQ (converted.file, sampleFolder (root, "ext:voice").getChildFile ("voice.wav"));
    const auto reader = wavReader (converted.file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->lengthInSamples, 8000);
    EXPECT_EQ (unpackProjectSample (root, {}, "ext:voice", path, true, replace.function()).file, converted.file);
    EXPECT_EQ (replace.calls, 2);

    // PCM and MP3 inside a WAV are used where they lie; nothing is written.
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Tag 0x55 marks MP3 data in a WAV. Both cases must come back as the original file, so a
    // caller cannot assume that the result lies below the unpack root.
    const Case asTheyAre[] = {
        {"pcm.wav", pcmWave (100, 1, 8000)},
        {"mp3.wav", riffFile (riffChunk ("fmt ", fmtBody (0x55, 2, 44100, 0, 1, 16000)) + riffChunk ("data", std::string (64, 'x')))},
    };
    for (const auto& c : asTheyAre)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto used = unpackProjectSample (root, {}, c.name, file.getFullPathName().toStdString(), true, replace.function());
        EXPECT_EQ (used.error, "") << c.name;
        EXPECT_EQ (used.file, file) << c.name;
        // Even the sample's folder must not exist: the decision to use the file in place comes
        // before anything is created.
        EXPECT_FALSE (sampleFolder (root, c.name).exists()) << c.name;
    }
    EXPECT_EQ (unpackProjectSample (root, {}, "x", temp.file ("gone.wav").getFullPathName().toStdString(), true,
                                    replace.function()).error,
               "the file is not where the project says");
}

TEST (SampleUnpacking, memberNamesNeverLeaveTheRoot)
{
    TempFolder temp;
    const auto wave = pcmWave (10, 1, 8000);
    const auto project = temp.file ("song.dawproject");
    // The names ".." and "dir/" are really in the archive, so their refusal below comes from the
    // name and not from a failed lookup.
    ASSERT_TRUE (ZipWriter()
                     .add ("../../evil.wav", wave, true)
                     .add ("CON.wav", wave, true)
                     .add ("..", wave, true)
                     .add ("dir/", wave, true)
                     .writeTo (project));
    const auto root = temp.file ("samples");

    // Only the last component of the path names the file, inside the sample's folder.
    const auto outside = unpackProjectSample (root, project, "k", "../../evil.wav", false, replaceFileIn);
    ASSERT_EQ (outside.error, "");
    EXPECT_TRUE (outside.file.isAChildOf (root));
    // Taken relative to the root, "../../evil.wav" would land in the parent of the temporary
    // folder: samples, then temp, then its parent. That is the place checked here.
    EXPECT_FALSE (temp.folder.getParentDirectory().getChildFile ("evil.wav").exists());

    // CON is a reserved device name on Windows even with an extension, so an underscore goes
    // before the dot.
    EXPECT_EQ (unpackProjectSample (root, project, "k", "CON.wav", false, replaceFileIn).file.getFileName(), "CON_.wav");
    // These leave no usable last component, or hold a control character or broken UTF-8: 0xC3
    // opens a two-byte sequence that the dot does not complete. The literal is split after \x01
    // because the b would otherwise be read as a further hex digit.
    for (const char* refused : {"..", "dir/", ".", "", "a\x01" "b.wav", "bad\xC3.wav"})
        EXPECT_EQ (unpackProjectSample (root, project, "k", refused, false, replaceFileIn).error,
                   "the file could not be unpacked")
            << refused;
}

TEST (SampleUnpacking, membersThatAreTooLargeOrShortFailAndLeaveNothingBehind)
{
    TempFolder temp;
    const auto project = temp.file ("song.dawproject");
    // Both members really hold 100 bytes; only the sizes claimed in their headers differ.
    // 256000001 is one above the limit and is refused as too large. 256000000 is just allowed, so
    // that member gets as far as unpacking and fails when the data ends early.
    const std::string body (100, 'a');
    // Deflated entries announce the size their headers state.
    ASSERT_TRUE (ZipWriter()
                     .add ("huge.wav", body, false, 256000001u)
                     .add ("short.wav", body, false, 256000000u)
                     .writeTo (project));
    const auto root = temp.file ("samples");
    EXPECT_EQ (unpackProjectSample (root, project, "k", "huge.wav", false, replaceFileIn).error,
               "the file is too large for Sarnik to unpack");
    EXPECT_EQ (unpackProjectSample (root, project, "k", "short.wav", false, replaceFileIn).error,
               "the file could not be unpacked");
    EXPECT_EQ (unpackProjectSample (root, project, "k", "none.wav", false, replaceFileIn).error,
               "the archive does not contain this entry");
    EXPECT_TRUE (noTemporaryFiles (root));
    // Stricter than the line before: no finished sample and no stamp may remain either, though
    // empty folders may.
    EXPECT_TRUE (root.findChildFiles (juce::File::findFiles, true, "*").isEmpty());

    // A replace that fails keeps no stamp.
    const auto small = temp.file ("small.dawproject");
    ASSERT_TRUE (ZipWriter().add ("a.wav", body, true).writeTo (small));
    // With a replace that refuses every move, the sample never reaches its place. A stamp left
    // there would vouch for a file that does not exist.
    const auto refused = unpackProjectSample (root, small, "k2", "a.wav", false, [] (const juce::File&, const juce::File&) { return false; });
    EXPECT_EQ (refused.error, "the file could not be unpacked");
    EXPECT_TRUE (noTemporaryFiles (root));
    EXPECT_TRUE (root.findChildFiles (juce::File::findFiles, true, "*.quelle").isEmpty());
}

TEST (SampleUnpacking, theBatchWalkUnpacksTheAudioInsideTheProjectFile)
{
    TempFolder temp;
    const auto wave = pcmWave (10, 1, 8000);
    const auto project = temp.file ("song.dawproject");
    ASSERT_TRUE (ZipWriter().add ("audio/a.wav", wave, true).add ("audio/b.wav", wave, true).writeTo (project));
    const auto root = temp.file ("Samples");

    // The external text is passed through unchanged, so the cases can tell an absent value, "true"
    // and "True" apart.
    const auto audio = [] (const std::string& path, OptionalText external)
    {
        ClipContent content;
        content.kind = ContentKind::audio;
        content.filePath = path;
        content.external = std::move (external);
        return content;
    };
    std::vector<Clip> clips (2);
    clips[0].contents = {audio ("audio/a.wav", std::nullopt), audio ("/elsewhere/c.wav", std::string ("true"))};
    ClipContent notes;
    notes.filePath = "audio/a.wav";
    // Has the same path as the first audio content but keeps the default kind, so only the kind
    // can be what spares it.
    clips[0].contents.push_back (notes);
    // The second clip holds its audio one level down, so the walk has to enter inner clips to
    // reach it.
    clips[1].innerClips.resize (1);
    clips[1].innerClips[0].contents = {audio ("audio/b.wav", std::string ("True"))};

    int asked = 0;
    // Works on a copy, so the full walk below starts from untouched clips. The callback answers
    // true on its first call, and the walk must ask it before it changes anything.
    auto stopped = clips;
    unpackProjectSamples (stopped, project, root, [&] { return ++asked > 0; });
    EXPECT_EQ (stopped[0].contents[0].filePath, "audio/a.wav") << "stopped before the first content";

    unpackProjectSamples (clips, project, root, [] { return false; });
    EXPECT_TRUE (juce::File (juce::String (clips[0].contents[0].filePath)).existsAsFile());
    // After unpacking, the content is rewritten to name a file on disk, and its external mark has
    // to say so; otherwise the new path would be looked up inside the project.
    EXPECT_EQ (clips[0].contents[0].external, "true");
    EXPECT_EQ (clips[0].contents[1].filePath, "/elsewhere/c.wav");
    EXPECT_EQ (clips[0].contents[2].filePath, "audio/a.wav") << "notes are never touched";
    EXPECT_TRUE (juce::File (juce::String (clips[1].innerClips[0].contents[0].filePath)).existsAsFile())
        << "a value that is not exactly \"true\" is unpacked";
}
