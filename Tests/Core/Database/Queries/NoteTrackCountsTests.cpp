// The MIDI tracks an export instrument will be used for: tracks of the given
// projects with notes (also only in inner clips) and no instrument device.

#include "Core/Database/Queries/NoteTrackCounts.h"
#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
ProjectDevice instrumentOn (const std::string& track)
{
    ProjectDevice device;
    device.track = track;
    device.format = "vst3";
    device.role = "instrument";
    device.name = "Synth";
    device.pluginId = "vst3:0123456789ABCDEF0123456789ABCDEF";
    return device;
}
} // namespace

TEST (NoteTrackCounts, countsNoteTracksWithoutInstrumentOverTheGivenProjects)
{
    StoreLibrary library;
    // a: t1 has an instrument, t2 has notes and none, t3 has notes only in an inner clip.
    auto a = smallProject ("/music/a.dawproject", "sum-a");
    a.tracks.push_back (track ("t3"));
    a.tracks.push_back (track ("t4"));
    a.devices.push_back (instrumentOn ("t1"));
    Clip container;
    container.placement = ClipPlacement::arrangement;
    container.track = "t3";
    container.time = "8";
    container.duration = "4";
    Clip inner = notesClip ("", "", "0", {note ("0", "50")});
    inner.placement = ClipPlacement::inner;
    container.innerClips.push_back (inner);
    a.clips.push_back (container);
    // t4 only holds an empty container: no notes anywhere.
    Clip empty;
    empty.placement = ClipPlacement::arrangement;
    empty.track = "t4";
    empty.time = "0";
    empty.duration = "4";
    a.clips.push_back (empty);
    a.clipAnalyses.resize (a.clips.size());
    library.store (a);
    library.store (smallProject ("/music/b.dawproject", "sum-b"));

    const auto idA = library.integer ("SELECT id FROM projects WHERE path='/music/a.dawproject'");
    const auto idB = library.integer ("SELECT id FROM projects WHERE path='/music/b.dawproject'");
    ASSERT_GT (idA, 0);
    ASSERT_GT (idB, 0);

    const struct
    {
        std::vector<std::int64_t> ids;
        std::int32_t expected;
    } cases[] = {
        { {}, -1 },
        { { idA, 0 }, -1 },
        { { -idA }, -1 },
        { { idA }, 2 },
        { { idB }, 2 },
        { { idA, idB }, 4 },
        { { idB + idA + 100 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (countUninstrumentedNoteTracks (library.db, c.ids), c.expected) << c.ids.size();
}
