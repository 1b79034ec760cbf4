#pragma once

// The seeds of the MPC targets, built with the tests' own layouts: the band
// project's sequence files, the project as a folder and as an archive, and three
// MPC 3 projects, one of them with programs, pads and insert effects, one with an
// unused list longer than the reader takes.

#include "Core/Readers/Mpc/Mpc3ProjectData.h"
#include "Support/MpcFiles.h"

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik::fuzz
{

inline bool writeMpcSeeds (const juce::File& root)
{
    using namespace test;
    bool ok = true;
    const auto seed = [&] (const char* target, const std::string& name, const std::string& bytes)
    {
        const auto folder = root.getChildFile (target);
        ok = folder.createDirectory().wasOk() && folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()) && ok;
    };
    const auto project = mpcBandProject();
    std::string parts = mpcProjectXml (project) + "\n--part--\n" + mpcSequenceListXml (project);
    for (const auto& sequence : project.sequences)
    {
        const auto bytes = mpcSequenceFile (sequence);
        const std::string text (bytes.begin(), bytes.end());
        seed ("mpc-sequence", "sequence-" + std::to_string (sequence.number), text);
        parts += "\n--part--\n" + text;
    }
    seed ("mpc-project", "folder", std::string (1, '\0') + parts);
    seed ("mpc-project", "archive", std::string (1, '\1') + mpcArchiveBytes ("Beat", project));
    // The MPC 3 form puts gzip's two magic bytes back in front itself.
    seed ("mpc-project", "mpc3", std::string (1, '\2') + mpc3ProjectFile (mpc3BandJson()).substr (2));
    seed ("mpc-project", "mpc3-kit", std::string (1, '\2') + mpc3ProjectFile (mpc3KitJson()).substr (2));
    // A few kilobytes of gzip that unpack into a list of more elements than are read.
    auto band = mpc3BandJson();
    std::string zeros = R"("unused":[0)";
    zeros.reserve (2 * mpc3ListItemsLimit + 32);
    for (std::size_t i = 0; i < mpc3ListItemsLimit; ++i)
        zeros += ",0";
    band.insert (band.find ("{\"data\":{") + 9, zeros + "],");
    seed ("mpc-project", "mpc3-long-list", std::string (1, '\2') + mpc3ProjectFile (band).substr (2));
    return ok;
}

} // namespace sarnik::fuzz
