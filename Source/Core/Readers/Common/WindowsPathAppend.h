#pragma once

// Joining and comparing the Windows paths that project files store, by the
// Windows rules on every machine: "\" and "/" both separate, a drive is a
// letter and ":", a root name is a drive, a double separator with a server
// name, or a long-path prefix ("\\?\" or "\\.\") with what follows it up to
// the next separator. Pure text functions over UTF-8 or UTF-16 text; the
// framework's path type is not used, since on other systems it takes "C:\x"
// for a relative name and "\" for a letter.

#include <string>
#include <string_view>

namespace sarnik
{

/** The stored path S read against the base B. A plain relative S (not empty,
    no drive, no leading separator) is B, a backslash unless B is empty, is
    exactly a drive or ends in a separator, and S. Otherwise the append rules:
    an absolute S, or one whose root name differs from B's, is S; an S that
    starts with a separator after its (empty or equal) root name takes B's root
    name; anything else is B, a backslash unless B ends in a separator or is a
    root name of fewer than 3 characters, and S without its root name. */
std::string resolveRelativePath (std::string_view base, std::string_view stored);
std::u16string resolveRelativePath (std::u16string_view base, std::u16string_view stored);

/** Negative, zero or positive: root names first (character by character over
    the shorter, then the shorter first), then the one with a separator after
    its root name is larger, then the rest character by character with a run of
    separators as one character below every other. */
int comparePaths (std::string_view a, std::string_view b);
int comparePaths (std::u16string_view a, std::u16string_view b);

} // namespace sarnik
