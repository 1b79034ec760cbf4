/*
 * Runs the making of plugin pictures from request to cached file, with a shell script playing the
 * picture program. PictureRoad lays out a temporary plugin, a cache path and the script, and each
 * test changes the part it is about. makePluginLookPicture looks for the picture under its key,
 * otherwise reads the track's state, hands it to the child as a preset file and keeps what the
 * child drew. The tests judge a run by its result, its log line, the arguments the script recorded
 * and the files left in the cache.
 */
#include "App/PluginLook/PluginLookPicture.h"

#include "Core/Platform/FileTimes.h"
#include "Support/ShellScripts.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace sarnik
{
namespace
{
using test::LogCapture;
using test::TempFolder;

// temp has to stay the first member: the paths below are initialised from it in order of
// declaration, and it is destroyed after them.
struct PictureRoad
{
    TempFolder temp;
    juce::File plugin = temp.file ("plugins/Synth.vst3");
    juce::File cache = temp.file ("data/look_cache");
    juce::File args = temp.file ("args.txt");
    juce::File presetCopy = temp.file ("preset-copy.bin");
    int stateReads = 0;
    // The state's bytes followed by an error text, which is empty when reading worked.
    TrackInstrumentState state { { 1, 2, 3, 4 }, {} };

    // Writes 12 bytes, the module size that the key test expects.
    PictureRoad() { test::writeBytes (plugin, std::string ("module bytes")); }

    // Each call describes the same track and plugin unless the format differs, so a test can work
    // out the expected cache file with lookPictureKey. The cache folder is not created here.
    LookRequest request (const std::string& format = "vst3") const
    {
        LookRequest r;
        r.cacheFolder = cache;
        r.pluginFile = plugin;
        r.project.sourceChecksum = std::string (64, 'a');
        r.project.path = "/projects/song.dawproject";
        r.project.sourceFormat = "dawproject";
        r.item.trackId = 7;
        r.item.trackKey = "track-3";
        r.item.slot = 2;
        r.item.instrument = { format, format + ":synth", "Synth", "Maker" };
        return r;
    }

    /** The picture program: records its arguments and preset, then does what it is told. */
    LookRunSettings program (const juce::String& action, int timeLimitMs = 15000)
    {
        LookRunSettings run;
        // The script gets the plugin as its first argument, the preset or a dash as its second and
        // the picture to write as its third. It copies the preset away at once, because the run
        // removes its temporary files before a test could look at them.
        run.program = test::shellScript (temp.file ("SarnikLook"),
                                         "echo \"$@\" > '" + args.getFullPathName() + "'\n"
                                         "[ \"$2\" = \"-\" ] || cp \"$2\" '" + presetCopy.getFullPathName() + "'\n"
                                         + action);
        run.timeLimitMs = timeLimitMs;
        // Captures this, so the run settings must not outlive their PictureRoad. The counter tells
        // a test whether the project was read at all.
        run.readState = [this] (const PluginSourceFacts& source, const PluginTrackReference& track,
                                const ExportInstrumentChoice&, const std::atomic<bool>&) {
            ++stateReads;
            EXPECT_EQ (source.path, "/projects/song.dawproject");
            EXPECT_EQ (track.trackKey, "track-3");
            return state;
        };
        return run;
    }

    /** Files of the cache folder other than the cached picture itself. */
    juce::StringArray leftovers (const juce::File& keep) const
    {
        // Looks at files directly in the cache folder. With an empty juce::File as keep, whatever
        // lies there counts as left over.
        juce::StringArray names;
        for (const auto& file : cache.findChildFiles (juce::File::findFiles, false, "*"))
            if (file != keep)
                names.add (file.getFileName());
        return names;
    }
};

TEST (LookPictureKey, EndsWithThePictureLinesAndNamesUnknownSlots)
{
    PictureRoad road;
    auto request = road.request();
    // One key part per line, which lets the checks below address the parts by position.
    const auto lines = juce::StringArray::fromLines (juce::String (cacheKeyText (lookPictureKeyParts (request))));
    ASSERT_EQ (lines.size(), 10);
    EXPECT_EQ (lines[0], juce::String (std::string (64, 'a')));
    EXPECT_EQ (lines[1], "track-3");
    EXPECT_EQ (lines[2], "2");
    EXPECT_EQ (lines[3], "vst3:synth");
    EXPECT_EQ (lines[4], "12");
    EXPECT_EQ (lines[5], juce::String (platform::modificationTimeMs (road.plugin)));
    // The slot line is also "2", but a plugin id follows it. Searching for the 2 together with the
    // zero value therefore finds the seventh line, and the four lines from there complete the ten.
    EXPECT_EQ (lines.joinIntoString ("|").fromFirstOccurrenceOf ("|2|0.000000000000", true, false),
               "|2|0.000000000000|0|plugin-window");

    const auto file = lookPictureKey (request);
    EXPECT_EQ (file.getParentDirectory(), road.cache);
    // 64 characters of key and the four of ".png".
    EXPECT_EQ (file.getFileName().length(), 68);
    EXPECT_TRUE (file.getFileName().endsWith (".png"));

    // An unknown slot gets a word of its own instead of a number, so it cannot share a picture
    // with a known slot.
    auto noSlot = request;
    noSlot.item.slot.reset();
    EXPECT_EQ (lookPictureKeyParts (noSlot).valuePart, "unknown");
    EXPECT_NE (lookPictureKey (noSlot), file);

    // Another track of the same file with the same instrument shares the picture.
    auto twin = request;
    // Neither the track's database id nor its name is part of the key. The track key "track-3" is,
    // and it stays the same here.
    twin.item.trackId = 99;
    twin.item.trackName = "Other";
    EXPECT_EQ (lookPictureKey (twin), file);

    // An updated plugin changes every key of it; a missing binary keys as 0.
    test::writeBytes (road.plugin, std::string ("a newer, longer module"));
    // The new content is longer, so the size differs even if both writes fall into the same
    // millisecond.
    EXPECT_NE (lookPictureKey (request), file);
    auto missing = request;
    missing.pluginFile = road.temp.file ("gone.vst3");
    EXPECT_EQ (lookPictureKeyParts (missing).moduleSize, 0);
    EXPECT_EQ (lookPictureKeyParts (missing).moduleTime, 0);
}

TEST (LookPicture, ACachedPictureStartsNoChildAndLogsNothing)
{
    PictureRoad road;
    const auto request = road.request();
    const auto cached = lookPictureKey (request);
    // The file is put in place under the request's key before the run. Its content is no real
    // picture, and the run hands back the path all the same.
    test::writeBytes (cached, std::string ("cached png"));
    LogCapture log;
    const std::atomic<bool> cancel { false };
    // This script would end without drawing, so starting it would lead to an error text instead of
    // the cached file.
    const auto result = makePluginLookPicture (request, cancel, road.program ("exit 0"));
    EXPECT_EQ (result.pictureFile, cached);
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_FALSE (road.args.exists());
    EXPECT_EQ (road.stateReads, 0);
    EXPECT_EQ (log.countStartingWith ("Look | "), 0);
}

TEST (LookPicture, OutcomesGiveTheirTextsAndLeaveNoTemporaries)
{
    struct Case
    {
        const char* action;
        int timeLimitMs;
        bool picture;
        const char* text;
        const char* logged;
    };
    // The exit code picks the text: 1 for a plugin that did not load, 3 for a window not drawn, 71
    // for a crash, as does a signal. The second row ends with 0 but writes just the ".neu" file,
    // which does not count as a picture and has to be removed. In the last row exec replaces the
    // shell, so the time limit stops the sleeping process itself.
    const Case cases[] = {
        { "printf png > \"$3\"; exit 0", 15000, true, "", "| outcome 0 | exit 0 | signal 0 |" },
        { "printf png > \"$3.neu\"; exit 0", 15000, false, "The picture could not be made.", "| outcome 2 | exit 0 |" },
        { "exit 1", 15000, false, "The plugin could not be loaded", "| outcome 2 | exit 1 |" },
        { "exit 2", 15000, false, "The picture could not be made.", "| outcome 2 | exit 2 |" },
        { "exit 3", 15000, false, "The plugin did not draw its window.", "| outcome 2 | exit 3 |" },
        { "exit 71", 15000, false, "The plugin crashed", "| outcome 3 | exit 71 |" },
        { "kill -SEGV $$", 15000, false, "The plugin crashed", "| outcome 3 | exit -1 | signal 11 |" },
        { "exec sleep 30", 300, false, "The plugin did not respond. It may need a login or a licence.",
          "| outcome 4 |" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // A fresh cache for each case. In a shared one the picture of the first row would answer
        // the later requests, as their key is the same.
        PictureRoad road;
        const auto request = road.request();
        LogCapture log;
        const std::atomic<bool> cancel { false };
        const auto result = makePluginLookPicture (request, cancel, road.program (c.action, c.timeLimitMs));
        EXPECT_EQ (result.error, juce::String (c.text));
        EXPECT_EQ (result.pictureFile.existsAsFile(), c.picture);
        if (c.picture)
        {
            EXPECT_EQ (result.pictureFile, lookPictureKey (request));
            EXPECT_EQ (result.pictureFile.loadFileAsString(), "png");
        }
        // After a failure pictureFile is empty, so the cache folder must then hold no file at all.
        EXPECT_EQ (road.leftovers (result.pictureFile), juce::StringArray());
        const auto lines = log.all();
        ASSERT_EQ (lines.size(), 1);
        EXPECT_TRUE (lines[0].startsWith ("Look | Synth | outcome ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (c.logged)) << lines[0];
        EXPECT_TRUE (lines[0].contains (" | ms ")) << lines[0];
    }
}

TEST (LookPicture, HandsThePresetOrADashAndTheFormatsExtension)
{
    struct Case
    {
        std::string format;
        std::vector<std::uint8_t> state;
        const char* presetSuffix;
    };
    // The format decides the preset's extension. An empty state means there is no preset to write,
    // and the child gets a dash in its place.
    const Case cases[] = {
        { "vst3", { 9, 8, 7 }, ".vstpreset" },
        { "clap", { 1, 2 }, ".clap-preset" },
        { "vst3", {}, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format + " " + std::to_string (c.state.size()));
        PictureRoad road;
        road.state.state = c.state;
        const std::atomic<bool> cancel { false };
        const auto request = road.request (c.format);
        makePluginLookPicture (request, cancel, road.program ("printf png > \"$3\""));
        // The script wrote its arguments on one line, so splitting at blanks relies on paths
        // without any.
        const auto args = juce::StringArray::fromTokens (road.args.loadFileAsString().trim(), " ", "");
        ASSERT_EQ (args.size(), 3);
        EXPECT_EQ (args[0], road.plugin.getFullPathName());
        if (c.presetSuffix == nullptr)
        {
            EXPECT_EQ (args[1], "-");
            EXPECT_FALSE (road.presetCopy.exists());
        }
        else
        {
            EXPECT_TRUE (args[1].endsWith (c.presetSuffix));
            EXPECT_EQ (juce::File (args[1]).getParentDirectory(), road.cache);
            juce::MemoryBlock copied;
            road.presetCopy.loadFileAsData (copied);
            // The preset holds exactly the state's bytes, with nothing added before or after them.
            EXPECT_EQ (std::vector<std::uint8_t> ((const std::uint8_t*) copied.getData(),
                                                  (const std::uint8_t*) copied.getData() + copied.getSize()),
                       c.state);
        }
        EXPECT_TRUE (args[2].endsWith (".png"));
        // The child draws to a temporary name. The picture gets its key's name after the run, so a
        // half-drawn file is never found as a cached one.
        EXPECT_NE (juce::File (args[2]), lookPictureKey (request));
    }
}

TEST (LookPicture, EarlyFailuresStartNoChildAndLogNothing)
{
    struct Case
    {
        const char* name;
        // Receives the three parts by reference after they have been set up, so each case breaks
        // one thing and leaves the rest fit to succeed.
        std::function<void (PictureRoad&, LookRequest&, LookRunSettings&)> change;
        const char* text;
    };
    // A state that cannot be read passes its own text on unchanged. A missing program and a cache
    // folder below a plain file share the general text, and the format "au" is turned down before
    // any child starts.
    const Case cases[] = {
        { "state unreadable", [] (PictureRoad& road, LookRequest&, LookRunSettings&) {
             road.state = { {}, "The project file has changed since it was read" }; },
          "The project file has changed since it was read" },
        { "no picture program", [] (PictureRoad& road, LookRequest&, LookRunSettings& run) {
             run.program = road.temp.file ("missing/SarnikLook"); },
          "The picture could not be made." },
        { "cache folder blocked", [] (PictureRoad& road, LookRequest& request, LookRunSettings&) {
             test::writeBytes (road.temp.file ("blocker"), std::string ("file"));
             request.cacheFolder = road.temp.file ("blocker/look_cache"); },
          "The picture could not be made." },
        { "audio unit", [] (PictureRoad&, LookRequest& request, LookRunSettings&) {
             request.item.instrument.format = "au"; },
          "The plugin could not be loaded" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PictureRoad road;
        auto request = road.request();
        auto run = road.program ("printf png > \"$3\"");
        c.change (road, request, run);
        LogCapture log;
        const std::atomic<bool> cancel { false };
        const auto result = makePluginLookPicture (request, cancel, run);
        EXPECT_EQ (result.error, juce::String (c.text));
        EXPECT_EQ (result.pictureFile, juce::File());
        // The script writes this file before anything else, so its absence proves that no child
        // ran.
        EXPECT_FALSE (road.args.exists());
        EXPECT_EQ (log.countStartingWith ("Look | "), 0);
        EXPECT_EQ (road.leftovers ({}), juce::StringArray());
    }
}

// The flag is set before the call. An empty text together with an empty file sets a cancel apart
// from a failure, so the caller has no error to show.
TEST (LookPicture, ACancelledRunGivesNeitherPictureNorText)
{
    PictureRoad road;
    const std::atomic<bool> cancel { true };
    const auto result = makePluginLookPicture (road.request(), cancel, road.program ("printf png > \"$3\""));
    EXPECT_EQ (result.pictureFile, juce::File());
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_FALSE (road.args.exists());
}

TEST (LookPicture, ACancelDuringTheRunIsLoggedAndCleansUp)
{
    PictureRoad road;
    std::atomic<bool> cancel { false };
    const auto marker = road.temp.file ("running");
    // Waits for the script's marker, so the cancel meets a running child. Should the marker never
    // appear, the flag is still set and the thread ends, which keeps the join below from hanging.
    std::thread stopper ([&] {
        EXPECT_TRUE (sarnik::test::eventually ([&] { return marker.exists(); })) << "the picture child did not start";
        cancel = true;
    });
    LogCapture log;
    // The half-written ".neu" file is made before the marker, so there is certainly something to
    // clean up when the cancel arrives.
    const auto result = makePluginLookPicture (
        road.request(), cancel,
        road.program ("printf half > \"$3.neu\"; touch '" + marker.getFullPathName() + "'; exec sleep 30"));
    // The thread has to be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program.
    stopper.join();
    EXPECT_EQ (result.pictureFile, juce::File());
    EXPECT_TRUE (result.error.isEmpty());
    // A cancel during the run leaves one log line with outcome 5, unlike a cancel before the
    // start, where no child ran.
    EXPECT_EQ (log.countStartingWith ("Look | Synth | outcome 5 | exit -1 | "), 1);
    EXPECT_EQ (road.leftovers ({}), juce::StringArray());
}

TEST (LookPicture, AJobThatFinishesSecondKeepsTheFirstPicture)
{
    PictureRoad road;
    const auto request = road.request();
    const auto cached = lookPictureKey (request);
    const std::atomic<bool> cancel { false };
    // The other job's picture lands while this one runs.
    const auto result = makePluginLookPicture (
        request, cancel,
        road.program ("printf first > '" + cached.getFullPathName() + "'; printf second > \"$3\""));
    EXPECT_EQ (result.pictureFile, cached);
    EXPECT_EQ (cached.loadFileAsString(), "first");
    EXPECT_EQ (road.leftovers (cached), juce::StringArray());
}

TEST (LookPicture, ANewPictureKeepsTheCacheWithinFiftyFiles)
{
    PictureRoad road;
    road.cache.createDirectory();
    // The files lie a day back and one second apart, so their order by age is clear and the new
    // picture is the youngest.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);
    for (int i = 0; i < 51; ++i)
    {
        const auto file = road.cache.getChildFile ("old" + juce::String (i).paddedLeft ('0', 2) + ".png");
        test::writeBytes (file, std::string (1024, 'x'));
        file.setLastModificationTime (old + juce::RelativeTime::seconds (i));
    }
    const std::atomic<bool> cancel { false };
    const auto result = makePluginLookPicture (road.request(), cancel, road.program ("printf png > \"$3\""));
    ASSERT_TRUE (result.pictureFile.existsAsFile());
    // 51 old files and the new one make 52, so the two oldest, old00 and old01, have to go.
    EXPECT_EQ (road.cache.getNumberOfChildFiles (juce::File::findFiles, "*.png"), 50);
    EXPECT_FALSE (road.cache.getChildFile ("old00.png").exists());
    EXPECT_FALSE (road.cache.getChildFile ("old01.png").exists());
    EXPECT_TRUE (road.cache.getChildFile ("old02.png").exists());
}

TEST (LookOutcomeText, NamesEveryRunWithoutAPicture)
{
    struct Case
    {
        ChildRunOutcome outcome;
        int exitCode;
        const char* text;
    };
    // The outcome is judged before the exit code: a timeout with code 1 does not read as a plugin
    // that failed to load, nor a crash with code 3 as a window not drawn. A run that is done but
    // gave no picture gets the general text.
    const Case cases[] = {
        { ChildRunOutcome::notStarted, -1, "The picture could not be made." },
        { ChildRunOutcome::done, 0, "The picture could not be made." },
        { ChildRunOutcome::failed, 0, "The picture could not be made." },
        { ChildRunOutcome::timedOut, 1, "The plugin did not respond. It may need a login or a licence." },
        { ChildRunOutcome::crashed, 3, "The plugin crashed" },
        { ChildRunOutcome::outOfMemory, 72, "The plugin used more memory than allowed" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (lookOutcomeText ({ c.outcome, c.exitCode, 0, {} }), juce::String (c.text)) << (int) c.outcome;
}

} // namespace
} // namespace sarnik
