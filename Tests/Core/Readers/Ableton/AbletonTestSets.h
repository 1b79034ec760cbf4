#pragma once

// Small Live sets for the reader tests: XML text parsed into a tree, and the
// gzip file form that Live writes.

#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/XmlNode.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik::test
{

inline XmlNode parseSet (const std::string& text)
{
    auto loaded = parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front());
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

/** A whole Live set document around the LiveSet's inner text. */
inline std::string
liveSetText (const std::string& inner,
             const std::string& rootAttributes = R"(MinorVersion="11.0_433" Creator="Ableton Live 11.3")")
{
    return "<Ableton " + rootAttributes + "><LiveSet>" + inner + "</LiveSet></Ableton>";
}

inline std::string gzipBytes (const std::string& text)
{
    z_stream stream{};
    deflateInit2 (&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out (deflateBound (&stream, (uLong)text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (text.data()));
    stream.avail_in = (uInt)text.size();
    stream.next_out = reinterpret_cast<Bytef*> (out.data());
    stream.avail_out = (uInt)out.size();
    deflate (&stream, Z_FINISH);
    out.resize (stream.total_out);
    deflateEnd (&stream);
    return out;
}

/** The text of a Live 11 set of one MIDI clip of that many notes, a quarter beat each, beside
    the main track. */
inline std::string liveSetTextOfNotes (int notes)
{
    std::string events;
    for (int n = 0; n < notes; ++n)
        events += "<MidiNoteEvent Time=\"" + std::to_string (n / 4) + "." + std::to_string (25 * (n % 4))
                  + "\" Duration=\"0.25\" Velocity=\"100\" VelocityDeviation=\"0\" OffVelocity=\"64\" Probability=\"1\""
                    " IsEnabled=\"true\" NoteId=\"" + std::to_string (n + 1) + "\" />";
    const auto end = std::to_string (notes / 4 + 1);
    return liveSetText (
        R"(<Tracks><MidiTrack Id="5"><TrackGroupId Value="-1"/><Name><EffectiveName Value="Keys"/></Name>)"
        R"(<DeviceChain><MainSequencer><ClipTimeable><ArrangerAutomation><Events><MidiClip Time="0">)"
        R"(<CurrentStart Value="0"/><CurrentEnd Value=")" + end + R"("/><Disabled Value="false"/><Name Value="Riff"/>)"
        R"(<Notes><KeyTracks><KeyTrack><Notes>)" + events + R"(</Notes><MidiKey Value="60"/></KeyTrack></KeyTracks>)"
        R"(</Notes></MidiClip></Events></ArrangerAutomation></ClipTimeable></MainSequencer></DeviceChain></MidiTrack>)"
        R"(</Tracks>)"
        R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo>)"
        R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
        R"(</DeviceChain></MasterTrack>)");
}

/** That set gzipped, as Live writes it. */
inline std::string liveSetOfNotes (int notes)
{
    return gzipBytes (liveSetTextOfNotes (notes));
}

/** The value of an attribute, or "<none>" so that absence shows in messages. */
inline std::string attr (const XmlNode& node, const char* name)
{
    const auto* value = findAttribute (node, name);
    return value != nullptr ? *value : std::string ("<none>");
}

} // namespace sarnik::test
