#include "Core/Export/Runs/ExportNameClaim.h"

#include "Core/Export/Runs/ExportWorkFolder.h"

#include <mutex>
#include <set>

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
} // namespace

ExportNameClaim::ExportNameClaim (const juce::File& parent, const juce::String& name, int attempts)
{
    const std::lock_guard<std::mutex> guard (claimsLock);
    for (int number = 1; number <= attempts; ++number)
    {
        const auto candidate = parent.getChildFile (numberedFolderName (name, number));
        if (!isNameTaken (candidate) && claims().insert (candidate.getFullPathName()).second)
        {
            claimed = candidate;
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
