/*
 * Builds the instrument rows of the export card and counts, on a worker thread, how many projects
 * use each row. The workstation's stock devices come first, then the installed plugins that pass
 * instrumentCandidates, which merges CLAP entries and fills gaps from the VST3 and CLAP readers.
 * startInstrumentCountJob copies the rows the panel shows at that moment, so new rows need a new
 * call. The counts travel from the worker to the message thread, where a process-wide generation
 * number decides whether they still apply. The sort mode helpers map between the picker's mode and
 * its stored text.
 */
#include "App/Export/ExportInstrumentLists.h"

#include "Core/Database/Queries/Instruments/InstrumentProjectQueries.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"
#include "Core/Plugins/PluginTableFacts.h"
#include "Core/Plugins/StockDevices.h"

#include <atomic>
#include <mutex>
#include <set>

namespace sarnik
{
namespace
{
// Raised by each call of startInstrumentCountJob, for whichever panel, so a newer request of one
// panel also voids the older counts of another.
std::atomic<std::uint64_t> countGeneration { 0 };

/** One worker, so that counts run one after the other; superseded ones are dropped by generation.
    A job holds `running` while it has the library open; the pool ends first, then the lock. */
struct CountWorker
{
    std::mutex running;
    juce::ThreadPool pool { 1 };
};

CountWorker& countWorker()
{
    static CountWorker worker;
    return worker;
}

juce::String text (const std::string& utf8)
{
    return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
}

juce::File fileOfPath (const std::string& path)
{
    // A relative or empty path gives the empty File, because juce::File must not be built from a
    // path that is not absolute.
    return juce::File::isAbsolutePath (text (path)) ? juce::File (text (path)) : juce::File();
}

bool sameFile (const std::string& a, const std::string& b)
{
    // Absolute paths are compared as files; when the first path is not absolute the raw strings
    // decide, so two empty paths count as the same.
    const auto fa = fileOfPath (a), fb = fileOfPath (b);
    return fa != juce::File() ? fa == fb : a == b;
}

class InstrumentCountJob : public juce::ThreadPoolJob
{
public:
    InstrumentCountJob (juce::File database, std::vector<ExportInstrumentItem> shownRows,
                        std::weak_ptr<ExportInstrumentPanel> owner, std::uint64_t generation)
        : juce::ThreadPoolJob ("Export instrument project counts"),
          databaseFile (std::move (database)),
          rows (std::move (shownRows)),
          panel (std::move (owner)),
          jobGeneration (generation)
    {
    }

    JobStatus runJob() override
    {
        // Held for the whole run, so that waitForInstrumentCounts cannot return between the check
        // of the panel below and the last read of the library.
        const std::lock_guard<std::mutex> running (countWorker().running);
        // Nobody waits for the counts of a panel that is gone: the library is not opened for
        // them, which may be after its owner closed it.
        if (panel.expired())
            return jobHasFinished;
        SarnikDatabase db;
        if (!db.open (databaseFile, SarnikDatabase::readerConnection))
            return jobHasFinished;
        std::vector<ExportInstrumentChoice> entries;
        for (const auto& row : rows)
        {
            ExportInstrumentChoice entry;
            entry.format = row.format.toStdString();
            entry.pluginId = row.pluginId.toStdString();
            entry.name = row.name.toStdString();
            entry.vendor = row.vendor.toStdString();
            entries.push_back (std::move (entry));
        }
        std::vector<std::int32_t> counts;
        // On an error text nothing is posted, and the panel keeps the counts it had.
        if (countInstrumentProjects (db, entries, counts).isNotEmpty())
            return jobHasFinished;
        // The panel is touched on the message thread only. The counts are copied into the closure,
        // as the job and its vectors may be gone when it runs.
        platform::postToMessageThread ([owner = panel, generation = jobGeneration,
                                        uses = std::vector<int> (counts.begin(), counts.end())]
                                       {
                                           const auto target = owner.lock();
                                           // Compared here and not before counting: a job of
                                           // generation 7 still counts to its end, but its result
                                           // is dropped once the counter stands at 8.
                                           if (target == nullptr || generation != countGeneration.load())
                                               return;
                                           target->setInstrumentUses (uses);
                                           if (target->onUseCounts)
                                               target->onUseCounts (uses);
                                       });
        return jobHasFinished;
    }

private:
    juce::File databaseFile;
    std::vector<ExportInstrumentItem> rows;
    // The worker only asks whether this has expired and never locks it: as the last owner it would
    // run the panel's destructor, which can wait in waitForInstrumentCounts for the mutex that
    // this same job holds.
    std::weak_ptr<ExportInstrumentPanel> panel;
    std::uint64_t jobGeneration;
};
} // namespace

juce::String instrumentFamilyOf (int target)
{
    return target == 3 ? "au" : "vst3";
}

bool targetAllowsClap (int target)
{
    return target == 2 || target == 4 || target == 5;
}

std::vector<ExportInstrumentItem> stockInstrumentItems (const juce::String& workstationKey)
{
    std::vector<ExportInstrumentItem> rows;
    const auto key = workstationKey.toStdString();
    for (const auto& device : stockDevices (key))
    {
        ExportInstrumentItem row;
        row.name = text (device.name);
        row.vendor = text (device.vendor);
        row.pluginId = text (stockDeviceId (key, device.key));
        row.usable = true;
        // These rows carry no file. A picked one is stored with the family as its format instead,
        // see chooseExportInstrument.
        row.format = "stock";
        rows.push_back (std::move (row));
    }
    return rows;
}

std::vector<InstalledPlugin> instrumentCandidates (const InstalledPluginList& list, const juce::String& family,
                                                   const Vst3VendorReader* vendors,
                                                   const ClapDescriptorReader* descriptors, bool mergeClap)
{
    const auto familyText = family.toStdString();
    std::vector<InstalledPlugin> taken;
    // Shared by entries with an id and by those built from descriptors, so a CLAP id met both
    // ways, or in two files, is offered once and the first one wins.
    std::set<std::string> takenClapIds;
    const auto alreadyTaken = [&taken] (const InstalledPlugin& entry)
    {
        for (const auto& other : taken)
            if (other.pluginId == entry.pluginId && other.name == entry.name && other.vendor == entry.vendor)
                return true;
        return false;
    };

    // Taken by value, as the id and the name may be rewritten below without touching the caller's
    // list.
    for (auto entry : usableInstalledPlugins (list))
    {
        if (mergeClap && familyText == "vst3" && entry.format == "clap")
        {
            // An entry that has an id but is not marked as an instrument goes the descriptor way
            // too; without a descriptor reader it is left out.
            if (!entry.pluginId.empty() && entry.instrumentKind == 1)
            {
                if (takenClapIds.insert (entry.pluginId).second)
                    taken.push_back (entry);
            }
            else if (descriptors != nullptr)
            {
                for (const auto& descriptor : descriptors->descriptorsFor (fileOfPath (entry.path)))
                {
                    if (!descriptor.isInstrument || !takenClapIds.insert ("clap:" + descriptor.id).second)
                        continue;
                    auto made = entry;
                    made.pluginId = "clap:" + descriptor.id;
                    made.name = descriptor.name;
                    made.vendor = descriptor.vendor;
                    made.instrumentKind = 1;
                    taken.push_back (std::move (made));
                }
            }
            continue;
        }
        // With mergeClap off, CLAP entries end here, as their format is not the family's.
        if (entry.format != familyText)
            continue;
        if (familyText == "au" && entry.instrumentKind != 1)
            continue;
        if (familyText == "vst3")
        {
            const auto plugin = fileOfPath (entry.path);
            auto kind = vendors != nullptr ? vendors->kindOf (plugin) : std::string();
            // Without the kind job's answer, the class's own sub-categories tell it.
            if (vendors != nullptr && kind != "instrument" && kind != "midi" && kind != "effect")
                kind = vst3CategoryRole (vendors->categoriesOf (plugin));
            if (!list.isInstrument (entry, kind))
                continue;
            // Filled in before the duplicate check below, so that an id learnt from the reader can
            // also reveal a duplicate.
            if (entry.pluginId.empty() && vendors != nullptr)
                if (const auto classId = vendors->classIdOf (plugin); !classId.empty())
                    entry.pluginId = "vst3:" + classId;
        }
        // An Audio Unit name such as "Maker: Synth" is cut after its first colon and blank: find
        // gives 5, so substr (7) leaves "Synth". A name without that pair stays whole.
        if (familyText == "au")
            if (const auto colon = entry.name.find (": "); colon != std::string::npos)
                entry.name = entry.name.substr (colon + 2);
        // Entries without an id are all kept, since equal names alone do not show that two files
        // hold the same plugin.
        if (!entry.pluginId.empty() && alreadyTaken (entry))
            continue;
        taken.push_back (std::move (entry));
    }
    return taken;
}

void expandClapInstruments (InstalledPluginList& list, const ClapDescriptorReader& descriptors)
{
    // A copy is walked because push_back on the list's own vector could invalidate the iterators
    // of the loop.
    const auto entries = list.entries;
    for (const auto& entry : entries)
    {
        if (entry.format != "clap" || !entry.pluginId.empty())
            continue;
        for (const auto& descriptor : descriptors.descriptorsFor (fileOfPath (entry.path)))
        {
            if (!descriptor.isInstrument)
                continue;
            const auto id = "clap:" + descriptor.id;
            bool known = false;
            // Searches the growing list and not the copy, so entries added a moment ago count too,
            // and a second call with the same descriptors adds nothing.
            for (const auto& other : list.entries)
                known = known || (other.format == "clap" && other.pluginId == id && sameFile (other.path, entry.path));
            if (known)
                continue;
            auto made = entry;
            made.pluginId = id;
            made.name = descriptor.name;
            made.vendor = descriptor.vendor;
            made.instrumentKind = 1;
            list.entries.push_back (std::move (made));
        }
    }
}

std::vector<ExportInstrumentItem> exportInstrumentItems (const InstalledPluginList& list, const juce::String& family,
                                                         const Vst3VendorReader* vendors,
                                                         const ClapDescriptorReader* descriptors,
                                                         const juce::String& workstationKey, bool mergeClap)
{
    // Stock rows must stay in front: chooseExportInstrument takes an index below the number of
    // stock devices for a stock pick.
    auto rows = stockInstrumentItems (workstationKey);
    for (const auto& entry : instrumentCandidates (list, family, vendors, descriptors, mergeClap))
    {
        ExportInstrumentItem row;
        row.name = text (entry.name);
        row.vendor = text (entry.vendor);
        row.pluginId = text (entry.pluginId);
        row.file = text (entry.path);
        row.usable = true;
        row.format = text (entry.format);
        // A vendor known only from the reader goes to fileVendor, so the row's vendor stays equal
        // to the entry's, which is what a pick stores.
        if (entry.format == "vst3" && entry.vendor.empty() && vendors != nullptr)
            row.fileVendor = text (vendors->vendorOf (fileOfPath (entry.path)));
        rows.push_back (std::move (row));
    }
    return rows;
}

void startInstrumentCountJob (const std::weak_ptr<ExportInstrumentPanel>& panel, const juce::File& databaseFile)
{
    // Raised before the panel is looked at, so even a request for a panel that is gone voids the
    // counts still under way.
    const auto generation = ++countGeneration;
    const auto shown = panel.lock();
    if (shown == nullptr)
        return;
    // The rows are copied into the job on the caller's thread, since the card may change them
    // while the worker counts. The `true` hands the job to the pool, which deletes it.
    countWorker().pool.addJob (new InstrumentCountJob (databaseFile, shown->instrumentRows(), panel, generation), true);
}

void waitForInstrumentCounts()
{
    // Waits for the running job only, not for the queue. It must not be called from within a job,
    // as the mutex is not recursive.
    const std::lock_guard<std::mutex> wait (countWorker().running);
}

ExportInstrumentPicker::SortMode readInstrumentSortMode (AppConfig& settings)
{
    return settings.read ("export_instrument_sort") == "most_used" ? ExportInstrumentPicker::mostUsed
                                                                    : ExportInstrumentPicker::alphabetic;
}

void saveInstrumentSortMode (AppConfig& settings, ExportInstrumentPicker::SortMode mode)
{
    settings.write ("export_instrument_sort", mode == ExportInstrumentPicker::mostUsed ? "most_used" : "alphabetic");
}

} // namespace sarnik
