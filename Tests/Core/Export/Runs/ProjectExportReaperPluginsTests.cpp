// The plugins of a REAPER project in the shapes REAPER writes them, read into a
// library and exported to every target: REAPER's own VST2 plugins with the
// program word it writes, a multi-output VST3 instrument with its own pins,
// number and maker, and instruments the project keeps without settings. Each
// written file is read back by our own readers (and REAPER's line by line),
// and the report says of each plugin what the file holds.

#include "Core/Export/CarriedPluginsTestSupport.h"
#include "Core/Export/PluginStates/AbletonPluginStates.h"
#include "Core/Export/PluginStates/DawprojectPluginStates.h"
#include "Core/Export/PluginStates/FlPluginStates.h"
#include "Core/Export/PluginStates/ReaperPluginChunk.h"
#include "Core/Export/PluginStates/ReaperPluginStates.h"
#include "Core/Export/Runs/ProjectExportTestSupport.h"
#include "Core/Export/Runs/ReportTestSupport.h"
#include "Core/Export/Writers/Dawproject/DawprojectTestSupport.h"
#include "Core/Plugins/PluginStateCodecs.h"
#include "Core/Plugins/PresetFiles.h"
#include "Core/Readers/Reaper/ReaperFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>

namespace sarnik
{
namespace
{
using Bytes = std::vector<std::uint8_t>;
using test::ExportLibrary;

void le32 (Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

std::uint32_t floatBits (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** REAPER's pin header: the first word, the magic, and each pin mapped to the track channel of its number. */
Bytes pinHeader (std::uint32_t first, std::uint32_t magic, int inputs, int outputs)
{
    Bytes out;
    le32 (out, first);
    le32 (out, magic);
    for (const int pins : {inputs, outputs})
    {
        le32 (out, (std::uint32_t) pins);
        for (int pin = 0; pin < pins; ++pin)
        {
            const auto mask = std::uint64_t (1) << (pin % 64);
            le32 (out, (std::uint32_t) mask);
            le32 (out, (std::uint32_t) (mask >> 32));
        }
    }
    return out;
}

/** A parameter state as REAPER writes its own plugins: the current program 0 and the flag 16 in the
    word after the zero, then the values, an empty program name and the closing word 16. */
Bytes reaperParameterState (std::uint32_t first, int inputs, const std::vector<float>& values)
{
    auto out = pinHeader (first, 0xFEED5EEFu, inputs, 2);
    le32 (out, 8 + 4 * (std::uint32_t) values.size());
    le32 (out, 0);
    le32 (out, 0x00100000u);
    le32 (out, 0xDEADBEEFu);
    le32 (out, 0xDEADF00Du);
    for (const auto value : values)
        le32 (out, floatBits (value));
    out.insert (out.end(), {0, 0});
    le32 (out, 16);
    return out;
}

Bytes vst3State (int outputs, const Bytes& component, const Bytes& controller)
{
    auto out = pinHeader (1315513406u, 0xFEED5EEEu, 0, outputs);
    le32 (out, 16 + (std::uint32_t) (component.size() + controller.size()));
    le32 (out, 1);
    le32 (out, 0);
    le32 (out, (std::uint32_t) component.size());
    le32 (out, 1);
    out.insert (out.end(), component.begin(), component.end());
    le32 (out, (std::uint32_t) controller.size());
    le32 (out, 0);
    out.insert (out.end(), controller.begin(), controller.end());
    out.insert (out.end(), 6, 0);
    return out;
}

std::string stateLines (const Bytes& state)
{
    std::string out;
    std::istringstream in (base64Encode (state));
    for (std::string line; std::getline (in, line);)
        out += "  " + line + "\n";
    return out;
}

const std::vector<float> synthValues {0.006f, 0.0016f, 0.0f, 0.0f, 0.0f, 0.501f, 0.0667f, 0.0f,
                                      0.5f,   1.0f,    1.0f, 0.5f, 0.0f, 0.0f,  0.0f};
// A compressor's wet mix of 1.41 out of its own 0 to 2.
const std::vector<float> compValues {0.125f, 0.05f, 0.0f, 0.0177f, 0.0085f, 0.0f, 1.0f, 1.41f, 0.0f, 0.0f};
/** Count bytes from the first: a state longer than one of REAPER's lines of text. */
Bytes stateBytes (std::uint8_t first, std::size_t count)
{
    Bytes bytes (count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = (std::uint8_t) (first + 7 * i);
    return bytes;
}

// The sizes of a real instrument's state: a component of 135 bytes and a controller chunk of 17.
const Bytes kontaktComponent = stateBytes (0x4b, 135);
const Bytes kontaktController = stateBytes (9, 17);
const std::string kontaktHeader = "<VST \"VST3i: Kontakt 7 (Native Instruments) (64 out)\" \"Kontakt 7.vst3\" 0 \"\" "
                                  "1315513406{A1B2C3D4E5F60718293A4B5C6D7E8F90} \"\"";
const std::string kontaktClass = "A1B2C3D4E5F60718293A4B5C6D7E8F90";
const std::string surgeHeader = "<CLAP \"CLAPi: Surge XT (Surge Synth Team)\" org.surge-synth-team.surge-xt \"\"";
const std::string vitalClass = "56535456697461766974616C00000000";

juce::String midiItem (int key)
{
    return "<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 " + juce::String::toHexString (key)
           + " 60\nE 480 80 " + juce::String::toHexString (key) + " 00\n>\n>\n";
}

/** Four instrument tracks: ReaSynth and ReaComp, Kontakt with 59 outputs, Surge XT kept without its
    STATE and Vital kept without state lines. ReaComp and Surge have no bypass line. */
juce::String pluginProject()
{
    const auto synth = "<TRACK\nNAME Synth\n<FXCHAIN\nSHOW 0\nBYPASS 0 0 0\n"
                       "<VST \"VSTi: ReaSynth (Cockos)\" reasynth.dll 0 \"\" 1919251321<5653547265737972656173796E746800> \"\"\n"
                       + stateLines (reaperParameterState (0x72657379u, 0, synthValues))
                       + ">\nFLOATPOS 0 0 0 0\nFXID {0}\nWAK 0 0\n"
                         "<VST \"VST: ReaComp (Cockos)\" reacomp.dll 0 \"\" 1919247213<5653547265636D726561636F6D700000> \"\"\n"
                       + stateLines (reaperParameterState (0x7265636du, 2, compValues)) + ">\nWAK 0 0\n>\n";
    const auto keys = "<TRACK\nNAME Keys\n<FXCHAIN\nBYPASS 0 0 0\n" + kontaktHeader + "\n"
                      + stateLines (vst3State (59, kontaktComponent, kontaktController)) + ">\nWAK 0 0\n>\n";
    const auto pad = "<TRACK\nNAME Pad\n<FXCHAIN\n" + surgeHeader + "\n>\nWAK 0 0\n>\n";
    const auto lead = "<TRACK\nNAME Lead\n<FXCHAIN\nBYPASS 1 0 0\n<VST \"VST3i: Vital (Vital Audio)\" Vital.vst3 0 \"\" 1450336561{"
                      + vitalClass + "} \"\"\n>\nWAK 0 0\n>\n";
    return test::reaperText ("TEMPO 120 4 4", juce::String (synth) + midiItem (60) + ">\n" + juce::String (keys)
                                                  + midiItem (62) + ">\n" + juce::String (pad) + midiItem (64) + ">\n"
                                                  + juce::String (lead) + midiItem (65) + ">\n");
}

struct Exported
{
    DawExportResult result;
    juce::String report;
    juce::File file;
    Bytes bytes;
};

Exported exportAs (ExportLibrary& library, std::int64_t id, ExportFormat format)
{
    library.target().deleteRecursively();
    Exported exported;
    exported.result = library.run (library.request (id, "plugins", format));
    EXPECT_EQ (exported.result.error, "");
    exported.report = fileBytes (juce::File (exported.result.reportFile));
    const auto folder = juce::File (exported.result.reportFile).getParentDirectory();
    exported.file = folder.getChildFile (folder.getFileName() + exportFormatExtension (format));
    juce::MemoryBlock block;
    exported.file.loadFileAsData (block);
    exported.bytes.assign (static_cast<const std::uint8_t*> (block.getData()),
                           static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
    return exported;
}

std::map<std::string, const PluginStateRecord*> byName (const std::vector<PluginStateRecord>& records)
{
    std::map<std::string, const PluginStateRecord*> named;
    for (const auto& record : records)
        named[record.name] = &record;
    return named;
}

/** The count the report gives in the line that ends in the text, or -1 when no line does. */
int countOfLine (const juce::String& report, const juce::String& pluralEnding, const juce::String& singular)
{
    for (const auto& line : reportLines (report))
    {
        if (line == singular)
            return 1;
        if (line.endsWith (pluralEnding))
            return line.upToFirstOccurrenceOf (" ", false, false).getIntValue();
    }
    return -1;
}

const juce::String defaultsNotice = "The source stored no settings; the plugin plays with its default settings";
const juce::String controllerNotice
    = "FL Studio's plugin wrapper holds only the processor state; the plugin's controller state was left out";

/** A notice line of the report says of the item that it plays with its defaults (notices of one
    sentence share a line that names their items). */
bool noticeNames (const juce::String& report, const juce::String& item)
{
    for (const auto& line : reportLinesAfter (report, "Notices"))
        if (line.endsWith (": " + defaultsNotice))
        {
            const auto items = juce::StringArray::fromTokens (line.dropLastCharacters (defaultsNotice.length() + 2), ",", "");
            for (const auto& named : items)
                if (named.trim() == item)
                    return true;
        }
    return false;
}
} // namespace

TEST (ProjectExportReaperPlugins, EveryTargetHoldsWhatItsReportSaysOfTheSourcesPlugins)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("plugins", pluginProject());
    ASSERT_NE (id, 0);

    for (const auto format : {ExportFormat::reaperProject, ExportFormat::dawProject, ExportFormat::abletonLiveSet,
                              ExportFormat::flStudioProject, ExportFormat::logicProProject})
    {
        SCOPED_TRACE (exportFormatName (format));
        const auto exported = exportAs (library, id, format);
        const auto& report = exported.report;
        // REAPER's own states, the pins of the VST3 and the settings nobody stored are no faults of the source.
        for (const auto* wrong : {"REAPER VST2 state is invalid", "REAPER CLAP state is invalid",
                                  "REAPER VST3 state is invalid", "Plugin settings are missing",
                                  "Plugin settings are empty", "settings are not in a readable form"})
            EXPECT_FALSE (report.contains (wrong)) << wrong << "\n" << report;

        std::vector<PluginStateRecord> back;
        std::vector<std::string> stateless;
        switch (format)
        {
        case ExportFormat::reaperProject:
        {
            back = reaperPluginStates (exported.bytes.data(), exported.bytes.size());
            const auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (
                reinterpret_cast<const char*> (exported.bytes.data()), (int) exported.bytes.size()));
            // The multi-output instrument keeps the line REAPER wrote, its number and maker with it.
            EXPECT_TRUE (lines.contains ("      " + juce::String (kontaktHeader))) << lines.joinIntoString ("\n");
            // Surge XT as the source keeps it: no STATE block, so REAPER starts it from its defaults.
            const auto surge = lines.indexOf ("      " + juce::String (surgeHeader));
            ASSERT_GE (surge, 0) << lines.joinIntoString ("\n");
            EXPECT_EQ (lines[surge + 1], "      >");
            stateless = {"Surge XT", "Vital"};
            break;
        }
        case ExportFormat::dawProject:
            back = dawprojectPluginStates (exported.bytes.data(), exported.bytes.size());
            if (test::dawprojectCheckersPresent())
                test::expectValidDawproject (exported.file);
            stateless = {"Surge XT", "Vital"};
            break;
        case ExportFormat::abletonLiveSet:
            back = abletonPluginStates (exported.bytes.data(), exported.bytes.size());
            stateless = {"Vital"};
            EXPECT_TRUE (report.contains ("Surge XT | CLAP plugins cannot be written to Ableton @ track Pad")) << report;
            break;
        case ExportFormat::flStudioProject:
            back = flPluginStates (exported.bytes.data(), exported.bytes.size());
            stateless = {"Surge XT", "Vital"};
            break;
        default:
            break;
        }
        const auto named = byName (back);

        if (format == ExportFormat::reaperProject || format == ExportFormat::dawProject
            || format == ExportFormat::abletonLiveSet)
        {
            // ReaSynth and ReaComp with every value, ReaComp's beyond 1 too.
            for (const auto& [name, values] : {std::pair {"ReaSynth", synthValues}, std::pair {"ReaComp", compValues}})
            {
                ASSERT_EQ (named.count (name), 1u) << name;
                Bytes expected;
                for (const auto value : values)
                    for (int shift = 24; shift >= 0; shift -= 8)
                        expected.push_back ((std::uint8_t) (floatBits (value) >> shift));
                EXPECT_EQ (test::vst2Parameters (named.at (name)->state), expected) << name;
            }
        }
        if (format != ExportFormat::logicProProject)
        {
            ASSERT_EQ (named.count ("Kontakt 7"), 1u);
            Vst3State kontakt;
            const auto& state = named.at ("Kontakt 7")->state;
            ASSERT_TRUE (readVstPresetFile (state.data(), state.size(), kontakt));
            EXPECT_EQ (kontakt.classId, kontaktClass);
            EXPECT_EQ (kontakt.componentState, kontaktComponent);
            // FL Studio's wrapper holds the processor state alone: the report names the controller state's loss.
            EXPECT_EQ (kontakt.controllerState, format != ExportFormat::flStudioProject ? kontaktController : Bytes());
            if (format == ExportFormat::reaperProject || format == ExportFormat::dawProject)
                EXPECT_EQ (named.at ("Kontakt 7")->vendor, "Native Instruments");
        }
        // Each plugin written without settings is there, and the report says it plays with its defaults.
        for (const auto& name : stateless)
        {
            ASSERT_EQ (named.count (name), 1u) << name;
            Vst3State fresh;
            const auto& state = named.at (name)->state;
            EXPECT_TRUE (state.empty()
                         || (readVstPresetFile (state.data(), state.size(), fresh) && fresh.componentState.empty()))
                << name;
            const auto track = name == "Vital" ? "Lead" : "Pad";
            EXPECT_TRUE (noticeNames (report, juce::String (name) + " (track " + track + ")")) << name << "\n" << report;
        }
        if (stateless.empty())
            EXPECT_FALSE (report.contains (defaultsNotice)) << report;
        EXPECT_EQ (reportLinesAfter (report, "Notices").contains ("Kontakt 7 (track Keys): " + controllerNotice),
                   format == ExportFormat::flStudioProject)
            << report;
        if (format == ExportFormat::logicProProject)
            EXPECT_TRUE (report.contains ("Kontakt 7 | Logic export: Logic loads Audio Units only @ track Keys")) << report;

        // The count of plugins started as switched on is of those in the file whose source did not say.
        if (format == ExportFormat::reaperProject || format == ExportFormat::abletonLiveSet)
        {
            const auto target = format == ExportFormat::reaperProject ? juce::String ("REAPER") : juce::String ("Ableton");
            const int unsaid = format == ExportFormat::reaperProject ? 2 : 1;
            EXPECT_EQ (countOfLine (report, target + " plugins were enabled because their state is unknown",
                                    "1 " + target + " plugin was enabled because its state is unknown"),
                       unsaid)
                << report;
        }
        // Every plugin the file holds is counted as included; in FL Studio the 3x Osc too that Synth gets for
        // its VST2 instrument.
        if (! back.empty())
        {
            const auto held = std::count_if (back.begin(), back.end(), [format] (const PluginStateRecord& record)
                                             { return record.format != "builtin" || format == ExportFormat::flStudioProject; });
            if (format == ExportFormat::flStudioProject)
                EXPECT_TRUE (reportLines (report).contains ("  3x Osc (track Synth)")) << report;
            EXPECT_TRUE (report.contains ("Plugins included: " + juce::String ((int) held))) << report;
        }
    }
}

TEST (ProjectExportReaperPlugins, ReaperWritesTheSourcesPinsOfAPluginAgain)
{
    ExportLibrary library;
    const auto id = library.storeReaper ("plugins", pluginProject());
    ASSERT_NE (id, 0);
    const auto exported = exportAs (library, id, ExportFormat::reaperProject);
    const auto parsed = parseReaperProject (exported.bytes.data(), exported.bytes.size());
    ASSERT_TRUE (parsed.project);
    // The decoded state of each block of the written file, by its first token.
    std::map<std::string, Bytes> states;
    for (const auto& track : parsed.project->root.children)
        for (const auto& chain : track.children)
            if (chain.name == "FXCHAIN")
                for (const auto& block : chain.children)
                    if (block.name == "VST" && ! block.tokens.empty())
                    {
                        Bytes decoded;
                        if (decodeReaperStateLines (block, decoded))
                            states[std::string (block.tokens[0])] = decoded;
                    }
    const auto pinsOf = [] (const Bytes& state, int inputs, int outputs)
    { return Bytes (state.begin(), state.begin() + (std::ptrdiff_t) (16 + 8 * (inputs + outputs))); };

    const auto kontakt = states.find ("VST3i: Kontakt 7 (Native Instruments) (64 out)");
    ASSERT_NE (kontakt, states.end());
    EXPECT_EQ (pinsOf (kontakt->second, 0, 59), pinsOf (vst3State (59, kontaktComponent, kontaktController), 0, 59));
    const auto comp = states.find ("VST: ReaComp (Cockos)");
    ASSERT_NE (comp, states.end());
    EXPECT_EQ (pinsOf (comp->second, 2, 2), pinsOf (reaperParameterState (0x7265636du, 2, compValues), 2, 2));
    const auto synth = states.find ("VSTi: ReaSynth (Cockos)");
    ASSERT_NE (synth, states.end());
    EXPECT_EQ (pinsOf (synth->second, 0, 2), pinsOf (reaperParameterState (0x72657379u, 0, synthValues), 0, 2));
}

} // namespace sarnik
