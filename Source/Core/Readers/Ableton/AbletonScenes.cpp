/*
 * Builds one "Scene" element for each scene of whichever list is filled, and counts the scenes
 * that carry their own tempo or metre. The position in the list becomes the id, so the order must
 * stay as read. When both lists are filled, the function returns before it appends anything. A set
 * without scenes succeeds and appends none.
 */
#include "Core/Readers/Ableton/AbletonScenes.h"

#include "Core/Formats/XmlLookup.h"
#include "Core/Readers/Ableton/AbletonMixer.h"
#include "Core/Readers/Ableton/AbletonValues.h"

namespace sarnik
{

std::string abletonSceneId (std::uint64_t position)
{
    return "als_scene_" + std::to_string (position);
}

std::string readAbletonScenes (const XmlNode& liveSet, std::vector<XmlNode>& scenes)
{
    const auto oldList = xmlChildrenNamed (xmlFirstChild (&liveSet, "SceneNames"), "Scene");
    const auto newList = xmlChildrenNamed (xmlFirstChild (&liveSet, "Scenes"), "Scene");
    if (!oldList.empty() && !newList.empty())
        return "both scene paths are present";

    const bool fromOldList = !oldList.empty();
    const auto& list = fromOldList ? oldList : newList;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const auto* scene = list[i];
        XmlAttributes attributes{{"id", abletonSceneId (i)}};
        // The older list keeps the name on the scene element itself, the newer one in a "Name"
        // child. A scene without one gets no name attribute, while an empty name is kept as empty.
        const auto* name =
            fromOldList ? findValueAttribute (scene) : findValueAttribute (xmlFirstChild (scene, "Name"));
        if (name != nullptr)
            attributes.emplace_back ("name", *name);
        if (const auto colour = abletonColour (*scene); !colour.empty())
            attributes.emplace_back ("color", colour);
        std::vector<XmlNode> children;
        // The empty "Lanes" has to be there from the start: convertAbletonSessionMidi puts its
        // slots into it and fails when it is missing.
        children.push_back (makeXmlNode ("Lanes", {}, {}));
        scenes.push_back (makeXmlNode ("Scene", std::move (attributes), std::move (children)));
    }
    return {};
}

void addSceneTempoFindings (const XmlNode& liveSet, std::vector<ImportFinding>& findings)
{
    const auto enabled = [] (const XmlNode* scene, const char* name)
    {
        const auto* value = findValueAttribute (xmlFirstChild (scene, name));
        return value != nullptr && (*value == "true" || *value == "1");
    };
    std::int64_t tempos = 0;
    std::int64_t signatures = 0;
    // A scene with both switches on counts once in each total; a missing switch counts as off.
    for (const auto* scene : xmlChildrenNamed (xmlFirstChild (&liveSet, "Scenes"), "Scene"))
    {
        tempos += enabled (scene, "IsTempoEnabled") ? 1 : 0;
        signatures += enabled (scene, "IsTimeSignatureEnabled") ? 1 : 0;
    }
    if (tempos > 0)
        findings.push_back (
            {"szenentempo_nicht_uebernommen", "Szenen mit eigenem Tempo: " + std::to_string (tempos), tempos});
    if (signatures > 0)
        findings.push_back ({"szenentaktart_nicht_uebernommen",
                             "Szenen mit eigener Taktart: " + std::to_string (signatures), signatures});
}

} // namespace sarnik
