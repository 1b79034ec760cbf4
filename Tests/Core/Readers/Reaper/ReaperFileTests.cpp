// The REAPER project record: the tempo map of TEMPO and TEMPOENVEX (with its
// faults, curves, jumps, and numbers too large for their fields), the time-linear tempo
// arithmetic, the version, the save time, and the plugin devices.

#include "Core/Readers/Reaper/ReaperPlugins.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include "Core/Readers/Reaper/ReaperTestProjects.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace reapertest;

// Writes each point as seconds, bpm, shape and signature, with "~" after the shape for a curve
// read as a ramp. Time and tempo are cut to whole numbers, so the cases use whole values; a
// fraction would not show here.
std::string describe (const std::vector<ReaperTempoPoint>& tempo)
{
    std::string text;
    for (const auto& p : tempo)
        text += "(" + std::to_string ((int)p.time) + "s " + std::to_string ((int)p.bpm) + " s" +
                std::to_string (p.shape) + (p.curved ? "~" : "") + " " + std::to_string (p.numerator) + "/" + std::to_string (p.denominator) +
                ")";
    return text;
}

TEST (ReaperProject, theTempoMapOfTheTempoLineAndTheEnvelope)
{
    // A fault empties the whole tempo map and leaves its message in tempoError. No part of the map
    // survives, not even a good TEMPO line before a bad point.
    struct Case
    {
        std::string body;
        std::string tempo;
        std::string error;
    };
    // The TEMPO line gives a first point at 0 s with shape 1, and an envelope point at 0 s
    // replaces it but keeps its signature. The optional fourth number of PT packs both signature
    // numbers in 16 bits each: 196611 is 3 * 65536 + 3 and gives 3/3, 262148 gives 4/4, and -1
    // fills both halves with 65535. Points without it inherit the signature before them. Shapes 2
    // to 5 become 0 with the curve mark.
    const std::vector<Case> cases{
        {"", "", ""},
        {"TEMPO 120 4 4\n", "(0s 120 s1 4/4)", ""},
        {"TEMPO 120\n", "(0s 120 s1 0/0)", ""},
        {"TEMPO 0 4 4\n", "", "line 2: tempo is invalid"},
        {"TEMPO x 4 4\n", "", "Zeile 2: keine Zahl: x"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 0 100 1\n>\n", "(0s 100 s1 4/4)", ""},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 10 140 1 196611\nPT 20 150 1\n>\n",
         "(0s 120 s1 4/4)(10s 140 s1 3/3)(20s 150 s1 3/3)", ""},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 20 150 0\nPT 10 140 1\n>\n", "(0s 120 s1 4/4)(10s 140 s1 4/4)(20s 150 s0 4/4)",
         ""},
        // Two points at one time are a jump: both stay, in file order, also when written out of order.
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 1\nPT 5 140 1\n>\n", "(0s 120 s1 4/4)(5s 150 s1 4/4)(5s 140 s1 4/4)",
         ""},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 90 0\nPT 0 120 0\nPT 5 140 1 262148\n>\n",
         "(0s 120 s0 4/4)(5s 90 s0 4/4)(5s 140 s1 4/4)", ""},
        // REAPER's curves are read as the linear ramp nearest them; other shapes are no tempo.
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 2\n>\n", "(0s 120 s1 4/4)(5s 150 s0~ 4/4)", ""},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 0 100 3\nPT 4 150 4\nPT 8 90 5\n>\n",
         "(0s 100 s0~ 4/4)(4s 150 s0~ 4/4)(8s 90 s0~ 4/4)", ""},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 6\n>\n", "", "line 4: tempo point is invalid"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 -1\n>\n", "", "line 4: tempo point is invalid"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT -1 150 1\n>\n", "", "line 4: tempo point is invalid"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150\n>\n", "", "Zeile 4: Zahl fehlt"},
        // Numbers beyond their fields are bad values, not undefined conversions.
        {"TEMPO 120 1e300 4\n", "", "line 2: tempo is invalid"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 1e300\n>\n", "", "line 4: tempo point is invalid"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 1 1e300\n>\n", "", "line 4: tempo point is invalid"},
        {"TEMPO 120 4 4\n<TEMPOENVEX\nPT 5 150 1 -1\n>\n", "(0s 120 s1 4/4)(5s 150 s1 65535/65535)", ""},
    };
    for (const auto& c : cases)
    {
        const auto parsed = parse (projectText (c.body));
        // The project must be there in every case: a bad tempo does not make the file unreadable,
        // so the rest can still be converted.
        ASSERT_TRUE (parsed.result.project) << c.body;
        EXPECT_EQ (describe (parsed.project().tempo), c.tempo) << c.body;
        EXPECT_EQ (parsed.project().tempoError, c.error) << c.body;
    }
}

// Shape 0 ramps to the next point linearly in time, shape 1 holds. The beats of a ramp are
// therefore its mean tempo times the seconds, divided by 60.
TEST (ReaperProject, beatsFollowRampsLinearInTime)
{
    EXPECT_DOUBLE_EQ (reaperBeatsAt ({{0, 120, 1, 0, 0}}, 30.0), 60.0);
    EXPECT_EQ (reaperBeatsAt ({}, 30.0), 0.0);
    // Over the first 10 s the mean is 90 bpm, which gives 15 beats. After the last point 120 bpm
    // holds, so 20 s is 15 + 20 = 35. At 5 s the tempo has reached 90, the mean so far is 75, and
    // the result is 6.25.
    const std::vector<ReaperTempoPoint> ramp{{0, 60, 0, 4, 4}, {10, 120, 1, 4, 4}};
    EXPECT_DOUBLE_EQ (reaperBeatsAt (ramp, 10.0), 15.0);
    EXPECT_DOUBLE_EQ (reaperBeatsAt (ramp, 20.0), 35.0);
    EXPECT_DOUBLE_EQ (reaperBeatsAt (ramp, 5.0), 5.0 * (60.0 + 90.0) / 120.0);
    EXPECT_DOUBLE_EQ (reaperTempoAt (ramp, 5.0).value_or (0.0), 90.0);
    EXPECT_DOUBLE_EQ (reaperTempoAt (ramp, 15.0).value_or (0.0), 120.0);
    EXPECT_DOUBLE_EQ (reaperTempoAt (ramp, -1.0).value_or (0.0), 60.0);
    EXPECT_FALSE (reaperTempoAt ({}, 5.0).has_value());
    // The range lies behind the last point, where the tempo holds. A range that touches the ramp,
    // starts before 0 or runs backwards is not constant, while an empty map counts as constant.
    EXPECT_TRUE (reaperTempoConstant (ramp, 12.0, 18.0));
    EXPECT_FALSE (reaperTempoConstant (ramp, 5.0, 6.0));
    EXPECT_FALSE (reaperTempoConstant (ramp, -1.0, 6.0));
    EXPECT_FALSE (reaperTempoConstant (ramp, 6.0, 5.0));
    EXPECT_TRUE (reaperTempoConstant ({}, 1.0, 2.0));
    EXPECT_TRUE (reaperHasTempoChanges (ramp));
    EXPECT_FALSE (reaperHasSignatureChanges (ramp));
    // With false the seconds come back unchanged although a tempo map is given.
    EXPECT_EQ (reaperBeatsOrSeconds (false, ramp, 7.0), 7.0);

    // A ramp from 60 to 120 bpm over 10 s, then a jump to 240 bpm at 10 s.
    const std::vector<ReaperTempoPoint> jump{{0, 60, 0, 4, 4}, {10, 120, 0, 4, 4}, {10, 240, 1, 4, 4}};
    // The two points at 10 s have no time between them and add no beats. One second later, 240 bpm
    // has added 4 beats to the 15. At the jump itself the later point counts, so a range starting
    // exactly there is constant.
    EXPECT_DOUBLE_EQ (reaperBeatsAt (jump, 10.0), 15.0);
    EXPECT_DOUBLE_EQ (reaperBeatsAt (jump, 11.0), 19.0);
    EXPECT_DOUBLE_EQ (reaperTempoAt (jump, 5.0).value_or (0.0), 90.0);
    EXPECT_DOUBLE_EQ (reaperTempoAt (jump, 10.0).value_or (0.0), 240.0);
    EXPECT_TRUE (reaperTempoConstant (jump, 10.0, 20.0));
    EXPECT_FALSE (reaperTempoConstant (jump, 9.5, 10.5));
}

TEST (ReaperProject, theVersionAndTheSaveTimeOfTheHeader)
{
    EXPECT_EQ (parse (projectText ("")).project().version, "7.0");
    EXPECT_EQ (parse (projectText ("", "0.1 7.51")).project().version, "7.51");
    EXPECT_EQ (parse (projectText ("", "0.1")).project().version, "");

    // The latest save time accepted, itself included; one second more is refused. The lower bound,
    // the first second of 2005 in UTC, is included as well.
    const std::int64_t latest = 1700000000;
    const std::vector<std::pair<std::string, std::string>> cases{
        {"0.1 7.0 1700000000", ""},
        {"0.1 7.0 1700000001", "Zeitstempel nach dem Dateidatum"},
        {"0.1 7.0 1104537599", "Zeitstempel vor 2005"},
        {"0.1 7.0 1104537600", ""},
        {"0.1 7.0 0", "Zeitstempel leer"},
        {"0.1 7.0 17e8", "Zeitstempel nicht lesbar"},
        {"0.1 7.0 1234567890123456789", "Zeitstempel nicht lesbar"},
        {"0.1 7.0", "kein Zeitstempel in der Kopfzeile"},
    };
    for (const auto& [header, reason] : cases)
    {
        // A date is known exactly when it has no reason. The value 17e8 would be a number but is
        // not plain digits, and the one with 19 digits is refused as unreadable although it fits
        // 64 bits. The kind is set even when no time could be read.
        const auto date = readReaperTimestamp (parse (projectText ("", header)).project(), latest);
        EXPECT_EQ (date.known, reason.empty()) << header;
        EXPECT_EQ (date.reason, reason) << header;
        EXPECT_EQ (date.kind, DateInFile::savedKind);
    }
    EXPECT_EQ (readReaperTimestamp (parse (projectText ("", "0.1 7.0 1104537600")).project(), latest).seconds,
               1104537600);
}

// Joins the fields with bars. A dash marks a track, slot or role that is absent, while the other
// fields are simply empty, so "-|Master" is a device on the master and on no track.
std::string describe (const ProjectDevice& d)
{
    return d.track.value_or ("-") + "|" + d.channel + "|" + (d.slot ? std::to_string (*d.slot) : "-") + "|" + d.format +
           "|" + d.role.value_or ("-") + "|" + d.name + "|" + d.vendor + "|" + d.fileName + "|" + d.pluginId;
}

TEST (ReaperProject, pluginsOfTracksAndMasterBecomeDevices)
{
    // Mixed case on purpose: the id is expected in capitals and without the braces, so one plugin
    // has one id however it was written.
    const std::string vst3 = "{0123456789abcdef0123456789ABCDEF}";
    // The format comes from the prefix before the colon, not from the name, so "My VST3 helper"
    // stays vst2. An "i" at the end of the prefix marks an instrument.
    const auto parsed =
        parse (projectText ("<MASTERFXLIST\nBYPASS 0 0 0\n<JS utility/volume \"\"\n>\n>\n"
                            "<TRACK\n<FXCHAIN\n"
                            "<VST \"VSTi: Tone Maker (Acme)\" tonemaker.dll 0 \"\" 1234<5654><5678>\n>\n"
                            "<VST \"VST3: Echo Two (Acme)\" \"Echo Two.vst3\" 0 \"\" 99" +
                            vst3 +
                            "\n>\n"
                            "WAK 0 0\n"
                            "<VST \"VST: My VST3 helper (x64) (Acme)\" helper.dll 0 \"\" 77<1>\n>\n"
                            "<JS \"\" \"\"\n>\n"
                            "<JS utility/volume\n>\n"
                            "<AU \"AUi: DLS (Apple)\" \"\" \"\" 1635085685 1684828960 1634758764\n>\n"
                            "<AU \"AU: Bad\" \"\" \"\" 0 1684828960 1634758764\n>\n"
                            "<CLAP \"CLAPi: Surge\"\n>\n"
                            "<CLAP \"CLAP: Delay\" org.example.delay\n>\n"
                            "<VST \"VST3i: Kontakt 7 (Native Instruments) (64 out)\" \"Kontakt 7.vst3\" 0 \"\" 5" +
                            vst3 +
                            "\n>\n"
                            ">\n>\n"
                            "<TRACK\n<ITEM\n<FXCHAIN\n<VST \"VST: Hidden\" x.dll\n>\n>\n>\n>\n"));
    const auto& devices = parsed.project().devices;
    // The slots go from 2 to 4 because the JS block without a name takes slot 3 but gives no
    // device; the WAK line takes none. An AU with a zero code stays a device without an id. The
    // plugin inside the item is not listed, since only track and master chains are read.
    const std::vector<std::string> expected{
        "-|Master|0|builtin|audioFX|volume||utility/volume|builtin:reaper:utility/volume",
        "reaper_track_0||0|vst2|instrument|Tone Maker|Acme|tonemaker.dll|vst2:1234",
        "reaper_track_0||1|vst3|audioFX|Echo Two|Acme|Echo Two.vst3|vst3:0123456789ABCDEF0123456789ABCDEF",
        "reaper_track_0||2|vst2|audioFX|My VST3 helper (x64)|Acme|helper.dll|vst2:77",
        "reaper_track_0||4|builtin|audioFX|utility/volume||utility/volume|builtin:reaper:utility/volume",
        "reaper_track_0||5|au|instrument|DLS|Apple||au:aumu:dls :appl",
        "reaper_track_0||6|au|audioFX|Bad|||",
        "reaper_track_0||7|clap|instrument|Surge|||",
        "reaper_track_0||8|clap|audioFX|Delay|||clap:org.example.delay",
        // REAPER's note of the plugin's channels is no maker.
        "reaper_track_0||9|vst3|instrument|Kontakt 7|Native Instruments|Kontakt 7.vst3|vst3:0123456789ABCDEF0123456789ABCDEF",
    };
    // Fatal, because the loop reads both lists by the same index.
    ASSERT_EQ (devices.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (describe (devices[i]), expected[i]) << i;

    // The code is a 32-bit number holding one character per byte. 4294967296 is 2^32 and no longer
    // fits, and 12 leaves three of the four bytes zero, so both give an empty text.
    EXPECT_EQ (fourCharCodeText ("1635083896"), "aufx");
    EXPECT_EQ (fourCharCodeText ("4294967296"), "");
    EXPECT_EQ (fourCharCodeText ("12"), "");
    EXPECT_EQ (fourCharCodeText (""), "");
}
} // namespace
} // namespace sarnik
