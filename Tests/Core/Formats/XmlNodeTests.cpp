/*
 * Checks how XmlNode trees are built, copied, moved and searched. Small trees come from
 * makeXmlNode through two short helpers, and the tests then look at values and at addresses, since
 * the lookups return pointers into the tree they were given. The search functions are also run on
 * a second node type, which shows that they depend on the fields and not on XmlNode itself.
 */
#include "Core/Formats/XmlNode.h"

#include <gtest/gtest.h>

using sarnik::XmlAttributes;
using sarnik::XmlNode;
using sarnik::makeXmlNode;

namespace
{
XmlNode leaf (std::string name, XmlAttributes attributes = {})
{
    return makeXmlNode (std::move (name), std::move (attributes), {});
}

// The elements of an initializer_list are const, so the nodes are copied into the vector rather
// than moved. That costs little here and lets nested trees be written as one expression.
std::vector<XmlNode> nodes (std::initializer_list<XmlNode> list)
{
    return std::vector<XmlNode> (list);
}

// A second node type with the same leading fields, as the checked tree has.
struct OtherNode
{
    // The lookup test fills this struct by position, so the order of the fields matters: name,
    // attributes, children, text, extra.
    std::string name;
    XmlAttributes attributes;
    std::vector<OtherNode> children;
    std::string text;
    std::vector<std::string> extra;
};
} // namespace

TEST (XmlNode, builderMovesEverythingInAndLeavesTextEmpty)
{
    // The name "name" is given twice on purpose: the builder has to keep both pairs and their
    // places, 0 and 2.
    XmlAttributes attributes { { "name", "Lead" }, { "version", "1" }, { "name", "again" } };
    std::vector<XmlNode> children;
    children.push_back (leaf ("Track"));
    children.push_back (leaf ("Channel"));

    const auto node = makeXmlNode ("Project", std::move (attributes), std::move (children));

    EXPECT_EQ (node.name, "Project");
    ASSERT_EQ (node.attributes.size(), 3u); // duplicates pass unchecked, order kept
    EXPECT_EQ (node.attributes[0], (sarnik::XmlAttribute { "name", "Lead" }));
    EXPECT_EQ (node.attributes[1].first, "version");
    EXPECT_EQ (node.attributes[2].second, "again");
    ASSERT_EQ (node.children.size(), 2u);
    EXPECT_EQ (node.children[0].name, "Track");
    EXPECT_EQ (node.children[1].name, "Channel");
    EXPECT_TRUE (node.text.empty());

    const auto bare = makeXmlNode ("Empty", {}, {});
    EXPECT_EQ (bare.name, "Empty");
    EXPECT_TRUE (bare.attributes.empty());
    EXPECT_TRUE (bare.children.empty());
    EXPECT_TRUE (bare.text.empty());
}

TEST (XmlNode, copiesAreDeepAndIndependent)
{
    auto source = makeXmlNode ("a", { { "x", "1" } }, nodes ({ makeXmlNode ("b", { { "y", "2" } }, nodes ({ leaf ("c") })) }));
    source.children[0].children[0].text = "deep";

    // The changes to the copy reach down to the grandchild, so a copy that shared storage at any
    // of these levels would show up in the source below.
    XmlNode copy (source);
    copy.attributes[0].second = "changed";
    copy.children[0].children[0].text = "other";
    copy.children[0].children.push_back (leaf ("d"));

    EXPECT_EQ (source.attributes[0].second, "1");
    EXPECT_EQ (source.children[0].children[0].text, "deep");
    EXPECT_EQ (source.children[0].children.size(), 1u);

    XmlNode assigned;
    assigned = source;
    // Emptying the source after the assignment shows that the assigned tree owns its children: "b"
    // must still be there with its attribute.
    source.children.clear();
    ASSERT_EQ (assigned.children.size(), 1u);
    EXPECT_EQ (assigned.children[0].attributes[0], (sarnik::XmlAttribute { "y", "2" }));
}

TEST (XmlNode, movesLeaveTheSourceEmpty)
{
    // Long strings, so that nothing could survive in a small-string buffer.
    const std::string longName (40, 'n');
    const std::string longText (40, 't');

    auto source = makeXmlNode (longName, { { "attr", "value" } }, nodes ({ leaf ("child") }));
    source.text = longText;

    // The standard leaves a moved-from string valid but with unspecified content. XmlNode promises
    // more, that its fields are empty, and this is run after move construction, move assignment
    // and XmlNode::move.
    const auto expectEmpty = [] (const XmlNode& node)
    {
        EXPECT_TRUE (node.name.empty());
        EXPECT_TRUE (node.attributes.empty());
        EXPECT_TRUE (node.children.empty());
        EXPECT_TRUE (node.text.empty());
    };

    XmlNode moved (std::move (source));
    EXPECT_EQ (moved.name, longName);
    EXPECT_EQ (moved.text, longText);
    EXPECT_EQ (moved.children.size(), 1u);
    expectEmpty (source);

    // The target already has a name, so the assignment has to replace old content and not just
    // fill an empty node.
    XmlNode target = leaf ("old");
    target = std::move (moved);
    EXPECT_EQ (target.name, longName);
    expectEmpty (moved);

    // XmlNode::move takes the node without std::move at the call, yet empties it like the other
    // two ways.
    auto viaMove = XmlNode::move (target);
    EXPECT_EQ (viaMove.name, longName);
    EXPECT_EQ (viaMove.attributes.size(), 1u);
    expectEmpty (target);

    // The source can be reused after the move.
    target.name = "again";
    EXPECT_EQ (target.name, "again");
}

TEST (XmlNode, moveAssigningADescendantIntoItsAncestorKeepsTheDescendant)
{
    auto node = makeXmlNode ("outer", {}, nodes ({ makeXmlNode ("inner", { { "k", "v" } }, nodes ({ leaf ("leaf") })) }));
    // The right side lives inside the children of the left side. An assignment that freed the old
    // children first would destroy "inner" before reading it, so its content has to be taken out
    // beforehand.
    node = std::move (node.children[0]);

    EXPECT_EQ (node.name, "inner");
    ASSERT_EQ (node.attributes.size(), 1u);
    ASSERT_EQ (node.children.size(), 1u);
    EXPECT_EQ (node.children[0].name, "leaf");
}

TEST (XmlNode, findAttributeMatchesWholeNamesExactlyAndTakesTheFirst)
{
    const auto node = leaf ("e", { { "name", "first" }, { "names", "s" }, { "name", "second" }, { "empty", "" } });

    struct Case
    {
        const char* lookup;
        const char* expected; // null: absent
    };
    const Case cases[] = {
        { "name", "first" }, // the first of two
        { "Name", nullptr }, // case-sensitive
        { "nam", nullptr },  // same prefix, other length
        { "names", "s" },
        { "empty", "" },
        { "", nullptr },
        { "missing", nullptr },
    };

    for (const auto& c : cases)
    {
        // Both lookups must agree: findAttribute gives a pointer, null when absent, and
        // attributeText an optional. An attribute with an empty value counts as present in both,
        // which the "empty" case checks.
        const auto* value = sarnik::findAttribute (node, c.lookup);
        const auto text = sarnik::attributeText (node, c.lookup);
        if (c.expected == nullptr)
        {
            EXPECT_EQ (value, nullptr) << c.lookup;
            EXPECT_FALSE (text.has_value()) << c.lookup;
        }
        else
        {
            ASSERT_NE (value, nullptr) << c.lookup;
            EXPECT_EQ (*value, c.expected) << c.lookup;
            EXPECT_EQ (text, std::optional<std::string> (c.expected)) << c.lookup;
        }
    }

    EXPECT_EQ (sarnik::findAttribute (node, "name"), &node.attributes[0].second); // points into the node
    EXPECT_EQ (sarnik::findAttribute (leaf ("bare"), "name"), nullptr);
}

TEST (XmlNode, lookupsServeEveryNodeTypeWithTheSameLeadingFields)
{
    OtherNode node { "Track", { { "id", "t1" }, { "name", "" } }, {}, "", {} };
    // "Channel" comes twice, at 0 and 2, and only the second has an attribute; findChild has to
    // return the address of the first.
    node.children.push_back (OtherNode { "Channel", {}, {}, "", {} });
    node.children.push_back (OtherNode { "Lanes", {}, {}, "", {} });
    node.children.push_back (OtherNode { "Channel", { { "second", "yes" } }, {}, "", {} });

    ASSERT_NE (sarnik::findAttribute (node, "id"), nullptr);
    EXPECT_EQ (*sarnik::findAttribute (node, "id"), "t1");
    EXPECT_EQ (sarnik::attributeText (node, "name"), std::optional<std::string> (""));
    EXPECT_FALSE (sarnik::attributeText (node, "missing").has_value());

    EXPECT_EQ (sarnik::findChild (node, "Channel"), &node.children[0]);
    EXPECT_EQ (sarnik::findChild (node, "Lanes"), &node.children[1]);
    EXPECT_EQ (sarnik::findChild (node, "Track"), nullptr); // not the node itself
    EXPECT_EQ (sarnik::findChild (node, "channel"), nullptr);

    const auto xml = makeXmlNode ("a", {}, nodes ({ makeXmlNode ("b", {}, nodes ({ leaf ("c") })) }));
    EXPECT_EQ (sarnik::findChild (xml, "b"), &xml.children[0]);
    EXPECT_EQ (sarnik::findChild (xml, "c"), nullptr); // only direct children
}

TEST (XmlNode, findElementSearchesDepthFirstFromTheNodeItself)
{
    // root(Lanes) -> [ x -> [ y -> [ Clip#1 ] ], Clip#2, z -> [ Clip#3 ] ]
    auto tree = makeXmlNode (
        "Lanes",
        {},
        nodes ({ makeXmlNode ("x", {}, nodes ({ makeXmlNode ("y", {}, nodes ({ leaf ("Clip", { { "n", "1" } }) })) })),
                 leaf ("Clip", { { "n", "2" } }),
                 makeXmlNode ("z", {}, nodes ({ leaf ("Clip", { { "n", "3" } }), leaf ("Lanes") })) }));

    EXPECT_EQ (sarnik::findElement (tree, "Lanes"), &tree); // itself, although a descendant matches
    // Clip 1 lies three levels down under x, Clip 2 directly under the root. A search level by
    // level would return 2; going to the bottom of x first returns 1.
    const auto* clip = sarnik::findElement (tree, "Clip");
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (*sarnik::findAttribute (*clip, "n"), "1"); // the earlier child's grandchild beats a later child
    // Starting at z limits the search to that subtree, so Clip 3 is found although two others come
    // earlier in the whole tree.
    EXPECT_EQ (sarnik::findElement (tree.children[2], "Clip"), &tree.children[2].children[0]);
    EXPECT_EQ (sarnik::findElement (tree, "z"), &tree.children[2]);
    EXPECT_EQ (sarnik::findElement (tree, "clip"), nullptr);
    EXPECT_EQ (sarnik::findElement (tree, "missing"), nullptr);
}
