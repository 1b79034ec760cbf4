#pragma once

// The element tree of a Tracktion or Waveform edit, whichever form the file
// has: XML text, or the binary value tree that begins with "EDIT" and a zero
// byte. Both give one root named "EDIT". The text is repaired before the XML
// loader reads it: "base64:" attribute names become "base64_", and numeric
// references to characters XML forbids become U+FFFD.

#include "Core/Formats/XmlLoader.h"

#include <cstddef>
#include <string>

namespace sarnik
{

/** Deepest node level of a binary edit, the root being level 1. */
constexpr int tracktionMaxBinaryDepth = 64;

/** The binary value tree as elements; on any defect no root and the one
    error "Invalid ValueTree binary data". */
XmlLoadResult readTracktionBinaryEdit (const void* bytes, std::size_t length);

/** Replaces numeric character references to code points XML does not allow
    with U+FFFD, outside comments and CDATA; a malformed reference stops the
    cleaning and leaves the rest as it is. */
void cleanCharacterReferences (std::string& text);

/** The bytes as text, the colon of attribute names that begin "base64:" after
    a white space inside a tag turned into "_". */
std::string prepareTracktionEditText (const void* bytes, std::size_t length);

/** The tree of an edit file: binary when it begins with "EDIT" and a zero
    byte, XML text otherwise; no root and no messages for no bytes. */
XmlLoadResult loadTracktionEditTree (const void* bytes, std::size_t length);

} // namespace sarnik
