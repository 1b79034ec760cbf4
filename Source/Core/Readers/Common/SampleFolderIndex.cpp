/*
 * Walks the sample root folders once, files what it finds under folded name keys, and answers
 * lookups from that map. A lookup text is cut into name and parent, the name is folded by the same
 * function that folded the file names, and the matching entries are then narrowed by size and, in
 * findMatch, by parent folder. The public queries call build first, so the cost of the walk falls
 * on whichever comes first. Walk and queries share the complete flag, which starts true and is
 * only lowered. While it is false findMatch declines to choose, since an unseen folder could hold
 * a second candidate.
 */
#include "Core/Readers/Common/SampleFolderIndex.h"

#include "Core/Platform/PathRules.h"

#if JUCE_WINDOWS
    #ifndef NOMINMAX
        #define NOMINMAX
    #endif
    #include <windows.h>
    #include <cwctype>
    #pragma comment(lib, "Normaliz.lib")
#else
    #include "Core/Platform/UnicodeFoldTable.h"
    #include "Core/Platform/UnicodeComposeTable.h"
#endif

#include <algorithm>
#include <filesystem>
#include <limits>
#include <numeric>
#include <system_error>
#include <unordered_map>

namespace sarnik
{
namespace
{
namespace fs = std::filesystem;

// Windows gets the wide text, because a narrow string would be read in the process's code page
// there; elsewhere the path takes the UTF-8 bytes as they are.
fs::path toFsPath (const juce::String& path)
{
#if JUCE_WINDOWS
    return fs::path (path.toWideCharPointer());
#else
    return fs::path (path.toStdString());
#endif
}

juce::String fromFsPath (const fs::path& path)
{
#if JUCE_WINDOWS
    return juce::String (path.wstring().c_str());
#else
    return juce::String::fromUTF8 (path.c_str());
#endif
}

juce::String toSlashPath (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

#if JUCE_WINDOWS
juce::String composedForm (const juce::String& text)
{
    const wchar_t* source = text.toWideCharPointer();
    // With -1 the source is read up to its terminating null and the length counts that null, so
    // the filled buffer can become a string directly. When every attempt fails the text is
    // returned uncomposed and still yields a usable key.
    int length = NormalizeString (NormalizationC, source, -1, nullptr, 0);
    // The first answer is an estimate; the service asks for more room when it needs it.
    for (int attempt = 0; attempt < 4 && length > 0; ++attempt)
    {
        std::vector<wchar_t> buffer ((size_t) length);
        const int written = NormalizeString (NormalizationC, source, -1, buffer.data(), length);
        if (written > 0)
            return juce::String (buffer.data());
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        // On a short buffer the call returns the needed size negated: -40 makes the next buffer 40
        // characters long.
        length = -written;
    }
    return text;
}

juce::juce_wchar lowered (juce::juce_wchar c)
{
    return (juce::juce_wchar) std::towlower ((wint_t) c);
}
#else
// Form C of Latin letters with combining marks, from the generated tables:
// decompose what the tables know, order the marks by class, compose again.
// Code points outside the tables pass unchanged.
std::uint32_t combiningClass (std::uint32_t c)
{
    using namespace unicodecompose;
    // The binary search needs the table sorted by mark. A code point it does not list gets class 0
    // and so counts as a starter.
    const auto* end = std::end (combiningClasses);
    const auto* found = std::lower_bound (std::begin (combiningClasses), end, c,
                                          [] (const CombiningClass& entry, std::uint32_t mark)
                                          { return entry.mark < mark; });
    return found != end && found->mark == c ? found->combiningClass : 0;
}

const std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>& decompositions()
{
    // Built on the first call by turning the composition table round, then shared by later calls.
    // If two pairs composed to the same character, the earlier one would be kept.
    static const auto table = []
    {
        std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> result;
        for (const auto& entry : unicodecompose::compositions)
            result.emplace (entry.composed, std::make_pair (entry.first, entry.mark));
        return result;
    }();
    return table;
}

std::optional<std::uint32_t> composedOf (std::uint32_t first, std::uint32_t mark)
{
    using namespace unicodecompose;
    // The table must be sorted by first and then mark, the order in which the pairs compare here.
    const auto* end = std::end (compositions);
    const auto* found = std::lower_bound (std::begin (compositions), end, std::make_pair (first, mark),
                                          [] (const Composition& entry, std::pair<std::uint32_t, std::uint32_t> key)
                                          { return std::make_pair (entry.first, entry.mark) < key; });
    if (found != end && found->first == first && found->mark == mark)
        return found->composed;
    return std::nullopt;
}

void appendDecomposed (std::uint32_t c, std::vector<std::uint32_t>& out)
{
    const auto& table = decompositions();
    const auto found = table.find (c);
    if (found == table.end())
    {
        out.push_back (c);
        return;
    }
    // The first half may itself be a composed letter, so it is taken apart again, while the mark
    // is appended as it stands. U+01D6 thus becomes u, diaeresis, macron when the table lists both
    // steps.
    appendDecomposed (found->second.first, out);
    out.push_back (found->second.second);
}

juce::String composedForm (const juce::String& text)
{
    std::vector<std::uint32_t> points;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        appendDecomposed ((std::uint32_t) p.getAndAdvance(), points);

    // Canonical order: marks of one run sorted by class, stable.
    for (size_t i = 0; i < points.size();)
    {
        if (combiningClass (points[i]) == 0)
        {
            ++i;
            continue;
        }
        size_t runEnd = i;
        while (runEnd < points.size() && combiningClass (points[runEnd]) != 0)
            ++runEnd;
        // With Unicode's classes a dot below (220) typed after a circumflex (230) moves in front
        // of it, so both typing orders give one key. Marks of equal class keep their order,
        // because swapping them would make a different text.
        std::stable_sort (points.begin() + (std::ptrdiff_t) i, points.begin() + (std::ptrdiff_t) runEnd,
                          [] (std::uint32_t a, std::uint32_t b) { return combiningClass (a) < combiningClass (b); });
        i = runEnd;
    }

    // A mark composes with the last starter unless a mark of the same or a
    // higher class stands between them. -1: nothing between them yet.
    std::vector<std::uint32_t> result;
    std::optional<size_t> starter;
    std::int64_t lastClass = -1;
    for (const auto c : points)
    {
        const auto cls = (std::int64_t) combiningClass (c);
        if (starter.has_value())
        {
            // If a mark of class 230 did not compose, a second one of class 230 is blocked (230 >=
            // 230), but a 230 mark after an uncomposed 220 one may still join the starter. A new
            // starter has class 0, so any mark left in between blocks it.
            const bool blocked = lastClass >= 0 && (lastClass == 0 || lastClass >= cls);
            if (! blocked)
                if (const auto composed = composedOf (result[*starter], c))
                {
                    result[*starter] = *composed;
                    // lastClass stays as it was: a mark absorbed into the starter no longer stands
                    // between it and the next one.
                    continue;
                }
        }
        if (cls == 0)
        {
            // This is the index that the push below is about to fill, so the starter can later be
            // replaced in place.
            starter = result.size();
            lastClass = -1;
        }
        else
        {
            lastClass = cls;
        }
        result.push_back (c);
    }

    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (const auto c : result)
        out += juce::String::charToString ((juce::juce_wchar) c);
    return out;
}

juce::juce_wchar lowered (juce::juce_wchar c)
{
    // ASCII letters skip the table search. The table must be sorted by its from field, and a code
    // point it does not list is returned unchanged.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;

    using namespace unicodefold;
    const auto* end = std::end (lowerCase);
    const auto* found = std::lower_bound (std::begin (lowerCase), end, (std::uint32_t) c,
                                          [] (const FoldEntry& entry, std::uint32_t from) { return entry.from < from; });
    return found != end && found->from == (std::uint32_t) c ? (juce::juce_wchar) found->to : c;
}
#endif

/** The canonical path of a root with "/" separators and no trailing "/";
    empty when the root cannot be resolved or is not a folder. */
juce::String normalisedRoot (const juce::String& root)
{
    if (! juce::File::isAbsolutePath (root) || ! juce::File (root).isDirectory())
        return {};

    std::error_code error;
    // Resolving links gives two roots that reach the same folder by different routes the same
    // form, which lets build drop the second.
    const auto canonical = fs::canonical (toFsPath (root), error);
    if (error)
        return {};

    auto text = toSlashPath (fromFsPath (canonical));
    // The length test keeps a bare "/" from becoming empty, which would read as an unreachable
    // root.
    while (text.length() > 1 && text.endsWithChar ('/'))
        text = text.dropLastCharacters (1);
    return text;
}

// Consulted only after a folder could not be opened: such a name then does not make the index
// incomplete. A readable folder with one of these names is walked like any other.
bool isQuietlySkipped (const juce::String& folderName)
{
    return folderName.startsWithChar ('.') || folderName.equalsIgnoreCase ("$RECYCLE.BIN")
           || folderName.equalsIgnoreCase ("System Volume Information");
}

juce::String lastPathPart (const juce::String& path)
{
    const auto parts = platform::splitPathParts (path);
    return parts.isEmpty() ? juce::String() : parts[parts.size() - 1];
}
} // namespace

juce::String sampleNameKey (const juce::String& text)
{
    // Composing first means that U+00C4 and "A" followed by U+0308 are both U+00C4 by the time
    // they are lowered. Stored names and lookups must both pass through here, or they would miss
    // each other in the map.
    const auto composed = composedForm (text);
    juce::String key;
    key.preallocateBytes (composed.getNumBytesAsUTF8());
    for (auto p = composed.getCharPointer(); ! p.isEmpty();)
        key += juce::String::charToString (lowered (p.getAndAdvance()));
    return key;
}

std::pair<juce::String, juce::String> splitLookupPath (const juce::String& text)
{
    auto decoded = text;
    // removeEscapeChars would turn "+" into a space, so it is escaped beforehand: "A+B%20C.wav"
    // becomes "A%2BB%20C.wav" and decodes to "A+B C.wav".
    if (text.startsWithIgnoreCase ("file:"))
        decoded = juce::URL::removeEscapeChars (text.replace ("+", "%2B"));

    const auto parts = platform::splitPathParts (decoded);
    if (parts.isEmpty())
        return {};
    const auto n = parts.size();
    // "Kits/Snare/a.wav" gives "a.wav" and "Snare". A bare name has an empty parent, which
    // switches off the folder step in findMatch.
    return { parts[n - 1], n > 1 ? parts[n - 2] : juce::String() };
}

std::optional<std::int64_t> parseIdText (const juce::String& text)
{
    if (text == "-1")
        return -1;
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
        return std::nullopt;

    std::int64_t value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = (std::int64_t) (p.getAndAdvance() - '0');
        // Tests before multiplying, so the value cannot overflow. At 922337203685477580 a next
        // digit 7 passes and gives the largest 64-bit value; with 8 the limit drops to
        // 922337203685477579 and the text is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

SampleFolderIndex::SampleFolderIndex (juce::StringArray rootFolders, std::function<bool()> stopTest)
    : roots (std::move (rootFolders)), shouldStop (std::move (stopTest))
{
    // walk calls the stop test without checking it, and an empty std::function throws when called.
    jassert (shouldStop != nullptr);
}

void SampleFolderIndex::build()
{
    if (built)
        return;
    // Set before the walk, so a stopped or failed walk is not repeated: an incomplete index stays
    // so for its lifetime, and a fresh look at the disk needs a new object.
    built = true;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    std::vector<juce::String> forms;
    for (const auto& root : roots)
    {
        // forms runs parallel to roots, so an unreachable root keeps its place as an empty form
        // and one index serves both lists.
        forms.push_back (normalisedRoot (root));
        if (forms.back().isEmpty())
            juce::Logger::writeToLog ("Sample folders | not reachable | " + root);
    }

    // Longer roots first, so a root inside another is walked on its own and
    // the outer walk skips it: no file is indexed twice.
    std::vector<int> order ((size_t) roots.size());
    std::iota (order.begin(), order.end(), 0);
    // "/s/drums" is walked before "/s", whose walk then finds "/s/drums" in walkedRoots and passes
    // it by. Being stable, the sort lets the first configured of two equal forms be the one that
    // is walked.
    std::stable_sort (order.begin(), order.end(),
                      [&forms] (int a, int b) { return forms[(size_t) a].length() > forms[(size_t) b].length(); });

    std::vector<juce::String> walkedRoots;
    for (const auto index : order)
    {
        const auto& form = forms[(size_t) index];
        if (form.isEmpty())
        {
            complete = false;
            continue;
        }
        if (std::find (walkedRoots.begin(), walkedRoots.end(), form) != walkedRoots.end())
            continue;
        // The root goes in as configured, so entry paths start with the user's own spelling; the
        // canonical form travels along only for comparing with walkedRoots.
        walk (roots[index], form, index, walkedRoots);
        walkedRoots.push_back (form);
    }

    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
    juce::Logger::writeToLog ("Sample folders | index | roots " + juce::String (roots.size()) + " | files "
                              + juce::String (files) + " | complete " + (complete ? "yes" : "no") + " | ms "
                              + juce::String (juce::roundToInt (elapsed)));
}

// Goes depth first, carrying two spellings of the same folder: one to open and store, one to
// compare. Leaving a folder early lowers the complete flag, except for a quietly skipped one,
// because its unseen files could make a unique match ambiguous.
void SampleFolderIndex::walk (const juce::String& folder, const juce::String& normalisedFolder, int rootIndex,
                              const std::vector<juce::String>& walkedRoots)
{
    std::error_code error;
    fs::directory_iterator listing (toFsPath (folder), error);
    const auto folderName = lastPathPart (folder);
    if (error)
    {
        if (! isQuietlySkipped (folderName))
            complete = false;
        return;
    }
    if (shouldStop())
    {
        complete = false;
        return;
    }

    const auto folderKey = sampleNameKey (folderName);
    for (const fs::directory_iterator end; listing != end;)
    {
        if (shouldStop())
            break;

        const auto& entry = *listing;
        // symlink_status looks at the entry itself, so a link back to a parent folder is not taken
        // for a directory and cannot send the recursion round in circles.
        const auto status = entry.symlink_status (error);
        if (error)
        {
            complete = false;
            return;
        }

        const auto name = fromFsPath (entry.path().filename());
        if (fs::is_directory (status))
        {
            auto childForm = normalisedFolder;
            // A file system root such as "/" already ends with the separator; a second one would
            // keep the form from equalling a walked root.
            if (! childForm.endsWithChar ('/'))
                childForm << '/';
            childForm << name;
            if (std::find (walkedRoots.begin(), walkedRoots.end(), childForm) == walkedRoots.end())
                walk (fromFsPath (entry.path()), childForm, rootIndex, walkedRoots);
        }
        else if (fs::is_regular_file (status))
        {
            const auto size = entry.file_size (error);
            if (error)
            {
                complete = false;
                return;
            }
            Entry indexed;
            indexed.path = toSlashPath (fromFsPath (entry.path()));
            indexed.folderKey = folderKey;
            indexed.size = (std::int64_t) size;
            indexed.rootIndex = rootIndex;
            entriesByName[sampleNameKey (name).toStdString()].push_back (std::move (indexed));
            ++files;
        }
        // Links, junctions and other kinds are neither followed nor indexed.

        listing.increment (error);
        if (error)
        {
            complete = false;
            return;
        }
    }

    // A stop leaves the loop by break and is recorded here by asking again, so the stop test has
    // to stay true once it has answered true.
    if (shouldStop())
        complete = false;
}

// The pointers lead into entriesByName. They stay valid because only walk adds entries and it runs
// only within the single build, so callers must build before asking.
std::vector<const SampleFolderIndex::Entry*> SampleFolderIndex::candidates (const juce::String& name,
                                                                            std::optional<std::int64_t> size) const
{
    std::vector<const Entry*> result;
    const auto found = entriesByName.find (sampleNameKey (name).toStdString());
    if (found == entriesByName.end())
        return result;
    for (const auto& entry : found->second)
        if (! size.has_value() || entry.size == *size)
            result.push_back (&entry);
    return result;
}

SampleFolderIndex::Candidates SampleFolderIndex::findByName (const juce::String& lookupText,
                                                             std::optional<std::int64_t> size)
{
    build();
    Candidates result;
    // Copied before the early return, so that even an empty answer tells whether the index was
    // complete.
    result.complete = complete;

    const auto name = splitLookupPath (lookupText).first;
    if (name.isEmpty())
        return result;

    for (const auto* entry : candidates (name, size))
    {
        Candidate candidate;
        candidate.path = entry->path.toStdString();
        candidate.size = entry->size;
        // Read from disk now, while the size dates from the walk; the two can disagree if the file
        // has changed since.
        candidate.modified = juce::File (entry->path).getLastModificationTime().toMilliseconds();
        result.list.push_back (std::move (candidate));
    }
    return result;
}

SampleFolderMatch SampleFolderIndex::findMatch (const juce::String& lookupText, std::optional<std::int64_t> size)
{
    build();
    const auto [name, parent] = splitLookupPath (lookupText);

    SampleFolderMatch match;
    // The match still has its default status here, so both cases report notSearched.
    if (name.isEmpty() || ! complete)
        return match;

    const auto found = [this, &match] (const Entry& entry, const char* method)
    {
        match.status = SampleFolderMatch::found;
        match.path = entry.path.toStdString();
        match.folder = toSlashPath (roots[entry.rootIndex]).toStdString();
        match.method = method;
        return match;
    };

    const auto list = candidates (name, size);
    if (list.size() == 1)
        return found (*list.front(), size.has_value() ? "name_groesse" : "name");

    // With kick.wav in folders "808" and "909", the text "Kits/909/kick.wav" selects the second.
    // Two folders both named "909" leave the count at 2 and the result at several.
    if (list.size() > 1 && parent.isNotEmpty())
    {
        const auto parentKey = sampleNameKey (parent);
        const Entry* inParent = nullptr;
        int inParentCount = 0;
        for (const auto* entry : list)
            if (entry->folderKey == parentKey)
            {
                inParent = entry;
                ++inParentCount;
            }
        if (inParentCount == 1)
            return found (*inParent, "pfadende");
    }

    // A single candidate has already returned, so several means at least two. The count covers the
    // whole list, not just those in a matching folder.
    match.status = list.empty() ? SampleFolderMatch::none : SampleFolderMatch::several;
    match.count = (int) list.size();
    return match;
}

int SampleFolderIndex::fileCount()
{
    build();
    return files;
}

bool SampleFolderIndex::isComplete()
{
    build();
    return complete;
}

} // namespace sarnik
