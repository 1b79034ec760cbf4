// The note clip counts of the library's MIDI figures: clips of one fingerprint
// count once only while the fingerprints are current.

#include "Core/Database/Queries/NoteClipCounts.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

// Runs the same stored clips twice, with and without the row that marks fingerprints as current,
// and expects 2 and then 3 for the project.
TEST (NoteClipCounts, noteClipsOfOneFingerprintCountOnceOnlyWhenFingerprintsAreCurrent)
{
    for (const bool current : { true, false })
    {
        // A fresh library per round keeps the project of the first round from affecting the count
        // of the second.
        StoreLibrary library;
        auto project = smallProject ("/music/song.dawproject");
        project.clips.push_back (notesClip ("t2", "n3", "8", { note ("0", "40") }));
        project.clips.push_back (notesClip ("t2", "n4", "12", {}));
        project.clips.push_back (audioClip ("t1", "/s/kick.wav", std::string ("true"), "4"));
        // Analyses match clips by index, so the resize has to follow the last push_back.
        project.clipAnalyses.resize (project.clips.size());
        for (std::size_t i = 0; i < 3; ++i)
            project.clipAnalyses[i].noteCount = KnownInteger::of (2, ValueOrigin::computed);
        // Entries 0, 1 and 2 have two notes each, and 0 and 1 share a fingerprint. Current
        // fingerprints merge that pair, giving 1 + 1 = 2; otherwise each clip counts, giving 3.
        project.clipAnalyses[0].fingerprint = KnownText::of ("same", ValueOrigin::computed);
        project.clipAnalyses[1].fingerprint = KnownText::of ("same", ValueOrigin::computed);
        // An entry with zero notes adds nothing in either round.
        project.clipAnalyses[3].noteCount = KnownInteger::of (0, ValueOrigin::computed);
        if (current)
            project.calcs.push_back ({ "fingerabdruck", 1 });
        const auto stored = library.store (project);

        // The entry for 999 must be gone afterwards: the query replaces the map's contents instead
        // of adding to them.
        std::map<juce::int64, juce::int64> counts { { 999, 7 } };
        EXPECT_EQ (queryNoteClipCounts (library.db, counts), "");
        const std::map<juce::int64, juce::int64> expected { { stored.projectId, current ? 2 : 3 } };
        EXPECT_EQ (counts, expected) << (current ? "current" : "not current");
    }
}
