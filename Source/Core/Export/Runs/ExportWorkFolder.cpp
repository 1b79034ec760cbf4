#include "Core/Export/Runs/ExportWorkFolder.h"

#include "Core/Export/Runs/ProjectExport.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <string>
 #include <unistd.h>
#endif

namespace sarnik
{
namespace
{
const char* const markName = ".sarnik-export.lock";

/** "Sarnik Export.partial" itself or followed by " (N)", or by "(N)" as earlier versions named it. */
bool isWorkFolderName (const juce::String& name)
{
    const juce::String base (exportWorkFolderName);
    if (name == base)
        return true;
    const auto numbered = name.startsWith (base + " (") ? base + " (" : base + "(";
    if (! name.startsWith (numbered) || ! name.endsWithChar (')'))
        return false;
    const auto number = name.substring (numbered.length(), name.length() - 1);
    return number.isNotEmpty() && number.containsOnly ("0123456789");
}

#if JUCE_WINDOWS
std::wstring widePath (const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

/** Nobody holds the mark: it could be opened for deletion without sharing. */
bool isAbandoned (const juce::File& markFile)
{
    const auto handle = CreateFileW (widePath (markFile).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle (handle);
    return true;
}
#else
/** Nobody holds the mark, and it is still the file at its path: a run deletes
    its mark before it lets go of the lock. */
bool isAbandoned (const juce::File& markFile)
{
    const auto path = markFile.getFullPathName();
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat held {}, named {};
    const bool abandoned = ::fstat (descriptor, &held) == 0 && S_ISREG (held.st_mode)
                           && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0
                           && ::lstat (path.toRawUTF8(), &named) == 0 && named.st_ino == held.st_ino
                           && named.st_dev == held.st_dev;
    ::close (descriptor);
    return abandoned;
}

/** The text of a mark its run still holds: an unheld or missing one claims nothing. */
juce::String heldMarkText (const juce::File& markFile)
{
    const auto path = markFile.getFullPathName();
    const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    juce::String text;
    struct stat held {};
    if (::fstat (descriptor, &held) == 0 && S_ISREG (held.st_mode) && held.st_size > 0 && held.st_size < 65536
        && ::flock (descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    {
        std::string bytes ((std::size_t) held.st_size, '\0');
        if (::pread (descriptor, bytes.data(), bytes.size(), 0) == (ssize_t) bytes.size())
            text = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }
    ::close (descriptor);
    return text;
}
#endif
} // namespace

bool isNameTaken (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}

juce::String numberedFolderName (const juce::String& name, int number)
{
    return number == 1 ? name : name + " (" + juce::String (number) + ")";
}

juce::File freeChildName (const juce::File& parent, const juce::String& name, int attempts)
{
    for (int number = 1; number <= attempts; ++number)
    {
        const auto candidate = parent.getChildFile (numberedFolderName (name, number));
        if (! isNameTaken (candidate))
            return candidate;
    }
    return {};
}

void removeAbandonedExportFolders (const juce::File& parent)
{
    if (! parent.isDirectory())
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories))
    {
        const auto folder = entry.getFile();
        if (! isWorkFolderName (folder.getFileName()) || folder.isSymbolicLink())
            continue;
        if (isAbandoned (folder.getChildFile (markName)))
        {
            juce::Logger::writeToLog ("Export | removing the folder of a run that did not end | " + folder.getFullPathName());
            folder.deleteRecursively (false);
        }
    }
}

juce::StringArray finalFoldersClaimedIn (const juce::File& parent)
{
    juce::StringArray claimed;
#if ! JUCE_WINDOWS
    // A run's mark is shared with no one on Windows; there only this process's claims count.
    if (! parent.isDirectory())
        return claimed;
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findDirectories))
    {
        const auto folder = entry.getFile();
        if (! isWorkFolderName (folder.getFileName()) || folder.isSymbolicLink())
            continue;
        if (const auto text = heldMarkText (folder.getChildFile (markName)); text.isNotEmpty())
            claimed.add (text);
    }
#else
    juce::ignoreUnused (parent);
#endif
    return claimed;
}

ExportWorkFolder::ExportWorkFolder (const juce::File& parent, int attempts)
{
    removeAbandonedExportFolders (parent);
    made = createFreeFolder (parent, exportWorkFolderName, attempts);
    if (made == juce::File())
        return;
    // Without its mark the folder still serves; only a killed run's leftovers then stay.
    const auto markFile = made.getChildFile (markName);
#if JUCE_WINDOWS
    const auto handle = CreateFileW (widePath (markFile).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        mark = handle;
#else
    const int descriptor = ::open (markFile.getFullPathName().toRawUTF8(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return;
    if (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::unlink (markFile.getFullPathName().toRawUTF8());
        ::close (descriptor);
        return;
    }
    mark = descriptor;
#endif
}

ExportWorkFolder::~ExportWorkFolder()
{
    release();
}

bool ExportWorkFolder::noteClaim (const juce::File& finalFolder)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (finalFolder);
    return false;
#else
    if (mark < 0)
        return false;
    const auto text = finalFolder.getFullPathName();
    const auto size = (std::size_t) text.getNumBytesAsUTF8();
    return ::ftruncate (mark, 0) == 0 && ::pwrite (mark, text.toRawUTF8(), size, 0) == (ssize_t) size;
#endif
}

void ExportWorkFolder::release()
{
#if JUCE_WINDOWS
    if (mark == nullptr)
        return;
    // Deleted as the handle closes, so no other run ever finds it unheld.
    FILE_DISPOSITION_INFO disposition {};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle ((HANDLE) mark, FileDispositionInfo, &disposition, sizeof (disposition));
    CloseHandle ((HANDLE) mark);
    mark = nullptr;
#else
    if (mark < 0)
        return;
    // Gone from its place while still locked, so no other run ever finds it unheld.
    ::unlink (made.getChildFile (markName).getFullPathName().toRawUTF8());
    ::close (mark);
    mark = -1;
#endif
}

} // namespace sarnik
