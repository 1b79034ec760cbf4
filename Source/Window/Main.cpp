// The process entry: the plugin job options first, then the wait for a process
// that asked for this relaunch, then one running program per data folder (a
// second start hands over to a running window, or says who holds the folder),
// then the application's message loop.

#include "App/Shell/PlatformShell.h"
#include "App/Shell/PluginJobOption.h"
#include "Core/Platform/ProcessSpawn.h"
#include "App/Shell/SingleInstance.h"
#include "Core/Database/LibraryStore.h"
#include "Window/FolderInUseNotice.h"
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

/** How long a second start waits for the running program's window to say it came to the
    front; a program busy opening its library answers once its window is there. */
constexpr int showAnswerWaitMs = 5000;

juce::File noticeFolder;
int noticeHolder = 0;

juce::JUCEApplicationBase* createNotice()
{
    return new sarnik::FolderInUseNotice (noticeFolder, noticeHolder);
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

    const auto dataFolder = sarnik::dataFolderPath();
    sarnik::SingleInstance instance (dataFolder);
    if (!instance.acquire())
    {
        // Only a window that answered came to the front; any other holder is said as it is.
        if (instance.askHolderToShowItself (showAnswerWaitMs))
        {
            std::fprintf (stderr, "Sarnik: already running for this data folder; its window is brought to the front\n");
            return 0;
        }
        const int holder = instance.holderProcessId();
        if (holder > 0)
            std::fprintf (stderr, "Sarnik: the data folder %s is in use by another program (process %d)\n",
                          dataFolder.getFullPathName().toRawUTF8(), holder);
        else
            std::fprintf (stderr, "Sarnik: the data folder %s is in use by another program\n",
                          dataFolder.getFullPathName().toRawUTF8());
        noticeFolder = dataFolder;
        noticeHolder = holder;
        juce::JUCEApplicationBase::createInstance = &createNotice;
        return juce::JUCEApplicationBase::main (argc, (const char**)argv);
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**)argv);
}
