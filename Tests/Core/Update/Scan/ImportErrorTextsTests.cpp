// The user texts of failed imports and the import problem mail.

#include "Core/Update/Scan/ImportErrorTexts.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (ImportErrorTexts, readerErrorsBecomeTheirUserTexts)
{
    const std::vector<std::pair<juce::String, juce::String>> cases{
        {"Cubase-Datei nicht lesbar: Archive byte 1024: file is cut off at byte 2048",
         "Cubase file not readable: archive byte 1024: the file is cut off at byte 2048"},
        {"LUNA database is ambiguous", "LUNA file not readable: database is ambiguous"},
        {"LUNA database is cut off", "LUNA file not readable: the file is cut off"},
        {"LUNA cannot be converted: no tracks", "LUNA cannot be converted: no tracks"},
        {"Sonar audio: clip 3", "Cakewalk Sonar audio: clip 3"},
        {"Sonar file not readable: corrupt Sonar block tree",
         "Cakewalk Sonar file not readable: corrupt Sonar block tree"},
        {"Datei nicht lesbar: /Music/a.als", "file not readable: /Music/a.als"},
        {"Datei zu gross: /Music/a.als", "the file is too large to read: /Music/a.als"},
        {"Name kein UTF-8: /Music/Fu\\xDF/a.als",
         "the name is not valid UTF-8 and cannot be read: /Music/Fu\\xDF/a.als"},
        {"Pfad zu lang: /Music/a.als", "the path is too long to be read: /Music/a.als"},
        {"Ordner nicht lesbar: /Music/Closed", "folder not readable: /Music/Closed"},
        {"Unbekannte Endung: notes.txt", "unknown file ending: notes.txt"},
        {"Maschine project without notes and audio",
         "the Maschine project contains no notes and no audio clips, so there is nothing to import"},
        {"Reason-Datei nicht lesbar: verschlossen",
         "Reason file not readable: Reason song from an older Reason version or a demo song: its content is locked"},
        {"Ableton nicht umwandelbar: Spur 3", "Ableton cannot be converted: its contents could not be interpreted"},
        {"Session audio: missing", "Ableton audio: missing"},
        {"GarageBand-Datei nicht lesbar: ProjectData is missing",
         "GarageBand file not readable: ProjectData is missing"},
        {juce::String (juce::CharPointer_UTF8 ("Tracker-Datei nicht lesbar: Kein Tracker-St\xc3\xbc"
                                               "ck")),
         "Tracker file not readable: not a tracker module"},
        {"Tracker-Datei nicht lesbar: altes MED-Format", "Tracker file not readable: old MED format, not read"},
        {"MPC file not readable: .xpa without an .xpj file", "MPC file not readable: .xpa without an .xpj file"},
        {"Cakewalk-.wrk-Datei nicht lesbar: Blockstrom kaputt",
         "Cakewalk file not readable: the chunk stream is broken"},
        {juce::String (juce::CharPointer_UTF8 ("Pro-24-.sng-Datei nicht lesbar: Masterspur au\xc3\x9f"
                                               "erhalb der Datei")),
         "Steinberg Pro-24 file not readable: the master track lies outside the file"},
        {"KCS-Datei ohne lesbare Note", "the Dr. T's KCS file contains no readable notes"},
        {"The Sidplayer file contains no readable notes", "the Sidplayer file contains no readable notes"},
        {"Digital Performer file not readable: Not a Digital Performer project",
         "Digital Performer file not readable: Not a Digital Performer project"},
        {"Digital Performer cannot be converted: the project has no readable notes or audio clips",
         "Digital Performer cannot be converted: the project has no readable notes or audio clips"},
        {"Renoise file not readable: not a Renoise song file", "Renoise file not readable: not a Renoise song file"},
        // A detail that holds a placeholder word keeps it.
        {"Cubase file not readable: DAW DETAIL", "Cubase file not readable: DAW DETAIL"},
        {"Format noch nicht lesbar: Ableton Live", "Ableton Live files cannot be read yet"},
        {"Nicht entpackbar: zu kurz fuer Gzip",
         "the file could not be unpacked: the file is too short for a gzip archive"},
        {"FL Studio nicht umwandelbar: die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen "
         "unbekannt",
         "FL Studio cannot be converted: the file does not name its FL Studio version, so the sizes of its records are "
         "unknown"},
        {"Kein lesbares XML: unbekannter Grund", "the file holds no readable XML: for an unknown reason"},
        {"Lesefehler: std::bad_alloc", "the reader failed: std::bad_alloc"},
        // German that no rule knows still does not reach the window.
        {"Neue Sorte Fehler ohne Regel", "the file could not be read"},
        {"something no rule knows", "something no rule knows"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ (importErrorText (error), text) << error;
}

TEST (ImportErrorTexts, untranslatedTextsAreToldFromEnglishOnes)
{
    const std::vector<std::pair<juce::String, bool>> cases {
        { "zu kurz fuer Gzip", true },
        { "Warps-Knoten: 0; Warp-Punkte: 0", true },
        { juce::String (juce::CharPointer_UTF8 ("Aufl\xc3\xb6sung fehlt")), true },
        { "dawproject_teil_ausgelassen", true },
        { "(fl_noten_ueber_grenze)", true },
        { "the file is cut off at byte 12", false },
        { "file not readable: /Music/my_song.als", false },
        { "MIDI_CC 7", false },
        { "3", false },
        { "", false },
    };
    for (const auto& [text, untranslated] : cases)
        EXPECT_EQ (looksUntranslated (text), untranslated) << text;
}

TEST (ImportErrorTexts, noStoredFailureReachesTheWindowUntranslated)
{
    // Each known start of a stored failure with the details the readers write:
    // a known German one, an unknown German one, an English one and none.
    const juce::StringArray details { "zu kurz fuer Gzip", "Ereignis 0x12 zeigt hinter die uebergebenen Bytes",
                                      "Archive byte 4: kein Gzip-Kopf", "object is cut off", "" };
    const auto prefixes = importErrorPrefixes();
    EXPECT_GT (prefixes.size(), 60);
    for (const auto& prefix : prefixes)
        for (const auto& detail : details)
        {
            const auto text = importErrorText (prefix + detail);
            EXPECT_FALSE (looksUntranslated (text)) << (prefix + detail) << " -> " << text;
        }
}

TEST (ImportErrorTexts, archiveDetailsAreRenderedLevelByLevelAndOthersPassThrough)
{
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "Archive byte 10:Archive byte 20: file is cut off", "archive byte 10: archive byte 20: the file is cut off" },
        { "Archive byte 12", "Archive byte 12" },
        { "Archive byte x: file is cut off", "Archive byte x: file is cut off" },
        { "file is cut off at byte 12a", "file is cut off at byte 12a" },
        { "invalid CPR container ABCD", "invalid CPR container ABCD" },
        { "invalid CPR container ABCDE", "invalid CPR container ABCDE" },
        { "unknown CPR header: RIFX", "unknown CPR header: RIFX" },
        { "kein Mixcraft-Projekt", "not a Mixcraft project" },
        { "locked", "Reason song from an older Reason version or a demo song: its content is locked" },
        { juce::String (juce::CharPointer_UTF8 ("Tracker-Format nicht unterst\xc3\xbctzt: Modul: MO3")),
          "tracker format not supported: Modul: MO3" },
    };
    for (const auto& [detail, text] : cases)
        EXPECT_EQ (archiveErrorText (detail), text) << detail;
}

TEST (ImportErrorTexts, theHomeFolderIsHiddenOnlyWhereAPathContinuesAfterIt)
{
    const juce::String home ("C:\\Users\\Ann");
    EXPECT_EQ (hideHomeFolder ("a.als: C:\\Users\\Ann\\Music\\x.als", home), "a.als: ~\\Music\\x.als");
    EXPECT_EQ (hideHomeFolder ("C:\\Users\\Anna\\x.als", home), "C:\\Users\\Anna\\x.als");
    EXPECT_EQ (hideHomeFolder ("c:/users/ann/a and C:\\Users\\Ann", home), "~/a and ~");
    EXPECT_EQ (hideHomeFolder ("/x/y", "/"), "/x/y");
    EXPECT_EQ (lowerSlashPath ("C:\\Music\\A.als"), "c:/music/a.als");
}

TEST (ImportErrorTexts, theMailListsWhatFitsAndCountsTheRest)
{
    ImportRun run;
    run.label = "Music";
    run.newProjects = 3;
    run.changed = 1;
    run.unchanged = 7;
    for (int i = 0; i < 500; ++i)
    {
        ImportRunFile file;
        file.name = "/home/ann/Music/Song " + juce::String (i) + ".als";
        file.state = FolderScan::EntryState::failed;
        file.message = "Ableton nicht umwandelbar: Spur";
        run.files.push_back (file);
    }
    run.files.push_back ({ "ok.als", FolderScan::EntryState::read, {}, {}, {}, 0, false });

    const juce::String address = "help@sarnik.test";
    const auto mail = importProblemReport ({ run }, "1.4.2 (c3cdb187+, 2026-12-11)", "Linux", "de", "/home/ann", address);
    const auto text = mail.toString (true);
    EXPECT_LE (text.length(), importMailLimit);
    EXPECT_TRUE (text.startsWith ("mailto:" + address));
    EXPECT_EQ (mail.getParameterValues()[0], "Sarnik import: 500 could not be read");

    const auto body = juce::StringArray::fromLines (mail.getParameterValues()[1]);
    EXPECT_EQ (body[0], "Sarnik import report");
    EXPECT_EQ (body[4], "Projects: 3 new, 1 changed, 7 unchanged, failed: 500");
    int listed = 0;
    for (const auto& line : body)
        if (line.startsWith ("~/Music/Song "))
            ++listed;
    EXPECT_GT (listed, 0);
    EXPECT_EQ (body[body.size() - 1], "... and " + juce::String (500 - listed)
                                          + " more. Use \"Copy\" in the import window and paste the list.");
    // One more line would not have fitted.
    const auto header = importReportHeader ({ run }, "1.4.2 (c3cdb187+, 2026-12-11)", "Linux", "de");
    const auto failures = importReportFailures ({ run }, "/home/ann");
    EXPECT_FALSE (importMailFits (mail.getParameterValues()[0], header, failures, listed + 1, address));

    ImportRun failedRead;
    failedRead.label = "/home/ann/Gone";
    failedRead.state = ImportRun::readFailed;
    const auto folderMail = importProblemReport ({ failedRead }, "1.4.2", "Linux", "en", "/home/ann", address);
    EXPECT_EQ (folderMail.getParameterValues()[0], "Sarnik import: a folder could not be read");
    EXPECT_TRUE (folderMail.getParameterValues()[1].contains ("Folder failed: ~/Gone"));
}

