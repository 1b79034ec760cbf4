#pragma once

// The real project files of the shared fixtures, by the folder of their format.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace sarnik::test
{
inline juce::File fixtureFile (const char* folder, const char* name)
{
    return juce::File (SARNIK_FIXTURES_DIR).getChildFile (folder).getChildFile (name);
}

/** True when the file is not there; under CI that is a failure. */
inline bool fixtureMissing (const juce::File& file)
{
    if (file.existsAsFile())
        return false;
    if (std::getenv ("CI") != nullptr)
        ADD_FAILURE() << "fixture missing under CI: " << file.getFullPathName();
    return true;
}
} // namespace sarnik::test
