#include "Core/Platform/SarnikLog.h"

#include "Core/Platform/BuildInfo.h"
#include "Core/Platform/OwnerOnlyFiles.h"
#include "Core/Platform/SafeFileName.h"

namespace
{
bool appendText (const juce::File& file, const juce::String& text)
{
    // Unbuffered, so the text goes to the system in one write, whose failure is seen here.
    // No sync: a line costs no round trip to the disk, and what the system has taken
    // stays in the file when the program dies.
    juce::FileOutputStream out (file, 0);
    if (! out.openedOk())
        return false;
    return out.writeText (text, false, false, nullptr) && out.getStatus().wasOk();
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
    // Messages carry names and texts from files: a line break in one would start a line
    // of its own, an escape sequence would reach the terminal that shows the log.
    juce::String text = now.toString (false, true, true, true) + " ";
    text.preallocateBytes (text.getNumBytesAsUTF8() + message.getNumBytesAsUTF8() + 2);
    for (const auto c : message)
    {
        if (c == '\t' || ! sarnik::isNameControl ((std::uint32_t) c))
            text += c;
        else if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else
            text += (c < 0x80 ? "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2)
                              : "\\u" + juce::String::toHexString ((int) c).paddedLeft ('0', 4));
    }
    return text + "\r\n";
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
