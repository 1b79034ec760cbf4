// The VST3 factory queries against hand-written factories.

#include "PluginJobs/JobTestFiles.h"

#include "Core/Plugins/Vst3VendorReader.h"
#include "PluginJobs/Vst3Queries.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace sarnik::test;

// The name completes a file name: "LowerCase" becomes FactoryLowerCase.vst3 in the test plugin
// folder. Nothing here checks that the file exists, so a case may name a module that cannot be
// loaded.
juce::File factoryModule (const char* name)
{
    return juce::File (SARNIK_TEST_PLUGINS_DIR).getChildFile (juce::String ("Factory") + name + ".vst3");
}

TEST (Vst3Factory, theClassIdIsTheFirstInstrumentElseTheFirstAudioModule)
{
    struct Case
    {
        const char* module;
        std::string classId;
        std::string vendor;
    };
    // Outside Windows the id bytes are written in their stored order.
    const std::vector<Case> cases {
        {"InstrumentSecond", "A20102030405060708090A0B0C0D0EFF", "Evil\r\nCLASSID:0123"},
        {"LowerCase", "A10102030405060708090A0B0C0D0E0F", "Plain"},
        {"NoAudio", "", "Plain"},
        {"EntryFalse", "", ""},
        {"Missing", "", ""},
    };
    for (const auto& c : cases)
    {
        const auto module = factoryModule (c.module);
        EXPECT_EQ (vst3FactoryVendor (module), c.vendor) << c.module;
        EXPECT_EQ (vst3ClassId (module), c.classId) << c.module;
        // NoAudio loads and names its vendor yet has no class id, so an empty id does not mean
        // that the load failed. The std::string around each literal makes this a comparison of
        // text and not of pointers.
        EXPECT_EQ (loadVst3Factory (module) != nullptr, c.module != std::string ("EntryFalse") && c.module != std::string ("Missing"))
            << c.module;
    }
}

TEST (Vst3Factory, aBundleFolderLoadsItsLinuxModule)
{
    TempFolder temp;
    const auto bundle = temp.file ("Fake.vst3");
    ASSERT_TRUE (bundle.getChildFile ("Contents/x86_64-linux").createDirectory());
    // The receiver is the link's target and the argument is the link to make. The module carries
    // the bundle's own name, Fake.so in Fake.vst3.
    ASSERT_TRUE (factoryModule ("LowerCase").createSymbolicLink (bundle.getChildFile ("Contents/x86_64-linux/Fake.so"), true));
    EXPECT_EQ (vst3BundleBinary (bundle).getFullPathName(), bundle.getChildFile ("Contents/x86_64-linux/Fake.so").getFullPathName());
    EXPECT_EQ (vst3ClassId (bundle), "A10102030405060708090A0B0C0D0E0F");
    // A module elsewhere in the bundle is not looked for.
    const auto windows = temp.file ("Other.vst3");
    ASSERT_TRUE (windows.getChildFile ("Contents/x86_64-win").createDirectory());
    // This is the same module that answered above, so the empty id comes from its place in the
    // bundle.
    ASSERT_TRUE (factoryModule ("LowerCase").createSymbolicLink (windows.getChildFile ("Contents/x86_64-win/Other.vst3"), true));
    EXPECT_EQ (vst3ClassId (windows), "");
}

TEST (Vst3Factory, theVendorAnswerKeepsItsLinesWhateverTheVendorHolds)
{
    TempFolder temp;
    const auto answer = temp.file ("answer.txt");
    struct Case
    {
        const char* module;
        const char* option;
        int exitCode;
        std::string text;
    };
    // The carriage return and the line feed in the vendor each become one space, which gives the
    // two spaces in "Evil  CLASSID:0123". NoAudio has a vendor but no class id: its vendor answer
    // is a single line, while the class id option fails.
    const std::vector<Case> cases {
        // A line break in the vendor must not forge a second class id line.
        {"InstrumentSecond", "--vst3-vendor", 0,
         "VENDOR:Evil  CLASSID:0123\r\nCLASSID:A20102030405060708090A0B0C0D0EFF\r\nCATEGORIES:Fx|Instrument|Synth\r\n"},
        {"InstrumentSecond", "--vst3-class-id", 0, "A20102030405060708090A0B0C0D0EFF\r\n"},
        {"NoAudio", "--vst3-vendor", 0, "VENDOR:Plain\r\n"},
        {"NoAudio", "--vst3-class-id", 1, ""},
        {"EntryFalse", "--vst3-vendor", 1, ""},
        {"EntryFalse", "--vst3-class-id", 1, ""},
    };
    for (const auto& c : cases)
    {
        // A file left by the previous case would spoil the checks below. A missing file reads as
        // an empty string, so failing cases expect empty text and exists() tells the two apart.
        answer.deleteFile();
        EXPECT_EQ (runJob ({c.option, pathOf (factoryModule (c.module)), pathOf (answer)}).exitCode, c.exitCode)
            << c.module << " " << c.option;
        EXPECT_EQ (answer.loadFileAsString().toStdString(), c.text) << c.module << " " << c.option;
        EXPECT_EQ (answer.exists(), c.exitCode == 0);
    }
}
} // namespace
} // namespace sarnik
