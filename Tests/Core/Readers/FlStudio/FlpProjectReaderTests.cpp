// The FL project reader over built streams: what a whole project gives, the
// version it needs, and each damage it reports as a finding instead of
// failing (channel numbers, lists out of place or of the wrong size, notes on
// channels that do not exist, marker kinds, undecodable texts, the old metre).

#include "Core/Readers/FlStudio/FlpProjectReader.h"

#include "Core/Readers/FlStudio/FlpTestStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace sarnik
{
namespace
{
using namespace fltest;

struct Read
{
    Bytes bytes;
    FlpProject project;
    std::vector<ImportFinding> findings;
    std::string error;

    /** The detail and count of the only finding with the code, or "none". */
    std::string finding (const std::string& code) const
    {
        // Findings that share the code are joined in their order with " | ", as in "Art 12: 2
        // Marker #2 | Art 13: 1 Marker #1". A finding without a count shows as #-1.
        std::string found = "none";
        for (const auto& f : findings)
            if (f.code == code)
                found =
                    (found == "none" ? "" : found + " | ") + f.detail + " #" + std::to_string (f.count.value_or (-1));
        return found;
    }
};

// The resolution goes into the file itself, because the reader derives lengths and places from it:
// at 96 ticks per quarter a step lasts 24 ticks. The result owns the bytes, so they live as long
// as the project read from them.
Read readProject (const FlpStream& stream, std::uint16_t ppq = 96)
{
    Read read;
    read.bytes = stream.file (ppq);
    const auto events = readFlpEventStream (read.bytes.data(), read.bytes.size());
    EXPECT_TRUE (events.events.has_value()) << events.error;
    if (events.events.has_value())
        read.error =
            FlpProjectReader (*events.events, read.bytes.data(), read.bytes.size(), read.project, read.findings);
    return read;
}

TEST (FlpProjectReader, aWholeProjectGivesItsChannelsPatternsPlaylistAndMarkers)
{
    FlpStream stream;
    // The tempo is stored in thousandths, so 140000 becomes "140". The 2 in 0x12 reads as
    // denominator 8 in this version, not as 2.
    stream.version ("20.8.4.2576").dword (0x9C, 140000).byte (0x11, 3).byte (0x12, 2);
    stream.word (0x40, 0).byte (0x15, 0).text16 (0xC9, u"").text16 (0xCB, u"Kick").text16 (0xC4, u"C:\\kick.wav");
    // For a channel the first name holds: "Other" must not replace "Lead". Patterns do the
    // opposite and take their last name.
    stream.word (0x40, 1).byte (0x15, 2).text16 (0xC9, u"3x Osc").text16 (0xCB, u"Lead").text16 (0xCB, u"Other");
    // In these note rows the third value is the channel, the fifth the key and the last the
    // release velocity.
    stream.word (0x41, 7).text16 (0xC1, u"Intro").data (0xE0, noteList ({{0, 0x4000, 1, 96, 64, 90, 60}}));
    Bytes curves;
    appendCurvePoint (curves, 0, 4, 0, 1, 0, 100);
    stream.data (0xDF, curves);
    // Pattern 3 opens between the two parts of pattern 7. The patterns keep the order in which
    // they first appear, so 7 stays ahead of 3.
    stream.word (0x41, 3).data (0xE0, noteList ({{48, 0x4000, 0, 48, 36, 127, 0}}));
    stream.word (0x41, 7).data (0xE0, noteList ({{96, 0x4000, 0, 24, 38, 100, 0}})).text16 (0xC1, u"Later");
    PlaylistItem placed;
    // An index from 0x5000 up names a pattern, here 0x5007 - 0x5000 = 7; the small index 1 of the
    // next item names a channel and makes it a clip.
    placed.index = 0x5007;
    placed.position = 384;
    PlaylistItem audio;
    audio.index = 1;
    stream.data (0xE9, playlist ({placed, audio}));
    // Each 0x94 opens a marker at its position, and a 0xCD after it gives the name. The markers
    // stay in file order, not sorted by position.
    stream.dword (0x94, 192).text16 (0xCD, u"Verse").dword (0x94, 0).text16 (0xCD, u"Start");
    // A marker that gets no name is still kept, with an empty one.
    stream.dword (0x94, 384);

    const auto read = readProject (stream);
    ASSERT_EQ (read.error, "");
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE (read.findings.empty()) << read.findings.front().code;
    const auto& project = read.project;
    EXPECT_EQ (project.tempoText, "140");
    EXPECT_EQ (project.numerator, 3);
    EXPECT_EQ (project.denominator, 8);

    ASSERT_EQ (project.channels.size(), 2u);
    EXPECT_EQ (project.channels[0].name, "Kick");
    EXPECT_EQ (project.channels[0].sampleFile, "C:\\kick.wav");
    EXPECT_EQ (project.channels[0].pluginName, "");
    EXPECT_EQ (project.channels[0].type, 0);
    EXPECT_EQ (project.channels[1].name, "Lead");
    EXPECT_EQ (project.channels[1].pluginName, "3x Osc");
    EXPECT_EQ (project.channels[1].index, 1);

    // Pattern 7 opened twice: one pattern, its first name, the notes of both places.
    ASSERT_EQ (project.patterns.size(), 2u);
    EXPECT_EQ (project.patterns[0].number, 7);
    // Each opening of a pattern may name it; the last one does.
    EXPECT_EQ (project.patterns[0].name, "Later");
    ASSERT_EQ (project.patterns[0].notes.size(), 2u);
    EXPECT_EQ (project.patterns[0].notes[0].key, 64);
    EXPECT_EQ (project.patterns[0].notes[0].releaseVelocity, 60);
    EXPECT_EQ (project.patterns[0].notes[1].key, 38);
    EXPECT_EQ (project.patterns[0].curvePoints.size(), 1u);
    EXPECT_EQ (project.patterns[1].number, 3);

    ASSERT_EQ (project.patternItems.size(), 1u);
    EXPECT_EQ (project.patternItems[0].pattern, 7);
    EXPECT_EQ (project.patternItems[0].position, 384u);
    ASSERT_EQ (project.clipItems.size(), 1u);
    EXPECT_EQ (project.clipItems[0].channel, 1);

    ASSERT_EQ (project.markers.size(), 3u);
    EXPECT_EQ (project.markers[0].name, "Verse");
    EXPECT_EQ (project.markers[0].position, 192u);
    EXPECT_EQ (project.markers[1].name, "Start");
    EXPECT_EQ (project.markers[2].name, "");
    EXPECT_FALSE (project.earlySamplers);
}

TEST (FlpProjectReader, aFileWithoutAUsableVersionOrWithEventsOutsideItsBytesFails)
{
    // A version must be digits and dots from its start to its end: trailing words and a leading
    // dot are both refused.
    for (const auto* text : {"", "20.8 beta", ".5"})
    {
        FlpStream stream;
        // An empty text writes no version event at all, which must give the same error as a
        // version that cannot be read.
        if (*text != '\0')
            stream.version (text);
        stream.word (0x40, 0);
        EXPECT_EQ (readProject (stream).error,
                   "die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen unbekannt")
            << text;
    }

    FlpStream stream;
    // The 48 zero bytes are the payload of the last event, so they reach up to the end of the
    // file.
    stream.version ("20.0").data (0xE0, Bytes (48, 0));
    const auto bytes = stream.file();
    const auto events = readFlpEventStream (bytes.data(), bytes.size());
    ASSERT_TRUE (events.events.has_value());
    FlpProject project;
    std::vector<ImportFinding> findings;
    // The events were split over the full size, but the reader is told one byte less. The last
    // byte of 0xE0 then lies outside, and the reader has to notice this before it reads the
    // payload.
    EXPECT_EQ (FlpProjectReader (*events.events, bytes.data(), bytes.size() - 1, project, findings),
               "Ereignis 0xe0 zeigt hinter die uebergebenen Bytes");
}

TEST (FlpProjectReader, aProjectOfMorePartsThanTheElementBudgetIsRefusedWhileItIsRead)
{
    // Three bytes per channel event: a file of a few megabytes that would
    // otherwise claim gigabytes before the document's budget refuses it.
    const auto budget = ImportBudget{}.elements;
    const auto read = readProject (manyChannels (budget + 1));
    EXPECT_EQ (read.error, "Zu viele Elemente: mehr als " + std::to_string (budget));
    // The reader stops at the first part too many, so at most one channel beyond the budget was
    // ever made.
    EXPECT_LE (read.project.channels.size(), budget + 1);

    // Within the budget, parts of every kind count together.
    FlpStream mixed;
    // This makes five parts: one channel, one pattern, two markers and, from the next line, one
    // playlist item.
    mixed.version ("20.0.5.91").word (0x40, 0).word (0x41, 1).dword (0x94, 0).dword (0x94, 96);
    mixed.data (0xE9, playlist ({PlaylistItem{}}));
    Read small;
    small.bytes = mixed.file();
    const auto events = readFlpEventStream (small.bytes.data(), small.bytes.size());
    ASSERT_TRUE (events.events.has_value());
    // The limit itself is still allowed: five parts pass a limit of 5 and fail a limit of 4.
    for (const auto& [limit, error] : {std::pair<std::size_t, std::string>{5, ""}, {4, "Zu viele Elemente: mehr als 4"}})
    {
        FlpProject project;
        std::vector<ImportFinding> findings;
        // The last argument replaces the default budget. The events are shared by both rounds, but
        // project and findings start empty each time.
        EXPECT_EQ (FlpProjectReader (*events.events, small.bytes.data(), small.bytes.size(), project, findings, limit),
                   error)
            << limit;
    }
}

TEST (FlpProjectReader, damageThatCanBeLeftOutIsReportedOncePerReason)
{
    // One default note, that is one whole record of 24 bytes, so that only its place in the stream
    // can be wrong.
    const auto notes24 = noteList ({{}});
    const struct
    {
        const char* name;
        // Adds the damage after the version event. A 0x40 closes the open pattern, which is why
        // notes after it count as standing before the first pattern, and a curve list can fail by
        // its place or by its size but is reported under one code.
        std::function<void (FlpStream&)> build;
        // The expected text for each code, in the form that finding() gives. In the channel cases
        // the numbers 0, 2, 3 stand at the places 0, 1, 2, so two of three differ; with 0, 2, 0
        // one number repeats, and the places hold instead.
        std::map<std::string, std::string> findings;
    } cases[] = {
        {"channel numbers out of order",
         [] (FlpStream& s) { s.word (0x40, 0).byte (0x15, 0).word (0x40, 2).word (0x40, 3); },
         {{"kanalnummern_nicht_fortlaufend",
           "2 von 3 Kanaelen tragen nicht ihre eigene Nummer; Noten und Clips folgen der Nummer #2"}}},
        {"channel numbers out of order, one twice",
         [] (FlpStream& s) { s.word (0x40, 0).byte (0x15, 0).word (0x40, 2).word (0x40, 0); },
         {{"kanalnummern_nicht_fortlaufend",
           "2 von 3 Kanaelen tragen nicht ihre eigene Nummer; die Reihenfolge gilt, der Wert nicht #2"}}},
        {"notes before the first pattern",
         [&] (FlpStream& s) { s.data (0xE0, notes24).data (0xDF, Bytes (12, 0)); },
         {{"noten_ohne_muster", "1 Notenlisten vor dem ersten Muster #1"},
          {"fl_kurvenliste_nicht_lesbar", "1 Kurvenlisten vor dem ersten Muster oder kein Vielfaches von 12 Byte #1"}}},
        {"notes after a channel that follows the pattern",
         [&] (FlpStream& s) { s.word (0x41, 1).word (0x40, 0).data (0xE0, notes24).data (0xDF, Bytes (13, 0)); },
         {{"noten_ohne_muster", "1 Notenlisten vor dem ersten Muster #1"},
          {"fl_kurvenliste_nicht_lesbar", "1 Kurvenlisten vor dem ersten Muster oder kein Vielfaches von 12 Byte #1"}}},
        {"crooked lists",
         [] (FlpStream& s) { s.word (0x41, 1).data (0xE0, Bytes (25, 0)).data (0xE9, Bytes (33, 0)); },
         {{"notenliste_krumm", "1 Listen sind kein Vielfaches von 24 Byte #1"},
          {"playlist_krumm", "1 Listen sind kein Vielfaches von 32 Byte #1"}}},
        {"notes on a channel the file never makes",
         [] (FlpStream& s)
         {
             // Makes the channels 0 to 4, so a note on 4 is the highest that still finds its
             // channel.
             for (std::uint16_t c = 0; c < 5; ++c)
                 s.word (0x40, c);
             // Channels 7 and 9 do not exist, which makes two lost notes. The flags 0x4010 are
             // 16400 in decimal, and they are reported even though that note is one of the lost
             // ones.
             s.word (0x41, 1).data (0xE0, noteList ({{0, 0x4000, 7}, {0, 0x4000, 4}, {0, 0x4010, 9}}));
         },
         {{"note_ohne_kanal", "2 Noten nennen einen Kanal, den die Datei nie anlegt; das Projekt hat 5 Kanaele. "
                              "Ohne Instrument gibt es im Zielformat keinen Platz fuer sie. #2"},
          {"note_unbekannte_flags", "16400: 1 Noten #1"}}},
        {"marker kinds",
         [] (FlpStream& s)
         {
             // The top byte of the position is the marker's kind: 0x0C is 12 and 0x0D is 13. Equal
             // kinds are counted together even when another kind stands between them, so the later
             // 0x0C000020 makes two of kind 12.
             s.dword (0x94, 0x0C000000).text16 (0xCD, u"Loop").dword (0x94, 0x0D000010);
             s.dword (0x94, 0x0C000020);
         },
         {{"fl_markerart_unbekannt", "Art 12: 2 Marker #2 | Art 13: 1 Marker #1"}}},
        {"texts that cannot be read",
         [] (FlpStream& s) {
             // The bytes are the letter A and a tab in UTF-16, and the tab makes the text
             // unreadable. The channel name and the sample path hold the same bytes, so they share
             // one finding with the count 2.
             s.word (0x40, 0).data (0xCB, {0x41, 0x00, 0x09, 0x00}).data (0xC4, {0x41, 0x00, 0x09, 0x00});
         },
         {{"name_kodierung_unbekannt", "Bytes 41000900: 2 mal #2"}}},
        {"numerator zero",
         [] (FlpStream& s) { s.byte (0x11, 0).byte (0x11, 3).byte (0x11, 5); },
         {{"taktart_zaehler_unplausibel", "Wert 0 #1"}}},
        {"old playlist form",
         [] (FlpStream& s)
         {
             PlaylistItem odd;
             // The base 0x1234 is 4660 in decimal, the number that the finding names.
             odd.base = 0x1234;
             s.data (0xE9, playlist ({odd, odd}));
         },
         {{"playlist_eintrag_nicht_uebernommen", "alte Form, Sockel 4660: 2 Eintraege #2"}}},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576");
        test.build (stream);
        const auto read = readProject (stream);
        ASSERT_EQ (read.error, "") << test.name;
        // Counts the findings behind the expected texts: one per code, plus one for each "|" that
        // finding() puts between joined ones. Comparing the total makes a case fail when the
        // reader also reports something the table does not list.
        std::size_t expectedCount = 0;
        for (const auto& [code, expected] : test.findings)
        {
            EXPECT_EQ (read.finding (code), expected) << test.name;
            expectedCount += 1 + (std::size_t)std::count (expected.begin(), expected.end(), '|');
        }
        EXPECT_EQ (read.findings.size(), expectedCount) << test.name;
    }
}

TEST (FlpProjectReader, stepSequencerNotesOfLengthZeroLastOneStep)
{
    // FL stores a note entered in the step sequencer with length 0; the
    // piano roll shows it a sixteenth long. A drawn note keeps its length.
    const struct
    {
        // A step is a quarter of ppq: 96 gives 24 and 960 gives 240. For 2 the division gives 0,
        // so the length is raised to 1 and the note does not vanish.
        std::uint16_t ppq;
        std::vector<std::uint32_t> stored;
        std::vector<std::uint32_t> read;
    } cases[] = {
        {96, {0, 0, 24, 0}, {24, 24, 24, 24}},
        {960, {0, 480}, {240, 480}},
        {2, {0}, {1}},
    };
    for (const auto& test : cases)
    {
        std::vector<NoteRecord> notes;
        for (std::size_t i = 0; i < test.stored.size(); ++i)
        {
            NoteRecord note;
            // Places the notes one quarter apart, so that no two start together.
            note.position = (std::uint32_t)i * test.ppq;
            note.length = test.stored[i];
            notes.push_back (note);
        }
        FlpStream stream;
        stream.version ("20.8.4.2576").word (0x40, 0).byte (0x15, 0).word (0x41, 1).data (0xE0, noteList (notes));
        const auto read = readProject (stream, test.ppq);
        ASSERT_EQ (read.error, "") << test.ppq;
        std::vector<std::uint32_t> lengths;
        // at() throws when the pattern is missing, which fails the test instead of reading past
        // the end.
        for (const auto& note : read.project.patterns.at (0).notes)
            lengths.push_back (note.length);
        EXPECT_EQ (lengths, test.read) << test.ppq;
    }
}

TEST (FlpProjectReader, timeSignatureMarkersKeepTheirPlaceAndName)
{
    // FL sets bit 27 of a marker's position for a time-signature marker and
    // follows it with its numerator (0x21), denominator (0x22) and name.
    FlpStream stream;
    stream.version ("20.8.4.2576");
    stream.dword (0x94, 0).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"Intro");
    // Bit 27 is taken off again, which leaves 1536 as the position. Such a marker is a known kind
    // and must not be reported.
    stream.dword (0x94, 0x08000000 | 1536).byte (0x21, 3).byte (0x22, 4).text16 (0xCD, u"3/4");
    // 0x0C sets another bit beside bit 27, which makes kind 12: the marker keeps its place and
    // name but is reported.
    stream.dword (0x94, 0x0C000000).text16 (0xCD, u"Other kind");
    // The largest position that fits into the lower 24 bits, without a name. It must come through
    // whole as 0xFFFFFF.
    stream.dword (0x94, 0x08FFFFFF).byte (0x21, 6).byte (0x22, 8);
    const auto read = readProject (stream);
    ASSERT_EQ (read.error, "");
    const struct
    {
        std::uint32_t position;
        const char* name;
    } expected[] = {{0, "Intro"}, {1536, "3/4"}, {0, "Other kind"}, {0xFFFFFF, ""}};
    // The sizes must agree before the loop reads both lists with the same index.
    ASSERT_EQ (read.project.markers.size(), std::size (expected));
    for (std::size_t i = 0; i < std::size (expected); ++i)
    {
        EXPECT_EQ (read.project.markers[i].position, expected[i].position) << i;
        EXPECT_EQ (read.project.markers[i].name, expected[i].name) << i;
    }
    EXPECT_EQ (read.finding ("fl_markerart_unbekannt"), "Art 12: 1 Marker #1");
}

TEST (FlpProjectReader, aPatternsMarkersBelongToNoArrangement)
{
    // FL 20 keeps a pattern's time markers after its 0x41, before the first
    // arrangement; only the current arrangement's markers are the song's.
    const struct
    {
        const char* name;
        // The number written into 0x64, which names the arrangement that was open at saving.
        std::uint16_t current;
        std::vector<std::string> markers;
    } cases[] = {
        {"the current arrangement has none", 1, {}},
        {"the current arrangement has its own", 0, {"Intro"}},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576").word (0x41, 1).data (0xE0, noteList ({{}}));
        // These two markers follow pattern 1 while no arrangement is open yet. They must not serve
        // as a substitute when the current arrangement has no markers.
        stream.dword (0x94, 0x08000000).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"4/4");
        stream.dword (0x94, 0x08000000 | 384).byte (0x21, 4).byte (0x22, 4).text16 (0xCD, u"4/4");
        stream.word (0x63, 0).text16 (0xF1, u"Arrangement").dword (0x94, 0).text16 (0xCD, u"Intro");
        // Arrangement 1 has a name but no markers, so choosing it must give an empty list and not
        // the "Intro" of arrangement 0.
        stream.word (0x63, 1).text16 (0xF1, u"Empty").word (0x64, test.current);
        const auto read = readProject (stream);
        ASSERT_EQ (read.error, "") << test.name;
        std::vector<std::string> names;
        for (const auto& marker : read.project.markers)
            names.push_back (marker.name);
        EXPECT_EQ (names, test.markers) << test.name;
    }
}

/** The data of one playlist track (event 0xEE): its number from 1 at the
    top, colour, icon and the byte that is 0 when the track is muted. */
Bytes playlistTrack (std::uint32_t number, bool enabled)
{
    Bytes data;
    putLe (data, number, 4);
    putLe (data, 0x565148, 4);
    putLe (data, 0, 4);
    // This is byte 12, after three fields of 4 bytes; the rest up to 62 bytes stays zero.
    data.push_back (enabled ? 1 : 0);
    data.resize (62, 0);
    return data;
}

TEST (FlpProjectReader, itemsOnMutedPlaylistTracksAreMuted)
{
    const struct
    {
        const char* name;
        const char* version;
        /** The arrangement whose tracks are muted; the items are in arrangement 0. */
        int mutingArrangement;
        // In the order top, second, clip, unplaced. The reader sorts clips into a list of their
        // own, so the clip's value is number 2 here, while the unplaced item is number 3 here but
        // number 2 among the pattern items.
        std::vector<bool> muted;
    } cases[] = {
        {"FL 20 mutes tracks 2 and 3", "20.0.5.91", 0, {false, true, true, false}},
        {"FL 21 with its 60-byte items", "21.2.3.4004", 0, {false, true, true, false}},
        {"another arrangement's muted tracks", "20.8.4.2576", 1, {false, false, false, false}},
    };
    for (const auto& test : cases)
    {
        // rfind with position 0 tests only the start of the text: versions beginning with 21 have
        // items of 60 bytes, the others here 32.
        const std::size_t size = std::string (test.version).rfind ("21", 0) == 0 ? 60 : 32;
        PlaylistItem top, second, clip, unplaced;
        // Items count their track from the bottom, track events from the top, and both together
        // make 500: 499 is track 1, 498 is track 2 and 497 is track 3.
        top.trackFromBottom = 499;
        second.trackFromBottom = 498;
        second.index = 0x5001;
        clip.trackFromBottom = 497;
        // An index below 0x5000, so this item is a clip of channel 0.
        clip.index = 0;
        clip.startOffset = 0.0f;
        clip.endOffset = 1000.0f;
        unplaced.index = 0x5002;
        FlpStream stream;
        stream.version (test.version).dword (0x9C, 120000).word (0x40, 0).byte (0x15, 4);
        for (int arrangement = 0; arrangement < 2; ++arrangement)
        {
            stream.word (0x63, (std::uint16_t)arrangement);
            // The items stand before the track events that mute them, so the reader can settle
            // their muting only once the tracks are known.
            if (arrangement == 0)
                stream.data (0xE9, playlist ({top, second, clip, unplaced}, size));
            for (std::uint32_t track = 1; track <= 4; ++track)
                stream.data (0xEE, playlistTrack (track, arrangement != test.mutingArrangement || track == 1 ||
                                                             track == 4));
        }
        // Arrangement 0 stays the chosen one in every case; in the last case the muted tracks
        // belong to arrangement 1 and must not touch its items.
        stream.word (0x64, 0);
        const auto read = readProject (stream);
        ASSERT_EQ (read.error, "") << test.name;
        ASSERT_EQ (read.project.patternItems.size(), 3u) << test.name;
        ASSERT_EQ (read.project.clipItems.size(), 1u) << test.name;
        EXPECT_EQ (read.project.patternItems[0].muted, test.muted[0]) << test.name;
        EXPECT_EQ (read.project.patternItems[1].muted, test.muted[1]) << test.name;
        EXPECT_EQ (read.project.clipItems[0].muted, test.muted[2]) << test.name;
        // Bytes 12-13 of 0: the bottom track (500), which is not muted.
        EXPECT_EQ (read.project.patternItems[2].muted, test.muted[3]) << test.name;
    }
}

TEST (FlpProjectReader, channelsWhoseNumbersAreOutOfOrderKeepTheirOrderAndTheirTypesUnlessANumberRepeats)
{
    // A deleted channel leaves a gap: each number still names one channel,
    // and each channel's type stands in its own block.
    const struct
    {
        const char* name;
        // The number of the second channel; the third is always 3. After 0 and 2 every number is
        // still unique, while a second 0 leaves no type that can be tied to a channel.
        std::uint16_t second;
        // In the gap case the third channel has no type because its block holds no 0x15. In the
        // other case even the types that were written are dropped.
        std::vector<std::optional<std::int32_t>> types;
    } cases[] = {
        {"a gap", 2, {0, 4, std::nullopt}},
        {"a number twice", 0, {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("20.8.4.2576").word (0x40, 0).byte (0x15, 0).word (0x40, test.second).byte (0x15, 4);
        stream.word (0x40, 3);
        const auto read = readProject (stream);
        ASSERT_EQ (read.project.channels.size(), 3u) << test.name;
        for (std::int32_t i = 0; i < 3; ++i)
        {
            // The index is the channel's place in the file, whatever number it carries.
            EXPECT_EQ (read.project.channels[(std::size_t)i].index, i) << test.name;
            EXPECT_EQ (read.project.channels[(std::size_t)i].type, test.types[(std::size_t)i]) << test.name << " " << i;
        }
        // Both cases have two channels off their place: 2 and 3 in the first, the repeated 0 and
        // the 3 in the second.
        EXPECT_EQ (read.finding ("kanalnummern_nicht_fortlaufend").substr (0, 2), "2 ") << test.name;
    }
}

TEST (FlpProjectReader, notesAndClipsFindTheirChannelByItsNumberOnceChannelsWereMovedOrDeleted)
{
    const struct
    {
        const char* name;
        // The numbers in file order. A reference is looked up among them and becomes the place
        // found: with {0, 2, 1}, number 1 is at place 2 and number 2 at place 1.
        std::vector<std::uint16_t> numbers;
        /** The channels of the notes (on the numbers 1, 2 and 5 in the file), and of the
            clip and the automation link (both on 2). */
        std::vector<std::int32_t> noteChannels;
        std::int32_t clipChannel;
    } cases[] = {
        {"in order", {0, 1, 2}, {1, 2}, 2},
        // The second channel was moved to the end: its notes stay with it.
        {"moved", {0, 2, 1}, {2, 1}, 1},
        // Channels 1, 3 and 4 were deleted: the others keep their numbers.
        {"deleted", {0, 2, 5}, {1, 2}, 1},
        // A number twice means nothing: the place stands.
        {"twice", {0, 0, 2}, {1, 2}, 2},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        stream.version ("21.2.3.4004");
        for (const auto number : test.numbers)
            stream.word (0x40, number);
        // In each case exactly one of the three notes finds no channel: number 5 in most of them,
        // number 1 where the channels are 0, 2 and 5.
        stream.word (0x41, 1).data (0xE0, noteList ({{0, 0x4000, 1}, {0, 0x4000, 2}, {0, 0x4000, 5}}));
        PlaylistItem clip;
        clip.index = 2;
        stream.data (0xE9, playlist ({clip}, 60));
        // An automation link: the moved parameter's target at bytes 10-11.
        Bytes link (20, 0);
        // Only the low byte of the target is set; the zero bytes before it mark a link to a
        // channel and not to an insert.
        link[10] = 2;
        stream.data (0xE3, link);
        const auto read = readProject (stream);
        ASSERT_EQ (read.error, "") << test.name;
        // Links follow the same lookup as clips, so the expected channel is shared.
        EXPECT_EQ (read.project.automatedChannels, (std::vector<std::int32_t>{test.clipChannel})) << test.name;
        std::vector<std::int32_t> channels;
        for (const auto& note : read.project.patterns[0].notes)
            channels.push_back (note.channel);
        EXPECT_EQ (channels, test.noteChannels) << test.name;
        ASSERT_EQ (read.project.clipItems.size(), 1u) << test.name;
        EXPECT_EQ (read.project.clipItems[0].channel, test.clipChannel) << test.name;
        // The note on a number no channel carries goes, as before.
        EXPECT_EQ (read.finding ("note_ohne_kanal").substr (0, 8), "1 Noten ") << test.name;
    }
}

TEST (FlpProjectReader, oldVersionsNameChannelsWithEightBitTextsAndKeepTheirStepsAndMetre)
{
    FlpStream stream;
    stream.version ("11.4").byte (0x12, 2);
    // Before FL 12 the name comes from 0xC0 and the text in 0xCB is passed over. The single byte
    // 0xE9 has to come out as the two UTF-8 bytes C3 A9. The plugin name that follows the
    // channel's name is not taken.
    stream.word (0x40, 0).text8 (0xCB, "ignored").text8 (0xC0, "Caf\xE9").text8 (0xC9, "late plugin").word (0x40, 1);
    // The steps of the last channel, and one after the mixer has begun, without a channel.
    stream.word (0x41, 1).word (0x5B, 0x0100).word (0x5B, 0x0104).data (0xEC, {}).word (0x5B, 0x0108);
    const auto read = readProject (stream);
    ASSERT_EQ (read.error, "");
    EXPECT_EQ (read.project.channels[0].name, "Caf\xC3\xA9");
    EXPECT_EQ (read.project.channels[0].pluginName, "");
    // The same byte gave denominator 8 for FL 20.8, but in this version it could mean either, so
    // the reader reports the doubt.
    EXPECT_EQ (read.finding ("taktart_nenner_mehrdeutig"),
               "Wert 2 in FL 11.4 heisst entweder Nenner 2 oder Nenner 8 #1");
    ASSERT_EQ (read.project.patterns.size(), 1u);
    ASSERT_EQ (read.project.patterns[0].notes.size(), 2u);
    EXPECT_EQ (read.project.patterns[0].notes[1].channel, 1);
    // The low byte of 0x0104 is step 4, and at 96 ticks per quarter that is 4 * 24 = 96.
    EXPECT_EQ (read.project.patterns[0].notes[1].position, 96u);
    EXPECT_EQ (read.finding ("fl_schritte_nicht_gelesen"), "ohne Muster oder Kanal: 1 Schritte #1");

    // From FL 12 on steps are not kept; 0xCB names the channel.
    FlpStream newer;
    // The names have changed places: here 0xC0 is passed over and 0xCB counts. The pattern itself
    // still exists, only without notes from the step event.
    newer.version ("12.0").word (0x40, 0).text8 (0xC0, "x").text16 (0xCB, u"Named").word (0x41, 1).word (0x5B, 0x0100);
    const auto later = readProject (newer);
    EXPECT_EQ (later.project.channels[0].name, "Named");
    EXPECT_TRUE (later.project.stepEvents.empty());
    EXPECT_TRUE (later.project.patterns[0].notes.empty());

    FlpStream oldest;
    // In this version 0x11 is the length of a pattern in steps, so the 16 must not become a
    // numerator, and the denominator is left unset with it.
    oldest.version ("2.3").byte (0x11, 16).byte (0x12, 4).word (0x40, 0).word (0x40, 1);
    const auto two = readProject (oldest);
    EXPECT_TRUE (two.project.earlySamplers);
    EXPECT_FALSE (two.project.numerator.has_value());
    EXPECT_FALSE (two.project.denominator.has_value());
    EXPECT_EQ (two.finding ("fl_taktart_unbekannt"), "FL 2.3: 0x11 ist die Musterlaenge in Schritten #1");

    FlpStream typed;
    // Early samplers need both an old enough version and channels without a type: 2.5 fails the
    // first condition, and the 0x15 in the next stream fails the second.
    typed.version ("2.5").word (0x40, 0);
    EXPECT_FALSE (readProject (typed).project.earlySamplers);
    FlpStream withType;
    withType.version ("2.3").word (0x40, 0).byte (0x15, 0);
    EXPECT_FALSE (readProject (withType).project.earlySamplers);
}

TEST (FlpProjectReader, aPlaylistOfAnotherSizeThanTheTableIsReadWithTheFoundSize)
{
    PlaylistItem item;
    item.index = 0x5002;
    FlpStream stream;
    stream.version ("26.0.0.100").word (0x41, 2).data (0xE0, noteList ({{}}));
    // The table has no item size for this version, shown as "Tabelle 0". The reader then finds the
    // size from the items themselves: 160 bytes hold two of 80.
    stream.data (0xE9, playlist ({item, item}, 80));
    const auto read = readProject (stream);
    ASSERT_EQ (read.error, "");
    EXPECT_EQ (read.project.patternItems.size(), 2u);
    EXPECT_EQ (read.finding ("playlist_groesse_nach_signatur"),
               "FL 26.0.0.100: Tabelle 0, Signatur 80 Byte: 1 Listen #1");

    // A found size that is a multiple of the table's is read with the table's.
    FlpStream multiple;
    // The table gives 32 bytes for FL 20.0, and the 64 found are twice that, so the list is taken
    // as two items of 32 bytes.
    multiple.version ("20.0").data (0xE9, playlist ({item}, 64));
    const auto twice = readProject (multiple);
    EXPECT_EQ (twice.finding ("playlist_groesse_nach_signatur"), "none");
    // The second half holds only the padding of the one item written. The sum says that each half
    // ends up either as an item or as a finding, and none is lost silently.
    EXPECT_EQ (twice.project.patternItems.size() + twice.findings.size(), 2u);

    // Before FL 10 the size is never looked for.
    FlpStream old;
    old.version ("9.0").data (0xE9, playlist ({item}, 64));
    EXPECT_EQ (readProject (old).finding ("playlist_groesse_nach_signatur"), "none");

    FlpStream noSize;
    // Neither the table nor the ten zero bytes give a size. The list is then left out with a
    // finding, and nothing is divided by the size 0.
    noSize.version ("26.0").data (0xE9, Bytes (10, 0));
    EXPECT_EQ (readProject (noSize).finding ("playlist_eintrag_nicht_uebernommen"),
               "Satzgroesse 0 nicht belegt: 1 Eintraege #1");
}

} // namespace
} // namespace sarnik

namespace sarnik
{
namespace
{
using namespace fltest;

TEST (FlpProjectReader, onlyTheArrangementOpenAtSavingGivesThePlaylistAndMarkers)
{
    // Each arrangement: 0x63 with its number, its name, its playlist, its markers.
    const auto arrangements = [] (FlpStream& stream, bool withCurrent, std::uint16_t current)
    {
        // The two arrangements differ in everything checked below: the first has one item at its
        // default position, the second two items at 768, and each has a marker name of its own.
        PlaylistItem first;
        first.index = 0x5001;
        PlaylistItem second;
        second.index = 0x5001;
        second.position = 768;
        stream.version ("21.2.3.4004").word (0x41, 1).data (0xE0, noteList ({{}}));
        stream.word (0x40, 0);
        stream.word (0x63, 0).text16 (0xF1, u"Arrangement").data (0xE9, playlist ({first}, 60));
        stream.dword (0x94, 0).text16 (0xCD, u"Intro");
        stream.word (0x63, 1).text16 (0xF1, u"Radio edit").data (0xE9, playlist ({second, second}, 60));
        stream.dword (0x94, 384).text16 (0xCD, u"Drop");
        // Left out in one case, so that the reader has to choose without a 0x64.
        if (withCurrent)
            stream.word (0x64, current);
        // The mixer's first slot must not name the channel that was current before the arrangements.
        stream.data (0xEC, Bytes (12, 0)).text16 (0xC9, u"Fruity Limiter").text16 (0xCB, u"Limiter");
    };
    const struct
    {
        const char* name;
        bool withCurrent;
        // The value 7 belongs to no arrangement and must lead to the first one, just like a
        // missing 0x64.
        std::uint16_t current;
        std::size_t items;
        std::uint32_t position;
        const char* marker;
        // The text names the arrangement that was taken; the count after # is the number of those
        // left out.
        const char* finding;
    } cases[] = {
        {"current is the second", true, 1, 2, 768, "Drop", "1 weitere Arrangements; uebernommen ist nur Nummer 1 #1"},
        {"current is the first", true, 0, 1, 0, "Intro", "1 weitere Arrangements; uebernommen ist nur Nummer 0 #1"},
        {"no current: the first", false, 0, 1, 0, "Intro", "1 weitere Arrangements; uebernommen ist nur Nummer 0 #1"},
        {"current names none: the first", true, 7, 1, 0, "Intro",
         "1 weitere Arrangements; uebernommen ist nur Nummer 0 #1"},
    };
    for (const auto& test : cases)
    {
        FlpStream stream;
        arrangements (stream, test.withCurrent, test.current);
        const auto read = readProject (stream);
        ASSERT_EQ (read.error, "") << test.name;
        ASSERT_EQ (read.project.patternItems.size(), test.items) << test.name;
        EXPECT_EQ (read.project.patternItems[0].position, test.position) << test.name;
        ASSERT_EQ (read.project.markers.size(), 1u) << test.name;
        EXPECT_EQ (read.project.markers[0].name, test.marker) << test.name;
        EXPECT_EQ (read.finding ("fl_arrangements_nicht_uebernommen"), test.finding) << test.name;
        // Channel 0 was given no name, so any text here could only come from the mixer slot at the
        // end of the stream.
        EXPECT_EQ (read.project.channels[0].name, "") << test.name;
        EXPECT_EQ (read.project.channels[0].pluginName, "") << test.name;
    }

    // One arrangement, as every file of FL 20.0 to 20.7 holds: nothing is left out.
    FlpStream single;
    single.version ("20.0.5.91").word (0x63, 0).data (0xE9, playlist ({PlaylistItem{}}));
    // The marker belongs to the only arrangement and is kept, and with nothing left out there must
    // be no finding.
    single.dword (0x94, 96).word (0x64, 0);
    const auto one = readProject (single);
    EXPECT_EQ (one.project.patternItems.size(), 1u);
    EXPECT_EQ (one.project.markers.size(), 1u);
    EXPECT_EQ (one.finding ("fl_arrangements_nicht_uebernommen"), "none");

    // Without arrangements the mixer's first insert (0xEC) ends the last channel all the same.
    FlpStream mixer;
    // There is no 0x63 here that could close the channel, so 0xEC has to do it; otherwise the two
    // texts after it would become its plugin name and its name.
    mixer.version ("12.3").word (0x40, 0).text16 (0xC4, u"C:\\kick.wav").data (0xEC, Bytes (12, 0));
    mixer.text16 (0xC9, u"Fruity Limiter").text16 (0xCB, u"Limiter");
    const auto plain = readProject (mixer);
    EXPECT_EQ (plain.project.channels[0].name, "");
    EXPECT_EQ (plain.project.channels[0].pluginName, "");
}

} // namespace
} // namespace sarnik
