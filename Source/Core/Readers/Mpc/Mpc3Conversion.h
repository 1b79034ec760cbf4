#pragma once

// An MPC 3 project into the DAWproject-form document. It has no arrangement
// that is read: every sequence with notes becomes a scene, then every row of
// the clip matrix with notes; tracks are note tracks named by the clip keys.
// The programs' samples and insert effects travel beside the document.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Mpc/Mpc3ProjectData.h"
#include "Core/Readers/Mpc/Mpc3Programs.h"
#include "Core/Readers/Mpc/MpcConversion.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct Mpc3Note
{
    std::int64_t time = 0;
    std::int64_t length = 0;
    std::int64_t key = 0;
    double velocity = 0.0;
};

struct Mpc3Lane
{
    std::int64_t trackIndex = 0;
    std::vector<Mpc3Note> notes;
};

struct Mpc3TrackTable
{
    const std::vector<std::string>* trackNames = nullptr;
    /** Clip keys in the order in which they first gave notes. */
    std::vector<std::string> trackKeys;
};

struct Mpc3Window
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool present = false;
};

struct Mpc3ConversionCounters
{
    std::int64_t unreadableNotes = 0;
    std::int64_t unreadEvents = 0;
    std::int64_t mutedNotes = 0;
    std::int64_t notePlayNotRead = 0;
    std::int64_t notesOutsideWindow = 0;
    std::int64_t matrixUnknownClips = 0;
    std::int64_t automationPoints = 0;
    std::int64_t audioEventsNotRead = 0;
    std::int64_t matrixUnknownParts = 0;
    std::int64_t timeSignatureChanges = 0;
    std::int64_t sequenceLengthUnknown = 0;
    std::int64_t sequencesWithoutContent = 0;
};

enum class Mpc3ClipKind
{
    sequence,
    matrix
};

void convertMpc3Clip (const Mpc3Clip& clip, Mpc3ClipKind kind, Mpc3TrackTable& tracks, std::vector<Mpc3Lane>& lanes,
                      Mpc3ConversionCounters& counters);

std::vector<Mpc3Note> selectMpc3Notes (const Mpc3Clip& clip, const Mpc3Window& window,
                                       Mpc3ConversionCounters& counters);

XmlNode buildMpc3Scene (const std::string& sceneId, const std::string& sceneName, const std::vector<Mpc3Lane>& lanes,
                        std::optional<double> durationBeats);

XmlNode buildMpc3Notes (const std::vector<Mpc3Note>& notes);

/** d of 1, 2, 4, 8, 16, 32 with beatLength x d = 3840; none otherwise. */
std::optional<std::int32_t> mpc3Denominator (std::optional<std::int64_t> beatLength);

/** Never fails: what cannot be taken over becomes a finding. The data folder
    is where the samples are asked for, through the lookup (none: no sample
    is looked for). */
MpcConversion convertMpc3Project (const Mpc3ProjectData& project, const std::string& dataFolder = {},
                                  const MpcSampleLookup& lookup = {});

} // namespace sarnik
