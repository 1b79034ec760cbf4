// The audio part of the import: the header check against what Live recorded,
// the Audio and Warps elements added to the converted clips, the sample-check
// rows with their identity, and the summary findings.

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Core/Readers/Ableton/AbletonAudioPart.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;

// Stands for a file found at its expected path with a readable two-channel header. The evidence
// text matters: checkSampleHeader drops it from the detail of such a plain find, but keeps the
// evidence of a candidate or of a file chosen by hand in front of the figures.
SampleResolution found (std::int64_t frames, std::int64_t rate, const std::string& path = "/p/Samples/Kick.wav")
{
    SampleResolution result;
    result.state = "zu_pruefen";
    result.path = path;
    result.evidence = "erwarteter Pfad vorhanden";
    AudioHeader header;
    header.frames = frames;
    header.sampleRate = rate;
    header.channels = 2;
    result.header = header;
    return result;
}

// The clip number goes into both ort and the last step of indexPath, so reference (n) leads to
// clip n of documentWithClips. The recorded 44100 frames at rate 44100 match found (44100, 44100),
// which makes one second; a case changes one side to get a deviation.
PendingAudioClip reference (std::uint64_t clip, const char* duration = "44100", const char* rate = "44100")
{
    PendingAudioClip record;
    record.ort = "arrangement/0/" + std::to_string (clip);
    record.variante = "neu";
    record.projektwurzel = "/p";
    record.standardDauer = duration;
    record.standardSampleRate = rate;
    record.topElement = "Arrangement";
    record.indexPath = {0, 0, clip};
    return record;
}

// Transport stands ahead of Arrangement on purpose: the index paths start below the element named
// by topElement, so a lookup that took the first child of the project would go wrong here.
XmlNode documentWithClips (int n)
{
    std::vector<XmlNode> clips;
    for (int i = 0; i < n; ++i)
        clips.push_back (makeXmlNode ("Clip", {{"time", std::to_string (i)}}, {}));
    return makeXmlNode (
        "Project", {},
        {makeXmlNode ("Transport", {}, {}),
         makeXmlNode (
             "Arrangement", {},
             {makeXmlNode ("Lanes", {}, {makeXmlNode ("Clips", {{"track", "als_track_0"}}, std::move (clips))})})});
}

// Goes through Arrangement (second child of the project), Lanes and Clips to clip i. The indexes
// are unchecked, so i must be smaller than the number of clips the document was built with.
const XmlNode& clipOf (const XmlNode& document, std::size_t i)
{
    return document.children[1].children[0].children[0].children[i];
}

// Runs the header check alone, without a document. The state comes from comparing the header with
// the recorded length and rate, while the duration is frames divided by rate and is absent when
// that cannot be formed.
TEST (AbletonAudioPart, HeaderCheckAgainstLivesRecord)
{
    struct Case
    {
        const char* name;
        PendingAudioClip reference;
        SampleResolution result;
        std::string state;
        std::string detail;
        std::optional<std::string> duration;
    };
    // Without a recorded length there is nothing that could confirm the file, so even a readable
    // header ends as a deviation. The duration still comes from the header: 66150 / 44100 = 1.5.
    auto noRecord = reference (0);
    noRecord.standardDauer.reset();
    // The header agrees with the record in frames and rate, and still the state must stay
    // "kandidat": matching figures do not turn a candidate from a sample folder into a confirmed
    // file.
    auto candidate = found (44100, 44100);
    candidate.state = "kandidat";
    candidate.candidate = true;
    candidate.evidence = "Sample-Ordner /lib, Regel name_groesse";
    // A choice by hand may be confirmed by the header, unlike a candidate. The evidence stays in
    // the detail, so the report shows how the file was picked.
    auto byHand = found (44100, 44100);
    byHand.chosenByHand = true;
    byHand.evidence = "von Hand gewaehlt";
    // There is no header here, just the reason why it could not be read. That reason replaces the
    // evidence as the detail, and the state becomes "kopf_nicht_lesbar".
    SampleResolution unreadable;
    unreadable.state = "zu_pruefen";
    unreadable.evidence = "erwarteter Pfad vorhanden";
    unreadable.headerError = "kein bekanntes Audioformat";
    // With neither a header nor a header error, state and evidence pass through unchanged.
    SampleResolution missing;
    missing.state = "nicht_gefunden";
    missing.evidence = "erwarteter Pfad und Kandidat fehlen";
    // In "other rate" the frames agree, but 44100 / 48000 gives 0.91875 seconds and the rate
    // differs from the record, hence the deviation. With rate 0 no division takes place: the
    // detail ends after the rate and the duration stays empty.
    const std::vector<Case> cases{
        {"as recorded", reference (0), found (44100, 44100), "gefunden_bestaetigt", "Frames 44100; Rate 44100; Dauer 1",
         "1"},
        {"other rate", reference (0), found (44100, 48000), "gefunden_weicht_ab",
         "Frames 44100; Rate 48000; Dauer 0.91875", "0.91875"},
        {"no DefaultDuration", noRecord, found (66150, 44100), "gefunden_weicht_ab",
         "Frames 66150; Rate 44100; Dauer 1.5", "1.5"},
        {"candidate keeps its state", reference (0), candidate, "kandidat",
         "Sample-Ordner /lib, Regel name_groesse; Frames 44100; Rate 44100; Dauer 1", "1"},
        {"chosen by hand", reference (0), byHand, "gefunden_bestaetigt",
         "von Hand gewaehlt; Frames 44100; Rate 44100; Dauer 1", "1"},
        {"rate 0", reference (0), found (100, 0), "dauer_nicht_schreibbar", "Frames 100; Rate 0", std::nullopt},
        {"header not readable", reference (0), unreadable, "kopf_nicht_lesbar", "kein bekanntes Audioformat",
         std::nullopt},
        {"not found", reference (0), missing, "nicht_gefunden", "erwarteter Pfad und Kandidat fehlen", std::nullopt},
    };
    for (const auto& c : cases)
    {
        const auto check = checkSampleHeader (c.reference, c.result);
        EXPECT_EQ (check.state, c.state) << c.name;
        EXPECT_EQ (check.detail, c.detail) << c.name;
        EXPECT_EQ (check.duration, c.duration) << c.name;
    }
}

// Sends five clips through one run: plain, pitched, warped with markers, warped without markers,
// and warped with a header that yields no duration. References and results belong together by
// their position in the two lists.
TEST (AbletonAudioPart, AudioAndWarpsGoIntoTheClips)
{
    auto document = documentWithClips (5);
    std::vector<PendingAudioClip> references;
    references.push_back (reference (0));
    references.push_back (reference (1));
    references.back().pitched = true;
    // The clip is not warped, yet its playback rate has to be expressed through Warps. Two points
    // do that: clip time 0 to content time 0, and 1 to 1.5, so one second of the clip uses 1.5
    // seconds of the file.
    references.back().rate = "1.5";
    references.push_back (reference (2));
    references.back().warped = true;
    references.back().warpMarkers = {{"0", "0"}, {"4", "2.5"}};
    references.push_back (reference (3));
    references.back().warped = true;
    references.push_back (reference (4));
    references.back().warped = true;
    // The last header has rate 0, so clip 4 gets no audio and, although it is warped, no Warps.
    // Its own path also gives it a row of its own.
    std::vector<SampleResolution> results{found (44100, 44100), found (44100, 44100), found (44100, 44100),
                                          found (44100, 44100), found (100, 0, "/p/Samples/Zero.wav")};
    std::vector<ImportFinding> findings;
    std::vector<SampleRefRow> rows;
    ASSERT_EQ (convertAbletonAudio (references, results, document, findings, rows), "");

    const auto& plain = clipOf (document, 0);
    ASSERT_EQ (plain.children.size(), 1u);
    EXPECT_EQ (plain.children[0].name, "Audio");
    EXPECT_EQ (plain.children[0].attributes,
               (XmlAttributes{{"duration", "1"}, {"channels", "2"}, {"sampleRate", "44100"}}));
    ASSERT_EQ (plain.children[0].children.size(), 1u);
    EXPECT_EQ (plain.children[0].children[0].attributes,
               (XmlAttributes{{"path", "/p/Samples/Kick.wav"}, {"external", "true"}}));

    const auto& pitched = clipOf (document, 1);
    ASSERT_EQ (pitched.children.size(), 1u);
    // The clip still has a single child, because Warps takes the place of Audio and holds it as
    // its first child, followed by the warp points.
    const auto& pitchWarps = pitched.children[0];
    EXPECT_EQ (pitchWarps.attributes, (XmlAttributes{{"contentTimeUnit", "seconds"}, {"timeUnit", "seconds"}}));
    ASSERT_EQ (pitchWarps.children.size(), 3u);
    EXPECT_EQ (pitchWarps.children[0].attributes.back(), (XmlAttribute{"algorithm", "repitch"}));
    EXPECT_EQ (pitchWarps.children[1].attributes, (XmlAttributes{{"time", "0"}, {"contentTime", "0"}}));
    EXPECT_EQ (pitchWarps.children[2].attributes, (XmlAttributes{{"time", "1"}, {"contentTime", "1.5"}}));

    // Live's markers pair a beat with a position in seconds, so timeUnit is "beats" here while the
    // pitched clip uses "seconds" on both sides. The second marker, 4 to 2.5, arrives as the third
    // child after Audio.
    const auto& markers = clipOf (document, 2).children.at (0);
    EXPECT_EQ (markers.attributes, (XmlAttributes{{"contentTimeUnit", "seconds"}, {"timeUnit", "beats"}}));
    ASSERT_EQ (markers.children.size(), 3u);
    EXPECT_EQ (markers.children[0].name, "Audio");
    EXPECT_EQ (markers.children[2].attributes, (XmlAttributes{{"time", "4"}, {"contentTime", "2.5"}}));

    EXPECT_EQ (clipOf (document, 3).children.at (0).name, "Audio") << "warped without markers: plain audio";
    EXPECT_TRUE (clipOf (document, 4).children.empty()) << "no duration, no audio";

    // Flattening the findings into text compares their order, wording and count in one step; a
    // finding without a count would show as "none".
    std::vector<std::string> lines;
    for (const auto& finding : findings)
        lines.push_back (finding.code + " | " + finding.detail + " | " +
                         (finding.count ? std::to_string (*finding.count) : "none"));
    // The first count is 1 for the clip left without audio, not 5 for the references. Clips 1 and
    // 2 give two Warps with two points each, hence 4. Clip 4 is listed for its missing audio, clip
    // 3 for its missing markers.
    EXPECT_EQ (lines, (std::vector<std::string>{
                          "sampleaufloesung | Verweise: 5; Zeilen: 2; Zustaende: gefunden_bestaetigt: 4; "
                          "dauer_nicht_schreibbar: 1 | 1",
                          "audio_warp_zeit_uebernommen | Warps-Knoten: 2; Warp-Punkte: 4 | 2",
                          "audio_warp_zeit_nicht_uebernommen | Gewarpte Clips ohne Warps wegen fehlendem Audio: 1; "
                          "Gruende: dauer_nicht_schreibbar: 1 | 1",
                          "audio_warp_zeit_nicht_uebernommen | Gewarpte Clips ohne Warps wegen fehlender WarpMarker: 1 "
                          "| 1",
                      }));
    ASSERT_EQ (rows.size(), 2u) << "the four clips of one file with one outcome share a row";
    EXPECT_EQ (rows[0].state, "gefunden_bestaetigt");
    EXPECT_EQ (rows[0].resolvedPath, "/p/Samples/Kick.wav");
    EXPECT_EQ (rows[0].projectRoot, "/p");
    // The row carries the detail of the header check as its evidence, not the text the resolution
    // came with.
    EXPECT_EQ (rows[1].evidence, "Frames 100; Rate 0");
}

// The document is shared by the runs below, so what an earlier run wrote into the clip is still
// there in the later ones.
TEST (AbletonAudioPart, FailuresAndEmptyRuns)
{
    auto document = documentWithClips (1);
    const auto before = document.children;
    std::vector<ImportFinding> findings;
    std::vector<SampleRefRow> rows;
    // Unequal lists could not be paired by position, so the call returns an error before it adds a
    // finding.
    EXPECT_EQ (convertAbletonAudio ({reference (0)}, {}, document, findings, rows),
               "Sample resolution: 1 references, 0 results");
    EXPECT_TRUE (findings.empty());
    EXPECT_EQ (document.children.size(), before.size());

    // The document has clip 0 but no clip 7. Clips are changed one after the other, so clip 0
    // already has its audio when the error comes. The document is then partly converted, while the
    // findings are still untouched.
    EXPECT_EQ (convertAbletonAudio ({reference (0), reference (7)}, {found (44100, 44100), found (44100, 44100)},
                                    document, findings, rows),
               "Sample resolution arrangement/0/7: target clip is missing");
    EXPECT_TRUE (findings.empty());
    EXPECT_EQ (clipOf (document, 0).children.size(), 1u) << "the earlier clip keeps its audio";

    // A missing file needs no clip, so a wrong path does not matter for it.
    SampleResolution missing;
    missing.state = "nicht_gefunden";
    missing.evidence = "erwarteter Pfad und Kandidat fehlen";
    // Rows of the runs before must go, so that the size below counts this run alone. The two
    // references differ in ort and index path, yet share one row: where a clip sits is not part of
    // a row's identity.
    rows.clear();
    EXPECT_EQ (convertAbletonAudio ({reference (7), reference (8)}, {missing, missing}, document, findings, rows), "");
    EXPECT_EQ (rows.size(), 1u);
    EXPECT_EQ (findings.at (0).detail, "Verweise: 2; Zeilen: 1; Zustaende: nicht_gefunden: 2");
    EXPECT_EQ (findings.at (0).count, 2);

    findings.clear();
    rows.clear();
    EXPECT_EQ (convertAbletonAudio ({}, {}, document, findings, rows), "");
    // An empty run still writes its four summary findings with count 0, so a reader can tell
    // "nothing there" from "not looked at".
    ASSERT_EQ (findings.size(), 4u);
    EXPECT_EQ (findings[0].detail, "Verweise: 0; Zeilen: 0; Zustaende: keine");
    EXPECT_EQ (findings[0].count, 0);
    EXPECT_EQ (findings[1].count, 0) << "no warp markers imported: no note that says they were";
    EXPECT_EQ (findings[2].count, 0);
    EXPECT_EQ (findings[3].count, 0);
}

TEST (AbletonAudioPart, TargetClipNeedsTheWholePath)
{
    auto document = documentWithClips (2);
    struct Case
    {
        std::string top;
        std::vector<std::uint64_t> path;
        bool found;
    };
    // Two clips exist, so index 2 is past the end. The path {0, 0} stops at Clips and the empty
    // path at Arrangement itself; both are real elements but not a Clip, so they must give null.
    // Scenes does not exist in this document.
    const std::vector<Case> cases{
        {"Arrangement", {0, 0, 1}, true}, {"Arrangement", {0, 0, 2}, false}, {"Arrangement", {0, 0}, false},
        {"Scenes", {0, 0, 1}, false},     {"Arrangement", {}, false},
    };
    for (const auto& c : cases)
    {
        auto record = reference (0);
        record.topElement = c.top;
        record.indexPath = c.path;
        EXPECT_EQ (findTargetClip (document, record) != nullptr, c.found) << c.top << " " << c.path.size();
    }
}

TEST (AbletonAudioPart, RowIdentityAndInstrumentRows)
{
    SampleRefRow a;
    a.state = "nicht_gefunden";
    a.resolvedPath = "";
    a.evidence = "x";
    a.projectRoot = "/p";
    // A present text is written as its length, a colon and the text; an absent one as a single
    // "-". So "nicht_gefunden" becomes "14:nicht_gefunden" and the empty path "0:". The lengths
    // make separators unnecessary and keep texts from running into each other.
    EXPECT_EQ (sampleRefRowKey (a), "14:nicht_gefunden-0:1:x-----2:/p");
    auto b = a;
    b.originalPath = std::string();
    EXPECT_NE (sampleRefRowKey (a), sampleRefRowKey (b)) << "absent and empty differ";

    std::vector<SampleRefRow> rows;
    SampleResolution missing;
    missing.state = "nicht_gefunden";
    missing.evidence = "erwarteter Pfad und Kandidat fehlen";
    std::vector<ImportFinding> findings;
    auto document = documentWithClips (1);
    ASSERT_EQ (convertAbletonAudio ({reference (0)}, {missing}, document, findings, rows), "");
    ASSERT_EQ (rows.size(), 1u);

    auto instrument = reference (0);
    instrument.ort = "Instrument als_track_1";
    auto other = instrument;
    other.originalGroesse = "10";
    // The list already holds the row of the audio clip. The first instrument differs from it in
    // ort alone and adds nothing, the second has another original size and adds a row. Three
    // references against two results are accepted here, whereas convertAbletonAudio refuses
    // unequal lists.
    addInstrumentSampleRows ({instrument, other, other}, {missing, missing}, rows);
    ASSERT_EQ (rows.size(), 2u) << "the equal row adds nothing, the third reference has no result";
    EXPECT_EQ (rows[1].originalSize, std::optional<std::string> ("10"));
}

} // namespace
} // namespace sarnik
