#pragma once

// A play request to everything a play needs: the project's audio clips read
// and merged into the request, a scene's clips repeated over its common loop,
// the programme, the channel plan, the automatic instrument of every track
// and the audio mix's clips with the functions that open their files. Runs
// on the playback's worker thread; a raised cancel flag ends it early with
// an empty record.

#include "Audio/ArrangementAudioMix.h"
#include "Audio/ArrangementProgramme.h"
#include "Audio/ChannelPlan.h"

#include <atomic>
#include <map>

namespace sarnik
{

struct ArrangementAutoInstrument
{
    /** 0 none known, 1 one program, 2 drums, 3 mixed. */
    std::int32_t kind = 0;
    std::int32_t program = 0;
};

struct PreparedArrangement
{
    std::shared_ptr<ArrangementProgramme> programme;
    std::vector<ArrangementAutoInstrument> autoInstruments;
    ArrangementChannelPlan channelPlan;
    std::vector<MixClip> mixClips;
    juce::String queryError;
    double loopSeconds = 0.0;
    std::int64_t loopTicks = 0;
    std::map<std::int64_t, std::int64_t> clipLengths;
    bool cancelled = false;
};

PreparedArrangement makeArrangementProgramme (ArrangementRequest request, bool midiOutput,
                                              const std::atomic<bool>* cancel = nullptr);
std::vector<TrackChannelSummary> trackChannelSummaries (const ArrangementProgramme& programme);
std::optional<std::int64_t> clipDurationTicks (const sarnik::Clip& clip, double tempo);
/** The tempo of the scene steps: the tempo text when it is a positive number, else 120. */
double sceneTempo (const std::string& tempoText);

} // namespace sarnik
