// The workstation table is complete and consistent: unique keys and badges,
// opaque colours, well-formed extensions that belong to one format unless they
// are declared shared, and look-ups that find exactly its rows.

#include "Core/Model/WorkstationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace sarnik;

namespace
{
// Accepts text made of a to z, 0 to 9 and hyphens, and turns down empty text, since the loop alone
// would let it pass. "ptx" is accepted; ".ptx" and "Ptx" are not.
bool isLowerKey (std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (! ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}
} // namespace

TEST (WorkstationTable, everyRowIsCompleteAndItsKeysAndBadgesAreUnique)
{
    const auto table = workstationTable();
    // The exact row count is pinned, so adding or removing a workstation means changing this
    // number too.
    ASSERT_EQ (table.size(), 26u);

    // Declared outside the loop, so the uniqueness checks span the whole table. A format key may
    // not reappear under another workstation either.
    std::set<std::string> keys, badges, formatKeys;
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.key);
        EXPECT_TRUE (isLowerKey (row.key));
        EXPECT_TRUE (keys.insert (row.key).second) << "key twice";
        EXPECT_NE (std::string (row.displayName), "");
        EXPECT_EQ (std::string (row.badge).size(), 2u);
        EXPECT_TRUE (badges.insert (row.badge).second) << "badge twice";
        // The top byte of the colour is its alpha: 0xff102030 shifted right by 24 leaves 0xff and
        // passes, 0x80102030 leaves 0x80 and fails.
        EXPECT_EQ (row.colour >> 24, 0xffu) << "opaque";
        // Addresses are compared, not contents: the look-up has to return the table's own row, and
        // an equal copy would fail.
        EXPECT_EQ (findWorkstation (row.key), &row);

        ASSERT_FALSE (row.projectFormats().empty()) << "a workstation writes some file";
        for (const auto& format : row.projectFormats())
        {
            EXPECT_TRUE (isLowerKey (format.key)) << format.key;
            // insert gives false in second when the key was already there, which turns the
            // insertion itself into the duplicate check.
            EXPECT_TRUE (formatKeys.insert (format.key).second) << format.key << " twice";
            EXPECT_NE (std::string (format.name), "") << format.key;
            EXPECT_EQ (workstationOf (format), &row) << format.key;
        }
        // Used slots come first: nothing follows the first empty one.
        for (auto slot = row.projectFormats().size(); slot < row.formats.size(); ++slot)
            EXPECT_EQ (row.formats[slot].key, nullptr);
    }
    EXPECT_EQ (findWorkstation ("Ableton"), nullptr) << "keys are compared exactly";
    EXPECT_EQ (findWorkstation (""), nullptr);
}

TEST (WorkstationTable, extensionsAreLowerCaseAndBelongToOneFormatUnlessDeclaredShared)
{
    // Collects, for each extension, the formats that list it; the checks after the loop need the
    // complete map.
    std::map<std::string, std::vector<const ProjectFormat*>> owners;
    std::set<std::string> companions;
    for (const auto& row : workstationTable())
        for (const auto& format : row.projectFormats())
        {
            SCOPED_TRACE (format.key);
            const auto extensions = splitExtensions (format.extensions);
            EXPECT_FALSE (extensions.empty());
            // Looks at the raw list, so an empty entry between two separators is caught whatever
            // splitExtensions makes of it.
            EXPECT_EQ (std::string (format.extensions).find (";;"), std::string::npos);
            for (const auto extension : extensions)
            {
                EXPECT_TRUE (isLowerKey (extension)) << extension;
                EXPECT_TRUE (listsExtension (format.extensions, extension));
                EXPECT_TRUE (isProjectExtension (extension));
                owners[std::string (extension)].push_back (&format);
            }
            for (const auto companion : splitExtensions (format.companions))
                companions.insert (std::string (companion));
        }

    for (const auto& [extension, formats] : owners)
    {
        // Counts the formats that claim the extension without the probed flag. Several probed
        // formats may share an extension, but two plain ones would leave the choice undecided.
        int plain = 0;
        for (const auto* format : formats)
            plain += format->has (formatFlag::probed) ? 0 : 1;
        EXPECT_LE (plain, 1) << extension << ": two formats decide by the extension alone";
        // With one plain format find_if must succeed, so dereferencing its result is valid; with
        // none the look-up has to answer nullptr.
        const auto* expected = plain == 1 ? *std::find_if (formats.begin(), formats.end(), [] (const auto* f)
                                                           { return ! f->has (formatFlag::probed); })
                                          : nullptr;
        EXPECT_EQ (plainFormatOf (extension), expected) << extension;
    }
    for (const auto& companion : companions)
        EXPECT_FALSE (isProjectExtension (companion)) << companion << " is found on its own";

    // The shared extensions today, and the folder walk's set: each extension once.
    EXPECT_EQ (owners["all"].size(), 2u);
    // operator[] adds an empty entry for an extension that is missing, but the size check would
    // fail first, before the comparison with owners.size() below.
    EXPECT_EQ (owners["sng"].size(), 2u);
    const auto all = projectExtensions();
    EXPECT_EQ (all.size(), owners.size());
    EXPECT_EQ (all.size(), 61u);

    for (const auto* notOne : { "", "ALS", ".als", "als.bak", "str", "wav" })
        EXPECT_FALSE (isProjectExtension (notOne)) << notOne;
    // "al" is a prefix of "all", so this fails if the list is searched as plain text instead of
    // entry by entry.
    EXPECT_FALSE (listsExtension ("all;arr", "al"));
    EXPECT_FALSE (listsExtension ("all;arr", ""));
    EXPECT_TRUE (listsExtension ("all;arr", "arr"));
}

TEST (WorkstationTable, theSupportListNamesTheExtensionsOfTheListedFormatsWithTheirCompanions)
{
    const std::vector<std::pair<const char*, const char*>> cases {
        { "cubase", ".cpr .all .arr .sng" },
        { "c64", ".mus .str .sng .sid" },
        { "reason", ".reason .reasonfree" },
        { "logic", ".logicx .son .pat" },
        { "tracker", ".mod .stk .nst .m15 .s3m .xm .it .mtm .mt2 .med .mmd0 .mmd1 .mmd2 .mmd3 .mptm" },
        // Pro Tools 7 to 9 sessions are found, but the list names the ones of the later versions.
        { "protools", ".ptx .ptxt" },
    };
    // The result of findWorkstation is dereferenced directly, so each key in the cases has to
    // exist in the table.
    for (const auto& [key, text] : cases)
        EXPECT_EQ (listedExtensionsText (*findWorkstation (key)), text) << key;
}
