#pragma once

// Fader positions and pans of sounds and groups, stored in version-20
// archives as mirrored floats under object numbers at fixed distances from
// the sound's; and the fader's position-to-gain curve.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

std::optional<float> readMirroredFloat (ArchiveView view, std::int64_t objectNumber, std::uint64_t from,
                                        std::uint64_t to);
void readSoundLevels (ArchiveView view, std::uint32_t version, const SoundTable& table,
                      std::map<std::int64_t, MaschineSound>& sounds);

struct GroupLevels
{
    std::optional<double> volume;
    std::optional<double> pan;
};

GroupLevels readGroupLevels (ArchiveView view, std::uint32_t version, std::int64_t lastSound, std::uint64_t from,
                             std::uint64_t to);
/** The linear gain of a fader position, to 6 decimals. */
std::optional<double> maschineLevelToGain (double position);

} // namespace sarnik::maschine
