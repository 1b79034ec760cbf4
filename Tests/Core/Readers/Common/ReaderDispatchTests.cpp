// The scan dispatcher: every format's extension reaches its row, content tests
// split shared extensions, the one reader in the program reads, and the error
// categories and failure keys of the files that fail.

#include "Core/Readers/Common/ReaderDispatch.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

// Nearly every file here holds the ten characters "some bytes", which the readers reject, so the
// error text shows which reader an extension led to. Letter case must not matter: "PTF", "ALS",
// "RPP" and "DP" are written in capitals on purpose. When a reader words its error differently,
// the text here has to change with it, because most comparisons are exact.
TEST (ReaderDispatch, everyProjectExtensionReachesTheRowOfItsFormat)
{
    TempFolder temp;
    const std::vector<std::pair<const char*, const char*>> rows {
        { "Song.ptx", "Pro Tools" },
        { "Song.ptxt", "Pro Tools" },
        { "Song.PTF", "Pro Tools" },
        { "Song.song", "Studio One" },
    };
    // The pairs are copied into juce::String because the expected text below is a literal plus the
    // format name, and adding two plain C strings would not compile.
    std::vector<std::pair<juce::String, juce::String>> all (rows.begin(), rows.end());

    for (const auto& [name, format] : all)
    {
        const auto file = temp.file (name);
        writeBytes (file, "some bytes");
        const auto result = scanProjectFile (file, nullptr, nullptr, {});
        // These formats have a row but no reader behind it. The error carries the name from the
        // row, so a wrong row shows up as a wrong name: "Song.song" has to give "Format noch nicht
        // lesbar: Studio One".
        EXPECT_EQ (result.error, "Format noch nicht lesbar: " + format) << name;
        EXPECT_EQ (classifyScanError (result.error), "reader") << name;
    }

    // Ableton Live sets reach their reader: bytes that are no set fail there, with its text.
    const auto set = temp.file ("Song.ALS");
    writeBytes (set, "some bytes");
    // Only the start of the text is fixed here; what follows the colon describes the unpacking
    // failure and may vary.
    EXPECT_TRUE (scanProjectFile (set, nullptr, nullptr, {}).error.startsWith ("Nicht entpackbar: "));

    // So do Maschine projects.
    const auto maschine = temp.file ("Song.mxprj");
    writeBytes (maschine, "some bytes");
    EXPECT_EQ (scanProjectFile (maschine, nullptr, nullptr, {}).error, "Maschine-Datei nicht lesbar: not a Maschine project");

    // So do FL Studio projects.
    const auto song = temp.file ("Song.flp");
    writeBytes (song, "some bytes");
    const auto flError = scanProjectFile (song, nullptr, nullptr, {}).error;
    // The length in the text is that of the content: "some bytes" has ten characters and is
    // written without a terminating zero, hence "10 Byte".
    EXPECT_EQ (flError, "FL-Studio-Datei nicht lesbar: zu kurz fuer den Kopf: 10 Byte");

    // And MPC projects and archives.
    for (const auto& [name, error] : std::vector<std::pair<const char*, const char*>> {
             { "Beat.xpj", "MPC file not readable: not an MPC project" },
             { "Beat.xpa", "MPC file not readable: the MPC archive is unreadable" } })
    {
        // Both calls of temp.file give the same path, so the scan reads the bytes written just
        // before. The two extensions share the prefix and differ in the reason: a project is
        // judged as a project, an archive as an archive.
        writeBytes (temp.file (name), "some bytes");
        EXPECT_EQ (scanProjectFile (temp.file (name), nullptr, nullptr, {}).error, error) << name;
    }
    EXPECT_EQ (classifyScanError (flError), "reader");

    // So do REAPER projects, Tracktion edits and Audition sessions, and the Bitwig, MorningDAW,
    // Cubase and Reason readers, old Cubase songs included.
    const std::vector<std::pair<const char*, const char*>> read {
        { "Song.RPP", "REAPER-Datei nicht lesbar: Zeile 1: REAPER_PROJECT fehlt" },
        { "Song.tracktionedit", "Tracktion file not readable: The Tracktion edit could not be read" },
        { "Song.trkedit", "Tracktion file not readable: The Tracktion edit could not be read" },
        { "Song.sesx", "Audition-Sitzung nicht lesbar: Audition session not readable" },
        { "Song.ses", "Audition-Sitzung nicht lesbar: not an Audition session" },
        { "Song.bwproject", "Bitwig-Datei nicht lesbar: keine BtWg-Datei bei 0x0" },
        { "Song.mdproject", "MorningDAW file not readable: Not a MorningDAW project" },
        { "Song.all", "Cubase-Songdatei nicht lesbar: keine Cubase-Songdatei" },
        { "Song.arr", "Cubase-Songdatei nicht lesbar: keine Cubase-ARR-Datei" },
        { "Song.cpr", "Cubase file not readable: unknown CPR header: some" },
        { "Song.npr", "Cubase file not readable: unknown CPR header: some" },
        { "Song.reason", "Reason file not readable: not a Reason song" },
        { "Song.reasonfree", "Reason file not readable: not a Reason song" },
        { "Song.rns", "Reason file not readable: not a Reason song" },
        { "Song.rsndemo", "Reason file not readable: not a Reason song" },
        { "Song.reedemo", "Reason file not readable: not a Reason song" },
        { "Song.acd", "ACID file not readable: not an ACID project" },
        { "Song.mx8", "Mixcraft-Datei nicht lesbar: kein Mixcraft-Projekt" },
        { "Song.mx9", "Mixcraft-Datei nicht lesbar: kein Mixcraft-Projekt" },
        { "Song.mx10", "Mixcraft-Datei nicht lesbar: kein Mixcraft-Projekt" },
    };
    // Some of these texts quote the content. The Cubase reader takes the first four bytes as the
    // header, so "some bytes" gives "unknown CPR header: some", and the Bitwig reader names offset
    // 0x0, where its magic should stand. Extensions that share one reader repeat the same text.
    for (const auto& [name, error] : read)
    {
        const auto file = temp.file (name);
        writeBytes (file, "some bytes");
        EXPECT_EQ (scanProjectFile (file, nullptr, nullptr, {}).error, error) << name;
    }

    // Digital Performer projects reach their reader, which tests the signature.
    for (const auto* name : { "Song.perf", "Song.dpdoc", "Song.DP" })
    {
        // All three extensions must end in the same signature test, so one expected text serves
        // for the whole loop.
        const auto file = temp.file (name);
        writeBytes (file, "some bytes");
        EXPECT_EQ (scanProjectFile (file, nullptr, nullptr, {}).error,
                   "Digital Performer file not readable: Not a Digital Performer project")
            << name;
    }

    // So do tracker modules, in every letter case of their extensions.
    for (const auto* tracker : { "mod", "stk", "nst", "m15", "s3m", "xm", "it", "mtm", "mt2", "med", "mmd0", "mmd1",
                                 "mmd2", "MMD3" })
    {
        const auto file = temp.file (juce::String ("Song.") + tracker);
        writeBytes (file, "some bytes");
        // The expected text contains an umlaut as UTF-8 bytes. The literal is split after \xBC
        // because a hex escape takes in every hex digit that follows, and the "c" of "ck" would
        // become part of it.
        EXPECT_EQ (scanProjectFile (file, nullptr, nullptr, {}).error,
                   juce::String::fromUTF8 ("Tracker-Datei nicht lesbar: Kein Tracker-St\xC3\xBC" "ck"))
            << tracker;
    }

    // So do Renoise songs.
    const auto renoise = temp.file ("Song.XRNS");
    writeBytes (renoise, "some bytes");
    EXPECT_EQ (scanProjectFile (renoise, nullptr, nullptr, {}).error, "Renoise file not readable: not a Renoise song file");

    // Packages are folders: LUNA first, then Logic and GarageBand.
    temp.file ("Session.luna").createDirectory();
    temp.file ("Song.logicx").createDirectory();
    temp.file ("Jam.band").createDirectory();
    // The LUNA text comes without a "nicht lesbar" prefix. The Logic and GarageBand texts below
    // give the same reason, "ProjectData is missing", and can be told apart only by their prefix.
    EXPECT_EQ (scanProjectFile (temp.file ("Session.luna"), nullptr, nullptr, {}).error, "LUNA database is missing");
    EXPECT_EQ (scanProjectFile (temp.file ("Song.logicx"), nullptr, nullptr, {}).error,
               "Logic-Datei nicht lesbar: ProjectData is missing");
    EXPECT_EQ (scanProjectFile (temp.file ("Jam.band"), nullptr, nullptr, {}).error,
               "GarageBand-Datei nicht lesbar: ProjectData is missing");
}

// The extension .sng belongs to two formats, so the content decides. The identifier is compared as
// a whole: "GTS5" and "GTS!" lead to GoatTracker, but "GTS6" does not, although three of its four
// bytes agree. A file shorter than four bytes, even an empty one, cannot match and goes to the
// Pro-24 reader, which therefore has to cope with such files.
TEST (ReaderDispatch, theFirstFourBytesOfAnSngFileTellGoatTrackerFromPro24)
{
    TempFolder temp;
    // The GoatTracker text is only a prefix, since the reader's detail differs with the content,
    // while the Pro-24 text is the complete message. The comparison with startsWith below serves
    // both.
    const juce::String goatTracker ("GoatTracker file could not be read: ");
    const juce::String pro24 ("Pro-24-.sng-Datei nicht lesbar: kein Pro-24-Kopf");
    const std::vector<std::pair<std::string, juce::String>> cases {
        { "GTS5 and the song", goatTracker }, { "GTS! old", goatTracker }, { "GTS6 newer", pro24 },
        { "GTS", pro24 },                     { "", pro24 },              { "Pro-24 song", pro24 },
    };
    for (const auto& [bytes, text] : cases)
    {
        // Every case writes to the same path, so writeBytes has to replace the old content. If it
        // appended, the file would go on starting with "GTS5" and the Pro-24 cases would fail.
        const auto file = temp.file ("Song.SNG");
        writeBytes (file, bytes);
        const auto error = scanProjectFile (file, nullptr, nullptr, {}).error;
        EXPECT_TRUE (error.startsWith (text)) << bytes << ": " << error;
        EXPECT_EQ (classifyScanError (error), "reader") << error;
    }
    // A file that cannot be opened counts as having no identifier; the function answers false
    // instead of reporting an error.
    EXPECT_FALSE (hasGoatTrackerIdentifier (temp.file ("Missing.sng")));
}

TEST (ReaderDispatch, theRetroExtensionsReachTheirReaders)
{
    TempFolder temp;
    // The category stands beside each text because it does not follow from the reader having
    // failed: the .all row expects "song_file", the other rows "reader".
    struct Case
    {
        const char* name;
        const char* error;
        const char* category;
    };
    const std::vector<Case> cases {
        { "Song.sid", "SID file could not be read: SID format is neither PSID nor RSID", "reader" },
        { "Song.mus", "The Sidplayer file could not be read because its header or voice lengths are invalid", "reader" },
        { "Song.cub", "KCS-Datei nicht lesbar: keine KCS-Datei", "reader" },
        // An ".all" file that is no KCS song goes to the Cubase song reader.
        { "Song.all", "Cubase-Songdatei nicht lesbar: keine Cubase-Songdatei", "song_file" },
        { "Song.wrk", "Cakewalk-.wrk-Datei nicht lesbar: kein Cakewalk-Kopf", "reader" },
        { "Song.son", "Notator-Datei nicht lesbar: kein Notator-Kopf", "reader" },
        { "Song.PAT", "Notator-Datei nicht lesbar: kein Notator-Kopf", "reader" },
    };
    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        writeBytes (file, "some bytes");
        const auto result = scanProjectFile (file, nullptr, nullptr, {});
        EXPECT_EQ (result.error, juce::String::fromUTF8 (c.error)) << c.name;
        // The category is worked out from the message alone. "Cubase-Songdatei nicht lesbar" has a
        // rule of its own, so rewording that prefix would also move the file into another
        // category.
        EXPECT_EQ (classifyScanError (result.error), juce::String (c.category)) << c.name;
    }
}

// Covers the one complete read among the dispatcher's tests, then the two ways to fail around it:
// an extension without a row and a damaged file with a known one.
TEST (ReaderDispatch, aDawprojectFileIsReadAndAnUnknownEndingIsNamed)
{
    TempFolder temp;
    const auto song = temp.file ("Song.dawproject");
    ASSERT_TRUE (sarnik::test::writeDawproject (song, "Keys", 3));
    const auto result = scanProjectFile (song, nullptr, nullptr, {});
    // An empty error is the sign of success. The check is fatal because the project's fields below
    // mean nothing after a failed read.
    ASSERT_EQ (result.error, juce::String());
    EXPECT_EQ (result.project.sourceFormat, "dawproject");
    EXPECT_EQ (result.project.path, song.getFullPathName().toStdString());
    ASSERT_EQ (result.project.clips.size(), 1u);

    const auto text = temp.file ("notes.txt");
    writeBytes (text, "a plain text file");
    const auto unknown = scanProjectFile (text, nullptr, nullptr, {});
    // The message names the file without its folder, and its category is "other" because no reader
    // was involved.
    EXPECT_EQ (unknown.error, "Unbekannte Endung: notes.txt");
    EXPECT_EQ (classifyScanError (unknown.error), "other");

    // The bytes start like a ZIP entry, but no archive follows, so a test of the first bytes alone
    // would let the file pass. The escape \x04 ends at the space, which is no hex digit.
    writeBytes (temp.file ("Broken.dawproject"), "PK\x03\x04 but nothing more");
    const auto broken = scanProjectFile (temp.file ("Broken.dawproject"), nullptr, nullptr, {});
    EXPECT_TRUE (broken.error.isNotEmpty());
    // A failed read must not hand out a partly filled project, so the clips are empty whenever
    // this error is set.
    EXPECT_TRUE (broken.project.clips.empty());
}

// Many of these texts contain the words of more than one rule, and the table fixes which rule
// wins. "Nicht entpackbar: x" is "unpack", but with "Gzip-Daten sind abgeschnitten" behind the
// same prefix it becomes "truncated". "Cubase-Datei nicht lesbar: file is cut off at byte 9" is
// "truncated" too, whereas the DAWproject text that also says "file is cut off" stays "reader".
// Adding or moving a rule in classifyScanError can therefore change rows that seem unrelated.
TEST (ReaderDispatch, errorTextsFallIntoTheirCategoriesInRuleOrder)
{
    const std::vector<std::pair<const char*, const char*>> cases {
        { "LUNA database is cut off", "truncated" },
        { "LUNA database is ambiguous", "reader" },
        { "LUNA root missing", "reader" },
        { "Audio warp markers are invalid in clip 3", "audio" },
        { "Session audio clip 4 excluded: no file", "audio" },
        { "Session audio clip 4 kept", "audio" },
        { "Sonar audio: bad", "audio" },
        { "Datei nicht lesbar: /x/y.als", "file_read" },
        { "Datei zu gross: /x/y.als", "file_read" },
        { "Archive not readable", "file_read" },
        { "Name kein UTF-8: /x/Fu\\xDF/y.als", "file_read" },
        { "Pfad zu lang: /x/y.als", "file_read" },
        { "Ordner nicht lesbar: /x", "file_read" },
        { "Keine regulaere Datei: /x/pipe.als", "file_read" },
        { "DAWproject file not readable: Archive byte 4: file is cut off", "reader" },
        { "corrupt Mixcraft block tree", "reader" },
        { "Unbekannte Endung: a.txt", "other" },
        { "Reason-Datei nicht lesbar: verschlossen", "locked" },
        { "Cubase-Datei nicht lesbar: file is cut off at byte 9", "truncated" },
        { "Logic-Datei nicht lesbar: ProjectData is missing", "no_data" },
        { "Cubase file not readable: unknown CPR header: ABCD", "bad_header" },
        { "Cubase-Songdatei nicht lesbar", "song_file" },
        { "Logic-Datei nicht lesbar: unclear which alternative is active", "ambiguous" },
        { "Archiv enthaelt project.xml nicht", "unpack" },
        { "Nicht entpackbar: x", "unpack" },
        { "Nicht entpackbar: Gzip-Daten sind abgeschnitten", "truncated" },
        { "project.xml ist kein lesbares Xml: Zeile 3", "xml" },
        // The budgets of an import: the XML's own is an XML failure, the model's like a file too large.
        { "Kein lesbares XML: Zu viele XML-Elemente: mehr als 2000000", "xml" },
        { "Zu viele Elemente: mehr als 1500000", "other" },
        { "Zu viele Noten: mehr als 1000000", "other" },
        { "Zu viele Clips: mehr als 100000", "other" },
        { "Ableton nicht umwandelbar: Spur", "convert" },
        { "Umgewandeltes Projekt: leer", "convert" },
        { "REAPER-Audio: weg", "audio" },
        { "Sampleaufloesung gescheitert", "audio" },
        { "Tracker teilweise gelesen", "reader" },
        { "MorningDAW file not readable: x", "reader" },
        { "irgendetwas", "other" },
        { "", "other" },
    };
    // An empty text and one that fits no rule both end in "other", so each text gets a category.
    for (const auto& [error, category] : cases)
        EXPECT_EQ (classifyScanError (error), category) << error;
}

TEST (ReaderDispatch, theFailureKeyStaysForAnUnchangedFileAndChangesWithIt)
{
    // The hash of "a" is 97; each further code point c makes it hash * 101 + c, modulo 2^64.
    std::uint64_t expected = 0;
    // The hashed text is the path in lower case, the size, the time and the version, joined by
    // "|". Starting from 0, the first character "/" gives 0 * 101 + 47 = 47, and the "x" after it
    // gives 47 * 101 + 120 = 4867. The text is plain ASCII, so its bytes are its code points.
    for (const char c : std::string ("/x/song.als|5|7|1.4.2"))
        expected = expected * 101u + (unsigned char) c;
    // A 64-bit value needs at most 16 hex digits and a terminating zero, so 32 characters are
    // enough. The key is in lower case and has no leading zeros.
    char hex[32];
    std::snprintf (hex, sizeof (hex), "%llx", (unsigned long long) expected);
    // The path is passed with capitals while the expected value was built from the lowered form,
    // so both spellings must give one key.
    EXPECT_EQ (scanFailureKey ("/X/Song.als", 5, 7, "1.4.2"), juce::String (hex));

    TempFolder temp;
    const auto file = temp.file ("Broken.ALS");
    writeBytes (file, "bytes");
    // A fixed time makes the key repeatable. It is a whole number of seconds, so a file system
    // that stores no fractions returns it unchanged, which the comparison with the record made
    // from text depends on.
    file.setLastModificationTime (juce::Time (1'600'000'000'000));
    const auto first = makeScanFailure (file, "Ableton nicht umwandelbar: x");
    EXPECT_EQ (makeScanFailure (file, "Ableton nicht umwandelbar: x").key, first.key);
    // The extension is recorded in lower case with its dot, although the file is called
    // "Broken.ALS".
    EXPECT_EQ (first.extension, ".als");
    EXPECT_EQ (first.category, "convert");
    // A path no juce::File can name gets the record of its text, size and time.
    const auto byText = makeScanFailure (file.getFullPathName(), 5, 1'600'000'000'000, "Ableton nicht umwandelbar: x");
    // The size 5 passed above is the length of "bytes" and the time is the one set on the file, so
    // both forms of makeScanFailure work from equal values and must agree.
    EXPECT_EQ (byText.key, first.key);
    EXPECT_EQ (byText.extension, ".als");

    file.setLastModificationTime (juce::Time (1'600'000'001'000));
    // Path and size are still those of the first record; the modification time is 1000 ms later.
    EXPECT_NE (makeScanFailure (file, "x").key, first.key);
    // "README" was never written, so a record can be made for a file that does not exist. A name
    // without a dot gives an empty extension.
    EXPECT_EQ (makeScanFailure (temp.file ("README"), "x").extension, juce::String());
}
