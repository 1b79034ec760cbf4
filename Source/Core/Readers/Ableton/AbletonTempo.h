#pragma once

// The project tempo, the project time signature and their automation, all
// read from the set's main track (with one fallback location for the tempo),
// as the "Transport" element and the "RealPoint" and "TimeSignaturePoint"
// elements of the arrangement's automation. Nothing here fails: what cannot
// be taken over becomes a finding or a false verdict.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** The event time that carries a parameter's starting value; written as 0. */
inline constexpr double abletonStartTime = -63072000.0;

/** Numerator and denominator of a time-signature code 0 to 494 (code mod 99
    + 1 over 2 to the power code div 99); none for any other text. */
std::optional<std::pair<std::int32_t, std::int32_t>> decodeAbletonTimeSignature (const std::string& text);

/** A usable tempo event in the order of the course: the point made from it. */
struct AbletonTempoEvent
{
    const XmlNode* event = nullptr;
    double time = 0.0;
    double value = 0.0;
    /** The event's own texts; the time's is null once the time no longer is the one written. */
    const std::string* timeText = nullptr;
    const std::string* valueText = nullptr;
    bool ramps = false;
};

/** What readAbletonTempoAutomation found on the main track. */
struct AbletonTempoReading
{
    std::vector<XmlNode> tempoPoints;
    /** The events the tempo points are made from, when their making was left for later. */
    std::vector<AbletonTempoEvent> tempoEvents;
    std::vector<XmlNode> timeSignaturePoints;
    /** Empty when no tempo could be read. */
    std::string tempoText;
    /** True when at least one automation envelope targets the tempo. */
    bool tempoEnveloped = false;
    /** False when the tempo automation could not be taken over (its points are then empty). */
    bool tempoRead = true;
    /** False when the time-signature automation could not be taken over (its points are then to be ignored). */
    bool timeSignatureRead = true;
};

/** Reads tempo and time-signature automation, each on its own, so that a
    fault in one leaves the other as it was read; true when both could be
    taken over. An unreadable manual tempo without automation leaves the tempo
    text empty but is not an automation fault. */
bool readAbletonTempoAutomation (const XmlNode* mainTrack, AbletonTempoReading& reading);

/** readAbletonTempoAutomation, the tempo points left to be made from reading.tempoEvents,
    which point into the set's tree. */
bool readAbletonTempoAutomationForLater (const XmlNode* mainTrack, AbletonTempoReading& reading);

/** The "RealPoint" elements of the events, side by side for a dense course. When
    `takeEvents`, each point takes its event's attribute storage over and leaves the event
    without attributes: for a tree that is spent, whose events nothing reads any more. */
std::vector<XmlNode> makeAbletonTempoPoints (const std::vector<AbletonTempoEvent>& events, bool takeEvents);

/** The project time-signature code (the earliest event's, or the manual text
    when nothing is automated) and the number of further distinct signatures. */
std::pair<std::optional<std::string>, std::int64_t> readAbletonProjectTimeSignature (const XmlNode* mainTrack);

/** The "Transport" element ("Tempo", then "TimeSignature", each when made);
    findings in the order tempo, time-signature code, changes. When no envelope
    targets the tempo and no tempo text was read, the manual tempo of the main
    track and then that of the LiveSet's mixer are used when they are numbers
    above 0. `tempoRead` is AbletonTempoReading::tempoRead. */
XmlNode makeAbletonTransport (const XmlNode& liveSet, std::vector<ImportFinding>& findings,
                              const std::optional<std::string>& tempoText, bool tempoRead, bool tempoEnveloped);

} // namespace sarnik
