// The program's process entry as far as plugin jobs go: the tests start this in
// place of Sarnik itself, so that a job's exit code, its signal and its files are
// those of a real job process.

#include "App/Shell/PluginJobOption.h"

#include <cstdio>

int main (int argc, char** argv)
{
    sarnik::runPluginJobOption (argc, argv);
    std::fprintf (stderr, "sarnik-job-child: no plugin job option\n");
    return 2;
}
