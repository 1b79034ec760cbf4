#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>

namespace sarnik::test
{
/** A fresh folder under the system's temporary folder, deleted at the end. */
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("sarnik-test-" + uniqueSuffix(), "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        // Links are never followed: a test may link to folders far outside its
        // own, and the framework's recursive calls would change those too.
        namespace fs = std::filesystem;
        const fs::path root (folder.getFullPathName().toStdString());
        std::error_code error;
        fs::permissions (root, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::recursive_directory_iterator entry (root, fs::directory_options::skip_permission_denied, error), end;
             ! error && entry != end; entry.increment (error))
        {
            std::error_code entryError;
            if (entry->symlink_status (entryError).type() == fs::file_type::directory)
                fs::permissions (entry->path(), fs::perms::owner_all, fs::perm_options::add, entryError);
        }
        fs::remove_all (root, error);
    }

    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    // Test processes run in parallel and share the temporary folder.
    static juce::String uniqueSuffix()
    {
        std::random_device device;
        return juce::String::toHexString ((juce::int64) (((juce::uint64) device() << 32) | device()));
    }

    juce::File folder;
};

/** Collects every line written through juce::Logger while it lives. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        std::lock_guard<std::mutex> guard (lock);
        lines.add (message);
    }

    juce::StringArray all() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return lines;
    }

    /** Number of lines that start with the text. */
    int countStartingWith (const juce::String& start) const
    {
        std::lock_guard<std::mutex> guard (lock);
        int n = 0;
        for (const auto& line : lines)
            if (line.startsWith (start))
                ++n;
        return n;
    }

    bool contains (const juce::String& start) const { return countStartingWith (start) > 0; }

    void clear()
    {
        std::lock_guard<std::mutex> guard (lock);
        lines.clear();
    }

private:
    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray lines;
};

/** Writes the bytes as the whole file, making its folder; an empty text leaves an empty file
    (the framework deletes a file that is replaced with nothing). One definition for every test:
    two inline ones of this name would let the linker pick either. */
inline bool writeBytes (const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    if (bytes.empty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** Runs a shell command with its output dropped; true on exit code 0. */
inline bool runShell (const std::string& command)
{
    return std::system (("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

/** True when the tool is on the path. */
inline bool haveTool (const std::string& tool)
{
    return runShell ("command -v " + tool);
}

/** Waits for the condition, looking every millisecond, at most a generous 30 seconds;
    whether it came. */
inline bool eventually (const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace sarnik::test
