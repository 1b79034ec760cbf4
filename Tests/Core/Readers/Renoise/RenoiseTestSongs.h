/*
 * Builds a song as plain text from the inside out: cells go into lines, lines into pattern tracks,
 * those into patterns and the pattern pool, which is joined with global data, the track list and
 * the sequence under one root element. Each helper returns a finished XML string that the next one
 * pastes in unchanged, with no escaping, so names and values must already be valid XML text. The
 * pieces meet by position, so track lists and pattern tracks need the same order. The last steps
 * pack the text into an archive in memory and parse it, giving a test the song structure to check.
 */
#pragma once

// Renoise songs written as XML for the tests, piece by piece, and packed into
// an .xrns archive with their sample entries.

#include "Core/Readers/Renoise/RenoiseFile.h"

#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik::test
{

// An empty field leaves its element out, while a filled one is written as it stands. Because
// instrument starts as "..", the cell { "OFF" } yields a Note and an Instrument of ".." but no
// Volume or Delay; a test that wants no Instrument element must set the field to an empty string.
struct RenoiseCell
{
    std::string note;
    std::string instrument = "..";
    std::string volume;
    std::string delay;
};

// The index is text so that a test can also write one that is no plain number. Without cells or
// effects the column elements are left out altogether, which gives an empty Line rather than one
// with empty columns.
inline std::string renoiseLine (const std::string& index, const std::vector<RenoiseCell>& cells,
                                const std::vector<std::pair<std::string, std::string>>& effects = {})
{
    std::string text = "<Line index=\"" + index + "\">";
    if (! cells.empty())
    {
        text += "<NoteColumns>";
        for (const auto& cell : cells)
        {
            text += "<NoteColumn>";
            if (! cell.note.empty())
                text += "<Note>" + cell.note + "</Note>";
            if (! cell.instrument.empty())
                text += "<Instrument>" + cell.instrument + "</Instrument>";
            if (! cell.volume.empty())
                text += "<Volume>" + cell.volume + "</Volume>";
            if (! cell.delay.empty())
                text += "<Delay>" + cell.delay + "</Delay>";
            text += "</NoteColumn>";
        }
        text += "</NoteColumns>";
    }
    if (! effects.empty())
    {
        text += "<EffectColumns>";
        // The pair holds number then value, but the value is written first: { "ZL", "08" } becomes
        // Value 08 followed by Number ZL.
        for (const auto& [number, value] : effects)
            text += "<EffectColumn><Value>" + value + "</Value><Number>" + number + "</Number></EffectColumn>";
        text += "</EffectColumns>";
    }
    return text + "</Line>";
}

// A literal such as 0 picks this overload, since int matches exactly and the string form would
// need a conversion.
inline std::string renoiseLine (int index, const std::vector<RenoiseCell>& cells,
                                const std::vector<std::pair<std::string, std::string>>& effects = {})
{
    return renoiseLine (std::to_string (index), cells, effects);
}

// The alias is a double, and std::to_string writes it with six decimals, so 0.0 appears as
// 0.000000. Lines is written even beside an alias. The kind serves as both opening and closing
// tag, which lets the same helper make master and group tracks.
inline std::string renoisePatternTrack (const std::string& lines, std::optional<double> alias = std::nullopt,
                                        const std::string& kind = "PatternTrack")
{
    std::string text = "<" + kind + ">";
    if (alias)
        text += "<AliasPatternIndex>" + std::to_string (*alias) + "</AliasPatternIndex>";
    return text + "<Lines>" + lines + "</Lines></" + kind + ">";
}

// The line count is independent text and is not compared with the lines inside the tracks, so a
// test can state any count. The tracks must be finished elements in the order of the song's track
// list.
inline std::string renoisePattern (const std::string& lines, const std::vector<std::string>& tracks,
                                   const std::string& name = "")
{
    std::string text = "<Pattern>";
    if (! name.empty())
        text += "<Name>" + name + "</Name>";
    text += "<NumberOfLines>" + lines + "</NumberOfLines><Tracks>";
    for (const auto& track : tracks)
        text += track;
    return text + "</Tracks></Pattern>";
}

// The extra text must be complete XML; it lands inside the track element after the nesting level,
// as the routing and the device chain in bandSongXml do.
inline std::string renoiseTrack (const std::string& kind, const std::string& name, int nesting = 0,
                                 const std::string& extra = "")
{
    return "<" + kind + "><Name>" + name + "</Name><GroupNestingLevel>" + std::to_string (nesting)
           + "</GroupNestingLevel>" + extra + "</" + kind + ">";
}

/** Sequence entries: pattern index, section name (empty: no section), muted tracks. */
struct RenoiseEntry
{
    std::string pattern;
    // When empty, neither the section flag nor the name is written, so the entry starts no
    // section.
    std::string section;
    std::vector<std::string> muted;
};

inline std::string renoiseSequence (const std::vector<RenoiseEntry>& entries)
{
    std::string text = "<PatternSequence><SequenceEntries>";
    for (const auto& entry : entries)
    {
        text += "<SequenceEntry><Pattern>" + entry.pattern + "</Pattern>";
        if (! entry.section.empty())
            text += "<IsSectionStart>true</IsSectionStart><SectionName>" + entry.section + "</SectionName>";
        if (! entry.muted.empty())
        {
            text += "<MutedTracks>";
            for (const auto& track : entry.muted)
                text += "<MutedTrack>" + track + "</MutedTrack>";
            text += "</MutedTracks>";
        }
        text += "</SequenceEntry>";
    }
    return text + "</SequenceEntries></PatternSequence>";
}

inline std::string renoiseSongXml (int version, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RenoiseSong doc_version=\"" + std::to_string (version) + "\">"
           + body + "</RenoiseSong>";
}

inline std::string renoiseGlobal (const std::string& lpb, const std::string& extra = "")
{
    return "<GlobalSongData><BeatsPerMin>120</BeatsPerMin><LinesPerBeat>" + lpb + "</LinesPerBeat>" + extra
           + "</GlobalSongData>";
}

// A pattern's place in this vector is the index that sequence entries and aliases refer to, so
// reordering the vector changes what they play.
inline std::string renoisePool (const std::vector<std::string>& patterns)
{
    std::string text = "<PatternPool><Patterns>";
    for (const auto& pattern : patterns)
        text += pattern;
    return text + "</Patterns></PatternPool>";
}

inline std::string renoiseTracks (const std::vector<std::string>& tracks)
{
    std::string text = "<Tracks>";
    for (const auto& track : tracks)
        text += track;
    return text + "</Tracks>";
}

// Each sample pair is the full entry name inside the archive and the raw bytes stored under it.
inline std::string xrnsArchive (const std::string& songXml,
                                const std::vector<std::pair<std::string, std::string>>& samples = {})
{
    ZipWriter zip;
    zip.add ("Song.xml", songXml);
    for (const auto& [name, bytes] : samples)
        zip.add (name, bytes, true);
    return zip.bytes();
}

// The archive stays in a local variable because the parser receives only a pointer and a length. A
// failed parse is recorded with its error text, yet the function still returns.
inline RenoiseSong renoiseSong (const std::string& songXml,
                                const std::vector<std::pair<std::string, std::string>>& samples = {})
{
    const auto archive = xrnsArchive (songXml, samples);
    auto parsed = parseRenoiseSong (archive.data(), archive.size());
    EXPECT_TRUE (parsed.song.has_value()) << parsed.error;
    // An empty song stands in after a failed parse, so the optional is not dereferenced while
    // empty and the calling test runs on.
    return parsed.song ? std::move (*parsed.song) : RenoiseSong();
}

/** A song of one 16-line pattern at 4 lines per beat whose first track holds the lines. */
inline std::string oneTrackSong (const std::string& lines, int version = 54, const std::string& numberOfLines = "16")
{
    // The two pattern tracks stand in the same order as the two song tracks, A and then Master.
    // The single sequence entry plays pattern 0 once.
    return renoiseSongXml (version, renoiseGlobal ("4")
                                        + renoiseTracks ({ renoiseTrack ("SequencerTrack", "A"),
                                                           renoiseTrack ("SequencerMasterTrack", "Master") })
                                        + renoisePool ({ renoisePattern (numberOfLines,
                                                                         { renoisePatternTrack (lines),
                                                                           renoisePatternTrack ("", std::nullopt,
                                                                                                "PatternMasterTrack") }) })
                                        + renoiseSequence ({ { "0", "", {} } }));
}

/** Lead and Bass in the group Band, Drums beside it; patterns 0 (Intro), 1
    (Lead an alias of pattern 0) and 2 in the sequence 0, 1, 0, 2; lines per
    beat 4, 8 from line 8 of pattern 0, and 2 in pattern 2. */
inline std::string bandSongXml (const std::string& extraGlobal = "")
{
    // These empty tracks fill the master and group places in all three patterns. Each pattern
    // lists five tracks in the order Lead, Bass, Band, Drums, Master, matching the track list
    // below.
    const auto master = renoisePatternTrack ("", std::nullopt, "PatternMasterTrack");
    const auto group = renoisePatternTrack ("", std::nullopt, "PatternGroupTrack");
    const auto intro = renoisePattern (
        "16",
        { renoisePatternTrack (renoiseLine (0, { { "C-4", "00" } }) + renoiseLine (4, { { "OFF" } })
                               + renoiseLine (8, { { "E-4" } }, { { "ZL", "08" } })),
          renoisePatternTrack (renoiseLine (0, { { "C-3" } })), group,
          renoisePatternTrack (renoiseLine (0, { { "C-2" } }, { { "ZL", "04" } }) + renoiseLine (4, { { "C-2" } })
                               + renoiseLine (8, { { "C-2" } }) + renoiseLine (12, { { "C-2" } })),
          master },
        "Intro");
    // Lead has no lines of its own, only the alias, so notes found for it in pattern 1 must come
    // from pattern 0.
    const auto second = renoisePattern ("16", { renoisePatternTrack ("", 0.0), renoisePatternTrack (renoiseLine (0, { { "D-3" } })),
                                                group, renoisePatternTrack (renoiseLine (0, { { "C-2" } })), master });
    const auto third = renoisePattern (
        "8", { renoisePatternTrack (""), renoisePatternTrack (""), group,
               renoisePatternTrack (renoiseLine (0, { { "C-2" } }, { { "ZL", "02" } }) + renoiseLine (4, { { "C-2" } })),
               master });
    const auto drumsDevices = std::string ("<FilterDevices><Devices><SequencerTrackDevice><Volume><Value>0.5</Value></Volume>"
                                           "<PostVolume><Value>1</Value></PostVolume></SequencerTrackDevice>"
                                           "<AudioPluginDevice><PluginType>VST3</PluginType><PluginIdentifier>ABCD"
                                           "</PluginIdentifier><PluginDisplayName>VST3: Maker: Comp</PluginDisplayName>"
                                           "</AudioPluginDevice></Devices></FilterDevices>");
    // The group follows its members: Lead and Bass carry nesting level 1 and Band, right after
    // them, level 0. Only the first sequence entry names a section.
    return renoiseSongXml (
        54, renoiseGlobal ("4", "<SignatureNumerator>3</SignatureNumerator><SignatureDenominator>4</SignatureDenominator>"
                                    + extraGlobal)
                + renoiseTracks ({ renoiseTrack ("SequencerTrack", "Lead", 1, "<TrackRouting>-1</TrackRouting>"),
                                   renoiseTrack ("SequencerTrack", "Bass", 1), renoiseTrack ("SequencerGroupTrack", "Band", 0),
                                   renoiseTrack ("SequencerTrack", "Drums", 0, drumsDevices),
                                   renoiseTrack ("SequencerMasterTrack", "Master", 0) })
                + renoisePool ({ intro, second, third })
                + renoiseSequence ({ { "0", "Verse", {} }, { "1", "", {} }, { "0", "", {} }, { "2", "", {} } })
                + "<Instruments><Instrument><Name>Piano</Name><SampleGenerator><Samples><Sample><Name>C4</Name>"
                  "<Mapping><NoteStart>0</NoteStart><NoteEnd>119</NoteEnd></Mapping></Sample></Samples>"
                  "</SampleGenerator></Instrument></Instruments>");
}

// An entry name for the samples argument of xrnsArchive. It spells the same names, Piano and C4,
// as the only instrument and sample in bandSongXml.
inline const char* const bandPianoSample = "SampleData/Instrument00 (Piano)/Sample00 (C4).wav";

} // namespace sarnik::test
