// Cubase projects as the workstation writes them across its versions, built
// from the layout: what older and newer files hold that the shared examples
// do not show.

#include "Core/Readers/Cubase/CubaseContainer.h"
#include "Core/Readers/Cubase/CubaseImport.h"
#include "Core/Readers/Cubase/CubaseTestArchives.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace cubasetest;

CubaseParseResult parse (const Bytes& bytes)
{
    return parseCubaseArchive (bytes.data(), bytes.size());
}

TEST (CubaseRealFiles, namesOfOlderVersionsInTheWindowsCodePageBecomeUtf8)
{
    struct Case
    {
        std::string stored;
        std::string read;
    };
    const Case cases[] = {
        { "Bass", "Bass" },
        { "B\xC3\xA4sse \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F", "B\xC3\xA4sse \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" },
        { "\xE6\xAD\x8C", "\xE6\xAD\x8C" },
        { "B\xE4sse \x96 Gr\xFC\xDF", "B\xC3\xA4sse \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F" },
        { "Caf\xE9", "Caf\xC3\xA9" },
        // An overlong form and a lone continuation byte are no UTF-8 either.
        { "\xC0\xAF", "\xC3\x80\xC2\xAF" },
        { "x\x80", "x\xE2\x82\xAC" },
    };
    for (const auto& c : cases)
    {
        PartPlan part { c.stored, 0, 1920, { { 0, 480, 60, 100, 0 } } };
        const auto parsed = parse (cubaseProject (
            ProjectWriter().arrangement ({ TrackPlan { "MMidiTrackEvent", c.stored, { part } } }), "Cubase SX", "3.1.1"));
        ASSERT_EQ (parsed.error, "") << c.stored;
        ASSERT_EQ (parsed.archive->tracks.size(), 1u);
        EXPECT_EQ (parsed.archive->tracks[0].name, c.read) << c.stored;
        ASSERT_EQ (parsed.archive->tracks[0].parts.size(), 1u);
        EXPECT_EQ (parsed.archive->tracks[0].parts[0].name, c.read) << c.stored;
    }

    PartPlan part { "", 0, 1920, { { 0, 480, 60, 100, 0 } } };
    const auto bytes = cubaseProject (ProjectWriter().arrangement ({ TrackPlan { "MMidiTrackEvent", "B\xE4ss", { part } } }),
                                      "Cubase SX", "3.1.1");
    test::TempFolder folder;
    const auto file = folder.file ("Old.cpr");
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    ScanResult result;
    importCubaseProject (result, file, nullptr, nullptr, {});
    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.project.tracks.size(), 1u);
    EXPECT_EQ (result.project.tracks[0].name, juce::String::fromUTF8 ("B\xC3\xA4ss"));
}

} // namespace
} // namespace sarnik
