/*
 * Sends a programme's MIDI events to an output sink in step with the engine's position. A
 * successful open must come before start, which loads the engine, sets one cursor per track and
 * restores the controllers; repeated calls to service then move the cursors on. The plan's routes
 * map a track and source channel to target channels. A channel's volume joins the programme's last
 * controller 7 value with a gain worked out from the per-track mixer lists that the setters write.
 */
#include "Audio/ArrangementPlayer.h"

#include "Audio/ControllerChase.h"
#include "Audio/GainsAndMeters.h"

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
// Program change (0xC0) and channel pressure (0xD0) carry one data byte, so d2 is dropped for
// them.
juce::MidiMessage messageOf (std::uint8_t status, std::uint8_t d1, std::uint8_t d2)
{
    const int kind = status & 0xF0;
    if (kind == 0xC0 || kind == 0xD0)
        return juce::MidiMessage (status, d1);
    return juce::MidiMessage (status, d1, d2);
}
} // namespace

std::pair<double, double> midiDeviceTraits (const juce::String& name)
{
    // The name only has to contain this text. The negative offset sends events early: one due at
    // 1000 ms goes out at 829 ms.
    if (name.contains ("Microsoft GS Wavetable"))
        return { -171.0, 1.6 };
    return { 0.0, 1.0 };
}

// An anchor of 2.0 s at 10000 ms, a time of 2.25 s, a latency of 20 and an offset of -171 give
// 10000 + 250 + 20 - 171 = 10099 ms.
double dueMilliseconds (std::pair<double, double> anchor, double time, double latency, double offset)
{
    const auto [position, ms] = anchor;
    // A non-finite time, position, latency or offset makes the event due at the anchor itself, so
    // no NaN from them reaches the integer casts in the callers.
    if (! std::isfinite (position) || ! std::isfinite (ms) || ! std::isfinite (time) || ! std::isfinite (latency)
        || ! std::isfinite (offset))
        return ms;
    return ms + (time - position) * 1000.0 + latency + offset;
}

// The engine and the sink are held by reference and must outlive the player, whose destructor
// still stops them.
ArrangementPlayer::ArrangementPlayer (ArrangementEngine& e, ArrangementMidiSink& s, MillisecondClock c)
    : engine (e), sink (s), clock (std::move (c))
{
    if (! clock)
        clock = systemMillisecondClock();
}

ArrangementPlayer::~ArrangementPlayer()
{
    stop();
    programme.reset();
}

bool ArrangementPlayer::open (const MidiDeviceInfo& device, double l)
{
    error.clear();
    std::tie (deviceOffset, curveExponent) = midiDeviceTraits (device.name);
    latency = std::isfinite (l) ? l : 0.0;
    sinkOpen = sink.open();
    if (! sinkOpen)
        error = "midi_output_unavailable";
    return sinkOpen;
}

void ArrangementPlayer::startEngineAt (double position)
{
    engine.setStartPosition (position);
    // With a negative offset the first events would be due before the engine starts. Starting half
    // a second early makes an event at the start position due 500 - 171 = 329 ms after the
    // engine's start, latency aside.
    engine.start (deviceOffset < 0 ? position - 0.5 : position);
}

bool ArrangementPlayer::start (ArrangementProgrammePtr p, const ArrangementChannelPlan& newPlan, double position)
{
    stop();
    if (! sinkOpen || p == nullptr)
    {
        error = "midi_output_unavailable";
        return false;
    }
    if (! engine.prepare (p, newPlan))
    {
        error = engine.lastError().isNotEmpty() ? engine.lastError() : juce::String ("audio_device_required");
        return false;
    }
    programme = std::move (p);
    plan = newPlan;
    const auto tracks = programme->tracks.size();
    // The mix starts anew with every play, here and in the engine alike, so mixer settings made
    // earlier have to be set again after start.
    volumes.assign (tracks, 1.0f);
    loopPasses.assign (tracks, 0);
    mutes.assign (tracks, false);
    solos.assign (tracks, false);
    parents.assign (tracks, -1);
    for (std::size_t i = 0; i < tracks; ++i)
    {
        engine.setTrackVolume (i, 1.0f);
        engine.setTrackMute (i, false);
        engine.setTrackSolo (i, false);
        engine.setTrackParent (i, -1);
    }
    for (int c = 0; c < 16; ++c)
    {
        programmeVolumes[c] = 100;
        programmeVolumeTimes[c] = -std::numeric_limits<double>::infinity();
    }
    startPosition = std::isfinite (position) && position >= 0 ? position : 0.0;
    locateCursors (startPosition);
    startEngineAt (startPosition);
    if (! engine.isPlaying())
    {
        error = "audio_device_required";
        return false;
    }
    chaseControllers (startPosition);
    heldNotesPending = true;
    playing = true;
    return true;
}

// Relies on events sorted by seconds. Each cursor lands on the first event at or after time: with
// events at 0, 1, 1 and 2 s, a time of 1 gives index 1.
void ArrangementPlayer::locateCursors (double time)
{
    cursors.assign (programme != nullptr ? programme->tracks.size() : 0, 0);
    for (std::size_t t = 0; t < cursors.size(); ++t)
    {
        const auto& events = programme->tracks[t].programme.events;
        const auto it = std::lower_bound (events.begin(), events.end(), time,
                                          [] (const ProgrammeEvent& e, double x) { return e.seconds < x; });
        cursors[t] = (std::size_t) (it - events.begin());
    }
    std::fill (loopPasses.begin(), loopPasses.end(), 0);
}

std::vector<float> ArrangementPlayer::channelGains() const
{
    std::vector<TrackMixState> states;
    for (std::size_t i = 0; i < volumes.size(); ++i)
        states.push_back ({ volumes[i], mutes[i], solos[i], parents[i] });
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (const auto& r : plan.routes)
        pairs.emplace_back (r.track, r.targetChannel);
    return channelGainsForRoutes (states, pairs);
}

// The gains come from all tracks together, so a change to one track resends every channel that has
// a gain. Scaling starts from the programme's own value each time, so repeated fader moves do not
// add up.
void ArrangementPlayer::sendChannelVolumes()
{
    if (! playing || programme == nullptr)
        return;
    const auto gains = channelGains();
    for (std::size_t j = 0; j < 16 && j < gains.size(); ++j)
        sink.sendNow (juce::MidiMessage::controllerEvent ((int) j + 1, 7,
                                                          scaledChannelVolume (programmeVolumes[j], gains[j],
                                                                               curveExponent)));
}

void ArrangementPlayer::setTrackVolume (std::int32_t track, float volume)
{
    if (track < 0 || (std::size_t) track >= volumes.size())
        return;
    volumes[(std::size_t) track] = std::clamp (volume, 0.0f, 1.0f);
    engine.setTrackVolume ((std::size_t) track, volumes[(std::size_t) track]);
    sendChannelVolumes();
}

void ArrangementPlayer::setTrackMute (std::int32_t track, bool mute)
{
    if (track < 0 || (std::size_t) track >= mutes.size())
        return;
    mutes[(std::size_t) track] = mute;
    engine.setTrackMute ((std::size_t) track, mute);
    sendChannelVolumes();
}

void ArrangementPlayer::setTrackSolo (std::int32_t track, bool solo)
{
    if (track < 0 || (std::size_t) track >= solos.size())
        return;
    solos[(std::size_t) track] = solo;
    engine.setTrackSolo ((std::size_t) track, solo);
    sendChannelVolumes();
}

void ArrangementPlayer::setTrackParent (std::int32_t track, std::int32_t parent)
{
    if (track < 0 || (std::size_t) track >= parents.size())
        return;
    parents[(std::size_t) track] = parent;
    engine.setTrackParent ((std::size_t) track, parent);
    sendChannelVolumes();
}

// Controllers go out as chaseEventsBefore returns them, except volume, whose raw value would
// ignore the mixer. Volume is searched separately and sent scaled at the end.
void ArrangementPlayer::chaseControllers (double x)
{
    for (std::size_t t = 0; t < programme->tracks.size(); ++t)
        for (const auto& e : chaseEventsBefore (programme->tracks[t].programme.events, x))
            for (const auto& r : plan.routes)
                if (r.track == (std::int32_t) t && r.sourceChannel == (e.status & 0x0F)
                    && ! ((e.status & 0xF0) == 0xB0 && e.data1 == 7))
                    sink.sendNow (messageOf (setStatusChannel (e.status, (unsigned) r.targetChannel), e.data1, e.data2));
    const auto gains = channelGains();
    for (int c = 0; c < 16; ++c)
    {
        programmeVolumes[c] = 100;
        programmeVolumeTimes[c] = -std::numeric_limits<double>::infinity();
    }
    // Several routes can feed one target channel, so the volume with the latest time wins. If one
    // sends 90 at 1 s and another 70 at 4 s, x = 2 gives 90 and x = 5 gives 70.
    for (const auto& r : plan.routes)
    {
        if (r.track < 0 || (std::size_t) r.track >= programme->tracks.size())
            continue;
        for (const auto& e : programme->tracks[(std::size_t) r.track].programme.events)
        {
            if (e.seconds > x)
                break;
            if ((e.status & 0xF0) == 0xB0 && e.data1 == 7 && (e.status & 0x0F) == r.sourceChannel
                && e.seconds >= programmeVolumeTimes[r.targetChannel])
            {
                programmeVolumes[r.targetChannel] = e.data2;
                programmeVolumeTimes[r.targetChannel] = e.seconds;
            }
        }
    }
    for (std::size_t j = 0; j < 16 && j < gains.size(); ++j)
        sink.sendNow (juce::MidiMessage::controllerEvent (
            (int) j + 1, 7, scaledChannelVolume (programmeVolumes[j], gains[j], curveExponent)));
}

void ArrangementPlayer::sendHeldNotes (double x)
{
    const double now = clock();
    // Pairs the position the engine was started from with the present millisecond, so held notes
    // get the same lead-in as an event at x.
    const std::pair<double, double> chaseAnchor { deviceOffset < 0 ? x - 0.5 : x, now };
    juce::MidiBuffer block;
    for (std::size_t t = 0; t < programme->tracks.size(); ++t)
        for (const auto& note : heldNotesAt (programme->tracks[t].programme.events, x))
            for (const auto& r : plan.routes)
                if (r.track == (std::int32_t) t && r.sourceChannel == (note.status & 0x0F))
                {
                    const double due = dueMilliseconds (chaseAnchor, x, latency, deviceOffset);
                    block.addEvent (messageOf (setStatusChannel (note.status, (unsigned) r.targetChannel), note.data1,
                                               note.data2),
                                    (int) std::max (std::floor (due - now + 0.5), 0.0));
                }
    if (! block.isEmpty())
        sink.sendBlock (block, (juce::uint32) (juce::int64) now);
}

void ArrangementPlayer::service()
{
    if (! playing || programme == nullptr)
        return;
    if (! engine.isPlaying())
    {
        // A lost device is a failure to tell the user; the end of the programme is not.
        error = engine.lostDevice() ? juce::String ("audio_device_required") : juce::String();
        stop();
        return;
    }
    if (! engine.isAdvancing())
        return;
    // The flag falls first, so held notes go out once per start or relocation, ahead of the
    // ordinary events.
    if (heldNotesPending)
    {
        heldNotesPending = false;
        sendHeldNotes (startPosition);
    }
    const auto anchor = engine.clockAnchor();
    for (std::size_t t = 0; t < parents.size(); ++t)
        engine.setTrackParent (t, parents[t]);
    const auto gains = channelGains();
    const double horizon = anchor.first + 0.5;
    juce::MidiBuffer block;
    for (std::size_t t = 0; t < programme->tracks.size(); ++t)
    {
        const auto& events = programme->tracks[t].programme.events;
        while (true)
        {
            if (cursors[t] >= events.size())
                break;
            const auto& e = events[cursors[t]];
            // Time keeps growing over the loops: with loopPasses at 2 and a loop of 8 s, an event
            // at 1.5 s gets 17.5.
            const double time = (double) loopPasses[t] * engine.loopSeconds() + e.seconds;
            if (time > horizon)
                break;
            ++cursors[t];
            bool waits = false;
            if (time >= startPosition)
                for (const auto& r : plan.routes)
                {
                    if (r.track != (std::int32_t) t || r.sourceChannel != (e.status & 0x0F))
                        continue;
                    const auto status = setStatusChannel (e.status, (unsigned) r.targetChannel);
                    auto value = e.data2;
                    // The remembered volume serves later mixer changes. The test is >= because an
                    // event put back by waits comes here again with the same time and must still
                    // be scaled.
                    if ((status & 0xF0) == 0xB0 && e.data1 == 7 && time >= programmeVolumeTimes[r.targetChannel])
                    {
                        programmeVolumes[r.targetChannel] = e.data2;
                        programmeVolumeTimes[r.targetChannel] = time;
                        const float g = (std::size_t) r.targetChannel < gains.size() ? gains[(std::size_t) r.targetChannel]
                                                                                     : 0.0f;
                        value = (std::uint8_t) scaledChannelVolume (e.data2, g, curveExponent);
                    }
                    const double due = dueMilliseconds (anchor, time, latency, deviceOffset);
                    // The horizon limits programme time, this limits the due time. With a latency
                    // of 100 ms, an event 0.45 s ahead is due in 550 ms and waits. All routes of
                    // an event share one due time, so the first match decides for the whole event.
                    if (due - anchor.second > 500.0)
                    {
                        waits = true;
                        break;
                    }
                    const auto message = messageOf (status, e.data1, value);
                    if (due < anchor.second)
                        sink.sendNow (message);
                    else
                        block.addEvent (message, (int) std::max (due - anchor.second, 0.0));
                }
            if (waits)
            {
                --cursors[t];
                break;
            }
            // The while loop still ends, as each pass adds a positive loopSeconds until time goes
            // beyond the horizon.
            if (cursors[t] >= events.size() && engine.loopSeconds() > 0)
            {
                ++loopPasses[t];
                cursors[t] = 0;
            }
        }
    }
    if (! block.isEmpty())
        sink.sendBlock (block, (juce::uint32) (juce::int64) anchor.second);
}

// Controller 123 releases held notes, 120 cuts sounds still ringing and 121 resets other
// controllers. The sink's queue must be cleared beforehand, or queued notes would start after the
// silence.
void ArrangementPlayer::allNotesOff()
{
    for (int c = 1; c <= 16; ++c)
    {
        sink.sendNow (juce::MidiMessage::controllerEvent (c, 123, 0));
        sink.sendNow (juce::MidiMessage::controllerEvent (c, 120, 0));
        sink.sendNow (juce::MidiMessage::controllerEvent (c, 121, 0));
        // Reset All Controllers keeps the channel volume: later clip plays would stay scaled.
        sink.sendNow (juce::MidiMessage::controllerEvent (c, 7, 100));
    }
}

// An idle player sends nothing to the sink here, but the engine is stopped in either case. The
// error text is left alone, so the one service sets just before survives.
void ArrangementPlayer::stop()
{
    if (playing)
    {
        sink.clearPending();
        allNotesOff();
    }
    playing = false;
    heldNotesPending = false;
    engine.stop();
    programme.reset();
}

// Keeps the programme and the mixer settings, which is why it does not call stop. Controllers are
// chased after allNotesOff, whose reset would otherwise wipe them out.
void ArrangementPlayer::relocate (double x)
{
    if (! playing || programme == nullptr)
        return;
    sink.clearPending();
    allNotesOff();
    startPosition = std::isfinite (x) && x > 0 ? x : 0.0;
    locateCursors (startPosition);
    engine.stop();
    startEngineAt (startPosition);
    chaseControllers (startPosition);
    heldNotesPending = true;
}

} // namespace sarnik
