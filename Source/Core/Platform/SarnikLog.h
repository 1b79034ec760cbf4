#pragma once

#include <juce_core/juce_core.h>

/** The one log of the program: every line handed to juce::Logger::writeToLog is
    appended to logs/sarnik.log in the data folder.

    The file starts with a header line (product, build, system, local date and
    time); every message is one line that starts with the local time of day on
    a 24-hour clock, with the control characters of its text escaped, so that
    a name from a file never forges a line. Lines end with CR LF. A file above
    10 MiB is deleted and started again. The file is opened and closed for every line, under one lock, so any
    thread may log and lines never interleave. Each line goes to the system in one write
    and is not synced: it waits for no disk, and stays in the file when the program dies. Failures are silent: a folder
    that cannot be written only loses lines. */
class SarnikLog : public juce::Logger
{
public:
    /** Sets up logs/sarnik.log in the data folder and logs "Start | log open". */
    explicit SarnikLog (const juce::File& dataFolder);

    /** Logs "---- end of session". */
    ~SarnikLog() override;

    void logMessage (const juce::String& message) override;

    juce::File getLogFile() const { return logFile; }

    /** The size above which the file is deleted and started again. */
    static constexpr juce::int64 maximumFileSize = 10 * 1024 * 1024;

    /** The header line (without line end) for the given local time. */
    static juce::String headerLine (juce::Time now);

    /** A message as it is written: time, blank, text, CR LF; one line, whatever the text
        holds. Its control characters but the tab are written as escapes: \n, \r,
        \x1b below 0x80, \u202e above. */
    static juce::String messageLines (juce::Time now, const juce::String& message);

private:
    juce::File logFile;
    juce::CriticalSection lock;
    bool headerWritten = false;

    JUCE_DECLARE_NON_COPYABLE (SarnikLog)
};
