// Real plugins: the LV2, CLAP, VST3 and LADSPA builds of zam-plugins, installed by
// scripts/install-deps. The CLAP ones run on the program's own interface layer and
// are compared with sox running the LADSPA build of the same plugin.

#include "PluginJobs/JobTestFiles.h"

#include "Core/Plugins/PluginTableFacts.h"
#include "Core/Plugins/PresetFiles.h"
#include "PluginJobs/ClapInstance.h"
#include "PluginJobs/RenderJob.h"
#include "PluginJobs/Vst3Queries.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

const juce::File clapFolder ("/usr/lib/clap");
const juce::File vst3Folder ("/usr/lib/vst3");
const juce::File lv2Folder ("/usr/lib/lv2");

// One CLAP file stands for the whole installation. The VST3, LV2 and LADSPA builds are not looked
// for, so if only those are absent the tests fail and are not skipped.
bool zamInstalled()
{
    return clapFolder.getChildFile ("ZamDelay.clap").existsAsFile();
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body.
// Inside a helper it would leave only the helper, and the test would go on.
#define SKIP_WITHOUT_ZAM()                                                                                             \
    if (!zamInstalled()) {                                                                                             \
    GTEST_SKIP() << "zam-plugins is not installed (scripts/install-deps installs it)"; }

// The last argument chooses between files and directories, because the CLAP builds are single
// files and the VST3 builds are bundle folders. Subfolders are not searched. Sorting gives the
// tests a fixed order.
juce::Array<juce::File> zamFiles (const juce::File& folder, const char* pattern, int what)
{
    auto files = folder.findChildFiles (what, false, pattern);
    files.sort();
    return files;
}

/** One CLAP effect run block by block in place on mono or stereo audio. */
struct ClapEffectRun
{
    // Members are destroyed in reverse order, after the destructor's body. Being declared first,
    // the module outlives both the plugin and the host record, so the plugin's code is still
    // loaded while it is being destroyed.
    ClapModule module;
    ClapHostState host;
    // Stays null when the module does not load, and is null again when init fails. mainChannels,
    // portCount and process use it without a check, so a test has to assert it first.
    const clap::clap_plugin* plugin = nullptr;
    std::vector<std::uint8_t> state;

    // Loads the file and creates the plugin of its first descriptor, index 0. A failure is not
    // reported here; it shows only as a null plugin.
    explicit ClapEffectRun (const juce::File& file)
    {
        clapHostRecord (host);
        loadClapModule (module, file);
        if (!module.isLoaded())
            return;
        const auto* factory = module.factory();
        const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
        plugin = factory->create_plugin (factory, &host.host, descriptor->id);
        // Set before init, because a CLAP plugin may already call back into its host from there.
        host.pluginCell->plugin = plugin;
        if (plugin != nullptr && !plugin->init (plugin))
            plugin = nullptr;
    }

    // The host record lets go of the plugin first, so it does not point at an instance that is
    // being destroyed.
    ~ClapEffectRun()
    {
        host.pluginCell->plugin = nullptr;
        if (plugin != nullptr)
            plugin->destroy (plugin);
    }

    // Gives the channel count of the port flagged as main, or 0 when the plugin has no audio port
    // extension or flags no port. Side chain ports are passed over.
    int mainChannels (bool input) const
    {
        const auto* ports = static_cast<const clap::clap_plugin_audio_ports*> (plugin->get_extension (plugin, "clap.audio-ports"));
        int channels = 0;
        for (std::uint32_t i = 0; ports != nullptr && i < ports->count (plugin, input); ++i)
        {
            clap::clap_audio_port_info info {};
            if (ports->get (plugin, i, input, &info) && (info.flags & clap::CLAP_AUDIO_PORT_IS_MAIN) != 0)
                channels = static_cast<int> (info.channel_count);
        }
        return channels;
    }

    // Counts all ports in one direction, side chains included, since process must supply a buffer
    // for each of them. Without the extension the count is 0.
    int portCount (bool input) const
    {
        const auto* ports = static_cast<const clap::clap_plugin_audio_ports*> (plugin->get_extension (plugin, "clap.audio-ports"));
        return ports == nullptr ? 0 : static_cast<int> (ports->count (plugin, input));
    }

    /** Processes the audio in place in blocks of 512 frames (other ports, such as a side
        chain, get silence); false when the plugin refuses. */
    bool process (juce::AudioBuffer<float>& audio)
    {
        // The plugin is promised blocks of 1 to 512 frames, which the loop below keeps to. 88200
        // frames, for example, make 172 full blocks and a last one of 136.
        if (!plugin->activate (plugin, 44100.0, 1, 512))
            return false;
        // CLAP wants activate and deactivate on the main thread, but start_processing, process and
        // stop_processing on the audio thread. One thread plays both parts here, so the role is
        // raised only after activate and lowered again before deactivate.
        host.raiseAudioThread();
        const bool started = plugin->start_processing (plugin);
        // The event list has size 0, so no parameter change reaches the plugin and it runs on its
        // defaults. Lambdas without captures convert to the plain function pointers that the C
        // interface takes.
        clap::clap_input_events none {nullptr, [] (const clap::clap_input_events*) { return 0u; },
                                      [] (const clap::clap_input_events*, std::uint32_t) -> const clap::clap_event_header* {
                                          return nullptr;
                                      }};
        // Returning true tells the plugin that its event was accepted, although it is thrown away.
        clap::clap_output_events drop {nullptr, [] (const clap::clap_output_events*, const clap::clap_event_header*) {
                                           return true;
                                       }};
        const int inputs = portCount (true);
        const int outputs = portCount (false);
        // Extra ports are described as mono. Extra inputs read channel 0 and extra outputs write
        // to channel 4, so what a plugin writes to a second output never turns up in a side chain
        // input.
        juce::AudioBuffer<float> spare (8, 512);
        bool ok = started;
        for (int at = 0; ok && at < audio.getNumSamples(); at += 512)
        {
            // The last block is cut to the frames that are left, so nothing is written past the
            // end of the audio.
            const int n = std::min (512, audio.getNumSamples() - at);
            // The pointers are taken anew for each block because they move on with the position.
            // Port 0 gets this same list as input and as output, which is what makes the run in
            // place.
            std::vector<float*> channels;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                channels.push_back (audio.getWritePointer (c, at));
            spare.clear();
            std::vector<float*> spareChannels;
            for (int c = 0; c < spare.getNumChannels(); ++c)
                spareChannels.push_back (spare.getWritePointer (c));
            // Port 0 is the main one in place; the others read silence and write into the spare.
            std::vector<clap::clap_audio_buffer> in (static_cast<std::size_t> (inputs));
            std::vector<clap::clap_audio_buffer> out (static_cast<std::size_t> (outputs));
            // The samples are handed over as 32-bit floats: the second field, for 64-bit data,
            // stays null. Latency and the constant mask are 0, so no channel is declared constant,
            // not even the silent ones.
            for (int i = 0; i < inputs; ++i)
                in[static_cast<std::size_t> (i)] = {i == 0 ? channels.data() : spareChannels.data(), nullptr,
                                                    static_cast<std::uint32_t> (i == 0 ? channels.size() : 1), 0, 0};
            for (int i = 0; i < outputs; ++i)
                out[static_cast<std::size_t> (i)] = {i == 0 ? channels.data() : spareChannels.data() + 4, nullptr,
                                                     static_cast<std::uint32_t> (i == 0 ? channels.size() : 1), 0, 0};
            clap::clap_process call {};
            // The frame position since the start: 0, 512, 1024 and so on.
            call.steady_time = at;
            call.frames_count = static_cast<std::uint32_t> (n);
            call.audio_inputs = in.data();
            call.audio_inputs_count = static_cast<std::uint32_t> (inputs);
            call.audio_outputs = out.data();
            call.audio_outputs_count = static_cast<std::uint32_t> (outputs);
            call.in_events = &none;
            call.out_events = &drop;
            // Only the error status ends the run. The other statuses, such as one asking to sleep,
            // count as success, and the next block is still processed.
            ok = plugin->process (plugin, &call) != clap::CLAP_PROCESS_ERROR;
        }
        // When start_processing refused, no block was run and there is nothing to stop, but the
        // thread role and the activation still have to be undone.
        if (started)
            plugin->stop_processing (plugin);
        host.lowerAudioThread();
        plugin->deactivate (plugin);
        return ok;
    }
};

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    juce::WavAudioFormat wav;
    // A JUCE file output stream writes at the end of an existing file, so an old file must go
    // first.
    file.deleteFile();
    // The writer takes over the released stream. 32 bits makes JUCE's WAV writer store floats, so
    // samples are not rounded to integers. The writer is destroyed on return, so the file is
    // closed by the time the caller passes it to another program.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), 44100.0, static_cast<unsigned> (audio.getNumChannels()), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

TEST (ZamPlugins, theDescribeJobNamesEachCLAPAsItsLV2DescriptionDoes)
{
    SKIP_WITHOUT_ZAM();
    TempFolder temp;
    const auto modules = zamFiles (clapFolder, "Za*.clap", juce::File::findFiles);
    EXPECT_EQ (modules.size(), 17);
    // regex_search stops at the first match, so the first doap:name and the first foaf:name in the
    // description are taken as the plugin's name and its vendor.
    const std::regex nameLine ("doap:name \"([^\"]*)\"");
    const std::regex maintainer ("foaf:name \"([^\"]*)\"");
    for (const auto& module : modules)
    {
        const auto stem = module.getFileNameWithoutExtension();
        // For ZamDelay this is ZamDelay.lv2/ZamDelay_dsp.ttl. A missing file reads as empty text,
        // which the two searches below report with the plugin's name.
        const auto ttl = lv2Folder.getChildFile (stem + ".lv2").getChildFile (stem + "_dsp.ttl").loadFileAsString().toStdString();
        // Match results point into the searched string, so the text must stay alive, unchanged,
        // until the expected line has been put together.
        std::smatch name;
        std::smatch vendor;
        ASSERT_TRUE (std::regex_search (ttl, name, nameLine)) << stem;
        ASSERT_TRUE (std::regex_search (ttl, vendor, maintainer)) << stem;
        const auto answer = temp.file (stem + ".txt");
        ASSERT_EQ (runJob ({"--clap-describe", pathOf (module), pathOf (answer)}).exitCode, 0) << stem;
        const auto text = answer.loadFileAsString().toStdString();
        const auto line = "com.zamaudio." + stem.toStdString() + "\t" + name[1].str() + "\t" + vendor[1].str() + "\t0\r\n";
        // Only the start of the answer is compared, because the features line follows it.
        EXPECT_EQ (text.substr (0, line.size()), line) << stem;
        // Its features follow on a line of their own: what kind of effect it is.
        const auto features = "!features\tcom.zamaudio." + stem.toStdString() + "\t";
        EXPECT_EQ (text.substr (line.size(), features.size()), features) << stem;
        // The search begins after the first line, so a name or vendor containing these words could
        // not satisfy it.
        EXPECT_NE (text.find ("audio-effect", line.size()), std::string::npos) << stem;
    }
}

TEST (ZamPlugins, theVendorJobAgreesWithTheFrameworksOwnHosting)
{
    SKIP_WITHOUT_ZAM();
    // The framework's hosting runs inside the test process here and needs JUCE's message manager.
    // The first call creates it and makes this the message thread.
    juce::MessageManager::getInstance();
    TempFolder temp;
    const auto bundles = zamFiles (vst3Folder, "Za*.vst3", juce::File::findDirectories);
    EXPECT_EQ (bundles.size(), 17);
    juce::VST3PluginFormat framework;
    for (const auto& bundle : bundles)
    {
        const auto answer = temp.file (bundle.getFileNameWithoutExtension() + ".txt");
        ASSERT_EQ (runJob ({"--vst3-vendor", pathOf (bundle), pathOf (answer)}).exitCode, 0) << bundle.getFileName();
        juce::StringArray lines;
        lines.addLines (answer.loadFileAsString());
        // The break at the end of the last line would otherwise add an empty entry to the count of
        // four.
        lines.removeEmptyStrings();
        ASSERT_EQ (lines.size(), 4) << bundle.getFileName();
        juce::OwnedArray<juce::PluginDescription> types;
        framework.findAllTypesForFile (types, bundle.getFullPathName());
        ASSERT_EQ (types.size(), 1) << bundle.getFileName();
        EXPECT_EQ (lines[0], "VENDOR:" + types[0]->manufacturerName);
        ASSERT_TRUE (lines[1].startsWith ("CLASSID:"));
        // Takes the text after the first colon, which must be the 32 hex digits the loop below
        // cuts up.
        const auto id = lines[1].fromFirstOccurrenceOf (":", false, false);
        ASSERT_EQ (id.length(), 32);
        // The framework's id: the class id's four 32-bit words folded as h = 31 h + w.
        juce::uint32 hash = 0;
        // Word 0 is digits 0 to 7, word 1 is digits 8 to 15, and so on. The sum is unsigned, so it
        // wraps at 32 bits: ((w0 * 31 + w1) * 31 + w2) * 31 + w3.
        for (int word = 0; word < 4; ++word)
            hash = hash * 31 + static_cast<juce::uint32> (id.substring (word * 8, word * 8 + 8).getHexValue64());
        // The framework keeps its id as a signed int, so the hash is converted before the
        // comparison.
        EXPECT_EQ (static_cast<int> (hash), types[0]->uniqueId) << bundle.getFileName();
        // The class's sub-categories, as the framework's description has them ("Fx|Reverb").
        EXPECT_EQ (lines[2], "CATEGORIES:" + types[0]->category) << bundle.getFileName();
        EXPECT_TRUE (types[0]->category.startsWith ("Fx")) << bundle.getFileName();
        // And its kind in the same answer, as the kind option gives it.
        EXPECT_EQ (lines[3], "KIND:effect") << bundle.getFileName();
    }
}

TEST (ZamPlugins, theFirstScanOfAFreshDataFolderKnowsEveryZamPluginAsAnEffect)
{
    SKIP_WITHOUT_ZAM();
    TempFolder temp;
    // The folder starts out empty, so the scan has no earlier results there to draw on.
    const auto data = temp.file ("data");
    ASSERT_TRUE (data.createDirectory());
    // The bundles carry no description of their classes: only a child that loads them tells.
    const auto list = scanAndDescribeInstalledPlugins ({pathOf (vst3Folder), pathOf (clapFolder)}, data,
                                                       juce::File (SARNIK_JOB_CHILD));
    std::map<std::string, int> zams;
    for (const auto& entry : list.entries)
    {
        // The system folders may hold plugins from other packages; only file names starting with
        // "Za" are counted and checked.
        if (! juce::File (entry.path).getFileName().startsWith ("Za"))
            continue;
        ++zams[entry.format];
        const auto what = entry.format + " " + entry.name;
        EXPECT_EQ (entry.instrumentKind, 2) << what;
        EXPECT_EQ (entry.declaredRole, "effect") << what;
        // rfind from position 0 can match only at the very start, so this tests for a prefix such
        // as "vst3:" or "clap:".
        EXPECT_EQ (entry.pluginId.rfind (entry.format + ":", 0), 0u) << what;
        if (juce::File (entry.path).getFileNameWithoutExtension() == "ZamComp")
        {
            EXPECT_EQ (entry.declaredKind, "compressor") << what;
        }
    }
    // Looking up a format that was never counted gives 0, so a format missing from the list fails
    // here as 0 against 17.
    EXPECT_EQ (zams["vst3"], 17);
    EXPECT_EQ (zams["clap"], 17);
    // The scan must leave this file in the data folder it was given.
    EXPECT_TRUE (data.getChildFile ("vst3_vendors.tsv").existsAsFile());
}

TEST (ZamPlugins, aVst3DefaultStateReadsBackAndAnEffectIsNotRenderedAlone)
{
    SKIP_WITHOUT_ZAM();
    TempFolder temp;
    const auto bundle = pathOf (vst3Folder.getChildFile ("ZamDelay.vst3"));
    const auto kind = temp.file ("kind.txt");
    ASSERT_EQ (runJob ({"--vst3-kind", bundle, pathOf (kind)}).exitCode, 0);
    EXPECT_EQ (kind.loadFileAsString(), "KIND:effect\r\n");
    const auto classId = temp.file ("id.txt");
    ASSERT_EQ (runJob ({"--vst3-class-id", bundle, pathOf (classId)}).exitCode, 0);
    const auto preset = temp.file ("delay.vstpreset");
    ASSERT_EQ (runJob ({"--vst3-default-state", bundle, pathOf (preset)}).exitCode, 0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    Vst3State state;
    ASSERT_TRUE (readVstPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), state));
    // The class id option ends its answer with a line break and the preset's id has none, so one
    // is added for the comparison.
    EXPECT_EQ (state.classId + "\r\n", classId.loadFileAsString().toStdString());
    EXPECT_FALSE (state.componentState.empty());

    // An effect played alone has no sound to work on: nothing is rendered, with or without its state.
    const auto notes = pathOf (writeNotes (temp, {{0.0, 0.5, 69, 100}}));
    const auto plain = temp.file ("plain.wav");
    const auto withPreset = temp.file ("preset.wav");
    // The effect is turned away with an exit code of its own, with and without a preset that fits
    // the plugin.
    EXPECT_EQ (runJob ({"--vst3-render", bundle, "-", notes, pathOf (plain)}).exitCode, renderEffectExitCode);
    EXPECT_EQ (runJob ({"--vst3-render", bundle, pathOf (preset), notes, pathOf (withPreset)}).exitCode,
               renderEffectExitCode);
    EXPECT_FALSE (plain.exists());
    EXPECT_FALSE (withPreset.exists());
    // A preset of another plugin is refused.
    state.classId = std::string (32, 'A');
    std::vector<std::uint8_t> other;
    ASSERT_TRUE (state.writeVstPreset (other));
    const auto otherFile = temp.file ("other.vstpreset");
    ASSERT_TRUE (otherFile.replaceWithData (other.data(), other.size()));
    // The plugin and the notes are the same as above, so the different exit code comes from the
    // foreign preset.
    EXPECT_EQ (runJob ({"--vst3-render", bundle, pathOf (otherFile), notes, pathOf (withPreset)}).exitCode, 1);
    // The CLAP render takes instruments only.
    EXPECT_EQ (runJob ({"--clap-render", pathOf (clapFolder.getChildFile ("ZamDelay.clap")), "-", notes, pathOf (plain)})
                   .exitCode,
               renderEffectExitCode);
}

TEST (ZamPlugins, zamDelayRunsInPlaceAsTheLadspaBuildDoesUnderSox)
{
    SKIP_WITHOUT_ZAM();
    TempFolder temp;
    ClapEffectRun run (clapFolder.getChildFile ("ZamDelay.clap"));
    ASSERT_NE (run.plugin, nullptr);
    ASSERT_EQ (run.mainChannels (true), 1);
    ASSERT_EQ (run.mainChannels (false), 1);
    // The click comes after a second of silence, once both builds have settled on their defaults.
    const int clickAt = 44100;
    juce::AudioBuffer<float> audio (1, 2 * 44100);
    audio.clear();
    audio.setSample (0, clickAt, 0.8f);
    const auto click = temp.file ("click.wav");
    // The click must be written before process runs, because that overwrites the buffer in place
    // and sox needs the untouched input.
    ASSERT_TRUE (writeFloatWav (click, audio));
    ASSERT_TRUE (run.process (audio));

    const auto* out = audio.getReadPointer (0);
    int echo = -1;
    // Starts one frame after the click, so the click itself is not taken for the echo. If nothing
    // exceeds the threshold, echo stays -1 and the check below fails with a large negative
    // distance.
    for (int i = clickAt + 1; i < audio.getNumSamples() && echo < 0; ++i)
        if (std::abs (out[i]) > 1.0e-3f)
            echo = i;
    // 0.160 s times 44100 frames per second is 7056.
    EXPECT_EQ (echo - clickAt, 7056); // 160 ms

    const auto reference = temp.file ("sox.wav");
    // The values after the plugin's label are its controls. They have to agree with the CLAP
    // build's defaults, since that run sends no parameter events; 160 is the delay in milliseconds
    // checked above. Float output keeps rounding to integers out of the comparison.
    const auto end = runChild ({"/usr/bin/sox", pathOf (click), "-e", "floating-point", "-b", "32", pathOf (reference),
                                "ladspa", "/usr/lib/ladspa/ZamDelay-ladspa.so", "ZamDelay", "0", "160", "0", "6000", "3",
                                "0", "0.5", "0"});
    ASSERT_EQ (end.exitCode, 0);
    const auto sox = readWav (reference);
    // An assertion and not an expectation, because the loop below reads both signals up to the
    // same frame.
    ASSERT_EQ (sox.frames, audio.getNumSamples());
    float largest = 0.0f;
    int where = -1;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        if (std::abs (sox.samples.getSample (0, i) - out[i]) > largest)
        {
            largest = std::abs (sox.samples.getSample (0, i) - out[i]);
            where = i;
        }
    // The message is put together only on failure, and by then a difference has been found and
    // where is a valid frame.
    EXPECT_LT (largest, 1.0e-3f) << "at frame " << where << ": " << out[where] << " against " << sox.samples.getSample (0, where);
}

TEST (ZamPlugins, zamCompLowersALoudSineAndLeavesAQuietOne)
{
    SKIP_WITHOUT_ZAM();
    // The levels give amplitudes of about 3.98 and 0.1. The loud one lies above full scale, which
    // float samples can hold.
    for (const double decibels : {12.0, -20.0})
    {
        // A fresh instance for each level, so the gain reduction of the loud run cannot carry over
        // into the quiet one.
        ClapEffectRun run (clapFolder.getChildFile ("ZamComp.clap"));
        ASSERT_NE (run.plugin, nullptr);
        // The sine needs at least one channel even if no main output is reported.
        const int channels = std::max (1, run.mainChannels (false));
        const float amplitude = static_cast<float> (std::pow (10.0, decibels / 20.0));
        juce::AudioBuffer<float> audio (channels, 44100);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, amplitude * static_cast<float> (std::sin (2.0 * M_PI * 1000.0 * i / 44100.0)));
        ASSERT_TRUE (run.process (audio));
        // Only the second half is measured, so the compressor has had half a second to settle.
        const float after = audio.getMagnitude (0, 22050, 22050);
        // The loud sine has to fall below about 3.18 from 3.98; the quiet one has to stay within
        // 0.006 of 0.1.
        if (decibels > 0)
            EXPECT_LT (after, amplitude * 0.8f) << decibels;
        else
            EXPECT_NEAR (after, amplitude, amplitude * 0.06f) << decibels;
    }
}

TEST (ZamPlugins, zamDelaysStateLoadsIntoAFreshInstanceAndSavesTheSame)
{
    SKIP_WITHOUT_ZAM();
    juce::MessageManager::getInstance();
    // The VST3 build keeps a state; it goes back in the form a preset is applied in.
    juce::AudioPluginFormatManager manager;
    const auto type = firstVst3Type (manager, vst3Folder.getChildFile ("ZamDelay.vst3"));
    ASSERT_NE (type, nullptr);
    // Creates a new instance, applies the given state if there is one, and returns what the
    // instance then saves. A null argument gives the default state. If creation fails, the result
    // is an empty block.
    const auto saveOf = [&] (const Vst3State* load) {
        juce::String error;
        auto instance = manager.createPluginInstance (*type, 44100.0, 512, error);
        juce::MemoryBlock saved;
        if (instance == nullptr)
            return saved;
        if (load != nullptr)
        {
            // setStateInformation expects the framework's own wrapping, so the two raw states are
            // put back into that form first.
            const auto xml = vst3PluginStateXml (*load);
            instance->setStateInformation (xml.getData(), static_cast<int> (xml.getSize()));
        }
        instance->getStateInformation (saved);
        return saved;
    };
    const auto first = saveOf (nullptr);
    // The framework saves a VST3 state as XML in a binary wrapper, with the component and the
    // controller in child elements of their own.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (first.getData(), static_cast<int> (first.getSize()));
    ASSERT_NE (xml, nullptr);
    Vst3State state;
    // Each element name is paired with the field it fills. An element that is absent leaves its
    // field empty.
    for (const auto& [name, bytes] : {std::pair {"IComponent", &state.componentState},
                                      std::pair {"IEditController", &state.controllerState}})
        if (const auto* child = xml->getChildByName (name))
        {
            juce::MemoryBlock block;
            // This is JUCE's own base64 form, which it both writes and reads, so its decoder is
            // used.
            ASSERT_TRUE (block.fromBase64Encoding (child->getAllSubText()));
            bytes->assign (static_cast<const std::uint8_t*> (block.getData()),
                           static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
        }
    // The flag is separate from the bytes and has to be set to agree with them.
    state.hasControllerState = !state.controllerState.empty();
    ASSERT_FALSE (state.componentState.empty());
    // Compares the complete saved blocks, so the state must survive the unwrapping, the rewrapping
    // and the load without a changed byte.
    EXPECT_EQ (saveOf (&state), first);

    // The CLAP build offers no state: nothing is saved and nothing loads.
    ClapModule module;
    loadClapModule (module, clapFolder.getChildFile ("ZamDelay.clap"));
    // Looked up before the module is moved into the instance on the next line; after that the
    // local module must not be used.
    const auto* descriptor = module.findDescriptor ("com.zamaudio.ZamDelay");
    ClapInstance instance (std::move (module), descriptor, 44100.0, 512);
    ASSERT_NE (instance.clapPlugin(), nullptr);
    EXPECT_FALSE (instance.isUsable()); // an effect: it has a main input
    // The block starts with known bytes, so an unchanged block shows that saving wrote nothing,
    // which an empty one could not.
    juce::MemoryBlock kept ("kept", 4);
    instance.getStateInformation (kept);
    EXPECT_EQ (kept, juce::MemoryBlock ("kept", 4));
    EXPECT_FALSE (instance.setStateFromMemory (kept.getData(), 4));
}

} // namespace
} // namespace sarnik

