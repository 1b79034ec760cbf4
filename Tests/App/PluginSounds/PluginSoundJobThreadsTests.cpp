// The job threads of the plugin sounds against owners that go at any moment:
// a thousand whole-track renders and sheet previews (stub renders) whose state,
// player and list are torn down, cancelled or replaced at random points. Every
// job ends, none posts to an owner that is gone, and the thread checker of the
// playback suite sees no race.

#include "App/PluginSounds/PluginSoundState.h"
#include "App/Previews/PreviewPlaybackRig.h"

#include <gtest/gtest.h>

#include <random>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The counter is a plain int, so it counts correctly only while the list's methods are called from
// one thread. A call straight from a job thread would touch it without a lock, which a thread
// checker can report.
struct QuietList : PluginSoundList
{
    void previewStatus (std::int64_t, const juce::String&, bool) override { ++calls; }
    void previewProgress (std::int64_t, double) override { ++calls; }
    void setPreviewState (std::int64_t, std::optional<double>) override { ++calls; }
    void setProjects (std::vector<SoundProjectRow>) override {}
    void setMessage (const juce::String&) override {}
    void setNote (const juce::String&) override {}
    void setTrackResult (std::int64_t, const std::vector<TrackPreview>&) override {}
    void setReadyToDrag (std::int64_t, bool) override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (PluginSoundJobThreads, ownersThatGoAtRandomMomentsLeaveNoJobBehind)
{
    // Messages posted through this queue wait until the test drains it, so the test decides
    // whether an owner is still there when they run.
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    auto project = smallProject ("/music/a.dawproject");
    for (auto& clip : project.clips)
        for (auto& note : clip.contents[0].notes)
            note.vel = "0.8";
    library.store (project);
    const auto projectId = library.integer ("SELECT id FROM projects");
    const auto t1 = library.integer ("SELECT id FROM tracks WHERE daw_id='t1'");
    const auto t2 = library.integer ("SELECT id FROM tracks WHERE daw_id='t2'");
    TempFolder data;
    const auto pluginFile = data.file ("Keys.clap");
    pluginFile.replaceWithText ("module");
    std::optional<InstalledPluginList> installed { InstalledPluginList() };
    InstalledPlugin plugin;
    plugin.format = "clap";
    plugin.pluginId = "clap:com.example.keys";
    plugin.name = "Keys.clap";
    plugin.nameKey = "keys";
    plugin.path = pluginFile.getFullPathName().toStdString();
    plugin.instrumentKind = 1;
    installed->entries.push_back (plugin);

    OfflineAudio audio { 44100.0, 512 };
    SamplePlayer player { *audio.setup };
    // The fixed seed gives the same sequence of numbers in each run, though the way the threads
    // interleave still differs.
    std::mt19937 random (1234);
    const auto chance = [&random] (int percent) { return (int) (random() % 100) < percent; };
    // Between 0 and 299 microseconds. An uncancelled stub track render sleeps at least 3 times 50,
    // so the next step may fall before, during or after the end of a job.
    const auto pause = [&random] { std::this_thread::sleep_for (std::chrono::microseconds (random() % 300)); };

    PreviewProject listed;
    listed.projectId = projectId;
    listed.displayName = "Song";
    for (const auto id : { t1, t2 })
    {
        PreviewItem item;
        item.trackId = id;
        item.trackName = "Lead";
        item.matchable = true;
        item.instrument.format = "clap";
        item.instrument.pluginId = plugin.pluginId;
        item.instrument.name = "Keys";
        listed.items.push_back (item);
    }

    int started = 0;
    // Each turn builds new owners. The count may end at 1001, because a round entered at 999 can
    // add a track render and a sheet preview.
    while (started < 1000)
    {
        QuietList list;
        PluginSoundState::Services services;
        services.dataFolder = data.folder;
        services.databaseFile = library.temp.file ("library.db");
        services.installedPlugins = [&installed] { return &installed; };
        auto state = std::make_unique<PluginSoundState> (list, services);
        state->projects.push_back (listed);
        // The stub captures nothing, so a job that runs on after its state has gone reaches no
        // local of this loop through it. It reads the flag before each step and again before
        // writing, and a render found cancelled there returns no file.
        state->setRenderer (
            [] (const PreviewRequest&, const juce::File& target, const std::atomic<bool>& cancel,
                const std::function<void (std::optional<double>)>& progress, double)
            {
                PreviewRenderResult result;
                for (int i = 0; i < 3 && ! cancel.load(); ++i)
                {
                    progress (i / 3.0);
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                }
                if (! cancel.load())
                {
                    target.replaceWithText ("RIFF");
                    result.file = target;
                }
                return result;
            });
        auto preview = std::make_unique<PreviewPlayback> (player, data.folder, pluginSheetPreviewPrefix, true);
        FakeRender render;
        preview->setRenderer (render.renderer());
        RecordingDisplay display;

        for (int round = 0; round < 5 && started < 1000; ++round)
        {
            // Tracks take turns, so that each request cancels the render before it.
            const auto track = round % 2 == 0 ? t1 : t2;
            state->renderWholeTrackThroughPlugin (projectId, track, nullptr);
            // Only a request that became the current render counts. One that has to wait for a
            // cancelled job of the same track leaves another id here, and adds nothing to the
            // total.
            if (state->renderingTrackId() == track)
                ++started;
            // The difference before and after the call counts just the jobs that this play
            // started, whether or not they are stopped later.
            const auto previews = preview->jobsStarted();
            preview->play (library.temp.file ("library.db"), listed, listed.items[(std::size_t) (round % 2)],
                           listed.items[0].instrument, pluginFile, &display, false, chance (70));
            started += preview->jobsStarted() - previews;
            pause();
            if (chance (30))
                state->cancelWholeTrackRender();
            if (chance (20))
                preview->stop();
            // In the other rounds the messages pile up, so some run much later, after a cancel, a
            // replacement or the end of their owner.
            if (chance (40))
                dispatcher->drain();
        }
        // The owners go in either order, with jobs still running.
        if (chance (50))
            state.reset();
        // The stub render and the display are declared after the player, so they would be
        // destroyed before it at the end of the turn. Resetting it here ends it while both still
        // exist.
        preview.reset();
        if (chance (50))
            dispatcher->drain();
        // Does nothing if the state went first. Messages still queued now run in a later turn or
        // after the loop, when the objects of this turn no longer exist.
        state.reset();
    }
    // Both counters are static and so can be asked without an owner. They must reach zero while
    // the queue is still installed, before the earlier dispatcher is put back.
    EXPECT_TRUE (dispatcher->drainUntil (
        [] { return PluginSoundState::liveJobs() == 0 && PreviewPlayback::liveJobs() == 0; }, 60000));
    dispatcher->drain();
    platform::setMessageDispatcher (previous);
}
