// SarnikPluginJob: the plugin jobs alone, started by the program in place of
// itself, so that a job loads what hosting needs and not the whole program.

#include "App/Shell/PluginJobOption.h"

#include <cstdio>

int main (int argc, char** argv)
{
    sarnik::runPluginJobOption (argc, argv);
    std::fprintf (stderr, "SarnikPluginJob: no plugin job option\n");
    return 2;
}
