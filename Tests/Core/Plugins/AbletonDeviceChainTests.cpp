// The walk over Live device chains: running slot numbers across racks, the
// rack path of nested devices and the switched-off flag inherited from racks.

#include "Core/Plugins/AbletonDeviceChain.h"

#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik
{
namespace
{
// A failed load is reported with EXPECT, because an ASSERT's bare return won't compile in a
// function that gives back a value. The caller then gets an empty node and goes on to fail on its
// own expectations. Callers keep the tree in a local and pass its address, so it outlives the
// pointers that are read from it.
XmlNode parse (const std::string& text)
{
    auto loaded = parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value());
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

// Name and devices go in as raw text, so neither may hold characters that need escaping in XML.
// The element stays InstrumentBranch even where a test puts it into an audio effect or MIDI effect
// rack. The title in the expected path therefore has to come from the rack's element, not from the
// branch.
std::string branch (const std::string& name, const std::string& devices)
{
    return "<InstrumentBranch><Name><EffectiveName Value=\"" + name +
           "\"/></Name><DeviceChain><MidiToAudioDeviceChain>"
           "<Devices>" +
           devices + "</Devices></MidiToAudioDeviceChain></DeviceChain></InstrumentBranch>";
}

// The part of a found device that can be compared by value: the element's name replaces the
// pointer to the node, so expectations can be written as literals. They are filled by position, so
// the order of the fields matters.
struct Entry
{
    std::string element;
    std::int32_t slot;
    std::string container;
    bool off;
};

// Keeps the order in which the devices were collected, so a comparison with the result checks the
// order as well as the slots.
std::vector<Entry> walk (const XmlNode* devices)
{
    std::vector<Entry> entries;
    for (const auto& found : collectAbletonDevices (devices))
        entries.push_back ({found.device->name, found.slot, found.container, found.insideSwitchedOffRack});
    return entries;
}

void expectEntries (const std::vector<Entry>& actual, const std::vector<Entry>& expected)
{
    // The loop indexes both lists by the expected size, so a shorter actual list has to stop here.
    // ASSERT leaves this helper only, not the test that called it.
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (actual[i].element, expected[i].element) << i;
        EXPECT_EQ (actual[i].slot, expected[i].slot) << i;
        EXPECT_EQ (actual[i].container, expected[i].container) << i;
        EXPECT_EQ (actual[i].off, expected[i].off) << i;
    }
}
} // namespace

TEST (AbletonDeviceChain, chainIsFoundByEachOfItsPaths)
{
    // The outer DeviceChain has a Mixer before the inner DeviceChain, so the right Devices element
    // lies one level further down.
    const auto nested = parse ("<MidiTrack><DeviceChain><Mixer/><DeviceChain><Devices Id=\"a\"/></DeviceChain>"
                               "</DeviceChain></MidiTrack>");
    // The result is dereferenced on the next line, so a null has to end the test here.
    ASSERT_NE (abletonDeviceChain (&nested), nullptr);
    EXPECT_EQ (*findAttribute (*abletonDeviceChain (&nested), "Id"), "a");

    // No inner DeviceChain: the Devices of the first child that has one.
    const auto flat = parse ("<AudioTrack><DeviceChain><Mixer/><Inner><Devices Id=\"b\"/></Inner>"
                             "<Other><Devices Id=\"c\"/></Other></DeviceChain></AudioTrack>");
    ASSERT_NE (abletonDeviceChain (&flat), nullptr);
    EXPECT_EQ (*findAttribute (*abletonDeviceChain (&flat), "Id"), "b");

    // A chain with a Mixer alone has no Devices and gives null. The null inputs that follow give
    // null or an empty list, so the result of one lookup can be handed to the next without a check
    // in between.
    const auto none = parse ("<MidiTrack><DeviceChain><Mixer/></DeviceChain></MidiTrack>");
    EXPECT_EQ (abletonDeviceChain (&none), nullptr);
    EXPECT_EQ (abletonDeviceChain (nullptr), nullptr);
    EXPECT_EQ (abletonDevicesElement (nullptr), nullptr);
    EXPECT_TRUE (collectAbletonDevices (nullptr).empty());
}

TEST (AbletonDeviceChain, racksAreWalkedWithRunningSlotsAndRackPaths)
{
    // The rack itself gets no entry and uses up no slot. Eq8 takes 0, the devices in the two
    // chains take 1 and 2, and Reverb, back at the top level, goes on with 3 and an empty path.
    const auto devices =
        parse ("<Devices><Eq8/><InstrumentGroupDevice><Branches>" + branch ("Bass", "<Operator/>") +
               branch ("Keys", "<OriginalSimpler/>") + "</Branches></InstrumentGroupDevice>" + "<Reverb/></Devices>");
    expectEntries (walk (&devices), {{"Eq8", 0, "", false},
                                     {"Operator", 1, "Instrument Rack: Bass", false},
                                     {"OriginalSimpler", 2, "Instrument Rack: Keys", false},
                                     {"Reverb", 3, "", false}});
}

TEST (AbletonDeviceChain, nestedRacksJoinTheirStepsAndPassOnTheSwitchedOffState)
{
    // The drum rack carries no On element, so the flag expected on its two devices can come only
    // from the instrument rack around it. Its second branch has no Name at all.
    const auto drumRack = "<DrumGroupDevice><Branches><DrumBranch><Name><EffectiveName Value=\"Kick\"/></Name>"
                          "<DeviceChain><Chain><Devices><OriginalSimpler/></Devices></Chain></DeviceChain></DrumBranch>"
                          "<DrumBranch><DeviceChain><Chain><Devices><Compressor2/></Devices></Chain></DeviceChain>"
                          "</DrumBranch></Branches></DrumGroupDevice>";
    const auto devices = parse (std::string ("<Devices><InstrumentGroupDevice><On><Manual Value=\"false\"/></On>"
                                             "<Branches>") +
                                branch ("Drums", drumRack) + "</Branches></InstrumentGroupDevice>" +
                                "<AudioEffectGroupDevice><On><Manual Value=\"False\"/></On><Branches>" +
                                branch ("Wet", "<Reverb/>") + "</Branches></AudioEffectGroupDevice></Devices>");
    // Steps run from the outer rack to the inner one and are joined by " > ". Slots go on counting
    // through switched-off racks, which is why Reverb gets 2.
    expectEntries (walk (&devices), {{"OriginalSimpler", 0, "Instrument Rack: Drums > Drum Rack: Kick", true},
                                     // a branch without a name still gives its step
                                     {"Compressor2", 1, "Instrument Rack: Drums > Drum Rack: ", true},
                                     // "False" is not "false": the rack stays on
                                     {"Reverb", 2, "Audio Effect Rack: Wet", false}});
}

TEST (AbletonDeviceChain, switchedOffChainsSilenceOnlyTheirOwnDevices)
{
    // On is "true" in each chain's mixer and Speaker alone varies, so a walk that took the chain's
    // state from the mixer's On would miss the "Wet" chain.
    const auto chain = [] (const std::string& name, const char* activator, const std::string& devices)
    {
        return "<AudioEffectBranch><Name><EffectiveName Value=\"" + name +
               "\"/></Name><DeviceChain><AudioToAudioDeviceChain><Devices>" + devices +
               "</Devices></AudioToAudioDeviceChain></DeviceChain><MixerDevice><On><Manual Value=\"true\"/></On>"
               "<Speaker><Manual Value=\"" +
               activator + "\"/></Speaker></MixerDevice></AudioEffectBranch>";
    };
    const auto devices =
        parse ("<Devices><AudioEffectGroupDevice><Branches>" + chain ("Dry", "true", "<Eq8/>") +
               chain ("Wet", "false", "<Reverb/><PluginDevice/>") + chain ("Odd", "False", "<Delay/>") +
               "</Branches></AudioEffectGroupDevice><Limiter/></Devices>");
    // Both devices of "Wet" are off, while the chains before and after it and the Limiter behind
    // the rack are not. As with the rack's own switch, "False" does not count as off. The slots
    // run on through the silent chain up to 4.
    expectEntries (walk (&devices), {{"Eq8", 0, "Audio Effect Rack: Dry", false},
                                     {"Reverb", 1, "Audio Effect Rack: Wet", true},
                                     {"PluginDevice", 2, "Audio Effect Rack: Wet", true},
                                     {"Delay", 3, "Audio Effect Rack: Odd", false},
                                     {"Limiter", 4, "", false}});
}

TEST (AbletonDeviceChain, live8SwitchesAreTheirStartEvents)
{
    struct Case
    {
        std::string events;
        bool off;
    };
    // Off takes a lone event with the value false at the start time used here. A second event
    // makes the switch automated, a lone false at time 0 is not a start value, and no events at
    // all leave the devices on.
    const std::vector<Case> cases{
        {R"(<BoolEvent Time="-63072000" Value="false"/>)", true},
        {R"(<BoolEvent Time="-63072000" Value="true"/>)", false},
        // Automated: the switch changes over time, so the devices count as on.
        {R"(<BoolEvent Time="-63072000" Value="false"/><BoolEvent Time="4" Value="true"/>)", false},
        {R"(<BoolEvent Time="0" Value="false"/>)", false},
        {"", false},
    };
    // Each case runs twice, with the same events once on the rack's On and once on the chain's
    // Speaker, since both have to be read alike.
    for (const auto& c : cases)
        for (const bool onChain : {false, true})
        {
            // Holds neither the first "<" nor the closing name, which the next two statements add.
            // For the rack the whole becomes
            // <On><ArrangerAutomation>...</ArrangerAutomation></On>.
            const auto switchElement = std::string (onChain ? "Speaker" : "On") + "><ArrangerAutomation><Events>" +
                                       c.events + "</Events></ArrangerAutomation></";
            // The place not under test stays empty, so the tree has a single switch and the flag
            // can't come from the other one.
            const auto rackSwitch = onChain ? std::string() : "<" + switchElement + "On>";
            const auto chainSwitch =
                onChain ? "<MixerDevice><" + switchElement + "Speaker></MixerDevice>" : std::string();
            const auto devices =
                parse ("<Devices><AudioEffectGroupDevice>" + rackSwitch +
                       "<Branches><AudioEffectBranch><DeviceChain><Devices><Reverb/></Devices>"
                       "</DeviceChain>" +
                       chainSwitch + "</AudioEffectBranch></Branches></AudioEffectGroupDevice></Devices>");
            const auto found = collectAbletonDevices (&devices);
            ASSERT_EQ (found.size(), 1u) << c.events;
            EXPECT_EQ (found[0].insideSwitchedOffRack, c.off) << c.events << (onChain ? " chain" : " rack");
        }
}

TEST (AbletonDeviceChain, drumRackReturnChainsFollowItsPads)
{
    // The return chain is switched off by its own Speaker, while the pad's chain has no mixer at
    // all.
    const auto devices =
        parse ("<Devices><DrumGroupDevice><Branches><DrumBranch><Name><EffectiveName Value=\"Kick\"/></Name>"
               "<DeviceChain><MidiToAudioDeviceChain><Devices><OriginalSimpler/></Devices></MidiToAudioDeviceChain>"
               "</DeviceChain></DrumBranch></Branches><ReturnBranches><ReturnBranch><Name><EffectiveName Value=\"A\"/>"
               "</Name><DeviceChain><AudioToAudioDeviceChain><Devices><PluginDevice/></Devices>"
               "</AudioToAudioDeviceChain></DeviceChain><MixerDevice><Speaker><Manual Value=\"false\"/></Speaker>"
               "</MixerDevice></ReturnBranch></ReturnBranches></DrumGroupDevice><Reverb/></Devices>");
    // The return's device is numbered after the pad's and takes the same rack title in its path.
    // Its flag reaches neither the pad nor the Reverb behind the rack.
    expectEntries (walk (&devices), {{"OriginalSimpler", 0, "Drum Rack: Kick", false},
                                     {"PluginDevice", 1, "Drum Rack: A", true},
                                     {"Reverb", 2, "", false}});
}

TEST (AbletonDeviceChain, chainNamesOfEachVersion)
{
    struct Case
    {
        std::string name;
        std::string container;
    };
    // EffectiveName wins whenever it is there, even when empty: the third case gives no name
    // although UserName says "Sub". UserName counts only where EffectiveName is missing. With
    // neither, the step keeps its title and the trailing space.
    const std::vector<Case> cases{
        {"<Name><EffectiveName Value=\"Sub\"/><UserName Value=\"\"/></Name>", "Instrument Rack: Sub"},
        // Live 8 keeps only the name the user gave.
        {"<Name><UserName Value=\"Sub\"/></Name>", "Instrument Rack: Sub"},
        {"<Name><EffectiveName Value=\"\"/><UserName Value=\"Sub\"/></Name>", "Instrument Rack: "},
        {"", "Instrument Rack: "},
    };
    for (const auto& c : cases)
    {
        const auto devices = parse ("<Devices><InstrumentGroupDevice><Branches><InstrumentBranch>" + c.name +
                                    "<DeviceChain><Devices><Operator/></Devices></DeviceChain></InstrumentBranch>"
                                    "</Branches></InstrumentGroupDevice></Devices>");
        const auto found = collectAbletonDevices (&devices);
        ASSERT_EQ (found.size(), 1u) << c.name;
        EXPECT_EQ (found[0].container, c.container) << c.name;
    }
}

TEST (AbletonDeviceChain, midiEffectRackIsOneDeviceAndNotEntered)
{
    // MidiChord must not show up in the result. The rack takes slot 0 as a device of its own, and
    // an element of unknown name still counts as a device and takes slot 1.
    const auto devices = parse ("<Devices><MidiEffectGroupDevice><Branches>" + branch ("A", "<MidiChord/>") +
                                "</Branches></MidiEffectGroupDevice><UnknownThing/></Devices>");
    expectEntries (walk (&devices), {{"MidiEffectGroupDevice", 0, "", false}, {"UnknownThing", 1, "", false}});
}

} // namespace sarnik
