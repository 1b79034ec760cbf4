// The Cubase archive reader over files built from the layout: the container's
// refusals and failure detail, class words and references, texts, track
// lists with folders, MIDI parts of note objects and note-on events, shared
// parts, broken event lists kept up to the break, the nesting limit, and the
// drum patterns of a track with the attribute tree at its end.

#include "Core/Readers/Cubase/CubaseFile.h"
#include "Core/Readers/Cubase/CubaseImport.h"
#include "Support/TestSupport.h"
#include "Core/Readers/Cubase/CubaseTestArchives.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace cubasetest;

// A refusal comes back as text in error, which is empty on success. The tests assert that it is
// empty before they dereference archive.
CubaseParseResult parse (const Bytes& bytes)
{
    return parseCubaseArchive (bytes.data(), bytes.size());
}

TEST (CubaseFile, containerRefusalsAndTheirDetail)
{
    // Three bytes can't hold the tag and the size, so the length is checked before the tag is
    // judged.
    EXPECT_EQ (parse ({ 'R', 'I', 'F' }).error, "file is cut off");
    const auto riff = parse ({ 'R', 'I', 'F', 'X', 0, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ (riff.error, "unknown CPR header: RIFX");
    EXPECT_EQ (riff.detail, "");

    auto good = cubaseProject (ProjectWriter().arrangement ({}));
    auto shorter = good;
    // Byte 7 is the last of the four size bytes after the tag. Changing it makes the stated size
    // disagree with the real length, while all other bytes stay as in the good file.
    shorter[7] = (std::uint8_t) (shorter[7] - 1);
    const auto mismatch = parse (shorter);
    EXPECT_EQ (mismatch.error, "invalid CPR container RIFF");
    // rfind with position 0 tests for a prefix; the rest of the detail depends on the bytes of the
    // built file.
    EXPECT_EQ (mismatch.detail.rfind ("size ", 0), 0u);

    // The container and the version archive are in order here, so the missing arrangement alone
    // causes the refusal.
    const auto noArrangement = parse (cubaseFile ({ { "ROOT", rootChunk ("Version") },
                                                    { "ARCH", versionArchive ("Cubase", "13.0.1") } }));
    EXPECT_EQ (noArrangement.error, "Arrangement1 archive is missing");

    // The unchanged bytes read without error, which shows that the altered size alone led to the
    // refusal above.
    const auto read = parse (good);
    ASSERT_EQ (read.error, "");
    EXPECT_EQ (read.archive->application, "Cubase");
    EXPECT_EQ (read.archive->version, "13.0.20");
    EXPECT_EQ (read.archive->container, "RIFF");
}

TEST (CubaseFile, versionTextsAndChunkOrder)
{
    const auto arrangement = ProjectWriter().arrangement ({});
    // An ARCH before any ROOT is skipped; a second Arrangement1 replaces the first.
    const auto read = parse (cubaseFile ({ { "ARCH", { 1, 2, 3 } },
                                           { "ROOT", rootChunk ("Version") },
                                           { "ARCH", versionArchive ("Nuendo", "") },
                                           { "ROOT", rootChunk ("Arrangement1") },
                                           { "ARCH", { 9 } },
                                           { "ARCH", arrangement } }));
    // The one-byte archive is too short for even one marker word, so an empty error shows that
    // only the last Arrangement1 archive was parsed.
    ASSERT_EQ (read.error, "");
    EXPECT_EQ (read.archive->application, "Nuendo");
    // The version text was there but empty, which is kept apart from a version that is absent, as
    // in the next file.
    EXPECT_EQ (read.archive->version, "");

    ArchiveWriter bare;
    // The object ends after two texts. The reader accepts this and leaves the version unset
    // instead of failing.
    bare.object ("PAppVersion", [&] { bare.text ("Cubase"); bare.text ("Version"); });
    const auto seven = parse (cubaseFile ({ { "ROOT", rootChunk ("Version") }, { "ARCH", bare.out },
                                            { "ROOT", rootChunk ("Arrangement1") }, { "ARCH", arrangement } }));
    ASSERT_EQ (seven.error, "");
    EXPECT_FALSE (seven.archive->version.has_value());
}

TEST (CubaseFile, wideWordsOfRif2FilesAndFailureDetailMarkers)
{
    // The word size of 8 has to be given twice, to the writer of the arrangement and to the file
    // around it; if they differed, the markers and sizes would be read at the wrong width.
    ProjectWriter wide (8);
    const auto file = cubaseProject (wide.arrangement ({ TrackPlan { "MMidiTrackEvent", "Wide", { PartPlan { "p", 0, 960, { { 0, 480, 60, 100, 0 } } } } } }),
                                     "Cubase", "13.0.20", 8);
    const auto read = parse (file);
    ASSERT_EQ (read.error, "");
    EXPECT_EQ (read.archive->container, "RIF2");
    ASSERT_EQ (read.archive->tracks.size(), 1u);
    EXPECT_EQ (read.archive->tracks[0].parts[0].notes->size(), 1u);

    // An arrangement that is no object at all: the marker is the payload's start.
    Bytes broken (40, 0);
    auto bad = cubaseFile ({ { "ROOT", rootChunk ("Arrangement1") }, { "ARCH", broken } });
    const auto failed = parse (bad);
    EXPECT_EQ (failed.error, "Archive byte 0: no marker");
    // The arrangement is the last chunk, so its payload starts at the file's size less the
    // payload's size. The error counts bytes from the archive's start, but the detail counts from
    // the file's start.
    const auto payload = bad.size() - broken.size();
    // The byte dump begins 32 bytes before the marker position, so it also shows what precedes the
    // payload.
    EXPECT_NE (failed.detail.find (" | last marker at file byte " + std::to_string (payload) + " | bytes from "
                                   + std::to_string (payload - 32) + " "),
               std::string::npos);
}

TEST (CubaseFile, theImportPassesTheFailureDetailOnAsItsNotice)
{
    test::TempFolder folder;
    const auto file = folder.file ("Broken.cpr");
    const auto bytes = cubaseFile ({ { "ROOT", rootChunk ("Arrangement1") }, { "ARCH", Bytes (40, 0) } });
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importCubaseProject (result, file, nullptr, nullptr, {});
    // The import puts its own words before the parser's error and keeps the technical detail apart
    // in notice.
    EXPECT_EQ (result.error, "Cubase file not readable: Archive byte 0: no marker");
    // The head is printed as hex: 52 49 46 46 are the ASCII codes of RIFF.
    EXPECT_TRUE (result.notice.startsWith ("size " + juce::String ((int) bytes.size()) + " | head 52494646"));
    EXPECT_TRUE (result.notice.contains (" | last marker at file byte "));
}

TEST (CubaseArchiveReader, textsClassWordsAndRecentObjects)
{
    CubaseArchive archive;
    ArchiveWriter a;
    // The length counts the closing zero: 7 is six letters and one zero, and the text comes back
    // without it.
    a.raw ({ 0, 0, 0, 7, 'C', 'u', 'b', 'a', 's', 'e', 0 });
    // A byte order mark that is the whole text before the zero is kept.
    a.raw ({ 0, 0, 0, 4, 0xEF, 0xBB, 0xBF, 0 });
    // Here the mark follows a letter and no zero closes the text: the mark is cut off and "x"
    // remains.
    a.raw ({ 0, 0, 0, 4, 'x', 0xEF, 0xBB, 0xBF });
    // M - 1 introduces "Base", then a new class "Kind".
    const auto baseAt = a.out.size();
    // This marker defines a class and lets another class word follow, so the first readClassName
    // call goes through both definitions and returns the last name, "Kind".
    a.word (0xFFFFFFFE);
    a.text ("Base");
    a.number (0, 2);
    a.word (0xFFFFFFFF);
    a.text ("Kind");
    a.number (0, 2);
    // A reference is the top bit plus the offset of the marker that defined the class, hence the
    // position noted before the marker was written.
    a.word (0x80000000 | baseAt);
    // Offset 2 lies inside the first text, where no class was defined, so this reference must
    // fail.
    a.word (0x80000002);
    CubaseArchiveReader reader (a.out.data(), a.out.size(), 4, archive);
    std::uint64_t at = 0;
    EXPECT_EQ (reader.readArchiveText (at), "Cubase");
    EXPECT_EQ (reader.readArchiveText (at), std::string ("\xEF\xBB\xBF", 3));
    EXPECT_EQ (reader.readArchiveText (at), "x");
    EXPECT_EQ (reader.readClassName (at), "Kind");
    EXPECT_EQ (reader.readClassName (at), "Base");
    try
    {
        reader.readClassName (at);
        FAIL();
    }
    catch (const cubase::Failure& failure)
    {
        // The offset is passed by reference and already stands behind the 4-byte word when the
        // exception arrives; the message names the start of the word, so 4 is taken off.
        EXPECT_EQ (std::string (failure.what()), "Archive byte " + std::to_string (at - 4) + ": reference without marker");
    }

    ArchiveWriter objects;
    for (int i = 0; i < 7; ++i)
        objects.object ("Obj" + std::to_string (i), [&] { objects.number (0, 1); });
    CubaseArchive other;
    CubaseArchiveReader many (objects.out.data(), objects.out.size(), 4, other);
    std::uint64_t offset = 0;
    for (int i = 0; i < 7; ++i)
        many.readObjectHead (offset);
    // Seven heads were read but the list holds six, oldest first: Obj0 has been pushed out, and
    // Obj1 to Obj6 remain.
    const auto recent = many.recentObjects();
    ASSERT_EQ (recent.size(), 6u);
    EXPECT_EQ (recent.front().rfind ("Obj1 @", 0), 0u);
    EXPECT_EQ (recent.back().rfind ("Obj6 @", 0), 0u);
}

TEST (CubaseTracks, tracksFoldersPartsAndNotes)
{
    ProjectWriter writer;
    // The last flag has the notes written as note-on events; the next part leaves it out and gets
    // note objects, so one file covers both forms. The second note has velocity 0 on purpose.
    PartPlan events { "ev", 1920, 1920, { { 0, 240, 64, 90, 1 }, { 240, 240, 65, 0, 2 } }, true };
    PartPlan objects { "ob", 0, 960, { { 0, 480, 60, 100, 0 } } };
    objects.controllers = { { 0, 7, 100 } };
    TrackPlan inner { "MInstrumentTrackEvent", "Keys", { objects } };
    TrackPlan folder { "MFolderTrack", "Group", {}, { inner } };
    TrackPlan top { "MMidiTrackEvent", "Lead", { events } };
    const auto read = parse (cubaseProject (writer.arrangement ({ folder, top })));
    ASSERT_EQ (read.error, "");
    const auto& archive = *read.archive;
    ASSERT_EQ (archive.folders.size(), 1u);
    EXPECT_EQ (archive.folders[0].name, "Group");
    // The folder isn't among the tracks. Its child comes first because the folder precedes the top
    // track in the list.
    ASSERT_EQ (archive.tracks.size(), 2u);
    EXPECT_EQ (archive.tracks[0].name, "Keys");
    // The folder field is an index into archive.folders, and -1 means the track lies in none.
    EXPECT_EQ (archive.tracks[0].folder, 0);
    EXPECT_EQ (archive.tracks[1].folder, -1);
    EXPECT_LT (archive.folders[0].listPosition, archive.tracks[0].listPosition);
    const auto& keys = archive.tracks[0].parts.at (0);
    EXPECT_EQ (keys.name, "ob");
    ASSERT_EQ (keys.notes->size(), 1u);
    EXPECT_EQ ((*keys.notes)[0].pitch, 60u);
    EXPECT_EQ ((*keys.notes)[0].releaseVelocity, 64u);
    ASSERT_EQ (keys.events->size(), 1u);
    // The planned controller 7 arrives as a control change, status 0xB0 for channel 0, and stays
    // apart from the notes.
    EXPECT_EQ ((*keys.events)[0].status, 0xB0u);
    const auto& lead = archive.tracks[1].parts.at (0);
    EXPECT_EQ (lead.start, 1920.0);
    ASSERT_EQ (lead.notes->size(), 2u);
    EXPECT_EQ ((*lead.notes)[1].channel, 2u);
    // A note-on with velocity 0 and a length of its own remains a note; it is not dropped or taken
    // for the end of another.
    EXPECT_EQ ((*lead.notes)[1].velocity, 0u);
    EXPECT_FALSE (lead.incomplete);
    EXPECT_EQ (archive.tempoEvents.size(), 1u);
    EXPECT_EQ (archive.signatureEvents.size(), 1u);
    // The plan lists no marker track, so this one comes from the writer; it is counted under its
    // class name and adds no entry to tracks.
    EXPECT_EQ (archive.counts.at ("MMarkerTrackEvent"), 1);
}

TEST (CubaseTracks, sharedPartsAreReadOnceAndShared)
{
    PartPlan first { "one", 0, 960, { { 0, 480, 60, 100, 0 }, { 480, 480, 62, 100, 0 } } };
    // The part's key is known only once it is written: write the track twice.
    ProjectWriter probe;
    // The trial run writes the first part only, to learn its key. The shared part later follows it
    // and so must not move it.
    probe.arrangement ({ TrackPlan { "MMidiTrackEvent", "T", { first } } });
    const auto key = probe.partKeys.at (0);
    PartPlan shared { "", 3840, 960, {} };
    shared.sharedKey = key;
    ProjectWriter real;
    const auto read = parse (cubaseProject (real.arrangement ({ TrackPlan { "MMidiTrackEvent", "T", { first, shared } } })));
    // If the key differed between the two runs, the shared part would point at something else and
    // the checks below would prove nothing.
    ASSERT_EQ (real.partKeys.at (0), key);
    ASSERT_EQ (read.error, "");
    const auto& parts = read.archive->tracks.at (0).parts;
    ASSERT_EQ (parts.size(), 2u);
    EXPECT_EQ (parts[1].start, 3840.0);
    // Compares the pointers, not the notes: both parts hold the same list, so a change made
    // through one is seen through the other. Only values such as the start belong to each part.
    EXPECT_EQ (parts[1].notes.get(), parts[0].notes.get());

    PartPlan dangling { "", 0, 960, {} };
    // No part was written under this key. The failure stays with its track, which moves to
    // unreadTracks with a reason, while the file as a whole still reads.
    dangling.sharedKey = 12345;
    const auto failed = parse (cubaseProject (ProjectWriter().arrangement ({ TrackPlan { "MMidiTrackEvent", "T", { dangling } } })));
    ASSERT_EQ (failed.error, "");
    EXPECT_TRUE (failed.archive->tracks.empty());
    ASSERT_EQ (failed.archive->unreadTracks.size(), 1u);
    EXPECT_NE (failed.archive->unreadTracks[0].reason.find (": shared clip without a source"), std::string::npos);
}

TEST (CubaseTracks, aBrokenEventListKeepsWhatCameBefore)
{
    // Three note-on events, the third with channel byte 16.
    PartPlan part { "p", 0, 960, { { 0, 10, 60, 100, 0 }, { 10, 10, 61, 100, 0 }, { 20, 10, 62, 100, 16 } }, true };
    const auto read = parse (cubaseProject (ProjectWriter().arrangement ({ TrackPlan { "MMidiTrackEvent", "T", { part } } })));
    ASSERT_EQ (read.error, "");
    const auto& kept = read.archive->tracks.at (0).parts.at (0);
    // MIDI channels run from 0 to 15, so reading stops at the third event. The two notes before it
    // stay, and the flag tells later code that the part isn't whole.
    EXPECT_TRUE (kept.incomplete);
    EXPECT_EQ (kept.notes->size(), 2u);
}

TEST (CubaseTracks, trackObjectsNestSixtyFourDeep)
{
    const auto nested = [] (int depth)
    {
        TrackPlan inner { "MMidiTrackEvent", "deep", {} };
        // The innermost track counts as level 1 and the loop wraps depth - 1 folders around it, so
        // nested (64) has 63 folders and one track.
        for (int i = 1; i < depth; ++i)
            inner = TrackPlan { "MFolderTrack", "f" + std::to_string (i), {}, { inner } };
        return parse (cubaseProject (ProjectWriter().arrangement ({ inner })));
    };
    EXPECT_EQ (nested (64).error, "");
    // Going past the limit refuses the whole file; it is not recorded as a single unread track.
    EXPECT_NE (nested (65).error.find (": track nesting is too deep"), std::string::npos);
}


TEST (CubaseGlobalTracks, tempoAndSignatureRecordsThatAreRefusedOrKept)
{
    // The tempo record holds the seconds per beat: a tempo of 0 is an infinite record.
    struct Case
    {
        const char* what;
        double bpm;
        int numerator, denominator;
        const char* error;
    };
    // A tempo of 90 is stored as 60 / 90, about 0.667 seconds per beat, and -120 as -0.5. A
    // numerator of 0 is kept as it is, while a denominator of 0 is refused.
    const Case cases[] = {
        { "a tempo of 0", 0.0, 4, 4, ": invalid tempo" },
        { "a negative tempo", -120.0, 4, 4, ": invalid tempo" },
        { "a denominator of 0", 120.0, 4, 0, ": time signature denominator is zero" },
        { "a numerator of 0", 120.0, 0, 4, "" },
        { "three eighths at 90", 90.0, 3, 8, "" },
    };
    for (const auto& c : cases)
    {
        const auto read = parse (cubaseProject (ProjectWriter().arrangement ({}, c.bpm, c.numerator, c.denominator, 1)));
        if (*c.error != '\0')
        {
            // The message starts with a position that depends on the built file, so only its
            // ending is searched for. A refused record fails the whole read, so there is no
            // archive to check.
            EXPECT_NE (read.error.find (c.error), std::string::npos) << c.what << ": " << read.error;
            continue;
        }
        ASSERT_EQ (read.error, "") << c.what;
        const auto& archive = *read.archive;
        ASSERT_EQ (archive.tempoEvents.size(), 1u) << c.what;
        // Turning seconds back into beats per minute can leave a rounding error, so this gets a
        // tolerance. The fixed tempo below is compared exactly, as 90 and 120 fit a float without
        // loss.
        EXPECT_NEAR (60.0 / archive.tempoEvents[0].beatSeconds, c.bpm, 1e-3) << c.what;
        EXPECT_EQ (archive.fixedTempo, (float) c.bpm) << c.what;
        EXPECT_EQ (archive.tempoMode, 1) << c.what;
        ASSERT_EQ (archive.signatureEvents.size(), 1u) << c.what;
        EXPECT_EQ (archive.signatureEvents[0].numerator, c.numerator) << c.what;
        EXPECT_EQ (archive.signatureEvents[0].denominator, c.denominator) << c.what;
    }
}

TEST (CubaseVersionRules, layoutMixerValuesBusKeysAndBusesByWorkstationAndVersion)
{
    struct Case
    {
        const char* application;
        std::optional<std::string> version;
        bool newLayout, volume, pan, busKeys, buses;
    };
    // Each flag stands for a rule with its own range of versions. Nuendo 12.0.70 has volume but no
    // pan, and 17.0.0 keeps the new layout but loses the mixer values, so one rule can't be
    // derived from another. "Cubase Pro" is accepted, but "Steinberg Nuendo" is not, and without a
    // version no rule applies.
    const Case cases[] = {
        { "Cubase Pro", "13.0.20", true, true, true, true, true },
        { "Cubase", "8.5.30", false, false, false, false, false },
        { "Nuendo", "12.0.70", false, true, false, false, false },
        { "Nuendo", "15.0.10", true, true, true, false, false },
        { "Cubase", "17.0.0", true, false, false, false, false },
        { "Nuendo", "17.0.0", true, false, false, false, false },
        { "Steinberg Nuendo", "13.0.0", false, false, false, false, false },
        { "Cubase", std::nullopt, false, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        CubaseArchive archive;
        archive.application = c.application;
        archive.version = c.version;
        CubaseTrack track;
        // Every value is set beforehand, so one that is missing afterwards was cleared by a rule.
        // The keys 7, 8 and 9 differ, which keeps the uniqueness rule from removing the bus.
        track.volume = 0.5;
        track.pan = 0.25;
        track.busUid = 7;
        track.outputBusUid = 8;
        archive.tracks.push_back (track);
        CubaseBus bus;
        bus.busUid = 9;
        archive.buses.push_back (bus);
        const auto what = std::string (c.application) + " " + c.version.value_or ("(none)");
        EXPECT_EQ (usesNewPluginLayout (archive), c.newLayout) << what;
        applyTrackMixerRule (archive);
        applyBusRules (archive, nullptr, 0);
        EXPECT_EQ (archive.tracks[0].volume.has_value(), c.volume) << what;
        EXPECT_EQ (archive.tracks[0].pan.has_value(), c.pan) << what;
        EXPECT_EQ (archive.tracks[0].busUid.has_value(), c.busKeys) << what;
        EXPECT_EQ (archive.tracks[0].outputBusUid.has_value(), c.busKeys) << what;
        EXPECT_EQ (archive.buses.size(), c.buses ? 1u : 0u) << what;
    }

    // Buses whose key is not unique among the buses and the tracks are removed.
    CubaseArchive archive;
    archive.application = "Cubase";
    archive.version = "12.0.0";
    CubaseTrack track;
    track.busUid = 1;
    archive.tracks.push_back (track);
    // Key 1 is also the track's, and 2 occurs twice, so both of those buses go as well; 3 alone is
    // unique. The key doubles as the name to identify the survivor.
    for (const std::uint64_t key : { 1, 2, 2, 3 })
    {
        CubaseBus bus;
        bus.name = std::to_string (key);
        bus.busUid = key;
        archive.buses.push_back (bus);
    }
    applyBusRules (archive, nullptr, 0);
    ASSERT_EQ (archive.buses.size(), 1u);
    EXPECT_EQ (archive.buses[0].name, "3");
}

namespace drums
{
/** An FAttributes object, its class defined with the marker given (all bits set, or one less). */
void attributes (ArchiveWriter& a, const Bytes& tree, bool markerLessOne = false)
{
    if (! markerLessOne)
    {
        a.object ("FAttributes", [&] { a.raw (tree); });
        return;
    }
    // The object is written out by hand here: marker, class name, a two-byte number, the size of
    // the tree as one word, then the tree. The size has to match the bytes that follow.
    a.word (a.allOnes() - 1);
    a.text ("FAttributes");
    a.number (0, 2);
    a.word (tree.size());
    a.raw (tree);
}

std::int64_t countOf (const CubaseArchive& archive, const char* code)
{
    // A code that never occurred has no entry, so it is looked up with find and taken as 0; at
    // would throw.
    const auto found = archive.counts.find (code);
    return found == archive.counts.end() ? 0 : found->second;
}
} // namespace drums

TEST (CubaseDrumTracks, patternsAreHandedOnOnlyWithTheTracksAttributes)
{
    const auto pattern = ValueTree().integer ("Length", 1920).list ("Notes", ValueTree().integer ("Pitch", 36)).bytes();
    // Four zero bytes after a complete tree: the values are still readable, but the pattern has
    // bytes left over and must not be handed on.
    auto longer = pattern;
    longer.insert (longer.end(), 4, 0);
    const auto settings = ValueTree().text ("Map", "GM Map").integer ("Quantize", 120).bytes();
    // The returned function runs only when the track is written, after this call has ended. The
    // flag is therefore captured by value, while settings lives to the end of the test and may be
    // captured by reference.
    const auto withAttributes = [&] (bool markerLessOne)
    { return [&settings, markerLessOne] (ArchiveWriter& a) { drums::attributes (a, settings, markerLessOne); }; };
    // A sampler track has one more object and four bytes after its attributes. With a last byte of
    // 1 that ending isn't accepted, and the patterns are not handed on although the attributes are
    // there.
    const auto sampler = [&] (std::uint8_t lastByte)
    {
        return [&settings, lastByte] (ArchiveWriter& a)
        {
            drums::attributes (a, settings);
            a.object ("SamplerTrackListNode", [&] { a.number (0, 4); });
            a.raw ({ 0, 0, 0, lastByte });
        };
    };

    struct Case
    {
        const char* what;
        const char* trackClass;
        std::vector<Bytes> patterns;
        std::function<void (ArchiveWriter&)> tail;
        // The converter takes no pattern yet: a pattern it was given counts as "ungelesen".
        std::int64_t handedOn;
        // Together with handedOn this gives the number of patterns in the case, so none may vanish
        // uncounted.
        std::int64_t notRead;
    };
    // Without accepted attributes even well-formed patterns count as not read, as the third case
    // shows with 0 and 2. With them each pattern is judged alone: the longer one is refused and
    // its neighbour still goes through.
    const Case cases[] = {
        { "two patterns and the attributes", "MMidiTrackEvent", { pattern, pattern }, withAttributes (false), 2, 0 },
        { "a pattern longer than its values", "MDrumTrackEvent", { pattern, longer }, withAttributes (false), 1, 1 },
        { "no attributes at the end", "MInstrumentTrackEvent", { pattern, pattern }, {}, 0, 2 },
        { "a class defined with the other marker", "MMidiTrackEvent", { pattern }, withAttributes (true), 1, 0 },
        { "a sampler track closed by zeros", "MSamplerTrackEvent", { pattern }, sampler (0), 1, 0 },
        { "a sampler track not closed by zeros", "MSamplerTrackEvent", { pattern, pattern }, sampler (1), 0, 2 },
        { "a broken tree", "MMidiTrackEvent", { Bytes { 0, 0, 0, 9 } }, withAttributes (false), 0, 1 },
        { "no patterns", "MMidiTrackEvent", {}, withAttributes (false), 0, 0 },
    };
    for (const auto& c : cases)
    {
        TrackPlan track { c.trackClass, "Drums", { PartPlan { "p", 0, 960, { { 0, 480, 36, 100, 9 } } } } };
        track.patterns = c.patterns;
        track.tail = c.tail;
        const auto read = parse (cubaseProject (ProjectWriter().arrangement ({ track })));
        ASSERT_EQ (read.error, "") << c.what;
        const auto& archive = *read.archive;
        ASSERT_EQ (archive.tracks.size(), 1u) << c.what;
        // Whatever becomes of the patterns, the track and its ordinary MIDI part must be read.
        EXPECT_EQ (archive.tracks[0].parts.size(), 1u) << c.what;
        EXPECT_EQ (drums::countOf (archive, "cubase_drumspur_ungelesen"), c.handedOn) << c.what;
        EXPECT_EQ (drums::countOf (archive, "cubase_drumspur_nicht_gelesen"), c.notRead) << c.what;
        // A refused pattern is counted under one code only and must not appear as one with invalid
        // notes too.
        EXPECT_EQ (drums::countOf (archive, "cubase_drumspur_noten_ungueltig"), 0) << c.what;
    }
}

} // namespace
} // namespace sarnik
