/*
 * Finds the song bytes in the archive by plain text search instead of parsing the XML. Each data
 * element is decoded in turn, and the first one that is long enough and starts with the four
 * expected bytes is copied out.
 */
#include "Core/Readers/Logic/LogicKeyedArchive.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

LogicKeyedSong readNsKeyedProjectData (std::string_view text)
{
    LogicKeyedSong result;
    if (text.find ("<string>NSKeyedArchiver</string>") == std::string_view::npos)
    {
        result.error = "projectData: not an NSKeyedArchiver";
        return result;
    }
    for (auto at = text.find ("<data>"); at != std::string_view::npos; at = text.find ("<data>", at))
    {
        at += 6;
        const auto end = text.find ("</data>", at);
        if (end == std::string_view::npos)
            break;
        juce::String encoded;
        // Property lists break Base64 over indented lines, so the whitespace is dropped to give
        // the decoder one unbroken run.
        for (auto i = at; i < end; ++i)
            if (! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (unsigned char) text[i]))
                encoded += (juce::juce_wchar) (unsigned char) text[i];
        juce::MemoryOutputStream decoded;
        if (juce::Base64::convertFromBase64 (decoded, encoded) && decoded.getDataSize() >= logicFileHeaderSize)
        {
            const auto* bytes = static_cast<const std::uint8_t*> (decoded.getData());
            if (bytes[0] == 0x23 && bytes[1] == 0x47 && bytes[2] == 0xC0 && bytes[3] == 0xAB)
            {
                result.song.assign (bytes, bytes + decoded.getDataSize());
                return result;
            }
        }
        // A value that doesn't decode or match is no error; the search goes on from its closing
        // tag.
        at = end;
    }
    result.error = "projectData: song block is missing";
    return result;
}

} // namespace sarnik
