#pragma once

// The index of the user's sample folders: every file below a list of roots by
// its name key, built once on first use; the files of one name, and the choice
// of the one file that stands for a missing sample. Names compare after
// Unicode composition (form C) and lowering, so "Snare.WAV" and "snare.wav",
// or a name in composed and one in decomposed form, are the same name.
//
// An index has no lock: one thread builds and queries it, and its stop test
// must be safe to call on that thread.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

/** What findMatch decided for one lookup text. */
struct SampleFolderMatch
{
    static constexpr int found = 0;
    /** More than one candidate and none singled out. */
    static constexpr int several = 1;
    static constexpr int none = 2;
    /** The name is empty or the index is not complete. */
    static constexpr int notSearched = 3;

    int status = notSearched;
    /** found: the file's path with "/" separators. */
    std::string path;
    /** found: the configured root it lies under, with "/" separators. */
    std::string folder;
    /** found: "name_groesse", "name" or "pfadende". */
    std::string method;
    /** several and none: the number of candidates. */
    std::optional<int> count;
};

class SampleFolderIndex
{
public:
    struct Entry
    {
        /** Full path with "/" separators. */
        juce::String path;
        /** Name key of the folder that holds the file. */
        juce::String folderKey;
        std::int64_t size = 0;
        /** Index into the configured roots. */
        int rootIndex = 0;
    };

    /** A file findByName lists. */
    struct Candidate
    {
        /** As in the entry, UTF-8. */
        std::string path;
        std::int64_t size = 0;
        /** Milliseconds since 1970-01-01 UTC, read when listed; 0 when unreadable. */
        std::int64_t modified = 0;
    };

    struct Candidates
    {
        /** In the order found. */
        std::vector<Candidate> list;
        /** The index's complete flag: false when some folder could not be walked. */
        bool complete = true;
    };

    /** Stores both; reads nothing from disk. The stop test is required and ends
        the walk early (leaving the index incomplete) when it returns true. */
    SampleFolderIndex (juce::StringArray roots, std::function<bool()> shouldStop);

    /** Builds the index when needed, then lists every file with the name of the
        lookup text (and the size when one is given). Unlike findMatch it answers
        from an incomplete index too, and says so. */
    Candidates findByName (const juce::String& lookupText, std::optional<std::int64_t> size);

    /** Builds the index when needed, then picks the file for the lookup text (a
        path, a bare name or a "file:" URL) and the size when one is given: a
        unique candidate by name and size (or name), else the one candidate in a
        folder named like the text's parent folder. Ties are never broken by order. */
    SampleFolderMatch findMatch (const juce::String& lookupText, std::optional<std::int64_t> size);

    int fileCount();
    bool isComplete();

    /** Walks all roots on the first call; later calls return at once. */
    void build();

private:
    void walk (const juce::String& folder, const juce::String& normalisedFolder, int rootIndex,
               const std::vector<juce::String>& walkedRoots);
    std::vector<const Entry*> candidates (const juce::String& name, std::optional<std::int64_t> size) const;

    juce::StringArray roots;
    std::function<bool()> shouldStop;
    bool built = false;
    bool complete = true;
    int files = 0;
    /** By name key, in byte order of the key; entries in the order found. */
    std::map<std::string, std::vector<Entry>> entriesByName;
};

/** The text in Unicode form C, lowered character by character: the key under
    which the index compares names. */
juce::String sampleNameKey (const juce::String& text);

/** The name (last part) and parent name (the part before it, or empty) of a
    lookup text cut at "/" and "\"; a "file:" URL is decoded first, keeping "+". */
std::pair<juce::String, juce::String> splitLookupPath (const juce::String& text);

/** A stored size text as a value: "-1" gives -1, a non-empty text of decimal
    digits its value; anything else, and a value beyond 64 bits, gives none. */
std::optional<std::int64_t> parseIdText (const juce::String& text);

} // namespace sarnik
