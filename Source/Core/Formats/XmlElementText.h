#pragma once

// A juce::XmlElement tree as text, byte for byte as the framework's writeTo
// gives it with its default format: the UTF-8 declaration, two spaces of
// indentation per level, an element's attributes wrapped onto a new line once
// a line of them passes 60 bytes, CR LF line ends, and every character outside
// the framework's short list of plain ones written as a reference. The
// framework hands each character to a virtual stream call, which for a
// document of millions of attributes costs as long as compressing it; this
// appends to one string reserved ahead.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace sarnik
{

/** The whole document text; expectedSize reserves room ahead. */
std::string xmlElementText (const juce::XmlElement& root, std::size_t expectedSize = 0);

} // namespace sarnik
