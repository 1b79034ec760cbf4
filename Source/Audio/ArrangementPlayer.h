#pragma once

// An arrangement's notes on a MIDI output device. The sink-mode engine keeps
// the clock on the audio thread; at every tick of its controller the player
// reads the engine's clock anchor and queues the programme's events to the
// sink up to half a second ahead, each stamped with the millisecond at which
// it must sound. Nothing is scheduled, held notes included, before the
// engine's position moves (its audio mix may still be priming). At a stop
// every channel is silenced and its channel volume set back to 100.

#include "Audio/ArrangementEngine.h"

namespace sarnik
{

/** Offset in milliseconds and volume curve of a MIDI device by its name. */
std::pair<double, double> midiDeviceTraits (const juce::String& name);

double dueMilliseconds (std::pair<double, double> anchor, double programmeTime, double latency, double offset);

class ArrangementPlayer
{
public:
    ArrangementPlayer (ArrangementEngine& engine, ArrangementMidiSink& sink, MillisecondClock clock = {});
    ~ArrangementPlayer();

    bool open (const MidiDeviceInfo& device, double latency);
    bool start (ArrangementProgrammePtr programme, const ArrangementChannelPlan& plan, double position);
    void service();
    void relocate (double position);
    void stop();
    void setTrackVolume (std::int32_t track, float volume);
    void setTrackMute (std::int32_t track, bool mute);
    void setTrackSolo (std::int32_t track, bool solo);
    void setTrackParent (std::int32_t track, std::int32_t parent);
    juce::String lastError() const { return error; }
    bool isPlaying() const noexcept { return playing; }

private:
    void locateCursors (double time);
    std::vector<float> channelGains() const;
    void sendChannelVolumes();
    void chaseControllers (double time);
    void sendHeldNotes (double time);
    void allNotesOff();
    void startEngineAt (double position);

    ArrangementEngine& engine;
    ArrangementMidiSink& sink;
    MillisecondClock clock;
    ArrangementProgrammePtr programme;
    ArrangementChannelPlan plan;
    double deviceOffset = 0.0;
    double curveExponent = 1.0;
    std::vector<std::size_t> cursors;
    std::vector<std::uint64_t> loopPasses;
    std::vector<float> volumes;
    std::vector<bool> mutes, solos;
    std::vector<std::int32_t> parents;
    std::int32_t programmeVolumes[16] {};
    double programmeVolumeTimes[16] {};
    double latency = 0.0;
    double startPosition = 0.0;
    juce::String error;
    bool sinkOpen = false;
    bool playing = false;
    /** The held notes at the start position wait until the engine moves. */
    bool heldNotesPending = false;
};

} // namespace sarnik
