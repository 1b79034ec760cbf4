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
        const auto* name =
            fromOldList ? findValueAttribute (scene) : findValueAttribute (xmlFirstChild (scene, "Name"));
        if (name != nullptr)
            attributes.emplace_back ("name", *name);
        if (const auto colour = abletonColour (*scene); !colour.empty())
            attributes.emplace_back ("color", colour);
        std::vector<XmlNode> children;
        children.push_back (makeXmlNode ("Lanes", {}, {}));
        scenes.push_back (makeXmlNode ("Scene", std::move (attributes), std::move (children)));
    }
    return {};
}

} // namespace sarnik
