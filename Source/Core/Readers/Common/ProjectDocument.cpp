/*
 * Wraps the node lists it is given in one Project element, handing them on by move because an
 * arrangement can be large.
 */
#include "Core/Readers/Common/ProjectDocument.h"

namespace sarnik
{

XmlNode makeProjectDocument (std::string application, std::string version, std::vector<XmlNode> transport,
                             std::vector<XmlNode> structure, std::vector<XmlNode> arrangement,
                             std::vector<XmlNode> scenes)
{
    std::vector<XmlNode> children;
    children.reserve (5);
    children.push_back (makeXmlNode ("Application", { { "name", std::move (application) }, { "version", std::move (version) } }, {}));
    children.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    children.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    // An empty list leaves its element out, whereas Transport and Structure appear even without
    // children. With both present there are the five children reserved above.
    if (! arrangement.empty())
        children.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    if (! scenes.empty())
        children.push_back (makeXmlNode ("Scenes", {}, std::move (scenes)));
    return makeXmlNode ("Project", { { "version", "1.0" } }, std::move (children));
}

} // namespace sarnik
