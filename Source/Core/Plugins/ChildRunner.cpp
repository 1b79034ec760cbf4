/*
 * Runs a command in a child process and sorts the way it ended into a ChildRunOutcome, with
 * helpers that pick the job program, shorten output for display and read a progress file.
 * runChildProcess removes the old output file, starts the child and polls it on the calling thread
 * for progress, cancellation and the time limit. outcomeOfExit judges only a child that was not
 * ended by that loop, for its output or by a signal.
 */
#include "Core/Plugins/ChildRunner.h"

#include "Core/Formats/NumberText.h"
#include "Core/Platform/ProcessSpawn.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/Vst3VendorReader.h"

namespace sarnik
{
namespace
{
/** A progress file holds one number; anything longer is not one. */
constexpr std::size_t maxProgressBytes = 4096;

ChildRunOutcome outcomeOfExit (int exitCode, const juce::File& outputFile)
{
    // Windows reports a fatal exception as a status from 0xC0000000 up, which is negative as an
    // int: -1073741819 is 0xC0000005, an access violation. The cast makes one comparison catch
    // them; -1 (0xFFFFFFFF) counts as a crash too.
    if (exitCode == 71 || (std::uint32_t) exitCode >= 0xC0000000u)
        return ChildRunOutcome::crashed;
    // The child's own code when its plugin ran into the child's memory limit.
    if (exitCode == 72)
        return ChildRunOutcome::outOfMemory;
    if (exitCode != 0)
        return ChildRunOutcome::failed;
    return outputFile.existsAsFile() ? ChildRunOutcome::done : ChildRunOutcome::failed;
}
} // namespace

juce::File pluginJobProgramBeside (const juce::File& program)
{
    const auto jobs = program.getSiblingFile ("SarnikPluginJob");
    return jobs.existsAsFile() ? jobs : program;
}

juce::File pluginJobProgram()
{
    return pluginJobProgramBeside (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

std::string outputExcerpt (const std::string& output, std::size_t bytes)
{
    // Whole characters from the end: the reason a job gives stands last.
    auto start = output.size() > bytes ? output.size() - bytes : 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a cut that lands on one moves
    // forward. With a limit of 3, "xéab" (5 bytes) is first cut inside the é and gives "ab".
    while (start < output.size() && (static_cast<unsigned char> (output[start]) & 0xC0) == 0x80)
        ++start;
    const auto text = output.substr (start);
    juce::StringArray words;
    words.addTokens (juce::String::fromUTF8 (cleanTableField (text).c_str()), " ", "");
    words.removeEmptyStrings();
    // Broken bytes come out as three-byte replacement characters: the bound holds for the result.
    auto excerpt = words.joinIntoString (" ").toStdString();
    auto cut = excerpt.size() > bytes ? excerpt.size() - bytes : 0;
    while (cut < excerpt.size() && (static_cast<unsigned char> (excerpt[cut]) & 0xC0) == 0x80)
        ++cut;
    return excerpt.substr (cut);
}

// The limit counts characters, not bytes, and the dots come on top of it. With 10 characters,
// "Loading the plugin" gives "Loading...", because "Loading the" would need 11.
std::string outputOpening (const std::string& output, int characters)
{
    // The head of the output is its first bytes as written, whatever follows it.
    const auto head = output.substr (0, std::min (output.size(), ChildProcess::outputKeptAtEachEnd));
    juce::StringArray words;
    words.addTokens (juce::String::fromUTF8 (cleanTableField (head).c_str()), " ", "");
    words.removeEmptyStrings();
    juce::String opening;
    for (const auto& word : words)
    {
        const auto longer = opening.isEmpty() ? word : opening + " " + word;
        if (longer.length() > characters)
        {
            // A first word longer than the whole is cut inside itself.
            opening = opening.isEmpty() ? word.substring (0, characters) : opening;
            return (opening + "...").toStdString();
        }
        opening = longer;
    }
    return opening.toStdString();
}

// A job in a juce::ThreadPool is told to stop through the job, not its thread, so both are asked.
// runChildProcess does not call this; it watches only its cancel flag.
bool callerAskedToEnd()
{
    const auto* poolJob = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    return juce::Thread::currentThreadShouldExit() || (poolJob != nullptr && poolJob->shouldExit());
}

std::optional<double> readProgressFile (const juce::File& progressFile)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (progressFile, bytes, maxProgressBytes).failure != WholeFileFailure::none)
        return std::nullopt;
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize()).trim();
    const auto value = parseNumberText (text.toStdString());
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // refused too. "0.5" passes, "50" does not.
    if (! value || ! (*value >= 0.0 && *value <= 1.0))
        return std::nullopt;
    return value;
}

ChildRunResult runChildProcess (const juce::StringArray& arguments, const juce::File& outputFile, int timeLimitMs,
                                const std::atomic<bool>* cancel, const juce::File& progressFile,
                                const std::function<void (std::optional<double>)>& progress)
{
    ChildRunResult result;
    if (arguments.isEmpty() || timeLimitMs <= 0)
        return result;
    // Must come before the start: outcomeOfExit takes the file's existence as proof that this run
    // wrote it.
    outputFile.deleteFile();

    ChildProcess child;
    if (! child.start (arguments))
        return result;
    // Unsigned differences stay right when the millisecond counter wraps: from 0xFFFFFF00 to 100
    // is 356 ms.
    const auto start = juce::Time::getMillisecondCounter();
    const auto report = [&] {
        if (progress)
            progress (readProgressFile (progressFile));
    };
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };

    bool reported = false;
    std::uint32_t lastReport = 0;
    while (! child.waitForEnd (0))
    {
        const auto now = juce::Time::getMillisecondCounter();
        // The flag makes the first pass report at once, whatever the counter reads; later reports
        // are at least 250 ms apart.
        if (! reported || now - lastReport >= 250u)
        {
            report();
            reported = true;
            lastReport = now;
        }
        if (cancelled())
        {
            child.kill();
            result.outcome = ChildRunOutcome::cancelled;
            result.output = child.output();
            return result;
        }
        if (now - start >= (std::uint32_t) timeLimitMs)
        {
            child.kill();
            // Cancellation is asked again because it may have been requested since the check
            // above; it then takes precedence over the time limit.
            result.outcome = cancelled() ? ChildRunOutcome::cancelled : ChildRunOutcome::timedOut;
            result.output = child.output();
            return result;
        }
        // Waiting in steps of 50 ms ends the loop soon after the child does, yet keeps
        // cancellation prompt. The progress callback runs in this loop as well, so a slow one
        // delays both checks.
        if (child.waitForEnd (50))
            break;
    }

    // Passes on what the child wrote after the last timed report. Cancelled and timed-out runs
    // return before this.
    report();
    result.output = child.output();
    // Asked before the signal, so that a child ended for its output is not reported as crashed.
    if (child.endedForOutput())
    {
        result.outcome = ChildRunOutcome::endlessOutput;
        return result;
    }
    if (child.endSignal() != 0)
    {
        // A death by signal is a crash here; the framework's runner would read it as 0.
        result.outcome = ChildRunOutcome::crashed;
        result.signal = child.endSignal();
        return result;
    }
    result.exitCode = child.exitCode();
    result.outcome = outcomeOfExit (result.exitCode, outputFile);
    return result;
}

} // namespace sarnik
