#pragma once

// The independent computations the Music DNA tests compare against: python3
// with scipy, statsmodels and numpy, and the permutation test script.

#include "Support/TestSupport.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace sarnik::test
{
/** The python the system's packages (python3-scipy, -statsmodels, -numpy) go with, when a
    python3 earlier on the path lacks them. */
inline std::string pythonCommand()
{
    static const std::string chosen = []
    {
        const std::string probe = " -c 'import scipy.stats, statsmodels.stats.multitest, numpy'";
        if (runShell ("python3" + probe))
            return std::string ("python3");
        if (runShell ("/usr/bin/python3" + probe))
            return std::string ("/usr/bin/python3");
        return std::string ("python3");
    }();
    return chosen;
}

inline bool havePythonStatistics()
{
    return runShell (pythonCommand() + " -c 'import scipy.stats, statsmodels.stats.multitest, numpy'");
}

/** Runs a shell command with the text on its standard input; its standard output, or empty on failure. */
inline std::string runWithInput (const std::string& command, const std::string& input)
{
    const TempFolder folder;
    const auto stdinFile = folder.file ("input.txt");
    stdinFile.replaceWithText (juce::String::fromUTF8 (input.c_str()));
    const auto full = command + " < '" + stdinFile.getFullPathName().toStdString() + "'";
    std::string output;
    auto* pipe = ::popen (full.c_str(), "r");
    if (pipe == nullptr)
        return {};
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread (buffer, 1, sizeof (buffer), pipe)) > 0)
        output.append (buffer, n);
    return ::pclose (pipe) == 0 ? output : std::string();
}

/** Runs a python3 program given as text, with the input on its standard input. */
inline std::string runPython (const std::string& program, const std::string& input = {})
{
    const TempFolder folder;
    const auto script = folder.file ("program.py");
    script.replaceWithText (juce::String::fromUTF8 (program.c_str()));
    return runWithInput (pythonCommand() + " '" + script.getFullPathName().toStdString() + "'", input);
}

/** The numbers of a text separated by white space. */
inline std::vector<double> numbersOf (const std::string& text)
{
    std::vector<double> values;
    std::istringstream stream (text);
    double v = 0.0;
    while (stream >> v)
        values.push_back (v);
    return values;
}

inline std::string joined (const std::vector<double>& values)
{
    std::ostringstream out;
    out.precision (17);
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i > 0 ? " " : "") << values[i];
    return out.str();
}

/** The command that runs a script of the scripts folder. */
inline std::string scriptCommand (const std::string& name)
{
    return pythonCommand() + " '" + std::string (SARNIK_TESTS_DIR) + "/../scripts/" + name + "'";
}

inline std::string permutationScript()
{
    return scriptCommand ("dna-permutation-test");
}
} // namespace sarnik::test
