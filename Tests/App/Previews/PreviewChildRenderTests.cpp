// Renders through the test CLAP plugins in the job child, which the tests start
// in place of the program itself.

#include "App/Previews/PreviewCache.h"
#include "App/Previews/PreviewRender.h"

#include "Core/Export/PluginStates/PluginStateFixtures.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/Vst3VendorReader.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace sarnik
{
namespace
{
const juce::File plugins (SARNIK_TEST_PLUGINS_DIR);

/** Points the renders at the job child while it lives, and restores the defaults. */
struct JobChildProgram
{
    // The program is a global setting and the destructor goes back to the default, not to an
    // earlier value, so these objects must not be nested.
    explicit JobChildProgram (const juce::File& program = juce::File (SARNIK_JOB_CHILD)) { setRenderProgram (program); }
    ~JobChildProgram()
    {
        setRenderProgram ({});
        // Also undoes a time limit that the test set itself, so a short one cannot reach the next
        // test or table row.
        setPreviewTimeLimit (0);
    }
};

// Plays the default state, so no project file is needed. The last note ends at 3.0 + 0.75 = 3.75,
// the length for playing once; the loop length of 4.0 differs from it, so the two kinds of render
// can be told apart by their frames. Another plugin name changes only the file: the choice still
// names the sine.
PreviewRequest sineRequest (const juce::File& cacheFolder, const juce::String& pluginName = "SineSynth.clap")
{
    PreviewRequest request;
    request.cacheFolder = cacheFolder;
    request.pluginFile = plugins.getChildFile (pluginName);
    request.plugin = { "clap", "clap:org.sarnik.test.sine", "Test Sine", "Sarnik Tests" };
    request.defaultState = true;
    request.sequence.notes = { { 0.0, 0.5, 60, 100 }, { 2.0, 0.5, 64, 100 }, { 3.0, 0.75, 67, 90 } };
    request.sequence.onceLength = 3.75;
    request.sequence.loopLength = 4.0;
    return request;
}

struct WavFacts
{
    int bits = 0;
    int channels = 0;
    juce::int64 frames = 0;
    double rate = 0.0;
};

WavFacts wavFacts (const juce::File& file)
{
    juce::WavAudioFormat format;
    // The reader takes over the stream and deletes it, also when it cannot read the file. All
    // facts then stay zero, so a broken file fails the comparisons instead of crashing the test.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    return { (int) reader->bitsPerSample, (int) reader->numChannels, reader->lengthInSamples, reader->sampleRate };
}

// Lists folders as well as files, so a leftover of either kind shows. Sorted, because the file
// system gives no fixed order.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}

/** Sets an environment variable of this process (and so of its children) while it lives. */
struct ScopedEnvironment
{
    // The variable must be set before the child starts, since a child gets a copy of the
    // environment at its start. The name is kept as a pointer and must outlive the object, which
    // string literals do. The destructor removes the variable and does not bring back an earlier
    // value.
    ScopedEnvironment (const char* name, const char* value) : name (name) { ::setenv (name, value, 1); }
    ~ScopedEnvironment() { ::unsetenv (name); }
    const char* name;
};

TEST (PreviewChildRender, RendersIntoTheCacheOnceAndThenHitsIt)
{
    JobChildProgram child;
    test::TempFolder temp;
    const auto cache = temp.file ("preview_cache");
    // Both kinds go into the same cache folder, so the second pass also shows that the looped file
    // is not taken for the single one.
    for (const bool loop : { true, false })
    {
        auto request = sineRequest (cache);
        request.loop = loop;
        std::atomic<bool> cancel { false };
        // Counts the calls of the start callback: one for the render, and still one after the
        // request that hits the cache.
        int starts = 0;
        test::LogCapture log;
        const auto first = renderPreviewInChild (request, cancel, [&] { ++starts; });
        EXPECT_EQ (first.error, "") << loop;
        EXPECT_FALSE (first.cacheHit);
        EXPECT_EQ (starts, 1);
        // Both kinds have the same hash; only the suffix keeps their files apart.
        const auto key = previewCacheKey (request, pluginBinaryForKey (request.pluginFile)) + (loop ? "-loop" : "");
        EXPECT_EQ (first.cacheKey, key);
        EXPECT_EQ (first.file, cache.getChildFile (juce::String (key) + ".wav"));
        ASSERT_TRUE (first.file.existsAsFile());
        const auto facts = wavFacts (first.file);
        EXPECT_EQ (facts.bits, 16);
        EXPECT_EQ (facts.channels, 2);
        // Looped, 4 x 44100 = 176400 frames. Once, 3.75 s of notes and 1 s of tail make 4.75 x
        // 44100 = 209475 frames.
        EXPECT_EQ (facts.rate, 44100.0);
        // Looping: exactly the loop length; once: the last note's end and a second of tail.
        EXPECT_EQ (facts.frames, loop ? 4 * 44100 : (juce::int64) std::ceil (4.75 * 44100)) << loop;
        EXPECT_TRUE (log.contains ("Preview | render | Test Sine | outcome 0 | exit 0 | signal 0 | ms ")) << loop;

        // The same request again must find the file by its key, without another start.
        const auto second = renderPreviewInChild (request, cancel, [&] { ++starts; });
        EXPECT_EQ (second.error, "");
        EXPECT_TRUE (second.cacheHit);
        EXPECT_EQ (second.file, first.file);
        EXPECT_EQ (starts, 1);
    }
    // Nothing but the two previews stays behind.
    EXPECT_EQ (fileNamesIn (cache).size(), 2);
    // The key is 64 hexadecimal digits. With "-loop.wav" the name has 73 characters, with ".wav"
    // 68; a temporary file would hardly fit either length.
    for (const auto& name : fileNamesIn (cache))
        EXPECT_EQ (name.length(), name.endsWith ("-loop.wav") ? 64 + 9 : 64 + 4) << name;
}

TEST (PreviewChildRender, ACachedPreviewNeedsNoStateAndACancelledRequestStartsNothing)
{
    JobChildProgram child;
    test::TempFolder temp;
    auto request = sineRequest (temp.file ("preview_cache"));
    request.defaultState = false;
    // The project does not exist, so reading its state would fail. The hit must therefore be found
    // before the state is asked for.
    request.project.path = temp.file ("gone.dawproject").getFullPathName().toStdString();
    const auto key = previewCacheKey (request, pluginBinaryForKey (request.pluginFile));
    ASSERT_TRUE (request.cacheFolder.createDirectory());
    // The text is no WAV at all: a file with the right name is a hit, and its content is not
    // looked at.
    ASSERT_TRUE (request.cacheFolder.getChildFile (juce::String (key) + ".wav").replaceWithText ("cached"));
    std::atomic<bool> cancel { false };
    const auto hit = renderPreviewInChild (request, cancel, [] { FAIL(); });
    EXPECT_TRUE (hit.cacheHit);
    EXPECT_EQ (hit.error, "");

    auto other = sineRequest (temp.file ("other_cache"));
    // Set before the call. The request then ends without an error or a file, and even the cache
    // folder is not made.
    cancel = true;
    const auto cancelled = renderPreviewInChild (other, cancel, [] { FAIL(); });
    EXPECT_EQ (cancelled.error, "");
    EXPECT_FALSE (cancelled.file.exists());
    EXPECT_FALSE (temp.file ("other_cache").exists());
}

/** A stored DAWproject whose track "t1" holds the test sine with its gain as state, or with no
    state at all. */
PreviewRequest storedSineRequest (const test::TempFolder& temp, const juce::String& name, std::optional<float> gain)
{
    namespace s = test::states;
    std::string archive;
    if (gain.has_value())
    {
        // The state is the four letters followed by the float's four bytes in this machine's
        // order, copied with memcpy because the vector's bytes are not a float object.
        std::vector<std::uint8_t> state { 'G', 'A', 'I', 'N', 0, 0, 0, 0 };
        std::memcpy (state.data() + 4, &*gain, sizeof (float));
        archive = s::dawprojectArchive (
            s::projectXml (s::track ("t1", s::device ("ClapPlugin", "org.sarnik.test.sine", s::statePath ("plugins/a.clap-preset")))),
            { { "plugins/a.clap-preset", s::clapPreset ("org.sarnik.test.sine", state) } });
    }
    else
        archive = s::dawprojectArchive (s::projectXml (s::track ("t1", s::device ("ClapPlugin", "org.sarnik.test.sine", ""))));
    const auto file = temp.file (name + ".dawproject");
    // EXPECT and not ASSERT, because an assertion that returns early is only possible in a
    // function returning void.
    EXPECT_TRUE (file.replaceWithData (archive.data(), archive.size()));
    auto request = sineRequest (temp.file ("preview_cache"));
    request.defaultState = false;
    request.project.path = file.getFullPathName().toStdString();
    request.project.sourceFormat = "dawproject";
    // Has to be the hash of the very bytes written above: the reader refuses a project whose
    // checksum differs, as the test below shows.
    request.project.sourceChecksum = sha256Hex (archive);
    // Must equal the track id in the project XML, by which the state is found.
    request.item.trackKey = "t1";
    return request;
}

TEST (PreviewChildRender, TheTracksStoredStateReachesThePlugin)
{
    JobChildProgram child;
    test::TempFolder temp;
    std::atomic<bool> cancel { false };
    std::vector<double> peaks;
    // Each gain gives another archive and so another checksum and key; otherwise the second render
    // would hit the first one's file and the peaks would be equal.
    for (const float gain : { 1.0f, 0.5f })
    {
        const auto request = storedSineRequest (temp, "gain" + juce::String (gain), gain);
        const auto result = renderPreviewInChild (request, cancel, {});
        ASSERT_EQ (result.error, "") << gain;
        const auto peak = wavPeakLevel (result.file);
        // Stops the test here, so that both peaks exist when they are compared after the loop.
        ASSERT_TRUE (peak.has_value());
        peaks.push_back (*peak);
    }
    // Half the gain is 20 x log10(2) = 6.02 dB less. Were the state ignored, both renders would
    // sound alike and the difference would be 0.
    EXPECT_NEAR (peaks[0] - peaks[1], 6.02, 0.1);

    // The reader's own refusal comes back unchanged, before any child starts.
    auto changed = storedSineRequest (temp, "changed", 1.0f);
    // A folder of its own, so that its absence at the end shows that the refusal came before
    // anything was written.
    changed.cacheFolder = temp.file ("changed_cache");
    changed.project.sourceChecksum = std::string (64, '0');
    const auto refused = renderPreviewInChild (changed, cancel, [] { FAIL(); });
    EXPECT_EQ (refused.error, "Source project changed or is unavailable");
    EXPECT_FALSE (temp.file ("changed_cache").exists());
}

TEST (PreviewChildRender, ATrackThatKeptNoStateSoundsWithThePluginsDefaultsAndSaysSo)
{
    JobChildProgram child;
    test::TempFolder temp;
    const auto request = storedSineRequest (temp, "No state", std::nullopt);
    const juce::String note = "No preset data was stored for this track. The plugin plays with its default settings.";
    std::atomic<bool> cancel { false };

    const auto first = renderPreviewInChild (request, cancel, {});
    EXPECT_EQ (first.error, "");
    EXPECT_EQ (first.note, note);
    ASSERT_TRUE (first.file.existsAsFile());
    // A missing peak counts as -200 dB and fails too, so this asks for a readable file with
    // audible sound in it.
    EXPECT_GT (wavPeakLevel (first.file).value_or (-200.0), -40.0);
    // The note belongs to the request and not to the act of rendering, so a cache hit has to bring
    // it again.
    const auto again = renderPreviewInChild (request, cancel, {});
    EXPECT_TRUE (again.cacheHit);
    EXPECT_EQ (again.note, note);

    // The whole-track path gives the same note, but writes to the target it is handed.
    const auto whole = renderWholeTrackInChild (request, temp.file ("whole.wav"), cancel, {}, 600.0);
    EXPECT_EQ (whole.error, "");
    EXPECT_EQ (whole.note, note);
    EXPECT_TRUE (whole.file.existsAsFile());
}

TEST (PreviewChildRender, FailedRendersTable)
{
    // One failing render. A limit of 0 keeps the default time limit. The gain is the value of an
    // environment variable chosen by plugin further down, and null sets none.
    struct Case
    {
        const char* what;
        juce::String plugin;
        juce::File program;
        int limitMs;
        const char* gain;
        juce::String message;
    };
    const juce::String noSound = "No sound came out. The plugin may be in demo mode, need a login, or lack content.";
    const juce::String invalidSound = "The plugin's output was not valid sound";
    // The message quotes the beginning of the plugin's own output, cut short and closed with dots.
    const juce::String endless = "The plugin wrote text without end and was ended. It began: Chatter tells its whole "
                                 "story once more, from the start Chatter tells its whole...";
    // Two rows end with exit code 0 and still fail, since success also needs the finished file.
    // Only the hang has a short limit, 1500 ms, so that the test need not wait for the default
    // one. Silence and invalid samples are found in the sound itself, after a render that
    // otherwise went through.
    const std::vector<Case> cases {
        // The job ends with 0 only with its file in place: something else ended it.
        { "exit 0 without a WAV", "SineSynth.clap", juce::File ("/bin/true"), 0, nullptr,
          "The plugin quit before the sound was ready" },
        { "the plugin exits with 0 while it plays", "ExitZero.clap", juce::File (SARNIK_JOB_CHILD), 0, nullptr,
          "The plugin quit before the sound was ready" },
        // Nothing goes into an effect played alone: the child says so before it renders.
        { "an effect, tables not asked", "Effects.clap", juce::File (SARNIK_JOB_CHILD), 0, nullptr,
          "An effect makes no sound on its own" },
        { "crash", "CrashInit.clap", juce::File (SARNIK_JOB_CHILD), 0, nullptr, "The plugin crashed" },
        { "hang", "Hang.clap", juce::File (SARNIK_JOB_CHILD), 1500, nullptr, "The plugin stopped responding and was ended" },
        { "silence", "SineSynth.clap", juce::File (SARNIK_JOB_CHILD), 0, "0", noSound },
        // Full-scale noise as 16 bits, and a 0 dB peak, if it were kept.
        { "not a number", "NotANumber.clap", juce::File (SARNIK_JOB_CHILD), 0, nullptr, invalidSound },
        { "infinite", "NotANumber.clap", juce::File (SARNIK_JOB_CHILD), 0, "inf", invalidSound },
        // Ended once its output passes the bound, long before the preview's time is up, with its own words.
        { "prints without end while it plays", "Chatter.clap", juce::File (SARNIK_JOB_CHILD), 0, "play", endless },
        { "prints without end while it loads", "Chatter.clap", juce::File (SARNIK_JOB_CHILD), 0, "init", endless },
    };
    for (const auto& c : cases)
    {
        // Made anew for each row, so the program and the time limit of one row are gone before the
        // next begins.
        JobChildProgram child (c.program);
        setPreviewTimeLimit (c.limitMs);
        // Filled in place and only when needed. A temporary that was copied in would remove the
        // variable again in its destructor, before the child could read it.
        std::optional<ScopedEnvironment> gain;
        if (c.gain != nullptr)
            gain.emplace (c.plugin == "NotANumber.clap" ? "SARNIK_TEST_CLAP_BAD"
                          : c.plugin == "Chatter.clap"  ? "SARNIK_TEST_CLAP_CHATTER"
                                                        : "SARNIK_TEST_CLAP_GAIN",
                          c.gain);
        test::TempFolder temp;
        auto request = sineRequest (temp.file ("preview_cache"), c.plugin);
        request.loop = true;
        std::atomic<bool> cancel { false };
        const auto result = renderPreviewInChild (request, cancel, {});
        EXPECT_EQ (result.error, c.message) << c.what;
        EXPECT_FALSE (result.cacheHit) << c.what;
        EXPECT_FALSE (result.file.exists()) << c.what;
        // No cache file and no temporary file is left, so the next request renders again.
        EXPECT_EQ (fileNamesIn (temp.file ("preview_cache")), juce::StringArray()) << c.what;
    }
}

TEST (PreviewChildRender, APluginTheChildWouldNotPlayIsCalledWhatItDeclaresBeforeAnyScanDescribedIt)
{
    JobChildProgram child;
    struct Case
    {
        const char* what;
        juce::String plugin;
        ExportInstrumentChoice choice;
        juce::String message;
    };
    const std::vector<Case> cases {
        { "a plugin that is neither instrument nor effect", "NoteDetector.clap",
          { "clap", "clap:org.sarnik.test.detector", "Detector", "Sarnik Tests" },
          "The plugin says it is no instrument and no effect. It makes no sound on its own." },
        { "an effect", "Effects.clap", { "clap", "clap:org.sarnik.test.effect", "Effect", "Sarnik Tests" },
          "An effect makes no sound on its own" },
    };
    for (const auto& c : cases)
    {
        // A data folder without the plugin tables: no scan has run yet.
        test::TempFolder temp;
        const auto data = temp.file ("data");
        ASSERT_TRUE (data.createDirectory());
        auto request = sineRequest (temp.file ("preview_cache"), c.plugin);
        // The folder exists but holds no tables, so the refusal has to rest on what the child
        // finds in the plugin. The descriptors learnt on the way are stored here and read back
        // from disk at the end of the loop.
        request.dataFolder = data;
        request.plugin = c.choice;
        std::atomic<bool> cancel { false };
        // The preview and the whole track must give the same words for the same plugin.
        EXPECT_EQ (renderPreviewInChild (request, cancel, {}).error, c.message) << c.what;
        EXPECT_EQ (renderWholeTrackInChild (request, temp.file ("out.wav"), cancel, {}, 600.0).error, c.message) << c.what;
        EXPECT_FALSE (temp.file ("out.wav").exists()) << c.what;
        // What was learnt stays for the scan and the next preview.
        EXPECT_FALSE (ClapDescriptorReader (data.getChildFile ("clap_descriptors.tsv"))
                          .descriptorsFor (request.pluginFile)
                          .empty())
            << c.what;
    }
}

TEST (PreviewChildRender, RefusedBeforeAnyChildStartsTable)
{
    JobChildProgram child;
    struct Case
    {
        const char* what;
        // Gets the temporary folder too, because one row has to put a file into it.
        std::function<void (PreviewRequest&, const test::TempFolder&)> change;
    };
    // Both rows end in the same message about free space, although the causes differ: a folder
    // that cannot be made, and a note list one longer than maxRenderNotes.
    const std::vector<Case> cases {
        { "a cache folder that cannot be made",
          [] (PreviewRequest& r, const test::TempFolder& t)
          {
              // A plain file stands where the parent folder should be. That blocks the folder for
              // every user, which missing permissions would not do for root.
              ASSERT_TRUE (t.file ("plain").replaceWithText ("a file"));
              r.cacheFolder = t.file ("plain/preview_cache");
          } },
        { "notes that cannot be written",
          [] (PreviewRequest& r, const test::TempFolder&)
          { r.sequence.notes.assign (maxRenderNotes + 1, RenderNote { 0.0, 0.1, 60, 100 }); } },
    };
    for (const auto& c : cases)
    {
        test::TempFolder temp;
        auto request = sineRequest (temp.file ("preview_cache"));
        c.change (request, temp);
        std::atomic<bool> cancel { false };
        const auto preview = renderPreviewInChild (request, cancel, [] { FAIL(); });
        EXPECT_EQ (preview.error, "Not enough free space for the preview") << c.what;
        // The target lies in the same cache folder, so each cause also stops a whole-track render.
        const auto whole = renderWholeTrackInChild (request, request.cacheFolder.getChildFile ("out.wav"), cancel, {}, 600.0);
        EXPECT_EQ (whole.error, "Not enough free space for the preview") << c.what;
        // In the first row the folder never comes into being. Where it does exist it must be
        // empty, without even a temporary file.
        if (request.cacheFolder.isDirectory())
        {
            EXPECT_EQ (fileNamesIn (request.cacheFolder), juce::StringArray()) << c.what;
        }
    }
}

TEST (PreviewChildRender, NoChildStartsForAPluginThatIsGoneOrAKnownEffect)
{
    JobChildProgram child;
    test::TempFolder temp;
    const auto data = temp.file ("data");
    // The tables as the plugin jobs filled them: the CLAP module holds one effect, the VST3
    // kind job said "effect".
    const auto effects = plugins.getChildFile ("Effects.clap");
    // Just text, not a module that could be loaded, so the answer can only come from the table.
    const auto vst3Effect = temp.file ("Reverb.vst3");
    ASSERT_TRUE (vst3Effect.replaceWithText ("module"));
    ASSERT_TRUE (data.createDirectory());
    // A row holds the path, the file's stamp and the described fields, parted by tabs. The stamp
    // is taken from the file as it is now, so that the row counts as current.
    ASSERT_TRUE (data.getChildFile ("clap_descriptors.tsv")
                     .replaceWithText (effects.getFullPathName() + "\t" + fileStamp (effects)
                                       + "\torg.sarnik.test.effect\tEffect\tSarnik Tests\t0\r\n"));
    // The VST3 table uses bundleStamp where the CLAP table uses fileStamp; each row needs the
    // stamp of its own table.
    ASSERT_TRUE (data.getChildFile ("vst3_vendors.tsv")
                     .replaceWithText (vst3Effect.getFullPathName() + "\t" + bundleStamp (vst3Effect)
                                       + "\tAcme\teffect\t0123456789ABCDEF0123456789ABCDEF\tFx|Reverb\r\n"));
    const auto bundle = temp.file ("Empty.vst3");
    // The bundle has its platform folder but no module in it, which counts as not installed
    // although the bundle itself exists.
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory());
    const juce::String notInstalled = "Plugin not installed";
    const juce::String effect = "An effect makes no sound on its own";
    struct Case
    {
        const char* what;
        juce::File plugin;
        ExportInstrumentChoice choice;
        juce::String message;
    };
    // An effect is recognised by its id or, without one, by its file when that holds effects only.
    // A missing file is reported as not installed, not as an effect.
    const std::vector<Case> cases {
        { "a CLAP file deleted since the scan", temp.file ("Gone.clap"), { "clap", "clap:org.x.gone", "Gone", "" },
          notInstalled },
        { "a VST3 bundle without its binary", bundle, { "vst3", "", "Empty", "" }, notInstalled },
        { "a CLAP effect by its id", effects, { "clap", "clap:org.sarnik.test.effect", "Effect", "" }, effect },
        { "a CLAP file of effects only, without an id", effects, { "clap", "", "Effect", "" }, effect },
        { "a VST3 effect", vst3Effect, { "vst3", "", "Reverb", "" }, effect },
    };
    for (const auto& c : cases)
    {
        auto request = sineRequest (temp.file ("preview_cache"));
        request.dataFolder = data;
        request.pluginFile = c.plugin;
        request.plugin = c.choice;
        std::atomic<bool> cancel { false };
        test::LogCapture log;
        const auto preview = renderPreviewInChild (request, cancel, [] { FAIL() << "a child started"; });
        EXPECT_EQ (preview.error, c.message) << c.what;
        // The message does not name the file, so the log has to.
        EXPECT_TRUE (log.all().joinIntoString ("\n").contains (c.plugin.getFullPathName())) << c.what << ": the log names the file";
        const auto whole = renderWholeTrackInChild (request, temp.file ("out.wav"), cancel, {}, 600.0);
        EXPECT_EQ (whole.error, c.message) << c.what;
        EXPECT_FALSE (temp.file ("out.wav").exists()) << c.what;
    }
    // The instrument of the same tables renders.
    auto sine = sineRequest (temp.file ("preview_cache"));
    // The counterpart to the refusals: these tables have no row for the sine's module, and with
    // the same data folder it still renders.
    sine.dataFolder = data;
    std::atomic<bool> cancel { false };
    EXPECT_EQ (renderPreviewInChild (sine, cancel, {}).error, "");
}

TEST (PreviewChildRender, ZamEffectsThatAProjectListsAsInstrumentsAreNotPlayed)
{
    const juce::File vst3 ("/usr/lib/vst3"), clap ("/usr/lib/clap");
    // These plugins come from the system and not from the build, so the test is skipped where they
    // are absent.
    if (! clap.getChildFile ("ZamVerb.clap").existsAsFile())
        GTEST_SKIP() << "zam-plugins is not installed";
    JobChildProgram child;
    test::TempFolder temp;
    const auto data = temp.file ("data");
    ASSERT_TRUE (data.createDirectory());
    const std::vector<juce::File> bundles { vst3.getChildFile ("ZamVerb.vst3"), vst3.getChildFile ("ZamTube.vst3") };
    const std::vector<juce::File> modules { clap.getChildFile ("ZamVerb.clap"), clap.getChildFile ("ZamTube.clap") };
    {
        // The tables as the program's own jobs fill them.
        Vst3VendorReader vendors (data.getChildFile ("vst3_vendors.tsv"));
        // Both readers live only in this block, so they are gone before the renders below read the
        // tables they filled.
        ClapDescriptorReader descriptors (data.getChildFile ("clap_descriptors.tsv"));
        vendors.setJobProgram (juce::File (SARNIK_JOB_CHILD));
        descriptors.setJobProgram (juce::File (SARNIK_JOB_CHILD));
        vendors.refresh (bundles, {});
        descriptors.refresh (modules, {});
        // The jobs run in the background. The wait ends as soon as both are done and gives up
        // after 6000 x 10 ms, one minute.
        for (int i = 0; i < 6000 && (vendors.isJobRunning() || descriptors.isJobRunning()); ++i)
            juce::Thread::sleep (10);
        // With half-filled tables the checks below would say nothing, so the test ends here.
        ASSERT_FALSE (vendors.isJobRunning() || descriptors.isJobRunning());
    }
    for (std::size_t i = 0; i < bundles.size(); ++i)
        for (const auto& [file, format] : { std::pair (bundles[i], "vst3"), std::pair (modules[i], "clap") })
        {
            auto request = sineRequest (temp.file ("preview_cache"));
            request.dataFolder = data;
            request.pluginFile = file;
            const auto stem = file.getFileNameWithoutExtension().toStdString();
            // The format is a C string, so it is wrapped to compare the text and not the pointers.
            // A CLAP gets an id such as "clap:com.zamaudio.ZamVerb"; a VST3 gets none and has to
            // be recognised by its file.
            request.plugin = { format, std::string (format) == "clap" ? "clap:com.zamaudio." + stem : "", stem, "" };
            std::atomic<bool> cancel { false };
            const auto result = renderPreviewInChild (request, cancel, [] { FAIL() << "an effect was rendered"; });
            EXPECT_EQ (result.error, "An effect makes no sound on its own")
                << file.getFullPathName();
            EXPECT_FALSE (result.file.exists());
        }
}

TEST (PreviewChildRender, TwoRendersOfOneKeyLeaveOneCompleteFile)
{
    JobChildProgram child;
    test::TempFolder temp;
    auto request = sineRequest (temp.file ("preview_cache"));
    request.loop = true;
    std::atomic<bool> cancel { false };
    // Each thread writes only its own element and the array is read after the join, so no lock is
    // needed.
    PreviewRenderResult results[2];
    // Depending on timing, the two calls may render side by side or one may find the other's
    // finished file. Both outcomes are allowed, so cacheHit is not checked.
    std::thread other ([&] { results[1] = renderPreviewInChild (request, cancel, {}); });
    results[0] = renderPreviewInChild (request, cancel, {});
    other.join();
    for (const auto& result : results)
    {
        EXPECT_EQ (result.error, "");
        EXPECT_EQ (result.file, results[0].file);
    }
    // One name only: the second render neither adds a file of its own nor leaves a temporary one.
    EXPECT_EQ (fileNamesIn (request.cacheFolder), juce::StringArray (results[0].file.getFileName()));
    // The full 176400 frames show that neither render cut into the other's file.
    EXPECT_EQ (wavFacts (results[0].file).frames, 4 * 44100);
}

TEST (PreviewChildRender, CancelWhileTheChildRunsKillsItQuietly)
{
    JobChildProgram child;
    test::TempFolder temp;
    const auto request = sineRequest (temp.file ("preview_cache"), "Hang.clap");
    std::atomic<bool> cancel { false };
    std::thread canceller;
    // The start callback only launches the waiting thread and returns, so the render call can go
    // on watching its child.
    const auto result = renderPreviewInChild (request, cancel, [&]
    {
        // The cancel comes once the child hangs in the plugin's entry.
        canceller = std::thread ([&]
        {
            // Waits until a process of ours has the plugin mapped, so the cancel hits a child that
            // is really stuck in it. It is EXPECT, so cancel is set even when the wait fails and
            // the render does not have to run into its time limit.
            EXPECT_TRUE (test::eventually ([&] { return ! test::ourProcessesWithMapped (request.pluginFile).empty(); }))
                << "the child did not load the plugin";
            cancel = true;
        });
    });
    // Relies on the start callback having run, since only a thread that was started can be joined.
    canceller.join();
    // A cancel is the user's wish and not a failure, so no message comes back.
    EXPECT_EQ (result.error, "");
    EXPECT_FALSE (result.file.exists());
    EXPECT_EQ (fileNamesIn (temp.file ("preview_cache")), juce::StringArray());
}

TEST (PreviewChildRender, WholeTrackReportsProgressAndGoesBesideAProtectedTarget)
{
    JobChildProgram child;
    test::TempFolder temp;
    // No cache folder is given: a whole track goes straight to its target and has no cache key.
    auto request = sineRequest ({});
    // The mark for a shortened sequence must come through to the result.
    request.sequence.cut = true;
    const auto target = temp.file ("out/Track.wav");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("keep me"));
    // Read-only for everyone. The render must not replace such a file and takes the next free
    // name, Track2.wav.
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);

    // The progress callback may come from another thread than the test's, so the list is guarded.
    std::mutex lock;
    // A report may have no value, so the entries are optional.
    std::vector<std::optional<double>> reports;
    std::atomic<bool> cancel { false };
    test::LogCapture log;
    const auto result = renderWholeTrackInChild (request, target, cancel, [&] (std::optional<double> value)
    {
        const std::lock_guard<std::mutex> guard (lock);
        reports.push_back (value);
    }, 600.0);
    EXPECT_EQ (result.error, "");
    EXPECT_TRUE (result.cut);
    EXPECT_EQ (result.cacheKey, "");
    EXPECT_EQ (result.file, temp.file ("out/Track2.wav"));
    EXPECT_EQ (target.loadFileAsString(), "keep me");
    const auto facts = wavFacts (result.file);
    EXPECT_EQ (facts.bits, 16);
    // The same 209475 frames as a preview played once, with the second of tail.
    EXPECT_EQ (facts.frames, (juce::int64) std::ceil (4.75 * 44100));
    ASSERT_FALSE (reports.empty());
    // The last report must carry a value and be exactly 1.0, so that a progress bar ends full.
    ASSERT_TRUE (reports.back().has_value());
    EXPECT_EQ (*reports.back(), 1.0);
    for (const auto& report : reports)
    {
        if (report)
        {
            EXPECT_TRUE (*report >= 0.0 && *report <= 1.0);
        }
    }
    // The song length is logged with one decimal, so 3.75 appears as 3.8.
    EXPECT_TRUE (log.contains ("Preview | whole track | Test Sine | outcome 0 | notes 3 | song s 3.8 | ms "));
    EXPECT_EQ (fileNamesIn (temp.file ("out")), juce::StringArray ({ "Track.wav", "Track2.wav" }));

    // A target that may be replaced is replaced.
    const auto plain = temp.file ("out/Plain.wav");
    // The old content is no WAV, so the two channels read at the end can only come from the new
    // render.
    ASSERT_TRUE (plain.replaceWithText ("old"));
    const auto replaced = renderWholeTrackInChild (request, plain, cancel, {}, 600.0);
    EXPECT_EQ (replaced.error, "");
    EXPECT_EQ (replaced.file, plain);
    EXPECT_EQ (wavFacts (plain).channels, 2);
}
} // namespace
} // namespace sarnik
