#pragma once

// Compares two checked trees field by field for the check's tests, naming the
// path of the first difference, so that a failure says where the trees part.

#include "Core/Document/DawNode.h"

#include <string>

namespace sarnik::test
{

/** Empty when the trees are equal in every field. */
inline std::string treeDifference (const DawNode& a, const DawNode& b, const std::string& path = {})
{
    const auto here = path + "/" + a.name;

    if (a.name != b.name)
        return here + ": name " + b.name;
    if (a.attributes != b.attributes)
        return here + ": attributes";
    if (a.text != b.text)
        return here + ": text";
    if (a.leftOut != b.leftOut)
        return here + ": leftOut";
    if (a.automationLeftOut != b.automationLeftOut)
        return here + ": automationLeftOut";
    if (a.children.size() != b.children.size())
        return here + ": " + std::to_string (a.children.size()) + " children, not " +
               std::to_string (b.children.size());

    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (auto d = treeDifference (a.children[i], b.children[i], here); ! d.empty())
            return d;

    return {};
}

} // namespace sarnik::test
