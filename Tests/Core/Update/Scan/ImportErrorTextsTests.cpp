// The user texts of failed imports and the import problem mail.

#include "Core/Update/Scan/ImportErrorTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>
#include <string>

using namespace sarnik;

namespace
{
/** The literal's bytes with the escapes the readers use undone. */
std::string unescaped (const std::string& literal)
{
    // A lone backslash at the very end has nothing to escape and is copied as it stands, so the
    // code never reads past the literal.
    std::string bytes;
    for (std::size_t i = 0; i < literal.size(); ++i)
    {
        if (literal[i] != '\\' || i + 1 == literal.size())
        {
            bytes += literal[i];
            continue;
        }
        // The increment steps over the backslash, so i now stands on the escape letter. Only x, n
        // and t get special treatment. For every other letter the character itself is kept, which
        // is what an escaped quote or backslash needs.
        const char next = literal[++i];
        if (next == 'x')
        {
            // At most two hex digits are read. used counts them, and adding it leaves i on the
            // last digit, which the loop's own increment then passes. For \xc3\xbc the first round
            // adds the byte C3 and the second adds BC.
            std::size_t used = 0;
            bytes += (char) std::stoi (literal.substr (i + 1, 2), &used, 16);
            i += used;
        }
        else
            bytes += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return bytes;
}

/** Each string literal that the readers make a refusal of, by the file it is in: the literals that
    begin, or are joined with "+" into, what is given to an error, a failure or a constant of such
    texts, in the sources of the readers and the formats they read. */
std::map<juce::String, juce::String> refusalLiteralsInSource()
{
    // The lookahead after the equals sign keeps comparisons such as error == out. The last
    // alternative finds constants by the ending of their name. For a call, the match swallows the
    // opening bracket, which the depth count below relies on.
    static const std::regex start (R"(\b(?:error|Error|failureText|message)\s*=(?!=)|\b(?:fail|failure|Failure|refuse)\s*\()"
                                   R"(|\bconst\s+char\s*\*\s*const\s+\w*(?:Prefix|Message|Error|Failure|Text)\s*=)");
    // The string literal comes first among the alternatives, so brackets, commas and semicolons
    // inside a text are not taken for code. A name keeps its colons, which makes std::string a
    // single token that can be compared below. Digits match no alternative and are skipped like
    // white space.
    static const std::regex token (R"("(?:[^"\\]|\\.)*"|[A-Za-z_][A-Za-z_0-9:]*|==|!=|<=|>=|&&|\|\||[^\sA-Za-z_0-9])");
    // Comments become a space before the search, so words in them start no refusal and literals
    // with a comment between them still count as side by side.
    static const std::regex comments (R"(//[^\n]*|/\*[\s\S]*?\*/)");
    // The unescaped text is the key. A literal that occurs in several files is stored once, with
    // the first file it was found in, because emplace leaves an existing entry alone.
    std::map<juce::String, juce::String> found;
    // The sources are read from the source tree while the test runs. If the folders are not there
    // the map stays empty, which the caller catches with its minimum count.
    const auto sources = juce::File (SARNIK_TESTS_DIR).getSiblingFile ("Source").getChildFile ("Core");
    for (const auto* folder : { "Readers", "Formats" })
        for (const auto& file : sources.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            const auto text = std::regex_replace (file.loadFileAsString().toStdString(), comments, " ");
            for (auto at = std::sregex_iterator (text.begin(), text.end(), start); at != std::sregex_iterator(); ++at)
            {
                // Depth is relative to the end of the start match. After a call it is zero inside
                // the argument list, so the call's own closing bracket takes it to -1 and ends the
                // scan. After an assignment, the semicolon or comma at depth zero ends it.
                int depth = 0;
                // The marker "start" stands for the position right after the match. It lets the
                // first literal be recognised as such and guarantees that back() has an element to
                // return.
                std::vector<std::string> previous { "start" };
                std::string joined;
                bool joining = false;
                // Ends the current literal: stores it if it was in a place that counts, then
                // resets both variables for the next one. A call with nothing collected does no
                // harm, so it can be made before every other token.
                const auto keep = [&]
                {
                    if (joining)
                        found.emplace (juce::String::fromUTF8 (joined.c_str()), file.getFileName());
                    joining = false;
                    joined.clear();
                };
                const auto from = text.begin() + (at->position() + at->length());
                for (auto t = std::sregex_iterator (from, text.end(), token); t != std::sregex_iterator(); ++t)
                {
                    const auto piece = t->str();
                    if (piece.front() == '"')
                    {
                        // Literals side by side are one.
                        if (previous.back().front() == '"' && joining)
                            joined += unescaped (piece.substr (1, piece.size() - 2));
                        else
                        {
                            // A literal that does not continue the one before it starts a new
                            // entry. One that follows a rejected literal directly also lands here
                            // and is rejected too, since the token before it is a literal and
                            // matches none of the accepted ones.
                            keep();
                            const auto& before = previous.back();
                            const auto& earlier = previous.size() > 1 ? previous[previous.size() - 2] : before;
                            // Decides by the tokens before the literal whether it is part of the
                            // refusal. In fail ("a: " + name + " b") the first literal follows
                            // "start" and the second follows "+", so both count, as separate
                            // entries. In error = lookup ("key") the bracket follows another name,
                            // so "key" is left out. Both branches of a conditional count.
                            joining = before == "start" || before == "+" || before == "?" || before == ":"
                                      || (before == "(" && (earlier == "start" || earlier == "std::string"
                                                            || earlier == "juce::String"));
                            joined = unescaped (piece.substr (1, piece.size() - 2));
                        }
                        previous.push_back (piece);
                        continue;
                    }
                    // Any token other than a literal ends the joined text, even a plus sign. Only
                    // literals with nothing between them form one entry.
                    keep();
                    if (piece == "(" || piece == "[" || piece == "{")
                        ++depth;
                    else if (piece == ")" || piece == "]" || piece == "}")
                    {
                        // The bracket closed here was opened before the scan began, so the
                        // refusal's expression is over.
                        if (--depth < 0)
                            break;
                    }
                    else if (depth == 0 && (piece == ";" || piece == ","))
                        break;
                    previous.push_back (piece);
                }
                // Needed when the text runs out right after a literal, because then no further
                // token has stored it.
                keep();
            }
        }
    return found;
}
} // namespace

// Covers stored errors in German and in English. A known start is rendered on its own and the
// detail after it separately. A German detail without a rule gives way to a general text, as "Spur
// 3" does, while an English one without a rule stays as it is.
TEST (ImportErrorTexts, readerErrorsBecomeTheirUserTexts)
{
    // Each pair holds the stored error and the expected text. Some literals are split after an
    // escape because a hex escape takes in every hex digit that follows: without the split, the c
    // of "ck" would become part of \xbc. Values can move or vanish: "Format noch nicht lesbar:
    // Ableton Live" puts the name first, and the event limit drops the byte and event position.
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
        {"Keine regulaere Datei: /Music/pipe.als", "not a regular file: /Music/pipe.als"},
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
         "Digital Performer file not readable: not a Digital Performer project"},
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
        // The limits that keep hostile files from using up the computer.
        {"Kein lesbares XML: Zu viele XML-Elemente: mehr als 2000000",
         "the file holds no readable XML: the file holds more than 2000000 XML elements"},
        {"Zu viele Clips: mehr als 100000", "the project holds more than 100000 clips"},
        {"REAPER-Datei nicht lesbar: Zu viele Zeilen: mehr als 5000000",
         "REAPER file not readable: the file holds more than 5000000 lines"},
        {"DAWproject file not readable: Eintrag project.xml ist groesser als die Grenze von 256 MiB",
         "DAWproject file not readable: the entry project.xml is larger than the limit of 256 MiB"},
        {"FL-Studio-Datei nicht lesbar: mehr als 16000000 Ereignisse (Byte 22, Ereignis 16000000)",
         "FL Studio file not readable: the file holds more than 16000000 events"},
        {"REAPER-Datei nicht lesbar: Zeile 7: Anfuehrungszeichen offen",
         "REAPER file not readable: line 7: the project text is malformed"},
        // German that no rule knows still does not reach the window.
        {"Neue Sorte Fehler ohne Regel", "the file could not be read"},
        {"something no rule knows", "something no rule knows"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ (importErrorText (error), text) << error;
}

// What counts as untranslated: German words even without umlauts, umlauts themselves, and
// lower-case identifiers joined by underscores, also within brackets. An underscore in a file name
// or in capitals such as MIDI_CC must not trigger it, nor may a bare number or an empty text.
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
    // The minimum size guards the loops below, which would pass without checking anything if the
    // list were empty. With at least 61 starts and five details, no fewer than 305 combinations
    // are tried.
    const auto prefixes = importErrorPrefixes();
    EXPECT_GT (prefixes.size(), 60);
    for (const auto& prefix : prefixes)
        for (const auto& detail : details)
        {
            const auto text = importErrorText (prefix + detail);
            EXPECT_FALSE (looksUntranslated (text)) << (prefix + detail) << " -> " << text;
        }
}

// A position is only rendered when a whole number and a detail follow it. "Archive byte 12" has no
// detail, and "x" and "12a" are not numbers, so those texts come back unchanged, including their
// capital letter. Nested positions are rendered one inside the other, even without a space after
// the colon.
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
    // The comparison ignores case and treats both kinds of slash alike, but the rest of the path
    // keeps its own spelling, as the expected texts below show.
    const juce::String home ("C:\\Users\\Ann");
    EXPECT_EQ (hideHomeFolder ("a.als: C:\\Users\\Ann\\Music\\x.als", home), "a.als: ~\\Music\\x.als");
    // "Anna" begins with "Ann", but the match is followed by a letter instead of a separator, so
    // this is another user's folder and stays.
    EXPECT_EQ (hideHomeFolder ("C:\\Users\\Anna\\x.als", home), "C:\\Users\\Anna\\x.als");
    // Both occurrences are replaced. The second ends the text with no separator after it, and that
    // counts as the home folder too.
    EXPECT_EQ (hideHomeFolder ("c:/users/ann/a and C:\\Users\\Ann", home), "~/a and ~");
    // A home folder of "/" hides nothing; otherwise the start of every absolute path would be
    // replaced.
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
    // Far more failures than one mail can list, so the cut and the closing count are both
    // exercised.
    for (int i = 0; i < 500; ++i)
    {
        ImportRunFile file;
        file.name = "/home/ann/Music/Song " + juce::String (i) + ".als";
        file.state = FolderScan::EntryState::failed;
        file.message = "Ableton nicht umwandelbar: Spur";
        run.files.push_back (file);
    }
    // A file that was read is mixed in to show that only failed ones are counted: the subject must
    // say 500, not 501.
    run.files.push_back ({ "ok.als", FolderScan::EntryState::read, {}, {}, {}, 0, false });

    const juce::String address = "help@sarnik.test";
    const auto mail = importProblemReport ({ run }, "1.4.2 (c3cdb187+, 2026-12-11)", "Linux", "de", "/home/ann", address);
    // The parameters are included, so the limit is checked against the whole escaped link, which
    // is longer than the plain subject and body.
    const auto text = mail.toString (true);
    EXPECT_LE (text.length(), importMailLimit);
    EXPECT_TRUE (text.startsWith ("mailto:" + address));
    // The subject is the first parameter and the body the second; the checks below rely on that
    // order.
    EXPECT_EQ (mail.getParameterValues()[0], "Sarnik import: 500 could not be read");

    const auto body = juce::StringArray::fromLines (mail.getParameterValues()[1]);
    EXPECT_EQ (body[0], "Sarnik import report");
    EXPECT_EQ (body[4], "Projects: 3 new, 1 changed, 7 unchanged, failed: 500");
    // The number of listed failures is counted instead of fixed, so the test holds if the limit or
    // the wording changes. The home folder /home/ann must already have become "~" for a line to be
    // counted.
    int listed = 0;
    for (const auto& line : body)
        if (line.startsWith ("~/Music/Song "))
            ++listed;
    EXPECT_GT (listed, 0);
    // Listed and remaining failures must add up to 500, so none is dropped without being counted.
    EXPECT_EQ (body[body.size() - 1], "... and " + juce::String (500 - listed)
                                          + " more. Use \"Copy\" in the import window and paste the list.");
    // One more line would not have fitted.
    const auto header = importReportHeader ({ run }, "1.4.2 (c3cdb187+, 2026-12-11)", "Linux", "de");
    const auto failures = importReportFailures ({ run }, "/home/ann");
    // Together with the limit check above, this pins the list to the largest size that fits:
    // listed lines fit, listed + 1 do not.
    EXPECT_FALSE (importMailFits (mail.getParameterValues()[0], header, failures, listed + 1, address));

    // Here the folder itself failed and there are no files, so the subject speaks of the folder
    // instead of a number. Its label is a path and must have the home folder hidden as well.
    ImportRun failedRead;
    failedRead.label = "/home/ann/Gone";
    failedRead.state = ImportRun::readFailed;
    const auto folderMail = importProblemReport ({ failedRead }, "1.4.2", "Linux", "en", "/home/ann", address);
    EXPECT_EQ (folderMail.getParameterValues()[0], "Sarnik import: a folder could not be read");
    EXPECT_TRUE (folderMail.getParameterValues()[1].contains ("Folder failed: ~/Gone"));

    // A file name may hold a line feed, a line or paragraph separator or a bidirectional
    // control: each failure stays one line, read in its own order.
    ImportRun named;
    named.label = "/home/ann/Music";
    ImportRunFile odd;
    // The name holds a line feed, the line separator U+2028 and the right-to-left override U+202E.
    // Each must become one space, which gives "a b c d.als".
    odd.name = juce::String ("/home/ann/Music/a\nb") + juce::String::charToString (0x2028) + "c"
               + juce::String::charToString (0x202E) + "d.als";
    odd.state = FolderScan::EntryState::failed;
    odd.message = "broken";
    named.files.push_back (odd);
    const auto lines = importReportFailures ({ named }, "/home/ann");
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0], "~/Music/a b c d.als: broken");
    // The same is checked in the finished mail, where splitting the body into lines would tear the
    // entry apart if a line break had survived.
    const auto namedMail = importProblemReport ({ named }, "1.4.2", "Linux", "en", "/home/ann", address);
    EXPECT_TRUE (juce::StringArray::fromLines (namedMail.getParameterValues()[1]).contains ("~/Music/a b c d.als: broken"));
}


// Works in three steps: every refusal found in the sources must be known, every known refusal must
// be shown through its user text, and every user text must be a key in each translation file. A
// new refusal therefore needs an entry in knownRefusals and a line in all those files.
TEST (ImportErrorTexts, EveryRefusalOfTheReadersHasATextInEveryLanguage)
{
    // The refusals as the readers' sources write them: each is known, alone or as a piece of a known pattern.
    const auto known = knownRefusals();
    const auto literals = refusalLiteralsInSource();
    // Guards against a scan that finds nothing, for instance because the sources moved; the loop
    // over the literals would then pass without checking any.
    EXPECT_GT (literals.size(), 150u);
    // A piece is known when a known refusal holds it, or when it is a known start with a known rest.
    const std::function<bool (const juce::String&)> isKnown = [&known, &isKnown] (const juce::String& piece)
    {
        for (const auto& [refusal, userText] : known)
        {
            // Containment is enough because a refusal put together with "+" arrives as separate
            // pieces, each only a part of the pattern.
            if (refusal.contains (piece))
                return true;
            // Six is the length of "DETAIL". A pattern "X not readable: DETAIL" leaves the start
            // "X not readable: ", and a piece "X not readable: file is cut off" is then known if
            // "file is cut off" is.
            const auto start = refusal.endsWith ("DETAIL") ? refusal.dropLastCharacters (6) : refusal;
            // The start is not empty, as it must end with a colon and a space, so each nested call
            // gets a shorter text and the recursion ends. The length check keeps an empty rest
            // from being passed on, which any refusal would contain.
            if (start.endsWith (": ") && piece.startsWith (start) && piece.length() > start.length()
                && isKnown (piece.substring (start.length())))
                return true;
        }
        return false;
    };
    for (const auto& [literal, file] : literals)
        if (literal.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        {
            // Literals without a letter, such as a lone separator, never get here, as they hold
            // nothing to translate.
            EXPECT_TRUE (isKnown (literal)) << "no user text for \"" << literal << "\" of " << file;
        }

    // Each known refusal, with values in its places, is shown through a user text of its own: in a language
    // that brackets every such text, a whole refusal alone or a detail after a reader's prefix shows brackets.
    const auto filled = [] (juce::String pattern)
    {
        // Puts plausible values in the places of a pattern. The detail is itself a known refusal,
        // so it can be rendered in turn.
        return pattern.replace ("COUNT", "12").replace ("NAME", "ABCD").replace ("DETAIL", "file is cut off");
    };
    juce::String bracketed;
    // Builds the contents of a translation file in which each user text maps to itself in
    // brackets. A text that bypasses the translation, or a refusal that merely passes through,
    // then shows no bracket.
    for (const auto& entry : known)
        if (entry.second.isNotEmpty())
            bracketed << "\"" << entry.second << "\" = \"[" << entry.second << "]\"\n";
    // The mappings are global to the process, and JUCE takes ownership of the object and deletes
    // the one set before.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (bracketed, false));
    for (const auto& [refusal, userText] : known)
    {
        if (userText.isEmpty())
            continue;
        const auto sample = filled (refusal);
        const auto alone = importErrorText (sample);
        const auto asDetail = archiveErrorText (sample);
        // Either way of rendering is enough, because some refusals are only recognised as a detail
        // after a reader's prefix and others only as a whole error.
        EXPECT_TRUE (alone.startsWithChar ('[') || asDetail.startsWithChar ('['))
            << sample << " -> " << alone << " / " << asDetail;
    }

    // And each of those texts is there in every language the program has.
    const auto localization = juce::File (SARNIK_TESTS_DIR).getSiblingFile ("Localization");
    const auto files = localization.findChildFiles (juce::File::findFiles, false, "translation-*.txt");
    ASSERT_GE (files.size(), 7);
    for (const auto& file : files)
    {
        // Names the translation file in each failure message below, which otherwise shows only the
        // missing text.
        SCOPED_TRACE (file.getFileName());
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (file.loadFileAsString(), false));
        // The reference points into the object installed just above and is valid only until the
        // next call to setCurrentMappings, so it must not outlive this round of the loop.
        const auto& mappings = juce::LocalisedStrings::getCurrentMappings()->getMappings();
        for (const auto& [refusal, userText] : known)
        {
            if (userText.isEmpty())
                continue;
            // The key is looked up directly, since a translation call would quietly return the
            // untranslated text when the entry is missing.
            EXPECT_TRUE (mappings.containsKey (userText)) << "\"" << userText << "\" of \"" << refusal << "\"";
        }
    }
    // Removes the last language again, because the other tests compare with the English texts and
    // share the global mappings when run in the same process.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
