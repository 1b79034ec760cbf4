// The preview warm-up: the free places of the cache, which tracks it warms
// and how many, that it waits for the user to be idle and gives way to the
// user, and that it never shows anything.

#include "App/Previews/PreviewWarmup.h"
#include "PreviewPlaybackRig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

/** A file of the size that takes no room on the disk. */
void sparseFile (const juce::File& file, std::uintmax_t bytes)
{
    // resize_file needs a file that exists, so an empty one is created first. Growing it then
    // raises the size that the cache counts without writing any data.
    file.replaceWithText ({});
    std::filesystem::resize_file (file.getFullPathName().toStdString(), bytes);
}

constexpr std::uintmax_t mib = 1024 * 1024;

struct WarmupRig
{
    // Both lambdas read the members at the moment of the call, so a test forbids warming or moves
    // the clock just by changing allowed or now.
    WarmupRig() : warmup (rig.playback, rig.playback.cacheFolder(), [this] { return allowed; }, [this] { return now; })
    {
        callbacks.prepare = [this] (std::int64_t projectId, std::int64_t trackId)
        {
            prepared.push_back (trackId);
            rig.play (trackId, false);
        };
    }

    /** Warm-up steps of 100 ms, each followed by the messages of its job. */
    void steps (int count)
    {
        // The loop ends as soon as the warm-up stops its own timer, so a count is an upper limit:
        // steps (200) may well end earlier.
        for (int i = 0; i < count && warmup.isTimerRunning(); ++i)
        {
            now += 100;
            warmup.timerCallback();
            // A failed ASSERT leaves steps() but not the calling test, which goes on with its own
            // checks.
            ASSERT_TRUE (rig.settle());
        }
    }

    PreviewRig rig;
    bool allowed = true;
    // Milliseconds, moved by steps() and the tests alone, so no result depends on how fast the
    // machine runs.
    std::uint32_t now = 5000;
    PreviewCallbacks callbacks;
    std::vector<std::int64_t> prepared;
    // Declared last, because it is built with the playback of rig and destroyed before the members
    // that its lambdas and callbacks use.
    PreviewWarmup warmup;
};

std::vector<WarmupProject> oneProject (std::int64_t projectId, std::vector<WarmupTrack> tracks)
{
    return { WarmupProject { projectId, std::move (tracks) } };
}
} // namespace

// The expected numbers are the smaller of 50 minus the files and the bytes left of 200 MiB divided
// by 4 MiB, rounded down and not below 0.
TEST (PreviewWarmup, freePlacesCountFilesAndFourMebibytePlaces)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> fill;
        int expected;
    };
    const std::vector<Case> cases {
        { "no folder", [] (const juce::File& f) { f.deleteRecursively(); }, 50 },
        { "48 small files",
          [] (const juce::File& f)
          {
              // By bytes nearly 50 places would be left, so the count decides here: 50 - 48 = 2.
              for (int i = 0; i < 48; ++i)
                  f.getChildFile ("p" + juce::String (i) + ".wav").replaceWithText ("x");
          },
          2 },
        { "190 MiB in 10 files",
          [] (const juce::File& f)
          {
              // By count 40 places are left, but 200 - 190 = 10 MiB hold two places of 4 MiB, and
              // the remaining 2 MiB make none.
              for (int i = 0; i < 10; ++i)
                  sparseFile (f.getChildFile ("p" + juce::String (i) + ".wav"), 19 * mib);
          },
          2 },
        { "over 200 MiB", [] (const juce::File& f) { sparseFile (f.getChildFile ("big.wav"), 200 * mib + 1); }, 0 },
        { "upper-case extensions count, others do not",
          [] (const juce::File& f)
          {
              // 100 MiB are left, which gives 100 / 4 = 25. Counting the picture as well would
              // make 250 MiB and leave no place.
              sparseFile (f.getChildFile ("A.WAV"), 100 * mib);
              sparseFile (f.getChildFile ("b.png"), 150 * mib);
              f.getChildFile ("folder.wav").createDirectory();
          },
          25 },
        { "sixty files", [] (const juce::File& f)
          {
              // Ten files over the limit of 50 must give 0, not -10.
              for (int i = 0; i < 60; ++i)
                  f.getChildFile ("p" + juce::String (i) + ".wav").replaceWithText ("x");
          },
          0 },
    };
    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto folder = temp.file ("preview_cache");
        folder.createDirectory();
        c.fill (folder);
        PreviewRig rig;
        PreviewWarmup warmup (rig.playback, folder, [] { return true; });
        EXPECT_EQ (warmup.freePlaces(), c.expected) << c.name;
    }
}

TEST (PreviewWarmup, fortyWarmableTracksGiveAtMostThirtyRendersAndOnlyOwnNotesAreWarmed)
{
    WarmupRig w;
    std::vector<WarmupTrack> tracks;
    for (int i = 0; i < 40; ++i)
        tracks.push_back ({ 1000 + i, true, 1 });
    // They stand in front of the warmable tracks, so warming one of them would change the first
    // prepared id. Each differs from a warmable track in its flag or its last number.
    tracks.insert (tracks.begin(), { { 900, true, 2 }, { 901, false, 1 }, { 902, true, 0 } });
    w.warmup.start (oneProject (w.rig.projectId, tracks), w.callbacks);
    ASSERT_TRUE (w.warmup.isTimerRunning());

    // 19 steps are 1900 ms, just short of the 2 s wait.
    w.steps (19);
    EXPECT_TRUE (w.prepared.empty()) << "nothing within 2 s of the start";
    w.steps (200);
    EXPECT_FALSE (w.warmup.isTimerRunning());
    ASSERT_EQ (w.prepared.size(), 30u);
    EXPECT_EQ (w.prepared.front(), 1000) << "demo, unplayable and silent tracks are never warmed";
    // The limit of 30 reaches from 1000 to 1029; the last ten tracks of the list are left out.
    EXPECT_EQ (w.prepared.back(), 1029);
    EXPECT_EQ (w.rig.render.children(), 30);
    EXPECT_TRUE (w.rig.display.events.empty());
    EXPECT_EQ (w.rig.player.loadingKey(), juce::String()) << "warming never plays";

    // A new start skips what the playback knows is cached, without a job.
    const int calls = w.rig.render.calls();
    // 1000 and 1001 were rendered by the first run, while 1035 lay beyond its limit and is still
    // to be done.
    w.warmup.start (oneProject (w.rig.projectId, { { 1000, true, 1 }, { 1001, true, 1 }, { 1035, true, 1 } }),
                    w.callbacks);
    w.prepared.clear();
    w.steps (40);
    EXPECT_EQ (w.prepared, (std::vector<std::int64_t> { 1035 }));
    EXPECT_EQ (w.rig.render.calls(), calls + 1);
}

TEST (PreviewWarmup, aUserActionCancelsTheRenderWhichComesBackAfterTwoSeconds)
{
    WarmupRig w;
    w.rig.render.setHold (true);
    w.warmup.start (oneProject (w.rig.projectId, { { 1000, true, 1 }, { 1001, true, 1 } }), w.callbacks);
    // One jump past the wait and a direct callback, without steps(), which settles the job: this
    // render is held and has to stay running.
    w.now += 2000;
    w.warmup.timerCallback();
    ASSERT_EQ (w.prepared.size(), 1u);
    ASSERT_TRUE (w.rig.playback.isBusy());

    w.warmup.noteActivity();
    EXPECT_FALSE (w.rig.playback.isBusy());
    w.rig.render.setHold (false);
    // The cancelled job has to end before the clock moves on, so that its last messages cannot mix
    // with those of the second render.
    ASSERT_TRUE (w.rig.dispatcher->drainUntil ([] { return PreviewPlayback::liveJobs() == 0; }));
    EXPECT_EQ (w.rig.playback.cachedPreviewFile (1000), juce::File());

    // The clock has stood still since noteActivity(), so 19 steps end at 1900 ms and the next one
    // reaches the 2 s.
    w.steps (19);
    EXPECT_EQ (w.prepared.size(), 1u);
    w.steps (1);
    ASSERT_EQ (w.prepared.size(), 2u);
    EXPECT_EQ (w.prepared[1], 1000) << "the same track again, from the start";
}

TEST (PreviewWarmup, itWaitsWhileTheOwnerForbidsAndDoesNotStartWithAFullCache)
{
    WarmupRig w;
    w.rig.render.setHold (true);
    w.warmup.start (oneProject (w.rig.projectId, { { 1000, true, 1 } }), w.callbacks);
    w.now += 2000;
    w.warmup.timerCallback();
    ASSERT_TRUE (w.rig.playback.isBusy());
    w.allowed = false;
    // 3 s are longer than the wait, so it is the ban and not the waiting time that keeps a second
    // render from starting.
    w.steps (30);
    EXPECT_FALSE (w.rig.playback.isBusy()) << "the running render is stopped";
    EXPECT_EQ (w.prepared.size(), 1u);
    w.rig.render.setHold (false);
    w.allowed = true;
    w.steps (19);
    EXPECT_EQ (w.prepared.size(), 1u) << "a forbidden step counts as activity";
    w.steps (40);
    EXPECT_EQ (w.prepared.size(), 2u);
    EXPECT_TRUE (w.rig.playback.cachedPreviewFile (1000).existsAsFile());

    const auto cache = w.rig.playback.cacheFolder();
    // Together with the preview warmed above this fills the 200 MiB, which leaves no free place.
    // Track 1001 is not cached, so the full cache is what keeps the timer off.
    sparseFile (cache.getChildFile ("big.wav"), 200 * mib);
    w.warmup.start (oneProject (w.rig.projectId, { { 1001, true, 1 } }), w.callbacks);
    EXPECT_FALSE (w.warmup.isTimerRunning());
    w.warmup.stop();
}
