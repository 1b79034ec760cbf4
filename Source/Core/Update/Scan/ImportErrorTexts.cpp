// User texts of failed imports and the import problem mail.

#include "Core/Update/Scan/ImportErrorTexts.h"

#include <set>
#include <utility>

namespace sarnik
{
namespace
{
using Fill = std::vector<std::pair<const char*, juce::String>>;

/** The translated template with its placeholders replaced in one pass, so a
    value that itself holds a placeholder word stays as it is. */
juce::String fillTemplate (const char* source, const Fill& values)
{
    const auto text = juce::translate (source);
    juce::String out;
    int i = 0;
    while (i < text.length())
    {
        bool replaced = false;
        for (const auto& [name, value] : values)
        {
            const juce::String placeholder (name);
            if (text.substring (i).startsWith (placeholder))
            {
                out += value;
                i += placeholder.length();
                replaced = true;
                break;
            }
        }
        if (! replaced)
            out += juce::String::charToString (text[i++]);
    }
    return out;
}

juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

enum class Detail
{
    refined,
    asDaw,
    asPath,
    asName,
    none
};

struct ErrorRule
{
    const char* match;
    /** An exact text instead of a prefix. */
    bool exact;
    const char* userTemplate;
    const char* daw;
    Detail detail;
};

// The rules before the workstation table, in their order.
const std::vector<ErrorRule>& errorRules()
{
    static const std::vector<ErrorRule> rules {
        { "LUNA cannot be converted: ", false, "DAW cannot be converted: DETAIL", "LUNA", Detail::refined },
        // A LUNA database that is cut off has a fixed detail and is handled before this table.
        { "LUNA ", false, "DAW file not readable: DETAIL", "LUNA", Detail::refined },
        { "GoatTracker file could not be read: ", false, "GoatTracker file could not be read: DETAIL", "",
          Detail::refined },
        { "SID file could not be read: ", false, "SID file could not be read: DETAIL", "", Detail::refined },
        { "MPC file not readable: ", false, "DAW file not readable: DETAIL", "MPC", Detail::refined },
        { "Datei nicht lesbar: ", false, "file not readable: PATH", "", Detail::asPath },
        { "Datei zu gross: ", false, "the file is too large to read: PATH", "", Detail::asPath },
        { "Name kein UTF-8: ", false, "the name is not valid UTF-8 and cannot be read: PATH", "", Detail::asPath },
        { "Pfad zu lang: ", false, "the path is too long to be read: PATH", "", Detail::asPath },
        { "Ordner nicht lesbar: ", false, "folder not readable: PATH", "", Detail::asPath },
        { "Keine regulaere Datei: ", false, "not a regular file: PATH", "", Detail::asPath },
        { "File not readable: ", false, "file not readable: PATH", "", Detail::asPath },
        { "Cubase file not readable: ", false, "DAW file not readable: DETAIL", "Cubase", Detail::refined },
        { "Cubase cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Cubase", Detail::refined },
        { "Cubase audio: ", false, "DAW audio: DETAIL", "Cubase", Detail::refined },
        { "Sonar file not readable: ", false, "DAW file not readable: DETAIL", "Cakewalk Sonar", Detail::refined },
        { "Sonar cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Cakewalk Sonar", Detail::refined },
        { "Studio One file not readable: ", false, "DAW file not readable: DETAIL", "Studio One", Detail::refined },
        { "Studio One cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Studio One", Detail::refined },
        { "Studio One audio: ", false, "DAW audio: DETAIL", "Studio One", Detail::refined },
        { "Digital Performer file not readable: ", false, "DAW file not readable: DETAIL", "Digital Performer",
          Detail::refined },
        { "Digital Performer cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Digital Performer",
          Detail::refined },
        { "Renoise file not readable: ", false, "DAW file not readable: DETAIL", "Renoise", Detail::refined },
        { "Renoise cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Renoise", Detail::refined },
        { "Tracktion file not readable: ", false, "DAW file not readable: DETAIL", "Tracktion Waveform",
          Detail::refined },
        { "Tracktion cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Tracktion Waveform",
          Detail::refined },
        { "Tracktion audio: ", false, "DAW audio: DETAIL", "Tracktion Waveform", Detail::refined },
        { "ACID file not readable: ", false, "DAW file not readable: DETAIL", "ACID Pro", Detail::refined },
        { "ACID cannot be converted: ", false, "DAW cannot be converted: DETAIL", "ACID Pro", Detail::refined },
        { "ACID audio: ", false, "DAW audio: DETAIL", "ACID Pro", Detail::refined },
        { "Reason file not readable: ", false, "DAW file not readable: DETAIL", "Reason", Detail::refined },
        { "Reason cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Reason", Detail::refined },
        { "DAWproject file not readable: ", false, "DAW file not readable: DETAIL", "DAWproject", Detail::refined },
        { "MorningDAW file not readable: ", false, "DAW file not readable: DETAIL", "MorningDAW", Detail::refined },
        { "MorningDAW cannot be converted: ", false, "DAW cannot be converted: DETAIL", "MorningDAW", Detail::refined },
        { "Pro Tools file not readable: ", false, "DAW file not readable: DETAIL", "Pro Tools", Detail::refined },
        { "Pro Tools cannot be converted: ", false, "DAW cannot be converted: DETAIL", "Pro Tools", Detail::refined },
        { "Pro Tools audio: ", false, "DAW audio: DETAIL", "Pro Tools", Detail::refined },
        { "Converted project not readable: ", false, "converted project not readable: DETAIL", "", Detail::refined },
        { "Umgewandeltes Projekt nicht lesbar: ", false, "converted project not readable: DETAIL", "", Detail::refined },
        { "Unbekannte Endung: ", false, "unknown file ending: NAME", "", Detail::asName },
        { "Format noch nicht lesbar: ", false, "DAW files cannot be read yet", "", Detail::asDaw },
        { "Nicht entpackbar: ", false, "the file could not be unpacked: DETAIL", "", Detail::refined },
        { "Kein lesbares XML: ", false, "the file holds no readable XML: DETAIL", "", Detail::refined },
        { "Lesefehler: ", false, "the reader failed: DETAIL", "", Detail::refined },
        { "This is a Finale or MakeMusic notation file; Finale files are not imported", true,
          "This is a Finale or MakeMusic notation file; Finale files are not imported", "", Detail::none },
        { "The Sidplayer file could not be read", true, "the Sidplayer file could not be read", "", Detail::none },
        { "The Sidplayer file could not be read because its header or voice lengths are invalid", true,
          "the Sidplayer file could not be read because its header or voice lengths are invalid", "", Detail::none },
        { "The Sidplayer file contains no readable notes", true, "the Sidplayer file contains no readable notes", "",
          Detail::none },
        { "Converted Sidplayer project could not be read", true, "converted Sidplayer project could not be read", "",
          Detail::none },
        { "The Sidplayer file could not be read: ", false, "the Sidplayer file could not be read: DETAIL", "", Detail::refined },
        { "Pro-24-.sng-Datei ohne lesbare Note", true, "the DAW file contains no readable notes", "Steinberg Pro-24",
          Detail::refined },
        { "Notator-Datei ohne lesbare Note", true, "the DAW file contains no readable notes", "C-Lab Notator", Detail::refined },
        { "KCS-Datei ohne lesbare Note", true, "the DAW file contains no readable notes", "Dr. T's KCS", Detail::refined },
        { "Maschine project without notes and audio", true,
          "the Maschine project contains no notes and no audio clips, so there is nothing to import", "",
          Detail::none },
    };
    return rules;
}

struct Workstation
{
    const char* unreadable;
    const char* notConvertible;
    const char* daw;
    const char* audio;
};

const std::vector<Workstation>& workstations()
{
    static const std::vector<Workstation> rows {
        { "Cubase-Datei", "Cubase", "Cubase", "Cubase-Audio" },
        { "Cubase-Songdatei", "Cubase", "Cubase", "" },
        { "Bitwig-Datei", "Bitwig", "Bitwig", "" },
        { "REAPER-Datei", "REAPER", "REAPER", "REAPER-Audio" },
        { "FL-Studio-Datei", "FL Studio", "FL Studio", "" },
        { "Pro-Tools-Datei", "Pro Tools", "Pro Tools", "Pro-Tools-Audio" },
        { "Studio-One-Datei", "Studio One", "Studio One", "Studio-One-Audio" },
        { "Reason-Datei", "Reason", "Reason", "" },
        { "ACID-Datei", "ACID", "ACID Pro", "ACID-Audio" },
        { "Sonar-Datei", "Sonar", "Cakewalk Sonar", "Sonar audio" },
        { "Mixcraft-Datei", "Mixcraft", "Mixcraft", "" },
        { "Tracktion-Datei", "Tracktion", "Tracktion Waveform", "Tracktion-Audio" },
        { "Renoise-Datei", "Renoise", "Renoise", "" },
        { "Tracker-Datei", "Tracker", "Tracker", "" },
        { "Maschine-Datei", "Maschine", "Maschine", "" },
        { "MPC-Datei", "MPC", "MPC", "" },
        { "Logic-Datei", "Logic", "Logic Pro", "Logic-Audio" },
        { "GarageBand-Datei", "GarageBand", "GarageBand", "GarageBand-Audio" },
        { "Ableton", "Ableton", "Ableton", "Session audio" },
        { "Audition-Sitzung", "Audition", "Adobe Audition", "Audition-Audio" },
        { "Cakewalk-.wrk-Datei", "Cakewalk", "Cakewalk", "" },
        { "Pro-24-.sng-Datei", "Pro-24", "Steinberg Pro-24", "" },
        { "Notator-Datei", "Notator", "C-Lab Notator", "" },
        { "KCS-Datei", "KCS", "Dr. T's KCS", "" },
    };
    return rows;
}

// Detail texts whose user text is the same words.
const std::vector<const char*>& selfTranslatedDetails()
{
    static const std::vector<const char*> texts {
        "no marker",
        "invalid field type",
        "invalid MIDI status",
        "object is cut off",
        "shared clip without a source",
        "invalid channel",
        "RSID version is unsupported",
        "SID header is too short",
        "SID format is neither PSID nor RSID",
        "PSID version is unsupported",
        "SID data offset is invalid",
        "SIDplayer MUS data is not supported",
        "PSID has no songs",
        "PSID songs count exceeds 256",
        "SID data is empty",
        "SID load address data is too short",
        "SID data does not fit in C64 memory",
        "PSID v5 SID configuration is invalid or exceeds available addresses",
        "The SID file could not be read",
        "The SID file contains no readable notes",
        "The converted SID project could not be read",
        "not an ACID project",
        "more than one .acd file in the .acd-zip",
        "corrupt ACID block tree",
        "not a Cakewalk Sonar project",
        "corrupt Sonar block tree",
        "corrupt Mixcraft block tree",
        "not a Renoise song file",
        "not a Maschine project",
        "corrupt Maschine container",
        ".acd-zip without an .acd file",
        "not an MPC project",
        ".xpa without an .xpj file",
        "more than one .xpj file in the .xpa",
        "MPC 3 archives are not imported",
        "the MPC archive is unreadable",
        "the MPC 3 project is damaged or saved in a form Sarnik does not know",
        "GoatTracker file contains no readable notes",
        "not a Notator song",
        "not a Notator pattern",
        "the folder _[ProjectData] next to the project is missing",
        "the list of sequences is not readable",
    };
    return texts;
}

const std::vector<std::pair<const char*, const char*>>& renamedDetails()
{
    static const std::vector<std::pair<const char*, const char*>> texts{
        {"file is cut off", "the file is cut off"},
        {"reference without marker", "reference without a marker"},
        {"Tempo or time signature track not found exactly once",
         "tempo or time signature track not found exactly once"},
        {"RSID C64 BASIC files are not supported", "RSID files using C64 BASIC are not supported"},
        {"kein ACID-Projekt", "not an ACID project"},
        {"mehrere .acd-Dateien im .acd-zip", "more than one .acd file in the .acd-zip"},
        {"Blockbaum kaputt", "corrupt ACID block tree"},
        {"kein Mixcraft-Projekt", "not a Mixcraft project"},
        {"keine Cubase-Songdatei", "not a Cubase song file"},
        {"Cubase-Songdatei nicht lesbar", "the Cubase song file could not be read"},
        {"not an Audition session", "not an Adobe Audition session"},
        {"Audition session not readable", "the Adobe Audition session could not be read"},
        {"The file is not a Tracktion edit", "not a Tracktion edit"},
        {"Kein Tracker-Stück", "not a tracker module"},
        {"altes MED-Format", "old MED format, not read"},
        {"The Tracktion edit could not be read", "the Tracktion edit could not be read"},
        {"unknown Maschine version", "saved by a Maschine version Sarnik does not know"},
        {"Maschine archive not readable", "the Maschine project is saved in a form Sarnik cannot read reliably"},
        {".acd-zip ohne .acd", ".acd-zip without an .acd file"},
        {"The GoatTracker file is shorter than its four-byte identifier",
         "the GoatTracker file is shorter than its four-byte identifier"},
        {"The GTS! file does not end exactly after its legacy layout",
         "the GoatTracker file does not end exactly after its layout"},
        {"The GTS2 file does not end exactly after its legacy layout",
         "the GoatTracker file does not end exactly after its layout"},
        {"The .sng file does not have a supported GoatTracker identifier",
         "the .sng file does not have a supported GoatTracker identifier"},
        {"The GoatTracker file fits both the three-voice and the six-voice layout",
         "the GoatTracker file fits both the three-voice and the six-voice layout"},
        {"The GoatTracker file has an incomplete or inconsistent three-voice layout",
         "the GoatTracker file has an incomplete or inconsistent three-voice layout"},
        {"The GoatTracker file could not be read", "the GoatTracker file could not be read"},
        {"Converted GoatTracker project could not be read", "converted GoatTracker project could not be read"},
        {"sequence file is corrupt", "a sequence file is corrupt"},
        {"kein FLhd am Anfang", "not an FL Studio project"},
        {"die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen unbekannt",
         "the file does not name its FL Studio version, so the sizes of its records are unknown"},
        {"zu kurz fuer Gzip", "the file is too short for a gzip archive"},
        {"kein Gzip-Kopf", "the file is not a gzip archive"},
        {"Gzip-Kopf hat reservierte Flags", "the gzip header has reserved flags set"},
        {"Gzip-Extra-Feld ist abgeschnitten", "the gzip header is cut off"},
        {"Gzip-Dateiname ist abgeschnitten", "the gzip header is cut off"},
        {"Gzip-Kommentar ist abgeschnitten", "the gzip header is cut off"},
        {"Gzip-Kopf-CRC ist abgeschnitten", "the gzip header is cut off"},
        {"Gzip enthaelt keine Deflate-Daten", "the gzip archive holds no compressed data"},
        {"Gzip entpackt mehr als die Grenze von 268435456 Bytes", "the gzip archive unpacks to more than 256 MB"},
        {"Gzip-Daten nicht entpackbar", "the gzip data is damaged"},
        {"Gzip-Daten sind abgeschnitten", "the gzip data is cut off"},
        {"Gzip-Nachsatz ist abgeschnitten", "the gzip trailer is cut off"},
        {"unbekannter Grund", "for an unknown reason"},
        {"kein Cakewalk-Kopf", "not a Cakewalk song file"},
        {"Dateiversion unbekannt", "the file version is unknown"},
        {"Blockstrom kaputt", "the chunk stream is broken"},
        {"keine Spuren, nur SysEx", "the file holds no tracks, only system exclusive data"},
        {"Aufl\xC3\xB6sung fehlt", "the time resolution is missing"},
        {"kein Pro-24-Kopf", "not a Pro-24 song"},
        {"Datei zu kurz f\xC3\xBCr einen Pro-24-Kopf", "the file is too short for a Pro-24 song"},
        {"Masterspur au\xC3\x9F"
         "erhalb der Datei",
         "the master track lies outside the file"},
        {"Masterspur ohne Ende", "the master track has no end"},
        {"Marke hinter der Masterspur fehlt", "the mark behind the master track is missing"},
        {"Spurtabelle l\xC3\xA4uft in die Masterspur", "the track table runs into the master track"},
        {"kein Notator-Kopf", "not a Notator file"},
        {"too short for a Notator song", "the file is too short for a Notator song"},
        {"keine KCS-Datei", "not a KCS song"},
        {"Zeitaufl\xC3\xB6sung unbekannt", "the time resolution is unknown"},
        {"verschlossen", "Reason song from an older Reason version or a demo song: its content is locked"},
        {"locked", "Reason song from an older Reason version or a demo song: its content is locked"},
    };
    return texts;
}

bool isDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

juce::String joinLines (const juce::StringArray& lines)
{
    return lines.joinIntoString ("\r\n");
}
} // namespace

juce::String importErrorText (const juce::String& error)
{
    if (error.startsWith ("LUNA database is cut off"))
        return fillTemplate ("DAW file not readable: DETAIL",
                             { { "DAW", "LUNA" }, { "DETAIL", juce::translate ("the file is cut off") } });

    for (const auto& rule : errorRules())
    {
        const juce::String match (rule.match);
        if (rule.exact ? error != match : ! error.startsWith (match))
            continue;
        const auto rest = error.substring (match.length());
        switch (rule.detail)
        {
            case Detail::refined:
                return fillTemplate (rule.userTemplate, { { "DAW", rule.daw }, { "DETAIL", archiveErrorText (rest) } });
            case Detail::asDaw:
                return fillTemplate (rule.userTemplate, { { "DAW", rest } });
            case Detail::asPath:
                return fillTemplate (rule.userTemplate, { { "PATH", rest } });
            case Detail::asName:
                return fillTemplate (rule.userTemplate, { { "NAME", rest } });
            case Detail::none:
                return juce::translate (rule.userTemplate);
        }
    }

    for (const auto& row : workstations())
    {
        const juce::String audio (row.audio);
        if (audio.isNotEmpty() && error.startsWith (audio + ": "))
            return fillTemplate ("DAW audio: DETAIL",
                                 { { "DAW", row.daw }, { "DETAIL", archiveErrorText (error.substring (audio.length() + 2)) } });
        const auto unreadable = juce::String (row.unreadable) + " nicht lesbar: ";
        if (error.startsWith (unreadable))
            return fillTemplate ("DAW file not readable: DETAIL",
                                 { { "DAW", row.daw },
                                   { "DETAIL", archiveErrorText (error.substring (unreadable.length())) } });
        const auto notConvertible = juce::String (row.notConvertible) + " nicht umwandelbar: ";
        if (error.startsWith (notConvertible))
            return fillTemplate ("DAW cannot be converted: DETAIL",
                                 { { "DAW", row.daw },
                                   { "DETAIL", archiveErrorText (error.substring (notConvertible.length())) } });
    }
    // The stored text stays in the log and the mail; the window gets no German.
    return looksUntranslated (error) ? juce::translate ("the file could not be read") : error;
}

juce::StringArray importErrorPrefixes()
{
    juce::StringArray prefixes;
    for (const auto& rule : errorRules())
        if (rule.detail == Detail::refined || rule.detail == Detail::none)
            prefixes.add (rule.match);
    for (const auto& row : workstations())
    {
        if (juce::String (row.audio).isNotEmpty())
            prefixes.add (juce::String (row.audio) + ": ");
        prefixes.add (juce::String (row.unreadable) + " nicht lesbar: ");
        prefixes.add (juce::String (row.notConvertible) + " nicht umwandelbar: ");
    }
    return prefixes;
}

juce::String readerErrorText (const juce::String& text)
{
    static const auto prefixes = importErrorPrefixes();
    for (const auto& prefix : prefixes)
        if (text.startsWith (prefix))
            return importErrorText (text);
    return text;
}

juce::String archiveErrorText (const juce::String& detail)
{
    const juce::String archiveByte ("Archive byte ");
    if (detail.startsWith (archiveByte))
    {
        const auto colon = detail.indexOfChar (archiveByte.length(), ':');
        const auto digits = colon > 0 ? detail.substring (archiveByte.length(), colon) : juce::String();
        if (isDigits (digits))
        {
            auto rest = detail.substring (colon + 1);
            if (rest.startsWithChar (' '))
                rest = rest.substring (1);
            return fillTemplate ("archive byte BYTE: DETAIL", { { "BYTE", digits }, { "DETAIL", archiveErrorText (rest) } });
        }
    }

    const juce::String cutOff ("file is cut off at byte ");
    if (detail.startsWith (cutOff) && isDigits (detail.substring (cutOff.length())))
        return fillTemplate ("the file is cut off at byte BYTE", { { "BYTE", detail.substring (cutOff.length()) } });

    const juce::String container ("invalid CPR container ");
    if (detail.startsWith (container) && detail.length() - container.length() == 4)
        return fillTemplate ("invalid CPR container KIND", { { "KIND", detail.substring (container.length()) } });

    const juce::String header ("unknown CPR header: ");
    if (detail.startsWith (header) && detail.length() - header.length() == 4)
        return fillTemplate ("unknown CPR header: KIND", { { "KIND", detail.substring (header.length()) } });

    for (const auto* text : selfTranslatedDetails())
        if (detail == utf8 (text))
            return juce::translate (utf8 (text));
    for (const auto& [text, userText] : renamedDetails())
        if (detail == utf8 (text))
            return juce::translate (userText);

    const auto tracker = utf8 ("Tracker-Format nicht unterstützt: ");
    if (detail.startsWith (tracker))
        return fillTemplate ("tracker format not supported: FORMAT",
                             { { "FORMAT", detail.fromFirstOccurrenceOf (": ", false, false) } });

    return looksUntranslated (detail) ? juce::translate ("its contents could not be interpreted") : detail;
}

bool looksUntranslated (const juce::String& text)
{
    // Words of the readers' German texts that English texts do not use.
    static const std::set<juce::String> germanWords {
        "nicht", "kein", "keine", "keinen", "keiner", "ohne", "fuer", "zu", "noch", "der", "die", "das", "dem",
        "den", "des", "und", "oder", "mit", "ist", "sind", "steht", "hinter", "datei", "dateien", "lesbar",
        "entpackbar", "umwandelbar", "unbekannt", "unbekannte", "unbekannter", "grund", "enthaelt", "fehlt",
        "fehlen", "abgeschnitten", "kopf", "fassung", "ereignis", "zeigt", "spur", "spuren", "elemente", "mehr",
        "als", "bei", "gedehnt", "punkte", "versatz", "pruefbar", "gesetzt", "satzgroesse", "satzgroessen",
        "daten", "nachsatz", "grenze", "knoten", "verweise", "zeilen", "zustaende", "gruende", "wegen",
        "fehlendem", "fehlender", "gewarpte", "auf", "aus", "vor", "ein", "eine", "einer", "zwischen", "ueber",
        "unter", "lesefehler", "kaputt", "verschlossen", "teilweise", "gelesen", "viele", "vom", "im", "beim",
        "reservierte", "uebergebenen", "ungueltig", "ungueltige", "fehlerhaft", "leer", "zeit", "laenge",
    };

    static const juce::String umlauts (juce::CharPointer_UTF8 ("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f"));

    if (text.containsAnyOf (umlauts))
        return true;
    for (const auto& token : juce::StringArray::fromTokens (text, false))
    {
        // An internal code: lower-case words joined by underscores.
        const auto bare = token.trimCharactersAtEnd (":;,.)\"'").trimCharactersAtStart ("(\"'");
        if (bare.containsChar ('_') && bare.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_")
            && juce::CharacterFunctions::isLetter (bare[0]))
            return true;
        // A path keeps its own words.
        if (token.containsAnyOf ("/\\"))
            continue;
        for (const auto& word : juce::StringArray::fromTokens (token, "-;:,.()'\"=0123456789", ""))
            if (germanWords.count (word.toLowerCase()) > 0)
                return true;
    }
    return false;
}

int countFailedFiles (const std::vector<ImportRun>& runs)
{
    int failed = 0;
    for (const auto& run : runs)
        for (const auto& file : run.files)
            if (file.state == FolderScan::EntryState::failed)
                ++failed;
    return failed;
}

juce::StringArray importReportHeader (const std::vector<ImportRun>& runs, const juce::String& version,
                                      const juce::String& system, const juce::String& language)
{
    int newProjects = 0;
    int changed = 0;
    int unchanged = 0;
    for (const auto& run : runs)
    {
        newProjects += run.newProjects;
        changed += run.changed;
        unchanged += run.unchanged;
    }

    juce::StringArray lines;
    lines.add ("Sarnik import report");
    lines.add ("Version: " + version);
    lines.add ("System: " + system);
    lines.add ("Language: " + language);
    lines.add ("Projects: " + juce::String (newProjects) + " new, " + juce::String (changed) + " changed, "
               + juce::String (unchanged) + " unchanged, failed: " + juce::String (countFailedFiles (runs)));
    lines.add ({});
    return lines;
}

juce::StringArray importReportFailures (const std::vector<ImportRun>& runs, const juce::String& homeFolder)
{
    juce::StringArray lines;
    for (const auto& run : runs)
    {
        if (run.state == ImportRun::readFailed)
            lines.add (hideHomeFolder ("Folder failed: " + run.label, homeFolder));
        for (const auto& file : run.files)
            if (file.state == FolderScan::EntryState::failed)
                lines.add (hideHomeFolder (file.name + ": " + file.message, homeFolder));
    }
    return lines;
}

juce::URL importMailRequest (const juce::String& subject, const juce::StringArray& header,
                             const juce::StringArray& failures, int count, const juce::String& address)
{
    count = juce::jlimit (0, failures.size(), count);
    auto lines = header;
    for (int i = 0; i < count; ++i)
        lines.add (failures[i]);
    if (count < failures.size())
        lines.add ("... and " + juce::String (failures.size() - count)
                   + " more. Use \"Copy\" in the import window and paste the list.");

    return juce::URL ("mailto:" + address)
        .withParameter ("subject", subject)
        .withParameter ("body", joinLines (lines));
}

bool importMailFits (const juce::String& subject, const juce::StringArray& header, const juce::StringArray& failures,
                     int count, const juce::String& address)
{
    return importMailRequest (subject, header, failures, count, address).toString (true).length() <= importMailLimit;
}

juce::URL importProblemReport (const std::vector<ImportRun>& runs, const juce::String& version,
                               const juce::String& system, const juce::String& language,
                               const juce::String& homeFolder, const juce::String& address)
{
    const auto failed = countFailedFiles (runs);
    const auto subject = failed > 0 ? "Sarnik import: " + juce::String (failed) + " could not be read"
                                    : juce::String ("Sarnik import: a folder could not be read");
    const auto header = importReportHeader (runs, version, system, language);
    const auto failures = importReportFailures (runs, homeFolder);

    int count = 0;
    while (count < failures.size() && importMailFits (subject, header, failures, count + 1, address))
        ++count;
    // The line of what was left out can make a shorter list longer than the limit.
    while (count > 0 && ! importMailFits (subject, header, failures, count, address))
        --count;
    return importMailRequest (subject, header, failures, count, address);
}

juce::String lowerSlashPath (const juce::String& path)
{
    return path.toLowerCase().replaceCharacter ('\\', '/');
}

juce::String hideHomeFolder (const juce::String& text, const juce::String& homeFolder)
{
    const auto home = lowerSlashPath (homeFolder);
    if (home.length() <= 1)
        return text;

    auto result = text;
    int from = 0;
    for (;;)
    {
        const auto at = lowerSlashPath (result).indexOf (from, home);
        if (at < 0)
            break;
        const auto end = at + home.length();
        const auto next = result[end];
        if (end == result.length() || next == '/' || next == '\\')
            result = result.replaceSection (at, home.length(), "~");
        from = at + 1;
    }
    return result;
}

} // namespace sarnik
