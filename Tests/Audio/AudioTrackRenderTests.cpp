// The audio tracks of an export timeline written as WAV files: their length
// from the latest section end, the onset of each section converted, resampled
// or stretched, the file names, the notes of sections left out, the errors
// that stop the render, and a cancel that leaves no half-written file.

#include "Audio/AudioTrackRender.h"
#include "Audio/PlaybackTestSupport.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace sarnik;
using sarnik::ExportAudioSection;
using sarnik::ExportTimeline;
using sarnik::ExportTrack;
using sarnik::test::firstLoudFrame;
using sarnik::test::writeClickWav;

// Both fields matter: the refusal test below shows that a timeline with ok left false, or with
// tempo 0, stops the render. At 120 BPM a beat lasts half a second, so beats divided by two give
// seconds throughout these tests.
ExportTimeline timelineAt120()
{
    ExportTimeline timeline;
    timeline.ok = true;
    timeline.tempo = 120.0;
    return timeline;
}

// The units differ: start and end are beats on the timeline, sourceStart and sourceEnd are seconds
// in the sample. With 4, 8, 0, 2 the first two seconds of the file play from 2 s to 4 s,
// unstretched, because four beats at 120 BPM also last two seconds.
ExportAudioSection section (const juce::File& file, double start, double end, double sourceStart, double sourceEnd)
{
    ExportAudioSection s;
    s.start = start;
    s.end = end;
    s.sampleStart = sourceStart;
    s.sampleEnd = sourceEnd;
    s.samplePath = file.getFullPathName().toStdString();
    return s;
}

ExportTrack audioTrack (std::string name, bool muted, std::vector<ExportAudioSection> sections)
{
    ExportTrack track;
    track.name = std::move (name);
    track.muted = muted;
    track.contentType = "audio";
    track.audioSections = std::move (sections);
    return track;
}

// Reads the whole file into floats. Data the WAV format can't open gives an empty buffer and
// leaves rate untouched, so the caller's channel and length checks fail instead of the read.
juce::AudioBuffer<float> readWav (const juce::File& file, double* rate = nullptr)
{
    juce::WavAudioFormat wav;
    // The raw stream passes to the reader, which deletes it. The true makes createReaderFor delete
    // it as well when opening fails, so nothing leaks on either path.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    juce::AudioBuffer<float> buffer;
    if (reader == nullptr)
        return buffer;
    buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    if (rate != nullptr)
        *rate = reader->sampleRate;
    return buffer;
}

// The samples lie beside the output folder, not in it, so a listing of tracks() holds only what
// the render wrote or what a test put there on purpose.
struct RenderFolder
{
    sarnik::test::TempFolder temp;
    juce::File out() const { return temp.folder.getChildFile ("out"); }
    juce::File tracks() const { return out().getChildFile ("Audio tracks"); }
    juce::File sample (const juce::String& name) const { return temp.folder.getChildFile (name); }
};
} // namespace

// The three sources differ in rate and channel count, yet each must come out as 48 kHz stereo of
// the same length.
TEST (AudioTrackRender, everyTrackRunsFromZeroToTheLatestSectionEndWithItsOnsetsInPlace)
{
    RenderFolder f;
    // A click at 0.25 s in a 48 kHz mono file, a 44.1 kHz stereo one and a 3-channel one.
    const auto plain = writeClickWav (f.sample ("plain.wav"), 48000.0, 1, 96000, 12000, 8);
    // Frame 11,025 at 44.1 kHz is again 0.25 s, so after resampling the click must fall on the
    // same output frame as in the 48 kHz files.
    const auto resampled = writeClickWav (f.sample ("resampled.wav"), 44100.0, 2, 88200, 11025, 8);
    const auto wide = writeClickWav (f.sample ("wide.wav"), 48000.0, 3, 96000, 12000, 8);
    auto timeline = timelineAt120();
    // Beat 4 is 2 s: each click lands at 2.25 s = frame 108,000.
    timeline.tracks.push_back (audioTrack ("Drums", false, {section (plain, 4, 8, 0, 2)}));
    timeline.tracks.push_back (audioTrack ("Loop", false, {section (resampled, 4, 8, 0, 2)}));
    // This section ends at beat 6, which is frame 144,000. Its file must still be 192,000 frames
    // long, because the latest end in the timeline sets the length, not the track's own end.
    timeline.tracks.push_back (audioTrack ("Wide", false, {section (wide, 4, 6, 0, 1)}));

    const auto result = exportAudioTrackWav (timeline, f.out(), "");
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (result.written, 3);
    ASSERT_EQ (result.notes.size(), 1u);
    EXPECT_EQ (result.notes[0], "Wide: Only the first two audio channels are included");

    for (const auto* name : {"Drums.wav", "Loop.wav", "Wide.wav"})
    {
        double rate = 0.0;
        const auto audio = readWav (f.tracks().getChildFile (name), &rate);
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (audio.getNumChannels(), 2) << name;
        EXPECT_EQ (audio.getNumSamples(), 192000) << name; // beat 8 at 120 BPM for every track
        // One frame of tolerance leaves room for the rounding of the resampled click.
        EXPECT_NEAR (firstLoudFrame (audio, 0.5f), 108000, 1) << name;
        // Three frames into the eight-frame click, on the second channel: the mono source must
        // sound on both sides, not only on the first.
        EXPECT_GT (std::abs (audio.getSample (1, 108003)), 0.5f) << name;
    }
    EXPECT_EQ (f.tracks().findChildFiles (juce::File::findFiles, false, "*.teil").size(), 0);
}

// The speed follows from the ratio of source length to timeline length. At 0.5 the 4 s file fills
// 8 s and the output ends at 9 s, at 2.0 it fills 2 s and the output ends at 3 s.
TEST (AudioTrackRender, aSectionLongerOrShorterOnTheTimelineIsStretchedToItsPlace)
{
    RenderFolder f;
    // A 2 s tone at 1 s into a 4 s file at 44.1 kHz.
    const auto file = writeClickWav (f.sample ("burst.wav"), 44100.0, 2, 4 * 44100, 44100, 2 * 44100, 441.0);
    for (const double speed : {0.5, 2.0})
    {
        // The whole file at the speed from beat 2 (1 s).
        const double span = 4.0 / speed;
        const juce::String name = speed < 1.0 ? "Slow" : "Fast";
        auto timeline = timelineAt120();
        // The span is in seconds, so it is doubled to get beats. At half speed the section runs
        // from beat 2 to beat 18, at double speed from beat 2 to beat 6.
        timeline.tracks.push_back (audioTrack (name.toStdString(), false, {section (file, 2, 2 + 2 * span, 0, 4)}));
        const auto result = exportAudioTrackWav (timeline, f.out(), "");
        ASSERT_EQ (result.error, juce::String());
        ASSERT_EQ (result.written, 1);
        const auto audio = readWav (f.tracks().getChildFile (name + ".wav"));
        EXPECT_EQ (audio.getNumSamples(), (int) std::lround ((1.0 + span) * 48000.0)) << name;
        // The tone starts and ends where it first and last reaches half its level.
        const int onset = firstLoudFrame (audio, 0.4f);
        const int end = sarnik::test::lastLoudFrame (audio, 0.4f);
        const double expectedLength = 2.0 / speed * 48000.0;
        // The tone's 1 s lead-in is stretched too: at half speed the onset is at 3 s, frame
        // 144,000, and at double speed at 1.5 s, frame 72,000. The margin of 480 frames is 10 ms.
        EXPECT_NEAR (onset, (1.0 + 1.0 / speed) * 48000.0, 480.0) << name;
        // The 2 s tone becomes 192,000 frames at half speed and 48,000 at double speed. The margin
        // of one percent grows with the length.
        EXPECT_NEAR (end - onset, expectedLength, expectedLength * 0.01) << name;
    }
}

TEST (AudioTrackRender, namesFilesFreelyAndLeavesOutWhatIsMutedOrUnreadable)
{
    RenderFolder f;
    const auto click = writeClickWav (f.sample ("click.wav"), 48000.0, 1, 48000, 100);
    // This switches off a single section, while the track "Muted" is switched off as a whole. Both
    // are left out without a note, so the one note expected below belongs to the missing sample.
    auto muted = section (click, 0, 2, 0, 1);
    muted.disabled = true;
    auto timeline = timelineAt120();
    timeline.tracks.push_back (audioTrack ("", false, {section (click, 0, 2, 0, 1)}));
    timeline.tracks.push_back (audioTrack ("..  ", false, {section (click, 0, 2, 0, 1)}));
    timeline.tracks.push_back (audioTrack ("Bass 1", false, {section (click, 0, 2, 0, 1)}));
    timeline.tracks.push_back (audioTrack ("Muted", true, {section (click, 0, 2, 0, 1)}));
    timeline.tracks.push_back (audioTrack ("Clips off", false, {muted}));
    timeline.tracks.push_back (audioTrack ("Gone", false, {section (f.sample ("gone.wav"), 0, 2, 0, 1)}));
    // The folder has to exist before the text file can be placed in it, as the render has not run
    // yet.
    f.tracks().createDirectory();
    ASSERT_TRUE (f.tracks().getChildFile ("Bass 1.wav").replaceWithText ("taken"));

    const auto result = exportAudioTrackWav (timeline, f.out(), "");
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (result.written, 3);
    ASSERT_EQ (result.notes.size(), 1u);
    // Only the prefix with the track name is checked.
    EXPECT_TRUE (result.notes[0].startsWith ("Gone: ")) << result.notes[0];
    juce::StringArray names;
    for (const auto& file : f.tracks().findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());
    names.sort (false);
    // The empty name and the one of dots and spaces both fall back to Track, and the second
    // becomes Track2. "Bass 1.wav" is already taken, so that track goes to "Bass 1_2.wav".
    EXPECT_EQ (names.joinIntoString ("|"), "Bass 1.wav|Bass 1_2.wav|Track.wav|Track2.wav");
}

TEST (AudioTrackRender, aSampleCutBeforeOrDuringTheRenderIsNamedInTheNotes)
{
    for (const bool duringRender : {false, true})
    {
        SCOPED_TRACE (duringRender ? "during" : "before");
        // A new folder for each pass gives the second one a whole sample again and keeps the name
        // Lead.wav free.
        RenderFolder f;
        // Four seconds with a tone: the render reads it in blocks of a tenth of a second.
        const auto tone = writeClickWav (f.sample ("tone.wav"), 48000.0, 1, 192000, 0, 192000, 440.0);
        // Only the end of the file is lost: the header at its start still announces 192,000
        // frames, so the shortage shows when the samples are read.
        const auto cut = [&] { std::filesystem::resize_file (tone.getFullPathName().toStdString(), 1000); };
        if (! duringRender)
            cut();
        auto timeline = timelineAt120();
        timeline.tracks.push_back (audioTrack ("Lead", false, {section (tone, 0, 8, 0, 4)}));
        int asked = 0;
        const auto result = exportAudioTrackWav (timeline, f.out(), "",
                                                 [&]
                                                 {
                                                     // The cancel question serves as a clock. The 40th
                                                     // call cuts the file while the render is under way,
                                                     // and the answer stays false so that the render
                                                     // carries on over the damaged sample.
                                                     if (duringRender && ++asked == 40)
                                                         cut();
                                                     return false;
                                                 });
        EXPECT_EQ (result.error, juce::String());
        // A sample that ends early is no error: the track is still written and counted, and the
        // note alone tells of the loss.
        EXPECT_EQ (result.written, 1);
        ASSERT_EQ (result.notes.size(), 1u);
        EXPECT_EQ (result.notes[0], "Lead: the sample ended early: tone.wav");
    }

    // A whole sample gives no note.
    RenderFolder f;
    const auto tone = writeClickWav (f.sample ("tone.wav"), 48000.0, 1, 192000, 0, 192000, 440.0);
    auto timeline = timelineAt120();
    timeline.tracks.push_back (audioTrack ("Lead", false, {section (tone, 0, 8, 0, 4)}));
    const auto result = exportAudioTrackWav (timeline, f.out(), "");
    EXPECT_EQ (result.written, 1);
    EXPECT_TRUE (result.notes.empty());
}

TEST (AudioTrackRender, anExportWhoseSampleIsCutWhileItIsRenderedSaysSoInItsReport)
{
    // A loop played at half speed, rendered for a REAPER project; the source is cut to
    // 1,000 bytes halfway through.
    test::ExportLibrary library;
    const auto sample = library.sources().getChildFile ("loop.wav");
    ASSERT_TRUE (test::writeTestWav (sample, 2.0));
    const auto id = library.storeReaper (
        "song", test::reaperText ("TEMPO 120 4 4", test::reaperAudioTrack ("Loop", sample, 4.0, 0.5)));
    ASSERT_NE (id, 0);
    const auto render = audioTrackRenderer();
    int asked = 0;
    // Wraps the real renderer and replaces only its cancel callback, so the run takes its normal
    // path up to the moment of the cut.
    const StretchedSectionRenderer cutting = [&] (const ExportTimeline& timeline, const juce::File& folder,
                                                  const std::string& projectFile, const std::function<bool()>& cancel)
    {
        // The path is taken from the timeline the renderer receives, so the cut hits the very file
        // that is being read.
        const auto source = timeline.tracks.at (0).audioSections.at (0).samplePath;
        return render (timeline, folder, projectFile,
                       [&]
                       {
                           if (++asked == 40)
                               std::filesystem::resize_file (source, 1000);
                           // The run's own cancel answer is passed on, so the wrapper changes
                           // nothing but the file.
                           return cancel();
                       });
    };
    auto request = library.request (id, "Song", ExportFormat::reaperProject);
    request.copySamples = true;
    const auto result = library.run (request, [] { return false; }, {}, cutting);
    ASSERT_TRUE (result.error.isEmpty()) << result.error;
    // Guards the test itself: with fewer calls the source would never have been cut, and with
    // exactly 40 the render would not have asked again afterwards.
    EXPECT_GT (asked, 40);
    const auto report = juce::File (result.reportFile).loadFileAsString();
    EXPECT_TRUE (report.contains ("Loop: the sample ended early: ")) << report;
}

// Each case breaks one condition and keeps the others valid, so the error text shows which check
// answered.
TEST (AudioTrackRender, refusesTimelinesWithoutTimingOrBeyondSixHours)
{
    RenderFolder f;
    const auto click = writeClickWav (f.sample ("click.wav"), 48000.0, 1, 4800, 0);
    struct Case
    {
        bool timing;
        double tempo, endBeat;
        const char* error;
    } cases[] = {
        {false, 120, 8, "Tempo or time signature is missing, invalid or changes"},
        {true, 0, 8, "Tempo or time signature is missing, invalid or changes"},
        // A corrupt section end far out would write hours of silence: 7 hours at 120 BPM.
        {true, 120, 7 * 3600 * 2, "The audio track is too long to export safely"},
        {true, 120, std::numeric_limits<double>::infinity(), "The audio track is too long to export safely"},
    };
    for (const auto& c : cases)
    {
        ExportTimeline timeline;
        timeline.ok = c.timing;
        timeline.tempo = c.tempo;
        timeline.tracks.push_back (audioTrack ("T", false, {section (click, 0, c.endBeat, 0, 0.1)}));
        const auto result = exportAudioTrackWav (timeline, f.out(), "");
        EXPECT_EQ (result.error, juce::String (c.error)) << c.endBeat;
        EXPECT_EQ (result.written, 0);
    }
    // A refusal comes before any file is written, under a temporary name or a final one.
    EXPECT_EQ (f.tracks().findChildFiles (juce::File::findFiles, false).size(), 0);
}

// The limit of 100 cancel questions must fall after the first track is finished and before the
// second one is. A change to the track lengths, or to how often the render asks, can move the
// cancel into another track.
TEST (AudioTrackRender, aCancelDuringTheSecondTrackKeepsTheFirstAndNoTemporaryFile)
{
    RenderFolder f;
    const auto click = writeClickWav (f.sample ("click.wav"), 48000.0, 1, 48000, 100);
    auto timeline = timelineAt120();
    timeline.tracks.push_back (audioTrack ("One", false, {section (click, 0, 8, 0, 4)}));
    timeline.tracks.push_back (audioTrack ("Two", false, {section (click, 0, 8, 0, 4)}));
    int asked = 0;
    std::vector<double> reported;
    const auto result = exportAudioTrackWav (
        timeline, f.out(), "", [&] { return ++asked > 100; }, [&] (double p) { reported.push_back (p); });
    // A cancel is not reported as an error. The caller sees it only in the count, which includes
    // finished files alone.
    EXPECT_EQ (result.error, juce::String());
    EXPECT_EQ (result.written, 1);
    juce::StringArray names;
    for (const auto& file : f.tracks().findChildFiles (juce::File::findFiles, false))
        names.add (file.getFileName());
    // The listing takes files of any ending, so a leftover temporary file would show up here too.
    EXPECT_EQ (names.joinIntoString ("|"), "One.wav");
    // Stops here on an empty list, since front() and the dereferenced maximum below need at least
    // one value.
    ASSERT_FALSE (reported.empty());
    EXPECT_EQ (reported.front(), 0.0);
    // A cancelled render must not report itself as complete.
    EXPECT_LE (*std::max_element (reported.begin(), reported.end()), 0.99);
}
