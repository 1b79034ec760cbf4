#include "Core/Plugins/ClapDescriptorReader.h"

#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/ProcessSpawn.h"
#include "Core/Platform/WholeFile.h"

#include <atomic>
#include <string_view>

namespace sarnik
{
namespace
{
/** A line per plugin of every installed file; far more than any computer holds. */
constexpr std::size_t maxTableBytes = std::size_t (64) << 20;
constexpr std::size_t maxAnswerBytes = std::size_t (16) << 20;
constexpr int describeLimitMs = 15000;
constexpr int pollMs = 30;

std::vector<std::string> columnsOf (std::string_view line)
{
    std::vector<std::string> columns;
    for (;;)
    {
        const auto cut = line.find ('\t');
        columns.emplace_back (line.substr (0, cut));
        if (cut == std::string_view::npos)
            return columns;
        line.remove_prefix (cut + 1);
    }
}

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

/** The non-empty lines of the text, at LF, CR LF or CR. */
std::vector<std::string> textLines (std::string_view text)
{
    std::vector<std::string> lines;
    while (! text.empty())
    {
        const auto end = text.find_first_of ("\r\n");
        if (end != 0)
            lines.emplace_back (text.substr (0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix (end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    }
    return lines;
}

std::string readText (const juce::File& file, std::size_t limit)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, limit).failure != WholeFileFailure::none)
        return {};
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace

std::string fileStamp (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return std::to_string (file.getSize()) + ":" + std::to_string (file.getLastModificationTime().toMilliseconds());
}

class ClapDescriptorReader::Job : public juce::Thread
{
public:
    Job (ClapDescriptorReader& owner, std::vector<juce::File> toDescribe, std::function<void()> done, juce::File program)
        : juce::Thread ("CLAP descriptors"), reader (owner), files (std::move (toDescribe)), completion (std::move (done)),
          executable (std::move (program))
    {
    }

    ~Job() override
    {
        end();
    }

    void end()
    {
        cancel.store (true);
        signalThreadShouldExit();
        // The cancel flag kills a child the job waits for, so the thread ends within a
        // poll; it is never deleted while it still runs.
        if (! waitForThreadToExit (2000))
            waitForThreadToExit (-1);
    }

    void run() override
    {
        for (const auto& file : files)
        {
            if (threadShouldExit() || cancel.load())
                return;
            describe (file);
            if (cancel.load())
                return;
            reader.save();
            if (completion)
                platform::postToMessageThread (completion);
        }
    }

private:
    void describe (const juce::File& file)
    {
        const auto answerFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile (juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                   + "-sarnik-clap-description");
        answerFile.create();
        ChildProcess child;
        if (child.start ({executable.getFullPathName(), "--clap-describe", file.getFullPathName(), answerFile.getFullPathName()}))
        {
            const auto start = juce::Time::getMillisecondCounter();
            bool ended = false;
            while (! (ended = child.waitForEnd (0)))
            {
                if (cancel.load() || juce::Time::getMillisecondCounter() - start >= (std::uint32_t) describeLimitMs)
                    break;
                child.waitForEnd (pollMs);
            }
            if (! ended)
                child.kill();
            else if (child.endSignal() == 0 && child.exitCode() == 0)
            {
                const auto stamp = fileStamp (file);
                const auto prefix = file.getFullPathName().toStdString() + "\t" + stamp + "\t";
                for (const auto& line : textLines (readText (answerFile, maxAnswerBytes)))
                    reader.addLine (prefix + line);
            }
        }
        answerFile.deleteFile();
    }

    ClapDescriptorReader& reader;
    const std::vector<juce::File> files;
    const std::function<void()> completion;
    const juce::File executable;
    std::atomic<bool> cancel {false};
};

ClapDescriptorReader::ClapDescriptorReader (const juce::File& tableFile)
    : table (tableFile), jobProgram (juce::File::getSpecialLocation (juce::File::currentExecutableFile))
{
    stored = textLines (readText (table, maxTableBytes));
}

ClapDescriptorReader::~ClapDescriptorReader()
{
    stopJob();
}

std::vector<ClapDescriptor> ClapDescriptorReader::descriptorsFor (const juce::File& clapFile) const
{
    const auto stamp = fileStamp (clapFile);
    std::vector<ClapDescriptor> descriptors;
    if (stamp.empty())
        return descriptors;
    const std::lock_guard<std::mutex> hold (lock);
    for (const auto& line : stored)
    {
        const auto columns = columnsOf (line);
        if (columns.size() != 6 || columns[1] != stamp || juce::File::createFileWithoutCheckingPath (columns[0]) != clapFile)
            continue;
        descriptors.push_back ({columns[2], columns[3], columns[4] == "-" ? std::string() : columns[4], columns[5] == "1"});
    }
    return descriptors;
}

void ClapDescriptorReader::addLine (const std::string& line)
{
    const auto columns = columnsOf (line);
    if (columns.size() != 6)
        return;
    const auto fileKey = columns[0] + "\t";
    const auto stampKey = fileKey + columns[1] + "\t";
    const auto idKey = stampKey + columns[2] + "\t";
    const std::lock_guard<std::mutex> hold (lock);
    std::erase_if (stored, [&] (const std::string& old) {
        return (startsWith (old, fileKey) && ! startsWith (old, stampKey)) || startsWith (old, idKey);
    });
    stored.push_back (line);
}

void ClapDescriptorReader::save() const
{
    std::string text;
    {
        const std::lock_guard<std::mutex> hold (lock);
        for (const auto& line : stored)
            text += line + "\r\n";
    }
    if (table.getParentDirectory().createDirectory())
        replaceFileWithBytes (table, text.data(), text.size());
}

void ClapDescriptorReader::refresh (const std::vector<juce::File>& clapFiles, std::function<void()> completion)
{
    stopJob();
    std::vector<juce::File> toDescribe;
    for (const auto& file : clapFiles)
        if (descriptorsFor (file).empty())
            toDescribe.push_back (file);
    if (toDescribe.empty())
        return;
    job = std::make_unique<Job> (*this, std::move (toDescribe), std::move (completion), jobProgram);
    job->startThread();
}

void ClapDescriptorReader::stopJob()
{
    if (job == nullptr)
        return;
    job->end();
    job.reset();
}

bool ClapDescriptorReader::isJobRunning() const
{
    return job != nullptr && job->isThreadRunning();
}

void ClapDescriptorReader::setJobProgram (const juce::File& program)
{
    jobProgram = program;
}

std::vector<std::string> ClapDescriptorReader::lines() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return stored;
}

} // namespace sarnik
