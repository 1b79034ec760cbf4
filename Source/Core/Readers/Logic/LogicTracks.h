#pragma once

// Track nesting, channel values, output destinations and markers of a Logic
// song, as the converter places them in the DAWproject-form document.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Logic/LogicPayloads.h"
#include "Core/Readers/Logic/LogicSong.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace sarnik
{

/** The folders and stacks the track rows describe; `untrusted` rises by one
    when the rows cannot be trusted, and the list then stays flat. */
std::vector<XmlNode> nestLogicTracks (std::vector<XmlNode> tracks, const LogicSong& song, std::int64_t& untrusted);

/** `Volume` and `Pan` of the track object's channel strip. */
std::vector<XmlNode> logicChannelValues (const LogicBytes& trackObject, const LogicSong& song,
                                         const LogicAutomationFlags& flags);

/** The objectId of the one track whose strip receives the bus this track sends to. */
std::optional<std::uint32_t> logicOutputTrack (const LogicBytes& trackObject, const LogicSong& song);

/** logicOutputTrack for every track of a song, with the strips and track
    objects indexed once. */
class LogicRouting
{
public:
    explicit LogicRouting (const LogicSong& song);
    std::optional<std::uint32_t> outputOf (const LogicBytes& trackObject) const;

private:
    const LogicSong& song;
    /** Input bus to the one aux strip listening on it; none where two do. */
    std::map<std::uint16_t, std::optional<std::uint32_t>> auxByBus;
    /** Strip number to the one track object using it; none where two do. */
    std::map<std::uint32_t, std::optional<std::uint32_t>> objectByStrip;
};

/** Replaces every "##" by the number. */
std::string numberMarkerName (std::string name, std::size_t number);

std::vector<XmlNode> convertLogicMarkers (const LogicSong& song, std::vector<ImportFinding>& findings);

} // namespace sarnik
