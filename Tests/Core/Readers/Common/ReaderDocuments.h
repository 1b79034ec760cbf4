#pragma once

// Small DAWproject-form documents for the project reader's tests: XML text is
// loaded, checked and read the way an import wrapper does it. Shapes that the
// checker never lets through (but that the reader must still handle) are
// built as unchecked trees with `rawTree`.

#include "Core/Document/DawProjectCheck.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sarnik::test
{

inline XmlNode loadXml (std::string_view text)
{
    auto loaded = parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front()) << "\n" << text;
    return loaded.root.has_value() ? std::move (*loaded.root) : XmlNode();
}

/** A Project element with an Application of that name and the given children. */
inline std::string projectXml (const std::string& body, const std::string& applicationName = "Test DAW")
{
    return "<Project version=\"1.0\"><Application name=\"" + applicationName + "\" version=\"2.1\"/>" + body +
           "</Project>";
}

/** The checked project tree; fails the test when the check reports errors. */
inline DawNode checkedTree (std::string_view projectText)
{
    auto check = validateDawProject (loadXml (projectText), nullptr);
    EXPECT_TRUE (check.errors.empty()) << (check.errors.empty() ? "" : check.errors.front()) << "\n" << projectText;
    return check.project.has_value() ? std::move (*check.project) : DawNode();
}

inline SourceFacts testFacts (std::string format = "dawproject")
{
    SourceFacts facts;
    facts.path = "/music/song.dawproject";
    facts.format = std::move (format);
    facts.checksum = "c0ffee";
    facts.modified = 1700000000123;
    facts.size = 4096;
    return facts;
}

/** Checks the project text (and metadata text, when given) and reads it. */
inline Project readProjectText (std::string_view projectText, const char* metadataText = nullptr,
                                const SourceFacts& facts = testFacts())
{
    XmlNode metadataRoot;

    if (metadataText != nullptr)
        metadataRoot = loadXml (metadataText);

    auto check = validateDawProject (loadXml (projectText), metadataText != nullptr ? &metadataRoot : nullptr);
    EXPECT_TRUE (check.errors.empty()) << (check.errors.empty() ? "" : check.errors.front()) << "\n" << projectText;

    if (! check.project.has_value())
        return Project();

    return readDawProject (*check.project, check.metadata.has_value() ? &*check.metadata : nullptr, facts);
}

/** The XML tree taken over unchecked: every attribute in document order, the
    text kept, nothing left out. */
inline DawNode rawTree (const XmlNode& node)
{
    DawNode result;
    result.name = node.name;
    result.attributes = node.attributes;
    result.text = node.text;

    for (const auto& child : node.children)
        result.children.push_back (rawTree (child));

    return result;
}

inline DawNode rawTree (std::string_view text)
{
    return rawTree (loadXml (text));
}

/** The first node of that name in pre-order; null when there is none. */
inline DawNode* findNode (DawNode& node, std::string_view name)
{
    if (node.name == name)
        return &node;

    for (auto& child : node.children)
        if (auto* found = findNode (child, name))
            return found;

    return nullptr;
}

} // namespace sarnik::test
