#include "Core/Platform/SarnikLog.h"

#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/OwnerOnlyFiles.h"

namespace
{
bool appendText (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    if (! out.writeText (text, false, false, nullptr))
        return false;
    out.flush();
    return out.getStatus().wasOk();
}
} // namespace

SarnikLog::SarnikLog (const juce::File& dataFolder)
    : logFile (dataFolder.getChildFile ("logs").getChildFile ("sarnik.log"))
{
    // The log is often the first to make the data folder: it is made for the user alone.
    sarnik::createOwnerOnlyFolder (logFile.getParentDirectory());
    logMessage ("Start | log open");
}

SarnikLog::~SarnikLog()
{
    logMessage ("---- end of session");
}

juce::String SarnikLog::headerLine (juce::Time now)
{
    return "---- Sarnik " + sarnik::buildInfoText() + " | " + juce::SystemStats::getOperatingSystemName()
         + " | " + now.toString (true, true, true, false);
}

juce::String SarnikLog::messageLines (juce::Time now, const juce::String& message)
{
    auto text = now.toString (false, true, true, true) + " " + message + "\n";
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

void SarnikLog::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);

    if (logFile.existsAsFile() && logFile.getSize() > maximumFileSize)
    {
        logFile.deleteFile();
        headerWritten = false;
    }

    const auto now = juce::Time::getCurrentTime();
    if (! headerWritten)
        headerWritten = appendText (logFile, headerLine (now) + "\r\n");

    appendText (logFile, messageLines (now, message));
}
