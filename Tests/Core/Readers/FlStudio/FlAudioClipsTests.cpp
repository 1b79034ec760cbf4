// The audio clips of an FL playlist and the samples of its sampler channels:
// the candidate paths of a sample path, the offset checks, clips with and
// without their files, the samples not found handed on for the wider search,
// and one question per candidate path.

#include "Core/Readers/FlStudio/FlAudioClips.h"
#include "Core/Readers/FlStudio/FlChannelSamples.h"

#include "Core/Readers/FlStudio/FlNodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
using fltest::nodeText;

/** A resolver over a table of files, counting the questions it is asked. */
struct FakeFiles
{
    // A path missing here is a file that does not exist; a path mapped to an empty optional is a
    // file that exists but whose header could not be read.
    std::map<std::string, std::optional<AudioHeader>> files;
    // Reading a path with operator[] inserts a zero, so tests check for a path never asked with
    // count() instead.
    std::map<std::string, int> asked;

    // The lambda captures this, so the FakeFiles object must outlive the resolver and stay where
    // it is.
    FlSampleResolver resolver()
    {
        return [this] (const std::string& path)
        {
            // Counted before the lookup, so that questions about missing files show up as well.
            ++asked[path];
            AudioHeaderLookup answer;
            if (const auto found = files.find (path); found != files.end())
            {
                answer.fileExists = true;
                answer.header = found->second;
            }
            return answer;
        };
    }
};

AudioHeader header (std::int64_t frames, std::int64_t rate, std::int32_t channels)
{
    AudioHeader h;
    h.frames = frames;
    h.sampleRate = rate;
    h.channels = channels;
    return h;
}

// Type 4 is the default because the playlist tests place such channels as audio clips; the sampler
// tests pass 0, or no type at all for the early files.
FlpChannel channel (std::int32_t index, std::string name, std::string sample, std::optional<std::int32_t> type = 4)
{
    FlpChannel c;
    c.index = index;
    c.name = std::move (name);
    c.sampleFile = std::move (sample);
    c.type = type;
    return c;
}

// At the 96 PPQ the tests use, position 96 is beat 1 and the default length 384 is 4 beats, or 2
// seconds at 120 bpm. Offsets of -1 on both sides mean that none are set.
FlpClipItem item (std::int32_t channel, std::uint32_t length = 384, float start = -1.0f, float end = -1.0f)
{
    FlpClipItem i;
    i.position = 96;
    i.length = length;
    i.channel = channel;
    i.startOffset = start;
    i.endOffset = end;
    return i;
}

// Joins the findings in order as "code{detail#count} ", each with a trailing space, so one
// comparison covers codes, wording, counts and order. A finding without a count shows as #-1.
std::string findingText (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& f : findings)
        text += f.code + "{" + f.detail + "#" + std::to_string (f.count.value_or (-1)) + "} ";
    return text;
}

TEST (FlSampleCandidates, theDataFoldersThePathAndItsTailsUnderTheProjectFolder)
{
    // The second root is the parent of the first, so a factory path has to name Data itself:
    // "%FLStudioFactoryData%\Data\Patches\kick.wav" becomes "/opt/fl/Data/Patches/kick.wav".
    const FlSampleRoots roots{{"%FLStudioData%", "/opt/fl/Data"}, {"%FLStudioFactoryData%", "/opt/fl"}};
    const struct
    {
        const char* path;
        const char* folder;
        // The order matters, since the resolver is asked in it: first the path or its place in a
        // data folder, then the bare file name under the project folder, then tails longer by one
        // folder each, without the drive. A data path that climbs with ".." gets no place in the
        // data folder, and an empty project folder gives no tails.
        std::vector<std::string> candidates;
    } cases[] = {
        {"C:\\Loops\\Drums\\kick.wav",
         "D:/Music/Song",
         {"C:\\Loops\\Drums\\kick.wav", "D:/Music/Song/kick.wav", "D:/Music/Song/Drums/kick.wav",
          "D:/Music/Song/Loops/Drums/kick.wav"}},
        {"%FLStudioFactoryData%\\Data\\Patches\\kick.wav",
         "/songs",
         {"/opt/fl/Data/Patches/kick.wav", "/songs/kick.wav", "/songs/Patches/kick.wav",
          "/songs/Data/Patches/kick.wav"}},
        {"%FLStudioData%/Patches/../../x.wav",
         "/songs",
         {"/songs/x.wav", "/songs/../x.wav", "/songs/../../x.wav", "/songs/Patches/../../x.wav"}},
        {"%FLStudioData%x.wav", "", {}},
        {"%FLStudioData%\\", "", {}},
        {"/Users/me/a\\b.wav",
         "/songs",
         {"/Users/me/a\\b.wav", "/songs/a\\b.wav", "/songs/me/a\\b.wav", "/songs/Users/me/a\\b.wav"}},
        {"C:\\Program Files (x86)\\Image-Line\\FL Studio 9\\Data\\Patches\\Packs\\kick.wav",
         "",
         {"C:\\Program Files (x86)\\Image-Line\\FL Studio 9\\Data\\Patches\\Packs\\kick.wav",
          "/opt/fl/Data/Patches/Packs/kick.wav"}},
        {"c:\\program files\\image-line\\fl studio\\data\\..\\x.wav",
         "",
         {"c:\\program files\\image-line\\fl studio\\data\\..\\x.wav"}},
        {"C:\\Image-Line\\FL Studio 11\\Data", "", {"C:\\Image-Line\\FL Studio 11\\Data"}},
        {"Z:\\home\\me\\Samples\\snare.wav",
         "/songs",
         {"Z:\\home\\me\\Samples\\snare.wav", "/home/me/Samples/snare.wav", "/songs/snare.wav",
          "/songs/Samples/snare.wav", "/songs/me/Samples/snare.wav", "/songs/home/me/Samples/snare.wav"}},
        {"kick.wav", "/songs", {"/songs/kick.wav"}},
        {"kick.wav", "", {}},
        {"C:", "/songs", {}},
        {"", "/songs", {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ (flSampleCandidates (test.path, test.folder, roots), test.candidates) << test.path;

    // A path with a drive splits at both separators and loses its empty parts. One that starts
    // with a slash splits at slashes only, because a backslash can belong to a file name there.
    EXPECT_EQ (splitPathComponents ("C:\\a//b\\"), (std::vector<std::string>{"C:", "a", "b"}));
    EXPECT_EQ (splitPathComponents ("/a\\b/c"), (std::vector<std::string>{"a\\b", "c"}));
}

// Offsets are in milliseconds and their distance has to match the clip length. For 500 to 2500 and
// 384 ticks, 4 beats at 120 bpm last 2000 ms, which fits, and playStart is written in seconds as
// 0.5.
TEST (FlAudioClips, offsetsAreCheckedAgainstTheClipLengthAtTheProjectTempo)
{
    // Comparisons with NaN are false, so a plain test for negative values would let it through.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // With 192 ticks, or 1000 ms at 120 bpm, a distance of 1005 ms passes and 1006 does not; at
    // 119 bpm the clip lasts about 1008.4 ms, so 1000 is rejected too. A start of 0.000005 ms is
    // 5e-9 seconds, too small to be written, while its end rounds to 2000 as a float and keeps the
    // distance valid.
    const struct
    {
        float start, end;
        std::uint32_t length;
        std::optional<double> tempo;
        // Null means the attribute must be absent, as for a start of 0. A reason can still come
        // with a playStart: the reversed pair 200 and 100 keeps "0.2".
        const char* playStart;
        const char* reason;
    } cases[] = {
        {500, 2500, 384, 120.0, "0.5", nullptr},
        {0, 1000, 192, 120.0, nullptr, nullptr},
        {0, 1000, 192, 119.0, nullptr, "gedehnt oder bei anderem Tempo gesetzt"},
        {0, 1005, 192, 120.0, nullptr, nullptr},
        {0, 1006, 192, 120.0, nullptr, "gedehnt oder bei anderem Tempo gesetzt"},
        {200, 100, 384, 120.0, "0.2", "Punkte nicht lesbar"},
        {-5, 100, 384, 120.0, nullptr, "Punkte nicht lesbar"},
        {nan, 100, 384, 120.0, nullptr, "Punkte nicht lesbar"},
        {500, 2500, 384, std::nullopt, "0.5", "Versatz nicht pruefbar, Projekttempo unbekannt"},
        {0.000005f, 2000.000005f, 384, 120.0, nullptr, "Versatz nicht schreibbar"},
        {-1, -1, 384, 120.0, nullptr, nullptr},
        {-1, 300, 384, 120.0, nullptr, "Punkte nicht lesbar"},
    };
    for (const auto& test : cases)
    {
        FlpProject project;
        project.tempo = test.tempo;
        project.channels.push_back (channel (0, "Loop", "/x/loop.wav"));
        project.clipItems.push_back (item (0, test.length, test.start, test.end));
        std::vector<SampleReference> references;
        std::vector<ImportFinding> findings;
        // No resolver is passed, so a finding about the file not being searched is reported as
        // well. The checks below therefore search the text instead of comparing all of it.
        const auto clips = convertFlAudioClips (project, 96, "/songs", {}, {}, references, findings);
        ASSERT_EQ (clips.size(), 1u);
        const auto playStart = attributeText (clips[0].second, "playStart");
        EXPECT_EQ (playStart, test.playStart != nullptr ? std::optional<std::string> (test.playStart) : std::nullopt)
            << test.start << " " << test.end;
        const auto text = findingText (findings);
        EXPECT_EQ (text.find ("fl_audio_versatz_ungeprueft") != std::string::npos, test.reason != nullptr) << text;
        if (test.reason != nullptr)
        {
            EXPECT_NE (text.find (std::string ("{") + test.reason + ": 1#1}"), std::string::npos) << text;
        }
    }
}

TEST (FlAudioClips, itemsBecomeClipsWithTheirFilesOrSilentClipsCountedPerReason)
{
    FlpProject project;
    project.tempo = 120.0;
    project.channels = {channel (0, "Found", "C:\\Samples\\found.wav"), channel (1, "", "/lib/no header.wav"),
                        channel (2, "Silent", "/lib/mono zero.wav"), channel (3, "Lost", "D:\\Gone\\lost.wav"),
                        channel (4, "Automation", "", 5)};
    auto muted = item (0);
    muted.muted = true;
    // Eight items give five clips: channel 4 is an automation clip, and channels 5 and -1 do not
    // exist.
    project.clipItems = {muted, item (0), item (1), item (2), item (3), item (4), item (5), item (-1)};

    FakeFiles files;
    // Registered only under the project folder, so the original Windows path has to miss first and
    // the second candidate hits.
    files.files["/songs/found.wav"] = header (88200, 44100, 2);
    files.files["/lib/no header.wav"] = std::nullopt;
    // A header with zero channels counts as unreadable, which makes two such files together with
    // the one that has no header.
    files.files["/lib/mono zero.wav"] = header (100, 44100, 0);
    std::vector<SampleReference> references;
    std::vector<ImportFinding> findings;
    const auto clips = convertFlAudioClips (project, 96, "/songs", {}, files.resolver(), references, findings);

    ASSERT_EQ (clips.size(), 5u);
    // The time is 96 / 96 = 1 beat and the audio duration 88200 / 44100 = 2 seconds.
    EXPECT_EQ (nodeText (clips[0].second),
               "Clip(time=1,duration=4,contentTimeUnit=seconds,name=Found,enable=false)["
               "Audio(duration=2,sampleRate=44100,channels=2)[File(path=/songs/found.wav,external=true)]]");
    EXPECT_EQ (clips[1].second.children.size(), 1u);
    // The channel has no name, so the attribute is left out instead of written empty.
    EXPECT_EQ (nodeText (clips[2].second), "Clip(time=1,duration=4,contentTimeUnit=seconds)");
    EXPECT_TRUE (clips[3].second.children.empty());
    EXPECT_EQ (clips[4].first, 3);
    EXPECT_TRUE (clips[4].second.children.empty());

    // Two items of one channel: each candidate is asked once.
    EXPECT_EQ (files.asked["C:\\Samples\\found.wav"], 1);
    EXPECT_EQ (files.asked["/songs/found.wav"], 1);
    // The search stops at the first hit, so the longer tail is never asked.
    EXPECT_EQ (files.asked.count ("/songs/Samples/found.wav"), 0u);

    // Only the missing file is handed on. The two with unreadable headers were found, so a wider
    // search has nothing to add.
    ASSERT_EQ (references.size(), 1u);
    // The reference names the place directly under the project folder, while lookupPath keeps the
    // path as the project stored it.
    EXPECT_EQ (references[0].path, "/songs/lost.wav");
    EXPECT_EQ (references[0].trackId, "fl_track_3");
    EXPECT_EQ (references[0].time, "1");
    EXPECT_EQ (references[0].slotId, "");
    EXPECT_EQ (references[0].lookupPath, "D:\\Gone\\lost.wav");

    // Reasons of one code share a finding whose count is their sum, here 1 + 2 = 3.
    EXPECT_EQ (findingText (findings),
               "fl_audio_ohne_tonquelle{Datei nicht gefunden: 1; Kopf nicht lesbar: 2#3} "
               "playlist_eintrag_nicht_uebernommen{Kanal fehlt: 2 Eintraege#2} "
               "fl_automationsclips_nicht_uebernommen{1 Automationsclips#1} ");
    // A tempo clip's points are the tempo course: it is not left out.
    auto tempo = project;
    tempo.tempoChannels = {4};
    std::vector<ImportFinding> courses;
    convertFlAudioClips (tempo, 96, "/songs", {}, files.resolver(), references, courses);
    EXPECT_EQ (findingText (courses).find ("Automationsclips"), std::string::npos) << findingText (courses);

    // Without a resolver nothing is looked for; without a PPQ nothing has a time.
    std::vector<ImportFinding> unsearched;
    // The call above was given the same vector, so it is emptied for the next check to see this
    // call alone.
    references.clear();
    EXPECT_EQ (convertFlAudioClips (project, 96, "/songs", {}, {}, references, unsearched).size(), 5u);
    EXPECT_TRUE (references.empty());
    EXPECT_NE (findingText (unsearched).find ("{nicht gesucht: 5#5}"), std::string::npos);
    std::vector<ImportFinding> timeless;
    // With a PPQ of 0 the five clips are dropped and counted, not placed at a made-up time.
    EXPECT_TRUE (convertFlAudioClips (project, 0, "/songs", {}, files.resolver(), references, timeless).empty());
    EXPECT_NE (findingText (timeless).find ("{Zeit oder Dauer nicht schreibbar: 5#5}"), std::string::npos);

    // A project without items reports nothing, not findings with a count of zero.
    FlpProject empty;
    std::vector<ImportFinding> none;
    EXPECT_TRUE (convertFlAudioClips (empty, 96, "/songs", {}, files.resolver(), references, none).empty());
    EXPECT_TRUE (none.empty());
}

TEST (FlChannelSamples, samplerChannelsGiveInstrumentSamplesOrSamplesToLookFor)
{
    FlpProject project;
    project.channels = {
        channel (0, "Kick", "C:\\Kits\\kick.wav", 0), channel (1, "Lead", "C:\\Kits\\lead.wav", 2),
        channel (2, "Drum", "C:\\Old\\drum.DS", 0),   channel (3, "Gone", "C:\\Kits\\gone.wav", 0),
        channel (4, "Pads", "C:\\Kits\\pad.wav", 0),  channel (5, "Empty", "", 0),
    };
    // Pads has a plugin name and still yields its sample, while Lead, of type 2, yields neither a
    // sample nor a reference.
    project.channels[4].pluginName = "Fruity Slicer";
    project.channels[1].pluginName = "FPC";
    project.channels[5].pluginName = "fpc";
    FakeFiles files;
    // The header values are arbitrary, since the checks below look only at whether the file was
    // found.
    files.files["/songs/kick.wav"] = header (1, 1, 1);
    files.files["/songs/pad.wav"] = header (1, 1, 1);
    std::vector<InstrumentSample> samples;
    std::vector<SampleReference> references;
    std::vector<ImportFinding> findings;
    convertFlChannels (project, "/songs", {}, files.resolver(), samples, references, findings);

    ASSERT_EQ (samples.size(), 2u);
    EXPECT_EQ (samples[0].path, "/songs/kick.wav");
    EXPECT_EQ (samples[0].track, "fl_track_0");
    EXPECT_EQ (samples[0].device, "fl_sampler");
    EXPECT_EQ (samples[0].part, "Kick");
    EXPECT_EQ (samples[0].external, "true");
    EXPECT_FALSE (samples[0].keyLow.has_value());
    EXPECT_EQ (samples[1].track, "fl_track_4");
    ASSERT_EQ (references.size(), 1u);
    EXPECT_EQ (references[0].path, "/songs/gone.wav");
    // Unlike the reference of a playlist clip, that of a channel sample carries no track.
    EXPECT_EQ (references[0].trackId, "");
    EXPECT_EQ (references[0].lookupPath, "C:\\Kits\\gone.wav");
    // The upper-case extension is recognised before any lookup, so the file is counted as a
    // DrumSynth one and its path is not asked.
    EXPECT_EQ (files.asked.count ("C:\\Old\\drum.DS"), 0u);
    EXPECT_EQ (findingText (findings),
               "fl_drumsynth_nicht_gelesen{1 Kanaele#1} fl_plugin_samples_nicht_gelesen{2 Kanaele#2} ");

    // Files of the first FruityLoops versions have no channel types: every channel is a sampler.
    FlpProject early;
    early.earlySamplers = true;
    early.channels = {channel (0, "A", "kick.wav", std::nullopt), channel (1, "B", "gone.wav", std::nullopt)};
    samples.clear();
    references.clear();
    findings.clear();
    convertFlChannels (early, "/songs", {}, files.resolver(), samples, references, findings);
    EXPECT_EQ (samples.size(), 1u);
    EXPECT_EQ (references.size(), 1u);
    // The same channels without the flag have no type that marks them as samplers, so they give
    // neither samples nor references.
    early.earlySamplers = false;
    samples.clear();
    references.clear();
    convertFlChannels (early, "/songs", {}, files.resolver(), samples, references, findings);
    EXPECT_TRUE (samples.empty());
    EXPECT_TRUE (references.empty());

    // Without a resolver nothing is looked up, but the counts are made.
    findings.clear();
    convertFlChannels (project, "/songs", {}, {}, samples, references, findings);
    EXPECT_TRUE (samples.empty());
    // Both findings come from the channels alone: the DrumSynth file and the plugin samples.
    EXPECT_EQ (findings.size(), 2u);
}

} // namespace
} // namespace sarnik
