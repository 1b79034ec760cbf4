// Audio events of Cubase archives built from the layout: clips defined once and
// named by later events, the time base, the folder rule of the file path, the
// warp scale and the events that are counted or stop the track's walk.

#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Readers/Cubase/CubaseTestArchives.h"

#include <gtest/gtest.h>

#include <limits>

namespace sarnik
{
namespace
{
using namespace cubasetest;

// The key is taken by pointer because a clip's key is known only once its defining event has been
// written. It is read when the returned function runs, so the variable must outlive the writing,
// and the defining event must be written first unless the key is already known.
std::function<void (ArchiveWriter&)> referring (const std::uint64_t* key, double start)
{
    return [key, start] (ArchiveWriter& a)
    {
        a.object ("MAudioEvent",
                  [&]
                  {
                      a.eventHead (0, start, 960, 0);
                      // Read here at writing time, not when referring is called. A copy taken
                      // earlier would still hold the 0 that the tests start with.
                      a.word (*key);
                  });
    };
}

// Runs the given event writers in list order inside one audio track, then parses the finished
// bytes. The order matters to tests that pass a key from one writer to the next.
CubaseParseResult readAudioTrack (const std::vector<std::function<void (ArchiveWriter&)>>& events)
{
    TrackPlan track { "MAudioTrackEvent", "Audio" };
    track.entries = events;
    const auto bytes = cubaseProject (ProjectWriter().arrangement ({ track }));
    return parseCubaseArchive (bytes.data(), bytes.size());
}

/** Why the walk stopped in the one audio track, which the parse passed over; empty when it did not. */
std::string unreadReason (const CubaseParseResult& read)
{
    // A failed parse, a second unread track or a track that did read also gives an empty text. A
    // test that searches the reason for a phrase therefore fails in these cases as well.
    if (! read.error.empty() || ! read.archive || read.archive->unreadTracks.size() != 1 || ! read.archive->tracks.empty())
        return {};
    return read.archive->unreadTracks[0].reason;
}

// A code that was never counted gives 0, so a check against 0 also holds when the entry is absent.
std::int64_t countOf (const CubaseArchive& archive, const char* code)
{
    const auto found = archive.counts.find (code);
    return found == archive.counts.end() ? 0 : found->second;
}

TEST (CubaseAudioEvents, aClipDefinedOnceIsSharedByTheEventsNamingIt)
{
    ClipPlan clip;
    // The stored word 10 is expected to read as time base 1. The table in the next test has 0
    // reading as 2 and 7 reading as 0.
    clip.timeBase = 10;
    // Each pair is a position in samples and a time, so the second point puts sample 44100 at time
    // 1.
    clip.warps = { { 0, 0 }, { 44100, 1 } };
    clip.secondWarpScale = true;
    std::uint64_t key = 0;
    // The first writer fills key and the second reads it. With the two swapped, the reference
    // would be written with key 0.
    const auto read = readAudioTrack ({ defining (clip, 0, &key), referring (&key, 3840) });
    ASSERT_EQ (read.error, "");
    const auto& events = read.archive->tracks.at (0).audioEvents;
    // Fatal, because the checks after the loop index the second event directly.
    ASSERT_EQ (events.size(), 2u);
    for (const auto& event : events)
    {
        EXPECT_EQ (event.name, "Kick");
        EXPECT_EQ (event.path, std::optional<std::string> ("Kick.wav"));
        EXPECT_EQ (event.folder, "C:\\Audio\\");
        EXPECT_EQ (event.timeBase, 1);
        // The first warp scale alone counts.
        ASSERT_EQ (event.warpPoints->size(), 2u);
        EXPECT_EQ ((*event.warpPoints)[1].contentSamples, 44100.0);
        EXPECT_EQ ((*event.warpPoints)[1].time, 1.0);
    }
    EXPECT_EQ (events[1].start, 3840.0);
    EXPECT_EQ (events[1].length, 960.0);
    // Compares the pointers, not the points: both events must hold the same list, so a parser that
    // builds an equal copy for each event fails here.
    EXPECT_EQ (events[0].warpPoints.get(), events[1].warpPoints.get());
    EXPECT_EQ (countOf (*read.archive, "cubase_audio_verweis_vor_erklaerung"), 0);
}

// The folder is kept when it ends in a separator, both type fields agree and the path is a name
// followed by a dot and that type. In each other row the folder is expected empty, while the path
// itself is still kept as stored.
TEST (CubaseAudioEvents, timeBasesAndTheFolderRule)
{
    struct Case
    {
        const char* what;
        std::uint32_t timeBase;
        std::string path, type, typeAgain, folder;
        std::int32_t expectedTimeBase;
        std::string expectedFolder;
    };
    const Case cases[] = {
        { "musical, a folder ending in a backslash", 0, "Kick.wav", "wav", "wav", "C:\\Audio\\", 2, "C:\\Audio\\" },
        { "another time base word skips as musical", 7, "Kick.wav", "wav", "wav", "/Audio/", 0, "/Audio/" },
        { "a folder without its separator", 0, "Kick.wav", "wav", "wav", "C:\\Audio", 2, "" },
        { "a path of the dot and the type alone", 0, ".wav", "wav", "wav", "C:\\Audio\\", 2, "" },
        { "two different types", 10, "Kick.wav", "wav", "aif", "C:\\Audio\\", 1, "" },
        { "a path of another type", 0, "Kick.aif", "wav", "wav", "C:\\Audio\\", 2, "" },
    };
    for (const auto& c : cases)
    {
        ClipPlan clip;
        clip.timeBase = c.timeBase;
        clip.path = c.path;
        clip.type = c.type;
        clip.typeAgain = c.typeAgain;
        clip.folder = c.folder;
        const auto read = readAudioTrack ({ defining (clip, 0) });
        ASSERT_EQ (read.error, "") << c.what;
        const auto& event = read.archive->tracks.at (0).audioEvents.at (0);
        EXPECT_EQ (event.timeBase, c.expectedTimeBase) << c.what;
        EXPECT_EQ (event.folder, c.expectedFolder) << c.what;
        EXPECT_EQ (event.path, std::optional<std::string> (c.path)) << c.what;
        // The pointer is dereferenced, so a clip without warps must still carry a list, an empty
        // one, and not null.
        EXPECT_TRUE (event.warpPoints->empty()) << c.what;
    }
}

TEST (CubaseAudioEvents, eventsThatAreCountedAndEventsThatAreRefused)
{
    // A reference ahead of its clip's definition reads the clip where its key
    // says; a key that names no clip is counted and has no path. The clip's
    // key is known once written: the same events are written twice.
    std::uint64_t key = 0;
    std::uint64_t written = 0;
    TrackPlan probe { "MAudioTrackEvent", "Audio" };
    // In this first pass the references carry key 0, which does no harm since the bytes are thrown
    // away. What counts is that the clip sits at the same place as in the second pass, so both
    // lists must keep the same events in the same order.
    probe.entries = { referring (&key, 0), defining (ClipPlan(), 0, &written), referring (&key, 0) };
    ProjectWriter().arrangement ({ probe });
    key = written;
    const auto early = readAudioTrack ({ referring (&key, 0), defining (ClipPlan(), 0), referring (&key, 0) });
    ASSERT_EQ (early.error, "");
    EXPECT_EQ (countOf (*early.archive, "cubase_audio_verweis_vor_erklaerung"), 0);
    const auto& events = early.archive->tracks.at (0).audioEvents;
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].path, std::optional<std::string> ("Kick.wav"));
    EXPECT_EQ (events[0].name, "Kick");
    EXPECT_EQ (events[0].folder, "C:\\Audio\\");
    EXPECT_EQ (events[2].path, std::optional<std::string> ("Kick.wav"));
    // Four past the clip's key, so the reference points near a clip but not at the start of one.
    const std::uint64_t astray = written + 4;
    const auto dangling = readAudioTrack ({ referring (&astray, 0), defining (ClipPlan(), 0) });
    ASSERT_EQ (dangling.error, "");
    EXPECT_EQ (countOf (*dangling.archive, "cubase_audio_verweis_vor_erklaerung"), 1);
    const auto& lost = dangling.archive->tracks.at (0).audioEvents;
    // The event with the lost reference stays in the list beside the good one; it is not dropped.
    ASSERT_EQ (lost.size(), 2u);
    EXPECT_FALSE (lost[0].path.has_value());
    EXPECT_EQ (lost[0].name, "");

    // An event of its head alone is counted; one byte less stops the track's walk.
    const auto headOnly = [] (std::size_t bytes)
    {
        // The value is the number of head bytes to keep, at most 26. A larger one would make the
        // unsigned subtraction wrap.
        return [bytes] (ArchiveWriter& a)
        {
            a.object ("MAudioEvent",
                      [&]
                      {
                          a.eventHead (0, 0, 960, 0);
                          // Cuts from the end of what was just written: 26 takes nothing away, 25
                          // takes one byte.
                          a.out.resize (a.out.size() - (26 - bytes));
                      });
        };
    };
    const auto counted = readAudioTrack ({ headOnly (26) });
    ASSERT_EQ (counted.error, "");
    EXPECT_EQ (countOf (*counted.archive, "cubase_audio_inneres_ungueltig"), 1);
    // The two cases differ in where the trouble shows: the full head leaves the track readable and
    // raises a count, while the short one puts the track among the unread ones with this reason.
    EXPECT_NE (unreadReason (readAudioTrack ({ headOnly (25) })).find (": audio header is cut off"), std::string::npos);

    // A row without a size leaves the plan's size unset, so that the row fails for its points or
    // its type and not for its length.
    struct Refused
    {
        const char* what;
        std::vector<std::pair<double, double>> warps;
        std::optional<std::size_t> size;
        std::uint16_t type;
        const char* error;
    };
    // NaN makes every ordered comparison false, so a check that merely looks for a falling value
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The size 36 is 4 bytes of count and two pairs of 8-byte numbers, 4 + 2 * 16. The expected
    // error shows that a warp scale of just that length is refused.
    const Refused refused[] = {
        { "the count and the pairs alone", { { 0, 0 }, { 100, 1 } }, 36, 34, "warp scale size" },
        { "a time that does not grow", { { 0, 0 }, { 100, 0 } }, std::nullopt, 34, "warp scale points" },
        { "a point that is no number", { { 0, 0 }, { nan, 1 } }, std::nullopt, 34, "warp scale points" },
        { "another type", { { 0, 0 }, { 100, 1 } }, std::nullopt, 33, "warp scale type" },
    };
    for (const auto& r : refused)
    {
        ClipPlan clip;
        clip.warps = r.warps;
        clip.warpSize = r.size;
        clip.warpType = r.type;
        const auto reason = unreadReason (readAudioTrack ({ defining (clip, 0) }));
        EXPECT_NE (reason.find (r.error), std::string::npos) << r.what << ": " << reason;
    }
}

} // namespace
} // namespace sarnik
