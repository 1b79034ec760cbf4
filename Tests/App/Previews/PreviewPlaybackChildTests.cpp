// The preview road from end to end: a DAWproject written here is read and
// stored as the library update stores it; each of its tracks is played
// through its own instrument (the test CLAP sine with two stored gains, the
// test VST3 with its default state) in the job child, cached, and played by
// the sample player on the offline device. Then the faults: a plugin that
// crashes, one that hangs, and a silent preparation that failed.

#include "App/Previews/PreviewCache.h"
#include "App/Previews/PreviewCallbacks.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "PreviewPlaybackRig.h"
#include "Support/ChildRun.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// The folder and bundle paths come in as macros set by the build. WalkRig gives them to the
// installed plugins, and the second test takes its crashing and hanging modules from the same
// folder.
const juce::File testPlugins (SARNIK_TEST_PLUGINS_DIR);
const juce::File vst3Bundle (SARNIK_TEST_VST3_BUNDLE);
constexpr double rate = 44100.0;
/** The notes of every track, in beats at 100 per minute. */
constexpr double noteBeats[] = { 0.0, 2.0, 4.0, 6.0 };
// Paired by index with noteBeats, which alone sets the loop count in lanesXml, so both arrays must
// keep the same length.
constexpr int noteKeys[] = { 60, 64, 67, 72 };

// Sets the job child's path for the length of a scope. The destructor clears it and puts the time
// limit back to 0, so a test that leaves early through an ASSERT while a short limit is set does
// not pass that limit on to the next test.
struct RenderProgram
{
    RenderProgram() { setRenderProgram (juce::File (SARNIK_JOB_CHILD)); }
    ~RenderProgram()
    {
        setRenderProgram ({});
        setPreviewTimeLimit (0);
    }
};

// Builds an eight-byte state, the four letters followed by the gain's four raw bytes in the
// machine's own order, and wraps it as a preset for the test sine. The plugin id here must match
// the deviceID written into the project.
std::vector<std::uint8_t> clapGainState (float gain)
{
    std::vector<std::uint8_t> state { 'G', 'A', 'I', 'N', 0, 0, 0, 0 };
    std::memcpy (state.data() + 4, &gain, sizeof (gain));
    std::vector<std::uint8_t> preset;
    EXPECT_TRUE (writeClapPreset ("org.sarnik.test.sine", state, preset));
    return preset;
}

// The id becomes both the track's id and its name, and the channel takes it with "ch_" in front.
// WalkRig later finds the stored rows by this id as daw_id, and lanesXml must be given the same
// one for the notes to belong to the track.
std::string notesTrackXml (const std::string& id, const std::string& device)
{
    return "<Track id=\"" + id + "\" contentType=\"notes\" name=\"" + id + "\"><Channel id=\"ch_" + id
           + "\" role=\"regular\"><Devices>" + device + "</Devices></Channel></Track>";
}

// The element name both opens and closes the tag. The state path has to equal the name of an entry
// put into the zip, character for character.
std::string deviceXml (const std::string& element, const std::string& id, const std::string& statePath)
{
    return "<" + element + " deviceID=\"" + id + "\" deviceName=\"Sine\" deviceRole=\"instrument\"><State path=\""
           + statePath + "\"/></" + element + ">";
}

// One clip of eight beats, which is two bars of 4/4. Each note lasts half a beat, 0.3 s at 100 per
// minute, and the next starts two beats after it, so about 0.9 s is left between notes for
// onsets() to find quiet in.
std::string lanesXml (const std::string& track)
{
    std::string notes;
    // Times are written as whole numbers, so a fractional value in noteBeats would be cut down
    // here while the test still expected the full one.
    for (std::size_t i = 0; i < std::size (noteBeats); ++i)
        notes += "<Note time=\"" + std::to_string ((int) noteBeats[i]) + "\" duration=\"0.5\" key=\""
                 + std::to_string (noteKeys[i]) + "\" vel=\"0.8\" channel=\"0\"/>";
    return "<Lanes track=\"" + track + "\"><Clips><Clip time=\"0\" duration=\"8\"><Notes>" + notes
           + "</Notes></Clip></Clips></Lanes>";
}

/** The quiet-to-loud frames of the first channel. */
std::vector<int> onsets (const juce::AudioBuffer<float>& buffer)
{
    std::vector<int> found;
    // Starts above the 2048 needed below, so that a sound on the very first frame counts as an
    // onset.
    int quietFor = 4096;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (std::abs (buffer.getSample (0, i)) > 0.01f)
        {
            // A sine drops under the threshold at each zero crossing, but only for a few frames.
            // Asking for 2048 quiet frames, about 46 ms at 44100, keeps those from counting, so
            // each note gives one onset.
            if (quietFor >= 2048)
                found.push_back (i);
            quietFor = 0;
        }
        else
            ++quietFor;
    }
    return found;
}

// Stays at zero bits and zero channels when the file could not be read, so the checks on the
// format fail instead of the test reading an empty reader.
struct Wav
{
    int bits = 0;
    int channels = 0;
    juce::AudioBuffer<float> samples;
};

Wav readWav (const juce::File& file)
{
    Wav wav;
    juce::WavAudioFormat format;
    // The reader takes over the stream, and the true has the stream deleted when the file cannot
    // be opened as a WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return wav;
    wav.bits = (int) reader->bitsPerSample;
    wav.channels = (int) reader->numChannels;
    // The buffer must have its full size first, because read() fills the frames that are there and
    // does not make room.
    wav.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&wav.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return wav;
}

// Lists every file directly in the folder whatever its ending, so a temporary file left behind
// also shows up in the counts the tests make. Sorted because a folder listing has no promised
// order.
juce::StringArray wavNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

/** The stored walk project with its three tracks, the installed plugins and the callbacks. */
struct WalkRig
{
    WalkRig()
    {
        // The VST3's default state, made by the job child as the program makes it.
        const auto vstPreset = rig.data.file ("default.vstpreset");
        // The gain of 0.5 is set for this child run, so the preset it writes differs from the
        // plugin's own full gain. The first test can then tell whether the stored state was really
        // loaded.
        const auto made = runChild ({ SARNIK_JOB_CHILD, "--vst3-default-state", vst3Bundle.getFullPathName().toStdString(),
                                      vstPreset.getFullPathName().toStdString() },
                                    { "SARNIK_TEST_VST3_GAIN=0.5" });
        EXPECT_EQ (made.exitCode, 0);
        juce::MemoryBlock vstBytes;
        EXPECT_TRUE (vstPreset.loadFileAsData (vstBytes));
        Vst3State state;
        // The class id is taken from the preset itself and written as the track's deviceID below,
        // so the project and its state file name the same class.
        EXPECT_TRUE (readVstPresetFile ((const std::uint8_t*) vstBytes.getData(), vstBytes.getSize(), state));

        // The two gains differ by a factor of two and nothing else, which is what the first test
        // measures as a level difference.
        const auto full = clapGainState (1.0f);
        const auto half = clapGainState (0.5f);
        const std::string xml =
            "<Project version=\"1.0\"><Application name=\"Sarnik Tests\" version=\"1.0\"/>"
            "<Transport><Tempo id=\"tempo\" unit=\"bpm\" value=\"100\"/><TimeSignature numerator=\"4\" "
            "denominator=\"4\"/></Transport><Structure>"
            + notesTrackXml ("full", deviceXml ("ClapPlugin", "org.sarnik.test.sine", "plugins/full.clap-preset"))
            + notesTrackXml ("half", deviceXml ("ClapPlugin", "org.sarnik.test.sine", "plugins/half.clap-preset"))
            + notesTrackXml ("vst", deviceXml ("Vst3Plugin", state.classId, "plugins/vst.vstpreset"))
            + "</Structure><Arrangement><Lanes timeUnit=\"beats\">" + lanesXml ("full") + lanesXml ("half")
            + lanesXml ("vst") + "</Lanes></Arrangement></Project>";
        ZipWriter zip;
        zip.add ("project.xml", xml);
        // The size is given along with the pointer because the presets are binary: the gain 1.0
        // alone contains zero bytes, at which a plain C string would end.
        zip.add ("plugins/full.clap-preset", std::string_view ((const char*) full.data(), full.size()), false);
        zip.add ("plugins/half.clap-preset", std::string_view ((const char*) half.data(), half.size()), false);
        zip.add ("plugins/vst.vstpreset", std::string_view ((const char*) vstBytes.getData(), vstBytes.getSize()), false);
        const auto archive = zip.bytes();
        const auto file = rig.data.file ("Walk.dawproject");
        EXPECT_TRUE (file.replaceWithData (archive.data(), archive.size()));

        // Read and stored as the library update does.
        const auto scanned = scanProjectFile (file, nullptr, nullptr, {});
        EXPECT_EQ (scanned.error, juce::String());
        rig.library.store (scanned.project);
        project.projectId = rig.library.integer ("SELECT id FROM projects WHERE path LIKE '%Walk.dawproject'");
        project.path = file.getFullPathName().toStdString();
        project.sourceFormat = rig.library.column ("SELECT source_format FROM projects WHERE id="
                                                   + juce::String (project.projectId));
        project.sourceChecksum = rig.library.column ("SELECT source_checksum FROM projects WHERE id="
                                                     + juce::String (project.projectId));
        // Both CLAP tracks use the same plugin, so DISTINCT brings their two rows down to one id.
        // The ids are read back from the library so that the items and the installed list use the
        // form the store gave them.
        clapId = rig.library.column ("SELECT DISTINCT plugin_id FROM project_devices WHERE format='clap'");
        vst3Id = rig.library.column ("SELECT DISTINCT plugin_id FROM project_devices WHERE format='vst3'");
        // The order matters: the first test takes items and peaks by index, with 0 the full gain,
        // 1 the half gain and 2 the VST3.
        for (const auto* key : { "full", "half", "vst" })
        {
            PreviewItem item;
            item.trackId = rig.library.integer ("SELECT id FROM tracks WHERE daw_id='" + juce::String (key) + "' AND project_id="
                                                + juce::String (project.projectId));
            item.trackKey = key;
            item.matchable = true;
            item.instrument = std::string (key) == "vst" ? ExportInstrumentChoice { "vst3", vst3Id, "Sarnik Test Sine", "" }
                                                         : ExportInstrumentChoice { "clap", clapId, "Test Sine", "" };
            project.items.push_back (item);
        }
        projects = { project };

        InstalledPlugin sine;
        sine.format = "clap";
        sine.pluginId = clapId;
        sine.name = "SineSynth.clap";
        sine.instrumentKind = 1;
        sine.path = testPlugins.getChildFile ("SineSynth.clap").getFullPathName().toStdString();
        // Copied from the CLAP entry to keep its instrumentKind; the format, id, name and path are
        // then all replaced.
        InstalledPlugin vst = sine;
        vst.format = "vst3";
        vst.pluginId = vst3Id;
        vst.name = vst3Bundle.getFileName().toStdString();
        vst.path = vst3Bundle.getFullPathName().toStdString();
        installed = InstalledPluginList();
        installed->entries = { sine, vst };
        identity = { "clap", clapId, "Test Sine", "" };

        // Replaces the fake render that PreviewRig's constructor installed with the real child
        // render, and keeps each request with its own result. The lock is needed because the
        // render runs on another thread than the test that reads the list.
        rig.playback.setRenderer ([this] (const PreviewRequest& request, const std::atomic<bool>& cancel,
                                          const std::function<void()>& starting)
        {
            auto result = renderPreviewInChild (request, cancel, starting);
            std::lock_guard<std::mutex> guard (lock);
            rendered.push_back ({ request, result });
            return result;
        });
        // Comes last because it is handed the projects, the identity and the installed list, which
        // are filled in above.
        callbacks = buildPreviewCallbacks (rig.display, rig.playback, rig.library.temp.file ("library.db"), projects,
                                           identity, installed);
    }

    // Returns a copy made under the lock, or a default pair when nothing has been rendered yet.
    // Call it after settle(), since a render is added only once it has ended.
    std::pair<PreviewRequest, PreviewRenderResult> lastRender()
    {
        std::lock_guard<std::mutex> guard (lock);
        return rendered.empty() ? std::pair<PreviewRequest, PreviewRenderResult>() : rendered.back();
    }

    // Hides the rig's own settle() to give an explicit limit, as real child processes are waited
    // for here. A false return means the playback was still busy.
    bool settle() { return rig.dispatcher->drainUntil ([this] { return ! rig.playback.isBusy(); }, 60000); }

    // Declared before the rig and so destroyed after it: the rig's destructor first waits for the
    // live jobs, and only then is the render program cleared.
    RenderProgram program;
    PreviewRig rig;
    PreviewProject project;
    std::vector<PreviewProject> projects;
    std::string clapId, vst3Id;
    std::optional<InstalledPluginList> installed;
    ExportInstrumentChoice identity;
    PreviewCallbacks callbacks;
    std::mutex lock;
    std::vector<std::pair<PreviewRequest, PreviewRenderResult>> rendered;
};
} // namespace

TEST (PreviewPlaybackChild, eachStoredTrackPlaysThroughItsOwnInstrumentAndSoundAndIsCachedOnce)
{
    WalkRig w;
    ASSERT_FALSE (w.clapId.empty());
    ASSERT_FALSE (w.vst3Id.empty());
    ASSERT_EQ (w.project.items.size(), 3u);
    const auto cache = w.rig.playback.cacheFolder();
    std::vector<double> peaks;
    for (const auto& item : w.project.items)
    {
        const auto t = item.trackId;
        w.rig.display.events.clear();
        w.callbacks.play (w.project.projectId, t);
        ASSERT_TRUE (w.settle()) << item.trackKey;
        // The whole list is compared, so a missing, extra or misplaced event fails. The last
        // status has no text: the preparing message is gone, but the item still counts as busy
        // while it plays.
        ASSERT_EQ (w.rig.display.events,
                   (std::vector<std::string> { "status " + std::to_string (t) + " busy Preparing preview",
                                               "length " + std::to_string (t), "note " + std::to_string (t),
                                               "status " + std::to_string (t) + " busy" }))
            << item.trackKey;
        const auto [request, result] = w.lastRender();
        EXPECT_EQ (request.plugin.pluginId, item.instrument.pluginId);
        EXPECT_FALSE (result.cacheHit);
        // Works out the key again from the request and the plugin's binary. The loop ending
        // belongs to the file name and not to the key, which is why the player's key below is
        // compared without it.
        const auto key = previewCacheKey (request, pluginBinaryForKey (request.pluginFile)) + "-loop";
        EXPECT_EQ (result.file, cache.getChildFile (juce::String (key) + ".wav")) << item.trackKey;

        // Eight bars at 100 hold the notes: the loop is the clip's two bars, 4.8 s.
        EXPECT_DOUBLE_EQ (request.sequence.loopLength, 4.8);
        const auto wav = readWav (result.file);
        EXPECT_EQ (wav.bits, 16);
        EXPECT_EQ (wav.channels, 2);
        // 4.8 s at 44100 is 211680 frames; the loop has to be exact, with no tail after it.
        EXPECT_EQ (wav.samples.getNumSamples(), (int) std::lround (request.sequence.loopLength * rate));
        const auto found = onsets (wav.samples);
        ASSERT_EQ (found.size(), std::size (noteBeats)) << item.trackKey;
        // A beat lasts 0.6 s, so the notes are due at frames 0, 52920, 105840 and 158760. The 512
        // frames of leeway are about 12 ms.
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_NEAR (found[i], noteBeats[i] * 0.6 * rate, 512) << item.trackKey << " note " << i;
        const auto peak = wavPeakLevel (result.file);
        ASSERT_TRUE (peak.has_value());
        peaks.push_back (*peak);

        letPlayerLoad (w.rig.player);
        EXPECT_EQ (w.rig.player.loadedKey(), pluginSheetPreviewPrefix + juce::String (key));
        w.rig.audio.pump (8);
        EXPECT_GT (w.rig.audio.captured.getMagnitude (0, 0, w.rig.audio.captured.getNumSamples()), 0.05f);
    }
    // Halving the gain lowers the level by 20 log10(2), about 6.02 dB.
    EXPECT_NEAR (peaks[0] - peaks[1], 6.02, 0.2) << "the stored gain of 0.5 reaches the plugin";
    // The VST3 plays at its own full gain unless its stored default state (gain 0.5) is loaded.
    EXPECT_NEAR (peaks[2], peaks[1], 0.2);
    // One file for each track: the two CLAP tracks share a plugin, but their different states give
    // them different keys.
    EXPECT_EQ (wavNames (cache).size(), 3) << wavNames (cache).joinIntoString (" ");

    // Again: a cache hit, no child, nothing "preparing", the same three files.
    const auto again = w.project.items[1].trackId;
    w.rig.display.events.clear();
    LogCapture log;
    w.callbacks.play (w.project.projectId, again);
    ASSERT_TRUE (w.settle());
    // The renderer is called on a hit too and finds the cached file itself, so the recorded result
    // can be asked.
    EXPECT_TRUE (w.lastRender().second.cacheHit);
    EXPECT_FALSE (log.contains ("Preview | render | "));
    EXPECT_EQ (w.rig.display.events, (std::vector<std::string> { "length " + std::to_string (again),
                                                                 "note " + std::to_string (again),
                                                                 "status " + std::to_string (again) + " busy" }));
    EXPECT_EQ (wavNames (cache).size(), 3);
}

TEST (PreviewPlaybackChild, aCrashAndAHangAreShownTheNextGoodPluginPlaysAndNothingIsLeftBehind)
{
    WalkRig w;
    const auto cache = w.rig.playback.cacheFolder();
    // Each module is a plugin of its own: modules built in one go may share their size and
    // time to the millisecond, and the key would then not tell them apart.
    const auto identityOf = [&] (const char* plugin)
    {
        auto identity = w.identity;
        identity.pluginId += std::string (".") + plugin;
        return identity;
    };
    struct Case
    {
        const char* plugin;
        int limitMs;
        const char* message;
    };
    for (const auto& c : { Case { "CrashInit.clap", 0, "The plugin crashed" },
                           Case { "Hang.clap", 1500, "The plugin stopped responding and was ended" } })
    {
        // Set before the play so that the hanging plugin is ended after 1.5 s. The crashing one
        // needs no short limit, as its child ends by itself.
        setPreviewTimeLimit (c.limitMs);
        w.rig.display.events.clear();
        w.rig.playback.playDemo (identityOf (c.plugin), testPlugins.getChildFile (c.plugin), &w.rig.display, true);
        ASSERT_TRUE (w.settle()) << c.plugin;
        EXPECT_EQ (w.rig.display.events,
                   (std::vector<std::string> { "status -1 busy Preparing preview", std::string ("status -1 idle ") + c.message }))
            << c.plugin;
        EXPECT_EQ (wavNames (cache), juce::StringArray()) << c.plugin << ": no cache file, no temporary file";
    }
    // Without this the good plugin below would also have to finish within the hanging one's short
    // limit.
    setPreviewTimeLimit (0);

    // The next preview of a good plugin plays.
    w.rig.display.events.clear();
    // No project and no track are named, so there is no stored state to use and the request asks
    // for the plugin's default one.
    w.callbacks.play (-1, -1);
    ASSERT_TRUE (w.settle());
    EXPECT_EQ (w.rig.display.events.back(), "status -1 busy");
    EXPECT_TRUE (w.lastRender().first.defaultState);
    letPlayerLoad (w.rig.player);
    EXPECT_TRUE (w.rig.player.loadedKey().startsWith (pluginSheetPreviewPrefix));
    EXPECT_EQ (wavNames (cache).size(), 1);

    // A silent preparation that crashes shows nothing; the next play shows it at once, once.
    w.rig.display.events.clear();
    const auto crashing = testPlugins.getChildFile ("CrashInit.clap");
    // The last argument makes the preparation silent: the crash is kept by the playback and not
    // sent to the display.
    w.rig.playback.playDemo (identityOf ("CrashInit.clap"), crashing, &w.rig.display, false);
    ASSERT_TRUE (w.settle());
    EXPECT_TRUE (w.rig.display.events.empty());
    const auto renders = w.rendered.size();
    w.rig.playback.playDemo (identityOf ("CrashInit.clap"), crashing, &w.rig.display, true);
    // Checked without settle() in between: the kept failure has to reach the display before
    // playDemo returns, with no busy status first.
    EXPECT_EQ (w.rig.display.events, (std::vector<std::string> { "status -1 idle The plugin crashed" }));
    EXPECT_EQ (w.rendered.size(), renders);
    // The kept failure was used up by the play before, so this one starts a new child.
    w.rig.playback.playDemo (identityOf ("CrashInit.clap"), crashing, &w.rig.display, true);
    ASSERT_TRUE (w.settle());
    EXPECT_EQ (w.rendered.size(), renders + 1) << "the play after it renders again";
    EXPECT_EQ (wavNames (cache).size(), 1);
}
