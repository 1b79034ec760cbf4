/*
 * Passes one AbletonConversion through the section converters: the set reader starts it, the MIDI,
 * session and audio sections add to its document, and the instruments work on the conversion as a
 * whole. An error text from a section after the reader discards what was gathered, findings
 * included, and returns a conversion holding only the message. Sorting and the optional making of
 * tempo points wait until the sections are done.
 */
#include "Core/Readers/Ableton/AbletonConversion.h"

#include "Core/Readers/Ableton/AbletonArrangementMidi.h"
#include "Core/Readers/Ableton/AbletonAudioTracks.h"
#include "Core/Readers/Ableton/AbletonDevices.h"
#include "Core/Readers/Ableton/AbletonInstruments.h"
#include "Core/Readers/Ableton/AbletonLiveSetReader.h"
#include "Core/Readers/Ableton/AbletonScale.h"
#include "Core/Readers/Ableton/AbletonSessionMidi.h"
#include "Core/Readers/Ableton/AbletonTempo.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// An unknown name gives the size of the list, one past the last place: "Transport" gives 1, a name
// not listed gives 5.
std::size_t schemaPlace (const std::string& name)
{
    const auto& order = schemaOrder();
    return (std::size_t) (std::find (order.begin(), order.end(), name) - order.begin());
}
} // namespace

const std::vector<std::string>& schemaOrder()
{
    static const std::vector<std::string> order{"Application", "Transport", "Structure", "Arrangement", "Scenes"};
    return order;
}

std::string sortProjectChildren (std::vector<XmlNode>& children)
{
    // Every name is checked before the sort starts, so an error leaves the list untouched and the
    // comparison below only meets known places.
    for (const auto& child : children)
        if (schemaPlace (child.name) == schemaOrder().size())
            return "project element " + child.name + " has no place in schema order";
    std::stable_sort (children.begin(), children.end(),
                      [] (const XmlNode& a, const XmlNode& b) { return schemaPlace (a.name) < schemaPlace (b.name); });
    return {};
}

namespace
{
AbletonConversion convert (const XmlNode& root, std::string_view setPath, bool takeTempoEvents)
{
    std::vector<AbletonTempoEvent> tempoEvents;
    // Without a list to fill, tempoEvents stays empty and the tempo step at the end does nothing.
    auto conversion = AbletonLiveSetReader (root, takeTempoEvents ? &tempoEvents : nullptr);
    if (!conversion.message.empty())
        return conversion;

    conversion.key = readAbletonScale (root, conversion.findings);

    // An empty message is taken to mean that the document is set; this section and the following
    // ones dereference it without a test of their own.
    if (auto error = convertAbletonMidiTracks (root, *conversion.document, conversion.findings); !error.empty())
        return abletonFailure (std::move (error));
    if (auto error = convertAbletonSessionMidi (root, *conversion.document, conversion.findings); !error.empty())
        return abletonFailure (std::move (error));

    if (auto error = convertAbletonAudioTracks (root, *conversion.document, setPath, conversion.findings,
                                                conversion.clipSampleReferences);
        !error.empty())
        return abletonFailure (std::move (error));
    convertAbletonInstruments (root, setPath, conversion);

    // The device list comes last: it reads the set but adds nothing to the document.
    readAbletonSetDevices (root, conversion.devices);

    if (auto error = sortProjectChildren (conversion.document->children); !error.empty())
        return abletonFailure (std::move (error));

    // The audio tracks read the tempo events too: the points are made once nothing reads them.
    for (auto& arrangement : conversion.document->children)
        for (auto& curve : arrangement.children)
            if (!tempoEvents.empty() && arrangement.name == "Arrangement" && curve.name == "TempoAutomation")
            {
                curve.children = makeAbletonTempoPoints (tempoEvents, true);
                // Emptying the list also makes the condition false for later curves, so only the
                // first TempoAutomation receives the points.
                tempoEvents.clear();
            }
    return conversion;
}
} // namespace

AbletonConversion convertAbletonSet (const XmlNode& root, std::string_view setPath)
{
    return convert (root, setPath, false);
}

// The root goes on as a const reference, as in the other overload; only the flag differs.
AbletonConversion convertAbletonSet (XmlNode&& root, std::string_view setPath)
{
    return convert (root, setPath, true);
}

} // namespace sarnik
