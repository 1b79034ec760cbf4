#pragma once

// The table "clap_descriptors.tsv" in the data folder: the plugins inside each
// installed ".clap" file (id, name, vendor, instrument or not) as a child
// process of this program described them, keyed by the file's path and stamp.
// Its job describes only the files without fresh lines, saves the table and
// posts the owner's callback after each file. Every access to the lines holds
// the reader's mutex; no child runs and no stamp is taken while it is held.

#include <juce_core/juce_core.h>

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
};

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

    /** One descriptor per fresh line of the file, in line order. */
    std::vector<ClapDescriptor> descriptorsFor (const juce::File& clapFile) const;

    /** Stores a six-column line, replacing the file's lines of another stamp and an
        older line of the same id; other lines are ignored. */
    void addLine (const std::string& line);

    /** Writes the lines with CR LF ends; a failure stays silent. */
    void save() const;

    /** Stops a running job and starts one for the files without fresh lines; with
        none, nothing starts and the callback is never called. */
    void refresh (const std::vector<juce::File>& clapFiles, std::function<void()> completion);
    /** Ends the job; a child it waits for is killed, so the job is deleted only once ended. */
    void stopJob();
    bool isJobRunning() const;

    /** The program the job starts (this program by default; tests give a script). */
    void setJobProgram (const juce::File& program);

    /** The stored lines, in order. */
    std::vector<std::string> lines() const;

private:
    class Job;

    juce::File table;
    juce::File jobProgram;
    mutable std::mutex lock;
    std::vector<std::string> stored;
    std::unique_ptr<Job> job;
};

} // namespace sarnik
