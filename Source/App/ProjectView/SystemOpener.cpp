#include "App/ProjectView/SystemOpener.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/wait.h>
 #include <cerrno>
 #include <unistd.h>

 #include <vector>
#endif

namespace sarnik
{

bool DefaultSystemOpener::openWithSystem (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    // The framework's own opening runs the name through "sh -c" inside double quotes,
    // where "$(...)" and backquotes still run.
    const auto path = file.getFullPathName().toStdString();
    static const char* const programs[] = {"xdg-open", "/etc/alternatives/x-www-browser", "firefox",
                                           "chromium-browser", "konqueror"};
    std::vector<std::vector<char*>> arguments;
    for (const auto* program : programs)
        arguments.push_back ({const_cast<char*> (program), const_cast<char*> (path.c_str()), nullptr});

    // Two forks: the opener outlives nothing of ours and leaves no child to reap.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        setsid();
        if (fork() == 0)
            for (auto& argv : arguments)
                execvp (argv[0], argv.data());
        _exit (0);
    }
    int status = 0;
    while (waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return true;
#else
    return file.startAsProcess();
#endif
}

} // namespace sarnik
