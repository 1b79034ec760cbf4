/*
 * Turns the arrangement MIDI clips of a Live set into one Clips lane per MIDI track and reports
 * what stays out of the project. Tracks are first numbered on the calling thread, then converted
 * in parallel, with the lane, tally and exception of a track kept in its own record. Afterwards
 * the records are joined in track order, so the result does not depend on which worker finished
 * first. The joined tally has to be complete before findings are made from it, and the lanes go
 * into the project last.
 */
#include "Core/Readers/Ableton/AbletonArrangementMidi.h"

#include "Core/Platform/WorkerPool.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonMidiClips.h"
#include "Core/Readers/Ableton/AbletonTracks.h"

#include <cstdint>
#include <exception>
#include <optional>

namespace sarnik
{
namespace
{
/** One MIDI track of the arrangement pass and what converting it gave. */
struct MidiTrackPass
{
    // Points into the caller's XML tree, which has to outlive the pass.
    const XmlNode* element = nullptr;
    // Position among the tracks that have a content kind, MIDI or not; the lane's track id is made
    // from it.
    std::uint64_t index = 0;
    // Zero-based count of MidiTrack elements alone. If one other content track precedes two MIDI
    // tracks, these get index 1 and 2 but number 0 and 1.
    std::uint64_t number = 0;
    // Kept per track so that the workers count without a lock.
    AbletonClipTally tally;
    /** The track's "Clips" element; none for a track without arrangement clips. */
    std::optional<XmlNode> lane;
    // Exception caught on the worker; convertAbletonMidiTracks rethrows it after the parallel
    // pass.
    std::exception_ptr failure;
};

// Runs on a worker and writes to its own record alone. An exception must not leave it, since
// noexcept would end the process, so it is stored in the record instead.
void convertTrackClips (MidiTrackPass& track) noexcept
{
    try
    {
        const auto* sequencer = xmlChildAtPath (track.element, {"DeviceChain", "MainSequencer"});
        const auto clips =
            xmlChildrenNamed (xmlChildAtPath (sequencer, {"ClipTimeable", "ArrangerAutomation", "Events"}), "MidiClip");
        if (clips.empty())
            return;
        const auto* controllers = xmlFirstChild (sequencer, "MidiControllers");
        const auto prefix = "als_notes_" + std::to_string (track.number) + "_";
        std::vector<XmlNode> converted;
        converted.reserve (clips.size());
        // The position i counts refused clips too, so the prefixes stay tied to the source
        // position: if clip 1 of three on track 2 is refused, als_notes_2_0 and als_notes_2_2
        // remain.
        for (std::uint64_t i = 0; i < clips.size(); ++i)
        {
            auto result = convertAbletonMidiClip (*clips[i], controllers, track.number, i, track.tally,
                                                  prefix + std::to_string (i));
            if (!result.error.empty())
            {
                // A refused clip does not stop the track; it is counted and skips the groove and
                // per-note counts below.
                ++track.tally.excludedClips;
                continue;
            }
            converted.push_back (XmlNode::move (*result.clip));
            // Live 11 and later keep grooves and per-note expressions (MPE) on
            // arrangement clips too; neither is converted, so both are reported.
            countGrooveAssignment (*clips[i], track.tally);
            countPerNoteEvents (*clips[i], track.tally);
        }
        // Reached even when every clip was refused; the track then gets a Clips element without
        // children.
        track.lane = makeXmlNode ("Clips", {{"track", abletonTrackId (track.index)}}, std::move (converted));
    }
    catch (...)
    {
        track.failure = std::current_exception();
    }
}
} // namespace

// Adds its counts to the tally before turning them into findings, so a second call with the same
// tally would count the content twice.
void addArrangementMidiFindings (const XmlNode& liveSet, AbletonClipTally& tally, std::vector<ImportFinding>& findings)
{
    const auto* tracks = xmlFirstChild (&liveSet, "Tracks");
    for (const auto* track : xmlChildrenNamed (tracks, "MidiTrack"))
    {
        // Every take lane holds clips of its own; all of them stay out.
        for (const auto* lane : xmlChildrenNamed (xmlChildAtPath (track, {"TakeLanes", "TakeLanes"}), "TakeLane"))
            tally.takeClips +=
                (std::int32_t)xmlChildrenNamed (xmlChildAtPath (lane, {"ClipAutomation", "Events"}), "MidiClip").size();
    }
    // Every groove of the pool holds a clip of its own; all of them stay out.
    for (const auto* groove : xmlChildrenNamed (xmlChildAtPath (&liveSet, {"GroovePool", "Grooves"}), "Groove"))
        tally.groovePoolClips +=
            (std::int32_t)xmlChildrenNamed (xmlChildAtPath (groove, {"Clip", "Value"}), "MidiClip").size();
    for (const auto* track : xmlChildrenNamed (tracks, ""))
        tally.freezeClips +=
            (std::int32_t)xmlChildrenNamed (
                xmlChildAtPath (track, {"DeviceChain", "FreezeSequencer", "Sample", "ArrangerAutomation", "Events"}),
                "AudioClip")
                .size();

    addCountFinding (findings, "take_clips_ausgeschlossen", "Take-Clips: ", tally.takeClips);
    addCountFinding (findings, "groove_pool_clips_ausgeschlossen", "Groove-Pool-Clips: ", tally.groovePoolClips);
    addCountFinding (findings, "freeze_clips_ausgeschlossen", "Freeze-Clips: ", tally.freezeClips);
    addCountFinding (findings, "deaktivierte_noten_ausgeschlossen",
              "MidiNoteEvent mit IsEnabled=false: ", tally.disabledNotes);
    for (const auto& entry : tally.grooveAssignments)
        addCountFinding (findings, "groove_zuweisung_nicht_uebernommen", "GrooveId " + entry.text + ": ", entry.count);
    for (const auto& entry : tally.noteExpressions)
        addCountFinding (findings, "notenausdruck_nicht_uebernommen", entry.text + ": ", entry.count);
    for (const auto& entry : tally.missingNoteAttributes)
    {
        // An entry of the per-note lists already says what is missing.
        const bool saysMissing = entry.text.ends_with (" fehlt");
        // Both kinds of entry end in the same form: "Velocity" and "Velocity fehlt" each give
        // "Velocity fehlt: ".
        addCountFinding (findings, "notenattribut_unbekannt", entry.text + (saysMissing ? ": " : " fehlt: "),
                         entry.count);
    }
    if (tally.excludedNotes > 0)
        addCountFinding (findings, "ableton_noten_ausgeschlossen",
                  "Arrangement MIDI notes with missing time, duration or valid velocity: ", tally.excludedNotes);
    for (const auto& entry : tally.clipTimeSignatures)
        addCountFinding (findings, "clip_taktart_nicht_uebernommen", "Clip-Taktart " + entry.text + ": ", entry.count);
    addClipEnvelopeFindings (tally, findings);
}

std::string convertAbletonMidiTracks (const XmlNode& root, XmlNode& project, std::vector<ImportFinding>& findings)
{
    const auto* liveSet = xmlFirstChild (&root, "LiveSet");
    std::vector<MidiTrackPass> midiTracks;
    std::uint64_t trackIndex = 0;
    std::uint64_t midiTrackNumber = 0;
    for (const auto* track : xmlChildrenNamed (xmlFirstChild (liveSet, "Tracks"), ""))
    {
        if (!abletonTrackContentKind (track->name).has_value())
            continue;
        const auto index = trackIndex++;
        if (track->name != "MidiTrack")
            continue;
        auto& pass = midiTracks.emplace_back();
        pass.element = track;
        pass.index = index;
        pass.number = midiTrackNumber++;
    }

    // The tracks are independent: each counts into a tally of its own, and the
    // tallies and lanes are joined in track order afterwards.
    WorkerPool::forEachShare (midiTracks.size(), ShareSize::midiTracks,
                              [&midiTracks] (std::size_t first, std::size_t end)
                              {
                                  // Shares are half-open ranges, and midiTracks no longer grows,
                                  // so references to its elements stay valid while the workers
                                  // run.
                                  for (auto t = first; t < end; ++t)
                                      convertTrackClips (midiTracks[t]);
                              });

    AbletonClipTally tally;
    std::vector<XmlNode> lanes;
    for (auto& track : midiTracks)
    {
        // Checked in track order, so the earliest failing track decides which exception is thrown.
        // At this point neither findings nor project has been changed.
        if (track.failure)
            std::rethrow_exception (track.failure);
        addAbletonClipTally (tally, track.tally);
        if (track.lane)
            lanes.push_back (XmlNode::move (*track.lane));
    }

    if (liveSet != nullptr)
        addArrangementMidiFindings (*liveSet, tally, findings);
    addClipBoundsFindings (tally, findings);

    if (!lanes.empty())
    {
        XmlNode* arrangement = nullptr;
        for (auto& child : project.children)
            if (child.name == "Arrangement")
            {
                arrangement = &child;
                break;
            }
        if (arrangement == nullptr)
        {
            // push_back may move the existing children, so the pointer is taken from the vector
            // afterwards.
            project.children.push_back (makeXmlNode ("Arrangement", {}, {}));
            arrangement = &project.children.back();
        }
        auto& children = arrangement->children;
        // Putting Lanes first moves the existing children back by one, so a child position noted
        // earlier inside Arrangement no longer fits.
        children.insert (children.begin(), makeXmlNode ("Lanes", {}, std::move (lanes)));
    }
    return {};
}

} // namespace sarnik
