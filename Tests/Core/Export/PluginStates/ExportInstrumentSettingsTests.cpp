// The remembered export instrument per target family over a real settings
// store, and the stored default state that is handed out only for its plugin.

#include "Core/Export/PluginStates/ExportInstrumentSettings.h"

#include "Core/Export/PluginStates/PluginStateFixtures.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;
using namespace sarnik::test::states;

namespace
{
// The store hands its writes to a queue and its messages to the dispatcher, so both have to be
// settled before a test's temporary folder goes away.
class ExportInstrumentSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the store is opened, so that what the store posts goes to this test's
        // queue. The former dispatcher is kept for TearDown.
        previous = platform::setMessageDispatcher (dispatcher);
        // open returns an error text, and an empty one means success.
        ASSERT_EQ (store.open(), "");
    }

    void TearDown() override
    {
        // Waits at most 10 seconds, so a writer that hangs fails the test and does not block the
        // run.
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (store.writeQueue() != nullptr && store.writeQueue()->isBusy()
               && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (2);
        EXPECT_FALSE (store.writeQueue() != nullptr && store.writeQueue()->isBusy()) << "the writer did not run its queued jobs";
        // Runs the messages left by the finished jobs while the store is still open. Closing first
        // would let them run against a closed store.
        dispatcher->drain();
        store.close();
        // Restored last, since closing the store may still need the test's own dispatcher.
        platform::setMessageDispatcher (previous);
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    // The order of these members matters: the folder must exist before the path taken from it, and
    // the path before the store. Destruction runs the other way, so the store is gone before its
    // folder.
    TempFolder temp;
    juce::File dataFolder = temp.file ("Sarnik");
    LibraryStore store {dataFolder};
};

// Flattens a choice into one text so that a single comparison covers all its fields, and an empty
// choice reads as three bars. The preset label is not part of it and has to be checked separately.
std::string shown (const ExportInstrumentChoice& c)
{
    return c.format + "|" + c.pluginId + "|" + c.name + "|" + c.vendor + (c.notInstalled ? "|missing" : "");
}
} // namespace

// A stored value is taken whole or not at all: one missing or mistyped field, such as a number as
// the name, empties the entire choice. The vst3 family also accepts clap, while au refuses it.
TEST_F (ExportInstrumentSettingsTest, aStoredValueCountsOnlyWhenItFitsTheFamily)
{
    struct Case
    {
        const char* label;
        const char* family;
        const char* stored;
        const char* expected;
    };
    // clang-format off
    const Case cases[] {
        {"vst3 pick", "vst3", R"({"format":"vst3","pluginId":"vst3:AB","name":"Synth","vendor":"Acme"})", "vst3|vst3:AB|Synth|Acme"},
        {"clap under vst3", "vst3", R"({"format":"clap","pluginId":"clap:x","name":"C","vendor":""})", "clap|clap:x|C|"},
        {"clap under au", "au", R"({"format":"clap","pluginId":"clap:x","name":"C","vendor":""})", "|||"},
        {"au pick", "au", R"({"format":"au","pluginId":"au:aumu:Bass:Acme","name":"Bass","vendor":"Acme"})", "au|au:aumu:Bass:Acme|Bass|Acme"},
        {"au under vst3", "vst3", R"({"format":"au","pluginId":"au:aumu:Bass:Acme","name":"Bass","vendor":"Acme"})", "|||"},
        {"empty plugin id", "vst3", R"({"format":"vst3","pluginId":"","name":"Synth","vendor":""})", "|||"},
        {"no vendor", "vst3", R"({"format":"vst3","pluginId":"vst3:AB","name":"Synth"})", "|||"},
        {"a number as name", "vst3", R"({"format":"vst3","pluginId":"vst3:AB","name":3,"vendor":""})", "|||"},
        {"not an object", "vst3", R"(["vst3","vst3:AB","Synth",""])", "|||"},
        {"malformed", "vst3", R"({"format":"vst3",)", "|||"},
        {"format in capitals", "vst3", R"({"format":"VST3","pluginId":"vst3:AB","name":"Synth","vendor":""})", "|||"},
    };
    // clang-format on
    AppConfig settings (store);
    for (const auto& c : cases)
    {
        // Writes the raw text under the family's key. Going through writeExportInstrumentChoice
        // would not let malformed or misfitting values reach the reader.
        settings.write (exportInstrumentChoiceKey (c.family), c.stored);
        EXPECT_EQ (shown (readExportInstrumentChoice (settings, c.family)), c.expected) << c.label;
    }
    // This is the key of the vst3 family, which has no suffix, whereas the au key ends in _au. An
    // empty value must read as no pick.
    settings.write ("export_instrument_choice", "");
    EXPECT_EQ (shown (readExportInstrumentChoice (settings, "vst3")), "|||") << "no pick";
}

TEST_F (ExportInstrumentSettingsTest, eachFamilyKeepsItsOwnPickAndAMisfitClearsIt)
{
    AppConfig settings (store);
    // The quotes in the name show that it is escaped on writing and comes back unchanged.
    const ExportInstrumentChoice vst3 {"vst3", "vst3:AB", "Synth \"One\"", "Acme"};
    const ExportInstrumentChoice au {"au", "au:aumu:Bass:Acme", "Bass", "Acme"};
    writeExportInstrumentChoice (settings, vst3, "vst3");
    writeExportInstrumentChoice (settings, au, "au");
    // Both are read after both were written, so a shared key would show up as the second pick
    // replacing the first.
    EXPECT_EQ (shown (readExportInstrumentChoice (settings, "vst3")), shown (vst3));
    EXPECT_EQ (shown (readExportInstrumentChoice (settings, "au")), shown (au));
    // The second argument asks for a single line, and the exact text also fixes the order of the
    // properties.
    EXPECT_EQ (juce::JSON::toString (exportInstrumentChoiceJson (vst3), true),
               R"({"format": "vst3", "pluginId": "vst3:AB", "name": "Synth \"One\"", "vendor": "Acme"})");

    // The au setting holds a valid pick at this point. A choice that does not fit must remove it,
    // not leave the older pick standing.
    writeExportInstrumentChoice (settings, vst3, "au");
    EXPECT_EQ (settings.read ("export_instrument_choice_au"), "") << "a vst3 pick clears the au setting";
    writeExportInstrumentChoice (settings, {}, "vst3");
    EXPECT_EQ (settings.read ("export_instrument_choice"), "") << "the empty choice clears";
}

TEST (ExportInstrumentChoices, aMissingPluginKeepsOnlyItsName)
{
    ExportInstrumentChoice choice {"vst3", "vst3:AB", "Synth", "Acme"};
    choice.presetLabel = "Lead (Song)";
    EXPECT_EQ (keepChoiceIfInstalled (choice, true).presetLabel, "Lead (Song)");
    // Format, identifier and vendor are emptied along with the preset label, so nothing is left
    // that could load the plugin. The name remains for display, together with the mark that it is
    // missing.
    const auto missing = keepChoiceIfInstalled (choice, false);
    EXPECT_EQ (shown (missing), "||Synth||missing");
    EXPECT_TRUE (missing.presetLabel.empty());
}

TEST (ExportInstrumentState, isHandedOutOnlyForItsOwnPlugin)
{
    TempFolder temp;
    const auto file = exportInstrumentStateFile (temp.folder);
    // The name ends in vstpreset for CLAP states too, so the form has to be judged from the
    // content and the plugin id, not from the extension.
    EXPECT_EQ (file.getFileName(), "export_instrument_state.vstpreset");
    const auto lowerId = juce::String (vst3Id).toLowerCase().toStdString();
    auto damaged = vstPreset (vst3Id);
    // One byte less leaves the head and the class id intact, so the refusal has to come from
    // checking the rest of the preset.
    damaged.pop_back();
    struct Case
    {
        const char* label;
        std::vector<std::uint8_t> content;
        // For VST3 the case of the prefix and of the id is ignored, while a CLAP prefix in
        // capitals is refused.
        std::string pluginId;
        bool given;
    };
    // clang-format off
    const Case cases[] {
        {"its vstpreset", vstPreset (vst3Id), "vst3:" + vst3Id, true},
        {"prefix in capitals, id in lower case", vstPreset (vst3Id), "VST3:" + lowerId, true},
        {"another class", vstPreset (otherVst3Id), "vst3:" + vst3Id, false},
        {"31 digits", vstPreset (vst3Id), "vst3:" + vst3Id.substr (1), false},
        {"clap preset for a vst3 id", clapPreset (clapId), "vst3:" + vst3Id, false},
        {"its clap preset", clapPreset (clapId), "clap:" + clapId, true},
        {"clap head without state", clapHeadOnly (clapId), "clap:" + clapId, false},
        {"another clap id", clapPreset (clapId), "clap:" + clapId + "x", false},
        {"clap prefix in capitals", clapPreset (clapId), "CLAP:" + clapId, false},
        {"vstpreset for a clap id", vstPreset (vst3Id), "clap:" + clapId, false},
        {"a damaged vstpreset", damaged, "vst3:" + vst3Id, false},
        {"an empty file", {}, "clap:" + clapId, false},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // Replaces the content for each row, so no row sees the state of the one before.
        ASSERT_TRUE (file.replaceWithData (c.content.data(), c.content.size())) << c.label;
        // The state comes back complete or the result is empty; the reason for a refusal is not
        // reported.
        EXPECT_EQ (loadExportInstrumentState (file, c.pluginId), c.given ? c.content : std::vector<std::uint8_t>())
            << c.label;
    }
    // A valid head before a hole that takes the file past one plugin's state limit.
    const auto head = clapPreset (clapId);
    ASSERT_TRUE (file.replaceWithData (head.data(), head.size()));
    {
        // Opening an existing file this way keeps its content, so the valid head stays in front.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        // Moving to the limit and writing one byte there makes the file one byte too long without
        // writing the bytes between. The block around the stream closes it before the size is
        // read.
        ASSERT_TRUE (out.setPosition ((juce::int64) exportInstrumentStateLimit));
        out.writeByte (1);
    }
    // Makes sure the file really grew past the limit; otherwise the next check would not be
    // testing the size.
    ASSERT_GT ((std::size_t) file.getSize(), exportInstrumentStateLimit);
    EXPECT_TRUE (loadExportInstrumentState (file, "clap:" + clapId).empty()) << "over the limit";

    file.deleteFile();
    // A missing file gives the same empty result as a refused one.
    EXPECT_TRUE (loadExportInstrumentState (file, "vst3:" + vst3Id).empty()) << "no file";
}
