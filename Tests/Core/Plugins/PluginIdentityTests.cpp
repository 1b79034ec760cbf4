#include "Core/Plugins/PluginIdentity.h"

#include <gtest/gtest.h>

#include <utility>

using sarnik::pluginBundleName;

TEST (PluginIdentity, nameKeysFoldSpellingsOfOnePlugin)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Synth_x64.dll", "synth"},
        {"  Big   Keys 7.VST3 ", "big keys 7"},
        {"Tape (x64).dll", "tape"},
        {"x.vst3.dll", "x"}, // a second pass cuts the inner suffix
        {"Pad.component", "pad"},
        {"Lead x64", "lead"},
        {"Verb.clap", "verb"},
        {"Old.vst", "old"},
        {"\tTwo\r\n\nWords\t", "two words"}, // tab, CR and LF are white space
        {"a\vb", "a\vb"},                    // vertical tab is not
        {".vst3", ".vst3"},                  // a name that equals a suffix stays
        {".dll", ".dll"},
        {"Synth.x64", "synth.x64"}, // ".x64" is no suffix
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ (pluginBundleName (name), key) << name;
}

TEST (PluginIdentity, nonAsciiLettersKeepTheirCase)
{
    EXPECT_EQ (pluginBundleName ("\xC3\x96l"), "\xC3\x96l");
    EXPECT_NE (pluginBundleName ("\xC3\x96l"), pluginBundleName ("\xC3\xB6l"));
}

TEST (PluginIdentity, looseNameKeysDropVersionsAndSpaces)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Synth 2", "synth"},
        {"Lead v1.2.3", "lead"},
        {"EQ-Q 3", "eq-q"},
        {"Tone X", "tonex"},
        {"Bass_v2.vst3", "bass"},
        {"808", ""},
        {"1.2", ""},
        {".5", ".5"},    // a dot at the start stops the cut
        {"x.2", "x.2"},  // so does a dot after a letter
        {"a.b2", "a.b"}, // the digits alone go
        {"Kick 2v", "kick2v"}, // no digit at the end: nothing is cut
        {"", ""},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ (sarnik::looseNameKey (name), key) << name;
}
