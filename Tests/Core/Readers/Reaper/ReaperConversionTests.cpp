// The conversion of REAPER projects: folder nesting and its faults, tracks
// and channels, items with takes, lanes, MIDI (plain, pooled, with curves,
// keeping their own tempo), audio jobs and their completion, markers and
// regions, volume and pan, the findings and the faults that stop it.

#include "Core/Readers/Reaper/ReaperConversion.h"
#include "Core/Readers/Reaper/ReaperMarkers.h"

#include "Core/Readers/Common/ElementText.h"
#include "Core/Readers/Reaper/ReaperTestProjects.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sarnik
{
namespace
{
using namespace reapertest;
using test::elementText;
using test::elementTextOf;

// Keeps the parse result beside the conversion made from it, so the project lives as long as
// whatever a test reads from the conversion. When the parse gives no project, the conversion stays
// default-constructed.
struct Converted
{
    Parsed parsed;
    ReaperConversion conversion;
};

// Wraps the body lines into a whole project text under the given header, parses it and converts it
// with "/p/song" as the project folder. Relative audio paths come out below that folder, so
// "drums.wav" becomes "/p/song/drums.wav".
Converted convert (const std::string& body, const std::string& header = "0.1 \"7.0/win64\" 1700000000")
{
    Converted converted{parse (projectText (body, header)), {}};
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions return without a value and this
    // function returns one. The failure is recorded, and the check that follows keeps the missing
    // project from being read.
    EXPECT_TRUE (converted.parsed.result.project) << converted.parsed.result.error;
    if (converted.parsed.result.project)
        converted.conversion = convertReaperProject (converted.parsed.project(), "/p/song");
    return converted;
}

// Writes each finding as code[detail]count with a closing semicolon, and "-" where there is no
// count. The order of the findings is kept, so a comparison with the whole text also pins their
// order and proves that no further finding came up.
std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& f : findings)
        text += f.code + "[" + f.detail + "]" + (f.count ? std::to_string (*f.count) : "-") + ";";
    return text;
}

// Dereferences the document, so it may be called only on a conversion that produced one; a
// conversion stopped by an error leaves none.
std::string structureOf (const Converted& converted)
{
    return elementTextOf (*converted.conversion.document, "Structure");
}

// At 120 bpm one second is two beats, so an item at 2 s that lasts 2 s appears as
// time=4,duration=4. The line is also the second of the file, which pushes the line numbers in the
// expected errors down by one.
const std::string tempo120 = "TEMPO 120 4 4\n";

// The first number of ISBUS opens a folder with 1 and closes with 2, where the second number says
// how many levels end. Lines that make no clear tree give one finding and leave the tracks side by
// side; only text that is no number stops the conversion.
TEST (ReaperConversion, foldersNestTracksAndBadFolderLinesFlattenThem)
{
    // Bus opens a folder, A lies in it, and B is its last track and closes it with -1. MAINSEND 1
    // routes A to the folder track, which shows as its channel's destination. B has MAINSEND 0 and
    // so gets no channel at all.
    const auto nested =
        convert (tempo120 + track ("NAME Bus\nISBUS 1 1\n") + track ("NAME A\nISBUS 0 0\nMAINSEND 1 0\n") +
                 track ("NAME B\nISBUS 2 -1\nMAINSEND 0 0\n"));
    EXPECT_EQ (structureOf (nested),
               "Structure(){Track(id=reaper_track_0,name=Bus,contentType=tracks){"
               "Track(id=reaper_track_1,name=A){Channel(destination=reaper_track_0)}Track(id=reaper_track_2,name=B)}}");
    EXPECT_EQ (findingsText (nested.conversion.findings), "");

    // One set of track lines, with whether the folder finding must appear (unclear) and whether
    // the second track must stand inside the first (nested). A folder opened on the last track has
    // nothing to hold, so that case is neither unclear nor nested.
    struct Case
    {
        std::string tracks;
        bool unclear;
        bool nested = false;
    };
    // The clock runs over all the cases below. A step of 2147483647 folders must be refused by its
    // value; carried out level by level it would break the limit of five seconds checked after the
    // loop.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Case> cases{
        // A folder left open at the end closes with the project.
        {track ("ISBUS 1 1\n") + track ("ISBUS 0 0\n"), false, true},
        {track ("ISBUS 0 0\n") + track ("ISBUS 1 1\n"), false},
        {track ("ISBUS 1\n") + track (""), true},
        {track ("ISBUS 2 -1\n"), true},
        // A step of many folders on one line is no tree REAPER writes; it must
        // not cost memory either.
        {track ("ISBUS 1 2147483647\n") + track ("ISBUS 2 -1\n"), true},
        {track ("ISBUS 1 1e300\n") + track ("ISBUS 2 -1e300\n"), true},
        {track ("ISBUS 0 0\n") + track ("ISBUS 1 0\n") + track ("ISBUS 3\n"), false},
    };
    for (const auto& c : cases)
    {
        const auto converted = convert (tempo120 + c.tracks);
        const auto text = findingsText (converted.conversion.findings);
        // This finding has neither detail nor count, hence the empty brackets and the dash. It is
        // searched for and not compared as a whole, so other findings would not disturb the case.
        EXPECT_EQ (text.find ("reaper_ordner_unklar[]-;") != std::string::npos, c.unclear) << c.tracks << text;
        // The text matches only when the second track follows directly as the first child of the
        // first. Flattened tracks are siblings, so the first one closes before the second begins.
        EXPECT_EQ (structureOf (converted).find (
                       "Track(id=reaper_track_0,name=,contentType=tracks){Track(id=reaper_track_1") !=
                       std::string::npos,
                   c.nested)
            << c.tracks << structureOf (converted);
    }
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (5));

    // Folders deeper than the document carries safely are taken flat.
    std::string deep = tempo120;
    // The loop includes its upper bound and so opens reaperMaxFolderDepth + 1 folders, one more
    // than allowed. The last track closes exactly that many, so the lines balance and the depth
    // alone is left as the reason for the finding.
    for (std::size_t i = 0; i <= reaperMaxFolderDepth; ++i)
        deep += track ("ISBUS 1 1\n");
    deep += track ("ISBUS 2 -" + std::to_string (reaperMaxFolderDepth + 1) + "\n");
    EXPECT_NE (findingsText (convert (deep).conversion.findings).find ("reaper_ordner_unklar"), std::string::npos);

    const auto bad = convert (track ("ISBUS 1 x\n"));
    EXPECT_FALSE (bad.conversion.document);
    EXPECT_EQ (bad.conversion.error, "Zeile 3: keine Zahl: x");
}

// Pan is mapped from -1..1 to 0..1, so -1 becomes 0. The low byte of PEAKCOL is red: 16777471 is
// 0x10000FF and gives #ff0000. The second track's pan envelope has no ACT line and still takes the
// place of the pan. The third track's negative volume and its pan under PANMODE 6 are both
// dropped, which leaves it without a channel.
TEST (ReaperConversion, aTrackWithItsChannelColourAndContent)
{
    const auto converted = convert (
        tempo120 + "PANMODE 3\n" +
        track ("NAME \"Lead synth\"\nPEAKCOL 16777471\nMUTESOLO 1 1 0\nVOLPAN 0.5 -1 -1\n" +
               midiItem (0, 2, "E 0 90 3c 60\nE 960 80 3c 00\n") + audioItem (2, 1, "kick.wav")) +
        track ("NAME Quiet\nMUTESOLO 0\nVOLPAN 1 0.25\n<PANENV2\nPT 0 0\n>\n") + track ("VOLPAN -0.5 2\nPANMODE 6\n"));
    ASSERT_TRUE (converted.conversion.document) << converted.conversion.error;
    EXPECT_EQ (structureOf (converted),
               "Structure(){Track(id=reaper_track_0,name=Lead synth,contentType=notes audio,color=#ff0000){"
               "Channel(){Mute(value=true)Volume(unit=linear,value=0.5)Pan(unit=normalized,value=0)}}"
               "Track(id=reaper_track_1,name=Quiet){Channel(){Mute(value=false)Volume(unit=linear,value=1)}}"
               "Track(id=reaper_track_2,name=)}");
    // The pan envelope, which the library does not keep, is named.
    EXPECT_EQ (findingsText (converted.conversion.findings),
               "automation_nicht_uebernommen[1]1;reaper_solo_nicht_uebernommen[1]1;");
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Transport"),
               "Transport(){Tempo(unit=bpm,value=120)TimeSignature(numerator=4,denominator=4)}");
    // The version is cut at the slash: the default header says "7.0/win64".
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Application"), "Application(name=REAPER,version=7.0)");

    // A project pan mode of 6 leaves every pan out.
    const auto panMode = convert (tempo120 + "PANMODE 6\n" + track ("VOLPAN 1 0.25\n"));
    EXPECT_EQ (structureOf (panMode),
               "Structure(){Track(id=reaper_track_0,name=){Channel(){Volume(unit=linear,value=1)}}}");
}

// An envelope displaces the static value only when it is active and has points. On the track
// Bypassed the volume envelope is switched off and the pan envelope is empty, so both fader values
// stay and neither envelope is counted. A pan of 0.5 is written as (0.5 + 1) / 2 = 0.75.
TEST (ReaperConversion, onlyEnvelopesThatPlayTakeTheFadersPlace)
{
    // Builds one envelope block from its head, its ACT flag and its point lines. Empty points give
    // an envelope that is active but has nothing to play.
    const auto envelope = [] (const char* head, const char* active, const char* points)
    { return std::string ("<") + head + "\nACT " + active + " -1\nVIS 1 1 1\n" + points + ">\n"; };
    // The item on the second track has an envelope but no source. Its envelope is counted with the
    // automation, and the item itself is counted as a clip without content.
    const auto converted = convert (
        tempo120 + envelope ("MASTERVOLENV2", "1", "PT 0 1 0\n") + envelope ("MASTERPANENV2", "0", "PT 0 1 0\n")
        + track ("NAME Bypassed\nVOLPAN 0.5 0.5\n" + envelope ("VOLENV2", "0", "PT 0 1 0\n")
                 + envelope ("PANENV2", "1", ""))
        + track ("NAME Played\nVOLPAN 0.5 0.5\n" + envelope ("VOLENV2", "1", "PT 0 1 0\nPT 1 0.5 0\n")
                 + "<FXCHAIN\n<VST \"VST: ReaComp (Cockos)\" reacomp.dll 0\n>\n"
                 + envelope ("PARMENV 2 0 1 0.5", "1", "PT 0 0.3 0\n") + ">\n"
                 + "<ITEM\nPOSITION 0\nLENGTH 1\n" + envelope ("VOLENV", "1", "PT 0 0.5 0\n") + ">\n"));
    ASSERT_TRUE (converted.conversion.document) << converted.conversion.error;
    EXPECT_EQ (structureOf (converted),
               "Structure(){Track(id=reaper_track_0,name=Bypassed){Channel(){Volume(unit=linear,value=0.5)"
               "Pan(unit=normalized,value=0.75)}}"
               "Track(id=reaper_track_1,name=Played){Channel(){Pan(unit=normalized,value=0.75)}}}");
    // Counted as left out: the played track's two lanes, its take's and the master's that plays.
    EXPECT_EQ (findingsText (converted.conversion.findings), "automation_nicht_uebernommen[4]4;reaper_clips_ohne_inhalt[1]1;");
}

// Event times are steps from the event before, in ticks of 960 to the quarter note. They are added
// up first and then divided by the play rate: tick 960 is one beat and lies at 0.5 under rate 2.
TEST (ReaperConversion, midiItemsBecomeClipsInBeats)
{
    // Rate 2: the clip plays its quarter notes at half length.
    const auto converted = convert (
        tempo120 + track (midiItem (2, 2, "E 0 90 3c 60\nE 960 80 3c 40\nE 0 b0 07 40\nENV 1\nE 960 e0 00 40\n",
                                    "NAME Riff\nPLAYRATE 2 1 0\nMUTE 1 0\nCOLOR 16777471 B\nLOOP 1\n")));
    ASSERT_TRUE (converted.conversion.document) << converted.conversion.error;
    // The velocity 0x60 is 96 / 127 and the release 0x40 is 64 / 127. The controller stands at
    // tick 960 and the ENV line after it makes its point linear; the pitch bend has no such line
    // and holds. The bend's bytes 00 40 form 8192, which over 16384 is 0.5. The loop ends at 1,
    // where tick 1920 falls at rate 2. The colour number that gave red on a track gives blue here,
    // on an item line ending in B.
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Clips"),
               "Clips(track=reaper_track_0){Clip(time=4,duration=4,name=Riff,enable=false,color=#0000ff,loopStart=0,"
               "loopEnd=1){Lanes(){Notes(){Note(time=0,duration=0.5,channel=0,key=60,vel=0.7559055118110236,"
               "rel=0.5039370078740157)}"
               "Points(){Target(expression=channelController,channel=0,controller=7)"
               "RealPoint(time=0.5,value=0.5039370078740157,interpolation=linear)}"
               "Points(){Target(expression=pitchBend,channel=0)RealPoint(time=1,value=0.5,interpolation=hold)}}}}");

    // Takes: the selected one plays, the others are counted.
    const auto takes =
        convert (tempo120 + track ("<ITEM\nPOSITION 0\nLENGTH 1\nNAME first\n<SOURCE MIDI\nHASDATA 1 960 QN\n"
                                   "E 0 90 3c 60\nE 960 80 3c 00\n>\nTAKE SEL\nNAME second\n<SOURCE MIDI\n"
                                   "HASDATA 1 960 QN\nE 0 90 40 60\nE 960 80 40 00\n>\nTAKE\nNAME third\n>\n"));
    // The lines before the first TAKE belong to the first take, and SEL marks the second as the
    // one that plays. Its key 0x40 is 64, against 60 in the first take, so the key shows that the
    // notes changed along with the name.
    const auto clip = elementTextOf (*takes.conversion.document, "Clip");
    EXPECT_NE (clip.find ("name=second"), std::string::npos) << clip;
    EXPECT_NE (clip.find ("key=64"), std::string::npos) << clip;
    EXPECT_EQ (findingsText (takes.conversion.findings), "reaper_takes_nicht_aktiv[2]2;");
}

// The pool fills in only for a source without events. The first item is empty and gets key 0x31 =
// 49 from the third, the last one with data; the second keeps its own 0x30 = 48 although it names
// the same pool.
TEST (ReaperConversion, pooledMidiTakesTheEventsOfTheLastSourceThatCarriesThem)
{
    const std::string pooled = "POOLEDEVTS {P1}\n";
    const auto converted = convert (tempo120 + track (midiItem (0, 1, "", "", pooled) +
                                                      midiItem (1, 1, "E 0 90 30 60\nE 960 80 30 00\n", "", pooled) +
                                                      midiItem (2, 1, "E 0 90 31 60\nE 960 80 31 00\n", "", pooled)));
    ASSERT_TRUE (converted.conversion.document);
    const auto* clips = test::elementNamed (*converted.conversion.document, "Clips");
    ASSERT_NE (clips, nullptr);
    // Fatal, because the children are read by index next and a shorter list would be read past its
    // end.
    ASSERT_EQ (clips->children.size(), 3u);
    EXPECT_NE (elementText (clips->children[0]).find ("key=49"), std::string::npos);
    EXPECT_NE (elementText (clips->children[1]).find ("key=48"), std::string::npos);
    EXPECT_NE (elementText (clips->children[2]).find ("key=49"), std::string::npos);

    // A copy without data of its own plays the pool; without a known pool it stays a MIDI file.
    const auto bare = [] (double position, const std::string& pool)
    { return "<ITEM\nPOSITION " + std::to_string (position) + "\nLENGTH 1\n<SOURCE MIDIPOOL\n" + pool + ">\n>\n"; };
    // The first copy stands before the item that carries the events, so the pool has to be
    // gathered from the whole project before clips are made. The copy naming {P2} and the one
    // naming no pool have nothing to play and yield no clip.
    const auto copies =
        convert (tempo120 + track (bare (0, pooled) + midiItem (1, 1, "E 0 90 30 60\nE 960 80 30 00\n", "", pooled) +
                                   bare (2, "POOLEDEVTS {P2}\n") + bare (3, "")));
    ASSERT_TRUE (copies.conversion.document);
    const auto* copyClips = test::elementNamed (*copies.conversion.document, "Clips");
    ASSERT_NE (copyClips, nullptr);
    ASSERT_EQ (copyClips->children.size(), 2u);
    EXPECT_EQ (
        elementText (copyClips->children[0]),
        "Clip(time=0,duration=2){Notes(){Note(time=0,duration=1,channel=0,key=48,vel=0.7559055118110236,rel=0)}}");
    // The detail gives the total first and then the number for each kind of source.
    EXPECT_EQ (findingsText (copies.conversion.findings), "reaper_quelle_nicht_gelesen[2 MIDI-Datei: 2]2;");
}

// Dropping an item never stops the conversion here; it adds to a count. An active take that is
// empty leaves the item silent and does not fall back to another take. Muted notes, other muted
// events and notes that never end are counted apart, and the remaining notes of the item still
// play.
TEST (ReaperConversion, itemsThatCannotBeTakenOverAreCountedAndDropped)
{
    const std::string events = "E 0 90 3c 60\nE 960 80 3c 00\n";
    // The expected findings are compared as a whole text, so an empty string means that nothing at
    // all was reported.
    struct Case
    {
        std::string track;
        std::string findings;
    };
    // In the lane cases an item's lane is its YPOS offset divided by its height. With LANESOLO 2,
    // 0.5 / 0.5 is lane 1 and plays, while 0 / 0.5 is lane 0 and is counted as silent. Four items
    // have no usable lane: 32 / 0.5 is 64 and too high, one has no YPOS, 1e300 / 1e-300 overflows
    // and 0 / 0 is no number. A LANESOLO value that is negative or far too large makes the lanes
    // unclear in the same way.
    const std::vector<Case> cases{
        {track ("<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nFILE x.mid\n>\n>\n"
                "<ITEM\n<SOURCE REX\n>\n>\n<ITEM\n<SOURCE REX\n>\n>\n"),
         "reaper_quelle_nicht_gelesen[3 MIDI-Datei: 1 REX: 2]3;"},
        {track ("<ITEM\nPOSITION -1\n<SOURCE WAVE\n>\n>\n" + midiItem (0, 1, events, "PLAYRATE 0\n")),
         "reaper_clip_zeit_nicht_belegt[2]2;"},
        {track ("<ITEM\n>\n<ITEM\n<SOURCE EMPTY\n>\n>\n<ITEM\nTAKE NULL\n<SOURCE WAVE\n>\n>\n" +
                midiItem (0, 1, "E 0 c0 01\n")),
         "reaper_clips_ohne_inhalt[4]4;reaper_ereignisse_nicht_uebernommen[1]1;reaper_takes_nicht_aktiv[1]1;"},
        // The active take is the empty one: the item plays nothing, not its first take.
        {track ("<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\n" + events + ">\nTAKE NULL SEL\n>\n"),
         "reaper_clips_ohne_inhalt[1]1;reaper_takes_nicht_aktiv[1]1;"},
        {track (midiItem (0, 1, "E 0 90 3c\n")), "reaper_midi_nicht_lesbar[1]1;"},
        {track (midiItem (0, 1, "Em 0 90 3c 60\nE 960 80 3c 00\nEm 0 b0 01 01\nE 0 90 40 60\n" + events)),
         "reaper_ereignisse_stumm[1]1;reaper_noten_offen[1]1;reaper_noten_stumm[1]1;"},
        {track (midiItem (0, 1, events, "", "IGNTEMPO 1 60\n")), ""},
        {track (midiItem (0, 1, events, "SOFFS 0.5\n", "IGNTEMPO 1 60\n")), "reaper_clip_zeit_nicht_belegt[1]1;"},
        {track ("FREEMODE 2\nLANESOLO 2 0\n" + midiItem (0, 1, events, "YPOS 0.5 0.5\n") +
                midiItem (0, 1, events, "YPOS 0 0.5\n") + midiItem (0, 1, events, "YPOS 32 0.5\n") +
                midiItem (0, 1, events) + midiItem (0, 1, events, "YPOS 1e300 1e-300\n") +
                midiItem (0, 1, events, "YPOS 0 0\n")),
         "reaper_lanes_stumm[1]1;reaper_lanes_unklar[4]4;"},
        // Without LANESOLO no lane is soloed, and the items of every lane play.
        {track ("FREEMODE 2\n" + midiItem (0, 1, events, "YPOS 0 0.5\n") + midiItem (0, 1, events, "YPOS 0.5 0.5\n") +
                midiItem (0, 1, events)),
         ""},
        {track ("FREEMODE 2\nLANESOLO 1e300\n" + midiItem (0, 1, events, "YPOS 0 1\n")), "reaper_lanes_unklar[1]1;"},
        {track ("FREEMODE 2\nLANESOLO -1\n" + midiItem (0, 1, events, "YPOS 0 1\n")), "reaper_lanes_unklar[1]1;"},
    };
    for (const auto& c : cases)
    {
        const auto converted = convert (tempo120 + c.track);
        ASSERT_TRUE (converted.conversion.document) << c.track << converted.conversion.error;
        EXPECT_EQ (findingsText (converted.conversion.findings), c.findings) << c.track;
    }

    // With no lane soloed, both items become clips at the same time on the same track. The clips
    // lie over each other and carry no trace of their lane.
    const auto lanes = convert (tempo120 + track ("FREEMODE 2\n" + midiItem (0, 1, events, "YPOS 0 0.5\n") +
                                                  midiItem (0, 1, events, "YPOS 0.5 0.5\n")));
    const std::string laneClip = "Clip(time=0,duration=2){Notes(){Note(time=0,duration=1,channel=0,key=60,"
                                 "vel=0.7559055118110236,rel=0)}}";
    EXPECT_EQ (elementTextOf (*lanes.conversion.document, "Clips"),
               "Clips(track=reaper_track_0){" + laneClip + laneClip + "}");

    // The clip that keeps its own tempo is scaled from it: 60 against the project's 120.
    const auto own = convert (tempo120 + track (midiItem (0, 1, events, "", "IGNTEMPO 1 60\n")));
    // A quarter note at 60 bpm lasts one second, and one second is two beats at the project's 120
    // bpm.
    EXPECT_NE (elementTextOf (*own.conversion.document, "Note").find ("duration=2"), std::string::npos);

    // Number faults stop the conversion.
    const std::vector<std::pair<std::string, std::string>> stops{
        {track ("<ITEM\nPOSITION x\n>\n"), "Zeile 5: keine Zahl: x"},
        {track ("MUTESOLO 0 y\n"), "Zeile 4: keine Zahl: y"},
        {track ("PEAKCOL z\n"), "Zeile 4: keine Zahl: z"},
        {track (midiItem (0, 1, events, "", "IGNTEMPO 1 0\n")), "Zeile 9: IGNTEMPO ungueltig"},
    };
    for (const auto& [text, error] : stops)
    {
        const auto converted = convert (tempo120 + text);
        EXPECT_FALSE (converted.conversion.document) << text;
        EXPECT_EQ (converted.conversion.error, error) << text;
    }
}

// Each audio item leaves a job, also when its audio cannot be used; the job then carries the
// reason. An empty reason means that only the file still has to be found.
TEST (ReaperConversion, audioItemsLeaveJobsWithTheirReasons)
{
    const auto converted =
        convert (tempo120 + track (audioItem (2, 1, "Audio\\kick.wav", "SOFFS 0.25\nPLAYRATE 1.5 1 0\nLOOP 1\n") +
                                   audioItem (3, 1, "notes.txt") + audioItem (4, 1, "kick.wav", "SM 0 0\n") +
                                   audioItem (5, 1, "kick.wav", "PLAYRATE 1 1 2\n") +
                                   "<ITEM\nPOSITION 6\nLENGTH 1\n<SOURCE SECTION\n<SOURCE WAVE\nFILE a.wav\n>\n>\n>\n" +
                                   "<ITEM\nPOSITION 7\nLENGTH 1\n<SOURCE FLAC\n>\n>\n"));
    ASSERT_TRUE (converted.conversion.document);
    const auto& jobs = converted.conversion.audioJobs;
    ASSERT_EQ (jobs.size(), 6u);
    // The candidate path has its backslash turned and is joined to the project folder, while
    // fileText keeps the spelling of the project.
    EXPECT_EQ (jobs[0].candidates, (std::vector<std::string>{"/p/song/Audio/kick.wav"}));
    EXPECT_EQ (jobs[0].fileText, "Audio\\kick.wav");
    EXPECT_EQ (jobs[0].reason, "");
    EXPECT_DOUBLE_EQ (jobs[0].sourceOffset, 0.25);
    EXPECT_DOUBLE_EQ (jobs[0].playRate, 1.5);
    EXPECT_TRUE (jobs[0].loop);
    EXPECT_EQ (jobs[1].reason, "keine Audio-Endung");
    EXPECT_EQ (jobs[2].reason, "Dehnmarken");
    EXPECT_EQ (jobs[3].reason, "Tonhoehe verschoben");
    EXPECT_EQ (jobs[4].reason, "SECTION");
    EXPECT_EQ (jobs[5].reason, "Dateipfad fehlt");
    // Lane and clip index are how convertReaperAudio finds the clip a job belongs to. They count
    // positions in the document's clip list, so clips must not be added, removed or reordered
    // between the two steps.
    for (std::size_t i = 0; i < jobs.size(); ++i)
    {
        EXPECT_EQ (jobs[i].laneIndex, 0);
        EXPECT_EQ (jobs[i].clipIndex, (std::int64_t)i);
    }
    // Until the files are resolved the clip has its place and length in beats but no audio inside;
    // convertReaperAudio adds that later.
    EXPECT_EQ (elementText (test::elementNamed (*converted.conversion.document, "Clips")->children[0]),
               "Clip(time=4,duration=2,contentTimeUnit=seconds)");
}

// A section is taken over only if it runs forward, has a length, wraps an audio file and holds the
// whole stretch the take plays. Otherwise the take would need a repeat or a reversal that a plain
// offset into the inner file cannot express.
TEST (ReaperConversion, aForwardSectionPlaysItsPieceOfTheInnerFile)
{
    // The take plays from 0.5 s into a piece of drums.wav that starts at 1.5 s and lasts 3 s.
    const auto section = [] (const std::string& sectionLines, const std::string& inner = "WAVE",
                             const std::string& itemLines = "SOFFS 0.5\nLOOP 1\n", double length = 2)
    {
        // The item lines come before the source and the section lines before the inner source, so
        // each case can vary one level alone. By default the take starts at 0.5 s, loops and lasts
        // 2 s.
        return "<ITEM\nPOSITION 0\nLENGTH " + std::to_string (length) + "\n" + itemLines + "<SOURCE SECTION\n" +
               sectionLines + "<SOURCE " + inner + "\nFILE \"drums.wav\"\n>\n>\n>\n";
    };
    const std::string piece = "LENGTH 3\nSTARTPOS 1.5\nOVERLAP 0.01\n";
    struct Case
    {
        std::string item;
        std::string reason;
        // The offset expected in the job. An accepted section adds its STARTPOS to the take's own
        // offset; a refused one leaves the take's offset as it was, even when negative.
        double offset;
    };
    // The first case starts at 0.5 + 1.5 = 2.0. At rate 1.5 an item of 2 s uses 2 * 1.5 = 3 s,
    // just the length of the piece, and is accepted. From 0.5 an item of 3 s would reach 3.5,
    // beyond the piece, and is refused. Stretch markers are a fault of the take and not of the
    // section, so that last case keeps the summed offset 2.0 beside its reason.
    const std::vector<Case> cases{
        {section (piece), "", 2.0},
        {section (piece + "MODE 0\n"), "", 2.0},
        {section (piece, "FLAC", "SOFFS 0\nPLAYRATE 1.5 1 0\n"), "", 1.5},
        {section ("LENGTH 3\n", "WAVE", "", 3), "", 0.0},
        {section (piece + "MODE 2\n"), "SECTION", 0.5},
        {section (piece + "REVERSE 1\n"), "SECTION", 0.5},
        {section (piece, "MIDI"), "SECTION", 0.5},
        {section (piece, "WAVE", "SOFFS 0.5\n", 3), "SECTION", 0.5},
        {section (piece, "WAVE", "SOFFS -0.5\n"), "SECTION", -0.5},
        {section ("STARTPOS 1.5\n"), "SECTION", 0.5},
        {section (piece, "WAVE", "SOFFS 0.5\nSM 0 0\n"), "Dehnmarken", 2.0},
    };
    for (const auto& c : cases)
    {
        const auto converted = convert (tempo120 + track (c.item));
        ASSERT_TRUE (converted.conversion.document) << c.item << converted.conversion.error;
        ASSERT_EQ (converted.conversion.audioJobs.size(), 1u) << c.item;
        const auto& job = converted.conversion.audioJobs[0];
        EXPECT_EQ (job.reason, c.reason) << c.item;
        EXPECT_DOUBLE_EQ (job.sourceOffset, c.offset) << c.item;
        if (c.reason.empty())
        {
            EXPECT_EQ (job.candidates, (std::vector<std::string>{"/p/song/drums.wav"})) << c.item;
            // Also false where the item says LOOP 1: an accepted take ends within its piece and
            // never reaches the point of repetition.
            EXPECT_FALSE (job.loop) << c.item;
        }
    }

    // Found, the clip starts at the piece's place in the file and does not loop over the whole file.
    auto converted = convert (tempo120 + track (section (piece)));
    std::vector<ImportFinding> findings;
    // 441000 frames at 44100 per second give the duration of 10 s expected in the clip.
    const ResolvedAudioFile file{"/a/drums.wav", {"wav", "pcm", 441000, 2, 44100, 16}, true};
    // Files are matched to jobs by position, one for each. The call changes the document inside
    // the conversion, which is why converted is not const here.
    EXPECT_EQ (convertReaperAudio (converted.conversion.audioJobs, {file}, converted.conversion, findings), "");
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Clip"),
               "Clip(time=0,duration=4,contentTimeUnit=seconds,playStart=2){Audio(duration=10,sampleRate=44100,"
               "channels=2){File(path=/a/drums.wav,external=true)}}");
    EXPECT_TRUE (findings.empty());

    const auto bad = convert (tempo120 + track (section ("LENGTH 3\nSTARTPOS x\n")));
    EXPECT_FALSE (bad.conversion.document);
    EXPECT_EQ (bad.conversion.error, "Zeile 11: keine Zahl: x");
}

// Seconds become beats only through a tempo. Without one the lanes are written in seconds, so the
// audio item keeps time=2, while MIDI and markers are left out and counted. The conversion still
// yields a document.
TEST (ReaperConversion, aProjectWithoutTempoPlacesAudioInSecondsAndDropsMidi)
{
    const auto converted =
        convert (track (audioItem (2, 1, "kick.wav") + midiItem (0, 1, "E 0 90 3c 60\nE 960 80 3c 00\n")) +
                 "MARKER 1 2.0 Verse 0\n");
    ASSERT_TRUE (converted.conversion.document);
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Transport"), "Transport()");
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Lanes"),
               "Lanes(timeUnit=seconds){Clips(track=reaper_track_0){Clip(time=2,duration=1,contentTimeUnit=seconds)}}");
    EXPECT_EQ (
        findingsText (converted.conversion.findings),
        "tempo_nicht_lesbar[the tempo line is missing]-;reaper_marker_ohne_tempo[1]1;reaper_midi_ohne_tempo[1]1;");
    // A tempo line that is present but invalid has a detail of its own, so it can be told from a
    // missing one.
    const auto invalid = convert ("TEMPO -5\n");
    EXPECT_EQ (findingsText (invalid.conversion.findings), "tempo_nicht_lesbar[a tempo point is invalid]-;");
}

TEST (ReaperConversion, markersAndRegions)
{
    // The two MARKER 3 lines ending in 1 are the start and the end of one region and count once.
    // Unreadable are the negative time, the time x and the line that stops after its time. The
    // tempo point lies at 4 s, behind both markers kept, so 2 s and 3 s are still beats 4 and 6.
    // An empty name is left out of the element.
    const auto converted = convert (tempo120 + "MARKER 1 2.0 Verse 0\nMARKER 2 3 \"\" 0\nMARKER 3 4 Chorus 1\n" +
                                    "MARKER 3 8 Chorus 1\nMARKER 4 -1 Bad 0\nMARKER 5 x Bad 0\nMARKER 6 1\n" +
                                    "<TEMPOENVEX\nPT 4 60 1 262148\n>\n");
    ASSERT_TRUE (converted.conversion.document);
    EXPECT_EQ (elementTextOf (*converted.conversion.document, "Arrangement"),
               "Arrangement(){Markers(){Marker(time=4,name=Verse)Marker(time=6)}TempoAutomation()}");
    EXPECT_EQ (findingsText (converted.conversion.findings),
               "reaper_region_nicht_uebernommen[1]1;reaper_marker_nicht_lesbar[3]3;");
}

TEST (ReaperConversion, theAudioOfFoundFilesWithLoopRateAndReasons)
{
    // The extra lines go into an audio item of 4 s at the start, which is 8 beats. The expected
    // finding is only its detail, and empty when the audio was taken over.
    struct Case
    {
        std::string extra;
        ResolvedAudioFile file;
        std::string clip;
        std::string finding;
    };
    // 88200 frames at 44100 per second are 2 s, shorter than the item, so a loop has something to
    // repeat.
    ResolvedAudioFile twoSeconds{"/a/kick.wav", {"wav", "pcm", 88200, 2, 44100, 16}, true};
    auto noChannels = twoSeconds;
    noChannels.header.channels = 0;
    auto unread = twoSeconds;
    unread.headerRead = false;
    const std::string audio = "Audio(duration=2,sampleRate=44100,channels=2){File(path=/a/kick.wav,external=true)}";
    // A loop end and a play start are in seconds of the file, the clip itself in beats. A rate is
    // written as two warp points: with offset 1 and rate 2, second 0 plays content 1 and second 4
    // plays 1 + 4 * 2 = 9. A loop with a rate is refused. In the refused cases the clip remains
    // without audio.
    const std::vector<Case> cases{
        {"LOOP 1\n", twoSeconds, "Clip(time=0,duration=8,contentTimeUnit=seconds,loopStart=0,loopEnd=2){" + audio + "}",
         ""},
        {"", twoSeconds, "Clip(time=0,duration=8,contentTimeUnit=seconds){" + audio + "}", ""},
        {"LOOP 1\nPLAYRATE 1.5\n", twoSeconds, "Clip(time=0,duration=8,contentTimeUnit=seconds)",
         "Schleife mit Rate: 1"},
        {"SOFFS 1\n", twoSeconds, "Clip(time=0,duration=8,contentTimeUnit=seconds,playStart=1){" + audio + "}", ""},
        {"SOFFS 1\nPLAYRATE 2\n", twoSeconds,
         "Clip(time=0,duration=8,contentTimeUnit=seconds){Warps(timeUnit=seconds,contentTimeUnit=seconds){"
         "Warp(time=0,contentTime=1)Warp(time=4,contentTime=9)" +
             audio + "}}",
         ""},
        {"", noChannels, "Clip(time=0,duration=8,contentTimeUnit=seconds)", "Kopf nicht lesbar: 1"},
        {"", unread, "Clip(time=0,duration=8,contentTimeUnit=seconds)", "Kopf nicht lesbar: 1"},
        {"", {}, "Clip(time=0,duration=8,contentTimeUnit=seconds)", "Datei nicht gefunden: 1"},
    };
    for (const auto& c : cases)
    {
        auto converted = convert (tempo120 + track (audioItem (0, 4, "kick.wav", c.extra)));
        auto& conversion = converted.conversion;
        ASSERT_EQ (conversion.audioJobs.size(), 1u);
        std::vector<ImportFinding> findings;
        // A file that is missing or unreadable is a finding and not an error, so the returned text
        // stays empty.
        EXPECT_EQ (convertReaperAudio (conversion.audioJobs, {c.file}, conversion, findings), "");
        EXPECT_EQ (elementTextOf (*conversion.document, "Clip"), c.clip) << c.extra;
        EXPECT_EQ (findings.empty() ? std::string() : findings[0].detail, c.finding) << c.extra;
    }

    // Two missing files and a take with stretch markers: one finding, reasons in byte order.
    auto several = convert (tempo120 + track (audioItem (0, 1, "a.wav") + audioItem (1, 1, "b.wav") +
                                              audioItem (2, 1, "c.wav", "SM 0 0\n")));
    std::vector<ImportFinding> findings;
    // Three empty results stand for three files not found, yet the third take keeps the reason its
    // job already had. The count 3 is the sum over both reasons.
    EXPECT_EQ (convertReaperAudio (several.conversion.audioJobs, {{}, {}, {}}, several.conversion, findings), "");
    EXPECT_EQ (findingsText (findings), "reaper_audio_ohne_tonquelle[Datei nicht gefunden: 2; Dehnmarken: 1]3;");

    // Each job needs its own result. Three jobs with an empty list are refused as a whole, since
    // no file could be matched to its job.
    EXPECT_EQ (convertReaperAudio (several.conversion.audioJobs, {}, several.conversion, findings),
               "Audioreferenzen und Aufloesungen unterscheiden sich");
    // A copy, so that the index can be put beyond the three clips without touching the
    // conversion's own jobs.
    auto jobs = several.conversion.audioJobs;
    jobs[0].clipIndex = 9;
    EXPECT_EQ (convertReaperAudio (jobs, {{}, {}, {}}, several.conversion, findings), "REAPER-Audioclip fehlt");
    // A project without tracks has no audio lanes. That is fine as long as there are no jobs; the
    // jobs from above then fail on the missing lanes, before their wrong clip index matters.
    auto none = convert (tempo120);
    EXPECT_EQ (convertReaperAudio ({}, {}, none.conversion, findings), "");
    EXPECT_EQ (convertReaperAudio (jobs, {{}, {}, {}}, none.conversion, findings), "REAPER-Audiolanes fehlen");
}
} // namespace
} // namespace sarnik
