// One audio track of a stored project rendered for its drag: a DAWproject
// written here with an embedded tone is stored as the library update stores
// it, and the render is read back as a WAV: the enabled clips at their places,
// the disabled ones left out, the file under the lane's name in the lane's
// folder. The refusals name what stopped the render.

#include "App/Playback/AudioTrackDragRender.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Core/Platform/SafeFileName.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// At 120 BPM a beat lasts 0.5 s. The enabled clip of "loops" covers beats 2 to 6, which is 1 s to
// 3 s, and its warps map 4 beats to 2 s of content, so the tone plays at its own speed. The
// disabled clip covers beats 8 to 12 and would end at 6 s. The track "off" holds nothing but a
// disabled clip.
constexpr const char* projectXml = R"(<Project version="1.0">
  <Application name="Test DAW" version="1"/>
  <Transport><Tempo id="t" unit="bpm" value="120"/><TimeSignature numerator="4" denominator="4"/></Transport>
  <Structure>
    <Track id="loops" name="Loop: A/B" contentType="audio"><Channel id="c1"/></Track>
    <Track id="off" name="Off" contentType="audio"><Channel id="c2"/></Track>
  </Structure>
  <Arrangement>
    <Lanes timeUnit="beats">
      <Lanes track="loops"><Clips>
        <Clip time="2" duration="4"><Warps contentTimeUnit="seconds"><Warp time="0" contentTime="0"/><Warp time="4" contentTime="2"/>
          <Audio duration="2" channels="1" sampleRate="48000"><File path="audio/tone.wav"/></Audio></Warps></Clip>
        <Clip time="8" duration="4" enable="false"><Warps contentTimeUnit="seconds"><Warp time="0" contentTime="0"/><Warp time="4" contentTime="2"/>
          <Audio duration="2" channels="1" sampleRate="48000"><File path="audio/tone.wav"/></Audio></Warps></Clip>
      </Clips></Lanes>
      <Lanes track="off"><Clips>
        <Clip time="0" duration="4" enable="false"><Warps contentTimeUnit="seconds"><Warp time="0" contentTime="0"/><Warp time="4" contentTime="2"/>
          <Audio duration="2" channels="1" sampleRate="48000"><File path="audio/tone.wav"/></Audio></Warps></Clip>
      </Clips></Lanes>
    </Lanes>
  </Arrangement>
</Project>)";

/** Two seconds of a 440 Hz tone, mono, 48 kHz, 16 bit. */
std::string toneWave()
{
    // Declared outside the inner block because the stream writes into it by reference. The bytes
    // are complete once the writer and its stream are destroyed at the end of that block: the WAV
    // header gets its final sizes there and the memory block is trimmed to what was written.
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        // The writer takes over the output stream and deletes it, so the raw new is not a second
        // owner.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 1, 16, {}, 0));
        // 96000 samples at 48 kHz are 2 s, the duration that projectXml declares for the file.
        juce::AudioBuffer<float> tone (1, 96000);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 48000.0));
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    // The size is passed along because WAV data holds zero bytes, at which a plain C string would
    // end.
    return std::string ((const char*) bytes.getData(), bytes.getSize());
}

// Stores the project once on construction and renders any of its tracks afterwards. All renders of
// one set share the same work folder and lane folder, so a later render meets what an earlier one
// left there.
struct StoredSet
{
    // A constructor cannot use the ASSERT macros, so a failure here does not stop the test. Each
    // test therefore asserts that projectId is above 0 before it renders.
    StoredSet()
    {
        file = folder.file ("tone.dawproject");
        EXPECT_TRUE (ZipWriter().add ("project.xml", projectXml).add ("audio/tone.wav", toneWave(), true).writeTo (file));
        Project project;
        ProjectWriter::Result result;
        EXPECT_EQ (readAndStore (library, file, project, result), "");
        projectId = result.projectId;
    }

    // Only the track id varies. It has to be an id from projectXml ("loops" or "off") to match a
    // stored track, while the lane title stays the same for every key.
    TrackDragKey key (const juce::String& trackId) const
    {
        TrackDragKey k;
        k.lane = 0;
        k.projectId = projectId;
        k.projectUid = "uid";
        k.trackId = trackId;
        k.laneTitle = "Loop: A/B";
        k.projectFile = file;
        return k;
    }

    // The cancel flag is set before the render starts, so a cancelled render does not depend on
    // timing. Progress values are appended to the member and not cleared between calls.
    juce::File render (const TrackDragKey& k, juce::String& error, bool cancelled = false)
    {
        std::atomic<bool> cancel{cancelled};
        return renderAudioTrackForDrag (k, library.temp.file ("library.db"), folder.file ("work"), folder.file ("lane0"),
                                        cancel, [this] (double f) { progress.push_back (f); }, error);
    }

    // Declared first and so destroyed last: the project file and the render's output stay on disk
    // until the other members are gone.
    TempFolder folder;
    StoreLibrary library;
    juce::File file;
    std::int64_t projectId = 0;
    std::vector<double> progress;
    LogCapture log;
};
} // namespace

// Covers the whole path from the stored clips to the published WAV, then judges the sound by its
// level in two stretches, not sample by sample.
TEST (AudioTrackDragRender, theEnabledClipsOfTheTrackAreRenderedAndPublishedUnderTheLaneName)
{
    StoredSet set;
    ASSERT_GT (set.projectId, 0);
    // What an earlier render left in the lane folder goes.
    set.folder.file ("lane0/old.wav").create();

    juce::String error;
    const auto file = set.render (set.key ("loops"), error);
    ASSERT_EQ (error, "") << set.log.all().joinIntoString ("\n");
    // The title holds a colon and a slash, so the expected name is built with safeFileName instead
    // of being written out.
    EXPECT_EQ (file, set.folder.file ("lane0").getChildFile (juce::String (safeFileName ("Loop: A/B", "Track")) + ".wav"));
    EXPECT_FALSE (set.folder.file ("lane0/old.wav").exists());
    EXPECT_TRUE (set.folder.file ("work/Samples").isDirectory()) << "the embedded tone was unpacked there";
    EXPECT_FALSE (set.progress.empty());
    EXPECT_GT (set.progress.back(), 0.9) << "the progress reached the end";

    juce::WavAudioFormat wav;
    // The reader owns the input stream, and the true has the stream deleted even when no reader
    // can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // From zero to the end of the enabled clip at beat 6, 3 s; the disabled one at beat 8 would reach 6 s.
    EXPECT_NEAR ((double) reader->lengthInSamples, 3.0 * 48000.0, 48.0);
    juce::AudioBuffer<float> sound ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&sound, 0, (int) reader->lengthInSamples, 0, true, true));
    // The clip starts at sample 48000. Both checks stay 1000 samples away from that edge, and the
    // second covers samples 49000 to 138999 of about 144000. The limit of 0.1 lies well below the
    // tone's peak of 0.5.
    EXPECT_LT (sound.getMagnitude (0, 47000), 0.001f) << "silence before the clip at 1 s";
    EXPECT_GT (sound.getMagnitude (49000, 90000), 0.1f) << "the tone from 1 s";
}

TEST (AudioTrackDragRender, aRenderThatCannotBeDoneSaysWhyAndACancelledOneSaysNothing)
{
    StoredSet set;
    ASSERT_GT (set.projectId, 0);
    // Each row fails for one reason alone: no enabled clip, an unknown track id, an unreadable
    // database, or a cancel. The cancelled row uses the track that renders in the test above, so
    // its empty result comes from the flag.
    const struct
    {
        const char* trackId;
        bool brokenDatabase;
        bool cancelled;
        const char* error;
    } cases[] = {
        {"off", false, false, "This audio track has no clips to export"},
        {"nothing", false, false, "The track could not be matched"},
        {"loops", true, false, "The project could not be read"},
        {"loops", false, true, ""},
    };
    for (const auto& c : cases)
    {
        // Starts with text so that the cancelled row, which expects an empty error, proves that
        // the render clears it.
        juce::String error = "stale";
        juce::File file;
        if (c.brokenDatabase)
        {
            // Calls the render directly because the set's own helper is tied to the real library.
            std::atomic<bool> cancel{false};
            set.folder.file ("junk.db").replaceWithText ("not a database");
            file = renderAudioTrackForDrag (set.key (c.trackId), set.folder.file ("junk.db"), set.folder.file ("work"),
                                            set.folder.file ("lane0"), cancel, {}, error);
        }
        else
            file = set.render (set.key (c.trackId), error, c.cancelled);
        EXPECT_EQ (file, juce::File()) << c.trackId;
        EXPECT_EQ (error, c.error) << c.trackId;
        // The rows share one set, so the lane folder must stay absent throughout: a refused or
        // cancelled render must not even create it.
        EXPECT_FALSE (set.folder.file ("lane0").exists()) << c.trackId;
    }
}
