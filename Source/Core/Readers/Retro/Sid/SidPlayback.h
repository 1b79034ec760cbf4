#pragma once

// Every tune of a SID file played one after another from the start song, each
// on a machine of its own, within one cycle budget for the whole file; the
// notes of each tune, capped, and the notices that say how far they can be
// trusted, as findings whose codes are English sentences. Then the document:
// each voice a tonal and a drum track, the start song the arrangement, every
// other tune a scene; seconds of C64 time count as beats at 120 per minute.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Retro/Sid/SidFile.h"
#include "Core/Readers/Retro/Sid/SidConversion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct SidTune
{
    /** One-based. */
    int number = 1;
    std::vector<SidNote> notes;
    /** Seconds: the latest note end. */
    double length = 0.0;
};

struct SidTranscription
{
    /** In the order played; only tunes with notes. */
    std::vector<SidTune> tunes;
    std::vector<ImportFinding> findings;
};

/** The cycles one SID file may use in all. */
inline constexpr std::uint64_t sidFileCycleBudget = 2000000000;
/** The most notes one tune keeps. */
inline constexpr std::size_t sidTuneNoteCap = 200000;

/** Plays and transcribes the tunes; the budget is the file's (smaller ones serve the fuzzing). */
SidTranscription SidPlaybackTranscriber (const SidFileHeader& header, std::uint64_t budget = sidFileCycleBudget);

struct SidConversion
{
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
};

SidConversion convertSidTranscription (const SidFileHeader& header, const SidTranscription& transcription);

/** "sid_voice_" and the voice number, with "_drums" for the drum track. */
std::string sidTrackId (int voice, bool drums);
/** "SID " and the voice number, then " Drums", or " Bass" for a low tonal voice of the first tune. */
std::string sidTrackName (const SidTranscription& transcription, int voice, bool drums);
/** The clip of the tune's notes of the voice and drum state, or none. */
std::vector<XmlNode> sidVoiceClip (const SidTune& tune, int voice, bool drums);
XmlNode sidSceneElement (const SidTune& tune, std::size_t index);

} // namespace sarnik
