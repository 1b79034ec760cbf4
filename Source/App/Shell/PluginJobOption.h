#pragma once

// The command line's plugin job options, offered the command line before the
// application exists. A process started with one of them does that one job on
// one plugin and ends with the job's exit code; it opens no window.

namespace sarnik
{
/** The eight option texts ("--vst3-class-id" ... "--clap-render"), exact and case-sensitive. */
bool isPluginJobOption (const char* argument);

/** When the first argument is a plugin job option, ends the process with its exit code;
    otherwise returns and the program starts normally. */
void runPluginJobOption (int argc, char** argv);
} // namespace sarnik
