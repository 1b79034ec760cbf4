#pragma once

// The headless part of the arrangement tab's preview commands: the request of
// the open project, the texts of its times, reasons and problem counts, and
// the conversions between the arrangement's ticks and the playback's seconds.
// The view layer shows these texts; it decides nothing of its own.

#include "App/ProjectDetail/ArrangementPlayerInput.h"
#include "Audio/ArrangementPlayback.h"
#include "Core/Analysis/Music/TempoMap.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <string>

namespace sarnik
{

/** The engine's request from the detail data's input; the input is moved. */
sarnik::ArrangementRequest completeArrangementRequest (ArrangementPlayerInput input, const std::string& databasePath,
                                                            std::int64_t projectId,
                                                            const std::vector<std::int64_t>& trackIds);

/** Reads the audio clips of the project's arrangement (scene 0) or scene from the library
    file when the engine asks for them; empty for project 0. */
std::function<juce::String (std::vector<ArrangementAudioRow>&)> libraryAudioClips (const std::string& databasePath,
                                                                                 std::int64_t projectId,
                                                                                 std::int64_t sceneId);

juce::String arrangementReasonText (const juce::String& reason);
/** M:SS below an hour, H:MM:SS from then on; negative values count as 0. */
juce::String formatPlayTime (double seconds);
std::string projectTempoOrDefault (const std::string& tempoText);
/** Ticks of the open project to seconds: through the map when valid, else at the tempo text; 0 when neither works. */
double arrangementSecondsAt (std::int64_t ticks, const std::string& tempoText, const TempoMap& map);
/** The play head in ticks for a position in seconds; none when it cannot be worked out. */
std::optional<std::int64_t> arrangementTicksAt (double seconds, const std::string& tempoText, const TempoMap& map);

/** What the project knows about its tempo, for the tempo line of the status. */
struct ProjectTempoFacts
{
    bool tempoVaries = false;
    bool tempoMapValid = false;
};

/** The status lines of the play button: the reason when refused, else the silent-clip line, the
    counts and the tempo line, joined with line breaks. */
juce::String arrangementStatusText (const sarnik::ArrangementPlayback& playback, const ProjectTempoFacts& tempo);
/** The tempo line alone, empty when there is none. */
juce::String arrangementTempoLine (bool tempoDefaulted, const ProjectTempoFacts& tempo);

} // namespace sarnik
