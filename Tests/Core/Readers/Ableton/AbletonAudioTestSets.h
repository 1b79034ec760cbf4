/*
 * Puts together Live XML by joining strings from the inside out: a clip's text goes into clipSlot
 * or straight into audioTrack, and the tracks then stand beside a sceneList in the set. Nothing is
 * escaped or checked, so the texts passed in must already be valid XML, and tests can build broken
 * structures on purpose. The target side is built as a real tree by projectWithScenes, and
 * findingWith picks single results out of a run's findings.
 */
#pragma once

// Builders of Live audio clips, audio tracks and sample parts for the audio
// tests, as text to splice into a Live set.

#include "Core/Model/ImportFindings.h"
#include "Core/Formats/XmlNode.h"

#include <map>
#include <string>
#include <vector>

namespace sarnik::test
{

/** The values of one AudioClip; an empty text leaves the element out. */
struct AudioClipText
{
    // The defaults fit together at tempo 120: 4 beats from 0 to 4 last 2 seconds, which equals the
    // loop from 1 to 3. Changing loopEnd or currentEnd alone breaks that match.
    std::string time = "0";
    std::string currentEnd = "4";
    std::string isWarped = "false";
    std::string loopStart = "1";
    std::string loopEnd = "3";
    std::string loopOn = "false";
    std::string pitchCoarse = "0";
    std::string pitchFine = "0";
    std::string sampleVolume = "1";
    std::string warpMode = "0";
    std::string sampleName = "Kick.wav";
    /** Spliced in as they are. */
    std::string extra;

    std::string text() const
    {
        const auto value = [] (const char* name, const std::string& v)
        { return v.empty() ? std::string() : "<" + std::string (name) + " Value=\"" + v + "\"/>"; };
        // The time is written twice, as attribute and as CurrentStart. CurrentEnd is a position
        // and not a length, so a clip that is moved needs both values changed.
        std::string out = "<AudioClip Time=\"" + time + "\"><CurrentStart Value=\"" + time + "\"/>" +
                          value ("CurrentEnd", currentEnd) + "<Disabled Value=\"false\"/>" + "<Loop>" +
                          value ("LoopStart", loopStart) + value ("LoopEnd", loopEnd) + value ("LoopOn", loopOn) +
                          "<StartRelative Value=\"0\"/></Loop>" + value ("IsWarped", isWarped) +
                          value ("PitchCoarse", pitchCoarse) + value ("PitchFine", pitchFine) +
                          value ("SampleVolume", sampleVolume) + value ("WarpMode", warpMode);
        if (!sampleName.empty())
            out += sampleRefText (sampleName);
        return out + extra + "</AudioClip>";
    }

    /** A Live 11 style reference to Samples/<name> with a Mac path and a recorded length. */
    static std::string sampleRefText (const std::string& name, const std::string& duration = "44100",
                                      const std::string& rate = "44100")
    {
        return "<SampleRef><FileRef><RelativePathType Value=\"3\"/><RelativePath Value=\"Samples/" + name +
               "\"/><Path Value=\"/Users/me/Music/Set Project/Samples/" + name +
               "\"/><Type Value=\"1\"/><OriginalFileSize Value=\"1000\"/></FileRef><LastModDate Value=\"7\"/>"
               "<DefaultDuration Value=\"" +
               duration + "\"/><DefaultSampleRate Value=\"" + rate + "\"/></SampleRef>";
    }
};

// Without slots the whole ClipSlotList is left out. The extra text lands behind DeviceChain as a
// direct child of the track.
inline std::string audioTrack (const std::string& arrangementClips, const std::string& slots = {},
                               const std::string& extra = {})
{
    return "<AudioTrack><DeviceChain><MainSequencer><Sample><ArrangerAutomation><Events>" + arrangementClips +
           "</Events></ArrangerAutomation></Sample>" +
           (slots.empty() ? std::string() : "<ClipSlotList>" + slots + "</ClipSlotList>") + "</MainSequencer>" +
           "</DeviceChain>" + extra + "</AudioTrack>";
}

// Live nests two elements of the same name: the outer one carries the Id, the inner one the Value
// with the clip. Empty content gives an empty slot.
inline std::string clipSlot (const std::string& content, const std::string& id = "")
{
    return "<ClipSlot" + (id.empty() ? std::string() : " Id=\"" + id + "\"") + "><ClipSlot><Value>" + content +
           "</Value></ClipSlot></ClipSlot>";
}

inline std::string sceneList (int n)
{
    std::string text = "<Scenes>";
    for (int i = 0; i < n; ++i)
        text += "<Scene><Name Value=\"\"/></Scene>";
    return text + "</Scenes>";
}

/** A "Project" element with n scenes, each with an empty Lanes. */
inline XmlNode projectWithScenes (int n)
{
    std::vector<XmlNode> list;
    for (int i = 0; i < n; ++i)
        list.push_back (
            makeXmlNode ("Scene", {{"id", "als_scene_" + std::to_string (i)}}, {makeXmlNode ("Lanes", {}, {})}));
    std::vector<XmlNode> children;
    // With n = 0 there is no Scenes element at all, rather than an empty one.
    if (n > 0)
        children.push_back (makeXmlNode ("Scenes", {}, std::move (list)));
    return makeXmlNode ("Project", {}, std::move (children));
}

// Returns the first finding with this code whose detail begins with detailStart; the empty default
// fits any detail. The pointer leads into the given vector, so it must not outlive it.
inline const ImportFinding* findingWith (const std::vector<ImportFinding>& findings, const std::string& code,
                                         const std::string& detailStart = {})
{
    for (const auto& finding : findings)
        if (finding.code == code && finding.detail.rfind (detailStart, 0) == 0)
            return &finding;
    return nullptr;
}

} // namespace sarnik::test
