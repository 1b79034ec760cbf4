#include "Core/Export/Runs/ExportWorkFolder.h"

#include "Core/Export/Runs/ProjectExport.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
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
