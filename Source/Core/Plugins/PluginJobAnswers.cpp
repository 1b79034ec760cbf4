#include "Core/Plugins/PluginJobAnswers.h"

#include "Core/Platform/ProcessSpawn.h"
#include "Core/Platform/WholeFile.h"

#include <map>
#include <mutex>

namespace sarnik
{
namespace
{
/** Answers are a few short lines; a larger file is no answer. */
constexpr std::size_t maxAnswerBytes = std::size_t (16) << 20;
constexpr int textPollMs = 30;

/** A free name, the file itself not made: a parent that ends before its child writes leaves
    nothing in the temporary folder. */
juce::File freshAnswerFile()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getNonexistentChildFile ("sarnik-answer-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                  ".txt", false);
}

std::string readAnswer (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, maxAnswerBytes).failure != WholeFileFailure::none)
        return {};
    return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view trimmed (std::string_view text) noexcept
{
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);
    return text;
}

bool elapsed (std::uint32_t start, int limitMs)
{
    return juce::Time::getMillisecondCounter() - start >= (std::uint32_t) limitMs;
}
} // namespace

juce::File temporaryFileFor (const juce::File& output)
{
    return output.getSiblingFile (output.getFileName() + ".neu");
}

void removeJobAnswer (const juce::File& answer)
{
    answer.deleteFile();
    temporaryFileFor (answer).deleteFile();
}

std::string runPluginJobForAnswer (const juce::StringArray& command, int timeLimitMs, const std::atomic<bool>* cancel)
{
    return runPluginJob (command, timeLimitMs, cancel).text;
}

PluginJobAnswer runPluginJob (const juce::StringArray& command, int timeLimitMs, const std::atomic<bool>* cancel)
{
    PluginJobAnswer answer;
    if (command.isEmpty() || timeLimitMs <= 0)
        return answer;
    const auto answerFile = freshAnswerFile();
    auto withAnswer = command;
    withAnswer.add (answerFile.getFullPathName());
    ChildProcess child;
    if (! child.start (withAnswer))
    {
        removeJobAnswer (answerFile);
        return answer;
    }
    answer.started = true;
    const auto start = juce::Time::getMillisecondCounter();
    while (! child.waitForEnd (0))
    {
        if ((cancel != nullptr && cancel->load()) || elapsed (start, timeLimitMs))
        {
            child.kill();
            removeJobAnswer (answerFile);
            return answer;
        }
        child.waitForEnd (textPollMs);
    }
    auto text = readAnswer (answerFile);
    removeJobAnswer (answerFile);
    if (child.endSignal() == 0 && child.exitCode() == 0)
        answer.text = std::move (text);
    return answer;
}

std::string pluginJobAnswerValue (std::string_view answer, std::string_view prefix)
{
    std::string value;
    while (! answer.empty())
    {
        const auto end = answer.find ('\n');
        auto line = answer.substr (0, end);
        answer = end == std::string_view::npos ? std::string_view() : answer.substr (end + 1);
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        if (line.substr (0, prefix.size()) == prefix)
            value = std::string (trimmed (line.substr (prefix.size())));
    }
    return value;
}

std::string runPluginJobForLine (const juce::StringArray& command, std::string_view prefix, int timeLimitMs,
                                 const std::atomic<bool>* cancel)
{
    return pluginJobAnswerValue (runPluginJobForAnswer (command, timeLimitMs, cancel), prefix);
}

bool runPluginJobForFile (const juce::StringArray& command, const juce::File& outputFile, int timeLimitMs,
                          const std::atomic<bool>* cancel)
{
    if (command.isEmpty() || timeLimitMs <= 0)
        return false;
    // A file left from an earlier run must never pass for this run's result.
    outputFile.deleteFile();
    ChildProcess child;
    if (! child.start (command))
        return false;
    const auto start = juce::Time::getMillisecondCounter();
    // A child ended while it wrote leaves its temporary; nothing else would take it away.
    struct Tidy
    {
        const juce::File temporary;
        ~Tidy() { temporary.deleteFile(); }
    } tidy {temporaryFileFor (outputFile)};
    while (! child.waitForEnd (0))
    {
        if ((cancel != nullptr && cancel->load()) || elapsed (start, timeLimitMs))
        {
            child.kill();
            return false;
        }
        child.waitForEnd (juce::jmin (50, timeLimitMs));
    }
    return child.endSignal() == 0 && child.exitCode() == 0 && outputFile.existsAsFile();
}

bool isHexClassId (std::string_view text) noexcept
{
    if (text.size() != 32)
        return false;
    for (const char c : text)
        if (! ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::string runClassIdJob (const juce::StringArray& command, int timeLimitMs)
{
    if (command.isEmpty() || timeLimitMs <= 0)
        return {};
    const auto answerFile = freshAnswerFile();
    auto withAnswer = command;
    withAnswer.add (answerFile.getFullPathName());
    std::string text;
    ChildProcess child;
    if (child.start (withAnswer))
    {
        if (child.waitForEnd (timeLimitMs))
            text = std::string (trimmed (readAnswer (answerFile)));
        else
            child.kill();
    }
    removeJobAnswer (answerFile);
    if (! isHexClassId (text))
        return {};
    for (auto& c : text)
        if (c >= 'a' && c <= 'f')
            c = (char) (c - 'a' + 'A');
    return text;
}

std::string queryVst3ClassIdCached (const juce::StringArray& command, int timeLimitMs)
{
    if (command.isEmpty() || timeLimitMs <= 0)
        return {};
    static std::mutex cacheLock;
    static std::map<std::string, std::string> cache;
    const auto key = command.joinIntoString ("|").toStdString();
    {
        const std::lock_guard<std::mutex> hold (cacheLock);
        if (const auto found = cache.find (key); found != cache.end())
            return found->second;
    }
    // The child runs without the lock, so several threads may ask at once.
    auto answer = runClassIdJob (command, timeLimitMs);
    if (! answer.empty())
    {
        const std::lock_guard<std::mutex> hold (cacheLock);
        cache[key] = answer;
    }
    return answer;
}

bool pluginRunsNatively (const juce::File&)
{
    return true;
}

bool pluginNeedsTranslation (const juce::File&)
{
    return false;
}

bool translationLayerAvailable()
{
    return false;
}

} // namespace sarnik
