#include "Core/Plugins/PluginStateCodecs.h"

#include "Core/Formats/NumberText.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace sarnik
{
namespace
{
constexpr std::size_t fxbHeader = 160;
constexpr std::size_t fxpChunkHeader = 60;
constexpr std::size_t fxpParamsHeader = 56;
constexpr std::uint32_t maxParameters = 65536;

std::uint32_t readBigEndian32 (const std::uint8_t* bytes) noexcept
{
    return (std::uint32_t) bytes[0] << 24 | (std::uint32_t) bytes[1] << 16 | (std::uint32_t) bytes[2] << 8 | bytes[3];
}

bool hasTag (const std::uint8_t* bytes, const char* tag) noexcept
{
    return std::memcmp (bytes, tag, 4) == 0;
}

void appendTag (std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

/** The class id's four big-endian words. */
std::array<std::uint32_t, 4> wordsOf (const std::uint8_t* bytes) noexcept
{
    return {readBigEndian32 (bytes), readBigEndian32 (bytes + 4), readBigEndian32 (bytes + 8), readBigEndian32 (bytes + 12)};
}

bool matchesBothHashes (const std::array<std::uint8_t, 16>& id, std::uint32_t uniqueId, std::uint32_t uid)
{
    if (classIdWordHash (id.data()) != uniqueId)
        return false;
    if (classIdByteHash (id.data()) == uid)
        return true;
    const std::array<std::uint8_t, 16> guidOrder {id[3], id[2], id[1], id[0], id[5], id[4], id[7], id[6],
                                                  id[8], id[9], id[10], id[11], id[12], id[13], id[14], id[15]};
    return classIdByteHash (guidOrder.data()) == uid;
}

/** Adds the candidate to the accepted ones unless it is there already; stops at two. */
void accept (std::vector<std::array<std::uint8_t, 16>>& accepted, const std::array<std::uint8_t, 16>& id)
{
    for (const auto& known : accepted)
        if (known == id)
            return;
    accepted.push_back (id);
}

/** Ids "VST" + four characters + the first nine bytes of the lower-cased name. */
void searchVst2Replacements (std::string_view name, std::uint32_t uniqueId, std::uint32_t uid,
                             std::vector<std::array<std::uint8_t, 16>>& accepted)
{
    std::array<std::uint8_t, 16> id {};
    id[0] = 'V';
    id[1] = 'S';
    id[2] = 'T';
    for (std::size_t i = 0; i < 9 && i < name.size(); ++i)
    {
        const auto c = (std::uint8_t) name[i];
        id[7 + i] = c >= 'A' && c <= 'Z' ? (std::uint8_t) (c - 'A' + 'a') : c;
    }
    const auto fixedHash = classIdWordHash (id.data());
    // (byte 5, byte 6) by their joint share of the hash; then each (byte 3, byte 4)
    // looks up the share still missing.
    std::unordered_multimap<std::uint32_t, std::uint16_t> lowPairs;
    lowPairs.reserve (95 * 95);
    for (std::uint32_t b5 = 32; b5 <= 126; ++b5)
        for (std::uint32_t b6 = 32; b6 <= 126; ++b6)
            lowPairs.emplace (b5 * 961u * 65536u + b6 * 961u * 256u, (std::uint16_t) (b5 << 8 | b6));
    for (std::uint32_t b3 = 32; b3 <= 126; ++b3)
        for (std::uint32_t b4 = 32; b4 <= 126; ++b4)
        {
            const std::uint32_t missing = uniqueId - fixedHash - b3 * 29791u - b4 * 961u * 16777216u;
            const auto [from, to] = lowPairs.equal_range (missing);
            for (auto pair = from; pair != to; ++pair)
            {
                auto candidate = id;
                candidate[3] = (std::uint8_t) b3;
                candidate[4] = (std::uint8_t) b4;
                candidate[5] = (std::uint8_t) (pair->second >> 8);
                candidate[6] = (std::uint8_t) (pair->second & 0xFF);
                if (matchesBothHashes (candidate, uniqueId, uid))
                    accept (accepted, candidate);
            }
        }
}

/** Ids that JUCE's VST3 wrapper derives from a manufacturer and a plugin code. */
void searchWrapperIds (std::uint32_t uniqueId, std::uint32_t uid, std::vector<std::array<std::uint8_t, 16>>& accepted)
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr int letters = 62;
    std::array<std::uint8_t, 16> id {0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB};
    const auto baseHash = classIdWordHash (id.data());
    for (int a = 0; a < letters; ++a)
        for (int b = 0; b < letters; ++b)
            for (int c = 0; c < letters; ++c)
                for (int d = 0; d < letters; ++d)
                {
                    const std::uint32_t word2 = (std::uint32_t) (std::uint8_t) alphabet[a] << 24
                                                | (std::uint32_t) (std::uint8_t) alphabet[b] << 16
                                                | (std::uint32_t) (std::uint8_t) alphabet[c] << 8
                                                | (std::uint32_t) (std::uint8_t) alphabet[d];
                    const std::uint32_t last = uniqueId - baseHash - 31u * word2;
                    bool printable = true;
                    for (int shift = 0; shift < 32; shift += 8)
                    {
                        const auto byte = (last >> shift) & 0xFF;
                        printable = printable && byte >= 32 && byte <= 126;
                    }
                    if (! printable)
                        continue;
                    auto candidate = id;
                    for (int i = 0; i < 4; ++i)
                    {
                        candidate[8 + i] = (std::uint8_t) (word2 >> (24 - 8 * i));
                        candidate[12 + i] = (std::uint8_t) (last >> (24 - 8 * i));
                    }
                    if (matchesBothHashes (candidate, uniqueId, uid))
                        accept (accepted, candidate);
                }
}
} // namespace

void appendBigEndian32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back ((std::uint8_t) (value >> 24));
    out.push_back ((std::uint8_t) (value >> 16));
    out.push_back ((std::uint8_t) (value >> 8));
    out.push_back ((std::uint8_t) value);
}

bool readFxChunk (const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& chunk)
{
    if (bytes == nullptr || length < 28 || ! hasTag (bytes, "CcnK") || (std::uint64_t) readBigEndian32 (bytes + 4) + 8 != length)
        return false;
    std::size_t header = 0;
    if (hasTag (bytes + 8, "FBCh"))
        header = fxbHeader;
    else if (hasTag (bytes + 8, "FPCh"))
        header = fxpChunkHeader;
    else
        return false;
    if (length < header)
        return false;
    const auto size = readBigEndian32 (bytes + header - 4);
    if (size == 0 || size != length - header)
        return false;
    chunk.assign (bytes + header, bytes + length);
    return true;
}

std::uint32_t fxbCurrentProgram (const std::uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length < fxbHeader || ! hasTag (bytes, "CcnK") || ! hasTag (bytes + 8, "FBCh")
        || readBigEndian32 (bytes + 12) != 2)
        return 0;
    return readBigEndian32 (bytes + 28);
}

bool isFxProgramWithParams (const std::uint8_t* bytes, std::size_t length, std::uint32_t vst2Id)
{
    if (bytes == nullptr || length < fxpParamsHeader || ! hasTag (bytes, "CcnK") || ! hasTag (bytes + 8, "FxCk"))
        return false;
    if ((std::uint64_t) readBigEndian32 (bytes + 4) + 8 != length || readBigEndian32 (bytes + 12) != 1
        || readBigEndian32 (bytes + 16) != vst2Id)
        return false;
    const auto count = readBigEndian32 (bytes + 24);
    return count >= 1 && count <= maxParameters && length == fxpParamsHeader + 4 * (std::size_t) count;
}

bool writeFxbChunk (std::uint32_t vst2Id, std::uint32_t pluginVersion, std::uint32_t currentProgram,
                    const std::vector<std::uint8_t>& chunk, std::vector<std::uint8_t>& out)
{
    if (chunk.empty() || chunk.size() > 4294967143u)
        return false;
    std::vector<std::uint8_t> bank;
    bank.reserve (fxbHeader + chunk.size());
    appendTag (bank, "CcnK");
    appendBigEndian32 (bank, (std::uint32_t) (chunk.size() + 152));
    appendTag (bank, "FBCh");
    appendBigEndian32 (bank, 2);
    appendBigEndian32 (bank, vst2Id);
    appendBigEndian32 (bank, pluginVersion);
    appendBigEndian32 (bank, 1);
    appendBigEndian32 (bank, currentProgram);
    bank.resize (156, 0);
    appendBigEndian32 (bank, (std::uint32_t) chunk.size());
    bank.insert (bank.end(), chunk.begin(), chunk.end());
    out = std::move (bank);
    return true;
}

bool writeFxpParams (std::uint32_t vst2Id, std::uint32_t pluginVersion, std::string_view programName,
                     const std::vector<std::uint32_t>& parameters, std::vector<std::uint8_t>& out)
{
    if (parameters.empty() || parameters.size() > maxParameters)
        return false;
    const auto count = (std::uint32_t) parameters.size();
    std::vector<std::uint8_t> program;
    program.reserve (fxpParamsHeader + 4 * parameters.size());
    appendTag (program, "CcnK");
    appendBigEndian32 (program, 48 + 4 * count);
    appendTag (program, "FxCk");
    appendBigEndian32 (program, 1);
    appendBigEndian32 (program, vst2Id);
    appendBigEndian32 (program, pluginVersion);
    appendBigEndian32 (program, count);
    for (std::size_t i = 0; i < 28; ++i)
        program.push_back (i < 27 && i < programName.size() ? (std::uint8_t) programName[i] : 0);
    for (const auto word : parameters)
        appendBigEndian32 (program, word);
    out = std::move (program);
    return true;
}

std::string hexText16 (const std::uint8_t* bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve (32);
    for (int i = 0; i < 16; ++i)
    {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

bool parseHex32 (std::string_view text, std::uint32_t& value)
{
    if (text.empty() || text.size() > 8)
        return false;
    std::uint32_t parsed = 0;
    for (const char c : text)
    {
        const int digit = hexDigitValue (c);
        if (digit < 0)
            return false;
        parsed = parsed * 16 + (std::uint32_t) digit;
    }
    value = parsed;
    return true;
}

std::uint32_t classIdWordHash (const std::uint8_t* bytes)
{
    std::uint32_t hash = 0;
    for (const auto word : wordsOf (bytes))
        hash = hash * 31u + word;
    return hash;
}

std::uint32_t classIdByteHash (const std::uint8_t* bytes)
{
    std::uint32_t hash = 0;
    for (int i = 0; i < 16; ++i)
        hash = hash * 31u + (std::uint32_t) (std::int32_t) (std::int8_t) bytes[i];
    return hash;
}

ClassIdSearchResult recoverVst3ClassId (std::string_view uid, std::string_view uniqueId, std::string_view pluginName)
{
    ClassIdSearchResult result;
    std::uint32_t wordHash = 0;
    std::uint32_t byteHash = 0;
    if (! parseHex32 (uniqueId, wordHash) || ! parseHex32 (uid, byteHash) || wordHash == 0)
        return result;
    std::vector<std::array<std::uint8_t, 16>> accepted;
    searchVst2Replacements (pluginName, wordHash, byteHash, accepted);
    searchWrapperIds (wordHash, byteHash, accepted);
    if (accepted.size() == 1)
    {
        result.classId = hexText16 (accepted.front().data());
        result.found = true;
    }
    return result;
}

} // namespace sarnik
