// The frame of the retro wrappers: what a parser throws ends the one import
// with a text instead of leaving the scan thread, a file that cannot be
// loaded gets the format's own text, finding counts become findings in
// code order, and 8-byte name fields become names.

#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

namespace sarnik
{
namespace
{
class ThrowingFamily : public RetroFamily
{
public:
    explicit ThrowingFamily (int kind) : RetroFamily ("c64", "check failed", false), kind (kind) {}

    ConvertedImport convert (ImportInput&) override
    {
        if (kind == 0)
            throw std::bad_alloc();
        if (kind == 1)
            throw std::runtime_error ("broken table");
        throw 42;
    }

private:
    int kind;
};

TEST (RetroFrame, whatAConversionThrowsBecomesTheErrorOfThatImport)
{
    test::TempFolder folder;
    const auto file = folder.file ("tune.sid");
    ASSERT_TRUE (file.replaceWithText ("bytes"));
    const struct
    {
        int kind;
        const char* error;
    } cases[] = {
        { 0, "SID file could not be read: not enough memory" },
        { 1, "SID file could not be read: broken table" },
        { 2, "SID file could not be read: unknown failure" },
    };
    for (const auto& c : cases)
    {
        ThrowingFamily family (c.kind);
        ScanResult result;
        result.error = "left over";
        runRetroImport (result, file, family, nullptr, nullptr, {}, nullptr, { "cannot load", "SID file could not be read: " });
        EXPECT_EQ (result.error, c.error);
        EXPECT_TRUE (result.project.tracks.empty());
        EXPECT_TRUE (result.project.path.empty());
        EXPECT_EQ (result.project.importFindings, "[]");
    }

    // A file that cannot be loaded gets the wrapper's own text.
    ThrowingFamily family (1);
    ScanResult missing;
    runRetroImport (missing, folder.file ("missing.sid"), family, nullptr, nullptr, {}, nullptr,
                    { "cannot load", "SID file could not be read: " });
    EXPECT_EQ (missing.error, "cannot load");
}

TEST (RetroFrame, findingCountsAreHandedOverInCodeOrderWithoutZeros)
{
    RetroFindingCounts counts;
    counts.add ("b_code", 2);
    counts.add ("a_code", 1);
    counts.add ("b_code", 3);
    counts.add ("c_code", 0);
    counts.set ("d_code", 0);
    counts.add ("e_code", -4);
    const auto findings = counts.findings();
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "a_code");
    EXPECT_EQ (findings[1].code, "b_code");
    EXPECT_EQ (findings[1].detail, "5");
    EXPECT_EQ (findings[1].count, 5);

    RetroNoteBudget budget (2);
    EXPECT_TRUE (budget.take());
    EXPECT_TRUE (budget.take());
    EXPECT_FALSE (budget.take());
    EXPECT_FALSE (budget.take (false));
    budget.refuse (10);
    EXPECT_TRUE (budget.exhausted());
    EXPECT_EQ (budget.droppedNotes(), 11);
}

TEST (RetroFrame, nameFieldsStopAtTheirFirstZeroAndLoseTrailingSpaces)
{
    const struct
    {
        const char* field; // 8 bytes; read no further
        const char* name;
    } cases[] = {
        { "Lead\0xyz", "Lead" },
        { "Bass    ", "Bass" },
        { "Strings1", "Strings1" },
        { " Pad  \0 ", " Pad" },
        { "\0Piano  ", "" },
        { "Caf\xE9 B ", "Caf? B" },
    };
    for (const auto& c : cases)
    {
        std::uint8_t field[9] = {};
        std::memcpy (field, c.field, 8);
        field[8] = 'X';
        EXPECT_EQ (retroFieldName (field), c.name) << c.field;
    }
}

} // namespace
} // namespace sarnik
