#pragma once

// What the reader tests look up in an imported project: the count a finding
// carries in the findings text, and the file the first content of a clip plays.

#include "Core/Model/Project.h"

#include <cstdint>
#include <string>

namespace sarnik::test
{
/** The count of the finding, 0 when absent, -1 when it carries none. */
inline std::int64_t findingCount (const Project& project, const std::string& code)
{
    const auto at = project.importFindings.find ("\"code\":\"" + code + "\"");
    if (at == std::string::npos)
        return 0;
    const auto count = project.importFindings.find ("\"count\":", at);
    return count == std::string::npos ? -1 : std::stoll (project.importFindings.substr (count + 8));
}

/** The file path of the clip's first content, "none" without one. */
inline std::string contentPath (const Project& project, std::size_t clip)
{
    return clip < project.clips.size() && ! project.clips[clip].contents.empty()
               ? project.clips[clip].contents[0].filePath
               : std::string ("none");
}
} // namespace sarnik::test
