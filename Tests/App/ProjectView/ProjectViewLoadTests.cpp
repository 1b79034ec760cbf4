// The project view's load on its worker: the finished model arrives on the
// message thread, only the newest request is delivered, a cancelled or
// outlived request delivers nothing, and a failed read says why; the model's
// plugins tab and MIDI tab say what the file and the installed plugins hold.

#include "App/ProjectView/ProjectViewLoad.h"

#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "App/ProjectDetail/StoredProjectFixtures.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PresetFiles.h"
#include "Support/InstalledEntries.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <tuple>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

struct LoadBench
{
    LoadBench()
    {
        previous = platform::setMessageDispatcher (queue);
        Project project;
        EXPECT_EQ (readAndStore (library, writeRichDawproject (library.temp.folder), project, stored), juce::String());
    }
    ~LoadBench() { platform::setMessageDispatcher (previous); }

    juce::File file() const { return library.temp.file ("library.db"); }


    std::shared_ptr<platform::QueuedMessageDispatcher> queue = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    StoreLibrary library;
    ProjectWriter::Result stored;
    std::vector<ProjectViewResult> delivered;
};
} // namespace

TEST (ProjectViewLoad, theFinishedModelArrivesOnTheMessageThread)
{
    LoadBench bench;
    const auto messageThread = std::this_thread::get_id();
    std::thread::id deliveredOn;
    ProjectViewLoad load (bench.file(), [&] (ProjectViewResult&& result) {
        deliveredOn = std::this_thread::get_id();
        bench.delivered.push_back (std::move (result));
    });

    load.load ("uid-rich", bench.stored.projectId);
    EXPECT_TRUE (load.isLoading());
    EXPECT_EQ (load.loadingUid(), "uid-rich");
    ASSERT_TRUE (bench.queue->drainUntil ([&] { return !bench.delivered.empty(); }));
    EXPECT_FALSE (load.isLoading());
    EXPECT_EQ (deliveredOn, messageThread);

    const auto& result = bench.delivered.front();
    EXPECT_EQ (result.error, juce::String());
    EXPECT_EQ (result.uid, "uid-rich");
    ASSERT_NE (result.details, nullptr);
    ASSERT_NE (result.data, nullptr);
    EXPECT_EQ (result.data->tracks.size(), 5u);
    EXPECT_FALSE (result.details->arrangement.lanes.empty());
    EXPECT_NE (result.miniArrangement, nullptr);
    EXPECT_GE (result.elapsedMs, 0.0);
    // Stored the same way as the main window reads it in one go.
    ProjectDetailData direct;
    ASSERT_TRUE (loadProjectDetailData (bench.library.db, bench.stored.projectId, direct, projectViewNoteLimit).wasOk());
    EXPECT_EQ (result.data->arrangementClips.size(), direct.arrangementClips.size());
}

TEST (ProjectViewLoad, onlyTheNewestRequestIsDeliveredAndACancelledOneNever)
{
    LoadBench bench;
    ProjectViewLoad load (bench.file(), [&] (ProjectViewResult&& result) { bench.delivered.push_back (std::move (result)); });

    // Several requests in a row, as fast clicks through the table give them.
    for (int i = 0; i < 5; ++i)
        load.load ("older-" + juce::String (i), bench.stored.projectId);
    load.load ("newest", bench.stored.projectId);
    // The worker answers in order: by the newest answer every older one has been posted and drained.
    ASSERT_TRUE (bench.queue->drainUntil ([&] { return !bench.delivered.empty(); })) << "the newest answer";
    bench.queue->drain();
    ASSERT_EQ (bench.delivered.size(), 1u);
    EXPECT_EQ (bench.delivered.front().uid, "newest");

    // The view was closed while its project loaded.
    bench.delivered.clear();
    load.load ("closed", bench.stored.projectId);
    load.cancel();
    EXPECT_FALSE (load.isLoading());
    EXPECT_EQ (load.loadingUid(), juce::String());
    bench.queue->drain();
    EXPECT_TRUE (bench.delivered.empty());

    // Still serves the next request afterwards; the closed view's answer, had it come, came before.
    load.load ("again", bench.stored.projectId);
    ASSERT_TRUE (bench.queue->drainUntil ([&] { return !bench.delivered.empty(); })) << "the next request's answer";
    bench.queue->drain();
    ASSERT_EQ (bench.delivered.size(), 1u) << "the closed view's load delivered";
    EXPECT_EQ (bench.delivered.front().uid, "again");
}

TEST (ProjectViewLoad, aLoadThatOutlivesItsOwnerDeliversNothing)
{
    LoadBench bench;
    int calls = 0;
    {
        ProjectViewLoad load (bench.file(), [&] (ProjectViewResult&&) { ++calls; });
        load.load ("gone", bench.stored.projectId);
        // The worker finishes and posts before the owner goes.
        ASSERT_TRUE (test::eventually ([&] { return bench.queue->pending() > 0; })) << "the worker's answer";
    }
    bench.queue->drain();
    EXPECT_EQ (calls, 0);
}

TEST (ProjectViewLoad, aFailedReadSaysWhyAndCarriesNoModel)
{
    LoadBench bench;
    const struct
    {
        const char* what;
        bool badFile;
        std::int64_t idOffset;
    } cases[] = {
        {"project not there", false, 1000},
        {"no library file", true, 0},
    };
    for (const auto& c : cases)
    {
        bench.delivered.clear();
        const auto file = c.badFile ? bench.library.temp.file ("none/library.db") : bench.file();
        ProjectViewLoad load (file, [&] (ProjectViewResult&& result) { bench.delivered.push_back (std::move (result)); });
        load.load ("uid", bench.stored.projectId + c.idOffset);
        ASSERT_TRUE (bench.queue->drainUntil ([&] { return !bench.delivered.empty(); })) << c.what;
        const auto& result = bench.delivered.front();
        EXPECT_NE (result.error, juce::String()) << c.what;
        EXPECT_EQ (result.details, nullptr) << c.what;
        EXPECT_EQ (result.data, nullptr) << c.what;
        if (!c.badFile)
        {
            EXPECT_EQ (result.error, "Projekt nicht gefunden: " + juce::String (bench.stored.projectId + 1000));
        }
    }
}

namespace
{
/** The sine's state: its gain at full. */
std::vector<std::uint8_t> sinePreset()
{
    std::vector<std::uint8_t> state { 'G', 'A', 'I', 'N', 0, 0, 0x80, 0x3f };
    std::vector<std::uint8_t> preset;
    EXPECT_TRUE (writeClapPreset ("org.sarnik.test.sine", state, preset));
    return preset;
}

/** The track's name of each clip row or device row, by the stored track id. */
std::map<std::int64_t, std::string> trackNames (const ProjectDetailData& data)
{
    std::map<std::int64_t, std::string> names;
    for (const auto& track : data.tracks)
        names[track.id] = track.name.value_or ("");
    return names;
}
} // namespace

TEST (ProjectViewLoad, eachPluginsPresetBadgeSaysWhetherTheFileKeptAStateForItsTrack)
{
    // 1: the settings are in the file and can be read; 2: none that can be read.
    const struct
    {
        const char* what;
        bool changedSince;
        std::map<juce::String, int> badges;
    } cases[] = {
        { "the file as the library holds it", false, { { "Lead", 1 }, { "Pad", 2 } } },
        // Nothing can be checked against a changed file: what its format keeps stands.
        { "the file changed since it was read", true, { { "Lead", 1 }, { "Pad", 1 } } },
    };
    for (const auto& c : cases)
    {
        StoreLibrary library;
        const auto song = writeClapTracksSong (library.temp.file ("Two tracks.dawproject"),
                                               { { "lead", "Lead", "org.sarnik.test.sine", "SineSynth", sinePreset() },
                                                 { "pad", "Pad", "org.sarnik.test.sine", "SineSynth", {} } });
        Project project;
        ProjectWriter::Result stored;
        ASSERT_EQ (readAndStore (library, song, project, stored), juce::String()) << c.what;
        if (c.changedSince)
        {
            ASSERT_TRUE (song.appendText ("changed")) << c.what;
        }

        const auto result = ProjectViewLoad::readProject (library.db, "uid", stored.projectId);
        ASSERT_EQ (result.error, juce::String()) << c.what;
        ASSERT_NE (result.details, nullptr) << c.what;
        const auto badges = [&]
        {
            std::map<juce::String, int> shown;
            for (const auto& row : result.details->plugins.deviceRows.rows)
                shown[row.track] = row.soundSettings;
            return shown;
        };
        EXPECT_EQ (badges(), c.badges) << c.what;
        // The list of installed plugins, when it comes, changes nothing of it.
        InstalledPluginList installed;
        installed.scanned = true;
        installed.entries.push_back (installedEntry ("clap", "clap:org.sarnik.test.sine", "SineSynth", "",
                                                     song.getFullPathName().toStdString(), 1));
        result.details->refreshDeviceRows (installed);
        EXPECT_EQ (badges(), c.badges) << c.what;
    }
}

TEST (ProjectViewLoad, theMidiTabOffersToPlayOnlyThroughAnInstalledPluginThatIsAnInstrument)
{
    StoreLibrary library;
    const auto song = writeClapTracksSong (library.temp.file ("Detected.dawproject"),
                                           { { "lead", "Lead", "org.sarnik.test.sine", "SineSynth", sinePreset() },
                                             { "detect", "Detect", "org.sarnik.test.detector", "Detector", {} } });
    Project project;
    ProjectWriter::Result stored;
    ASSERT_EQ (readAndStore (library, song, project, stored), juce::String());
    const auto folder = library.temp.file ("plugins");
    ASSERT_TRUE (folder.createDirectory());
    InstalledPluginList installed;
    installed.scanned = true;
    for (const auto& [id, file, kind, role] : { std::tuple { "clap:org.sarnik.test.sine", "SineSynth.clap", 1, "instrument" },
                                                std::tuple { "clap:org.sarnik.test.detector", "NoteDetector.clap", 2, "other" } })
    {
        const auto module = folder.getChildFile (file);
        ASSERT_TRUE (module.replaceWithText ("module"));
        auto entry = installedEntry ("clap", id, file, "", module.getFullPathName().toStdString(), kind);
        entry.declaredRole = role;
        installed.entries.push_back (entry);
    }

    const auto result = ProjectViewLoad::readProject (library.db, "uid", stored.projectId);
    ASSERT_NE (result.details, nullptr) << result.error;
    result.details->refreshDeviceRows (installed);
    const auto names = trackNames (*result.data);
    std::map<std::string, std::tuple<bool, juce::String, juce::String>> offered;
    for (const auto& row : result.details->clipRows)
        offered[names.at (row.trackId)] = { row.pluginPlayable, row.listenLabel, row.listenTooltip };
    ASSERT_EQ (offered.size(), 2u) << result.details->clipRows.size() << " clip rows";
    EXPECT_TRUE (std::get<0> (offered["Lead"]));
    // The detector says it is neither: the tab says so, and offers no Play that could only fail.
    EXPECT_FALSE (std::get<0> (offered["Detect"]));
    EXPECT_EQ (std::get<1> (offered["Detect"]), "Neither instrument nor effect");
    EXPECT_EQ (std::get<2> (offered["Detect"]),
               "The plugin says it is no instrument and no effect. It makes no sound on its own.");
}
