#pragma once

// The command line's plugin job options, offered the command line before the
// application exists. Plugin hosting is not part of this build: a process
// started with one of the options ends at once with an error and opens nothing.

namespace sarnik
{
/** The eight option texts ("--vst3-class-id" ... "--clap-render"). */
bool isPluginJobOption (const char* argument);

/** When the first argument is a plugin job option, ends the process with its exit code;
    otherwise returns and the program starts normally. */
void runPluginJobOption (int argc, char** argv);

/** The exit code of a plugin job that this build cannot do. */
inline constexpr int pluginJobUnavailableExitCode = 3;
} // namespace sarnik
