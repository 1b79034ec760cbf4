/*
 * Asks plugin files about themselves through child processes, several at a time, and blocks until
 * all are answered or a stop is asked for. askPluginFiles fills free slots, polls the running
 * children and hands each result to the callback on the calling thread, in the order the children
 * are found ended, not in file order. childEndReason decides whether a child's answer file counts:
 * only an empty reason lets readAnswer read it.
 */
#include "Core/Plugins/PluginFileQuestions.h"

#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/PluginJobAnswers.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <list>
#include <string_view>

namespace sarnik
{
namespace
{
/** Answers are a line per plugin of a file; a larger file is no answer. */
constexpr std::size_t maxAnswerBytes = std::size_t (16) << 20;
constexpr int pollMs = 5;
/** A reason quoted from a child's output never runs longer than this. */
constexpr std::size_t maxReasonBytes = 300;

std::string readAnswer (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, maxAnswerBytes).failure != WholeFileFailure::none)
        return {};
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

/** What the job said when it answered nothing: its last line that starts with the prefix. */
std::string reasonInOutput (const std::string& output, const std::string& prefix)
{
    if (prefix.empty())
        return {};
    const auto at = output.rfind (prefix);
    if (at == std::string::npos)
        return {};
    const auto start = at + prefix.size();
    const auto end = output.find_first_of ("\r\n", start);
    auto reason = cleanTableField (std::string_view (output).substr (start, end == std::string::npos ? std::string::npos
                                                                                                     : end - start));
    // A UTF-8 character takes at most four bytes, so 300 / 4 = 75 characters stay within the
    // limit. Cutting by characters keeps the last one whole.
    if (reason.size() > maxReasonBytes)
        reason = juce::String::fromUTF8 (reason.c_str()).substring (0, (int) maxReasonBytes / 4).toStdString();
    return reason;
}

struct Asking
{
    juce::File file;
    juce::File answer;
    std::string stamp;
    ChildProcess child;
    bool started = false;
    std::uint32_t startTime = 0;
    bool timedOut = false;
};
} // namespace

// The order of the tests matters: a child killed for time or endless output may also show a signal
// or an exit code, and the true cause must win. Empty means that it ended by itself with code 0.
std::string childEndReason (const ChildProcess& child, bool timedOut, int limitMs, const std::string& reasonPrefix)
{
    // 2000 gives "2 s" and 1500 gives "1500 ms".
    if (timedOut)
        return "no answer within "
               + (limitMs % 1000 == 0 ? std::to_string (limitMs / 1000) + " s" : std::to_string (limitMs) + " ms");
    if (child.endedForOutput())
    {
        const auto opening = outputOpening (child.output());
        return opening.empty() ? std::string (NEEDS_TRANS ("wrote without end")) : "wrote without end: " + opening;
    }
    if (child.endSignal() != 0)
        return "ended by signal " + std::to_string (child.endSignal());
    if (child.exitCode() == 71)
        return NEEDS_TRANS ("crashed");
    if (child.exitCode() == 72)
        return NEEDS_TRANS ("used more memory than allowed");
    if (child.exitCode() == 0)
        return {};
    const auto said = reasonInOutput (child.output(), reasonPrefix);
    return said.empty() ? "ended with exit code " + std::to_string (child.exitCode()) : said;
}

void askPluginFiles (const std::vector<juce::File>& files, const PluginFileQuestion& question,
                     const std::function<void (const PluginFileAnswer&)>& finished)
{
    // A list keeps every slot at its address while others are added or erased, so a running
    // ChildProcess need not move.
    std::list<Asking> running;
    // A stop ends the children still running; their answer files go with them.
    struct Leftovers
    {
        // running is declared before this guard and so is destroyed after it; the slots still
        // exist when the destructor runs, whichever way the function is left.
        std::list<Asking>& slots;
        ~Leftovers()
        {
            for (auto& slot : slots)
            {
                slot.child.kill();
                removeJobAnswer (slot.answer);
            }
        }
    } leftovers {running};
    const auto stopped = [&question] { return question.stop && question.stop(); };

    std::size_t next = 0;
    while (! stopped())
    {
        while (running.size() < (std::size_t) pluginFilesAskedAtOnce && next < files.size())
        {
            auto& slot = running.emplace_back();
            slot.file = files[next++];
            slot.stamp = question.stampOf ? question.stampOf (slot.file) : std::string();
            // A free name, the file itself not made: a parent that ends before its child writes
            // leaves nothing in the temporary folder.
            slot.answer = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile (juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                            + question.answerSuffix,
                                                        "", false);
            // A child that fails to start keeps its slot with started false; the pass below
            // reports it without waiting, with no reason and no answer.
            slot.started = slot.child.start (question.command (slot.file, slot.answer));
            slot.startTime = juce::Time::getMillisecondCounter();
        }
        if (running.empty())
            return;
        for (auto at = running.begin(); at != running.end();)
        {
            if (stopped())
                return;
            auto& slot = *at;
            if (slot.started && ! slot.child.waitForEnd (0))
            {
                // Unsigned subtraction stays right when the millisecond counter wraps: from
                // 0xFFFFFFF0 to 0x10 it gives 32.
                if (juce::Time::getMillisecondCounter() - slot.startTime < (std::uint32_t) question.limitMs)
                {
                    ++at;
                    continue;
                }
                slot.child.kill();
                slot.timedOut = true;
            }
            // Filled with copies because erasing the slot below ends the reference. The answer has
            // to be read before its file is removed.
            PluginFileAnswer end;
            end.file = slot.file;
            end.stamp = slot.stamp;
            end.started = slot.started;
            if (slot.started)
            {
                end.reason = childEndReason (slot.child, slot.timedOut, question.limitMs, question.reasonPrefix);
                if (end.reason.empty())
                    end.answer = readAnswer (slot.answer);
            }
            removeJobAnswer (slot.answer);
            at = running.erase (at);
            // Asked again just before the callback, so that no result is delivered once a stop is
            // seen.
            if (stopped())
                return;
            finished (end);
        }
        // Waits on the oldest child instead of spinning; the end of any other is noticed on the
        // next pass, after this short wait.
        if (! running.empty())
            running.front().child.waitForEnd (pollMs);
    }
}

} // namespace sarnik
