// The plugin devices of a DAWproject track: their order, elements and ids,
// the state files stored in the archive under their paths, the plugin
// without settings that is written and noted, and each refusal's reason.

#include "Core/Export/Writers/Dawproject/DawprojectDevices.h"

#include "DawprojectTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Runs plugin records through writeDawprojectPluginDevice and checks the device elements, ids,
// stored state files and reports that come out. The plugin helper builds a record that the writer
// accepts when it has a supported format, a name and a state, and a test then changes the one
// field it is about. The write helper puts the records in a timeline, calls the writer for one
// track and unpacks the archive again. What the tests compare is gathered in Written, so they
// never call the writer themselves.
PluginStateRecord plugin (std::string format, std::int32_t position, std::string name, std::vector<std::uint8_t> state,
                          std::string stateKind = {})
{
    PluginStateRecord record;
    // The same key as the track id set in write, which ties the record to that track.
    record.trackKey = "t";
    record.format = format;
    record.position = position;
    record.name = std::move (name);
    record.role = "audioFX";
    // Format and position make the identifier, such as "vst3:ID1". The device element is expected
    // to carry only the part after the colon. The format is used again here, which is why it is
    // copied above and not moved.
    record.pluginId = format + ":ID" + std::to_string (position);
    record.state = std::move (state);
    record.stateKind = std::move (stateKind);
    return record;
}

struct Written
{
    juce::XmlElement channel{"Channel"};
    DawprojectArchive archive;
    ProjectWriteResult result;
    // Starts at 10, so an unchanged counter shows that a refused plugin took no id.
    std::int32_t ids = 10;
    /** The archive's entries by name, read back through the framework's zip reader. */
    std::map<std::string, std::string> entries;

    // Gives an empty list both when Devices is missing and when it has no children, so a test that
    // must tell these apart looks for the element itself. The pointers belong to channel and last
    // only as long as this object.
    std::vector<juce::XmlElement*> devices() const
    {
        std::vector<juce::XmlElement*> found;
        if (auto* list = channel.getChildByName ("Devices"))
            for (auto* device : list->getChildIterator())
                found.push_back (device);
        return found;
    }
};

std::unique_ptr<Written> write (std::vector<PluginStateRecord> records, const std::string& trackName = "Bass")
{
    auto written = std::make_unique<Written>();
    ExportTimeline timeline;
    timeline.pluginStates = std::move (records);
    ExportTrack track;
    track.id = "t";
    track.name = trackName;
    writeDawprojectPluginDevice (written->channel, track, timeline, written->archive, written->ids, written->result);
    // With nothing stored there is no archive to read back, and entries stays empty.
    if (written->archive.zip.size() > 0)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (written->archive.zip.write (out));
        // The false means the bytes are not copied, so out has to outlive this stream, and the
        // stream has to outlive the zip reader below.
        juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
        juce::ZipFile zip (in);
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
            juce::MemoryBlock bytes;
            entry->readIntoMemoryBlock (bytes);
            written->entries[zip.getEntry (i)->filename.toStdString()] = bytes.toString().toStdString();
        }
    }
    return written;
}
} // namespace

TEST (DawprojectDevices, DevicesFollowTheirPositionsWithIdsAndStateFiles)
{
    auto delay = plugin ("vst2", 1, "Delay", {'d', 'l'}, "fxp");
    delay.enabled = false;
    auto synth = plugin ("clap", 0, "Synth", {'c', 'l'});
    synth.role = "instrument";
    synth.enabled = true;
    auto reverb = plugin ("vst3", 1, "Reverb", {'r', 'v'});
    // Given out of order on purpose. Positions 1, 1, 0, 2 come out as Synth, Delay, Reverb, Comp:
    // sorted by position, with the two at position 1 in the order they were given.
    const auto written = write ({delay, reverb, synth, plugin ("au", 2, "Comp", {'a', 'u'})});

    const auto devices = written->devices();
    ASSERT_EQ (devices.size(), 4u);
    // Tag name, device name, role and identifier of each device, in the expected order. The
    // extensions and states below use the same index.
    const char* expected[][4] = {{"ClapPlugin", "Synth", "instrument", "ID0"},
                                 {"Vst2Plugin", "Delay", "audioFX", "ID1"},
                                 {"Vst3Plugin", "Reverb", "audioFX", "ID1"},
                                 {"AuPlugin", "Comp", "audioFX", "ID2"}};
    const char* extensions[] = {".clap-preset", ".fxp", ".vstpreset", ".aupreset"};
    const char* states[] = {"cl", "dl", "rv", "au"};
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        SCOPED_TRACE (expected[i][1]);
        EXPECT_EQ (devices[i]->getTagName(), expected[i][0]);
        EXPECT_EQ (devices[i]->getStringAttribute ("deviceName"), expected[i][1]);
        EXPECT_EQ (devices[i]->getStringAttribute ("deviceRole"), expected[i][2]);
        EXPECT_EQ (devices[i]->getStringAttribute ("deviceID"), expected[i][3]);
        const auto* state = devices[i]->getChildByName ("State");
        ASSERT_NE (state, nullptr);
        const auto path = state->getStringAttribute ("path");
        EXPECT_TRUE (path.startsWith ("plugins/")) << path;
        EXPECT_TRUE (path.endsWith (extensions[i])) << path;
        EXPECT_EQ (path.fromFirstOccurrenceOf ("plugins/", false, false).upToFirstOccurrenceOf (".", false, false)
                       .containsOnly ("0123456789abcdef"), true) << path;
        // "plugins/" has 8 characters and the hexadecimal name has 32, so with ".fxp" the path is
        // 44 long.
        EXPECT_EQ (path.length(), 8 + 32 + (int) std::strlen (extensions[i]));
        EXPECT_EQ (state->getStringAttribute ("external"), "false");
        EXPECT_EQ (written->entries.at (path.toStdString()), states[i]);
    }
    // Two devices with a known switch: four ids, in the order the elements were made.
    EXPECT_EQ (devices[0]->getStringAttribute ("id"), "id10");
    EXPECT_EQ (devices[0]->getChildByName ("Enabled")->getStringAttribute ("id"), "id11");
    EXPECT_EQ (devices[0]->getChildByName ("Enabled")->getStringAttribute ("value"), "true");
    EXPECT_EQ (devices[1]->getStringAttribute ("id"), "id12");
    EXPECT_EQ (devices[1]->getChildByName ("Enabled")->getStringAttribute ("value"), "false");
    EXPECT_EQ (devices[2]->getStringAttribute ("id"), "id14");
    // Reverb leaves its switch unset, which is different from off: Delay is set to false and does
    // get an Enabled element.
    EXPECT_EQ (devices[2]->getChildByName ("Enabled"), nullptr);
    // Synth takes 10 and 11, Delay 12 and 13, Reverb 14 and Comp 15, which leaves 16 as the next
    // free id.
    EXPECT_EQ (written->ids, 16);
    EXPECT_EQ (written->result.pluginsWritten, 4);
    EXPECT_EQ (written->entries.size(), 4u);
}

TEST (DawprojectDevices, APluginWithoutSettingsIsWrittenWithoutStateAndNoted)
{
    auto empty = plugin ("vst3", 0, "Gain", {});
    // The notice decides the outcome. The same empty state without one is refused in the next test
    // as "Plugin settings are missing".
    empty.notice = "Plugin has no settings";
    const auto written = write ({empty});
    ASSERT_EQ (written->devices().size(), 1u);
    EXPECT_EQ (written->devices()[0]->getChildByName ("State"), nullptr);
    EXPECT_EQ (written->archive.zip.size(), 0u);
    // The reported sentence has its own wording, with the plugin and track names in front; the
    // record's notice text is not passed on.
    EXPECT_EQ (written->result.notices,
               (std::vector<std::string>{
                   "Gain (track Bass): The source stored no settings; the plugin plays with its default settings"}));
    EXPECT_EQ (written->result.pluginsWritten, 1);
    EXPECT_TRUE (written->result.omissions.empty());
}

TEST (DawprojectDevices, RefusedPluginsNameTheirReasonAndLeaveAnEmptyDevicesElement)
{
    auto noted = plugin ("vst3", 0, "Noted", {1});
    // The record has a state, but an omission already noted on it is enough to refuse it, and its
    // text becomes the reason.
    noted.omission = "Plugin state file is missing";
    auto noRole = plugin ("vst3", 0, "No role", {1});
    noRole.role.clear();
    auto noId = plugin ("vst3", 0, "No id", {1});
    noId.pluginId.clear();
    struct Case
    {
        PluginStateRecord record;
        // Normally the plugin's name. When that is empty the track name "Bass" takes its place, so
        // that the report still names something.
        const char* item;
        const char* reason;
    };
    // clang-format off
    const Case cases[] = {
        {noted, "Noted", "Plugin state file is missing"},
        {plugin ("aax", 0, "Pro", {1}), "Pro", "Plugin format is not supported"},
        {plugin ("stock", 0, "Stock", {1}), "Stock", "Plugin format is not supported"},
        {plugin ("vst3", 0, "Empty", {}), "Empty", "Plugin settings are missing"},
        {plugin ("vst3", 0, "", {1}), "Bass", "Plugin name is unknown"},
        {noRole, "No role", "Plugin role or identifier is unknown"},
        {noId, "No id", "Plugin role or identifier is unknown"},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const auto written = write ({c.record});
        SCOPED_TRACE (c.reason);
        // Checked separately because devices() would also be empty if the element were missing.
        ASSERT_NE (written->channel.getChildByName ("Devices"), nullptr);
        EXPECT_TRUE (written->devices().empty());
        ASSERT_EQ (written->result.omissions.size(), 1u);
        EXPECT_EQ (written->result.omissions[0].item, c.item);
        EXPECT_EQ (written->result.omissions[0].reason, c.reason);
        EXPECT_EQ (written->result.omissions[0].location, "track Bass");
        EXPECT_EQ (written->result.pluginsOmitted, 1);
        // A refusal must not use up an id, so the counter stays at its start value.
        EXPECT_EQ (written->ids, 10);
    }
    // A track without a name gives an empty location, not the word "track" with nothing after it.
    EXPECT_EQ (write ({plugin ("aax", 0, "Pro", {1})}, "")->result.omissions[0].location, "");
    EXPECT_EQ (write ({})->channel.getChildByName ("Devices"), nullptr) << "no record, no Devices element";
}
