#include "Core/Export/Runs/ExportNameClaim.h"

#include "Core/Export/Runs/ExportWorkFolder.h"

#include <mutex>
#include <set>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

namespace sarnik
{
namespace
{
std::mutex claimsLock;

/** Full paths of the names held by running exports. */
std::set<juce::String>& claims()
{
    static std::set<juce::String> held;
    return held;
}

/** The claims of every process into one parent folder, one after the other:
    a lock on the folder itself, held only while a name is chosen and noted. */
class ParentClaimLock
{
public:
    explicit ParentClaimLock (const juce::File& parent)
    {
#if ! JUCE_WINDOWS
        descriptor = ::open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Another run holds the lock for a moment only; a folder that some other program keeps locked must not
        // stop the export, so the wait is bounded. Without the lock the claims of this process still hold.
        bool locked = false;
        for (int attempt = 0; descriptor >= 0 && attempt < lockAttempts && ! locked; ++attempt)
        {
            locked = ::flock (descriptor, LOCK_EX | LOCK_NB) == 0;
            if (! locked)
                juce::Thread::sleep (lockPauseMs);
        }
        if (descriptor >= 0 && ! locked)
        {
            ::close (descriptor);
            descriptor = -1;
        }
#else
        juce::ignoreUnused (parent);
#endif
    }
    ~ParentClaimLock()
    {
#if ! JUCE_WINDOWS
        if (descriptor >= 0)
            ::close (descriptor);
#endif
    }
    ParentClaimLock (const ParentClaimLock&) = delete;
    ParentClaimLock& operator= (const ParentClaimLock&) = delete;

private:
    static constexpr int lockAttempts = 200;
    static constexpr int lockPauseMs = 25;
    int descriptor = -1;
};
} // namespace

ExportNameClaim::ExportNameClaim (const juce::File& parent, const juce::String& name, int attempts,
                                  ExportWorkFolder* work)
{
    const std::lock_guard<std::mutex> guard (claimsLock);
    const ParentClaimLock parentLock (parent);
    const auto elsewhere = finalFoldersClaimedIn (parent);
    for (int number = 1; number <= attempts; ++number)
    {
        const auto candidate = parent.getChildFile (numberedFolderName (name, number));
        if (! isNameTaken (candidate) && ! elsewhere.contains (candidate.getFullPathName())
            && claims().insert (candidate.getFullPathName()).second)
        {
            claimed = candidate;
            if (work != nullptr)
                work->noteClaim (candidate);
            return;
        }
    }
}

ExportNameClaim::~ExportNameClaim()
{
    if (claimed == juce::File())
        return;
    const std::lock_guard<std::mutex> guard (claimsLock);
    claims().erase (claimed.getFullPathName());
}

} // namespace sarnik
