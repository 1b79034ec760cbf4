#pragma once

// Marker names of Logic arrangements: a text object holds plain ASCII or a
// small one-run RTF document. Only that one RTF shape is read; anything else
// gives no name.

#include "Core/Readers/Logic/LogicBlocks.h"

#include <optional>
#include <string>

namespace sarnik
{

/** The text of a text object's payload as UTF-8, or none. */
std::optional<std::string> logicTextObjectText (const LogicBytes& payload);

/** The text after the first colour switch of a one-run RTF document; none
    when the document holds anything else. */
std::optional<std::string> rtfToPlainText (const std::uint8_t* bytes, std::size_t size);

} // namespace sarnik
