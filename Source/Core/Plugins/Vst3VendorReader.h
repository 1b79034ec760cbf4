#pragma once

// The table "vst3_vendors.tsv" in the data folder: what was learned about each
// installed VST3 plugin by loading it in a child process (maker, kind, class
// id, the sub-categories of that class in a sixth column, and in a seventh why
// the child answered nothing), keyed by the plugin's path and a stamp of its
// binary, so that a plugin is asked about only once until it changes. This
// holder reads the table and answers lookups for plugins whose entry is still
// fresh; every access holds its mutex, so one reader may be shared between
// threads. Its job asks the plugins without a complete fresh entry, one child
// per plugin and several side by side, saves the table after every 8 plugins
// and posts the owner's callback each time.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** The vendor job's last line of error output when it answers nothing starts so. */
inline constexpr const char* vst3AnswerReasonPrefix = "VST3 answer | ";

struct Vst3VendorEntry
{
    std::string stamp;
    std::string vendor;
    /** "instrument", "midi" or "effect"; "?" when the kind job gave no answer; empty when not asked. */
    std::string kind;
    /** 32 upper-case hex digits; "?" when the vendor job gave no class id. */
    std::string classId;
    /** The class's sub-categories ("Fx|Reverb"); "?" when it names none; empty when not asked. */
    std::string categories;
    /** Why the child answered nothing ("no answer within 10 s", "crashed", ...); empty when it answered. */
    std::string failure;
};

/** The stamp of the plugin's binary: its size and its modification time in milliseconds,
    "SIZE:TIME"; empty when the binary is missing. */
std::string bundleStamp (const juce::File& plugin);

/** The bundle's binary: the path itself when it is a file, else Contents/x86_64-win/NAME on
    Windows and Contents/x86_64-linux/STEM.so elsewhere. */
juce::File vst3BundleBinary (const juce::File& plugin);

/** A name as the tables store it: terminal control sequences (ESC or C1 introduced)
    are dropped whole, every other control character (TAB, CR and LF among them)
    becomes a space, the bidirectional formatting characters are dropped; then
    white space is trimmed at both ends. */
std::string cleanTableField (std::string_view text);

class Vst3VendorReader
{
public:
    /** Loads the table file; a missing or unreadable file gives an empty table. */
    explicit Vst3VendorReader (const juce::File& tableFile);
    /** Stops the job; the table is dropped without saving. */
    ~Vst3VendorReader();

    /** Makes the reader of the table in the data folder. */
    static Vst3VendorReader load (const juce::File& dataFolder);

    /** True with the stored vendor (maybe empty) when the plugin's entry is fresh. */
    bool vendorFor (const juce::File& plugin, std::string& vendor) const;
    /** True with the kind when the entry is fresh and the kind is known. */
    bool kindFor (const juce::File& plugin, std::string& kind) const;
    /** True with the class id when the entry is fresh and holds one ("?" counts). */
    bool classIdFor (const juce::File& plugin, std::string& classId) const;
    /** True with the sub-categories when the entry is fresh and holds them ("?" counts). */
    bool categoriesFor (const juce::File& plugin, std::string& categories) const;

    std::string vendorOf (const juce::File& plugin) const;
    std::string kindOf (const juce::File& plugin) const;
    /** The class id; empty when there is none or it is "?". */
    std::string classIdOf (const juce::File& plugin) const;
    /** The sub-categories; empty when there are none or they are not known. */
    std::string categoriesOf (const juce::File& plugin) const;

    /** Why the child asked about the plugin answered nothing, while the plugin has not
        changed since; else empty. */
    std::string failureFor (const juce::File& plugin) const;

    /** The plugins of the table, fresh or not, in path order. */
    std::vector<juce::File> plugins() const;

    /** Vendor, kind, class id and sub-categories all known and fresh. */
    bool isComplete (const juce::File& plugin) const;

    /** Stores vendor, class id and sub-categories ("?" for none) for the plugin's current
        stamp; a kind stored for that stamp stays. Nothing for a missing binary or a path
        with TAB, CR or LF. */
    void storeVendor (const juce::File& plugin, std::string_view vendor, std::string_view classId,
                      std::string_view categories = "?");
    /** Sets the kind ("?" for an empty one) of an entry fresh for the current stamp. */
    void storeKind (const juce::File& plugin, std::string_view kind);
    /** Stores that the child asked about the plugin, as it is now, answered nothing, and why:
        an empty vendor, "?" for the rest, and the reason. */
    void storeFailure (const juce::File& plugin, std::string_view reason);
    /** Writes the table, one CR LF line per entry (with the seventh column only when the entry
        holds a failure); a failure to write stays silent. */
    void save() const;

    /** Stops a running job and starts one for the plugins that are not complete; with
        none, nothing starts and the callback is never called. Each plugin is asked once,
        by one child, for its maker, class id, sub-categories and kind; a child that
        answers nothing is logged with its reason and kept until the plugin changes. The
        callback is posted to the message thread after every 8 plugins and at the end. */
    void refresh (const std::vector<juce::File>& plugins, std::function<void()> completion);
    /** refresh without a callback, waiting for the job on the calling thread; returns at once,
        the job ended, when the calling thread or its pool job is asked to end. */
    void refreshAndWait (const std::vector<juce::File>& plugins);
    /** Ends the job: its running child is killed, the table saved; its posted callbacks do nothing. */
    void stopJob();
    bool isJobRunning() const;
    /** Waits up to the time for a running job to end; true when none runs any more. */
    bool waitForJob (int milliseconds);

    /** The program the job starts (this program by default; tests give a script). */
    void setJobProgram (const juce::File& program);
    /** The time a child has; 0 or less restores 10 s. */
    void setAskTimeLimit (int milliseconds);

    Vst3VendorReader (const Vst3VendorReader& other);

private:
    class Job;

    /** The entry when it is fresh for the plugin's current stamp. */
    bool freshEntry (const juce::File& plugin, Vst3VendorEntry& entry) const;
    /** Changes the entry, under the lock, when it is fresh for the plugin's current stamp. */
    void changeFreshEntry (const juce::File& plugin, const std::function<void (Vst3VendorEntry&)>& change);

    juce::File table;
    juce::File jobProgram;
    int askLimitMs = 0;
    mutable std::mutex lock;
    std::map<std::string, Vst3VendorEntry> entries;
    std::unique_ptr<Job> job;
};

} // namespace sarnik
