// The export report as the panel shows it: the file's English header, options, places and
// dates said in the interface's language, and every other line as the file has it.

#include "App/Export/ShownReport.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/UiLanguage.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
struct Language
{
    explicit Language (const char* code) { applyUiLanguage (code, "en"); }
    ~Language() { applyUiLanguage ("en", "en"); }
};

juce::String at (const char* date) { return InterfaceDates().dateAndTime (juce::Time (2027, 0, 2, 0, 48, 26, 0, true).toMilliseconds()) + date; }

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (ShownReport, SaysTheHeaderOptionsAndPlacesInTheInterfacesLanguage)
{
    const Language german ("de");
    const auto date = InterfaceDates().dateAndTime (juce::Time (2027, 0, 2, 0, 48, 26, 0, true).toMilliseconds());
    const auto evening = InterfaceDates().dateAndTime (juce::Time (2019, 11, 3, 13, 49, 0, 0, true).toMilliseconds());
    const struct
    {
        const char* line;
        juce::String shown;
    } header[] = {
        {"Project: My Song", "Projekt: My Song"},
        {"Source format: Ableton Live (version 11.3.4)", "Quellformat: Ableton Live (Version 11.3.4)"},
        {"Source format: unknown (version unknown)", "Quellformat: unbekannt (Version unbekannt)"},
        {"Source file: /music/My Song.als (exists on this computer)",
         "Quelldatei: /music/My Song.als (auf diesem Computer vorhanden)"},
        {"Source file: /music/My Song.als (not found on this computer)",
         "Quelldatei: /music/My Song.als (auf diesem Computer nicht gefunden)"},
        {"Source file: unknown", "Quelldatei: unbekannt"},
        {"Source checksum: 9f2c (size: 2048 bytes, modified: 2 Jan 2027 12:48:26am)",
         utf8 ("Prüfsumme der Quelle: 9f2c (Größe: ") + interfaceSizeText (2048) + utf8 (", geändert: ") + date + ")"},
        {"Source checksum: unknown (size: unknown bytes, modified: unknown)",
         utf8 ("Prüfsumme der Quelle: unbekannt (Größe: unbekannt, geändert: unbekannt)")},
        {"Target format: Ableton Live Set", "Zielformat: Ableton Live Set"},
        {"Target folder: /exports/My Song - Ableton Live Set", "Zielordner: /exports/My Song - Ableton Live Set"},
        {"Target file: My Song - Ableton Live Set.als", "Zieldatei: My Song - Ableton Live Set.als"},
        {"Sarnik: 1.4.2 (c3cdb187+, 2026-12-11)", "Sarnik: 1.4.2 (c3cdb187+, 2026-12-11)"},
        {"System: Linux, 64 bit, x64", "Betriebssystem: Linux, 64 bit, x64"},
        {"Date: 2 Jan 2027 12:48:26am", "Datum: " + date},
        // The month as this run's translation names it, which juce::Time writes into the file.
        {"Date: 3 Dez 2019 1:49:00pm", "Datum: " + evening},
        {"Options: samples copied: yes; tempo: from project (120.5 BPM); tempo assumed: yes; signature: 4/4; "
         "instrument choice: Piano; Strings",
         "Optionen: Samples kopiert: ja; Tempo: aus dem Projekt (120,5 BPM); Tempo angenommen: ja; Taktart: 4/4; "
         "Instrumentwahl: Piano; Strings"},
        {"Options: samples copied: no; tempo: starting tempo if unknown; signature: 3/4; instrument choice: none",
         "Optionen: Samples kopiert: nein; Tempo: Starttempo, wenn unbekannt; Taktart: 3/4; Instrumentwahl: keine"},
        {"Result: finished, with gaps", utf8 ("Ergebnis: abgeschlossen, mit Lücken")},
        // A date the file does not write in its form stays as it is.
        {"Date: 2027-01-02 00:48", "Datum: 2027-01-02 00:48"},
    };
    for (const auto& c : header)
    {
        const auto shown = shownExportReportText (juce::String ("Sarnik-Exportbericht\nProject: x\n") + c.line + "\n");
        EXPECT_EQ (juce::StringArray::fromLines (shown)[2], c.shown) << c.line;
    }

    // The places of the lines left out, and the devices of the plugins each count names.
    const auto report = utf8 ("Sarnik-Exportbericht\nProject: x\nResult: finished\n\nZusammenfassung\n"
                              "Enthaltene Plugins: 2\n  Reverb (Spur Bass, device 2)\n  Delay (device 1)\n\n")
                        + TRANS ("Left out by reason") + "\n  12  Clip ist leer @ track A\n\n" + TRANS ("Left out, one line each")
                        + "\nRiff | Clip ist leer @ track Bass\n"
                          "Riff | Clip ist leer @ track Bass, beat 9.5\n"
                          "Riff | Clip ist leer @ track Bass, beats 5, 9, 9.5\n"
                          "Echo | Plugin fehlt @ track Master, device 3\n"
                          "Note | Zu hoch @ track Keys, note 12\n"
                          "Chord | Zu tief @ track Keys, beats 5, 9.\n"
                          "Tempo | Tempo fehlt\n";
    const auto lines = juce::StringArray::fromLines (shownExportReportText (report));
    const char* const expected[] = {
        "  Reverb (Spur Bass, Gerät 2)", "  Delay (Gerät 1)",
        // The reasons' block has no places; a line there that looks like one is left alone.
        "  12  Clip ist leer @ track A",
        "Riff | Clip ist leer @ Spur Bass", "Riff | Clip ist leer @ Spur Bass, Schlag 9,5",
        // With a decimal comma the beats are set apart by semicolons.
        "Riff | Clip ist leer @ Spur Bass, Schläge 5; 9; 9,5", "Echo | Plugin fehlt @ Spur Master, Gerät 3",
        "Note | Zu hoch @ Spur Keys, Note 12",
        // Not a list of beat numbers: the track's name holds all of it.
        "Chord | Zu tief @ Spur Keys, beats 5, 9.", "Tempo | Tempo fehlt"};
    for (const auto* line : expected)
        EXPECT_TRUE (lines.contains (juce::String::fromUTF8 (line))) << line << "\n" << lines.joinIntoString ("\n");
}

TEST (ShownReport, LeavesAnEnglishInterfaceAndOtherReportsAsTheyAre)
{
    const auto report = juce::String ("Sarnik export report\nProject: x\nDate: 2 Jan 2027 12:48:26am\n\nSummary\n"
                                      "Left out, one line each\nRiff | Empty @ track Bass, beat 9.5\n");
    const auto shown = shownExportReportText (report);
    EXPECT_EQ (shown, report.replace ("2 Jan 2027 12:48:26am", at ("")));
    // The report of MIDI and audio files says only its system in words; a batch report is read
    // by its page and stays as it is.
    const Language japanese ("ja");
    EXPECT_EQ (juce::StringArray::fromLines (shownExportReportText ("x\nSarnik: 1\nSystem: Linux\n"))[2],
               juce::String::fromUTF8 ("\xe3\x82\xb7\xe3\x82\xb9\xe3\x83\x86\xe3\x83\xa0: Linux"));
    const juce::String batch ("Sarnik export report, several projects\nFormat: DAWproject\nDate: 2027-01-02 00:48\n");
    EXPECT_EQ (shownExportReportText (batch), batch);
}
} // namespace sarnik
