/*
 * Finds a project's file below a folder when the letter case may differ. findFileIgnoringCase
 * tries the exact path, then either asks the scan context's listing for the folded full path or
 * walks down the parts with foldedChild. isPlainFileName is a separate check of a single name and
 * touches no disk.
 */
#include "Core/Readers/Common/FoldedFileLookup.h"

#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ListedFolder.h"

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The direct child of the folder whose name matches without regard to case. */
juce::File foldedChild (const juce::File& folder, const juce::String& name, bool wantFolder)
{
    // The exact name goes first, so that where "Kick.wav" and "kick.wav" both exist the one the
    // project wrote wins.
    const auto exact = folder.getChildFile (name);
    if (wantFolder ? exact.isDirectory() : isRegularFile (exact))
        return exact;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, false, "*", wantFolder ? juce::File::findDirectories : juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (file.getFileName().equalsIgnoreCase (name) && (wantFolder || isRegularFile (file)))
            return file;
    }
    return {};
}
} // namespace

bool isPlainFileName (const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative and count
    // as control characters.
    for (const auto c : name)
        if (c == '/' || c == '\\' || (unsigned char) c < 0x20 || c == 0x7F)
            return false;
    return true;
}

juce::File findFileIgnoringCase (const juce::File& folder, const std::string& relative, ScanContext* context)
{
    if (relative.empty())
        return {};
    const auto exact = folder.getChildFile (fromUtf8 (relative));
    if (isRegularFile (exact))
        return exact;

    if (context != nullptr)
    {
        // The listing is asked by full path with "/" separators, so the folder's own path is put
        // in front in that form.
        const auto prefix = platform::nativeSlashPath (folder.getFullPathName()) + "/";
        // Held while its file is read: the reads beside this one may push it out of the context.
        const auto listed = context->folder (folder);
        const auto* file = listed->foldedPath (prefix + fromUtf8 (relative));
        return file != nullptr ? juce::File (fromUtf8 (file->path)) : juce::File();
    }

    auto parts = juce::StringArray::fromTokens (fromUtf8 (relative), "/", "");
    parts.removeEmptyStrings();
    auto current = folder;
    // For "a/b/kick.wav" the first two parts must be folders and the last a file. A part without a
    // match gives the empty file, which ends the loop and is the answer.
    for (int i = 0; i < parts.size() && current != juce::File(); ++i)
        current = foldedChild (current, parts[i], i + 1 < parts.size());
    return current;
}

} // namespace sarnik
