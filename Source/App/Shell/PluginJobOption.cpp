#include "App/Shell/PluginJobOption.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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
    std::fprintf (stderr, "Sarnik: %s: plugin jobs are not available in this build\n", argv[1]);
    std::exit (pluginJobUnavailableExitCode);
}
} // namespace sarnik
