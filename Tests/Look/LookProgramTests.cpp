// SarnikLook itself under an X server of the test's own, started as the main
// program starts it: the plugin file, a preset named by a fresh id or "-", and
// the PNG to write under the same id; ended after 15 s. The pictures are kept
// in build/screenshots.

#include "Look/LookSnapshot.h"
#include "App/PluginLook/PluginLookPicture.h"
#include "Core/Plugins/PresetFiles.h"
#include "Support/ChildRun.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"
#include "Window/X11Session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/prctl.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

// The first path comes from the build's own definitions, the next two are fixed places on the
// system. The test that uses the ZamComp pair skips itself when either is absent.
const juce::File testVst3 (SARNIK_TEST_VST3_BUNDLE);
const juce::File zamComp ("/usr/lib/vst3/ZamComp.vst3");
const juce::File zamCompClap ("/usr/lib/clap/ZamComp.clap");

std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Takes the bare module name; "Hang" becomes "Hang.clap" in the folder the build names for the
// test plugins.
juce::File testClap (const char* name)
{
    return juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile (juce::String (name) + ".clap");
}

/** One run's files: "<id>.png" and, when the run has a preset, "<id>.vstpreset". */
struct LookRun
{
    // How the process ended, its exit code above all; the tests compare that code before they look
    // at the picture.
    ChildEnd end;
    // Set whether or not the run wrote anything, so a test of a failing run can check that no file
    // appeared here.
    juce::File output;
};

// GoogleTest makes a new fixture object per test, so each test has its own X session and temporary
// folder, and pictures or presets of one test cannot be met by another.
class LookProgram : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a missing X server shows up as
    // this one message and not as a row of failed pictures.
    void SetUp() override { ASSERT_TRUE (session.isReady()) << "Xvfb did not start"; }

    // DISPLAY is put in front of the extra entries, so a run always names the session's server,
    // with or without a fault variable.
    std::vector<std::string> environment (std::vector<std::string> extra = {}) const
    {
        extra.insert (extra.begin(), "DISPLAY=" + session.displayName().toStdString());
        return extra;
    }

    /** As the main program runs it: the output deleted first, at most 15 s. */
    LookRun run (const juce::File& plugin, const juce::File& preset, const std::vector<std::string>& extra = {},
                 bool keepOutput = false)
    {
        // A fresh id per run keeps several runs of one test apart: a picture found afterwards can
        // only come from the run that was given this name.
        const auto id = juce::Uuid().toString();
        LookRun result;
        result.output = temp.file (id + ".png");
        // The fixed name lets a test put an older file there before the run. It is not deleted in
        // this case, as the point is what the program does with a file it finds.
        if (keepOutput)
            result.output = temp.file ("kept.png");
        else
            result.output.deleteFile();
        // A default-constructed File means no preset and is passed as "-". The last argument
        // limits the run to 15 seconds, so faults that hang must be ended by the program itself
        // before that to give their own code.
        result.end = runChild ({SARNIK_LOOK_PROGRAM, pathOf (plugin), preset == juce::File() ? "-" : pathOf (preset),
                                pathOf (result.output)},
                               environment (extra), 15.0);
        return result;
    }

    /** The test VST3's state as the job child takes it, with the gain of the environment. */
    juce::File defaultState (const char* gain)
    {
        const auto preset = temp.file (juce::Uuid().toString() + ".vstpreset");
        // This child gets a display other than the session's, so making the state does not draw on
        // the server that the pictures are taken from.
        std::vector<std::string> extra {"DISPLAY=:65533"};
        // A null gain leaves the variable out altogether, and the plugin's own default goes into
        // the state; "0.5" gives "SARNIK_TEST_VST3_GAIN=0.5".
        if (gain != nullptr)
            extra.push_back (std::string ("SARNIK_TEST_VST3_GAIN=") + gain);
        const auto end = runChild ({SARNIK_JOB_CHILD, "--vst3-default-state", pathOf (testVst3), pathOf (preset)},
                                   extra, 60.0);
        // An ASSERT would not compile here, since it returns nothing from a function that must
        // return a file. After a failure the path is still handed back and the caller goes on with
        // it.
        EXPECT_EQ (end.exitCode, 0);
        return preset;
    }

    X11Session session;
    TempFolder temp;
};

/** The class id is the plugin's in whatever letter case. */
void writeClassIdInLowerCase (const juce::File& preset)
{
    // Reads the preset, changes the id in the parsed state and writes the file anew in place,
    // which keeps the rest of the state as it was parsed. An ASSERT that fails in here leaves only
    // this helper; the caller continues.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (preset.loadFileAsData (bytes));
    Vst3State state;
    ASSERT_TRUE (readVstPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), state));
    state.classId = juce::String (state.classId).toLowerCase().toStdString();
    std::vector<std::uint8_t> lower;
    ASSERT_TRUE (state.writeVstPreset (lower));
    ASSERT_TRUE (preset.replaceWithData (lower.data(), lower.size()));
}

/** A second reading of a PNG, by PIL: "width height" then "r g b" per point, or empty
    when no python3 with PIL is there. */
std::string pilReading (const juce::File& png, const std::vector<std::pair<int, int>>& points)
{
    // Builds the inside of a Python list: the points {4, 4} and {60, 60} become "(4,4),(60,60),".
    // Python accepts the comma after the last element.
    std::string pointText;
    for (const auto& [x, y] : points)
        pointText += "(" + std::to_string (x) + "," + std::to_string (y) + "),";
    // The script may hold single quotes but no double ones, because the shell command wraps it in
    // double quotes. Converting to RGB drops any alpha, so each point prints exactly three
    // numbers.
    const std::string script = "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                               "print(im.size[0], im.size[1])\nfor p in [" + pointText + "]:\n"
                               "    print(*im.getpixel(p))\n";
    // The system's interpreter is tried first, then whichever one the PATH gives, since PIL may be
    // installed for just one of them.
    for (const char* python : {"/usr/bin/python3", "python3"})
    {
        const auto command = std::string (python) + " -c \"" + script + "\" '" + png.getFullPathName().toStdString()
                             + "' 2>/dev/null";
        if (FILE* pipe = popen (command.c_str(), "r"))
        {
            // Declared inside the attempt, so output of an interpreter that failed halfway is not
            // mixed into the next one's.
            std::string output;
            char buffer[256];
            while (std::fgets (buffer, sizeof (buffer), pipe) != nullptr)
                output += buffer;
            // A missing interpreter, a failed import or an unreadable picture ends with a nonzero
            // status, which moves on to the next candidate.
            if (pclose (pipe) == 0 && !output.empty())
                return output;
        }
    }
    return {};
}

// The results of making the folder and of copying are not checked: a picture that could not be
// kept for viewing does not fail a test. A later run replaces the picture of the same name.
void keepPicture (const juce::File& png, const juce::String& name)
{
    const auto folder = juce::File (SARNIK_SCREENSHOT_DIR);
    folder.createDirectory();
    png.copyFileTo (folder.getChildFile (name + ".png"));
}

// The editor paints its gain into the blue of its background, so the colour shows whether the
// preset's state reached the plugin before the picture was taken.
TEST_F (LookProgram, theTestInstrumentsEditorIsPicturedInTheColourOfItsGain)
{
    struct Case
    {
        const char* what;
        const char* gain;
        bool preset;
        // Expected blue of the background, the gain times 255: gain 1 gives 255, gain 0.5 gives
        // 127.5 and so 128. The checks allow a difference of one for the rounding.
        int blue;
    };
    // The second case expects the same colour as the first but goes through a preset file, so
    // loading a default state must change nothing.
    const Case cases[] {
        {"look-test-vst3-default", nullptr, false, 255},
        {"look-test-vst3-gain-1-preset", nullptr, true, 255},
        {"look-test-vst3-gain-half-preset", "0.5", true, 128},
    };
    for (const auto& c : cases)
    {
        auto preset = c.preset ? defaultState (c.gain) : juce::File();
        if (c.preset)
            writeClassIdInLowerCase (preset);
        const auto result = run (testVst3, preset);
        ASSERT_EQ (result.end.exitCode, 0) << c.what;
        keepPicture (result.output, c.what);
        const auto picture = juce::ImageFileFormat::loadFrom (result.output);
        ASSERT_EQ (picture.getWidth(), 400) << c.what;
        ASSERT_EQ (picture.getHeight(), 300) << c.what;
        // Opaque red at two points, one near the corner and one further in; unlike the background,
        // this part does not depend on the gain.
        EXPECT_EQ (picture.getPixelAt (4, 4).getARGB(), 0xffff0000u) << c.what;
        EXPECT_EQ (picture.getPixelAt (60, 60).getARGB(), 0xffff0000u) << c.what;
        const auto background = picture.getPixelAt (300, 100);
        EXPECT_EQ (background.getRed(), 32) << c.what;
        EXPECT_EQ (background.getGreen(), 64) << c.what;
        EXPECT_NEAR (background.getBlue(), c.blue, 1) << c.what;
        // The ".neu" name beside the output must be gone after a successful run, so that only the
        // finished picture remains.
        EXPECT_FALSE (juce::File (result.output.getFullPathName() + ".neu").exists()) << c.what;
        // The same three points are read again by a decoder other than JUCE's, so a mistake shared
        // by JUCE's writing and reading would show. Their order must match the order of the
        // variables read below.
        const auto pil = pilReading (result.output, {{4, 4}, {60, 60}, {300, 100}});
        ASSERT_FALSE (pil.empty()) << "python3 with PIL is needed (scripts/install-deps)";
        std::istringstream read (pil);
        int width = 0, height = 0, r1, g1, b1, r2, g2, b2, r3, g3, b3;
        read >> width >> height >> r1 >> g1 >> b1 >> r2 >> g2 >> b2 >> r3 >> g3 >> b3;
        EXPECT_EQ (width, 400) << c.what;
        EXPECT_EQ (height, 300) << c.what;
        EXPECT_EQ ((std::vector<int> {r1, g1, b1, r2, g2, b2}), (std::vector<int> {255, 0, 0, 255, 0, 0})) << c.what;
        EXPECT_EQ (r3, 32) << c.what;
        EXPECT_EQ (g3, 64) << c.what;
        EXPECT_NEAR (b3, c.blue, 1) << c.what;
    }
}

// The main program's own road into the picture program: the track's stored state
// handed over, the picture cached under its key, and a second ask answered from
// the cache without a child (the program is gone by then).
TEST_F (LookProgram, theMainProgramsPictureRoadCachesTheTrackInstrumentAsItsProjectSavedIt)
{
    // The gain of 0.5 makes the handed-over state visible: a picture of the plugin's default would
    // have blue 255, not 128.
    const auto preset = defaultState ("0.5");
    juce::MemoryBlock presetBytes;
    ASSERT_TRUE (preset.loadFileAsData (presetBytes));
    // The state is parsed only for its class id, which the request's plugin id needs; the unparsed
    // preset bytes are what the reader below returns.
    Vst3State state;
    ASSERT_TRUE (readVstPresetFile (static_cast<const std::uint8_t*> (presetBytes.getData()), presetBytes.getSize(),
                                    state));

    LookRequest request;
    request.cacheFolder = temp.file ("look_cache");
    request.pluginFile = testVst3;
    request.project.projectId = 7;
    request.project.path = temp.file ("song.dawproject").getFullPathName().toStdString();
    request.project.sourceFormat = "dawproject";
    request.project.sourceChecksum = std::string (64, 'a');
    request.item.trackId = 3;
    request.item.trackKey = "track-1";
    request.item.slot = 0;
    request.item.matchable = true;
    request.item.instrument = {"vst3", "vst3:" + state.classId, "Sarnik Test Sine", "Sarnik Tests"};

    // A copy in the temporary folder, because the test deletes the program later and must not
    // remove the built one.
    const auto program = temp.file ("bin/SarnikLook");
    ASSERT_TRUE (program.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (juce::File (SARNIK_LOOK_PROGRAM).copyFileTo (program));
    ASSERT_TRUE (program.setExecutePermission (true));
    int stateReads = 0;
    LookRunSettings settings;
    settings.program = program;
    // Takes the place of reading the project. It counts its calls, checks that the checksum, track
    // key and plugin id arrive as the request gave them, and returns a copy of the preset bytes.
    // It refers to locals of the test, which must outlive both asks.
    settings.readState = [&] (const PluginSourceFacts& source, const PluginTrackReference& track,
                              const ExportInstrumentChoice& plugin, const std::atomic<bool>&)
    {
        ++stateReads;
        EXPECT_EQ (source.checksum, juce::String (request.project.sourceChecksum));
        EXPECT_EQ (track.trackKey, "track-1");
        EXPECT_EQ (plugin.pluginId, request.item.instrument.pluginId);
        const auto* bytes = static_cast<const std::uint8_t*> (presetBytes.getData());
        return TrackInstrumentState {{bytes, bytes + presetBytes.getSize()}, {}};
    };
    ::setenv ("DISPLAY", session.displayName().toRawUTF8(), 1);
    const std::atomic<bool> cancel {false};

    const auto first = makePluginLookPicture (request, cancel, settings);
    ASSERT_TRUE (first.error.isEmpty()) << first.error;
    // The file's place follows from the request alone, which is what lets a later ask with equal
    // data find it.
    EXPECT_EQ (first.pictureFile, lookPictureKey (request));
    keepPicture (first.pictureFile, "look-main-road-gain-half");
    const auto picture = juce::ImageFileFormat::loadFrom (first.pictureFile);
    ASSERT_EQ (picture.getWidth(), 400);
    EXPECT_EQ (picture.getPixelAt (4, 4).getARGB(), 0xffff0000u);
    EXPECT_NEAR (picture.getPixelAt (300, 100).getBlue(), 128, 1);
    EXPECT_EQ (stateReads, 1);
    // One file means the picture and nothing else: no preset or unfinished output stays in the
    // cache folder.
    EXPECT_EQ (request.cacheFolder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Without its program the second ask cannot make a picture, so a result without an error has
    // to come from the cache.
    ASSERT_TRUE (program.deleteFile());
    const auto second = makePluginLookPicture (request, cancel, settings);
    EXPECT_TRUE (second.error.isEmpty()) << second.error;
    EXPECT_EQ (second.pictureFile, first.pictureFile);
    // Still one: a cached picture spares reading the project's state as well as starting the
    // child.
    EXPECT_EQ (stateReads, 1);
}

/** A ".clap-preset" of the id with the test instruments' state: "GAIN" and the gain. */
juce::File clapPreset (const TempFolder& temp, const std::string& id, float gain)
{
    // Four letters and then the four bytes of the float in the machine's own order. On x86-64 a
    // gain of 0.5 is 00 00 00 3F after "GAIN".
    std::vector<std::uint8_t> state {'G', 'A', 'I', 'N', 0, 0, 0, 0};
    std::memcpy (state.data() + 4, &gain, sizeof (gain));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE (writeClapPreset (id, state, bytes));
    const auto file = temp.file (juce::Uuid().toString() + ".clap-preset");
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

TEST_F (LookProgram, aClapInstrumentsX11WindowIsPicturedThroughTheHostsTimerAndFd)
{
    struct Case
    {
        const char* what;
        // Null means a run without a preset; the gain beside it is then not used.
        const char* presetId;
        float gain;
        int exitCode;
        int blue;
    };
    // The third case has a well-formed preset whose id names a different plugin. It must end with
    // 1 and without a picture, so its blue is never compared.
    const Case cases[] {
        {"look-test-clap-default", nullptr, 1.0f, 0, 255},
        {"look-test-clap-gain-half-preset", "org.sarnik.test.window", 0.5f, 0, 128},
        {"a preset naming another plugin", "org.sarnik.test.sine", 0.5f, 1, 0},
    };
    for (const auto& c : cases)
    {
        const auto preset = c.presetId != nullptr ? clapPreset (temp, c.presetId, c.gain) : juce::File();
        const auto result = run (testClap ("WindowSynth"), preset);
        ASSERT_EQ (result.end.exitCode, c.exitCode) << c.what;
        if (c.exitCode != 0)
        {
            EXPECT_FALSE (result.output.exists()) << c.what;
            continue;
        }
        keepPicture (result.output, c.what);
        const auto picture = juce::ImageFileFormat::loadFrom (result.output);
        ASSERT_EQ (picture.getWidth(), 300) << c.what;
        ASSERT_EQ (picture.getHeight(), 200) << c.what;
        EXPECT_EQ (picture.getPixelAt (2, 2).getARGB(), 0xffff0000u) << c.what;
        // Red 16, green 0 and the gain in blue: 0xff100000 with 128 is 0xff100080. This comparison
        // is exact, without the tolerance the VST3 test has.
        EXPECT_EQ (picture.getPixelAt (150, 80).getARGB(), 0xff100000u | static_cast<juce::uint32> (c.blue)) << c.what;
        // The very last point of a 300 by 200 picture; a picture cut short or shifted would not
        // have green here.
        EXPECT_EQ (picture.getPixelAt (299, 199).getARGB(), 0xff00ff00u) << c.what;
    }
}

TEST_F (LookProgram, aClapEffectWithAWindowIsPicturedAsAnInstrumentIs)
{
    // Full gain is the run without a preset and half gain the one with it, so the number alone
    // selects both the preset and the expected blue.
    for (const float gain : {1.0f, 0.5f})
    {
        const auto preset = gain < 1.0f ? clapPreset (temp, "org.sarnik.test.windowfx", gain) : juce::File();
        const auto result = run (testClap ("WindowEffect"), preset);
        ASSERT_EQ (result.end.exitCode, 0) << gain;
        keepPicture (result.output, gain < 1.0f ? "look-test-clap-effect-preset" : "look-test-clap-effect");
        const auto picture = juce::ImageFileFormat::loadFrom (result.output);
        ASSERT_EQ (picture.getWidth(), 300);
        EXPECT_EQ (picture.getPixelAt (2, 2).getARGB(), 0xffff0000u);
        EXPECT_EQ (picture.getPixelAt (150, 80).getARGB(), 0xff100000u | (gain < 1.0f ? 128u : 255u));
    }
}

TEST_F (LookProgram, anExistingPictureIsReplacedAndABundleNamedInCapitalsLoads)
{
    // The link changes only the name, not the bundle behind it, so the run tests how the
    // extension's letter case is handled.
    const auto capitals = temp.file ("SarnikTestSine.VST3");
    ASSERT_TRUE (testVst3.createSymbolicLink (capitals, true));
    ASSERT_TRUE (temp.file ("kept.png").replaceWithText ("an older picture"));
    const auto result = run (capitals, {}, {}, true);
    ASSERT_EQ (result.end.exitCode, 0);
    // The older file is plain text and has no image width; 400 can only come from a new picture
    // written over it.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (result.output).getWidth(), 400);
}

TEST_F (LookProgram, anEditorThatGrowsIsMadeAfreshAndPicturedAtItsNewSize)
{
    const auto result = run (testVst3, {}, {"SARNIK_TEST_VST3_FAULT=editor-grows"});
    ASSERT_EQ (result.end.exitCode, 0);
    keepPicture (result.output, "look-test-vst3-grown");
    const auto picture = juce::ImageFileFormat::loadFrom (result.output);
    // The width is 480 where the ungrown editor has 400, while the height stays 300, so a picture
    // taken at the first size fails here.
    EXPECT_EQ (picture.getWidth(), 480);
    EXPECT_EQ (picture.getHeight(), 300);
    EXPECT_EQ (picture.getPixelAt (4, 4).getARGB(), 0xffff0000u);
}

TEST_F (LookProgram, zamCompsOpenGlEditorHasManyColoursAsVst3AndAsClap)
{
    if (!zamComp.isDirectory() || !zamCompClap.existsAsFile())
        GTEST_SKIP() << "zam-plugins is not installed";
    juce::Rectangle<int> vst3Size;
    // VST3 has to come first: its picture sets the size that the CLAP one is compared with.
    for (const auto& [plugin, name] : {std::pair (zamComp, "look-zamcomp"), std::pair (zamCompClap, "look-zamcomp-clap")})
    {
        const auto result = run (plugin, {});
        ASSERT_EQ (result.end.exitCode, 0) << name;
        keepPicture (result.output, name);
        const auto picture = juce::ImageFileFormat::loadFrom (result.output);
        const auto snapshot = snapshotOfImage (picture, 1.0);
        // ZamComp's exact look is not fixed by these tests, so the number of distinct colours
        // stands for a drawn editor; a window left blank would have very few.
        EXPECT_GT (snapshot.distinct, 64) << name;
        // One editor in both formats.
        if (vst3Size.isEmpty())
            vst3Size = picture.getBounds();
        else
            EXPECT_EQ (picture.getBounds(), vst3Size) << name;
    }
}

TEST_F (LookProgram, aFlatEditorEndsWith3AndLeavesTheOutputAlone)
{
    ASSERT_TRUE (temp.file ("kept.png").replaceWithText ("an older picture"));
    // The older file is kept on purpose: a run that ends with 3 must leave its content unchanged,
    // not just avoid writing a picture.
    const auto result = run (testVst3, {}, {"SARNIK_TEST_VST3_FAULT=editor-flat"}, true);
    EXPECT_EQ (result.end.exitCode, 3);
    EXPECT_EQ (result.output.loadFileAsString(), "an older picture");
    EXPECT_FALSE (juce::File (result.output.getFullPathName() + ".neu").exists());
}

TEST_F (LookProgram, failuresEndWithTheirCodes)
{
    const auto noFile = temp.file ("missing.vstpreset");
    // A preset of another plugin: the class id does not match.
    Vst3State other;
    // The preset is otherwise well formed, so the id is the only reason for refusing it, unlike
    // the text file below, which cannot be parsed at all.
    other.classId = "0123456789ABCDEF0123456789ABCDEF";
    other.componentState = {1, 2, 3};
    std::vector<std::uint8_t> otherBytes;
    ASSERT_TRUE (other.writeVstPreset (otherBytes));
    const auto otherPreset = temp.file ("other.vstpreset");
    ASSERT_TRUE (otherPreset.replaceWithData (otherBytes.data(), otherBytes.size()));
    const auto notAPreset = temp.file ("text.vstpreset");
    ASSERT_TRUE (notAPreset.replaceWithText ("no preset"));
    const auto dashes = temp.file ("--");
    // With a preset that names the effect itself, the missing GUI must still decide the result:
    // code 4, not the 1 of a refused preset.
    const auto effectPreset = clapPreset (temp, "org.sarnik.test.effect", 0.5f);

    struct Case
    {
        const char* what;
        juce::File plugin;
        juce::File preset;
        std::vector<std::string> environment;
        int exitCode;
    };
    // The codes tell the causes apart: 1 for a plugin or preset that does not load, 4 for no
    // editor, 5 for a refused one, 6 for one that hangs, 8 for the program's time limit and 71 for
    // a crash or abort.
    const Case cases[] {
        {"a crash while the editor is made", testVst3, {}, {"SARNIK_TEST_VST3_FAULT=editor-crash"}, 71},
        {"a crash while the plugin is made", testVst3, {}, {"SARNIK_TEST_VST3_FAULT=crash"}, 71},
        {"an abort while the plugin is made", testVst3, {}, {"SARNIK_TEST_VST3_FAULT=abort"}, 71},
        {"a CLAP module that crashes while it loads", testClap ("CrashInit"), {}, {}, 71},
        {"a preset that is not there", testVst3, noFile, {}, 1},
        {"a preset that is no preset", testVst3, notAPreset, {}, 1},
        {"a preset of another plugin", testVst3, otherPreset, {}, 1},
        {"a CLAP effect without a GUI", testClap ("Effects"), {}, {}, 4},
        {"a CLAP effect without a GUI, with its preset", testClap ("Effects"), effectPreset, {}, 4},
        {"a CLAP instrument without a GUI", testClap ("SineSynth"), {}, {}, 4},
        {"a VST3 plugin without an editor", testVst3, {}, {"SARNIK_TEST_VST3_FAULT=no-editor"}, 4},
        {"a CLAP window that is refused", testClap ("WindowSynth"), {}, {"SARNIK_TEST_CLAP_GUI=refuse"}, 5},
        {"a CLAP window that hangs while it is made", testClap ("WindowSynth"), {}, {"SARNIK_TEST_CLAP_GUI=hang"}, 6},
        {"a VST3 bundle without its module", temp.file ("Empty.vst3"), {}, {}, 1},
        // Run alone, only the program's own limit ends it; here a second, not a minute.
        {"a CLAP module that hangs while it loads", testClap ("Hang"), {}, {"SARNIK_PLUGIN_TIME_LIMIT=1000"}, 8},
    };
    // The bundle folder exists but holds no module. That gets it past the argument check, which
    // answers 2 for a missing plugin, and makes the loading fail with 1.
    ASSERT_TRUE (temp.file ("Empty.vst3/Contents/x86_64-linux").createDirectory());
    for (const auto& c : cases)
    {
        const auto result = run (c.plugin, c.preset, c.environment);
        EXPECT_EQ (result.end.exitCode, c.exitCode) << c.what;
        EXPECT_FALSE (result.output.exists()) << c.what;
    }

    // Two dashes name a file, which is not there.
    const auto output = temp.file ("dashes.png");
    // Started directly, because run() can pass only "-" or a full path as the preset. Only the
    // single dash means no preset.
    EXPECT_EQ (runChild ({SARNIK_LOOK_PROGRAM, pathOf (testVst3), "--", pathOf (output)}, environment(), 15.0).exitCode,
               1);
    EXPECT_FALSE (dashes.exists());
}

// What the main program says of each run, through its own road into the picture program.
TEST_F (LookProgram, aFailedPictureSaysWhatHappened)
{
    ASSERT_TRUE (temp.file ("Empty.vst3/Contents/x86_64-linux").createDirectory());
    struct Case
    {
        const char* what;
        juce::File plugin;
        const char* variable;
        const char* value;
        const char* error; // empty: a picture
    };
    const Case cases[] {
        {"a CLAP window", testClap ("WindowSynth"), "SARNIK_TEST_CLAP_GUI", "", ""},
        {"a CLAP instrument without a window", testClap ("SineSynth"), "SARNIK_TEST_CLAP_GUI", "",
         "The plugin has no editor"},
        {"a VST3 plugin without an editor", testVst3, "SARNIK_TEST_VST3_FAULT", "no-editor", "The plugin has no editor"},
        {"a CLAP window that is refused", testClap ("WindowSynth"), "SARNIK_TEST_CLAP_GUI", "refuse",
         "The plugin refused to open its editor"},
        {"a CLAP window that hangs", testClap ("WindowSynth"), "SARNIK_TEST_CLAP_GUI", "hang",
         "The plugin's editor did not open in time"},
        {"a VST3 bundle without its module", temp.file ("Empty.vst3"), "SARNIK_TEST_VST3_FAULT", "",
         "The plugin could not be loaded"},
    };
    ::setenv ("DISPLAY", session.displayName().toRawUTF8(), 1);
    LookRunSettings settings;
    settings.program = juce::File (SARNIK_LOOK_PROGRAM);
    // Hands back an empty state without an error, so these runs depend on the plugin and its fault
    // variable alone.
    settings.readState = [] (const PluginSourceFacts&, const PluginTrackReference&, const ExportInstrumentChoice&,
                             const std::atomic<bool>&) { return TrackInstrumentState {}; };
    const std::atomic<bool> cancel {false};
    int track = 0;
    for (const auto& c : cases)
    {
        LookRequest request;
        request.cacheFolder = temp.file ("look_cache");
        request.pluginFile = c.plugin;
        request.project.sourceChecksum = std::string (64, 'b');
        // The cases share one cache folder; a new track key for each, "track-1", "track-2" and so
        // on, keeps a case from being answered with another's picture.
        request.item.trackKey = "track-" + std::to_string (++track);
        request.item.slot = 0;
        const bool clap = c.plugin.hasFileExtension (".clap");
        request.item.instrument = {clap ? "clap" : "vst3", "", c.what, "Sarnik Tests"};
        ::setenv (c.variable, c.value, 1);
        // The fault variable is in this process's environment only during the call and is removed
        // before the checks, so it cannot reach the next case.
        const auto result = makePluginLookPicture (request, cancel, settings);
        ::unsetenv (c.variable);
        EXPECT_EQ (result.error, juce::String (c.error)) << c.what;
        // Error and picture exclude each other: a file must exist exactly when no message is
        // expected.
        EXPECT_EQ (result.pictureFile.existsAsFile(), std::strlen (c.error) == 0) << c.what;
    }
}

TEST_F (LookProgram, aPictureWhoseRunnerIsKilledEndsAndLeavesNothingBehind)
{
    // The test takes over orphans, so it sees the picture program end once its runner is gone.
    ASSERT_EQ (prctl (PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto hang = testClap ("Hang");
    LookRequest request;
    request.cacheFolder = temp.file ("look_cache");
    request.pluginFile = hang;
    request.project.sourceChecksum = std::string (64, 'c');
    request.item.trackKey = "track-1";
    request.item.slot = 0;
    request.item.instrument = {"clap", "", "Hang", "Sarnik Tests"};
    // The runner is a process of its own, so the test can kill it in the middle of its work and
    // stay alive to look at what remains.
    const pid_t runner = fork();
    ASSERT_GE (runner, 0);
    if (runner == 0)
    {
        ::setenv ("DISPLAY", session.displayName().toRawUTF8(), 1);
        LookRunSettings settings;
        settings.program = juce::File (SARNIK_LOOK_PROGRAM);
        settings.readState = [] (const PluginSourceFacts&, const PluginTrackReference&, const ExportInstrumentChoice&,
                                 const std::atomic<bool>&) { return TrackInstrumentState {}; };
        const std::atomic<bool> cancel {false};
        makePluginLookPicture (request, cancel, settings);
        // Leaves without returning into GoogleTest and without running destructors, since the
        // forked copy holds the same session and temporary folder as the test.
        _exit (0);
    }
    // The plugin hangs in its entry: the picture program is still loading when its runner goes.
    std::vector<int> looks;
    // Each poll assigns the list afresh, so after success it holds the ids of the processes that
    // have the module mapped at that moment.
    EXPECT_TRUE (eventually ([&] { return ! (looks = ourProcessesWithMapped (hang)).empty(); }))
        << "the picture program did not load the plugin";
    // SIGKILL cannot be caught, so the runner gets no chance to end the picture program or to tidy
    // the cache folder.
    kill (runner, SIGKILL);
    waitForChild (runner, 30);
    // Fatal, because the next line takes the first element; with several processes it would also
    // be unclear which one to wait for.
    ASSERT_EQ (looks.size(), 1u);
    // The picture program was the runner's child, not the test's. Waiting for it works only
    // because the test adopts orphans.
    const auto end = waitForChild (looks[0], 30);
    // The setting belongs to the whole process, so it is undone before later tests start children
    // of their own.
    prctl (PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_FALSE (end.timedOut) << "the picture program outlived its runner";
    // The names are collected rather than counted, so a failure shows which files were left.
    juce::StringArray left;
    for (const auto& entry : juce::RangedDirectoryIterator (request.cacheFolder, false, "*", juce::File::findFiles))
        left.add (entry.getFile().getFileName());
    EXPECT_EQ (left, juce::StringArray()) << "a picture of a run no one waits for";
}

TEST_F (LookProgram, wrongArgumentsEndWith2)
{
    const auto output = pathOf (temp.file ("out.png"));
    // This file exists but has no plugin extension, while "Missing.vst3" has the extension but
    // does not exist; either is an argument error and ends with 2.
    const auto text = temp.file ("plugin.txt");
    ASSERT_TRUE (text.replaceWithText ("no plugin"));
    const std::vector<std::vector<std::string>> commands {
        {SARNIK_LOOK_PROGRAM},
        {SARNIK_LOOK_PROGRAM, pathOf (testVst3), "-"},
        {SARNIK_LOOK_PROGRAM, pathOf (testVst3), "-", output, "extra"},
        {SARNIK_LOOK_PROGRAM, pathOf (temp.file ("Missing.vst3")), "-", output},
        {SARNIK_LOOK_PROGRAM, pathOf (text), "-", output},
    };
    // The index keeps the message within the command: with one element 1 % 1 is 0 and the program
    // is printed, with more it is 1 and the plugin is.
    for (const auto& command : commands)
        EXPECT_EQ (runChild (command, environment(), 15.0).exitCode, 2) << command.size() << " " << command[1 % command.size()];
    // The commands that name an output share this one, so a single check at the end covers them.
    EXPECT_FALSE (temp.file ("out.png").exists());
}
} // namespace
} // namespace sarnik
