/*
 * Keeps folders and files closed to group and others through POSIX mode bits. Missing folders are
 * made from the top down, each with its final mode, while an existing file has its mode narrowed.
 * The Windows branches change no permissions.
 */
#include "Core/Platform/OwnerOnlyFiles.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <cstring>
 #include <sys/stat.h>
#endif

namespace sarnik
{

juce::Result createOwnerOnlyFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    return folder.createDirectory();
#else
    if (folder.isDirectory())
        return juce::Result::ok();
    const auto parent = folder.getParentDirectory();
    // The root is its own parent, which ends the recursion.
    if (parent != folder)
        if (const auto made = createOwnerOnlyFolder (parent); made.failed())
            return made;
    // Made with its final mode, never open to others for a moment.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0)
        return juce::Result::ok();
    // Saved at once, since the folder test below may overwrite errno.
    const auto failure = errno;
    // Another process may have made it in the meantime.
    if (failure == EEXIST && folder.isDirectory())
        return juce::Result::ok();
    return juce::Result::fail (juce::String (std::strerror (failure)));
#endif
}

bool restrictToOwner (const juce::File& file)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file);
    return true;
#else
    struct stat status {};
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return errno == ENOENT;
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return true;
    // Only the owner's present bits survive: 0644 becomes 0600, and 0755 becomes 0700.
    return ::chmod (file.getFullPathName().toRawUTF8(), status.st_mode & S_IRWXU) == 0;
#endif
}

} // namespace sarnik
