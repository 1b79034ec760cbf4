// The process entry: the plugin job options first, then the wait for a process
// that asked for this relaunch, then one running program per data folder, then
// the application's message loop.

#include "App/Shell/PlatformShell.h"
#include "App/Shell/PluginJobOption.h"
#include "Core/Platform/ProcessSpawn.h"
#include "App/Shell/SingleInstance.h"
#include "Core/Database/LibraryStore.h"
#include "Window/SarnikApplication.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new sarnik::SarnikApplication();
}

/** A relaunched process waits for the end of the one that started it (up to two minutes,
    longer than any quit takes), so that the old one's lock is gone when it looks. */
void waitForEarlierProcess (int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], sarnik::afterExitOfOption) == 0)
        {
            const int pid = std::atoi (argv[i + 1]);
            for (int waited = 0; waited < 120000 && sarnik::processExists (pid); waited += 100)
                juce::Thread::sleep (100);
            return;
        }
}
} // namespace

int main (int argc, char** argv)
{
    sarnik::runPluginJobOption (argc, argv);

    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
    {
        std::fprintf (stderr, "Sarnik: no display to open a window on (DISPLAY is not set)\n");
        return 2;
    }

    waitForEarlierProcess (argc, argv);

    sarnik::SingleInstance instance (sarnik::dataFolderPath());
    if (!instance.acquire())
    {
        instance.askHolderToShowItself();
        std::fprintf (stderr, "Sarnik: already running for this data folder; its window is brought to the front\n");
        return 0;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**)argv);
}
