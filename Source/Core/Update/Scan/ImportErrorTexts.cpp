// User texts of failed imports and the import problem mail.

#include "Core/Update/Scan/ImportErrorTexts.h"

#include "Core/Platform/SafeFileName.h"

#include <optional>
#include <set>
#include <string>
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
    // The lookup key is the whole English template, so changing one letter of a template also
    // changes its key; JUCE gives the key back when no translation is loaded for it. The
    // placeholder words are searched in the translated text, so a translation must carry them over
    // unchanged and in capitals.
    const auto text = juce::translate (source);
    juce::String out;
    int i = 0;
    while (i < text.length())
    {
        bool replaced = false;
        // The values are tried in list order and the first name found at this position wins, so
        // when a list holds the same name twice, as the Fill of a pattern with two COUNT words
        // does, the earlier value is used. With BYTE = 12 and DETAIL = "the file is cut off",
        // "archive byte BYTE: DETAIL" becomes "archive byte 12: the file is cut off".
        for (const auto& [name, value] : values)
        {
            const juce::String placeholder (name);
            if (text.substring (i).startsWith (placeholder))
            {
                out += value;
                // Moves past the placeholder in the template and not past the value, since i
                // counts characters of the template while the value went to the output alone.
                i += placeholder.length();
                replaced = true;
                break;
            }
        }
        // Copies one whole character, not one byte, so letters outside ASCII in a translation stay
        // intact. A capitalised word in the template that has no value in the list also takes this
        // way and appears literally.
        if (! replaced)
            out += juce::String::charToString (text[i++]);
    }
    return out;
}

// Reads the bytes as UTF-8. The juce::String constructor for a plain char pointer expects ASCII,
// so table texts that may hold letters such as the one in "Kein Tracker-Stück" have to pass
// through here, or the comparison with a reader's text would fail.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Says what importErrorText does with the part of the error behind the matched prefix, and so
// which placeholder of the template receives it.
enum class Detail
{
    // The rest is a reader's own reason and goes through archiveErrorText before it replaces
    // DETAIL, so both halves of the sentence end up in the user's language.
    refined,
    // The rest itself names the workstation and replaces DAW; the daw field of the rule is not
    // used.
    asDaw,
    // The rest replaces PATH as it stands, without a search for known details, because the words
    // of a path must not be translated.
    asPath,
    asName,
    // The template is a complete sentence and is translated without filling anything in.
    none
};

// One row of the table that importErrorText walks through: how to recognise a stored error and
// which sentence the user gets for it.
struct ErrorRule
{
    // Compared with upper and lower case kept. A prefix carries its closing colon and space, so
    // that the text cut off behind it begins directly with the detail.
    const char* match;
    /** An exact text instead of a prefix. */
    bool exact;
    // An English sentence that is at the same time the key for juce::translate. It may hold only
    // the placeholders that the rule's Detail fills, since others would be shown to the user as
    // they are.
    const char* userTemplate;
    // The product name that replaces DAW for Detail::refined. It is empty where the template has
    // no DAW word or, with asDaw, takes the name from the error itself.
    const char* daw;
    Detail detail;
};

// The rules before the workstation table, in their order.
const std::vector<ErrorRule>& errorRules()
{
    // The first row that fits decides, so a longer prefix must stand before a shorter one that it
    // begins with. If "LUNA " came first, "LUNA cannot be converted: x" would be shown as "LUNA
    // file not readable: cannot be converted: x". The exact rows need no such order: "The
    // Sidplayer file could not be read" does not take the longer texts that start with the same
    // words.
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

// One workstation whose readers build their errors from a fixed scheme: a name, the kind of
// failure, a colon and a detail. importErrorText, importErrorPrefixes and knownRefusals each put
// the full prefixes together from these fields, so a change to the scheme has to be made in all
// three.
struct Workstation
{
    // Completed with " nicht lesbar: " to form the prefix of a file that could not be read.
    const char* unreadable;
    // Completed with " nicht umwandelbar: ". Two rows may share it, as the two Cubase rows do; the
    // earlier one then answers, which makes no difference while both show the same daw.
    const char* notConvertible;
    // The name the user sees, which can differ from the one in the error: "Logic nicht
    // umwandelbar: " leads to a sentence about "Logic Pro".
    const char* daw;
    // Completed with ": " for refusals about audio. An empty text means that there is no such
    // prefix; the users of the table must test for it, because ": " alone would otherwise be taken
    // as a prefix.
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
    // These texts are compared as a whole and serve as their own translation keys. An English
    // detail missing from all the tables would still reach the user, but in English whatever
    // language is set, because archiveErrorText returns it without a translation.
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

// Pairs of a reader's exact text and the English sentence shown for it. Several reader texts may
// lead to one sentence: the four gzip texts about a cut off extra field, file name, comment and
// header checksum all become "the gzip header is cut off".
const std::vector<std::pair<const char*, const char*>>& renamedDetails()
{
    // The left texts go through utf8 before they are compared, the right ones are plain ASCII keys
    // for juce::translate. A hex escape swallows all hex digits that follow it, which is why the
    // literal with \x9F is split before the letter e; joined, it would no longer be the same text.
    // The byte limit 268435456 is 256 * 1024 * 1024, hence the 256 MB in its sentence.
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

// True for one or more ASCII digits. The test for an empty text is needed because containsOnly
// finds nothing wrong in an empty string, and archiveErrorText passes one when it found no colon.
bool isDigits (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789");
}

/** A reader's refusal by its pattern, in which COUNT stands for a number, NAME for
    any text and a final DETAIL for a detail of its own; the first pattern that
    matches decides. Many patterns share one user text: what the user can act on. */
struct RefusalDetail
{
    // COUNT, NAME and DETAIL are read as placeholders wherever they stand, even directly behind a
    // letter or digit, so a pattern cannot contain these words literally. DETAIL must come last,
    // since it takes the whole rest of the text.
    const char* pattern;
    // The translation key of the user's sentence. It may use the placeholders of its own pattern,
    // and may also leave them out, which drops the value. If the pattern has a placeholder twice,
    // the sentence can show only the first value.
    const char* userText;
};

// The table behind refusalText and, through knownRefusals, part of the list of all known refusals.
const std::vector<RefusalDetail>& refusalDetails()
{
    // The order of the rows carries meaning. "Eintrag NAME nicht entpackt: der Import entpackt
    // mehr als die Grenze von COUNT Bytes" stands before "Eintrag NAME nicht entpacktDETAIL",
    // which would also match that text and lose the limit. In the same way "Archiv nicht lesbar
    // (keine Bytes)" stands before the row with NAME in the brackets. A new general pattern
    // belongs behind the special ones.
    static const std::vector<RefusalDetail> rows {
        // The limits that keep a hostile file from using up the computer.
        { "Zu viele XML-Elemente: mehr als COUNT", "the file holds more than COUNT XML elements" },
        { "Zu viele XML-Attribute: mehr als COUNT", "the file holds more than COUNT XML attributes" },
        { "Zu viele Elemente: mehr als COUNT", "the file holds more than COUNT elements" },
        { "Zu viele Zeilen: mehr als COUNT", "the file holds more than COUNT lines" },
        { "Zu viele Werte: mehr als COUNT", "the file holds more than COUNT values" },
        { "Zu viele Clips: mehr als COUNT", "the project holds more than COUNT clips" },
        { "Zu viele Noten: mehr als COUNT", "the project holds more than COUNT notes" },
        { "mehr als COUNT Ereignisse", "the file holds more than COUNT events" },
        { "Eintrag NAME ist groesser als die Grenze von 256 MiB", "the entry NAME is larger than the limit of 256 MiB" },
        { "Eintrag NAME nicht entpackt: der Import entpackt mehr als die Grenze von COUNT Bytes",
          "the entry NAME was not unpacked: the import unpacks more than the limit of COUNT bytes" },
        { "Objektbaum tiefer als COUNT", "the object tree is nested deeper than COUNT levels" },
        { "nesting exceeds COUNT", "the object tree is nested deeper than COUNT levels" },
        { "XML zu tief verschachtelt", "the XML is nested too deeply" },
        { "zu tief geschachtelt", "the data is nested too deeply" },
        { "Zeile COUNT: Bloecke zu tief verschachtelt", "line COUNT: the blocks are nested too deeply" },
        { "element tree too large for a file of COUNT bytes", "the element tree is too large for a file of COUNT bytes" },
        { "zu viele Werte", "the data holds too many values" },
        { "Text zu lang an Stelle 0", "a text in the data is too long" },
        // Archives.
        { "Eintrag NAME nicht entpacktDETAIL", "the entry NAME could not be unpacked" },
        { "Eintrag nicht im Archiv: NAME", "the entry NAME is not in the archive" },
        { "Archiv nicht lesbar (keine Bytes)", "the archive is empty" },
        { "Archiv nicht lesbar (NAME)", "the archive is not readable" },
        { "Archiv nicht lesbar", "the archive is not readable" },
        { "Archiv enthaelt project.xml nicht", "the archive holds no project.xml" },
        { "project.xml ist kein lesbares XML: DETAIL", "project.xml holds no readable XML: DETAIL" },
        { "project.xml nicht lesbar: DETAIL", "project.xml is not readable: DETAIL" },
        { "metadata.xml nicht lesbar: DETAIL", "metadata.xml is not readable: DETAIL" },
        { "gzip: DETAIL", "the packed data is damaged: DETAIL" },
        // JSON.
        { "JSON: NAME", "the JSON data is damaged" },
        { "Doppelpunkt erwartet", "the JSON data is damaged" },
        { "Komma oder ] erwartet", "the JSON data is damaged" },
        { "Komma oder } erwartet", "the JSON data is damaged" },
        { "Schluessel erwartet", "the JSON data is damaged" },
        { "Steuerzeichen im Text", "the JSON data is damaged" },
        { "Text endet im Escape", "the JSON data is damaged" },
        { "Text endet im Text", "the JSON data is damaged" },
        { "Text endet vor dem Wert", "the JSON data is damaged" },
        { "Zahl erwartet", "the JSON data is damaged" },
        { "Zeichen nach dem Wert", "the JSON data is damaged" },
        { "Ziffer im Exponenten erwartet", "the JSON data is damaged" },
        { "Ziffer nach dem Punkt erwartet", "the JSON data is damaged" },
        { "einzelnes Ersatzzeichen", "the JSON data is damaged" },
        { "unbekanntes Wort", "the JSON data is damaged" },
        { "ungueltiges Escape", "the JSON data is damaged" },
        { "ungueltiges UTF-8", "the JSON data is damaged" },
        { "ungueltiges \\u-Escape", "the JSON data is damaged" },
        // XML.
        { "XML nicht lesbar: NAME", "the XML is malformed" },
        { "Keine XML-Bytes", "the file holds no XML" },
        { "Kein Wurzelelement", "the XML is malformed" },
        { "Mehr als ein Wurzelelement", "the XML is malformed" },
        { "Nicht erlaubter XML-Knoten vor der Wurzel", "the XML is malformed" },
        { "Nicht erlaubter XML-Knoten", "the XML is malformed" },
        { "Nicht erlaubter XML-Name", "the XML is malformed" },
        { "Nicht erlaubtes XML-Attribut", "the XML is malformed" },
        { "Doppeltes XML-Attribut", "the XML is malformed" },
        { "Gemischter Inhalt", "the XML is malformed" },
        { "Unbekannte oder verbotene Ersetzung", "the XML is malformed" },
        { "Ungueltiges UTF-8 oder verbotenes XML-Zeichen", "the XML is malformed" },
        // REAPER's project text, line by line.
        { "Zeile 1: REAPER_PROJECT fehlt", "not a REAPER project" },
        { "Zeile COUNT: > ohne Block", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: Block nicht geschlossen", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: Blockende ungueltig", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: Anfuehrungszeichen offen", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: Zahl fehlt", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: keine Zahl: NAME", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: ausserhalb des Projekts", "line COUNT: the project text is malformed" },
        { "Zeile COUNT: IGNTEMPO ungueltig", "line COUNT: the project text is malformed" },
        // Live's binary sets.
        { "altes Binaerformat: DETAIL", "old binary format: DETAIL" },
        { "no header ab 1e 56 78 or 1e 12 34", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "root is NAME, not LiveDocument", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "build plan has no name before byte COUNT", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "class has no build plan: NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "class name is not ASCII at byte COUNT", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "class reference does not start with 00 before byte COUNT",
          "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "collection class used as an entry: NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "collection kind -2 has COUNT entries", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "count NAME does not fit NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "duplicate build plan: NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "extra data after the last value at byte COUNT",
          "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "text extends past end of file at byte COUNT",
          "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "text is not valid UTF-16 at byte COUNT", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "value extends past end of file at byte COUNT",
          "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "type marker NAME at NAME.NAME differs from measurement",
          "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "unknown type marker NAME at NAME.NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "unknown type marker NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "unknown collection kind NAME at NAME", "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "yes/no field has value NAME before byte COUNT",
          "the Live set's binary data is damaged or in a form Sarnik does not know" },
        { "NAME: COUNT NAME nodes", "the set is not built as Live builds its sets" },
        // Bitwig's object stream.
        { "keine BtWg-Datei", "not a Bitwig project file" },
        { "Wurzel ist kein Bitwig-Dokument", "not a Bitwig project file" },
        { "keine Bitwig-Projektdatei, sondern NAME", "not a Bitwig project file" },
        { "Bitwig-Version fehlt im Angabenblock", "the file does not name its Bitwig version" },
        { "das Dokument hat keine Spurgruppe", "the project has no tracks" },
        { "Bitwig-Datei nur teilweise gelesen: der Objektstrom endet bei COUNT statt bei COUNT",
          "the Bitwig file could be read only in part: its object stream ends early" },
        { "Kopf enthaelt keine Hexziffer", "the Bitwig object stream is damaged" },
        { "Kopf zeigt hinter das Dateiende", "the Bitwig object stream is damaged" },
        { "Formatversion COUNT ist unbekannt", "the Bitwig object stream is damaged" },
        { "kein Wurzelobjekt", "the Bitwig object stream is damaged" },
        { "Verweis auf Objekt COUNT, das es nicht gibt", "the Bitwig object stream is damaged" },
        { "Zeichenkettenmodus COUNT ist unbekannt", "the Bitwig object stream is damaged" },
        { "unbekannter Feldtyp NAME", "the Bitwig object stream is damaged" },
        { "unbekannter Kartentyp NAME", "the Bitwig object stream is damaged" },
        // FL Studio's event stream.
        { "kein FLdt hinter dem Kopf", "the FL Studio event stream is damaged" },
        { "FLdt nennt COUNT Byte, die Datei hat nur noch COUNT", "the FL Studio event stream is damaged" },
        { "Kopflaenge ist COUNT, erwartet 6", "the FL Studio event stream is damaged" },
        { "zu kurz fuer den Kopf: COUNT Byte", "the FL Studio event stream is damaged" },
        { "Ereignis 0xNAME will COUNT Byte, es sind nur noch COUNT", "the FL Studio event stream is damaged" },
        { "die Laengenzahl ist unplausibel lang", "the FL Studio event stream is damaged" },
        { "die Laengenzahl laeuft ueber das Stromende hinaus", "the FL Studio event stream is damaged" },
        { "Bytes NAME", "the FL Studio event stream is damaged" },
        { "Marker: Zeit nicht schreibbar", "a time or length in the project cannot be written" },
        { "Muster COUNT: Zeit oder Dauer nicht schreibbar", "a time or length in the project cannot be written" },
        { "Playlist-Eintrag COUNT: Zeit oder Dauer nicht schreibbar", "a time or length in the project cannot be written" },
        // Cubase's archive.
        { "Arrangement1 archive is missing", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "Drum pattern byte COUNTDETAIL", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "FNPath boundary exceeded", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "FNPath is missing", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "MPatternEvent is longer than its values", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "hitpoint count exceeds PAudioClip", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "invalid marker time", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "invalid track fields", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "track boundary exceeded", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "unknown track field type", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "warp scale class", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "warp scale points", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "warp scale size", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "warp scale type", "the Cubase project data is damaged or in a form Sarnik does not know" },
        { "keine Cubase-ARR-Datei", "not a Cubase arrangement file" },
        { "Cubase-ARR-Datei nicht lesbar", "the Cubase arrangement file could not be read" },
        // Logic's project data and the property lists of packages.
        { "byte 0: Logic header not readable", "the Logic project data is damaged" },
        { "byte 16: file is cut off", "the Logic project data is damaged" },
        { "block header is cut off", "the Logic project data is damaged" },
        { "block length beyond the end of the file", "the Logic project data is damaged" },
        { "ProjectData is too short", "the Logic project data is damaged" },
        { "ProjectData block header is incomplete", "the Logic project data is damaged" },
        { "ProjectData block payload is incomplete", "the Logic project data is damaged" },
        { "projectData: not an NSKeyedArchiver", "the Logic project data is damaged" },
        { "projectData: song block is missing", "the Logic project data is damaged" },
        { "property list: dictionary is cut off", "the package's property list is damaged" },
        { "property list: no binary property list header", "the package's property list is damaged" },
        { "property list: top object is not a dictionary", "the package's property list is damaged" },
        { "property list: trailer out of range", "the package's property list is damaged" },
        // MPC.
        { "data object is missing", "the MPC 3 project is damaged or saved in a form Sarnik does not know" },
        { "unrecognized header", "the MPC 3 project is damaged or saved in a form Sarnik does not know" },
        { "MPC 3 project", "the MPC 3 project is damaged or saved in a form Sarnik does not know" },
        { "sequence file is corrupt: NAME", "a sequence file is corrupt" },
        // Maschine.
        { "Maschine archive not readable: NAME", "the Maschine project is saved in a form Sarnik cannot read reliably" },
        // Reason.
        { "not a Reason song", "not a Reason song" },
        { "song part damaged", "a part of the song is damaged" },
        { "version unclear", "the Reason version of the song is unclear" },
        { "note value cannot be written", "a note value cannot be written" },
        { "tempo cannot be written", "the tempo cannot be written" },
        // Others, one format each.
        { "Not a Digital Performer project", "not a Digital Performer project" },
        { "Digital Performer file is too short", "the Digital Performer file is too short" },
        { "Not a MorningDAW project", "not a MorningDAW project" },
        { "kein Projekt", "the file holds no project" },
        { "no readable project was built", "no readable project could be built" },
        { "no project was built", "no readable project could be built" },
        { "the Tracktion edit could not be converted", "the Tracktion edit could not be converted" },
        { "the project has no readable notes or audio clips", "the project has no readable notes or audio clips" },
        { "Umwandlung ohne Dokument", "the conversion gave no project" },
        { "Sampleaufloesung gescheitert: DETAIL", "the samples could not be found: DETAIL" },
        { "unbekannte Ausnahme", "for an unknown reason" },
        { "unknown failure", "for an unknown reason" },
        { "not enough memory", "there is not enough memory" },
    };
    return rows;
}

/** Text with one element per character, so that a place in it is reached at once. */
using Characters = std::basic_string<juce::juce_wchar>;

Characters characters (const juce::String& text)
{
    Characters out;
    // The pointer moves by whole characters. Indexing a juce::String stored as UTF-8 has to walk
    // from its start each time, which would make the repeated tries in matchFrom slow.
    for (auto at = text.getCharPointer(); ! at.isEmpty();)
        out.push_back (at.getAndAdvance());
    return out;
}

/** Whether the text matches the pattern from the positions on; fills the values of its placeholders.
    Each call takes a character or a placeholder of the pattern, so the depth is the pattern's length. */
bool matchFrom (const Characters& pattern, std::size_t p, const Characters& text, std::size_t t, Fill& values)
{
    // None of these words begins with another, so their order does not matter. The pointers are
    // stored as names in the Fill that is returned, which works because string literals live as
    // long as the program.
    static const char* placeholders[] { "COUNT", "NAME", "DETAIL" };
    // The match covers the whole text: a pattern that is used up while characters of the text are
    // left over does not fit.
    if (p == pattern.size())
        return t == text.size();
    for (const auto* placeholder : placeholders)
    {
        const auto word = characters (placeholder);
        // Near the end of the pattern compare sees fewer characters than the word has and reports
        // a difference, so no separate check of the length is needed.
        if (pattern.compare (p, word.size(), word) != 0)
            continue;
        const auto next = p + word.size();
        const bool count = juce::String (placeholder) == "COUNT";
        // The shortest value that lets the rest match; a detail is the whole rest.
        for (auto end = juce::String (placeholder) == "DETAIL" ? text.size() : t + 1; end <= text.size() && end > t; ++end)
        {
            // The value grows by one character per round, so checking the newest one is enough.
            // Once it is not a digit, all longer values would contain it too, and the search can
            // stop.
            if (count && (text[end - 1] < '0' || text[end - 1] > '9'))
                break;
            // Remembers where the value of this placeholder belongs in the list, because the calls
            // for the rest of the pattern enter theirs first.
            const auto before = values.size();
            if (matchFrom (pattern, next, text, end, values))
            {
                juce::String value;
                for (auto i = t; i < end; ++i)
                    value += juce::String::charToString (text[i]);
                // Inserts before the values found further right, so that the list ends in the
                // order of the text. For "count NAME does not fit NAME" the second NAME is entered
                // first and the first one is then put in front of it; fillTemplate relies on this
                // when it takes the first entry of a name.
                values.insert (values.begin() + (std::ptrdiff_t) before, { placeholder, value });
                return true;
            }
            values.resize (before);
        }
        // A placeholder word is not compared as literal text after its values have failed, so the
        // whole attempt ends here.
        return false;
    }
    // The length is tested first, so the text is not read beyond its end when the pattern still
    // expects characters. Literal characters must agree exactly, including case.
    if (t >= text.size() || pattern[p] != text[t])
        return false;
    return matchFrom (pattern, p + 1, text, t + 1, values);
}

/** Whether the whole text matches the pattern; fills the values of its placeholders. The readers'
    refusals are short: a longer text is none of them, and is not searched. */
bool matchesPattern (const juce::String& pattern, const juce::String& text, Fill& values)
{
    constexpr int longestRefusal = 4096;
    // The length is tested before either string is copied. The limit matters because the tries
    // multiply with each NAME: a pattern such as "unknown type marker NAME at NAME.NAME" can try
    // many splits of the text for the first value and, for each of them, many more for the second.
    return text.length() <= longestRefusal && matchFrom (characters (pattern), 0, characters (text), 0, values);
}

/** The positions readers add to a refusal ("an Stelle 12", "bei 0x1f", "(Byte 4, Ereignis 2)"). */
const std::vector<const char*>& positionPatterns()
{
    // Each pattern begins with a space, so cutting it off leaves no blank at the end of the
    // refusal. A new one must contain COUNT or NAME, because withoutPosition takes the words
    // before that placeholder as its search text.
    static const std::vector<const char*> patterns { " an Stelle COUNT", " bei 0xNAME", " (Byte COUNT, Ereignis COUNT)" };
    return patterns;
}

/** The text with the position a reader added to it cut off. */
juce::String withoutPosition (const juce::String& text)
{
    for (const auto* pattern : positionPatterns())
    {
        const juce::String suffix (pattern);
        // The fixed start of the pattern, such as " an Stelle " or " (Byte ", which can be found
        // with a plain search before the full pattern is tried.
        const auto head = suffix.upToFirstOccurrenceOf (suffix.contains ("COUNT") ? "COUNT" : "NAME", false, false);
        // Searches from the back because the position stands at the end of a refusal; the same
        // words may occur earlier as part of the message.
        const auto at = text.lastIndexOf (head);
        // Covers both a missing position (-1) and a text that consists of nothing but a position
        // (0), where cutting would leave an empty refusal.
        if (at <= 0)
            continue;
        Fill ignored;
        // Cuts only if the pattern covers everything up to the end. "Zahl erwartet an Stelle 12"
        // becomes "Zahl erwartet", while "Zahl erwartet an Stelle 12 im Text" keeps its position,
        // because COUNT accepts digits alone. At most one position is removed.
        if (matchesPattern (suffix, text.substring (at), ignored))
            return text.substring (0, at);
    }
    return text;
}

/** The user text of a refusal that a row of refusalDetails knows; none for any other. */
std::optional<juce::String> refusalText (const juce::String& detail)
{
    const auto bare = withoutPosition (detail);
    for (const auto& row : refusalDetails())
    {
        Fill values;
        const auto pattern = utf8 (row.pattern);
        // The text is tried without its position first and then as it came, since a few patterns
        // contain the position themselves: "Text zu lang an Stelle 0" loses its end in
        // withoutPosition and can be recognised only in its full form.
        if (! matchesPattern (pattern, bare, values) && ! matchesPattern (pattern, detail, values))
            continue;
        // "gzip: Gzip-Daten sind abgeschnitten" gives DETAIL = "Gzip-Daten sind abgeschnitten",
        // which becomes "the gzip data is cut off" before it is put into the sentence. The nesting
        // ends because the patterns with DETAIL have fixed text before it, so each inner text is
        // shorter. A pattern made of DETAIL alone would call itself without end.
        for (auto& [name, value] : values)
            if (juce::String (name) == "DETAIL")
                value = archiveErrorText (value);
        return fillTemplate (row.userText, values);
    }
    // An empty result, and not the text itself, lets importErrorText, archiveErrorText and
    // readerRefusalText each decide for themselves what to do with an unknown refusal.
    return std::nullopt;
}

juce::String joinLines (const juce::StringArray& lines)
{
    // Mail bodies in mailto links use carriage return plus line feed as the line break.
    return lines.joinIntoString ("\r\n");
}
} // namespace

// Turns a stored import error into the sentence for the user. It looks for a known beginning in
// errorRules, then in workstations, then treats the whole text as a refusal, and last decides by
// language whether the text can be shown at all. "Cubase-Datei nicht lesbar: kein Gzip-Kopf"
// matches no rule, fits the first workstation row and becomes "Cubase file not readable: the file
// is not a gzip archive".
juce::String importErrorText (const juce::String& error)
{
    // Has to run before the table, where the rule "LUNA " would take this text and show "database
    // is cut off" as an untranslated detail. Anything that follows these words in the error is
    // dropped.
    if (error.startsWith ("LUNA database is cut off"))
        return fillTemplate ("DAW file not readable: DETAIL",
                             { { "DAW", "LUNA" }, { "DETAIL", juce::translate ("the file is cut off") } });

    for (const auto& rule : errorRules())
    {
        const juce::String match (rule.match);
        // An exact rule needs the whole error to be equal, a prefix rule only its beginning.
        if (rule.exact ? error != match : ! error.startsWith (match))
            continue;
        // Empty for an exact rule, because the match is then as long as the error. Exact rules
        // with Detail::refined are still filled in, since their template needs the DAW name.
        const auto rest = error.substring (match.length());
        // Each of the five cases returns, so the loop goes on to the next rule only through the
        // continue above. A new Detail value needs its own case here.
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
        // The test for an empty name comes first; without it a row that has no audio prefix would
        // claim each error that begins with ": ". The 2 in the substring skips the colon and the
        // space: for "REAPER-Audio: x" the name has 12 characters and the detail starts at 14.
        if (audio.isNotEmpty() && error.startsWith (audio + ": "))
            return fillTemplate ("DAW audio: DETAIL",
                                 { { "DAW", row.daw }, { "DETAIL", archiveErrorText (error.substring (audio.length() + 2)) } });
        const auto unreadable = juce::String (row.unreadable) + " nicht lesbar: ";
        if (error.startsWith (unreadable))
            return fillTemplate ("DAW file not readable: DETAIL",
                                 { { "DAW", row.daw },
                                   { "DETAIL", archiveErrorText (error.substring (unreadable.length())) } });
        // Built from the short name, not from the file name used above: "ACID nicht umwandelbar: "
        // belongs to the row whose files are called "ACID-Datei" and whose shown name is "ACID
        // Pro".
        const auto notConvertible = juce::String (row.notConvertible) + " nicht umwandelbar: ";
        if (error.startsWith (notConvertible))
            return fillTemplate ("DAW cannot be converted: DETAIL",
                                 { { "DAW", row.daw },
                                   { "DETAIL", archiveErrorText (error.substring (notConvertible.length())) } });
    }
    // Some errors arrive without any prefix and are themselves a refusal, such as "not enough
    // memory", which becomes "there is not enough memory". This comes after the prefixes, so that
    // a text with a known beginning keeps the name of its workstation.
    if (const auto known = refusalText (error))
        return *known;
    // The stored text stays in the log and the mail; the window gets no German.
    return looksUntranslated (error) ? juce::translate ("the file could not be read") : error;
}

// Collects the beginnings by which readerErrorText recognises an import error. They come from the
// same two tables that importErrorText uses, so a new row in either is picked up here as well.
juce::StringArray importErrorPrefixes()
{
    juce::StringArray prefixes;
    // Rules whose rest is a path, a name or a workstation are left out, so readerErrorText hands
    // back a text such as "File not readable: " with its path unchanged. The exact texts are
    // included and act as mere beginnings here; importErrorText afterwards decides whether the
    // whole text is equal.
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

// Lists what the functions here recognise, as pairs of a reader's pattern and the user's template.
// The rows from the tables follow by themselves; the ones written out below repeat branches coded
// in importErrorText and archiveErrorText, so a new branch there needs its own entry here.
std::vector<std::pair<juce::String, juce::String>> knownRefusals()
{
    std::vector<std::pair<juce::String, juce::String>> known;
    known.emplace_back ("LUNA database is cut off", "DAW file not readable: DETAIL");
    // For a prefix rule DETAIL stands for whatever follows, even where the user's template calls
    // it PATH, NAME or DAW. An exact rule gets no placeholder.
    for (const auto& rule : errorRules())
        known.emplace_back (juce::String (rule.match) + (rule.exact ? "" : "DETAIL"), rule.userTemplate);
    for (const auto& row : workstations())
    {
        if (juce::String (row.audio).isNotEmpty())
            known.emplace_back (juce::String (row.audio) + ": DETAIL", "DAW audio: DETAIL");
        known.emplace_back (juce::String (row.unreadable) + " nicht lesbar: DETAIL", "DAW file not readable: DETAIL");
        known.emplace_back (juce::String (row.notConvertible) + " nicht umwandelbar: DETAIL",
                            "DAW cannot be converted: DETAIL");
    }
    // From here to the tracker format the entries mirror the branches of archiveErrorText. The
    // left side uses the pattern words COUNT and NAME, the right side the names that its templates
    // fill, such as BYTE, KIND and FORMAT, so the two sides do not share their placeholders.
    known.emplace_back ("Archive byte COUNT: DETAIL", "archive byte BYTE: DETAIL");
    known.emplace_back ("file is cut off at byte COUNT", "the file is cut off at byte BYTE");
    known.emplace_back ("invalid CPR container NAME", "invalid CPR container KIND");
    known.emplace_back ("unknown CPR header: NAME", "unknown CPR header: KIND");
    known.emplace_back (utf8 ("Tracker-Format nicht unterstützt: NAME"), "tracker format not supported: FORMAT");
    for (const auto* text : selfTranslatedDetails())
        known.emplace_back (utf8 (text), utf8 (text));
    for (const auto& [text, userText] : renamedDetails())
        known.emplace_back (utf8 (text), userText);
    for (const auto& row : refusalDetails())
        known.emplace_back (utf8 (row.pattern), row.userText);
    // Positions get an empty user text, because withoutPosition removes them and no sentence is
    // shown for them.
    for (const auto* position : positionPatterns())
        known.emplace_back (position, juce::String());
    return known;
}

// Translates a text only if it begins like an import error and otherwise returns it as it is, even
// if it is German. importErrorText alone would replace an unknown German text with a general
// sentence.
juce::String readerErrorText (const juce::String& text)
{
    // Built once, on the first call, and kept; the tables it is made from are constant, so the
    // copy cannot become outdated.
    static const auto prefixes = importErrorPrefixes();
    for (const auto& prefix : prefixes)
        if (text.startsWith (prefix))
            return importErrorText (text);
    return text;
}

// Gives access to refusalText, which is local to this source file. Unlike archiveErrorText it has
// no fallback sentence, so the caller can tell an unknown refusal from a translated one; it also
// does not look into the two lists of exact details.
std::optional<juce::String> readerRefusalText (const juce::String& detail)
{
    return refusalText (detail);
}

// Translates the reason behind an error's prefix. Texts that carry a number or a name are taken
// apart first, then the exact lists are compared, then the patterns of refusalDetails, and the
// check for German words comes last as the fallback. It calls itself for a reason that is nested
// behind an archive position.
juce::String archiveErrorText (const juce::String& detail)
{
    const juce::String archiveByte ("Archive byte ");
    if (detail.startsWith (archiveByte))
    {
        // The search starts behind the prefix. In "Archive byte 12: file is cut off" the prefix
        // has 13 characters and the colon is found at 15, so characters 13 and 14 give the digits
        // "12".
        const auto colon = detail.indexOfChar (archiveByte.length(), ':');
        // Without a colon the digits stay empty, isDigits refuses them and the text goes on to the
        // checks below instead of being cut in the wrong place.
        const auto digits = colon > 0 ? detail.substring (archiveByte.length(), colon) : juce::String();
        if (isDigits (digits))
        {
            // Drops the colon and at most one space. The remainder is shorter than the text it
            // came from, so the call to archiveErrorText comes to an end; "file is cut off" is
            // then found in renamedDetails and gives "archive byte 12: the file is cut off".
            auto rest = detail.substring (colon + 1);
            if (rest.startsWithChar (' '))
                rest = rest.substring (1);
            return fillTemplate ("archive byte BYTE: DETAIL", { { "BYTE", digits }, { "DETAIL", archiveErrorText (rest) } });
        }
    }

    const juce::String cutOff ("file is cut off at byte ");
    // Applies only if nothing but digits follows, as in "file is cut off at byte 512". The same
    // words without a byte are an entry of renamedDetails.
    if (detail.startsWith (cutOff) && isDigits (detail.substring (cutOff.length())))
        return fillTemplate ("the file is cut off at byte BYTE", { { "BYTE", detail.substring (cutOff.length()) } });

    const juce::String container ("invalid CPR container ");
    // The kind must be exactly four characters long. A text with a shorter or longer end is not
    // split here and goes on to the later checks; the CPR header below follows the same rule.
    if (detail.startsWith (container) && detail.length() - container.length() == 4)
        return fillTemplate ("invalid CPR container KIND", { { "KIND", detail.substring (container.length()) } });

    const juce::String header ("unknown CPR header: ");
    if (detail.startsWith (header) && detail.length() - header.length() == 4)
        return fillTemplate ("unknown CPR header: KIND", { { "KIND", detail.substring (header.length()) } });

    // The comparison needs the whole detail to be equal, so a text with something added, such as a
    // position, passes by both lists and can be found only by the patterns further down.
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

    // Comes after the exact lists, which give the more definite answer and cost less than trying
    // each pattern on the text.
    if (const auto known = refusalText (detail))
        return *known;
    return looksUntranslated (detail) ? juce::translate ("its contents could not be interpreted") : detail;
}

// Decides whether a text may be shown as it is or is replaced by a general sentence. One sign is
// enough: a letter from the umlaut list, an internal code or one of the listed German words. It is
// a guess by vocabulary, so a German text that uses none of these counts as readable.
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

    // Written as byte escapes and read as UTF-8, so the set does not depend on the encoding the
    // compiler assumes for the source.
    static const juce::String umlauts (juce::CharPointer_UTF8 ("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x84\xc3\x96\xc3\x9c\xc3\x9f"));

    if (text.containsAnyOf (umlauts))
        return true;
    // Splits at white space first, since the tests for a code and for a path need the token whole;
    // the finer split into words follows below.
    for (const auto& token : juce::StringArray::fromTokens (text, false))
    {
        // An internal code: lower-case words joined by underscores.
        const auto bare = token.trimCharactersAtEnd (":;,.)\"'").trimCharactersAtStart ("(\"'");
        // Brackets, quotes and closing marks are trimmed first, so "(no_tempo_map)," is recognised
        // as the code no_tempo_map. Capitals, dots or slashes rule a token out, which spares names
        // such as REAPER_PROJECT and my_file.mid. Reading the first character is valid because the
        // token is known to contain an underscore.
        if (bare.containsChar ('_') && bare.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789_")
            && juce::CharacterFunctions::isLetter (bare[0]))
            return true;
        // A path keeps its own words.
        if (token.containsAnyOf ("/\\"))
            continue;
        // Splitting at hyphens, marks and digits uncovers the parts of compound words: "Gzip-Kopf"
        // gives "Gzip" and "Kopf", and the second is found as "kopf".
        for (const auto& word : juce::StringArray::fromTokens (token, "-;:,.()'\"=0123456789", ""))
            if (germanWords.count (word.toLowerCase()) > 0)
                return true;
    }
    return false;
}

// Counts files over all runs. A folder that could not be read is not counted, so the result can be
// 0 although importReportFailures has a line to show.
int countFailedFiles (const std::vector<ImportRun>& runs)
{
    int failed = 0;
    for (const auto& run : runs)
        for (const auto& file : run.files)
            if (file.state == FolderScan::EntryState::failed)
                ++failed;
    return failed;
}

// Builds the top of the report from the sums over all runs. The words are fixed English and do not
// pass through juce::translate, whatever language the program uses; that language is named in a
// line of its own.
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
        // Both kinds of unchanged projects go into one number: a run with unchanged = 3 and
        // readUnchanged = 2 adds 5.
        unchanged += run.unchanged + run.readUnchanged;
    }

    juce::StringArray lines;
    lines.add ("Sarnik import report");
    lines.add ("Version: " + version);
    lines.add ("System: " + system);
    lines.add ("Language: " + language);
    lines.add ("Projects: " + juce::String (newProjects) + " new, " + juce::String (changed) + " changed, "
               + juce::String (unchanged) + " unchanged, failed: " + juce::String (countFailedFiles (runs)));
    // An empty line that separates the header from the list of failures, which importMailRequest
    // appends directly.
    lines.add ({});
    return lines;
}

// Keeps a failure on one line of the report. File names and messages can contain characters that
// isNameControl reports, and each of them becomes a space.
juce::String importLineText (const juce::String& text)
{
    bool clean = true;
    // A first pass that only looks, and stops at the first hit. The usual text has none and is
    // returned without being built anew.
    for (auto p = text.getCharPointer(); clean && ! p.isEmpty(); ++p)
        clean = ! isNameControl ((std::uint32_t) *p);
    if (clean)
        return text;
    juce::String line;
    // The replacement is a single byte in UTF-8, so the result cannot become longer than the
    // source, and one reservation covers all the appending below.
    line.preallocateBytes (text.getNumBytesAsUTF8());
    for (const auto c : text)
        line += isNameControl ((std::uint32_t) c) ? juce::juce_wchar (' ') : c;
    return line;
}

// One line per problem, run by run: the folder's own failure comes before those of its files. The
// messages are the stored ones, not the sentences that importErrorText makes for the window.
juce::StringArray importReportFailures (const std::vector<ImportRun>& runs, const juce::String& homeFolder)
{
    juce::StringArray lines;
    for (const auto& run : runs)
    {
        if (run.state == ImportRun::readFailed)
            lines.add (importLineText (hideHomeFolder ("Folder failed: " + run.label, homeFolder)));
        for (const auto& file : run.files)
            if (file.state == FolderScan::EntryState::failed)
                lines.add (importLineText (hideHomeFolder (file.name + ": " + file.message, homeFolder)));
    }
    return lines;
}

// Builds the mail with the first count failures and, if some are left out, a line that says how
// many. importMailFits measures exactly what this function returns, so both must receive the same
// arguments.
juce::URL importMailRequest (const juce::String& subject, const juce::StringArray& header,
                             const juce::StringArray& failures, int count, const juce::String& address)
{
    // Brings any count into the range from 0 to the number of failures, so the loop below cannot
    // ask for a line that does not exist.
    count = juce::jlimit (0, failures.size(), count);
    auto lines = header;
    for (int i = 0; i < count; ++i)
        lines.add (failures[i]);
    // With 10 failures and a count of 7 the added line reads "... and 3 more", followed by the
    // hint how to get the full list. A complete list gets no such line.
    if (count < failures.size())
        lines.add ("... and " + juce::String (failures.size() - count)
                   + " more. Use \"Copy\" in the import window and paste the list.");

    // The parameters are kept as plain text here and escaped when the URL is written out with
    // toString (true), so they must not be escaped beforehand.
    return juce::URL ("mailto:" + address)
        .withParameter ("subject", subject)
        .withParameter ("body", joinLines (lines));
}

bool importMailFits (const juce::String& subject, const juce::StringArray& header, const juce::StringArray& failures,
                     int count, const juce::String& address)
{
    // Measures the escaped form, which is what the mail program receives and which is clearly
    // longer than the text: one line break alone takes the six characters %0D%0A.
    return importMailRequest (subject, header, failures, count, address).toString (true).length() <= importMailLimit;
}

// Puts the whole mail together: subject, header and as many failures as fit below importMailLimit,
// in the order of the runs.
juce::URL importProblemReport (const std::vector<ImportRun>& runs, const juce::String& version,
                               const juce::String& system, const juce::String& language,
                               const juce::String& homeFolder, const juce::String& address)
{
    const auto failed = countFailedFiles (runs);
    // Without a failed file the subject speaks of a folder, because a run that could not be read
    // at all contributes no file to the count.
    const auto subject = failed > 0 ? "Sarnik import: " + juce::String (failed) + " could not be read"
                                    : juce::String ("Sarnik import: a folder could not be read");
    const auto header = importReportHeader (runs, version, system, language);
    const auto failures = importReportFailures (runs, homeFolder);

    int count = 0;
    // Takes one more failure as long as the mail with it still fits, and stops at the first one
    // that does not. At 0 the mail is still returned, with the header and the line about what was
    // left out.
    while (count < failures.size() && importMailFits (subject, header, failures, count + 1, address))
        ++count;
    // The line of what was left out can make a shorter list longer than the limit.
    while (count > 0 && ! importMailFits (subject, header, failures, count, address))
        --count;
    return importMailRequest (subject, header, failures, count, address);
}

// Brings paths to one form, in which case and the kind of slash no longer matter. Each character
// is replaced by one character, so a position found in the result is valid in the original too;
// hideHomeFolder depends on that.
juce::String lowerSlashPath (const juce::String& path)
{
    return path.toLowerCase().replaceCharacter ('\\', '/');
}

// Replaces the home folder with "~" wherever it occurs in the text. With the home folder
// "/home/me" the text "Failed: /Home/Me/a.cpr" becomes "Failed: ~/a.cpr". The folder is expected
// without a slash at its end, because the character behind the hit must itself be a separator or
// the end of the text.
juce::String hideHomeFolder (const juce::String& text, const juce::String& homeFolder)
{
    const auto home = lowerSlashPath (homeFolder);
    // An empty home folder has nothing to hide, and a single "/" would match the slashes of all
    // paths.
    if (home.length() <= 1)
        return text;

    auto result = text;
    int from = 0;
    for (;;)
    {
        // The lowered copy is made anew in each round, since a replacement shortens the text and
        // moves the positions behind it.
        const auto at = lowerSlashPath (result).indexOf (from, home);
        if (at < 0)
            break;
        const auto end = at + home.length();
        const auto next = result[end];
        // Accepts a hit only where the folder name ends, so "/home/mel/a.cpr" is left alone for
        // the home folder "/home/me". The shown text keeps its own case and slashes, because the
        // replacement is made in the original and not in the lowered copy.
        if (end == result.length() || next == '/' || next == '\\')
            result = result.replaceSection (at, home.length(), "~");
        // Goes on one character further in either case: behind the "~" after a replacement, or
        // past the start of a refused hit. Without this step a refused hit would be found again
        // for ever.
        from = at + 1;
    }
    return result;
}

} // namespace sarnik
