/*
 * Builds three small project files in memory and writes each to a folder as a starting input for
 * fuzzing. Each builder returns a whole file and shares no state with the others. Only the last
 * function touches the disk: it puts one mode byte before each file, and the fuzz target reads
 * that byte first to choose the reader for the rest.
 */
#pragma once

// The seeds of the plugin-state readers' target, built with the tests' own
// layouts: a REAPER project whose FX chain holds one chunk of every plugin
// kind as the export writes them, a Bitwig project with its archive of state
// files, and an Audition session with a VST3 and an Audio Unit preset.

#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Bitwig/BitwigTestStreams.h"
#include "Support/ZipWriter.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sarnik::fuzz
{

// Each state is encoded in its own format first, then turned into REAPER text by the chunk writer,
// so the seed follows the same route as an export.
inline std::string pluginStateReaperSeed()
{
    const std::string classId = "0123456789ABCDEF0123456789ABCDEF";
    // The integers are four-character codes read as big-endian numbers: 1635083896 is 0x61756678,
    // "aufx"; the other two spell "test" and "Demo".
    const std::string plist = "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>1635083896</integer>"
                              "<key>subtype</key><integer>1952805748</integer><key>manufacturer</key>"
                              "<integer>1147497839</integer></dict></plist>";
    std::vector<PluginStateRecord> records (5);
    records[0].format = "vst2";
    records[0].pluginId = "vst2:1234";
    // The two words are the single-precision bit patterns of 0.5 and 1.0.
    writeFxpParams (1234, 1, "", {0x3F000000u, 0x3F800000u}, records[0].state);
    records[1].format = "vst2";
    records[1].pluginId = "vst2:1234";
    writeFxbChunk (1234, 1, 2, {1, 2, 3}, records[1].state);
    records[2].format = "vst3";
    records[2].pluginId = "vst3:" + classId;
    Vst3State{classId, {4, 5}, {6}, true}.writeVstPreset (records[2].state);
    // This record gets no pluginId; its type, subtype and manufacturer stand only in the property
    // list that forms its state.
    records[3].format = "au";
    records[3].state.assign (plist.begin(), plist.end());
    records[4].format = "clap";
    records[4].pluginId = "clap:org.example.seed";
    writeClapPreset ("org.example.seed", {7, 8, 9}, records[4].state);

    std::string chain;
    for (auto& record : records)
    {
        record.name = "Seed";
        ReaperPluginChunk chunk;
        // A record the writer declines is left out, and the chain goes on with the next one.
        if (!reaperPluginChunk (record, chunk))
            continue;
        chain += "BYPASS 0 0 0\n" + chunk.header + "\n" + chunk.stateText + ">\nFXID {0}\nWAK 0 0\n";
    }
    // The same chain appears twice, on a track and on the master, so both places hold plugins.
    // After the first copy, one ">" closes the FX chain and one the track; after the second, they
    // close the master list and the project.
    return "<REAPER_PROJECT 0.1 \"7.0/linux\" 0\n<TRACK\nNAME t\n<FXCHAIN\n" + chain + ">\n>\n<MASTERFXLIST\n" + chain +
           ">\n>\n";
}

// The object tree is built from the leaves up, and the CLAP device sits inside another device, so
// a reader must descend a level to find it.
inline std::vector<std::uint8_t> pluginStateBitwigSeed()
{
    using namespace bwtest;
    const std::string classId = "0123456789ABCDEF0123456789ABCDEF";
    auto vst3Description = obj (1832);
    vst3Description->f (154, textV ("Synth")).f (157, intV (2)).f (163, boolV (true)).f (3300, textV (classId));
    // Field 3045 holds a bare file name; the archive below stores that file under
    // "plugin-states/", and the two names must stay in step.
    vst3Description->f (3045, textV ("synth.vstpreset"));
    auto vst3 = obj (1833);
    vst3->f (407, objV (vst3Description));
    auto clapDescription = obj (4114);
    clapDescription->f (154, textV ("Clap")).f (11977, textV ("org.example.seed")).f (3045, textV ("c.clap-preset"));
    auto clap = obj (4116);
    clap->f (407, objV (clapDescription));
    auto builtin = obj (163);
    builtin->f (500, listOf ({clap}));
    auto chain = obj (200);
    chain->f (324, listOf ({vst3, builtin}));
    auto track = obj (144);
    track->f (356, objV (chain));
    auto group = obj (477);
    group->f (1246, listOf ({track}));
    auto root = obj (46);
    root->f (2, objV (group));

    std::vector<std::uint8_t> preset;
    Vst3State{classId, {1, 2}, {}, false}.writeVstPreset (preset);
    std::vector<std::uint8_t> clapPreset;
    writeClapPreset ("org.example.seed", {3}, clapPreset);
    const auto archive = test::ZipWriter()
                             .add ("plugin-states/synth.vstpreset", preset)
                             .add ("plugin-states/c.clap-preset", clapPreset, true)
                             .bytes();
    return bitwigFile (root, projectMeta(), 1, 2, -1, std::vector<std::uint8_t> (archive.begin(), archive.end()));
}

inline std::string pluginStateAuditionSeed()
{
    // A VST3 state behind its 16-byte head (length 2, then zero) and an Audio Unit property list.
    const std::vector<std::uint8_t> vst3{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 8};
    const std::string plist = "<?xml version=\"1.0\"?><plist><dict><key>type</key><integer>1635083896</integer>"
                              "<key>subtype</key><integer>1952805748</integer><key>manufacturer</key>"
                              "<integer>1147497839</integer></dict></plist>";
    // The second slot's componentID repeats the three integers of its property list, so a change
    // to one needs the same change in the other. Both states are base64 because raw bytes cannot
    // stand in XML text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sesx version=\"1.9\"><session sampleRate=\"48000\" "
           "appVersion=\"26.5.2\"><tracks><audioTrack id=\"1\"><effectsRack>"
           "<slot slotIndex=\"0\"><component name=\"V\" componentID=\"3:ABCDEF01 9182FAEB 00000001 00000002\">"
           "<presetChunkData>" +
           base64Encode (vst3) +
           "</presetChunkData></component></slot>"
           "<slot slotIndex=\"1\"><component name=\"A\" componentID=\"4:1635083896 1952805748 1147497839\">"
           "<presetChunkData>" +
           base64Encode (std::vector<std::uint8_t> (plist.begin(), plist.end())) +
           "</presetChunkData></component></slot></effectsRack></audioTrack></tracks></session><files/></sesx>";
}

// Returns false if the folder or any of the files could not be written.
inline bool writePluginStateSeeds (const juce::File& folder)
{
    if (!folder.createDirectory().wasOk())
        return false;
    const auto seed = [&folder] (const char* name, std::uint8_t mode, const void* data, std::size_t size)
    {
        // The mode has to match the target's switch: 1 is REAPER, 3 Audition and 4 Bitwig. With
        // another value the file would go to the wrong reader.
        juce::MemoryBlock bytes (&mode, 1);
        bytes.append (data, size);
        return folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    };
    const auto reaper = pluginStateReaperSeed();
    const auto bitwig = pluginStateBitwigSeed();
    const auto audition = pluginStateAuditionSeed();
    bool ok = seed ("every-kind-reaper", 1, reaper.data(), reaper.size());
    // The call stands left of &&, so this seed is written even when an earlier one failed.
    ok = seed ("states-bitwig", 4, bitwig.data(), bitwig.size()) && ok;
    ok = seed ("effects-audition", 3, audition.data(), audition.size()) && ok;
    return ok;
}

} // namespace sarnik::fuzz
