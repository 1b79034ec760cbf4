/*
 * Joins the support texts written here with the workstation table into one fixed table of what the
 * program reads. The workstation table decides the order, the keys, the extensions and whether a
 * format is read at all; the texts are found by key and add a longer name, a note and the version
 * lines. The result is built once and then shared, so the references and pointers handed out stay
 * valid. The remaining functions probe the reader table by extension and reduce a row's version
 * levels to one level and its short word.
 */
#include "App/Content/Library/DawFormatSupport.h"

#include "Core/Model/WorkstationTable.h"
#include "Core/Readers/Common/ReaderDispatch.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// One version line as written in the table below; dawFormatSupport copies it into a
// DawVersionSupport.
struct Line
{
    // One of the DawVersionSupport numbers: 0 read, 1 partly, 2 not tested, 3 not read. A lower
    // number is better, which overallSupportLevel relies on.
    int level;
    const char* text;
};

/** What the support list says of one workstation beyond the workstation table. */
struct Row
{
    // Must equal the workstation table's key exactly, case included. A row whose key matches no
    // workstation is not picked up by dawFormatSupport, and its texts do not appear there.
    const char* key;
    /** A longer name than the table's display name, or null. */
    const char* name;
    // What is lost or different when reading, for the format as a whole. Rows with nothing to say
    // hold an empty text, not null.
    const char* note;
    // Shown in the order written, which need not follow the levels: the Digital Performer lines
    // run 0, 0, 1, 2, 1, 3, 3.
    std::vector<Line> versions;
};

// Returns a reference to one static table. dawFormatSupport compares iterators from separate
// calls, which works only because each call yields the same vector; returning it by value would
// break that.
const std::vector<Row>& rows()
{
    // The order of these rows has no effect on the result, since they are looked up by key. A new
    // format needs a row here and one in the workstation table; with the second alone it gets the
    // "not read yet" line, even when it is marked as read.
    static const std::vector<Row> table{
        {"acid", nullptr, "Only the first tempo is read. Tempo changes are noted, not read.",
         {{0, "ACID Pro 3, 7 and 11"}, {2, "ACID Pro 4 to 6 and 8 to 10"}, {3, "ACID 1 and ACID Pro 2 (older file format)"}}},
        {"ableton", nullptr, "Take and freeze clips are not read.",
         {{0, "Live 8 to 12"},
          {1, "Live 7 (binary format): colours and sample volume are missing"},
          {1, "Live 5 and Live 6 beta (Mac): colours and sample volume are missing"},
          {2, "Live 6 release version, Live 4 and older"}}},
        {"audition", "Adobe Audition, Cool Edit",
         "Audition sessions (.sesx) have no MIDI, and MIDI in .ses files is not read. Sarnik reads their audio clips "
         "and samples.",
         {{0, "Audition 4, 6, 7, 11 to 14, 22, 24, 25 and 26.5 (.sesx)"},
          {0, "Cool Edit 2000, Cool Edit Pro 2.0 and 2.1, Audition 1.0 (.ses)"},
          {1, "Audition 2.0 (.ses): only samples"},
          {2, "Audition 1.5, 3.0, 5, 8 to 10 and 23"}}},
        {"bitwig", nullptr, "Muted notes can appear as sounding.",
         {{0, "Bitwig Studio 2.2 to 6"}, {2, "Bitwig Studio 1 to 2.1"}}},
        {"sonar", "Cakewalk Sonar, Cakewalk",
         "Only the first tempo is read. Tempo changes are noted, not read. Linked clip copies in .wrk files are opened "
         "as separate clips.",
         {{0, "Sonar and Cakewalk, file versions 12, 13, 16, 18, 22, 23, 26 and 32"},
          {0, "Cakewalk .wrk files, file versions 2.0 and 3.0"},
          {0, "Sonar and Cakewalk, file versions 10 and 11 (files from 2002 and 2003)"},
          {2, "Clips from file version 14, other file versions"},
          {3, ".cwb bundles"}}},
        {"cubase", nullptr,
         "Atari songs: groups are not expanded. Pro-24: time signature, arrange chains and pattern settings are not "
         "read.",
         {{0, "Cubase 6 to 15"},
          {0, "Cubase for Windows up to VST 5 (.all)"},
          {0, "Atari Cubase 2, Lite, 3, Score and Audio (.all, .arr)"},
          {0, "Steinberg Pro-24 III and an older Pro-24 version (.sng)"},
          {2, "Cubase SX 2 to Cubase 5: contents not checked"}}},
        {"digitalperformer", nullptr,
         "Projects without a file extension (older Macs) are not found by the folder scan. If a project holds several "
         "sequences (chunks), all tracks with notes are shown.",
         {{0, "Digital Performer 4.6 to 8 (.perf, .dpdoc, .dp): MIDI tracks and notes"},
          {0, "Digital Performer 12 (.dpdoc): MIDI tracks, notes, audio clips, plugins, mixer, tempo, time signatures "
              "and markers"},
          {1, "Digital Performer 4.6 to 8: tempo only from 7 and 8"},
          {2, "Digital Performer 9, 10 and 11"},
          {1, "Digital Performer 7 to 9: audio clips and audio files (files without a header are not read)"},
          {3, "Digital Performer 4.6 to 6: audio clips and audio files"},
          {3, "Digital Performer 4.6 to 8: plugins, markers, time signatures and chunks (sequences)"}}},
        {"kcs", nullptr,
         "KCS sequences (Open Mode) are shown as scenes without their playing order. Time signatures are not read.",
         {{0, "KCS for Atari ST and Amiga, Omega, Level II, MRS and Copyist demo songs (.all)"}, {0, "Tiger Cub (.cub)"}}},
        {"flstudio", nullptr, "",
         {{0, "FL Studio 4 to 21, 2025 and 26.1"},
          {1, "FruityLoops 1.4 to 3: patterns and samples, no playlist"},
          {2, "FL Studio 2024 and 26.0"}}},
        {"garageband", nullptr, "Bundles without their ProjectData file are not read completely.",
         {{0, "GarageBand 10.3 and 10.4"}, {2, "GarageBand before 10.3"}}},
        {"logic", nullptr,
         "Notator: arrangements with more than one part, ghost tracks, loops and track settings such as transpose are "
         "not read.",
         {{0, "Logic Pro X (10) to 12"},
          {0, "C-Lab Notator and Creator songs and patterns (.son, .pat, Atari ST)"},
          {3, "Logic 9 and older (.logic, .lso)"}}},
        {"luna", nullptr, "Older sessions from 2020 and 2021 must be opened once in LUNA 3 before import.",
         {{0, "LUNA 3 (.luna)"}}},
        {"maschine", nullptr, "",
         {{0, "Maschine 2.10, 2.14, 2.17, 2.18 and 3.4 to 3.7"},
          {1, "Maschine 2.0, 2.1, 2.3, 2.4, 2.6 and 2.7: without the song"},
          {2, "Other Maschine 2 and 3 versions"},
          {3, "Maschine 1 (.mprj)"}}},
        {"mixcraft", nullptr, "MIDI clips across a tempo change are left out.",
         {{0, "Mixcraft 8, 9 and 10.6"},
          {2, "MIDI clips from Mixcraft 9, Mixcraft 10 before 10.6"},
          {3, "Mixcraft 3 to 7 (.mx3 to .mx7)"}}},
        {"morningdaw", nullptr, "If a project holds several songs, only one song is imported.",
         {{0, "MorningDAW 1.4.2 and 1.7.8 (.mdproject): MIDI tracks, notes and audio clips"},
          {2, "Other MorningDAW versions"},
          {3, "Plugins, markers and time signatures"}}},
        {"mpc", nullptr, "Only the first song of an MPC 2 project goes into the arrangement.",
         {{0, "MPC 2 and 3, MPC Beats, MPC Sample and Force"}}},
        {"nuendo", nullptr, "", {{0, "Nuendo 1, 2, 5, 7, 8 and 10 to 15"}, {2, "Nuendo 5.5 and 6"}}},
        {"protools", nullptr,
         "Clips with unclear positions and clip groups are left out. In Pro Tools 10, fades can appear as short clips.",
         {{0, "Pro Tools 10 to 2018 and 2020 to 2026"},
          {3, "Pro Tools 2019 (one test session, rejected)"},
          {3, "Pro Tools 5 to 9 (.pts, .ptf)"}}},
        {"reaper", nullptr, "Regions are not read as markers.", {{0, "REAPER 0.x to 7"}}},
        {"reason", nullptr,
         "Encrypted songs are listed as not readable. Audio stored inside a song stays silent.",
         {{0, "Reason 12.6, 13.1 to 13.3, 14 and 14.1, Reason Free 14.1"},
          {2, "Reason 12.0 to 12.5 and 13.0"},
          {3, "Reason 6.5 to 11 (encrypted)"},
          {3, "Reason 1 to 5 (.rns) and demo songs (encrypted)"}}},
        {"renoise", nullptr,
         "Notes that trigger phrases are left out. Songs with an LPB curve come without notes.",
         {{0, "Renoise 2.0 to 3.5"}, {1, "Renoise 1.9.1: tracks and samples, no notes"}, {3, "Renoise 1.x songs (.rns)"}}},
        {"studioone", nullptr, "Patterns and launcher clips are not read.",
         {{0, "Studio One 3 to 7, Fender Studio Pro 8"}, {2, "MIDI notes from Studio One 4 and 6"}, {2, "Studio One 1 and 2"}}},
        {"tracker", nullptr,
         "Timing assumes four rows per beat. Glides, vibrato and other effects are not applied to notes.",
         {{0, "MOD (ProTracker, NoiseTracker, Soundtracker), S3M, XM, IT and MTM"},
          {0, "OctaMED MMD0 to MMD3"},
          {0, "MadTracker 2 (.mt2)"},
          {1, "AdLib and OctaMED synth sounds: notes only, no samples"},
          {3, "MadTracker 2 plugin instruments and samples kept on disk"},
          {3, "Packed modules (.mdz, .itz, MO3) and other tracker formats"}}},
        {"tracktion", nullptr, "Clips with uncertain positions come as a separate scene.",
         {{0, "Tracktion 1.1 to 7, Waveform 8 to 14"}, {0, "Tracktion Engine edits without a version"}, {3, "Archives (.trkarch)"}}},
        {"dawproject", nullptr, "Values a file does not state stay unknown.",
         {{0, "DAWproject files from any DAW"}}},
        {"c64", nullptr,
         "PSID and RSID playback is transcribed into notes on a simplified C64. Notes may be wrong or missing. Voices 4 "
         "to 6 are read from .str files. With JIF, only if both files use the same tempo. .wds lyrics are not read.",
         {{1, "PSID .sid (notes transcribed from playback)"},
          {1, "Sidplayer .mus/.str"},
          {1, "GoatTracker 1.53 (GTS!)"},
          {1, "GoatTracker 2.0 (GTS2)"},
          {1, "GoatTracker 2.x, mono and stereo (GTS3 to GTS5)"}}},
    };
    return table;
}
} // namespace

juce::String notReadYetText()
{
    return "This version of Sarnik does not read these projects yet";
}

// Builds a made-up file name for each extension and asks the dispatch for its format, then looks
// for a reader with an entry. The extensions must carry their dots: ".rpp" gives "probe.rpp". One
// readable extension is enough, and an empty list gives false.
bool readsAnyExtension (const juce::String& extensions)
{
    juce::StringArray list;
    // Blanks separate the extensions, as in DawFormatSupport::extensions; the empty third argument
    // means that quote marks have no special role.
    list.addTokens (extensions, " ", {});
    list.removeEmptyStrings();
    // The dispatch decides by name, and for a few extensions by content, which a file
    // that does not exist never has: such a probe finds the format of the plain extension.
    for (const auto& extension : list)
        if (const auto* format = projectFormatOf (juce::File ("/sarnik-probe/probe" + extension)))
            if (const auto* reader = readerRowOf (format->key); reader != nullptr && reader->entry != nullptr)
                return true;
    return false;
}

const std::array<DawFormatSupport, dawFormatCount>& dawFormatSupport()
{
    // The lambda runs on the first call only. The language makes other threads that arrive
    // meanwhile wait until the table is complete, so no lock is needed here.
    static const std::array<DawFormatSupport, dawFormatCount> table = []
    {
        // Stops the build when the constant in the header changes, so that whoever adds a
        // workstation also comes by this place and its texts.
        static_assert (dawFormatCount == 26);
        std::array<DawFormatSupport, dawFormatCount> built;
        const auto workstations = workstationTable();
        // Bounded by both sizes: a shorter workstation table would leave the last rows at their
        // default values, and a longer one would be cut off at 26.
        for (size_t i = 0; i < built.size() && i < workstations.size(); ++i)
        {
            const auto& workstation = workstations[i];
            // A workstation without a row of its own yields the end iterator, which is why the
            // uses of the result below test for it before reading.
            const auto said = std::find_if (rows().begin(), rows().end(),
                                            [&] (const Row& row) { return juce::String (row.key) == workstation.key; });
            auto& entry = built[i];
            entry.key = workstation.key;
            // The longer name wins where one is given: "audition" is listed as "Adobe Audition,
            // Cool Edit", while "bitwig" has null there and keeps the table's display name.
            entry.name = said != rows().end() && said->name != nullptr ? said->name : workstation.displayName;
            entry.extensions = juce::String (listedExtensionsText (workstation));
            entry.readToday = workstationIsRead (workstation.key);
            // The note is withheld for a format that this build does not read, since it describes
            // what a reader leaves out.
            entry.note = entry.readToday && said != rows().end() ? juce::String (said->note) : juce::String();
            // Either the written lines or the single "not read yet" line goes in, so a filled row
            // has at least one version.
            if (entry.readToday && said != rows().end())
                for (const auto& line : said->versions)
                    entry.versions.push_back ({line.level, line.text});
            else
                entry.versions.push_back ({DawVersionSupport::notRead, notReadYetText()});
        }
        return built;
    }();
    return table;
}

// The pointer leads into the static table: it stays valid for the rest of the program and must not
// be deleted.
const DawFormatSupport* findDawFormat (const juce::String& key)
{
    for (const auto& row : dawFormatSupport())
        if (row.key == key)
            return &row;
    return nullptr;
}
int overallSupportLevel (const DawFormatSupport& entry)
{
    // Decides before the lines are looked at, so that a format without a reader cannot gain a
    // better level from them.
    if (!entry.readToday)
        return DawVersionSupport::notRead;
    int best = DawVersionSupport::notRead;
    for (const auto& version : entry.versions)
        best = juce::jmin (best, version.level);
    return best;
}

juce::String supportTagText (int level)
{
    switch (level)
    {
    // A fully read format gets an empty text, which callers can take as "show no tag".
    case DawVersionSupport::read:
        return {};
    case DawVersionSupport::partly:
        return "Partly";
    case DawVersionSupport::notTested:
        return "Not tested";
    // Covers notRead and also a number outside the four levels, so an unknown level is shown as
    // the worst one.
    default:
        return "Not read yet";
    }
}

} // namespace sarnik
