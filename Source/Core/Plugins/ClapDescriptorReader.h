#pragma once

// The table "clap_descriptors.tsv" in the data folder: the plugins inside each
// installed ".clap" file (id, name, vendor, instrument or not, features) as a
// child process of this program described them, keyed by the file's path and
// stamp, and the files whose description failed, with the reason, so that a
// plugin that crashes or hangs costs its time once until the file changes. Its
// job describes the files without fresh lines, several at once, saves the
// table and posts the owner's callback after each file. Every access to the
// lines holds the reader's mutex; no child runs and no stamp is taken while it
// is held.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sarnik
{

struct ClapDescriptor
{
    std::string id;
    std::string name;
    /** Empty when the plugin names none. */
    std::string vendor;
    bool isInstrument = false;
    /** The plugin's feature words; empty when it names none or they were not described. */
    std::vector<std::string> features;
};

/** Marks the lines that are no plugin: a plugin's features (path, stamp, mark, id,
    words separated by spaces) and a failed description (path, stamp, mark, reason). */
inline constexpr const char* clapFeaturesMark = "!features";
inline constexpr const char* clapFailureMark = "!failed";
/** The describe job's last line of error output when it describes nothing starts so. */
inline constexpr const char* describeReasonPrefix = "CLAP describe | ";
/** More plugins than any file holds: a factory that reports more is refused. */
inline constexpr std::uint32_t maxClapPluginsPerFile = 4096;

/** "SIZE:TIME" (bytes, modification time in ms) of an existing file; empty otherwise. */
std::string fileStamp (const juce::File& file);

class ClapDescriptorReader
{
public:
    /** Reads the table file; every non-empty line is kept in file order. */
    explicit ClapDescriptorReader (const juce::File& tableFile);
    /** Stops the job; the lines are dropped without saving. */
    ~ClapDescriptorReader();
    ClapDescriptorReader (const ClapDescriptorReader&) = delete;
    ClapDescriptorReader& operator= (const ClapDescriptorReader&) = delete;

    /** One descriptor per fresh line of the file, in line order, names cleaned. */
    std::vector<ClapDescriptor> descriptorsFor (const juce::File& clapFile) const;

    /** Why the file could not be described, while it has not changed since; else empty. */
    std::string failureFor (const juce::File& clapFile) const;

    /** Stores a six-column plugin line, a five-column features line or a four-column
        failure line, replacing the file's lines of another stamp and an older line
        of the same id and kind (any line of the stamp, for a failure); other lines
        are ignored. Names and vendors are cleaned as the tables store them. */
    void addLine (const std::string& line);

    /** Remembers that the file, as it is now, could not be described, and why. */
    void storeFailure (const juce::File& clapFile, const std::string& stamp, const std::string& reason);

    /** True unless the file has fresh lines with their features, or a fresh failure. */
    bool needsDescription (const juce::File& clapFile) const;

    /** Writes the lines with CR LF ends; a failure stays silent. */
    void save() const;

    /** Stops a running job and starts one for the files that need a description; with
        none, nothing starts and the callback is never called. A failure is logged
        with the file and the reason and remembered until the file changes. */
    void refresh (const std::vector<juce::File>& clapFiles, std::function<void()> completion);
    /** refresh without a callback, waiting on the calling thread until the job ends;
        when that thread or its pool job is asked to end, the job is stopped at once. */
    void describeAndWait (const std::vector<juce::File>& clapFiles);
    /** Ends the job; a child it waits for is killed, so the job is deleted only once ended. */
    void stopJob();
    bool isJobRunning() const;
    /** Waits up to the time for a running job to end; true when none runs any more. */
    bool waitForJob (int milliseconds);

    /** The program the job starts (this program by default; tests give a script). */
    void setJobProgram (const juce::File& program);
    /** The time a describe child has; 0 or less restores 15 s. */
    void setDescribeTimeLimit (int milliseconds);

    /** The stored lines, in order. */
    std::vector<std::string> lines() const;

private:
    class Job;

    juce::File table;
    juce::File jobProgram;
    int describeLimitMs = 0;
    mutable std::mutex lock;
    std::vector<std::string> stored;
    std::unique_ptr<Job> job;
};

} // namespace sarnik
