// The rows of the samples, instruments and import notes tabs: where a sample
// is used, how it was found, instruments grouped by kind and track with their
// multisamples merged, findings in words and summed, and the catalogue that
// holds every code the readers write.

#include "App/ProjectDetail/FindingCatalogue.h"
#include "App/ProjectDetail/PluginGroups.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Update/Scan/ImportErrorTexts.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace sarnik;

// The path is made from the name because a missing sample is told apart by its path: id 0 with
// "gone.wav" gets the row key "missing:/samples/gone.wav", while a sample with id 4 gets the key
// "4". Tests pass id 0 together with the missing flag.
DetailSample sample (std::int64_t id, const std::string& name)
{
    DetailSample s;
    s.id = id;
    s.fileName = name;
    s.path = "/samples/" + name;
    return s;
}

// The defaults leave the key range unknown and name the track "Drums", so a test spells out just
// what it is about. Track id 0 means that the instrument is on no imported track, and it outweighs
// the name: a use with id 0 still carries "Drums" here but is not shown under it.
InstrumentSampleUse use (const char* device, const char* part, std::int64_t track, std::int64_t position,
                         std::optional<std::int32_t> low = std::nullopt, std::optional<std::int32_t> high = std::nullopt,
                         OptionalText trackName = std::string ("Drums"))
{
    InstrumentSampleUse u;
    u.device = device;
    u.part = part;
    u.trackId = track;
    u.trackName = trackName;
    u.position = position;
    u.keyLow = low;
    u.keyHigh = high;
    return u;
}

// The order of the two builds matters: buildInstruments takes no argument and works from what
// buildSamples has left in the same object.
ProjectDetails withSamples (const std::vector<DetailSample>& samples)
{
    ProjectDetails details;
    details.buildSamples (samples);
    details.buildInstruments();
    return details;
}
} // namespace

// Walks through the reasons why a place is unknown (file missing, instrument on no track, tracks
// without names) and ends with a sample whose place is known. The rows keep the order in which the
// samples are passed, so the indexes below follow that list.
TEST (SampleRows, placeAndUsesSayWhereASampleIsUsed)
{
    auto missing = sample (0, "gone.wav");
    missing.missing = true;
    auto instrumentOnly = sample (2, "pad.wav");
    // Eleven uses are more than the tooltip lists: it ends with "and 3 more", so eight are written
    // out and the rest are counted, while the uses column still says "11x".
    for (int i = 0; i < 11; ++i)
        instrumentOnly.instrumentUses.push_back (use ("ableton_drum_rack", "C1", 0, i));
    auto unnamed = sample (3, "loop.wav");
    unnamed.useCount = 2;
    // An empty track name and an absent one count the same. With no usable name among the tracks
    // the place reads "unknown", although two uses are known.
    unnamed.trackUses = {{5, std::string ("")}, {6, std::nullopt}};
    auto named = sample (4, "kick.wav");
    named.useCount = 1;
    // One real name is enough to make the place known; the nameless track then joins the list as
    // "Unnamed track" instead of being dropped.
    named.trackUses = {{5, std::string ("Beat")}, {6, std::nullopt}};
    // A stored match code turns the status into "sample folder" and becomes a sentence in the
    // file's tooltip, followed by the folder.
    named.folderMatch = "name_groesse";
    named.sampleFolder = "/library";
    const auto details = withSamples ({missing, instrumentOnly, unnamed, named});
    const auto& rows = details.sampleRows;

    EXPECT_EQ (rows[0].key, "missing:/samples/gone.wav");
    EXPECT_EQ (rows[0].waveFact.value, "missing");
    EXPECT_EQ (rows[0].placeFact.tooltip, "unknown\nSarnik cannot tell where this file is used");
    EXPECT_EQ (rows[0].usesFact.value, "unknown");
    // A missing file has no audio to draw, so it must not ask for a wave. The list of samples
    // needing one, checked at the end, leaves it out for the same reason.
    EXPECT_TRUE (rows[0].missing && ! rows[0].needsWave());

    EXPECT_EQ (rows[1].placeFact.tooltip, "unknown\nthe instrument is on no imported track");
    EXPECT_EQ (rows[1].usesFact.value, "11x");
    EXPECT_TRUE (rows[1].usesFact.tooltip.endsWith ("\nand 3 more"));
    EXPECT_EQ (rows[2].placeFact.tooltip, "unknown\nno track name in the project file");
    EXPECT_EQ (rows[3].placeFact.value, "Beat, Unnamed track");
    EXPECT_EQ (rows[3].statusText, "sample folder");
    EXPECT_TRUE (rows[3].fileFact.tooltip.contains ("Matched by name and size.\nFolder /library"));
    // The lookup takes a row key, which for a stored sample is its id as text. A key that matches
    // no row gives a null pointer, so callers have to check before they read from it.
    EXPECT_EQ (details.sampleByKey ("4")->fileName, "kick.wav");
    EXPECT_EQ (details.sampleByKey ("5"), nullptr);
    EXPECT_EQ (details.samplesNeedingWave(), juce::StringArray ({"2", "3", "4"}));
}

// Three missing samples differ in what stops or allows a search for their file, and two present
// ones differ in the rule by which their file was chosen. The three share id 0, so their paths
// have to differ to give them different keys.
TEST (SampleRows, missingSamplesAndChoicesSayWhatCanBeDone)
{
    auto several = sample (0, "a.wav");
    several.missing = true;
    // More than one candidate in the sample folder cannot be settled by the program: the status
    // becomes "ambiguous" and the number of candidates is handed on as the match count.
    several.folderMatches = 3;
    auto scoped = sample (0, "b.wav");
    scoped.path = "/other/b.wav";
    scoped.missing = true;
    scoped.noLookupScope = true;
    auto located = sample (0, "c.wav");
    located.missing = true;
    // A lookup path is what makes lookupKnown true. The two samples before it have none and get a
    // text that says why.
    located.lookupPath = "c.wav";
    located.hasChoice = true;
    auto byHand = sample (4, "d.wav");
    byHand.choiceId = 9;
    // The rule, not the mere presence of a choice id, decides the status: this one reads "chosen
    // by you", while the next sample also has a choice id but reads "same folder".
    byHand.choiceRule = "von_hand";
    auto sameFolder = sample (5, "e.wav");
    sameFolder.choiceId = 10;
    sameFolder.choiceRule = "gleicher_ordner";
    const auto rows = withSamples ({several, scoped, located, byHand, sameFolder}).sampleRows;

    EXPECT_EQ (rows[0].statusText, "ambiguous");
    EXPECT_TRUE (rows[0].ambiguous);
    EXPECT_EQ (rows[0].matchCount, 3);
    // This sample has neither a lookup path nor the noLookupScope flag, and the text then gives
    // the shared name as the reason. With the flag set, as in the next row, the advice is to read
    // the project again.
    EXPECT_EQ (rows[0].noLookupText, "Several samples in this project have this name");
    EXPECT_EQ (rows[1].noLookupText, "Read this project again first");
    EXPECT_TRUE (rows[2].lookupKnown && rows[2].hasChoice);
    EXPECT_EQ (rows[3].statusText, "chosen by you");
    EXPECT_TRUE (rows[3].chosen);
    EXPECT_EQ (rows[4].statusText, "same folder");
}

// Checks the grouping at two levels: uses of one kind on one track form an instrument, and inside
// it the uses of one file, or of the files of one multisample archive, form a single sample entry.
TEST (InstrumentRows, instrumentsAreOneKindOnOneTrackWithTheirSamplesMerged)
{
    auto kick = sample (1, "kick.wav");
    kick.instrumentUses = {use ("ableton_drum_rack", "C1", 7, 5, 36, 36), use ("ableton_drum_rack", "D1", 7, 6, 38, 38),
                           use ("ableton_drum_rack", "E1", 7, 7, 40, 40)};
    auto first = sample (2, "piano-C3.wav");
    // Both piano files point to the same archive, which merges them into one entry named after the
    // archive without folder and extension. The extension is in capitals here, so removing it must
    // not depend on case.
    first.archive = "/packs/Piano.MULTISAMPLE";
    first.instrumentUses = {use ("bitwig_sampler", "", 8, 2, 48, 60)};
    auto second = sample (3, "piano-C3b.wav");
    second.archive = "/packs/Piano.MULTISAMPLE";
    second.instrumentUses = {use ("bitwig_sampler", "", 8, 3, 48, 60)};
    auto loose = sample (4, "loose.wav");
    // One file used by three instruments appears in three rows. Its use at position 1 also pulls
    // the sampler row to the top, ahead of the drum rack that starts at 5.
    loose.instrumentUses = {use ("bitwig_sampler", "", 8, 1), use ("ableton_simpler", "", 0, 9),
                            use ("future_sampler", "", 9, 10, std::nullopt, std::nullopt, std::string (""))};
    const auto details = withSamples ({kick, first, second, loose});
    const auto& rows = details.instrumentRows;

    // Kind and track together separate the rows: bitwig_sampler on track 8, ableton_drum_rack on
    // 7, ableton_simpler on 0 and future_sampler on 9. Their smallest positions are 1, 5, 9 and
    // 10. The assertion stops the test here because the indexes below would otherwise reach past
    // the end.
    ASSERT_EQ (rows.size(), 4u);
    // By the smallest position among their uses.
    EXPECT_EQ (rows[0].kindText, "Sampler");
    EXPECT_EQ (rows[0].sampleCountText, "2 samples");
    // Two entries come from three files, as the two piano files count as one. loose.wav has the
    // earlier position, 1 against 2, but no key range, so it is listed second.
    ASSERT_EQ (rows[0].samples.size(), 2u);
    EXPECT_EQ (rows[0].samples[0].nameText, "Piano") << "a known key range comes first";
    // Both piano files cover notes 48 to 60, and since they agree the merged entry can show that
    // range.
    EXPECT_EQ (rows[0].samples[0].keyRangeText, "C3-C4");
    // The uses of the merged files are added up, one from piano-C3.wav and one from piano-C3b.wav.
    EXPECT_EQ (rows[0].samples[0].useCount, 2u);
    // A merged entry can play and export just one of its files. The tooltip names it: the file
    // used at position 2, not the one at 3.
    EXPECT_TRUE (rows[0].samples[0].tooltip.contains ("Plays and exports one file of this multisample: piano-C3.wav"));
    EXPECT_EQ (rows[0].samples[1].nameText, "loose.wav");

    EXPECT_EQ (rows[1].kindText, "Drum Rack");
    EXPECT_EQ (rows[1].sampleCountText, "1 sample");
    // One file on three pads is one sample with three uses, which is why the count text beside it
    // stays in the singular.
    EXPECT_EQ (rows[1].samples[0].useCount, 3u);
    // The pads use notes 36, 38 and 40. Ranges that disagree are left blank rather than stretched
    // to 36-40, which would claim notes that no pad has.
    EXPECT_EQ (rows[1].samples[0].keyRangeText, "") << "the pads give different keys";
    EXPECT_TRUE (rows[1].samples[0].tooltip.startsWith ("Drum Rack pad C1\nDrum Rack pad D1\nDrum Rack pad E1"));

    EXPECT_EQ (rows[2].trackText, "on no imported track");
    EXPECT_EQ (rows[3].trackText, "Unnamed track");
    // A kind without a text of its own is shown by its stored key, so an instrument written by a
    // newer reader still gets a row.
    EXPECT_EQ (rows[3].kindText, "future_sampler");
    EXPECT_EQ (details.instrumentsTab().caption, "Instruments (4)");
}

// For this kind the part holds the instrument's name and takes part in the grouping. For a drum
// rack the part is a pad, and there different parts stay in one instrument.
TEST (InstrumentRows, eachNamedRenoiseInstrumentIsAnInstrumentOfItsOwn)
{
    // Two named instruments on one track, one of them also on a second track, and one
    // instrument without a name.
    auto bass = sample (1, "bass.wav");
    bass.instrumentUses = {use ("renoise_sampler", "Bass", 1, 1, 36, 48), use ("renoise_sampler", "Bass", 2, 4, 36, 48)};
    auto lead = sample (2, "lead.wav");
    lead.instrumentUses = {use ("renoise_sampler", "Lead", 1, 2)};
    auto leadHigh = sample (3, "lead-high.wav");
    leadHigh.instrumentUses = {use ("renoise_sampler", "Lead", 1, 3)};
    auto unnamed = sample (4, "hit.wav");
    unnamed.instrumentUses = {use ("renoise_sampler", "", 1, 5)};
    const auto details = withSamples ({bass, lead, leadHigh, unnamed});
    const auto& rows = details.instrumentRows;

    std::vector<std::string> shown;
    for (const auto& row : rows)
        shown.push_back ((row.kindText + " | " + row.trackText + " | " + row.sampleCountText).toStdString());
    // The order follows the smallest positions 1, 2, 4 and 5. Both tracks are called "Drums" by
    // the helper's default, so the first and third row read alike although their track ids are 1
    // and 2. The literals are split after the quotation mark because a hex escape takes in
    // following hex digits, and the "Ba" of Bass would be swallowed.
    EXPECT_EQ (shown, (std::vector<std::string> {"Renoise instrument \xe2\x80\x9c" "Bass\xe2\x80\x9d | Drums | 1 sample",
                                                 "Renoise instrument \xe2\x80\x9c" "Lead\xe2\x80\x9d | Drums | 2 samples",
                                                 "Renoise instrument \xe2\x80\x9c" "Bass\xe2\x80\x9d | Drums | 1 sample",
                                                 "Renoise instrument | Drums | 1 sample"}));
    EXPECT_EQ (details.instrumentsTab().caption, "Instruments (4)");
}

TEST (ImportNotes, findingsReadInWordsAndCountedOnesAreSummed)
{
    // A row is written as text, detail, catalogued and loss, joined by bars, with the two flags as
    // 1 or 0.
    struct Case
    {
        const char* what;
        const char* findings;
        std::vector<std::string> rows;
    };
    // An empty array gives no rows, but an empty text is not JSON and gives one uncatalogued row
    // marked as a loss. Whole counts of one code are added, 2 + 0 + 5 = 7, and the sum takes the
    // place of the detail. A count of 1.5 or a "3" in quotes is ignored, so those findings stay
    // separate. Entries without a code, and ones that are no objects, are passed over.
    const Case cases[] = {
        {"none", " [ ] ", {}},
        {"not readable", "", {"The import notes of this project could not be read||0|1"}},
        {"counts of one code add up",
         R"([{"code":"sonar_tempowechsel","count":2},{"code":"sonar_tempowechsel","count":0},{"code":"sonar_tempowechsel","count":5}])",
         {"The tempo changes during the project; only the first tempo was imported|7|1|1"}},
        {"findings without a count stay apart",
         R"([{"code":"tempo_nicht_lesbar","detail":"a"},{"code":"tempo_nicht_lesbar","detail":"Datei nicht lesbar: /x.als"}])",
         {"The tempo could not be read, so it is unknown|a|1|1", "The tempo could not be read, so it is unknown|file not readable: /x.als|1|1"}},
        {"a count that is no whole number is no count",
         R"([{"code":"muster_ohne_noten","count":1.5,"detail":"d"},{"code":"muster_ohne_noten","count":"3"}])",
         {"Patterns without notes were not imported|d|1|0", "Patterns without notes were not imported||1|0"}},
        {"unknown codes are shown as they are, references skipped",
         R"([{"code":"neu_und_unbekannt"},{"code":"sampleverweis","detail":"x"},{"code":"sampleverweise","count":4},{"detail":"no code"},7])",
         {"neu_und_unbekannt||0|0", "Audio clips that play a sample file (the Samples tab lists each file once)|4|1|0"}},
    };
    for (const auto& c : cases)
    {
        ProjectDetails details;
        details.buildImportNotes (c.findings);
        std::vector<std::string> rows;
        for (const auto& row : details.importNotes)
            rows.push_back ((row.text + "|" + row.detail + "|" + juce::String ((int) row.catalogued) + "|"
                             + juce::String ((int) row.loss)).toStdString());
        EXPECT_EQ (rows, c.rows) << c.what;
    }

    ProjectDetails details;
    // Text that cannot be parsed is shown as the detail of the single row, cut to 80 of its 120
    // characters so that it cannot flood the tab.
    const std::string longText (120, 'x');
    details.buildImportNotes (longText);
    ASSERT_EQ (details.importNotes.size(), 1u);
    EXPECT_EQ (details.importNotes[0].detail.length(), 80);
}

// The interface language is shared by the whole test program, so it is set anew for each case and
// put back to English at the end.
TEST (ImportNotes, countsAreWrittenAsTheInterfaceLanguageWritesNumbers)
{
    // The separator in the French and Polish numbers is a no-break space, two bytes in UTF-8, so
    // the expected text has to be decoded as such.
    const auto u8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    // 3000 and 518 of one code, and one count alone.
    const char* findings = R"([{"code":"sonar_tempowechsel","count":3000},{"code":"muster_ohne_noten","count":51395},)"
                           R"({"code":"sonar_tempowechsel","count":518}])";
    // Two sizes are needed because Polish groups 51395 but leaves the four digits of 3518
    // together. The sum comes first in the notes, since its code appears first in the findings,
    // even though the second part of it, 518, follows the other code.
    const struct
    {
        const char* language;
        const char* summed;
        const char* alone;
    } cases[] = {
        {"en", "3,518", "51,395"},
        {"de", "3.518", "51.395"},
        {"fr", "3\xc2\xa0" "518", "51\xc2\xa0" "395"},
        {"pl", "3518", "51\xc2\xa0" "395"},
        {"ja", "3,518", "51,395"},
    };
    for (const auto& c : cases)
    {
        // The number is written into the detail while the notes are built, so the language has to
        // be set before that.
        applyUiLanguage (c.language, "en");
        ProjectDetails details;
        details.buildImportNotes (findings);
        ASSERT_EQ (details.importNotes.size(), 2u) << c.language;
        EXPECT_EQ (details.importNotes[0].detail, u8 (c.summed)) << c.language;
        EXPECT_EQ (details.importNotes[1].detail, u8 (c.alone)) << c.language;
    }
    applyUiLanguage ("en", "en");
}

TEST (ImportNotes, noStoredFindingReachesTheWindowInGermanOrAsACode)
{
    // Every code with the kinds of detail the readers store beside it.
    const char* details[] = {"Warps-Knoten: 0; Warp-Punkte: 0", "Verweise: 5; Zeilen: 2; Zustaende: gefunden_bestaetigt: 4",
                             "Datei nicht lesbar: /Music/a.als", "2 Spur(en)"};
    // The opening bracket makes the text one character long, and the size check in the loop relies
    // on it: a comma is put before an entry as soon as something follows the bracket.
    std::string findings = "[";
    for (std::size_t i = 0; i < findingCatalogueSize(); ++i)
        for (const auto* detail : details)
            findings += std::string (findings.size() > 1 ? "," : "") + R"({"code":")" + findingCatalogueAt (i).code
                        + R"(","detail":")" + detail + "\"}";
    findings += "]";

    ProjectDetails notes;
    notes.buildImportNotes (findings);
    // None of the entries has a count, so nothing is merged and the product must come out exactly:
    // 505 codes with 4 details make 2020 notes.
    EXPECT_EQ (notes.importNotes.size(), findingCatalogueSize() * std::size (details));
    for (const auto& row : notes.importNotes)
    {
        EXPECT_FALSE (looksUntranslated (row.text)) << row.text;
        EXPECT_FALSE (looksUntranslated (row.detail)) << row.text << ": " << row.detail;
    }
}

// Ties the catalogue to the readers in one direction: a code in the list below must have an entry,
// while the catalogue may hold more codes than the list.
TEST (FindingCatalogue, everyCodeTheReadersWriteHasItsEntry)
{
    std::set<std::string> codes;
    int losses = 0;
    for (std::size_t i = 0; i < findingCatalogueSize(); ++i)
    {
        const auto& entry = findingCatalogueAt (i);
        // The set refuses a code it already holds, and the second part of the insert result is
        // then false, which exposes a duplicate entry.
        EXPECT_TRUE (codes.insert (entry.code).second) << "twice: " << entry.code;
        EXPECT_FALSE (std::string (entry.text).empty()) << entry.code;
        EXPECT_NE (std::string (entry.text).back(), '.') << entry.code;
        EXPECT_FALSE (looksUntranslated (entry.text)) << entry.code << ": " << entry.text;
        losses += entry.loss ? 1 : 0;
    }
    // These totals are fixed on purpose-built numbers: 505 codes, 368 of them losses, leaving 137
    // that are not. Adding or removing an entry, or changing its loss flag, means changing them
    // here too.
    EXPECT_EQ (codes.size(), 505u);
    EXPECT_EQ (losses, 368);

    // The codes that the readers of this program write into the findings.
    const char* written[] = {
        "ableton_altformat_farben_nicht_uebernommen", "ableton_clip_ausgeschlossen", "ableton_clip_grenzen_unlesbar",
        "ableton_dateiliste_gekuerzt", "ableton_eigene_automation_verdeckt", "ableton_kanalkurven_gebogen",
        "ableton_kanalkurven_nicht_uebernommen",
        "ableton_kanalkurven_ungueltige_punkte", "ableton_leiter_nicht_dur_moll", "ableton_midi_clips_ausgeschlossen",
        "ableton_noten_ausgeschlossen", "anwendungsversion_zwei_angaben", "audio_freeze_clips_ausgeschlossen",
        "audio_inhalt_nicht_uebernommen", "audio_lautstaerke_nicht_uebernommen", "audio_take_clips_ausgeschlossen",
        "audio_transponierung_nicht_uebernommen", "audio_warp_zeit_nicht_uebernommen", "audio_warp_zeit_uebernommen",
        "audio_warpmodus_nicht_uebernommen", "audioattribut_unbekannt", "automation_nicht_uebernommen", "clip_ohne_spur",
        "clip_ohne_szene", "clip_taktart_nicht_uebernommen", "clipslot_ohne_id", "dawproject_teil_ausgelassen",
        "deaktivierte_noten_ausgeschlossen", "freeze_clips_ausgeschlossen", "groove_pool_clips_ausgeschlossen",
        "groove_zuweisung_nicht_uebernommen", "instrument_slicing_tasten_unbekannt", "liedangaben_nicht_lesbar",
        "marker_art_nicht_uebernommen", "marker_ohne_position", "marker_zeit_keine_zahl", "marker_zeit_nicht_in_schlaegen",
        "notenattribut_unbekannt", "notenausdruck_nicht_uebernommen", "sampleaufloesung", "sampleverweise", "scene_ohne_id",
        "session_audio_clipslot_id_fehlt", "session_midi_clipslot_id_fehlt", "spur_kurve_nicht_uebernommen",
        "spurart_unbekannt", "spurziel_kreis", "take_clips_ausgeschlossen", "taktart_kodierung_unbekannt",
        "taktart_nicht_lesbar", "taktart_wechsel_nicht_uebernommen", "tempo_nicht_lesbar", "text_gekuerzt", "track_ohne_id",
        "vorhoerspur_ausgeschlossen", "audition_taktart_unbekannt", "fl_noten_ueber_grenze", "fl_arrangements_nicht_uebernommen", "fl_automationsclips_nicht_uebernommen", "fl_markeraktion_im_namen", "fl_markerart_unbekannt", "fl_tempokurve_nicht_gelesen", "fl_tempokurve_vereinfacht", "szenentempo_nicht_uebernommen", "szenentaktart_nicht_uebernommen", "renoise_zeilen_gekappt",
        "renoise_anordnung_zu_gross",
        "goattracker_noten_gekappt", "goattracker_erster_subtune_still", "sidplayer_noten_gekappt", "wrk_noten_gekappt", "kcs_noten_gekappt",
        "pro24_noten_gekappt", "notator_noten_gekappt", "goattracker_muster_unlesbar", "sidplayer_str_uneindeutig",
        "reaper_tempokurven_linear", "cubase_spuren_ohne_teile", "cubase_spuren_unlesbar",
        "sonar_audio_stueck_unsicher", "sonar_noten_ungueltig",
        "acid_audio_mehrdeutig", "mixcraft_noten_ungueltig", "mpc3_liste_zu_lang"};
    for (const auto* code : written)
        EXPECT_NE (findingCatalogueEntry (code), nullptr) << code;
    // The code differs by one letter from "sampleverweise", which is in the list above. The note
    // builder skips the shorter one, so an entry for it would have no use.
    EXPECT_EQ (findingCatalogueEntry ("sampleverweis"), nullptr) << "one sample reference is no import note";
}

TEST (PluginGroups, installStateAndVendor)
{
    // The DAW flag wins over the codes, giving 0. Otherwise a single 0 or 1 among the uses is
    // enough for 1, and 2 needs a 2 from all of them. Whatever is left, such as {2, 3}, {2, 4} or
    // no uses, gives 3.
    const std::tuple<std::vector<std::int32_t>, bool, std::int32_t> states[] = {
        {{2, 2, 4}, true, 0}, {{2, 2, 0}, false, 1}, {{1, 2}, false, 1}, {{2, 2}, false, 2},
        {{2, 3}, false, 3},   {{}, false, 3},        {{3, 3}, false, 3}, {{2, 4}, false, 3},
    };
    for (const auto& [codes, daw, state] : states)
    {
        PluginFilterGroup group;
        group.installStates = codes;
        group.isDawDevice = daw;
        EXPECT_EQ (group.installState(), state);
    }
    // The highest count wins. A tie goes to the name that sorts first by byte value, so "Zeta"
    // comes before "alpha" because capitals sort ahead of small letters. Without counts the vendor
    // is "unknown".
    const std::pair<std::map<std::string, std::int32_t>, const char*> vendors[] = {
        {{{"b", 2}, {"a", 2}, {"c", 1}}, "a"}, {{{"alpha", 1}, {"Zeta", 1}}, "Zeta"}, {{{"c", 3}, {"a", 2}}, "c"}, {{}, "unknown"}};
    for (const auto& [counts, vendor] : vendors)
    {
        PluginFilterGroup group;
        group.vendorCounts = counts;
        EXPECT_EQ (pluginGroupVendor (group), vendor);
    }
}
