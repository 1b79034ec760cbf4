// Fuzzes the mixer facts an export reads again from a source file. The first
// byte chooses the format by its value modulo 3: 0 a Live set, 1 a DAWproject
// file, 2 a REAPER project; when the value divided by 3 is odd, a Live set's
// rest is gzipped first and a DAWproject file's packed as project.xml of a
// stored archive. Every fact must stay
// within what it stands for: no negative beat, gain or volume, a pan within 0
// to 1, automation of a known parameter with its points in time order.

#include "Core/Export/Mixing/SourceMixing.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
bool badLevel (const std::optional<double>& value, double highest)
{
    return value && (! std::isfinite (*value) || *value < 0.0 || *value > highest);
}

void check (const sarnik::SourceMixing& mixing)
{
    constexpr double any = 1.0e300;
    for (const auto& track : mixing.tracks)
    {
        if (badLevel (track.volume, any) || badLevel (track.pan, 1.0))
            std::abort();
        for (const auto& send : track.sends)
            if (badLevel (send.volume, any) || badLevel (send.pan, 1.0))
                std::abort();
        for (const auto& automation : track.automation)
        {
            if (automation.parameter != "volume" && automation.parameter != "pan" && automation.parameter != "mute")
                std::abort();
            for (std::size_t i = 0; i < automation.points.size(); ++i)
            {
                const auto& point = automation.points[i];
                if (! std::isfinite (point.beat) || point.beat < 0.0 || ! std::isfinite (point.value)
                    || (i > 0 && point.beat < automation.points[i - 1].beat))
                    std::abort();
            }
        }
    }
    for (const auto& clip : mixing.clips)
        if (badLevel (clip.gain, any) || badLevel (clip.pan, 1.0))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto mode = data[0];
    const bool wrapped = (mode / 3) % 2 == 1;
    const auto* rest = data + 1;
    const auto length = size - 1;
    switch (mode % 3)
    {
    case 0:
        if (wrapped)
        {
            const auto packed = sarnik::fuzz::gzipBytes (rest, length);
            check (sarnik::abletonSourceMixing (packed.data(), packed.size()));
        }
        else
            check (sarnik::abletonSourceMixing (rest, length));
        break;
    case 1:
        if (wrapped)
        {
            const auto archive = sarnik::fuzz::storedZip (
                {{"project.xml", std::string_view (reinterpret_cast<const char*> (rest), length)}});
            check (sarnik::dawprojectSourceMixing (archive.data(), archive.size()));
        }
        else
            check (sarnik::dawprojectSourceMixing (rest, length));
        break;
    default:
        check (sarnik::reaperSourceMixing (rest, length));
        break;
    }
    return 0;
}
