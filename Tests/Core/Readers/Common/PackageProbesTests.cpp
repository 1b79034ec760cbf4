// Project packages: what is one, which file of a Logic or LUNA package carries
// the project, and the time and size that decide a re-read.

#include "Core/Readers/Common/PackageProbes.h"

#include "Core/Update/Scan/UpdateFixtures.h"
#include "Support/Fifos.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

namespace
{
/** A binary property list whose top object is a dictionary of texts and integers. */
std::string binaryPlist (const std::vector<std::pair<std::string, std::variant<std::string, std::int64_t>>>& entries)
{
    // Objects are numbered by their place in this list: the dictionary is 0, then come all keys,
    // then all values. Two entries give the dictionary bytes D2 01 02 03 04, the keys being
    // objects 1 and 2 and the values 3 and 4. The count shares a byte with the marker, so at most
    // 14 entries fit.
    std::vector<std::string> objects;
    std::string dictionary (1, (char) (0xD0 | entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        dictionary += (char) (1 + i);
    for (size_t i = 0; i < entries.size(); ++i)
        dictionary += (char) (1 + entries.size() + i);
    objects.push_back (dictionary);

    // Fifteen characters and more take their length from an integer object after the marker.
    const auto text = [] (const std::string& value)
    {
        if (value.size() < 15)
            return std::string (1, (char) (0x50 | value.size())) + value;
        // The byte 10 marks a one-byte integer, which limits a text to 255 characters. "Logic Pro
        // X 10.7.4" has 18 and starts with 5F 10 12; "ActiveVariant" has 13 and needs only 5D.
        return std::string ("\x5F\x10", 2) + (char) value.size() + value;
    };
    for (const auto& entry : entries)
        objects.push_back (text (entry.first));
    for (const auto& entry : entries)
    {
        if (const auto* value = std::get_if<std::string> (&entry.second))
        {
            objects.push_back (text (*value));
            continue;
        }
        // As an unsigned number, -1 becomes eight FF bytes, which a reader takes back as -1.
        const auto number = (std::uint64_t) std::get<std::int64_t> (entry.second);
        // The marker 13 stands for an integer of 2 to the power of 3, so eight bytes, the highest
        // first.
        std::string encoded (1, (char) 0x13);
        for (int shift = 56; shift >= 0; shift -= 8)
            encoded += (char) ((number >> shift) & 0xFF);
        objects.push_back (encoded);
    }

    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const auto& object : objects)
    {
        // Offsets count from the start of the file, so the dictionary is at 8, right behind the
        // header. A test below relies on that to change its marker.
        offsets.push_back (out.size());
        out += object;
    }
    const auto tableOffset = out.size();
    // Each offset is a single byte, so every object must start before byte 256. Keep the entries
    // few and short.
    for (const auto offset : offsets)
        out += (char) offset;

    const auto bigEndian8 = [] (std::uint64_t value)
    {
        std::string bytes;
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += (char) ((value >> shift) & 0xFF);
        return bytes;
    };
    // The trailer is 32 bytes: six zeros, the width of an offset, the width of an object number,
    // then the object count, the top object and the start of the offset table in eight bytes each.
    // A reader starts from here, so its length must be exact.
    out += std::string (6, '\0');
    out += (char) 1;
    out += (char) 1;
    out += bigEndian8 (objects.size()) + bigEndian8 (0) + bigEndian8 (tableOffset);
    return out;
}

// Writes the parts of a Logic package below a folder. It holds only the path, so a package has
// just the files a test writes, and one without an info plist is simply one where info was not
// called.
struct LogicPackage
{
    juce::File folder;

    void info (const std::string& plist) const
    {
        writeBytes (folder.getChildFile ("Resources/ProjectInformation.plist"), plist);
    }

    void alternative (const juce::String& name, const std::string& data = "data") const
    {
        writeBytes (folder.getChildFile ("Alternatives").getChildFile (name).getChildFile ("ProjectData"), data);
    }
};
} // namespace

TEST (PackageProbes, onlyFoldersWithAPackageExtensionInAnyCaseArePackages)
{
    TempFolder temp;
    temp.file ("Song.LOGICX").createDirectory();
    temp.file ("Jam.band").createDirectory();
    temp.file ("Session.Luna").createDirectory();
    temp.file ("Other.als").createDirectory();
    // The extension fits but it is a plain file. Together with Missing.logicx, which is never
    // made, it shows that the folder itself must exist.
    writeBytes (temp.file ("Plain.logicx"), "not a folder");

    EXPECT_TRUE (isProjectPackage (temp.file ("Song.LOGICX")));
    EXPECT_TRUE (isProjectPackage (temp.file ("Jam.band")));
    EXPECT_TRUE (isProjectPackage (temp.file ("Session.Luna")));
    EXPECT_FALSE (isProjectPackage (temp.file ("Other.als")));
    EXPECT_FALSE (isProjectPackage (temp.file ("Plain.logicx")));
    EXPECT_FALSE (isProjectPackage (temp.file ("Missing.logicx")));
}

TEST (PackageProbes, theActiveVariantOfTheInfoPlistNamesTheAlternative)
{
    TempFolder temp;
    const LogicPackage package { temp.file ("Song.logicx") };
    package.alternative ("000");
    package.alternative ("002", "the active one");
    package.info (binaryPlist ({ { "ActiveVariant", std::int64_t { 2 } }, { "LastSavedFrom", "Logic Pro X 10.7.4" } }));

    // Variant 2 means the folder 002, a name of three digits. 000 has project data too, so taking
    // the first one found would fail here.
    const auto info = probeLogicPackage (package.folder);
    EXPECT_EQ (info.problem, juce::String());
    EXPECT_EQ (info.projectData, package.folder.getChildFile ("Alternatives/002/ProjectData"));
    // The one text of LastSavedFrom is split before the version number, and the spaces within the
    // name stay.
    EXPECT_EQ (info.appName, "Logic Pro X");
    EXPECT_EQ (info.version, "10.7.4");
    EXPECT_FALSE (info.legacyLayout);
    EXPECT_FALSE (info.infoNotRead);
}

TEST (PackageProbes, anActiveVariantOutOfRangeOrNotANumberLeavesTheAlternativeUnclear)
{
    // 1000 does not fit a name of three digits, -1 is below the range, and "2" has the right digit
    // but is a text.
    const std::vector<std::variant<std::string, std::int64_t>> values { std::int64_t { 1000 }, std::int64_t { -1 },
                                                                        std::string ("2") };
    for (const auto& value : values)
    {
        TempFolder temp;
        const LogicPackage package { temp.file ("Song.logicx") };
        package.alternative ("002");
        package.info (binaryPlist ({ { "ActiveVariant", value } }));

        const auto info = probeLogicPackage (package.folder);
        // 002 is the only alternative and has project data, yet it is not taken: a plist with an
        // unusable variant is no reason to guess.
        EXPECT_EQ (info.problem, "unclear which alternative is active");
        const auto facts = probeProjectPackage (package.folder);
        EXPECT_EQ (facts.problem, "unclear which alternative is active");
        // A package with this problem has no data file to measure, so time and size stay zero.
        EXPECT_EQ (facts.modifiedMs, 0);
        EXPECT_EQ (facts.sizeBytes, 0);
    }
}

TEST (PackageProbes, withoutAnInfoPlistTheOneAlternativeWithProjectDataIsUsedAndTwoAreUnclear)
{
    TempFolder temp;
    const LogicPackage one { temp.file ("One.logicx") };
    one.alternative ("000");
    // A folder without ProjectData is no candidate, so 000 is still the only one.
    temp.file ("One.logicx/Alternatives/001").createDirectory();
    EXPECT_EQ (probeLogicPackage (one.folder).projectData, one.folder.getChildFile ("Alternatives/000/ProjectData"));

    const LogicPackage two { temp.file ("Two.band") };
    two.alternative ("000");
    two.alternative ("Other");
    const auto info = probeLogicPackage (two.folder);
    EXPECT_EQ (info.problem, "unclear which alternative is active");
    // No plist names the program here, so the name comes from the extension .band.
    EXPECT_EQ (info.appName, "GarageBand");
}

TEST (PackageProbes, theOldTopLevelProjectDataCountsOnlyWithoutAnAlternativesFolder)
{
    TempFolder temp;
    const LogicPackage legacy { temp.file ("Old.logicx") };
    writeBytes (legacy.folder.getChildFile ("projectData"), "old layout");
    const auto info = probeLogicPackage (legacy.folder);
    EXPECT_EQ (info.problem, juce::String());
    EXPECT_TRUE (info.legacyLayout);
    EXPECT_EQ (info.projectData, legacy.folder.getChildFile ("projectData"));

    // Even an empty Alternatives folder rules out the old layout: the package that was fine a
    // moment ago now lacks its data.
    legacy.folder.getChildFile ("Alternatives").createDirectory();
    EXPECT_EQ (probeLogicPackage (legacy.folder).problem, "ProjectData is missing");
}

TEST (PackageProbes, anXmlInfoPlistIsNotReadAndABrokenOneIsTheProblem)
{
    TempFolder temp;
    const LogicPackage xml { temp.file ("Xml.logicx") };
    xml.alternative ("000");
    // The text does not start with the binary marker, so it is passed over without a problem and
    // the only alternative is used. The program name is then the general one, not the "Logic 9"
    // written inside.
    xml.info ("<?xml version=\"1.0\"?><plist><dict><key>LastSavedFrom</key><string>Logic 9</string></dict></plist>");
    const auto info = probeLogicPackage (xml.folder);
    EXPECT_EQ (info.problem, juce::String());
    EXPECT_TRUE (info.infoNotRead);
    EXPECT_EQ (info.appName, "Logic Pro");

    const LogicPackage broken { temp.file ("Broken.logicx") };
    broken.alternative ("000");
    auto cut = binaryPlist ({ { "ActiveVariant", std::int64_t { 0 } } });
    // Five bytes less leave the trailer incomplete. Unlike XML, a damaged binary list makes the
    // whole package a problem, even though its single alternative would be clear.
    cut.resize (cut.size() - 5);
    broken.info (cut);
    EXPECT_TRUE (probeLogicPackage (broken.folder).problem.startsWith ("property list: "));

    const LogicPackage notDictionary { temp.file ("Array.logicx") };
    notDictionary.alternative ("000");
    auto array = binaryPlist ({});
    // Byte 8 is the marker of the empty dictionary, D0. A0 makes it an empty array while offsets
    // and trailer stay valid, so only the type of the top object is wrong.
    array[8] = (char) 0xA0;
    notDictionary.info (array);
    EXPECT_EQ (probeLogicPackage (notDictionary.folder).problem, "property list: top object is not a dictionary");
}

// A description matches when its uid is the name of a database without the extension. One match
// decides, several are an error, and without a match a database is taken only if it is alone.
TEST (PackageProbes, aLunaPackageChoosesItsDatabaseByTheDescriptionFiles)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> files;
        juce::String chosen;
        juce::String problem;
        bool onlyDatabase;
    };
    // In the first case a.json picks a.db out of two. In the third its uid names b, which is not
    // there, so a.db is taken as the only database, and onlyDatabase tells that apart from a
    // match.
    const std::vector<Case> cases {
        { { { "a.db", "" }, { "a.json", R"({"uid":"a"})" }, { "b.db", "" } }, "a.db", "", false },
        { { { "a.db", "" }, { "b.db", "" } }, "", "LUNA database is ambiguous", false },
        { { { "a.db", "" }, { "a.json", R"({"uid":"b"})" } }, "a.db", "", true },
        { { { "notes.txt", "" } }, "", "LUNA database is missing", false },
        { { { "a.db", "" }, { "a.json", R"({"uid":"a"})" }, { "b.db", "" }, { "b.json", R"({"uid":"b"})" } },
          "",
          "LUNA package has multiple matching databases",
          false },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const auto package = temp.file ("Session.luna");
        package.createDirectory();
        for (const auto& [name, content] : c.files)
            writeBytes (package.getChildFile (name), content);

        const auto info = probeLunaPackage (package);
        EXPECT_EQ (info.problem, c.problem);
        EXPECT_EQ (info.onlyDatabase, c.onlyDatabase);
        // The cases with a problem name no database, so nothing is expected of that field.
        if (c.chosen.isNotEmpty())
        {
            EXPECT_EQ (info.database, package.getChildFile (c.chosen));
        }
    }
}

// Sizes are added up and the later time counts. The LUNA companion is the newer file and the Logic
// plist the older one, so both orders are checked.
TEST (PackageProbes, theFactsOfAPackageAreThoseOfItsDataFileAndItsCompanion)
{
    TempFolder temp;
    const auto luna = temp.file ("Session.luna");
    writeBytes (luna.getChildFile ("s.db"), std::string (100, 'd'));
    // Set after the write, as writing would move the time to now.
    luna.getChildFile ("s.db").setLastModificationTime (juce::Time (1'600'000'000'000));
    auto facts = probeProjectPackage (luna);
    EXPECT_EQ (facts.sizeBytes, 100);
    EXPECT_EQ (facts.modifiedMs, 1'600'000'000'000);

    // A change of only the write-ahead file makes the session a changed project.
    writeBytes (luna.getChildFile ("s.db-wal"), std::string (30, 'w'));
    luna.getChildFile ("s.db-wal").setLastModificationTime (juce::Time (1'700'000'000'000));
    facts = probeProjectPackage (luna);
    // 100 bytes of database and 30 of the write-ahead file, with the time of the latter.
    EXPECT_EQ (facts.sizeBytes, 130);
    EXPECT_EQ (facts.modifiedMs, 1'700'000'000'000);

    const LogicPackage logic { temp.file ("Song.logicx") };
    logic.alternative ("000", std::string (40, 'p'));
    logic.folder.getChildFile ("Alternatives/000/ProjectData").setLastModificationTime (juce::Time (1'650'000'000'000));
    const auto plist = binaryPlist ({ { "ActiveVariant", std::int64_t { 0 } } });
    logic.info (plist);
    logic.folder.getChildFile ("Resources/ProjectInformation.plist").setLastModificationTime (juce::Time (1'500'000'000'000));
    facts = probeProjectPackage (logic.folder);
    EXPECT_EQ (facts.problem, juce::String());
    // The plist's length depends on its encoding, so it is taken from the bytes written, not from
    // a fixed number.
    EXPECT_EQ (facts.sizeBytes, 40 + (juce::int64) plist.size());
    EXPECT_EQ (facts.modifiedMs, 1'650'000'000'000);

    // A project that is a single file goes through the same call and gives its own size and time.
    const auto plain = temp.file ("Beat.als");
    writeBytes (plain, "12345");
    plain.setLastModificationTime (juce::Time (1'234'567'890'000));
    facts = probeProjectPackage (plain);
    EXPECT_EQ (facts.sizeBytes, 5);
    EXPECT_EQ (facts.modifiedMs, 1'234'567'890'000);
}

// Opening a FIFO for reading blocks until something opens it for writing, which nothing does here.
// A probe that opened one would hang, so the calls run under a time limit.
TEST (PackageProbes, aFifoInsideAPackageIsNeverOpened)
{
    TempFolder temp;
    const auto logic = temp.file ("Song.logicx");
    writeBytes (logic.getChildFile ("Alternatives/000/ProjectData"), "logic data");
    const auto plist = logic.getChildFile ("Resources/ProjectInformation.plist");
    const auto luna = temp.file ("Session.luna");
    writeBytes (luna.getChildFile ("database.db"), "luna data");
    const auto description = luna.getChildFile ("database.json");
    ASSERT_TRUE (sarnik::test::makeFifo (plist));
    ASSERT_TRUE (sarnik::test::makeFifo (description));

    // Filled inside the call below and read only after it has returned in time, which the
    // assertion makes sure of.
    LogicPackageInfo logicInfo;
    LunaPackageInfo lunaInfo;
    ProjectFileFacts logicFacts, lunaFacts;
    // All four probes share the limit of five seconds, and both ways into a package are tried: the
    // one for its kind and the one for the facts.
    ASSERT_TRUE (sarnik::test::returnsWithin (5000, { plist, description }, [&] {
        logicInfo = probeLogicPackage (logic);
        lunaInfo = probeLunaPackage (luna);
        logicFacts = probeProjectPackage (logic);
        lunaFacts = probeProjectPackage (luna);
    }));

    // The plist is unreadable like a file that cannot be opened; a description
    // that is no file describes nothing, so the only database is taken.
    EXPECT_EQ (logicInfo.problem, "ProjectInformation.plist not readable");
    // The problem reaches the facts unchanged, so a scan that asks only for them sees it too.
    EXPECT_EQ (logicFacts.problem, "ProjectInformation.plist not readable");
    EXPECT_EQ (lunaInfo.problem, juce::String());
    EXPECT_EQ (lunaInfo.database, luna.getChildFile ("database.db"));
    EXPECT_TRUE (lunaInfo.onlyDatabase);
    // Only the nine bytes of "luna data" count; the FIFO adds nothing.
    EXPECT_EQ (lunaFacts.sizeBytes, 9);
}
