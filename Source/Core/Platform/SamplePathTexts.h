#pragma once

// The path texts of the samples a project names. Project files are written on
// other machines: Windows paths with drive letters or UNC names, paths of the
// other system that begin with "/", relative names. Every project reader turns
// paths into texts and back through these, so a path is written and compared
// the same way wherever it is met. The Windows rules hold on every machine.

#include <juce_core/juce_core.h>

#include <string>

namespace sarnik
{

/** The UTF-8 text of a path with every backslash replaced by "/". */
std::string toSlashPath (const juce::String& path);

/** The UTF-8 text of a file of this computer in "/" form: a backslash turns into "/"
    only where it is a separator (Windows); elsewhere the name keeps its bytes. */
std::string toSlashPath (const juce::File& file);

/** False for a path of the other system (one leading "/") and for one that
    begins with "//"; otherwise true when it is absolute by the Windows rule:
    a leading backslash, or a colon as the second character. */
bool isUsableAbsolutePath (const juce::String& text);

/** The Windows form of an absolute path: "/" becomes "\", "." and ".."
    segments are resolved, runs of separators collapse (a leading UNC pair
    stays) and trailing separators go. A path of the other system, a relative
    name and a path that begins with "//" come back unchanged. */
juce::String toNativePath (const std::string& text);

} // namespace sarnik
