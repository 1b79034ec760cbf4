#include "Core/Readers/Common/ImportPipeline.h"

#include "Core/Analysis/Music/ImportAnalysis.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Formats/ContentHash.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/Utf8.h"
#include "Core/Formats/XmlTreeCharge.h"
#include "Core/Model/ProjectHeapBytes.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Readers/Common/ListedFolder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#if ! JUCE_WINDOWS
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The read failure texts: "Datei nicht lesbar: " or "Datei zu gross: " and the path. */
bool readFileInto (const juce::File& file, juce::MemoryBlock& bytes, ScanResult& result)
{
    const auto read = readWholeFile (file, bytes);
    switch (read.failure)
    {
        case WholeFileFailure::none:
            return true;
        case WholeFileFailure::tooLarge:
            result.error = fileTooLargePrefix + file.getFullPathName();
            result.notice = juce::String (read.size) + " Bytes, hoechstens " + juce::String ((juce::int64) wholeFileLimit);
            return false;
        case WholeFileFailure::notReadable:
            break;
    }
    result.error = "Datei nicht lesbar: " + file.getFullPathName();
    return false;
}

std::filesystem::path toFsPath (const juce::File& file)
{
#if JUCE_WINDOWS
    return std::filesystem::path (file.getFullPathName().toWideCharPointer());
#else
    return std::filesystem::path (file.getFullPathName().toStdString());
#endif
}

#if JUCE_WINDOWS
std::string slashText (const std::filesystem::path& path)
{
    return platform::nativeSlashPath (juce::String (path.wstring().c_str())).toStdString();
}
#endif

/** The path lies inside the folder or is the folder; both canonical. */
bool liesWithin (const std::filesystem::path& path, const std::filesystem::path& folder)
{
    return std::mismatch (folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

#if ! JUCE_WINDOWS
/** The walk of listFolderFiles by the open folders: each entry's kind comes from its
    folder's listing, and a link's kind (with its size) is asked from its folder, not
    by its whole path again. A folder of many other files beside its projects cost
    every read of them a look up its whole path per file. */
struct ListingWalk
{
    ProjectFolderFiles& listing;
    std::set<std::filesystem::path>& visited;
    const std::filesystem::path& root;
    const std::size_t maxEntries;
    std::size_t entries = 0;

    /** Lists the open folder (and closes it) in the order its listing gives, each folder
        entered right after its entry; false once the entry limit is passed. */
    bool enter (int folder, const std::string& path)
    {
        DIR* const opened = ::fdopendir (folder);
        if (opened == nullptr)
        {
            ::close (folder);
            return true;
        }
        const auto prefix = path.ends_with ('/') ? path : path + "/";
        bool goOn = true;
        while (const auto* entry = ::readdir (opened))
        {
            const std::string_view name (entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (++entries > maxEntries)
            {
                listing.cutShort = true;
                goOn = false;
                break;
            }
            auto type = entry->d_type;
            struct stat info {};
            bool known = false;
            if (type == DT_LNK || type == DT_UNKNOWN)
            {
                // A link is taken as what it leads to; a broken one is nothing.
                if (::fstatat (::dirfd (opened), entry->d_name, &info, 0) != 0)
                    continue;
                known = true;
                type = S_ISDIR (info.st_mode) ? DT_DIR : S_ISREG (info.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            auto childPath = prefix + entry->d_name;
            if (type == DT_DIR)
            {
                std::error_code error;
                const auto canonical = std::filesystem::canonical (childPath, error);
                if (error || ! liesWithin (canonical, root) || ! visited.insert (canonical).second)
                    continue;
                const int child = ::openat (::dirfd (opened), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (child >= 0 && ! enter (child, childPath))
                {
                    goOn = false;
                    break;
                }
                continue;
            }
            if (type != DT_REG)
                continue;
            listing.files.push_back ({ std::move (childPath), known ? (std::int64_t) info.st_size : unlookedFileSize });
        }
        ::closedir (opened);
        return goOn;
    }
};
#endif

// What the import holds ahead for the stages of a document, per element and per note of it,
// as the allocator hands them out: an element of the converted document (a note's with its
// few short attributes, some 380 bytes), and beyond the document its checked node (which
// takes the attributes over) and, for a note, its record in the model and its sounding note
// in the analysis, while the check still lives: some 420 bytes a note all told.
constexpr std::uint64_t documentBytesPerElement = 400;
constexpr std::uint64_t checkedModelBytesPerElement = 150;
constexpr std::uint64_t checkedModelBytesPerNote = 400;

/** How many project folder listings a read keeps: the projects of a folder are
    read one after the other, with those of a few folders inside it between them. */
constexpr std::size_t keptListings = 4;

struct PartCounts
{
    std::size_t elements = 0;
    std::size_t notes = 0;
    std::size_t clips = 0;
    /** What the elements take beside the root itself. */
    std::uint64_t bytes = 0;

    bool within (const ImportBudget& budget) const
    {
        return elements <= budget.elements && notes <= budget.notes && clips <= budget.clips;
    }

    void add (const PartCounts& other)
    {
        elements += other.elements;
        notes += other.notes;
        clips += other.clips;
        bytes += other.bytes;
    }
};

/** Counts one element: every element, and notes and clips by name, with what it takes. */
void countOne (const XmlNode& node, PartCounts& counts)
{
    ++counts.elements;
    counts.bytes += xmlNodeOwnHeapBytes (node);
    const std::string_view name = node.name;
    if (name == "Note")
        ++counts.notes;
    else if (name == "Clip")
        ++counts.clips;
}

/** Counts the elements below the node, the Note and Clip elements apart, and stops once
    a count passes its budget. */
void countParts (const XmlNode& node, const ImportBudget& budget, PartCounts& counts)
{
    for (const auto& child : node.children)
    {
        if (! counts.within (budget))
            return;
        countOne (child, counts);
        countParts (child, budget, counts);
    }
}

/** The elements `depth` levels below the node go to `subtrees`; those above go to `upper`, in order. */
template <typename Node, typename Upper>
void splitAtDepth (Node& node, int depth, const Upper& upper, std::vector<Node*>& subtrees)
{
    for (auto& child : node.children)
    {
        if (depth == 1)
        {
            subtrees.push_back (&child);
            continue;
        }
        upper (child);
        splitAtDepth (child, depth - 1, upper, subtrees);
    }
}

/** About how many elements the subtree holds, from a few dozen of them: a long list (notes,
    points, clips) weighs as many times its first, middle and last child's weight. Weighed by
    its children alone, an arrangement's lone clip of a whole song's notes weighed one, as much
    as an empty lane, and every such clip fell to the first share. */
template <typename Node> std::size_t subtreeWeight (const Node& node, int& visits)
{
    const auto& children = node.children;
    if (children.empty())
        return 1;
    if (--visits < 0)
        return 1 + children.size();
    // Lists in lists multiply: the guess stops far above any tree the budget lets through.
    constexpr std::size_t most = 4'000'000'000;
    constexpr std::size_t walkedWhole = 4;
    std::size_t weight = 1;
    if (children.size() <= walkedWhole)
    {
        for (const auto& child : children)
            weight += subtreeWeight (child, visits);
        return std::min (weight, most);
    }
    const auto sampled = subtreeWeight (children.front(), visits) + subtreeWeight (children[children.size() / 2], visits)
                         + subtreeWeight (children.back(), visits);
    return (std::size_t) std::min ((double) most, (double) weight + (double) sampled * (double) children.size() / 3.0);
}

/** `each` (i) for every subtree, side by side when there are enough of them, in ranges weighed
    by about what they hold: a few long ones do not share a thread, and the hundred thousand
    points of a dense tempo curve are not handed over one by one. */
template <typename Node, typename Each>
void forEachSubtree (const std::vector<Node*>& subtrees, const Each& each)
{
    if (WorkerPool::shares (subtrees.size(), ShareSize::checkedSubtrees) < 2)
    {
        for (std::size_t i = 0; i < subtrees.size(); ++i)
            each (i);
        return;
    }
    constexpr int visitsEach = 32;
    WorkerPool::forEachWeightedShare (subtrees.size(), 1,
                                      [&subtrees] (std::size_t i)
                                      {
                                          int visits = visitsEach;
                                          return subtreeWeight (*subtrees[i], visits);
                                      },
                                      [&each] (std::size_t first, std::size_t end)
                                      {
                                          for (auto i = first; i < end; ++i)
                                              each (i);
                                      });
}

/** Every part of a document, counted side by side over its subtrees three levels down (an
    arrangement's clip lists, a scene's lanes) until a count passes the budget. */
PartCounts countDocument (const XmlNode& document, const ImportBudget& budget)
{
    PartCounts counts;
    counts.elements = 1;
    counts.bytes = xmlNodeOwnHeapBytes (document);
    std::vector<const XmlNode*> subtrees;
    splitAtDepth (document, 3, [&] (const XmlNode& node) { countOne (node, counts); }, subtrees);
    std::vector<PartCounts> below (subtrees.size());
    forEachSubtree (subtrees,
                    [&] (std::size_t i)
                    {
                        countOne (*subtrees[i], below[i]);
                        countParts (*subtrees[i], budget, below[i]);
                    });
    for (const auto& part : below)
        counts.add (part);
    return counts;
}

/** The failure text of a document beyond the budget, or empty, from its counts. */
std::string budgetFailure (const XmlNode& document, const ImportBudget& budget, const PartCounts& counted)
{
    // A document beyond the budget is counted again in order: which count passes first names the failure.
    if (counted.within (budget))
        return {};

    PartCounts counts;
    counts.elements = 1;
    countParts (document, budget, counts);
    if (counts.elements > budget.elements)
        return "Zu viele Elemente: mehr als " + std::to_string (budget.elements);
    if (counts.notes > budget.notes)
        return "Zu viele Noten: mehr als " + std::to_string (budget.notes);
    if (counts.clips > budget.clips)
        return "Zu viele Clips: mehr als " + std::to_string (budget.clips);
    return {};
}

/** The texts an import cut to the budget's lengths: how many, and where the first was. */
struct TextCuts
{
    std::int64_t count = 0;
    std::string first;

    void add (const TextCuts& other)
    {
        if (first.empty())
            first = other.first;
        count += other.count;
    }
};

/** Cuts the text to the limit, where it is longer, and gives back the room it took. */
bool cutText (std::string& text, std::size_t limit)
{
    if (text.size() <= limit)
        return false;
    text.resize (utf8CutPoint (text.data(), text.size(), limit));
    text.shrink_to_fit();
    return true;
}

void cutText (std::string& text, std::size_t limit, std::string_view where, TextCuts& cuts)
{
    if (! cutText (text, limit))
        return;
    if (cuts.count++ == 0)
        cuts.first = std::string (where);
}

/** The element's own attributes and text cut: comments and texts to the text length, every
    other attribute to the name length. */
void cutElementTexts (XmlNode& node, const ImportBudget& budget, TextCuts& cuts)
{
    for (auto& [name, value] : node.attributes)
        if (value.size() > budget.nameBytes)
            cutText (value, name == "comment" ? budget.textBytes : budget.nameBytes, node.name + " " + name, cuts);
    cutText (node.text, budget.textBytes, node.name, cuts);
}

void cutTextsBelow (XmlNode& node, const ImportBudget& budget, TextCuts& cuts)
{
    for (auto& child : node.children)
    {
        cutElementTexts (child, budget, cuts);
        cutTextsBelow (child, budget, cuts);
    }
}

/** Every text of the document cut to the budget's lengths, the subtrees three levels down
    side by side as for the count of its parts. */
TextCuts cutLongTexts (XmlNode& document, const ImportBudget& budget)
{
    TextCuts cuts;
    cutElementTexts (document, budget, cuts);
    std::vector<XmlNode*> subtrees;
    splitAtDepth (document, 3, [&] (XmlNode& node) { cutElementTexts (node, budget, cuts); }, subtrees);
    std::vector<TextCuts> below (subtrees.size());
    forEachSubtree (subtrees,
                    [&] (std::size_t i)
                    {
                        cutElementTexts (*subtrees[i], budget, below[i]);
                        cutTextsBelow (*subtrees[i], budget, below[i]);
                    });
    for (const auto& part : below)
        cuts.add (part);
    return cuts;
}

/** A converted document's texts cut and its parts counted. */
struct CutAndCounted
{
    TextCuts cuts;
    PartCounts counts;
};

/** Cuts and counts each element below the node in turn, as cutTextsBelow and countParts do,
    and stops once a count passes its budget: the import then fails, and its cuts are not read. */
void cutAndCountBelow (XmlNode& node, const ImportBudget& budget, CutAndCounted& walk)
{
    for (auto& child : node.children)
    {
        if (! walk.counts.within (budget))
            return;
        cutElementTexts (child, budget, walk.cuts);
        countOne (child, walk.counts);
        cutAndCountBelow (child, budget, walk);
    }
}

/** cutLongTexts and countDocument in one walk: a large tree is far beyond the caches, and
    every walk over it costs the time to fetch it. Each element is counted once cut. */
CutAndCounted cutAndCountDocument (XmlNode& document, const ImportBudget& budget)
{
    CutAndCounted walk;
    cutElementTexts (document, budget, walk.cuts);
    walk.counts.elements = 1;
    walk.counts.bytes = xmlNodeOwnHeapBytes (document);
    std::vector<XmlNode*> subtrees;
    splitAtDepth (document, 3,
                  [&] (XmlNode& node)
                  {
                      cutElementTexts (node, budget, walk.cuts);
                      countOne (node, walk.counts);
                  },
                  subtrees);
    std::vector<CutAndCounted> below (subtrees.size());
    forEachSubtree (subtrees,
                    [&] (std::size_t i)
                    {
                        auto& part = below[i];
                        cutElementTexts (*subtrees[i], budget, part.cuts);
                        countOne (*subtrees[i], part.counts);
                        cutAndCountBelow (*subtrees[i], budget, part);
                    });
    for (const auto& part : below)
    {
        walk.cuts.add (part.cuts);
        walk.counts.add (part.counts);
    }
    return walk;
}

/** What the family's own steps add to the model beside the document (devices, sample
    references, missing samples), cut as the document's texts. The paths of samples are cut
    as those of the document were, so that they still name the same samples. */
void cutModelTexts (Project& project, const ImportBudget& budget, TextCuts& cuts)
{
    const auto limit = budget.nameBytes;
    const auto cut = [&] (std::string& text, std::string_view where) { cutText (text, limit, where, cuts); };
    const auto cutOptional = [&] (OptionalText& text, std::string_view where)
    {
        if (text.has_value())
            cut (*text, where);
    };
    for (auto& device : project.devices)
    {
        for (auto* text : { &device.channel, &device.name, &device.pluginId, &device.vendor, &device.fileName,
                            &device.container })
            cut (*text, "Device");
        cutOptional (device.track, "Device");
    }
    for (auto& sample : project.instrumentSamples)
    {
        for (auto* text : { &sample.path, &sample.device, &sample.part })
            cut (*text, "InstrumentSample");
        cutOptional (sample.container, "InstrumentSample");
    }
    for (auto& sample : project.sampleAnalyses)
        cut (sample.path, "Sample");
    for (auto& reference : project.sampleRefs)
    {
        cutOptional (reference.originalPath, "SampleReference");
        cut (reference.resolvedPath, "SampleReference");
        cut (reference.evidence, "SampleReference");
    }
    for (auto& missing : project.missingSamples)
        for (auto* text : { &missing.fileName, &missing.expectedPath, &missing.lookupPath })
            cut (*text, "MissingSample");
}

/** The finding of the texts cut, after every other. */
void noteTextCuts (Project& project, const TextCuts& cuts)
{
    if (cuts.count == 0)
        return;
    auto& json = project.importFindings;
    if (json.size() < 2 || json.back() != ']')
        json = "[]";
    bool first = json.size() == 2;
    json.pop_back();
    findingJson (json, first, "text_gekuerzt", cuts.first, cuts.count);
    json += ']';
}

/** A signature part as a number; none when absent or unreadable. */
std::optional<double> signaturePart (const std::string* text)
{
    return text != nullptr ? parseNumberText (*text) : std::nullopt;
}

/** Every point of every metre curve below the node repeats the signature:
    a curve of the arrangement, or one aimed at a TimeSignature by its id. Sets
    found when it meets a curve. */
bool metreCurvesRepeat (const DawNode& node, const std::set<std::string>& metreIds, double numerator,
                        double denominator, bool& found)
{
    for (const auto& child : node.children)
    {
        const std::string_view name = child.name;
        bool curve = name == "TimeSignatureAutomation";
        if (! curve && name == "Points" && ! child.children.empty() && child.children.front().name == "Target")
            if (const auto* parameter = findAttribute (child.children.front(), "parameter"))
                curve = metreIds.count (*parameter) > 0;
        if (! curve)
        {
            if (! metreCurvesRepeat (child, metreIds, numerator, denominator, found))
                return false;
            continue;
        }
        found = true;
        for (const auto& point : child.children)
        {
            if (point.name == "Target")
                continue;
            if (point.name != "TimeSignaturePoint" || signaturePart (findAttribute (point, "numerator")) != numerator
                || signaturePart (findAttribute (point, "denominator")) != denominator)
                return false;
        }
    }
    return true;
}

/** A metre course whose every point repeats the starting signature changes
    nothing (Live 10 and later save one in every set): it is no automation.
    Only a course the check kept whole is judged. */
void dropUnchangingMetreCourse (DawNode& projectNode)
{
    auto& leftOut = projectNode.leftOut;
    const auto entry = std::find (leftOut.begin(), leftOut.end(), "Taktart-Automation");
    if (entry == leftOut.end())
        return;
    const auto* transport = findChild (projectNode, "Transport");
    const auto* signature = transport != nullptr ? findChild (*transport, "TimeSignature") : nullptr;
    const auto numerator = signature != nullptr ? signaturePart (findAttribute (*signature, "numerator")) : std::nullopt;
    const auto denominator = signature != nullptr ? signaturePart (findAttribute (*signature, "denominator")) : std::nullopt;
    if (! numerator || ! denominator)
        return;
    std::set<std::string> metreIds;
    for (const auto& child : transport->children)
        if (child.name == "TimeSignature")
            if (const auto* id = findAttribute (child, "id"))
                metreIds.insert (*id);
    bool found = false;
    if (metreCurvesRepeat (projectNode, metreIds, *numerator, *denominator, found) && found)
        leftOut.erase (entry);
}

/** What the checked tree takes beside its root, its subtrees three levels down measured side by side. */
std::uint64_t checkedTreeBytes (const DawNode& root)
{
    std::uint64_t bytes = dawNodeOwnHeapBytes (root);
    std::vector<const DawNode*> subtrees;
    splitAtDepth (root, 3, [&] (const DawNode& node) { bytes += dawNodeOwnHeapBytes (node); }, subtrees);
    std::vector<std::uint64_t> below (subtrees.size());
    forEachSubtree (subtrees, [&] (std::size_t i) { below[i] = dawTreeHeapBytes (*subtrees[i]); });
    for (const auto part : below)
        bytes += part;
    return bytes;
}

std::uint64_t checkedBytes (const DawDocumentCheck& check)
{
    return (check.project.has_value() ? checkedTreeBytes (*check.project) : 0)
           + (check.metadata.has_value() ? dawTreeHeapBytes (*check.metadata) : 0)
           + listHeapBytes (check.errors);
}

/** That many bytes of the reservation as a grant of their own, and what it lacks taken beside it. */
MemoryBudget::Grant portion (MemoryBudget::Grant& ahead, std::uint64_t bytes)
{
    auto part = ahead.split (bytes);
    if (part.bytes() < bytes)
        part.join (MemoryBudget::current().take (bytes - part.bytes()));
    return part;
}

/** A value freed off this thread, its grant given back once it is freed. */
template <typename Value> void discardHeld (MemoryBudget::Grant grant, Value&& value)
{
    struct Held
    {
        // Destroyed after the value.
        MemoryBudget::Grant grant;
        std::decay_t<Value> value;
    };
    WorkerPool::discard (Held { std::move (grant), std::move (value) });
}

/** The tempo map is trusted only when nothing of the tempo or metre course was lost. */
void applyTempoRule (Project& project, bool complete)
{
    project.tempoMapComplete = complete;
    if (complete)
        return;
    project.calcs.erase (std::remove_if (project.calcs.begin(), project.calcs.end(),
                                         [] (const CalcVersion& calc) { return calc.name == tempoCourseCalcName; }),
                         project.calcs.end());
}
} // namespace

ProjectFolderFiles listFolderFiles (const juce::File& folder, std::size_t maxEntries)
{
    namespace fs = std::filesystem;
    ProjectFolderFiles listing;
    std::error_code error;
    const auto rootPath = toFsPath (folder);
    if (! fs::is_directory (rootPath, error))
        return listing;

    // Canonical paths of the folders entered so far: a link back to one of
    // them (a loop) or to a folder seen under another name is not entered
    // again, and one that leads out of the folder is not entered at all.
    const auto root = fs::weakly_canonical (rootPath, error);
    std::set<fs::path> visited { root };
#if JUCE_WINDOWS
    fs::recursive_directory_iterator walk (
        rootPath, fs::directory_options::follow_directory_symlink | fs::directory_options::skip_permission_denied,
        error);
    const fs::recursive_directory_iterator end;
    std::size_t entries = 0;
    for (; ! error && walk != end; walk.increment (error))
    {
        if (++entries > maxEntries)
        {
            listing.cutShort = true;
            return listing;
        }
        const auto& entry = *walk;
        std::error_code entryError;
        if (entry.is_directory (entryError))
        {
            const auto canonical = fs::canonical (entry.path(), entryError);
            if (entryError || ! liesWithin (canonical, root) || ! visited.insert (canonical).second)
                walk.disable_recursion_pending();
            continue;
        }
        if (! entry.is_regular_file (entryError))
            continue;
        const auto size = entry.file_size (entryError);
        listing.files.push_back ({ slashText (entry.path()), entryError ? 0 : (std::int64_t) size });
    }
#else
    const int rootFolder = ::open (rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFolder >= 0)
    {
        ListingWalk walk { listing, visited, root, maxEntries };
        walk.enter (rootFolder, rootPath.string());
    }
#endif
    return listing;
}

void lookUpListedSizes (ProjectFolderFiles& listing)
{
#if JUCE_WINDOWS
    for (auto& file : listing.files)
        if (file.size == unlookedFileSize)
            file.size = juce::File (fromUtf8 (file.path)).getSize();
#else
    // Each run of one folder's files in the listing is asked from that folder, opened once.
    int folder = -1;
    bool opened = false;
    std::string folderPath;
    for (auto& file : listing.files)
    {
        if (file.size != unlookedFileSize)
            continue;
        const auto slash = file.path.rfind ('/');
        const std::string_view parent = slash == std::string::npos ? std::string_view (".")
                                        : slash == 0              ? std::string_view ("/")
                                                                  : std::string_view (file.path).substr (0, slash);
        if (! opened || parent != folderPath)
        {
            if (folder >= 0)
                ::close (folder);
            folderPath = parent;
            folder = ::open (folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            opened = true;
        }
        struct stat info {};
        const auto* name = file.path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
        file.size = folder >= 0 && ::fstatat (folder, name, &info, 0) == 0 ? (std::int64_t) info.st_size : 0;
    }
    if (folder >= 0)
        ::close (folder);
#endif
}

FolderListings::FolderListings (std::size_t readers) : keep (keptListings * std::max<std::size_t> (1, readers))
{
}

FolderListings::~FolderListings() = default;

std::shared_ptr<ListedFolder> FolderListings::folder (const juce::File& folder)
{
    const auto key = folder.getFullPathName().toStdString();
    std::promise<std::shared_ptr<ListedFolder>> made;
    std::shared_future<std::shared_ptr<ListedFolder>> listing;
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto found = std::find_if (kept.begin(), kept.end(), [&] (const Kept& k) { return k.folder == key; });
        if (found != kept.end())
        {
            auto again = std::move (*found);
            kept.erase (found);
            kept.push_front (std::move (again));
            listing = kept.front().listing;
        }
        else
        {
            ++listed;
            kept.push_front ({ key, made.get_future().share() });
            if (kept.size() > keep)
                kept.pop_back();
        }
    }
    if (listing.valid())
        return listing.get();

    // Listed outside the lock: the others wait only for the folder they ask for.
    try
    {
        auto result = std::make_shared<ListedFolder> (listFolderFiles (folder));
        made.set_value (result);
        return result;
    }
    catch (...)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            kept.erase (std::remove_if (kept.begin(), kept.end(), [&] (const Kept& k) { return k.folder == key; }),
                        kept.end());
        }
        made.set_exception (std::current_exception());
        throw;
    }
}

int FolderListings::made() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return listed;
}

ScanContext::ScanContext() : ScanContext (std::make_shared<FolderListings>())
{
}

ScanContext::ScanContext (std::shared_ptr<FolderListings> shared) : listings (std::move (shared))
{
}

ScanContext::~ScanContext() = default;

std::shared_ptr<ListedFolder> ScanContext::folder (const juce::File& folder)
{
    return listings->folder (folder);
}

const ProjectFolderFiles& ScanContext::folderFiles (const juce::File& folder)
{
    held = this->folder (folder);
    return held->files();
}

std::string ImportFamily::sourcePath (const juce::File& file) const
{
    return file.getFullPathName().toStdString();
}

bool ImportFamily::readSource (const juce::File& file, juce::MemoryBlock& bytes, std::int64_t& modifiedMs,
                               ScanResult& result)
{
    if (! readFileInto (file, bytes, result))
        return false;
    modifiedMs = platform::modificationTimeMs (file);
    return true;
}

SampleHeaderReader ImportFamily::sampleHeaderReader (const Project&, ImportInput&)
{
    return found.reader();
}

void ImportFamily::addMissingSamples (Project& project, ImportInput& input)
{
    found.addMissingTo (project, input.file.getParentDirectory());
}

std::string ImportFamily::checkFailureText (const DawDocumentCheck& check) const
{
    return sarnik::checkFailureText (check, "Umgewandeltes Projekt nicht lesbar: ", "und", "weitere");
}

std::string checkFailureText (const DawDocumentCheck& check, const std::string& prefix, const char* andWord,
                              const char* moreWord)
{
    // The list holds at most 20 errors and an "and N more" entry: the count
    // comes from the check's own total.
    const auto total = std::max<std::int64_t> (check.errorCount, (std::int64_t) check.errors.size());
    return prefix + check.errors.front() + " (" + andWord + " " + std::to_string (total - 1) + " " + moreWord + ")";
}

Project readDawProject (const DawNode& projectNode, const DawNode* metadataNode, const SourceFacts& facts)
{
    auto read = readDawProjectToClips (projectNode, metadataNode, facts);
    analyseImportedProject (read.project, projectNode, read.registry.locators, read.findings.text, read.findings.first);
    return finishDawProject (std::move (read), projectNode);
}

std::uint64_t importBytesAfterConversion (std::size_t elements, std::size_t notes)
{
    return (std::uint64_t) elements * checkedModelBytesPerElement + (std::uint64_t) notes * checkedModelBytesPerNote;
}

std::uint64_t importBytesFor (std::size_t elements, std::size_t notes)
{
    return (std::uint64_t) elements * documentBytesPerElement + importBytesAfterConversion (elements, notes);
}

void runImport (ScanResult& result, const juce::File& file, ImportFamily& family, SampleFolderIndex* index,
                const SampleChoiceTable* choices, std::string scope, ScanContext* context,
                const ImportBudget& budget)
{
    result.memory = {};
    result.project = Project();
    result.error = {};
    result.notice = {};

    // Everything the import builds is held against the read's budget while it lives, from
    // the file's bytes to the model it hands on, which holds its share until it is freed.
    auto& memory = MemoryBudget::current();
    const auto fileBytes = memory.take (file.existsAsFile() ? (std::uint64_t) std::max<juce::int64> (0, file.getSize()) : 0);

    // Kept to the end: embedded audio is read from these bytes.
    juce::MemoryBlock bytes;
    std::int64_t modified = 0;
    if (! family.readSource (file, bytes, modified, result))
        return;
    // An empty file is a file without bytes, not a missing buffer.
    static const char noBytes = 0;
    const void* data = bytes.getSize() > 0 ? bytes.getData() : &noBytes;
    const auto size = bytes.getSize();

    FileResolver resolver (index, choices, std::move (scope));
    ImportInput input { file, family.sourcePath (file), data, size, resolver, context };

    SourceFacts facts;
    facts.path = input.path;
    facts.format = family.formatKey();
    facts.modified = modified;
    facts.size = (std::int64_t) size;

    // The checksum is worked out on a helper while the family converts.
    bool checksumFailed = false;
    const auto checksum = WorkerPool::start (1,
                                             [&] (std::size_t)
                                             {
                                                 try
                                                 {
                                                     facts.checksum = sha256Hex (data, size);
                                                 }
                                                 catch (...)
                                                 {
                                                     checksumFailed = true;
                                                 }
                                             });
    struct CollectChecksum
    {
        WorkerBatch* batch;
        ~CollectChecksum() { WorkerPool::collect (batch); }
    } collectChecksum { checksum.get() };

    auto converted = family.convert (input);
    WorkerPool::collect (checksum.get());
    if (checksumFailed)
        facts.checksum = sha256Hex (data, size);
    if (converted.error.empty())
        family.findSamples (converted, input);
    if (! converted.error.empty() || ! converted.document.has_value())
    {
        result.error = converted.error.empty() ? juce::String ("Umwandlung ohne Dokument") : fromUtf8 (converted.error);
        if (! converted.failureDetail.empty())
            result.notice = fromUtf8 (converted.failureDetail);
        return;
    }

    // Every text of the document, however the family made it, before anything copies it on.
    auto walked = cutAndCountDocument (*converted.document, budget);
    auto& cuts = walked.cuts;
    const auto& counts = walked.counts;
    if (converted.metadata.has_value())
        cuts.add (cutLongTexts (*converted.metadata, budget));

    if (auto failure = budgetFailure (*converted.document, budget, counts); ! failure.empty())
    {
        result.error = fromUtf8 (failure);
        discardHeld (std::move (converted.memory), std::move (*converted.document));
        return;
    }

    // The document is held from here on, and ahead of the check and the model what they will
    // take, so that a read that does not fit beside the others waits before it builds them.
    const auto documentBytes
        = converted.documentHeld ? 0
                                 : counts.bytes + (converted.metadata.has_value() ? xmlTreeHeapBytes (*converted.metadata) : 0);
    auto ahead = std::move (converted.memory);
    if (const auto wanted = documentBytes + importBytesAfterConversion (counts.elements, counts.notes);
        ahead.bytes() < wanted)
        ahead.join (memory.take (wanted - ahead.bytes()));
    auto documentGrant = portion (ahead, documentBytes);

    auto check = validateDawProject (std::move (*converted.document),
                                     converted.metadata.has_value() ? &*converted.metadata : nullptr);
    // The check took the attributes over: the document holds its bare elements, and what it
    // held of them is the check's now.
    const auto bareBytes = countDocument (*converted.document, budget).bytes;
    const auto moved = counts.bytes - std::min (counts.bytes, bareBytes);
    const auto checkBytes = checkedBytes (check);
    auto checkGrant = portion (ahead, converted.documentHeld ? checkBytes - std::min (checkBytes, moved) : checkBytes);
    ahead.join (documentGrant.split (moved));
    discardHeld (std::move (documentGrant), std::move (*converted.document));
    converted.document.reset();
    if (! check.errors.empty())
    {
        result.error = fromUtf8 (family.checkFailureText (check));
        discardHeld (std::move (checkGrant), std::move (check));
        return;
    }

    const bool complete = check.complete && converted.tempoTrusted;
    if (complete)
        dropUnchangingMetreCourse (*check.project);
    auto& project = result.project;
    project = readDawProject (*check.project, check.metadata.has_value() ? &*check.metadata : nullptr, facts);
    auto projectGrant = portion (ahead, projectHeapBytes (project));
    discardHeld (std::move (checkGrant), std::move (check));

    applyTempoRule (project, complete);
    family.complete (result, input);
    for (auto& finding : converted.findings)
        cutText (finding.detail, budget.textBytes, "finding", cuts);
    resolver.handOver (project);
    project.importFindings = findingsToJson (converted.findings, project.importFindings);

    project.readSampleHeaders (family.sampleHeaderReader (project, input));
    family.addMissingSamples (project, input);
    cutModelTexts (project, budget, cuts);
    noteTextCuts (project, cuts);

    // What the family's own steps added: the model the result hands on holds what it takes.
    if (const auto modelBytes = projectHeapBytes (project); modelBytes > projectGrant.bytes())
        projectGrant.join (portion (ahead, modelBytes - projectGrant.bytes()));
    else
        ahead.join (projectGrant.split (projectGrant.bytes() - modelBytes));
    result.memory = std::move (projectGrant);
}

} // namespace sarnik
