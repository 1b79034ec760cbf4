// The two format predicates over the exact ids: the nineteen formats the
// transfer reads, the seventeen whose states are usable outside their
// workstation, and near misses in case, blanks and unknown ids.

#include "Core/Plugins/PluginStateTransfer.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
struct FormatCase
{
    const char* format;
    bool transferable;
    bool usable;
};

const FormatCase formatCases[] = {
    {"ableton", true, true},
    {"audition", true, true},
    {"bitwig", true, true},
    {"cubase", true, true},
    {"dawproject", true, true},
    {"digitalperformer", true, true},
    {"flstudio", true, true},
    {"luna", true, true},
    {"maschine", true, true},
    {"morningdaw", true, true},
    {"nuendo", true, true},
    {"reaper", true, true},
    {"reason", true, true},
    {"renoise", true, true},
    {"sonar", true, true},
    {"studioone", true, true},
    {"tracktion", true, true},
    // Their states load only in their own workstation.
    {"logic", true, false},
    {"garageband", true, false},
    // Formats without a plugin-state reader.
    {"acid", false, false},
    {"mixcraft", false, false},
    {"protools", false, false},
    {"mpc", false, false},
    {"", false, false},
    // Exact bytes only: case, blanks and prefixes do not match.
    {"Ableton", false, false},
    {"ableton ", false, false},
    {" reaper", false, false},
    {"REAPER", false, false},
    {"Logic", false, false},
    {"abletonx", false, false},
    {"able", false, false},
    {"studio one", false, false},
};

TEST (PluginStateTransfer, EachFormatIdGetsItsExactAnswer)
{
    for (const auto& c : formatCases)
    {
        EXPECT_EQ (canTransferPluginStates (c.format), c.transferable) << "'" << c.format << "'";
        EXPECT_EQ (formatHasUsablePluginStates (c.format), c.usable) << "'" << c.format << "'";
    }
}

TEST (PluginStateTransfer, AnIdWithALetterBeyondAsciiIsNoKnownFormat)
{
    EXPECT_FALSE (canTransferPluginStates (juce::String (juce::CharPointer_UTF8 ("reaper\xc3\xa9"))));
    EXPECT_FALSE (formatHasUsablePluginStates (juce::String (juce::CharPointer_UTF8 ("lun\xc3\xa1"))));
}
} // namespace
