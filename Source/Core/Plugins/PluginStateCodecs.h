#pragma once

// Small codecs for plugin states and identities that the project writers and
// the plugin-state transfer share: the VST2 preset forms (banks and programs,
// with an opaque chunk or with parameters, all numbers big-endian), hex texts,
// and the recovery of a VST3 class id from the two 32-bit hashes that some
// hosts store in its place. All pure; no offset is read before it is tested.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct ClassIdSearchResult
{
    /** 32 upper-case hex digits when found. */
    std::string classId;
    bool found = false;
};

/** The chunk of an "FBCh" bank or an "FPCh" program; false for any other form. */
bool readFxChunk (const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& chunk);

/** The current program of an "FBCh" bank of version 2; 0 for anything else. */
std::uint32_t fxbCurrentProgram (const std::uint8_t* bytes, std::size_t length);

/** True when the bytes are a whole "FxCk" program (version 1, 1 to 65536 parameters) of that plugin. */
bool isFxProgramWithParams (const std::uint8_t* bytes, std::size_t length, std::uint32_t vst2Id);

/** An "FBCh" bank of one program around the chunk; false (out untouched) for an empty
    chunk or one too long for the 32-bit size. */
bool writeFxbChunk (std::uint32_t vst2Id, std::uint32_t pluginVersion, std::uint32_t currentProgram,
                    const std::vector<std::uint8_t>& chunk, std::vector<std::uint8_t>& out);

/** An "FxCk" program; the name keeps at most 27 bytes. False (out untouched) for no
    parameters or more than 65536. */
bool writeFxpParams (std::uint32_t vst2Id, std::uint32_t pluginVersion, std::string_view programName,
                     const std::vector<std::uint32_t>& parameters, std::vector<std::uint8_t>& out);

/** Appends the value's four bytes, most significant first. */
void appendBigEndian32 (std::vector<std::uint8_t>& out, std::uint32_t value);

/** The 16 bytes as 32 upper-case hex digits, high nibble first. */
std::string hexText16 (const std::uint8_t* bytes);

/** 1 to 8 hex digits of either case. */
bool parseHex32 (std::string_view text, std::uint32_t& value);

/** The word hash of a class id: its four big-endian words folded as h * 31 + word. */
std::uint32_t classIdWordHash (const std::uint8_t* bytes);

/** The byte hash of a class id: its bytes, signed, folded as h * 31 + byte. */
std::uint32_t classIdByteHash (const std::uint8_t* bytes);

/** The one class id whose word hash is the "uniqueId" and whose byte hash (plain or in
    GUID order) is the "uid", among the VST3 ids that replace a VST2 plugin of that name
    and the ids that JUCE's wrapper derives from four-character codes. Not found when
    either text is no hex number, "uniqueId" is 0, or not exactly one id fits. */
ClassIdSearchResult recoverVst3ClassId (std::string_view uid, std::string_view uniqueId, std::string_view pluginName);

} // namespace sarnik
