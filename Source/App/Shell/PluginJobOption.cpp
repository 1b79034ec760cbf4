/*
 * Runs one plugin job when the first argument names one, and otherwise hands control back to the
 * caller.
 */
#include "App/Shell/PluginJobOption.h"

#include "PluginJobs/JobEntry.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace sarnik
{
bool isPluginJobOption (const char* argument)
{
    if (argument == nullptr)
        return false;
    for (const auto* option : {"--vst3-class-id", "--vst3-kind", "--vst3-vendor", "--vst3-default-state",
                               "--vst3-render", "--clap-describe", "--clap-default-state", "--clap-render"})
        if (std::strcmp (argument, option) == 0)
            return true;
    return false;
}

void runPluginJobOption (int argc, char** argv)
{
    if (argc < 2 || !isPluginJobOption (argv[1]))
        return;
    installPluginJobCrashFilter();
    // The argc check above keeps argv + 2 within the array; with argc 2 the list is empty, and the
    // option itself travels separately as argv[1].
    const std::vector<std::string> arguments (argv + 2, argv + argc);
    const int code = runPluginJob (argv[1], arguments);
    // Ended at once: a plugin's static clean-up must not turn a finished job into a crash.
    endPluginJob (code);
}
} // namespace sarnik
