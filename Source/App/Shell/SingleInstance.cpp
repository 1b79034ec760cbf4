#include "App/Shell/SingleInstance.h"

#include "Core/Platform/ProcessSpawn.h"

#include <csignal>

namespace sarnik
{
juce::String SingleInstance::lockNameFor (const juce::File& dataFolder)
{
    const auto path = dataFolder.getFullPathName();
    return "Sarnik-" + juce::String::toHexString (path.hashCode64());
}

SingleInstance::SingleInstance (const juce::File& dataFolder)
    : name (lockNameFor (dataFolder)),
      idFile (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".pid")),
      lock (std::make_unique<juce::InterProcessLock> (name))
{
}

SingleInstance::~SingleInstance()
{
    if (held)
    {
        idFile.deleteFile();
        lock->exit();
    }
}

bool SingleInstance::acquire()
{
    if (held)
        return true;
    held = lock->enter (0);
    if (held)
        idFile.replaceWithText (juce::String (currentProcessId()));
    return held;
}

int SingleInstance::holderProcessId() const
{
    return idFile.loadFileAsString().trim().getIntValue();
}

bool SingleInstance::askHolderToShowItself() const
{
    const int pid = holderProcessId();
    if (pid <= 0 || pid == currentProcessId() || !processExists (pid))
        return false;
    return ::kill (pid, SIGUSR1) == 0;
}
} // namespace sarnik
