#pragma once

// The conversion of a parsed GoatTracker song into the DAWproject-form
// document. Each subtune's orderlists are played through the patterns on a
// time line of rows (a row is a quarter beat); the voices become note tracks,
// the first subtune the arrangement (one clip per voice), every further
// subtune a scene. A first subtune without notes (a "music off" tune) leaves
// the arrangement empty, which a finding says; only a song without any note
// gives no document. The song has no tempo, metre or bars, which the findings
// say; effect commands are only counted. The walks are bounded by the subtune
// length and 100000 orderlist steps per voice, and the notes of one file by
// the retro note cap.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerSong.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct GoatTrackerEvent
{
    /** Rows from the start of the subtune. */
    std::uint64_t time = 0;
    /** A MIDI key; 0 for a key-off. */
    std::int32_t pitch = 0;
    /** 0 note start, 1 key-off. */
    std::uint8_t kind = 0;
};

struct SubtuneEvents
{
    /** One list per voice, in time order. */
    std::vector<std::vector<GoatTrackerEvent>> voices;
    /** Rows. */
    std::uint64_t length = 0;
};

struct GoatTrackerConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

GoatTrackerConversion GoatTrackerSongToProject (const GoatTrackerSong& song);

/** The events of one subtune; the budget bounds the events kept for the whole file. */
SubtuneEvents collectSubtuneEvents (const GoatTrackerSong& song,
                                    const std::vector<std::vector<std::uint8_t>>& orderlists,
                                    RetroFindingCounts& counts, RetroNoteBudget& budget);

/** The "Note" elements of one voice's events. */
std::vector<XmlNode> goatTrackerVoiceNotes (const std::vector<GoatTrackerEvent>& events, std::uint64_t length,
                                            RetroFindingCounts& counts);

/** The "Scene" of the subtune with the index (1 and up). */
XmlNode goatTrackerSubtuneScene (const SubtuneEvents& subtune, std::size_t index, RetroFindingCounts& counts);

/** "goattracker_voice_" and the voice index plus 1. */
std::string goatTrackerVoiceId (std::size_t voice);

} // namespace sarnik
