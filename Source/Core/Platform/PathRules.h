#pragma once

#include <juce_core/juce_core.h>

/** The path rules of the two systems as pure text functions.

    Paths stored in the library and read from project files may come from
    either system, and the Windows rules must hold on every machine the tests
    run on, so every rule takes the style it applies instead of asking the
    framework. Windows: "\" and "/" both separate, letters compare without
    regard to case. POSIX: only "/" separates, letters compare exactly. */
namespace sarnik::platform
{
enum class PathStyle
{
    windows,
    posix
};

/** How folder tests compare letters: as the style does, or always without regard to case. */
enum class PathCase
{
    ofStyle,
    ignoreCase
};

/** windows on Windows, posix elsewhere. */
PathStyle currentPathStyle();

/** Windows: a leading backslash or a colon as the second character ("/x" is not
    absolute there). POSIX: a leading "/". */
bool isAbsolutePath (const juce::String& path, PathStyle style);

/** A path that is absolute on the other system. Windows style: "/" followed by a
    character other than "/". POSIX style: a drive letter and colon, or a leading backslash. */
bool isForeignAbsolutePath (const juce::String& path, PathStyle style);

/** A path of this computer in "/" form: Windows style turns every "\" into "/";
    POSIX style leaves the path as it is, since a backslash is part of a name
    there. Paths written inside project files are foreign texts and keep their
    own rules. */
juce::String nativeSlashPath (const juce::String& path, PathStyle style = currentPathStyle());

/** The last part of a path of this computer: after the last separator of the style. */
juce::String nativeFileName (const juce::String& path, PathStyle style = currentPathStyle());

/** The parts between "/" and "\" separators; empty parts are dropped. */
juce::StringArray splitPathParts (const juce::String& path);

/** Same path by the style's rules; runs of separators and trailing separators do not count. */
bool pathsEqual (const juce::String& a, const juce::String& b, PathStyle style);

/** The file of a full path of this computer. A text already in the form the framework
    keeps its paths in (absolute, without a "." or ".." part, a doubled or a trailing
    separator) is taken as it is, without the framework's parse of it; any other text
    goes through that parse. Either way the file is the one juce::File would make. */
juce::File fileOfFullPath (const juce::String& path);

/** True when the file lies inside the folder at any depth; a folder is not inside
    itself. Trailing separators are ignored; an empty folder holds nothing. */
bool isInsideFolder (const juce::String& file, const juce::String& folder, PathStyle style,
                     PathCase letterCase = PathCase::ofStyle);
} // namespace sarnik::platform
