/*
 * Checks sha256Hex against three references that do not depend on each other: published digests,
 * the sha256sum tool, and sha256HexPortable. Test inputs come from randomBytes with fixed seeds,
 * so a failing length can be repeated exactly. The lengths gather around the places where SHA-256
 * padding moves into a further block, with some long inputs to exercise many blocks in a row. The
 * comparison with the tool needs sha256sum to be startable and fails otherwise.
 */
#include "Core/Formats/ContentHash.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using sarnik::sha256Hex;

namespace
{
// The sequence of mt19937 is fixed by the C++ standard, so a size and seed name the same bytes on
// every platform. Each byte is the top eight bits of one 32-bit draw.
std::vector<std::uint8_t> randomBytes (std::size_t size, std::uint32_t seed)
{
    std::mt19937 random (seed);
    std::vector<std::uint8_t> bytes (size);
    for (auto& byte : bytes)
        byte = (std::uint8_t) (random() >> 24);
    return bytes;
}
} // namespace

TEST (ContentHash, knownDigestsOfTheAlgorithm)
{
    // A null pointer is valid input when the length is 0 and gives the digest of the empty
    // message.
    EXPECT_EQ (sha256Hex (nullptr, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ (sha256Hex (""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ (sha256Hex ("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first padding block.
    EXPECT_EQ (sha256Hex ("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    // 1000000 is exactly 15625 blocks of 64 bytes, so the padding fills a block of its own.
    const std::string millionA (1000000, 'a');
    EXPECT_EQ (sha256Hex (millionA.data(), millionA.size()),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST (ContentHash, matchesTheSystemToolAtEveryPaddingBoundary)
{
    // Padding needs one marker byte and eight length bytes. 55 + 9 = 64 still fits one block while
    // 56 needs a second; 119 and 120 are the same pair one block later.
    const std::vector<std::size_t> sizes { 0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 3 * 1024 * 1024 + 17 };

    sarnik::test::TempFolder temp;
    std::vector<std::string> ours;
    juce::StringArray command { "sha256sum" };

    for (std::size_t i = 0; i < sizes.size(); ++i)
    {
        // The seed changes with the index, so no two files share a content pattern and results
        // matched to the wrong file would show.
        const auto bytes = randomBytes (sizes[i], (std::uint32_t) (1000 + i));
        const auto file = temp.file ("bytes-" + juce::String ((int) i) + ".bin");
        // replaceWithData deletes the file for no bytes; the empty file must exist.
        ASSERT_TRUE (bytes.empty() ? file.create().wasOk() : file.replaceWithData (bytes.data(), bytes.size()));
        command.add (file.getFullPathName());

        const auto digest = sha256Hex (bytes.data(), bytes.size());
        EXPECT_EQ (digest.size(), 64u);
        EXPECT_EQ (digest.find_first_not_of ("0123456789abcdef"), std::string::npos) << digest;
        ours.push_back (digest);
    }

    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (command, juce::ChildProcess::wantStdOut)) << "sha256sum could not be started";
    // The output is read to its end before the wait, so the tool cannot stall on a full pipe.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (60000));
    ASSERT_EQ (tool.getExitCode(), 0u) << output;

    juce::StringArray lines;
    lines.addLines (output.trimEnd());
    ASSERT_EQ (lines.size(), (int) sizes.size()) << output;

    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ (ours[i], lines[(int) i].substring (0, 64).toStdString()) << "length " << sizes[i];
}

TEST (ContentHash, bothFormsHashTheSameBytes)
{
    // Zero bytes and high bytes are data like any other.
    const std::string text ("key\0\xff\x80 text", 11);
    EXPECT_EQ (sha256Hex (text), sha256Hex (text.data(), text.size()));
    EXPECT_NE (sha256Hex (text), sha256Hex (text.substr (0, 10)));
}

TEST (ContentHash, theProcessorsShaInstructionsGiveThePortableDigest)
{
    // On a processor without them both calls take the portable rounds and agree trivially.
    EXPECT_EQ (sarnik::sha256HexPortable ("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string millionA (1000000, 'a');
    EXPECT_EQ (sarnik::sha256HexPortable (millionA.data(), millionA.size()),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

    // Every tail length over one, two and several blocks, and a long run of blocks.
    const auto bytes = randomBytes (4 * 1024 * 1024 + 77, 7);
    // 301 lengths in a row meet each remainder modulo 64 at least four times.
    for (std::size_t size = 0; size <= 300; ++size)
        EXPECT_EQ (sha256Hex (bytes.data(), size), sarnik::sha256HexPortable (bytes.data(), size)) << "length " << size;
    for (const std::size_t size : { std::size_t (4096), std::size_t (65537), bytes.size() })
        EXPECT_EQ (sha256Hex (bytes.data(), size), sarnik::sha256HexPortable (bytes.data(), size)) << "length " << size;
}
