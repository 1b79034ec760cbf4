#pragma once

// What the report tests share: their golden files, kept beside the tests and
// compared whole, since the report format itself is what they test.

#include <juce_core/juce_core.h>

namespace sarnik
{

/** Tests/Core/Export/Runs/golden/NAME in the source tree: the fixtures folder
    is given as the tree's "../shared/fixtures". */
inline juce::File reportGoldenFile (const char* name)
{
    const juce::String fixtures (SARNIK_FIXTURES_DIR);
    const auto root = fixtures.upToLastOccurrenceOf ("/../shared/fixtures", false, false);
    return juce::File (root).getChildFile ("Tests/Core/Export/Runs/golden").getChildFile (name);
}

/** The file's bytes as they are; setting SARNIK_WRITE_GOLDEN writes a missing golden file from actual first. */
inline juce::String goldenBytes (const char* name, const juce::String& actual)
{
    const auto file = reportGoldenFile (name);
    if (! file.existsAsFile() && juce::SystemStats::getEnvironmentVariable ("SARNIK_WRITE_GOLDEN", {}).isNotEmpty())
        file.replaceWithData (actual.toRawUTF8(), actual.getNumBytesAsUTF8());
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block.toString();
}

} // namespace sarnik
