/*
 * Keeps a table of what child processes found out about VST3 bundles, and runs the thread that
 * asks them. An entry counts only while its stored stamp equals the one taken from the binary now;
 * lookups for a plugin and later changes to its entry both pass that check. refresh picks the
 * plugins without a complete entry and starts a Job, which turns the children's answers into store
 * calls on the reader, saves in batches and posts the callback. The mutex covers the entries, not
 * the job pointer, so calls that start, stop or wait for the job must not overlap.
 */
#include "Core/Plugins/Vst3VendorReader.h"

#include "Core/Formats/Utf8.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/PluginFileQuestions.h"
#include "Core/Plugins/PluginJobAnswers.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace sarnik
{
namespace
{
/** A table is a line per installed plugin; far more than any computer holds. */
constexpr std::size_t maxTableBytes = std::size_t (64) << 20;

// Keeps empty parts and gives at least one: "a", TAB, TAB, "b" gives "a", "" and "b", and an empty
// text gives one empty part. The parts are views into the text and must not outlive it.
std::vector<std::string_view> splitAt (std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;)
    {
        const auto cut = text.find (separator);
        parts.push_back (text.substr (0, cut));
        if (cut == std::string_view::npos)
            return parts;
        text.remove_prefix (cut + 1);
    }
}

bool hasLineBreakOrTab (std::string_view text)
{
    return text.find_first_of ("\t\r\n") != std::string_view::npos;
}
} // namespace

namespace
{
// The marks, embeddings, overrides and isolates of Unicode, which steer the direction of the text
// around them.
bool isBidiControl (juce::juce_wchar c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The C0 range, DEL and the C1 range; 0xA0, the no-break space, is not one of them.
bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

/** Steps over a terminal control sequence that starts at the text: the introducer
    (ESC, or its one-character C1 form), then what belongs to it. */
juce::CharPointer_UTF8 afterControlSequence (juce::CharPointer_UTF8 text)
{
    auto c = text.getAndAdvance();
    if (c == 0x1B)
    {
        // An ESC that ends the text is dropped alone.
        if (text.isEmpty())
            return text;
        const auto next = *text;
        // Folds the two-character introducers onto one-character ones: ESC [ becomes 0x9B, and the
        // five that open a string all become 0x9D, since their strings are skipped alike.
        if (next == '[')
            c = 0x9B;
        else if (next == ']' || next == 'P' || next == 'X' || next == '^' || next == '_')
            c = 0x9D;
        else
        {
            // Two characters: ESC and one of the 7-bit forms.
            if (next >= 0x20 && next < 0x7F)
                ++text;
            return text;
        }
        ++text;
    }
    // In ESC [31mRed the loop passes "31", the "m" ends the sequence, and "Red" is left.
    if (c == 0x9B)
    {
        // Parameters and intermediates, then one final character.
        while (! text.isEmpty() && *text >= 0x20 && *text < 0x40)
            ++text;
        if (! text.isEmpty() && *text >= 0x40 && *text < 0x7F)
            ++text;
        return text;
    }
    if (c == 0x9D || c == 0x90 || c == 0x98 || c == 0x9E || c == 0x9F)
    {
        // A string up to BEL or the string terminator; never past a line's end.
        while (! text.isEmpty() && *text != '\n' && *text != '\r')
        {
            const auto inside = text.getAndAdvance();
            if (inside == 0x07 || inside == 0x9C)
                break;
            // ESC and a backslash together end the string; an ESC before anything else is skipped
            // as part of it. Without a terminator the rest of the line is dropped.
            if (inside == 0x1B && ! text.isEmpty() && *text == '\\')
            {
                ++text;
                break;
            }
        }
    }
    return text;
}
} // namespace

std::string cleanTableField (std::string_view text)
{
    // Broken UTF-8 would swallow the bytes after it, and a zero byte end the text where it
    // stands: the bytes are made well-formed first, a zero byte a control character like the others.
    auto bytes = wellFormedUtf8 (text.data(), text.size());
    std::replace (bytes.begin(), bytes.end(), '\0', ' ');
    const auto decoded = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    juce::String clean;
    clean.preallocateBytes (text.size());
    for (auto at = decoded.getCharPointer(); ! at.isEmpty();)
    {
        const auto c = *at;
        // Both branches move on by at least one character, so the loop ends.
        if (c == 0x1B || c == 0x9B || c == 0x9D || c == 0x90 || c == 0x98 || c == 0x9E || c == 0x9F)
            at = afterControlSequence (at);
        else
        {
            ++at;
            // A name must not colour, move or reverse what a list or a log shows after it.
            if (isBidiControl (c))
                continue;
            // A space keeps words apart: "Big", TAB, "Synth" becomes "Big Synth". With TAB, CR and
            // LF gone, the value cannot shift the table's columns or split its line.
            clean += isControl (c) ? juce::juce_wchar (' ') : c;
        }
    }
    // Trimming comes last, so that spaces made from control characters at the ends go as well.
    return clean.trim().toStdString();
}

namespace
{
constexpr int defaultAskLimitMs = 10000;
constexpr int pluginsPerBatch = 8;
} // namespace

// The thread of one refresh. It writes to the reader through a reference, so the reader must end
// it before going away. Program, time limit and callback are copies taken at the start: a later
// setter call reaches the next job, not this one.
class Vst3VendorReader::Job : public juce::Thread
{
public:
    Job (Vst3VendorReader& owner, std::vector<juce::File> toAsk, std::function<void()> done, juce::File program,
         int limitMs)
        : juce::Thread ("VST3 vendors"), reader (owner), plugins (std::move (toAsk)), completion (std::move (done)),
          executable (std::move (program)), limit (limitMs)
    {
    }

    ~Job() override
    {
        // Stops the thread before the members it uses are destroyed. After an earlier end() this
        // changes nothing: the flags are already set and the thread has exited.
        end();
    }

    void end()
    {
        alive->store (false);
        cancel.store (true);
        signalThreadShouldExit();
        // The cancel flag kills a running child within one poll, so the thread ends
        // soon; it is never left running against a deleted reader.
        if (! waitForThreadToExit (2000))
            waitForThreadToExit (-1);
    }

    void run() override
    {
        PluginFileQuestion question;
        // One child answers everything of a bundle: a bundle that hangs costs its time once.
        question.command = [this] (const juce::File& plugin, const juce::File& answer) {
            return juce::StringArray {executable.getFullPathName(), "--vst3-vendor", plugin.getFullPathName(),
                                      answer.getFullPathName()};
        };
        question.stampOf = bundleStamp;
        question.answerSuffix = "-sarnik-answer.txt";
        question.reasonPrefix = vst3AnswerReasonPrefix;
        question.limitMs = limit;
        question.stop = [this] { return threadShouldExit() || cancel.load(); };
        // Failed plugins count towards a batch too. After 20 answers the table has been saved at
        // 8, 16 and 20; after 16 the closing call saves once more, since it does not look at the
        // count. That call also keeps what a stopped job had learned. The counter is a plain int,
        // so answers must arrive one at a time.
        int counted = 0;
        askPluginFiles (plugins, question, [&] (const PluginFileAnswer& end) {
            store (end);
            if (++counted == pluginsPerBatch)
            {
                finishBatch();
                counted = 0;
            }
        });
        finishBatch();
    }

private:
    void store (const PluginFileAnswer& end)
    {
        // A child that never ran learned nothing: store nothing, ask again next time.
        if (! end.started)
            return;
        if (! end.reason.empty())
        {
            juce::Logger::writeToLog ("Plugins | VST3 answer failed | " + end.file.getFullPathName() + " | "
                                      + juce::String::fromUTF8 (end.reason.c_str()));
            reader.storeFailure (end.file, end.reason);
            return;
        }
        // "?" records that the child was asked and gave no value. An empty column would mean not
        // asked, and the next refresh would start a child for the plugin again.
        const auto valueOr = [&end] (std::string_view prefix) {
            auto value = pluginJobAnswerValue (end.answer, prefix);
            return value.empty() ? std::string ("?") : value;
        };
        // The vendor goes first because it makes the entry; storeKind only changes one that exists
        // with the current stamp.
        reader.storeVendor (end.file, pluginJobAnswerValue (end.answer, "VENDOR:"), valueOr ("CLASSID:"),
                            valueOr ("CATEGORIES:"));
        reader.storeKind (end.file, pluginJobAnswerValue (end.answer, "KIND:"));
    }

    void finishBatch()
    {
        reader.save();
        if (! completion)
            return;
        // Captures copies of the flag and the callback, not the job, because the message may run
        // after the job is deleted.
        platform::postToMessageThread ([flag = alive, call = completion] {
            if (flag->load())
                call();
        });
    }

    Vst3VendorReader& reader;
    const std::vector<juce::File> plugins;
    const std::function<void()> completion;
    const juce::File executable;
    const int limit;
    // Shared with the posted callbacks, so that one that outlives the job can still read the flag.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::atomic<bool> cancel {false};
};

// Inside a bundle the path is only put together, so callers must test that the file exists, as
// bundleStamp does.
juce::File vst3BundleBinary (const juce::File& plugin)
{
    if (plugin.existsAsFile())
        return plugin;
#if JUCE_WINDOWS
    return plugin.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (plugin.getFileName());
#else
    // "Synth.vst3" leads to Contents/x86_64-linux/Synth.so.
    return plugin.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (
        plugin.getFileNameWithoutExtension() + ".so");
#endif
}

std::string bundleStamp (const juce::File& plugin)
{
    juce::File stampFile;
    // Looked for on every platform. The binary's name there is not derived from the bundle's: the
    // first file found stands for it.
    const auto macFiles = plugin.getChildFile ("Contents").getChildFile ("MacOS").findChildFiles (juce::File::findFiles, false);
    if (!macFiles.isEmpty())
        stampFile = macFiles.getFirst();
    else
    {
        stampFile = vst3BundleBinary (plugin);
        if (!stampFile.existsAsFile())
            return {};
    }
    // A binary of 2048 bytes changed at 1000 ms gives "2048:1000"; a change in either number makes
    // the stored entry stale.
    return std::to_string (stampFile.getSize()) + ":" + std::to_string (stampFile.getLastModificationTime().toMilliseconds());
}

Vst3VendorReader::Vst3VendorReader (const juce::File& tableFile)
    : table (tableFile), jobProgram (pluginJobProgram())
{
    juce::MemoryBlock bytes;
    if (readWholeFile (table, bytes, maxTableBytes).failure != WholeFileFailure::none)
        return;
    std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    while (!text.empty())
    {
        const auto end = text.find_first_of ("\r\n");
        const auto line = text.substr (0, end);
        // CR LF is one line break, and so is a CR or LF alone. The last line needs none.
        if (end == std::string_view::npos)
            text = {};
        else
            text.remove_prefix (end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1));
        const auto columns = splitAt (line, '\t');
        // Path and stamp are the least a line must have, which also drops blank lines. Columns
        // missing further right become empty, that is, not asked.
        if (columns.size() < 2)
            continue;
        const auto column = [&columns] (size_t i) { return i < columns.size() ? std::string (columns[i]) : std::string(); };
        // The columns fill the entry in the order of its fields, the order in which save writes
        // them; moving a field would shift the values of existing tables. Of two lines with the
        // same path the later one wins.
        entries[column (0)] = {column (1), column (2), column (3), column (4), column (5), column (6)};
    }
}

Vst3VendorReader Vst3VendorReader::load (const juce::File& dataFolder)
{
    return Vst3VendorReader (dataFolder.getChildFile ("vst3_vendors.tsv"));
}

// Takes the other reader's lock because its job may be storing just now. The copy has its own
// mutex and no job.
Vst3VendorReader::Vst3VendorReader (const Vst3VendorReader& other)
    : table (other.table), jobProgram (other.jobProgram), askLimitMs (other.askLimitMs)
{
    const std::lock_guard<std::mutex> hold (other.lock);
    entries = other.entries;
}

bool Vst3VendorReader::freshEntry (const juce::File& plugin, Vst3VendorEntry& entry) const
{
    // The stamp reads the file system: never while the lock is held.
    const auto stamp = bundleStamp (plugin);
    if (stamp.empty())
        return false;
    const std::lock_guard<std::mutex> hold (lock);
    const auto found = entries.find (plugin.getFullPathName().toStdString());
    // An entry with another stamp is treated as missing but stays in the map until a new answer
    // replaces it.
    if (found == entries.end() || found->second.stamp != stamp)
        return false;
    entry = found->second;
    return true;
}

bool Vst3VendorReader::vendorFor (const juce::File& plugin, std::string& vendor) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry))
        return false;
    // An empty vendor is a valid answer, so it is not turned down as an empty kind or class id is.
    vendor = entry.vendor;
    return true;
}

bool Vst3VendorReader::kindFor (const juce::File& plugin, std::string& kind) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry) || entry.kind.empty())
        return false;
    kind = entry.kind;
    return true;
}

bool Vst3VendorReader::classIdFor (const juce::File& plugin, std::string& classId) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry) || entry.classId.empty())
        return false;
    classId = entry.classId;
    return true;
}

std::string Vst3VendorReader::vendorOf (const juce::File& plugin) const
{
    std::string vendor;
    return vendorFor (plugin, vendor) ? vendor : std::string();
}

// Passes "?" on, where classIdOf and categoriesOf make it empty.
std::string Vst3VendorReader::kindOf (const juce::File& plugin) const
{
    std::string kind;
    return kindFor (plugin, kind) ? kind : std::string();
}

std::string Vst3VendorReader::classIdOf (const juce::File& plugin) const
{
    std::string classId;
    return classIdFor (plugin, classId) && classId != "?" ? classId : std::string();
}

bool Vst3VendorReader::categoriesFor (const juce::File& plugin, std::string& categories) const
{
    Vst3VendorEntry entry;
    if (!freshEntry (plugin, entry) || entry.categories.empty())
        return false;
    categories = entry.categories;
    return true;
}

std::string Vst3VendorReader::categoriesOf (const juce::File& plugin) const
{
    std::string categories;
    return categoriesFor (plugin, categories) && categories != "?" ? categories : std::string();
}

std::string Vst3VendorReader::failureFor (const juce::File& plugin) const
{
    Vst3VendorEntry entry;
    return freshEntry (plugin, entry) ? entry.failure : std::string();
}

std::vector<juce::File> Vst3VendorReader::plugins() const
{
    std::vector<juce::File> files;
    const std::lock_guard<std::mutex> hold (lock);
    // Keys come from a file and may be any text, while juce::File expects an absolute path.
    for (const auto& [path, entry] : entries)
        if (juce::File::isAbsolutePath (path))
            files.emplace_back (path);
    return files;
}

Vst3VendorReader::~Vst3VendorReader()
{
    // The job stores into the entries, so it must have ended before they are destroyed.
    stopJob();
}

bool Vst3VendorReader::isComplete (const juce::File& plugin) const
{
    Vst3VendorEntry entry;
    // "?" counts as known, so a plugin whose child failed is not asked again until its stamp
    // changes. An empty vendor does not make an entry incomplete.
    return freshEntry (plugin, entry) && ! entry.kind.empty() && ! entry.classId.empty() && ! entry.categories.empty();
}

void Vst3VendorReader::storeVendor (const juce::File& plugin, std::string_view vendor, std::string_view classId,
                                    std::string_view categories)
{
    const auto path = plugin.getFullPathName().toStdString();
    // The path is the key and the first column. Cleaning it would name another file, so such a
    // plugin is left out.
    if (hasLineBreakOrTab (path))
        return;
    const auto stamp = bundleStamp (plugin);
    if (stamp.empty())
        return;
    const std::lock_guard<std::mutex> hold (lock);
    auto& entry = entries[path];
    // A new entry has an empty stamp, which cannot equal the current one, so its kind starts
    // empty; a kind learned from an older binary is dropped the same way. It is copied out before
    // the whole entry is replaced, an earlier failure included.
    const auto kind = entry.stamp == stamp ? entry.kind : std::string();
    entry = {stamp, cleanTableField (vendor), kind, cleanTableField (classId), cleanTableField (categories), {}};
}

// The change runs with the lock held and must not call the reader's locking methods: the mutex is
// not recursive and the thread would wait for itself.
void Vst3VendorReader::changeFreshEntry (const juce::File& plugin, const std::function<void (Vst3VendorEntry&)>& change)
{
    const auto stamp = bundleStamp (plugin);
    if (stamp.empty())
        return;
    const std::lock_guard<std::mutex> hold (lock);
    const auto found = entries.find (plugin.getFullPathName().toStdString());
    if (found != entries.end() && found->second.stamp == stamp)
        change (found->second);
}

void Vst3VendorReader::storeKind (const juce::File& plugin, std::string_view kind)
{
    changeFreshEntry (plugin, [kind] (Vst3VendorEntry& entry)
                      { entry.kind = kind.empty() ? std::string ("?") : cleanTableField (kind); });
}

void Vst3VendorReader::storeFailure (const juce::File& plugin, std::string_view reason)
{
    // The order matters: storeVendor makes the entry and clears its failure, storeKind fills the
    // kind, and the reason goes in last. Each step locks by itself, so another thread may briefly
    // see the entry without its reason.
    storeVendor (plugin, "", "?", "?");
    storeKind (plugin, "");
    // A reason that cleaning leaves empty is still a failure.
    const auto clean = cleanTableField (reason);
    changeFreshEntry (plugin, [&clean] (Vst3VendorEntry& entry) { entry.failure = clean.empty() ? NEEDS_TRANS ("failed") : clean; });
}

void Vst3VendorReader::save() const
{
    std::string text;
    {
        // The text is built under the lock and written after its release, so lookups do not wait
        // for the disk.
        const std::lock_guard<std::mutex> hold (lock);
        // Nothing needs escaping: stored fields were cleaned, paths with a TAB or line break were
        // refused, and loaded columns were split at those very characters.
        for (const auto& [path, entry] : entries)
            text += path + "\t" + entry.stamp + "\t" + entry.vendor + "\t" + entry.kind + "\t" + entry.classId + "\t"
                    + entry.categories + (entry.failure.empty() ? "" : "\t" + entry.failure) + "\r\n";
    }
    // The other table's save may make the folder a moment before: it is there all the same.
    const auto folder = table.getParentDirectory();
    if (folder.createDirectory() || folder.isDirectory())
        replaceFileWithBytes (table, text.data(), text.size());
}

void Vst3VendorReader::refresh (const std::vector<juce::File>& plugins, std::function<void()> completion)
{
    // The old job ends before the entries are tested, so what it has already stored is not asked
    // for again.
    stopJob();
    std::vector<juce::File> toAsk;
    for (const auto& plugin : plugins)
        if (! isComplete (plugin))
            toAsk.push_back (plugin);
    if (toAsk.empty())
        return;
    job = std::make_unique<Job> (*this, std::move (toAsk), std::move (completion), jobProgram,
                                 askLimitMs > 0 ? askLimitMs : defaultAskLimitMs);
    job->startThread();
}

void Vst3VendorReader::refreshAndWait (const std::vector<juce::File>& plugins)
{
    refresh (plugins, {});
    // Waits in slices of 50 ms, so that a request to end is noticed between them. stopJob then
    // cancels the job, or just releases one that has finished.
    while (isJobRunning() && ! callerAskedToEnd())
        waitForJob (50);
    stopJob();
}

void Vst3VendorReader::stopJob()
{
    if (job == nullptr)
        return;
    job->end();
    job.reset();
}

bool Vst3VendorReader::isJobRunning() const
{
    // A finished job stays in place until stopJob or the next refresh, so the pointer alone does
    // not tell.
    return job != nullptr && job->isThreadRunning();
}

bool Vst3VendorReader::waitForJob (int milliseconds)
{
    // A negative time waits without limit, as juce::Thread does.
    return job == nullptr || job->waitForThreadToExit (milliseconds);
}

void Vst3VendorReader::setJobProgram (const juce::File& program)
{
    jobProgram = program;
}

void Vst3VendorReader::setAskTimeLimit (int milliseconds)
{
    askLimitMs = milliseconds;
}

} // namespace sarnik
