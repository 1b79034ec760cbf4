/*
 * Turns a failed export write into one translated sentence for the user. Both public functions
 * settle on a cause and let one shared function word it; an error number that speaks for itself
 * decides first, and otherwise the folder is examined as it is now, after the failure. No state is
 * kept between calls, but outside Windows an examination briefly creates and removes a folder
 * inside the one examined.
 */
#include "Core/Export/Runs/FolderProblem.h"

#include <cerrno>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace sarnik
{
namespace
{
enum class FolderCause
{
    missing,
    aFile,
    readOnly,
    full,
    unknown
};

// Less than this free counts as a full drive: an export's report alone needs some room.
constexpr juce::int64 fullBelowBytes = 1024 * 1024;

FolderCause causeOf (const juce::File& folder)
{
    // Asked before the directory test, which a plain file fails too and would then be reported as
    // missing.
    if (folder.existsAsFile())
        return FolderCause::aFile;
    if (! folder.isDirectory())
        return FolderCause::missing;
#if JUCE_WINDOWS
    if (! folder.hasWriteAccess())
        return FolderCause::readOnly;
#else
    // The system's own answer to a new entry there says why, also for a read-only drive.
    const auto probe = folder.getChildFile (".sarnik-write-check-" + juce::Uuid().toString());
    if (::mkdir (probe.getFullPathName().toRawUTF8(), 0700) != 0)
    {
        const int error = errno;
        if (error == EROFS || error == EACCES || error == EPERM)
            return FolderCause::readOnly;
        if (error == ENOSPC || error == EDQUOT)
            return FolderCause::full;
        if (error == ENOENT || error == ENOTDIR)
            return FolderCause::missing;
        return FolderCause::unknown;
    }
    ::rmdir (probe.getFullPathName().toRawUTF8());
#endif
    // Reached when the folder seemed writable. A nearly full drive can still accept an empty
    // folder, so free space is asked as well: 1048575 bytes count as full, 1048576 as unknown.
    return folder.getBytesFreeOnVolume() < fullBelowBytes ? FolderCause::full : FolderCause::unknown;
}


juce::String folderText (const juce::File& folder, FolderCause cause)
{
    juce::String text;
    switch (cause)
    {
    case FolderCause::missing:
        text = TRANS ("The folder FOLDER does not exist. Connect its drive or choose another folder.");
        break;
    case FolderCause::aFile:
        text = TRANS ("FOLDER is a file, not a folder. Choose a folder for the export.");
        break;
    case FolderCause::readOnly:
        text = TRANS (
            "The folder FOLDER is read-only. Choose a folder you may write to, or allow writing to this one.");
        break;
    case FolderCause::full:
        text = TRANS ("The drive of the folder FOLDER is full. Free some space or choose another folder.");
        break;
    case FolderCause::unknown:
        text = TRANS ("Nothing could be written into the folder FOLDER. Check that it can be written to, or choose "
                      "another folder.");
        break;
    }
    // Filled in after translation, so each translation must keep the word FOLDER in capitals.
    return text.replace ("FOLDER", folder.getFullPathName());
}
} // namespace

juce::String folderNotWritableText (const juce::File& folder)
{
    return folderText (folder, causeOf (folder));
}

juce::String filesNotWrittenText (const juce::File& folder, int systemError)
{
    if (systemError == ENOSPC)
        return folderText (folder, FolderCause::full);
#ifdef EDQUOT
    if (systemError == EDQUOT)
        return folderText (folder, FolderCause::full);
#endif
    if (systemError == EROFS || systemError == EACCES || systemError == EPERM)
        return folderText (folder, FolderCause::readOnly);
    // Other error numbers give way to a cause found in the folder: an I/O error on a drive since
    // unplugged reads as missing. With 0 there is no system reason to quote, so even an unknown
    // cause gets the general text.
    if (const auto cause = causeOf (folder); cause != FolderCause::unknown || systemError == 0)
        return folderText (folder, cause);
    return TRANS ("The files of the export could not be written whole into the folder FOLDER: REASON. Check the "
                  "drive, or choose another folder.")
        .replace ("FOLDER", folder.getFullPathName())
        .replace ("REASON", juce::String (std::strerror (systemError)));
}

} // namespace sarnik
