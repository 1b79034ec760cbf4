/*
 * Checks that generalMidiProgramName maps the zero-based programs 0 to 127 to distinct names and
 * gives an empty name for every tested number outside that range.
 */
#include "Core/Model/GeneralMidi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace sarnik;

TEST (GeneralMidi, ProgramNamesAtTheEdgesOfFamiliesAndOutsideTheRange)
{
    // 7 and 8 lie on both sides of a family border, as programs come in groups of eight. The
    // smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int.
    const struct
    {
        std::int32_t program;
        const char* name;
    } cases[] = {
        {0, "Acoustic Grand Piano"}, {7, "Clavinet"},   {8, "Celesta"},  {52, "Choir Aahs"},
        {53, "Voice Oohs"},          {54, "Synth Choir"}, {55, "Orchestra Hit"}, {80, "Lead 1 (square)"},
        {119, "Reverse Cymbal"},     {127, "Gunshot"},  {-1, ""},        {128, ""},
        {-2147483647 - 1, ""},       {2147483647, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (generalMidiProgramName (c.program), c.name) << c.program;
}

TEST (GeneralMidi, EveryProgramHasItsOwnName)
{
    std::set<std::string> names;
    for (std::int32_t program = 0; program < 128; ++program)
    {
        const auto name = generalMidiProgramName (program);
        EXPECT_FALSE (name.empty()) << program;
        names.emplace (name);
    }
    // A set drops duplicates, so 128 entries prove that no two programs share a name.
    EXPECT_EQ (names.size(), 128u);
}
