#pragma once

// The mixer side of Cubase channels, read by byte pattern from the stored
// attribute blocks: a track's mute flag, bus keys, volume and pan; one bus per
// device track and the master bus "Stereo Out"; the output channels that tell
// which channel holds a plugin; and the arrangement's bar offset.

#include "Core/Readers/Cubase/CubaseArchive.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct CubaseOutputChannel
{
    std::uint64_t offset = 0;
    std::string name;
    bool fromOutputChannels = false;
};

struct CubaseBusKeys
{
    std::optional<std::uint64_t> busUid;
    std::optional<std::uint64_t> outputBusUid;
};

struct CubaseMixerValues
{
    std::optional<double> volume;
    std::optional<double> pan;
};

/** The first offset from `from` where the pattern starts and fits before `to`; npos otherwise. */
std::size_t findBytes (const std::uint8_t* bytes, std::size_t from, std::size_t to, std::string_view pattern);

std::optional<bool> readChannelMuteFlag (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end);

CubaseBusKeys readCubaseBusKeys (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end);

CubaseAutomationCache buildCubaseAutomationCache (const std::uint8_t* bytes, std::size_t size, std::uint32_t wordWidth);

/** True unless the range holds automation-track objects whose payloads all
    have a zero second byte and no parameter events; true for no bytes. */
bool hasCubaseAutomation (const std::uint8_t* bytes, std::uint64_t from, std::uint64_t to, std::uint32_t wordWidth,
                          const CubaseAutomationCache& cache);

/** The gain and pan of a "VST Multitrack" block in the region: the gain in
    decibels (the AnchorValue) of the block's first "Volume" list, the fader,
    as linear gain, and the pan position the first "Standard Panner" stores
    first in its component state. */
CubaseMixerValues readCubaseMixerValues (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end, bool nuendo,
                                         bool cubase16);

void readCubaseTrackMixer (CubaseDeviceReader& reader, std::uint64_t start, std::uint64_t end, std::uint64_t trackEnd,
                           const CubaseArchive& archive, bool panAlways, CubaseTrack& track);

void readCubaseDeviceTrackBus (CubaseDeviceReader& reader, std::uint64_t start, std::uint64_t end,
                               std::uint64_t trackEnd, CubaseArchive& archive);

/** The channels are the file's output channels when the caller has read them already. */
std::optional<CubaseBus> readCubaseMasterBus (const std::uint8_t* bytes, std::size_t size,
                                              const std::vector<CubaseOutputChannel>* channels = nullptr);

std::vector<CubaseOutputChannel> readCubaseOutputChannels (const std::uint8_t* bytes, std::size_t size);

std::optional<std::string> readStringAttributeAfter (const std::uint8_t* bytes, std::size_t size, std::uint64_t start,
                                                     std::uint64_t span);

std::string readMultitrackName (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end);

std::string readBusKind (const std::uint8_t* bytes, std::uint64_t start, std::uint64_t end);

bool isCubase16Project (const CubaseArchive& archive);

std::optional<std::int32_t> readCubaseBarOffset (const std::uint8_t* bytes, std::size_t size,
                                                 const std::optional<std::string>& application,
                                                 const std::optional<std::string>& version);

} // namespace sarnik
