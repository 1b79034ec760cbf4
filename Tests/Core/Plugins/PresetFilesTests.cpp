/*
 * Checks that VST3 and CLAP preset files are written byte for byte as expected, read back equal
 * and refused when malformed. A Vst3State goes through written() into bytes and through
 * readVstPresetFile back into a state, which sameState compares. The malformed files are such
 * written bytes with single fields changed, at offsets that follow from the chunk sizes chosen in
 * the test. Refusals are also checked for leaving the caller's output as it was.
 */
#include "Core/Plugins/PresetFiles.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
using Bytes = std::vector<std::uint8_t>;
// Mixes lower and upper case on purpose: a reader or writer that changed the case would fail the
// comparison in sameState.
constexpr const char* classId = "0123456789abcdefABCDEF0123456789";

Vst3State stateOf (Bytes component, Bytes controller, bool hasController)
{
    return {classId, std::move (component), std::move (controller), hasController};
}

Bytes written (const Vst3State& state)
{
    Bytes bytes;
    // EXPECT, because the ASSERT macros return without a value and so cannot stand in a function
    // that returns one. After a refusal the caller still gets the bytes, and its own checks go on.
    EXPECT_TRUE (state.writeVstPreset (bytes));
    return bytes;
}

// The flag is compared as well, since a controller entry of size 0 and no controller entry have
// equal, empty bytes.
bool sameState (const Vst3State& a, const Vst3State& b)
{
    return a.classId == b.classId && a.componentState == b.componentState && a.controllerState == b.controllerState
           && a.hasControllerState == b.hasControllerState;
}

// Lowest byte first, unlike the big-endian fields of the VST2 files. The vector must already reach
// at + 7.
void putU64 (Bytes& bytes, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (8 * i));
}
} // namespace

TEST (PresetFiles, writtenStatesReadBackEqual)
{
    const Vst3State states[] = {
        stateOf ({}, {}, false),
        stateOf ({1, 2, 3}, {}, false),
        stateOf ({1, 2, 3}, {9, 8}, true),
        stateOf ({}, {}, true), // a controller entry of size 0
    };
    for (const auto& state : states)
    {
        const auto bytes = written (state);
        // A head of 48 bytes, the chunks, then the list: 8 bytes for its mark and count and 20 for
        // each entry. The smallest file is 48 + 8 + 20 = 76.
        EXPECT_EQ (bytes.size(), 48 + state.componentState.size() + state.controllerState.size() + 8
                                     + 20 * (state.hasControllerState ? 2u : 1u));
        Vst3State read;
        ASSERT_TRUE (readVstPresetFile (bytes.data(), bytes.size(), read));
        EXPECT_TRUE (sameState (read, state)) << "class id case is kept: " << read.classId;
    }
    EXPECT_EQ (written (stateOf ({}, {}, false)).size(), 76u) << "the smallest file";
    // Offset 40 holds where the list starts: 48 + 3 = 51.
    EXPECT_EQ (readU64LE (written (stateOf ({1, 2, 3}, {}, false)).data() + 40), 51u);
}

TEST (PresetFiles, theWriterRefusesWhatCannotBeRead)
{
    Bytes untouched {7};
    auto badId = stateOf ({1}, {}, false);
    // One digit short, the right length with a 'G' at the end, and empty.
    for (const auto* id : {"0123456789ABCDEF0123456789ABCDE", "0123456789ABCDEF0123456789ABCDEG", ""})
    {
        badId.classId = id;
        EXPECT_FALSE (badId.writeVstPreset (untouched)) << id;
    }
    EXPECT_FALSE (stateOf ({1}, {2}, false).writeVstPreset (untouched)) << "controller bytes without the flag";
    EXPECT_EQ (untouched, Bytes {7});
}

TEST (PresetFiles, malformedPresetsAreRefused)
{
    const auto two = written (stateOf ({1, 2, 3}, {9, 8}, true));
    const auto one = written (stateOf ({1, 2, 3}, {}, false));
    // An "Info" chunk after the controller: read, and written again without it.
    auto withInfo = Bytes (two.begin(), two.begin() + 53);
    // The list of two starts at 48 + 3 + 2 = 53. The four new bytes go in there and push it to 57,
    // so the offset at 40 and the count at 57 + 4 have to follow.
    withInfo.insert (withInfo.end(), {'i', 'n', 'f', 'o'});
    withInfo.insert (withInfo.end(), two.begin() + 53, two.end());
    putU64 (withInfo, 40, 57);
    withInfo[57 + 4] = 3;
    for (const char c : std::string ("Info"))
        withInfo.push_back ((std::uint8_t) c);
    // Sixteen zero bytes after the name make the entry's 20; the next two lines fill them with
    // offset 53 and size 4.
    withInfo.resize (withInfo.size() + 16);
    putU64 (withInfo, withInfo.size() - 16, 53);
    putU64 (withInfo, withInfo.size() - 8, 4);
    Vst3State read;
    ASSERT_TRUE (readVstPresetFile (withInfo.data(), withInfo.size(), read));
    EXPECT_EQ (written (read), two);

    const auto changed = [] (Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // In one the list starts at 51, its count at 55 and the first entry's offset at 51 + 8 + 4 =
    // 63. In two it starts at 53, with the count at 57 and the entry names at 61 and 81.
    const struct
    {
        const char* what;
        Bytes bytes;
    } refused[] = {
        {"version 2", changed (one, 4, 2)},
        {"\"g\" in the class id", changed (one, 10, 'g')},
        {"a blank in the class id", changed (one, 39, ' ')},
        {"list offset one short of the end", [&one] { auto b = one; putU64 (b, 40, one.size() - 1); return b; }()},
        {"trailing byte after the list", [&one] { auto b = one; b.push_back (0); return b; }()},
        {"four entries", changed (two, 57, 4)},
        {"no entries", changed (one, 55, 0)},
        {"\"Cont\" first", [&two] { auto b = two; std::copy_n ("Cont", 4, b.begin() + 61); std::copy_n ("Comp", 4, b.begin() + 81); return b; }()},
        {"\"Comp\" not at 48", changed (one, 63, 47)},
        {"bytes between one chunk and the list", [] {
             auto b = written (stateOf ({1, 2, 3}, {}, false));
             // The size is the entry's last field, so it sits in the last eight bytes. The chunk
             // then ends at 50 while the list still starts at 51.
             putU64 (b, b.size() - 8, 2); // "Comp" of 2 bytes leaves one before the list
             return b;
         }()},
        {"75 bytes", [] { auto b = written (stateOf ({}, {}, false)); b.pop_back(); return b; }()},
    };
    for (const auto& c : refused)
    {
        Vst3State state = stateOf ({5}, {}, false);
        EXPECT_FALSE (readVstPresetFile (c.bytes.data(), c.bytes.size(), state)) << c.what;
        EXPECT_EQ (state.componentState, Bytes {5}) << "left as it was: " << c.what;
    }
}

TEST (PresetFiles, clapPresets)
{
    Bytes bytes;
    ASSERT_TRUE (writeClapPreset ("a.b.c", {1, 2}, bytes));
    // The id's length is big-endian and counts no terminator. The state follows the id directly,
    // at 8 + 5 = 13, and has no size field of its own.
    EXPECT_EQ (bytes, (Bytes {'c', 'l', 'a', 'p', 0, 0, 0, 5, 'a', '.', 'b', '.', 'c', 1, 2}));
    std::string id;
    std::size_t offset = 0;
    ASSERT_TRUE (readClapPresetHeader (bytes.data(), bytes.size(), id, offset));
    EXPECT_EQ (id, "a.b.c");
    EXPECT_EQ (offset, 13u);

    auto tooLong = bytes;
    // A length of 8 would end the id at 16, past the 15 bytes there are. The next refusal offers 7
    // bytes, one fewer than the mark and the length take.
    tooLong[7] = 8;
    EXPECT_FALSE (readClapPresetHeader (tooLong.data(), tooLong.size(), id, offset));
    EXPECT_FALSE (readClapPresetHeader (bytes.data(), 7, id, offset));
    Bytes untouched {1};
    EXPECT_FALSE (writeClapPreset ("a.b.c", {}, untouched));
    EXPECT_FALSE (writeClapPreset ("", {1}, untouched));
    EXPECT_EQ (untouched, Bytes {1});
}
