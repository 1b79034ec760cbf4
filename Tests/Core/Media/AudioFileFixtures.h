#pragma once

// Real audio files in every container and coding the readers know, made on
// first use in one temporary folder per test process with sox, flac, lame and
// oggenc (scripts/install-deps installs them). A test that needs a file the
// tools cannot make is skipped, or fails when the environment variable CI is
// set, so a machine without the tools never passes silently on CI.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace sarnik::test
{

/** Frames of the generated source sound: 0.25 s of a 440 Hz sine at 44,100 Hz, stereo. */
constexpr std::int64_t fixtureSourceFrames = 11025;

/** The generated file by name ("pcm16.wav", "flac.flac", ...); none when it
    could not be made, with the reason in failure. */
std::optional<juce::File> audioFixture (const std::string& name, std::string& failure);

/** A value that soxi prints for the file with the option ("-s", "-r", "-c", "-b"). */
std::optional<std::string> soxiValue (const juce::File& file, const char* option);

/** Runs a command line (no shell); true when it exits with 0. */
bool runTool (const juce::StringArray& command, std::string* output = nullptr);

bool isContinuousIntegration();

} // namespace sarnik::test

/** Declares `var` as the fixture file, or skips (fails under CI) the test. */
#define SARNIK_AUDIO_FIXTURE(var, name)                                                                                \
    std::string var##Failure;                                                                                          \
    const auto var##Made = ::sarnik::test::audioFixture (name, var##Failure);                                          \
    if (! var##Made.has_value())                                                                                       \
    {                                                                                                                  \
        if (::sarnik::test::isContinuousIntegration())                                                                 \
            FAIL() << var##Failure;                                                                                    \
        else                                                                                                           \
            GTEST_SKIP() << var##Failure;                                                                              \
    }                                                                                                                  \
    const juce::File var = *var##Made
