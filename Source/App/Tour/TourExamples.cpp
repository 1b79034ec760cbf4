/*
 * Supplies the invented data the tour shows in place of the user's own: project rows, a project
 * header with its tabs and arrangement, studio tiles and the details of one clip. Each public
 * function builds its result anew from constants and reads no library or project file. The
 * functions don't call each other, yet they tell one story about "Warehouse Dub", whose names and
 * counts are repeated by hand. Change one of them and the others must follow, or the tour
 * contradicts itself. Labels are translated while building; project, track and clip names are not.
 */
#include "App/Tour/TourExamples.h"

#include "App/ProjectDetail/Pictures.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"

#include <algorithm>
#include <array>

namespace sarnik
{
namespace
{
constexpr std::int64_t ticksPerBeat = 960;
// A bar of four beats, 3840 ticks. The arrangement uses it throughout, which fits the 4/4 of the
// example project.
constexpr std::int64_t barTicks = 4 * ticksPerBeat;

// Holds pointers to literals rather than juce strings, so the whole table can be constexpr;
// conversion and translation wait until the rows are built.
struct ExampleProject
{
    const char* name;
    const char* path;
    const char* key; // nullptr: not known
    const char* tempo;
    const char* timeSignature;
    const char* date;
    const char* application;
    const char* version;
    // The table fills these by position, and all four are int, so swapped numbers would compile
    // unnoticed: 14, 22, 8, 31 means 14 tracks, 22 samples, 8 scenes and 31 clips.
    int tracks, samples, scenes, clips;
    const char* workstation;
};

// Invented projects with invented dates.
constexpr std::array<ExampleProject, 9> exampleProjects{{
    {"Warehouse Dub", "Ableton Projects/Warehouse Dub/Warehouse Dub.als", "F minor", "124", "4/4", "27.09.2026 21:14",
     "Ableton Live", "12.1", 14, 22, 8, 31, "ableton"},
    {"Night Bus Sketch", "Cubase Projects/Night Bus/Night Bus Sketch.cpr", "A minor", "96", "4/4", "25.09.2026 18:02",
     "Cubase", "14.0.5", 9, 6, 0, 12, "cubase"},
    {"Trap Idea 14", "FL Studio/Trap Idea 14.flp", nullptr, "140", "4/4", "24.09.2026 23:40", "FL Studio", "2024", 11,
     18, 0, 9, "flstudio"},
    {"Deep Chords Template", "Ableton Projects/Templates/Deep Chords.als", "D minor", "122", "4/4", "22.09.2026 10:31",
     "Ableton Live", "12.0", 6, 0, 4, 16, "ableton"},
    {"Film Cue 3", "REAPER/Film/Film Cue 3.rpp", "E minor", "88", "3/4", "19.09.2026 15:55", "REAPER", "7.2", 8, 11, 0,
     14, "reaper"},
    {"Sunset Bass Study", "Ableton Projects/Studies/Sunset Bass.als", "F minor", "126", "4/4", "12.09.2026 20:08",
     "Ableton Live", "12.1", 3, 2, 2, 5, "ableton"},
    {"Lofi Keys", "FL Studio/Lofi Keys.flp", nullptr, "82", "4/4", "08.09.2026 09:12", "FL Studio", "2024", 5, 4, 0, 6,
     "flstudio"},
    {"Choir Test", "Cubase Projects/Choir Test.cpr", "C major", "100", "4/4", "02.09.2026 17:47", "Cubase", "13.0.4", 4,
     9, 0, 4, "cubase"},
    {"Modular Jam", "Ableton Projects/Jams/Modular Jam.als", "G minor", "118", "4/4", "28.08.2026 22:30",
     "Ableton Live", "11.3", 10, 7, 6, 20, "ableton"},
}};

struct ExampleTrack
{
    const char* name;
    std::uint32_t colour;
};

// The position in this list is the lane number that clipTracks refers to, so inserting or
// reordering tracks means renumbering there.
constexpr std::array<ExampleTrack, 6> exampleTracks{{
    {"Kick", 0xffff8c00},
    {"Dub Chords", 0xffa85c00},
    {"Bass", 0xffb4b9c0},
    {"Hats", 0xff8b9099},
    {"Pad", 0xffff8c00},
    {"FX", 0xffb4b9c0},
}};

/** The track of each of the ten clips, as an index into the tracks. */
constexpr std::array<int, 10> clipTracks{0, 4, 1, 2, 3, 5, 1, 2, 0, 1};
/** Each clip's start in half bars (1920 ticks). */
constexpr std::array<int, 10> clipStarts{0, 0, 16, 8, 0, 24, 32, 32, 40, 48};

// Each inner array fills the first four fields of one box in order, and the optional fifth stays
// empty. The row count is fixed at 12, whatever boxes are passed.
NotePicture pictureOf (std::initializer_list<std::array<double, 4>> bars)
{
    NotePicture picture;
    for (const auto& b : bars)
        picture.boxes.push_back ({b[0], b[1], b[2], b[3], std::nullopt});
    picture.rows = 12;
    return picture;
}

NotePicture clipPicture()
{
    return pictureOf ({{0.05, 0.3, 0.18, 0.12}, {0.28, 0.48, 0.18, 0.12}, {0.52, 0.2, 0.18, 0.12},
                       {0.75, 0.42, 0.18, 0.12}});
}

// Each call allocates its own picture, so the tiles look alike without sharing one object.
std::shared_ptr<const NotePicture> tilePicture()
{
    return std::make_shared<const NotePicture> (
        pictureOf ({{0.06, 0.24, 0.2, 0.12}, {0.34, 0.48, 0.2, 0.12}, {0.62, 0.32, 0.2, 0.12}}));
}

juce::String labelWithCount (const char* label, int count)
{
    // The label is translated with COUNT still in it and the number is supplied afterwards, so one
    // dictionary entry serves every count.
    return interfaceCountedText (juce::translate (label), count);
}

/** The examples' counts in the words of the real project list. */
juce::String counted (int count, const char* one, const char* more)
{
    // Only exactly 1 takes the singular; 0 uses the plural label, as for the projects without
    // scenes.
    return count == 1 ? juce::translate (one) : labelWithCount (more, count);
}
} // namespace

std::vector<ProjectRow> tourExampleProject()
{
    std::vector<ProjectRow> rows;
    rows.reserve (exampleProjects.size());
    int n = 0;
    for (const auto& p : exampleProjects)
    {
        ProjectRow row;
        // Counts up before use, giving "tour-demo-1" to "tour-demo-9" in table order. The keys
        // therefore shift when a project is inserted.
        row.key = "tour-demo-" + juce::String (++n);
        row.name = row.displayName = p.name;
        row.path = row.shownPath = p.path;
        // The null check has to come first: "Trap Idea 14" and "Lofi Keys" have no key and show
        // the translated "unknown".
        row.keyText = p.key != nullptr ? keyDisplayText (p.key) : juce::translate ("unknown");
        row.tempoText = p.tempo;
        row.timeSigText = p.timeSignature;
        row.dateText = p.date;
        row.applicationText = p.application;
        row.versionText = p.version;
        row.contentText =
            counted (p.tracks, "1 track", "COUNT tracks") + ", " + counted (p.samples, "1 sample", "COUNT samples");
        row.contentDetail =
            counted (p.scenes, "1 scene", "COUNT scenes") + ", " + counted (p.clips, "1 clip", "COUNT clips");
        row.format = p.workstation;
        rows.push_back (std::move (row));
    }
    return rows;
}

ProjectHeader tourExampleName()
{
    ProjectHeader header;
    header.name = "Warehouse Dub";
    header.tempoText = "124";
    header.timeSignatureText = "4/4";
    return header;
}

// The number beside each label is not its position: Instruments carries 6 yet stands before
// Plugins with 4. Keep the pairs together when reordering. The 22 samples and 31 clips repeat the
// "Warehouse Dub" row of the project table.
std::vector<DetailTab> tourExampleCounts()
{
    return {
        {juce::translate ("Arrangement"), 0},
        {labelWithCount ("Samples (COUNT)", 22), 1},
        {labelWithCount ("MIDI (COUNT)", 31), 2},
        {labelWithCount ("Sessions (COUNT)", 24), 3},
        {labelWithCount ("Instruments (COUNT)", 2), 6},
        {labelWithCount ("Plugins (COUNT)", 12), 4},
        {labelWithCount ("Import notes (COUNT)", 3), 5},
    };
}

// Makes one lane per track, then ten placements from the parallel lists clipTracks and clipStarts,
// which must stay equally long because one index reads both.
ProjectArrangement tourExampleTracks()
{
    ProjectArrangement arrangement;
    for (const auto& track : exampleTracks)
    {
        ArrangementLane lane;
        lane.name = track.name;
        lane.colour = track.colour;
        arrangement.lanes.push_back (std::move (lane));
    }
    for (int i = 0; i < (int) clipTracks.size(); ++i)
    {
        const auto& track = exampleTracks[(std::size_t) clipTracks[(std::size_t) i]];
        ArrangementPlacement placement;
        // Numbered before the sort below, so the finished list runs 1, 9, 3, 7, 10, 4, 8, 5, 2, 6
        // by lane and start.
        placement.clipId = i + 1;
        placement.lane = clipTracks[(std::size_t) i];
        // Starts count half bars: 16 gives 30720 ticks, the beginning of bar 9.
        placement.start = 1920 * (std::int64_t) clipStarts[(std::size_t) i];
        // Clips 0, 3, 6 and 9 last eight bars, the others four. With the chosen starts no two
        // clips on a lane overlap; check this again when changing either list.
        placement.length = i % 3 == 0 ? 8 * barTicks : 4 * barTicks;
        placement.name = track.name;
        placement.colour = track.colour;
        placement.notes = clipPicture();
        arrangement.placements.push_back (std::move (placement));
    }
    // The arrangement view wants its placements by lane, then start.
    std::stable_sort (arrangement.placements.begin(), arrangement.placements.end(),
                      [] (const ArrangementPlacement& a, const ArrangementPlacement& b)
                      { return a.lane != b.lane ? a.lane < b.lane : a.start < b.start; });
    // The last clip starts after 24 bars and lasts eight, so it ends exactly here. A longer or
    // later clip would need a larger end and more bar lines.
    arrangement.endTick = 32 * barTicks;
    arrangement.hasEnd = true;
    arrangement.fixedTempo = true;
    arrangement.ticksPerBeat = ticksPerBeat;
    // Lines sit at the start of each bar, from tick 0 labelled "1" to tick 119040 labelled "32";
    // the end tick itself gets none.
    for (int bar = 0; bar < 32; ++bar)
    {
        BarLine line;
        line.tick = bar * barTicks;
        line.number = juce::String (bar + 1);
        arrangement.barLines.push_back (line);
    }
    return arrangement;
}

std::vector<StudioItem> tourExampleClips()
{
    // Each second name is a project from the example table, so the studio and the library appear
    // to show the same collection.
    static constexpr std::array<std::pair<const char*, const char*>, 8> clips{{
        {"Dub Chords 2", "Warehouse Dub"},
        {"Stab Loop", "Deep Chords Template"},
        {"Chord Pad A", "Modular Jam"},
        {"Dub Chords", "Sunset Bass Study"},
        {"Keys Verse", "Lofi Keys"},
        {"Minor Stabs", "Warehouse Dub"},
        {"Pluck 7", "Trap Idea 14"},
        {"Organ Hit", "Night Bus Sketch"},
    }};
    std::vector<StudioItem> tiles;
    std::int64_t id = 0;
    for (const auto& [clip, project] : clips)
    {
        StudioItem tile;
        // Ids run from 1 to 8 in list order; the details below use 1 to mean the first tile.
        tile.id = ++id;
        tile.title = clip;
        tile.secondLine = project;
        tile.thirdLineStart = labelWithCount ("COUNT bars", 4);
        tile.thirdLinePart = "F min";
        tile.countText = juce::translate ("1 use");
        tile.notes = tilePicture();
        tiles.push_back (std::move (tile));
    }
    return tiles;
}

// Returns the details of a single clip, the first tile of tourExampleClips. Id, title, project,
// bar count and picture must match that tile, and the tempo and key match the project's row.
StudioDetails tourExampleSamples()
{
    StudioDetails details;
    details.id = 1;
    details.title = "Dub Chords 2";
    details.where = "Warehouse Dub";
    details.length = labelWithCount ("COUNT bars", 4);
    details.key = keyDisplayText ("F minor");
    details.tempo = "124";
    details.notes = labelWithCount ("COUNT notes", 12);
    details.picture = tilePicture();
    // One group, in keeping with the "1 use" shown on the tile.
    StudioPlaceGroup use;
    use.projectName = "Warehouse Dub";
    use.countText = juce::translate ("1 use");
    details.projects.push_back (std::move (use));
    return details;
}
} // namespace sarnik
