/*
 * Keeps a tab-separated table of the plugins inside CLAP files and has child processes fill in
 * what it lacks. refresh picks the files without fresh lines and starts one Job thread, whose
 * answers go through finish into addLine or storeFailure and then to disk with save. Queries
 * compare a newly taken file stamp with the one in the line, so a changed file counts as unknown
 * until it is described again. The mutex guards only the lines; the job pointer has no lock, so
 * calls that start, stop or wait for the job must not overlap.
 */
#include "Core/Plugins/ClapDescriptorReader.h"

#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/PluginFileQuestions.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <atomic>
#include <string_view>

namespace sarnik
{
namespace
{
/** A line per plugin of every installed file; far more than any computer holds. */
constexpr std::size_t maxTableBytes = std::size_t (64) << 20;
constexpr int defaultDescribeLimitMs = 15000;

// A line with n tabs gives n + 1 columns, empty ones included. The count tells the kind of a line:
// six for a plugin, five for features, four for a failure.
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
    // A text shorter than the prefix compares as different, so no length check is needed.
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
        // CR LF is taken as one end: for "a\r\n\r\nb" the first pass keeps "a" and removes three
        // characters, the second finds an end at 0, keeps nothing and removes two, and the last
        // keeps "b".
        text.remove_prefix (end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
    }
    return lines;
}

// Any read failure gives an empty string, so the reader then starts without stored lines.
std::string readText (const juce::File& file, std::size_t limit)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, limit).failure != WholeFileFailure::none)
        return {};
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

std::vector<std::string> wordsOf (const std::string& text)
{
    std::vector<std::string> words;
    juce::StringArray parts;
    parts.addTokens (juce::String::fromUTF8 (text.c_str()), " ", "");
    parts.removeEmptyStrings();
    for (const auto& part : parts)
        words.push_back (part.toStdString());
    return words;
}

/** The plugin line with its name and vendor cleaned; other lines as they are. */
std::string cleanedLine (const std::vector<std::string>& columns)
{
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        if (i > 0)
            line += '\t';
        // Only six-column lines hold a name (index 3) and a vendor (index 4); in the shorter lines
        // these places hold an id, feature words or a reason, which must stay as they are.
        const bool name = columns.size() == 6 && (i == 3 || i == 4);
        auto value = name ? cleanTableField (columns[i]) : columns[i];
        // A vendor that cleaning leaves empty is no vendor.
        if (name && i == 4 && value.empty())
            value = "-";
        line += value;
    }
    return line;
}
} // namespace

std::string fileStamp (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    return std::to_string (file.getSize()) + ":" + std::to_string (file.getLastModificationTime().toMilliseconds());
}

// The thread of one refresh. It has its own copies of the files, the program and the limit, but
// writes through the reader, which must therefore outlive it.
class ClapDescriptorReader::Job : public juce::Thread
{
public:
    Job (ClapDescriptorReader& owner, std::vector<juce::File> toDescribe, std::function<void()> done, juce::File program,
         int limitMs)
        : juce::Thread ("CLAP descriptors"), reader (owner), files (std::move (toDescribe)), completion (std::move (done)),
          executable (std::move (program)), limit (limitMs)
    {
    }

    ~Job() override
    {
        // stopJob has called end before it deletes the job; on a thread that has ended, the second
        // call returns at once.
        end();
    }

    void end()
    {
        cancel.store (true);
        signalThreadShouldExit();
        // The cancel flag kills the children the job waits for, so the thread ends
        // within a poll; it is never deleted while it still runs.
        if (! waitForThreadToExit (2000))
            waitForThreadToExit (-1);
    }

    void run() override
    {
        PluginFileQuestion question;
        question.command = [this] (const juce::File& file, const juce::File& answer) {
            return juce::StringArray {executable.getFullPathName(), "--clap-describe", file.getFullPathName(),
                                      answer.getFullPathName()};
        };
        question.stampOf = fileStamp;
        question.answerSuffix = "-sarnik-clap-description";
        question.reasonPrefix = describeReasonPrefix;
        question.limitMs = limit;
        question.stop = [this] { return threadShouldExit() || cancel.load(); };
        askPluginFiles (files, question, [this] (const PluginFileAnswer& end) {
            finish (end);
            // Saving after each answer keeps the finished files in the table when the job is
            // stopped later.
            reader.save();
            // Posted, not called here: a callback that calls refresh or stopJob on this thread
            // would make it wait for its own end.
            if (completion)
                platform::postToMessageThread (completion);
        });
    }

private:
    void finish (const PluginFileAnswer& end)
    {
        const auto path = end.file.getFullPathName();
        if (! end.started)
        {
            // This program could not start: nothing is known of the plugin, so nothing is kept.
            juce::Logger::writeToLog ("Plugins | describe not started | " + path);
            return;
        }
        auto reason = end.reason;
        if (reason.empty())
        {
            int described = 0;
            // The child's lines begin at the id, so path and stamp are put in front: an answer
            // line of four columns becomes a plugin line of six, one of three becomes a features
            // line of five. Other counts are dropped, so a child cannot write a failure line
            // itself.
            const auto prefix = path.toStdString() + "\t" + end.stamp + "\t";
            for (const auto& line : textLines (end.answer))
            {
                const auto columns = columnsOf (prefix + line);
                if (columns.size() == 6)
                    ++described;
                if (columns.size() == 6 || columns.size() == 5)
                    reader.addLine (prefix + line);
            }
            // Features lines alone are no description; the failure stored below then replaces
            // those already added for this stamp.
            if (described == 0)
                reason = NEEDS_TRANS ("no plugin in its answer");
        }
        if (reason.empty())
            return;
        juce::Logger::writeToLog ("Plugins | describe failed | " + path + " | " + juce::String::fromUTF8 (reason.c_str()));
        reader.storeFailure (end.file, end.stamp, reason);
    }

    ClapDescriptorReader& reader;
    const std::vector<juce::File> files;
    const std::function<void()> completion;
    const juce::File executable;
    const int limit;
    std::atomic<bool> cancel {false};
};

ClapDescriptorReader::ClapDescriptorReader (const juce::File& tableFile)
    : table (tableFile), jobProgram (pluginJobProgram())
{
    // No lock is needed, as no job can exist yet.
    stored = textLines (readText (table, maxTableBytes));
}

ClapDescriptorReader::~ClapDescriptorReader()
{
    // The job reaches the lines and the mutex through a reference to this reader, so it has to end
    // before the members go.
    stopJob();
}

std::vector<ClapDescriptor> ClapDescriptorReader::descriptorsFor (const juce::File& clapFile) const
{
    const auto stamp = fileStamp (clapFile);
    std::vector<ClapDescriptor> descriptors;
    if (stamp.empty())
        return descriptors;
    // A features line may stand before or after its plugin's line, so both are collected in one
    // pass and joined by id once the lock is released.
    std::vector<std::pair<std::string, std::vector<std::string>>> features;
    {
        const std::lock_guard<std::mutex> hold (lock);
        for (const auto& line : stored)
        {
            const auto columns = columnsOf (line);
            // Paths are compared as juce::File, which follows the platform's rule on upper and
            // lower case; stamps must match exactly.
            if ((columns.size() != 6 && columns.size() != 5) || columns[1] != stamp
                || juce::File::createFileWithoutCheckingPath (columns[0]) != clapFile)
                continue;
            if (columns.size() == 5)
            {
                if (columns[2] == clapFeaturesMark)
                    features.emplace_back (columns[3], wordsOf (columns[4]));
                continue;
            }
            // Lines stored before names were cleaned are cleaned as they are read.
            auto vendor = columns[4] == "-" ? std::string() : cleanTableField (columns[4]);
            descriptors.push_back ({columns[2], cleanTableField (columns[3]), std::move (vendor), columns[5] == "1", {}});
        }
    }
    for (auto& descriptor : descriptors)
        for (const auto& [id, words] : features)
            if (id == descriptor.id)
                descriptor.features = words;
    return descriptors;
}

std::string ClapDescriptorReader::failureFor (const juce::File& clapFile) const
{
    const auto stamp = fileStamp (clapFile);
    if (stamp.empty())
        return {};
    const std::lock_guard<std::mutex> hold (lock);
    for (const auto& line : stored)
    {
        const auto columns = columnsOf (line);
        // An empty result means "no failure" to the callers, so a failure stored without a reason
        // still has to answer with some text.
        if (columns.size() == 4 && columns[2] == clapFailureMark && columns[1] == stamp
            && juce::File::createFileWithoutCheckingPath (columns[0]) == clapFile)
            return columns[3].empty() ? std::string (NEEDS_TRANS ("failed")) : columns[3];
    }
    return {};
}

bool ClapDescriptorReader::needsDescription (const juce::File& clapFile) const
{
    // failureFor locks the mutex itself, so it has to run before the lock below: a std::mutex must
    // not be locked twice by one thread.
    if (! failureFor (clapFile).empty())
        return false;
    const auto stamp = fileStamp (clapFile);
    if (stamp.empty())
        return true;
    // A description of an older program has no features lines: it is made again once.
    int plugins = 0, featured = 0;
    const std::lock_guard<std::mutex> hold (lock);
    for (const auto& line : stored)
    {
        const auto columns = columnsOf (line);
        if (columns.size() < 5 || columns[1] != stamp || juce::File::createFileWithoutCheckingPath (columns[0]) != clapFile)
            continue;
        if (columns.size() == 6)
            ++plugins;
        else if (columns.size() == 5 && columns[2] == clapFeaturesMark)
            ++featured;
    }
    // Three plugin lines with two features lines give true, three of both give false.
    return plugins == 0 || featured < plugins;
}

void ClapDescriptorReader::addLine (const std::string& line)
{
    const auto columns = columnsOf (line);
    const bool plugin = columns.size() == 6;
    const bool features = columns.size() == 5 && columns[2] == clapFeaturesMark;
    const bool failure = columns.size() == 4 && columns[2] == clapFailureMark;
    if (! plugin && ! features && ! failure)
        return;
    // The closing tab keeps a key from matching a longer value: stamp "10:5" with its tab does not
    // fit a line of stamp "10:57". A plugin's id key is path, stamp and id; for features the mark
    // stands before the id, so both kinds of line for one id can stay side by side.
    const auto fileKey = columns[0] + "\t";
    const auto stampKey = fileKey + columns[1] + "\t";
    const auto idKey = stampKey + columns[2] + "\t" + (features ? columns[3] + "\t" : std::string());
    const auto failureKey = stampKey + clapFailureMark + "\t";
    const auto clean = cleanedLine (columns);
    const std::lock_guard<std::mutex> hold (lock);
    // Afterwards the lines left under this path all carry the new line's stamp. The new line goes
    // to the end even when it replaces one further up, so the order of the table can change.
    std::erase_if (stored, [&] (const std::string& old) {
        if (startsWith (old, fileKey) && ! startsWith (old, stampKey))
            return true;
        // A failure replaces whatever the stamp had; a description replaces the failure.
        if (failure)
            return startsWith (old, stampKey);
        if (startsWith (old, failureKey))
            return true;
        // Equal column counts keep a line of another kind in place when its third column happens
        // to equal the id.
        return startsWith (old, idKey) && columnsOf (old).size() == columns.size();
    });
    stored.push_back (clean);
}

void ClapDescriptorReader::storeFailure (const juce::File& clapFile, const std::string& stamp, const std::string& reason)
{
    const auto path = clapFile.getFullPathName().toStdString();
    // A tab or line break in the path would shift the columns or split the line, and a failure
    // without a stamp could not be found again, as failureFor gives up on an empty one.
    if (stamp.empty() || path.find_first_of ("\t\r\n") != std::string::npos)
        return;
    addLine (path + "\t" + stamp + "\t" + clapFailureMark + "\t" + cleanTableField (reason));
}

void ClapDescriptorReader::save() const
{
    // The text is built under the lock but written after it, so nobody waits for the disk to reach
    // the lines.
    std::string text;
    {
        const std::lock_guard<std::mutex> hold (lock);
        for (const auto& line : stored)
            text += line + "\r\n";
    }
    // The other table's save may make the folder a moment before: it is there all the same.
    const auto folder = table.getParentDirectory();
    if (folder.createDirectory() || folder.isDirectory())
        replaceFileWithBytes (table, text.data(), text.size());
}

void ClapDescriptorReader::refresh (const std::vector<juce::File>& clapFiles, std::function<void()> completion)
{
    // The old job ends first, so the lines it has added count in the check below and two jobs
    // never run together. This happens even when no file needs a description.
    stopJob();
    std::vector<juce::File> toDescribe;
    for (const auto& file : clapFiles)
        if (needsDescription (file))
            toDescribe.push_back (file);
    if (toDescribe.empty())
        return;
    // Program and limit are copied into the job, so setJobProgram and setDescribeTimeLimit take
    // effect from the next refresh on.
    job = std::make_unique<Job> (*this, std::move (toDescribe), std::move (completion), jobProgram,
                                 describeLimitMs > 0 ? describeLimitMs : defaultDescribeLimitMs);
    job->startThread();
}

void ClapDescriptorReader::describeAndWait (const std::vector<juce::File>& clapFiles)
{
    refresh (clapFiles, {});
    // Short waits of 50 ms let the loop notice that the calling thread is asked to end. The
    // stopJob after it deletes a finished job or breaks off a running one.
    while (isJobRunning() && ! callerAskedToEnd())
        waitForJob (50);
    stopJob();
}

void ClapDescriptorReader::stopJob()
{
    if (job == nullptr)
        return;
    // Blocks until the thread has ended, so this must not be called on the job's own thread.
    job->end();
    job.reset();
}

bool ClapDescriptorReader::isJobRunning() const
{
    return job != nullptr && job->isThreadRunning();
}

bool ClapDescriptorReader::waitForJob (int milliseconds)
{
    // No job counts as ended; a time of 0 asks without waiting.
    return job == nullptr || job->waitForThreadToExit (milliseconds);
}

void ClapDescriptorReader::setJobProgram (const juce::File& program)
{
    jobProgram = program;
}

void ClapDescriptorReader::setDescribeTimeLimit (int milliseconds)
{
    describeLimitMs = milliseconds;
}

std::vector<std::string> ClapDescriptorReader::lines() const
{
    const std::lock_guard<std::mutex> hold (lock);
    // A copy, so the caller can go through it while the job adds lines.
    return stored;
}

} // namespace sarnik
