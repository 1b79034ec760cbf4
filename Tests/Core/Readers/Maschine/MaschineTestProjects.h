/*
 * Builds one Maschine project in memory whose content is the same for each version passed in; only
 * the version field differs. Sounds and patterns are filled first, copied into their group, and
 * the groups into the project, so changing a local after its copy has no effect. Slots and scenes
 * refer to these lists by position, which makes the order of the lists part of the data.
 */
#pragma once

// The Maschine projects the tests share: a band of two groups with notes,
// samples named in the three ways, plugins of both formats, two scenes and a
// song, and an audio-only slot playing an audio module.

#include "Support/MaschineWriter.h"

namespace sarnik::test::maschine
{

inline const std::string vst3Id = "0123456789abcdef0123456789ABCDEF";

inline Project bandProject (std::uint32_t version)
{
    Project project;
    project.version = version;
    project.tempo = 96.0f;
    project.numerator = 3;
    project.exponent = 2;

    Group drums;
    drums.name = "Drums";
    drums.volume = 0.75f;
    drums.pan = 0.0f;
    Sound kick;
    kick.name = "Kick";
    kick.samples = { "/Users/me/Samples/Kick.wav" };
    kick.volume = 1.0f;
    kick.pan = -1.0f;
    kick.plugins.push_back ({ "Acme:VST3:FX:" + vst3Id, "Crusher", true, 100 });
    Sound snare;
    snare.name = "Snare";
    snare.samples = { "//Samples/Snare.wav" };
    snare.splitSample = std::array<std::string, 3> { "Loops/Snare Roll.wav", "C:/Users/me/Library/", "Library" };
    Sound loop;
    loop.name = "Loop";
    loop.audioSample = "/Users/me/Loops/Beat.wav";
    loop.audioLength = 8.0f;
    // Slots 0, 1 and 2 in the patterns below mean kick, snare and loop by this order; a sound put
    // in front would shift them.
    drums.sounds = { kick, snare, loop };

    Pattern verse;
    verse.name = "Verse Beat";
    verse.length = 3840;
    verse.slots = { { 0, { { 0, 240, 36, 127 }, { 960, 240, 36, 100 }, { 1920, 240, 36, 90 } }, {} },
                    { 1, { { 960, 120, 38, 110 }, { 2880, 120, 38, 64 } }, {} },
                    { 2, {}, { { 960, 2 } } } };
    Pattern fill;
    fill.name = "Fill";
    fill.length = 1536;
    fill.slots = { { 0, { { 0, 240, 36, 127 } }, {} }, { 1, { { 0, 120, 38, 100 }, { 768, 120, 38, 100 } }, {} } };
    drums.patterns = { verse, fill };

    Group keys;
    keys.name = "Keys";
    Sound piano;
    piano.name = "Piano";
    piano.plugins.push_back ({ "Acme:VST:INSTR:1234", "Grand", false, 741 });
    keys.sounds = { piano };
    Pattern chords;
    chords.name = "Chords";
    chords.length = 7680;
    chords.slots = { { 0, { { 0, 1920, 60, 80 }, { 0, 1920, 64, 80 }, { 3840, 1920, 65, 80 } }, {} } };
    keys.patterns = { chords };

    // Drums become group 0 with patterns 0 and 1, keys group 1 with pattern 0; the scene pairs
    // below must stay inside that.
    project.groups = { drums, keys };
    project.scenes = { { "Intro", { { 0, 0 }, { 1, 0 } } }, { "", { { 0, 1 } } } };
    project.sections = { { 0, 7680 }, { -1, 960 }, { 1, 3840 } };
    return project;
}

} // namespace sarnik::test::maschine
