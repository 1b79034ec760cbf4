#pragma once

// The plugins of a Cubase or Nuendo project, found by scanning the file's
// bytes for the attribute blocks that begin with "Plugin UID": class id,
// shown and original name, and for newer projects the output channel that
// holds the plugin, its role and whether it is active; with the place of each
// plugin's stored state. Offsets are file offsets.

#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Cubase/CubaseArchive.h"
#include "Core/Readers/Cubase/CubaseChannels.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct CubasePluginRecordTexts
{
    std::string guid;
    std::string name;
};

/** The channels are the file's output channels when the caller has read them already. */
std::vector<ProjectDevice> readCubasePluginDevice (const std::uint8_t* bytes, std::size_t size, bool perChannel,
                                                   std::vector<CubasePluginStateRef>* states,
                                                   const std::vector<CubaseOutputChannel>* channels = nullptr);

CubasePluginRecordTexts readPluginRecordTexts (const std::uint8_t* bytes, std::size_t size, std::uint64_t tag);

/** The text value of the attribute at the tag (tag, zero, type 00 08, length, text), or empty. */
std::string readTaggedAttributeText (const std::uint8_t* bytes, std::size_t size, std::uint64_t tag,
                                     std::string_view tagText, std::uint64_t limit);

/** Up to the first zero byte, one leading "$" dropped, letters upper case. */
std::string normaliseGuidText (std::string_view text);

bool isNonPluginClassId (std::string_view text);
bool isVstPrefixedClassId (std::string_view text);

/** "vst3:" and the normalised id when that is 32 hex digits; else empty. */
std::string vst3IdFromGuidText (std::string_view text);

CubasePluginStateRef locateCubasePluginState (const std::uint8_t* bytes, std::size_t size, std::uint64_t from,
                                              std::uint64_t to);

} // namespace sarnik
