/*
 * Turns project records into finished display rows and a parallel list of sort keys, then sorts
 * and filters them by moving indices alone. Loading fills both lists, gives rows that share a name
 * a folder label, and applies the plugin and MIDI counts already held; later counts rewrite the
 * affected texts and key values in place. Sorting reorders the index list from the keys, and the
 * visible list is rebuilt from that order and the filter. Loading leaves load order with all rows
 * visible, so a sort or filter has to be applied again afterwards, and new counts do not re-sort
 * by themselves.
 */
#include "App/Content/Library/ProjectRows.h"

#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/KeyDisplay.h"
#include "App/Shell/Workstations.h"
#include "Core/Formats/NumberText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string_view>
#include <unordered_map>

namespace sarnik
{
namespace
{
// Stands in a count cell for a number that is not known yet, as opposed to a counted 0.
const juce::String enDash = juce::String::charToString ((juce::juce_wchar) 0x2013);

/** A count in words: the singular text for one, the plural with COUNT replaced otherwise.
    A plural of one form is split around its COUNT once, as every row of a list asks. */
struct CountWords
{
    CountWords (juce::String singular, juce::String plural) : one (std::move (singular)), more (std::move (plural))
    {
        const int at = more.indexOf ("COUNT");
        // The quick way needs exactly one COUNT and no '|' in the pattern. "COUNT tracks" splits
        // into an empty text before and " tracks" after; a pattern with '|' or a second COUNT is
        // left whole for interfaceCountedText.
        split = at >= 0 && ! more.containsChar ('|') && more.indexOf (at + 5, "COUNT") < 0;
        if (split)
        {
            before = more.substring (0, at);
            after = more.substring (at + 5);
        }
    }

    juce::String of (std::int64_t count) const
    {
        // Just the count 1 takes the singular; 0 goes on to the plural.
        if (count == 1)
            return one;
        if (! split)
            return interfaceCountedText (more, count);
        auto text = before;
        text << interfaceCountText (count) << after;
        return text;
    }

    juce::String one, more;
    bool split = false;
    juce::String before, after;
};

// Borrows the string's own buffer without copying, so the view is good only while that string
// lives unchanged. Never keep the view of a temporary.
std::string_view bytesOf (const juce::String& text)
{
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

std::optional<double> numberOf (const juce::String& text)
{
    // An empty text gives no value instead of 0, which lets lacksValue put the row among those
    // that sort last.
    if (text.isEmpty())
        return std::nullopt;
    return parseNumberText (bytesOf (text));
}


// Bits that combine: an ASCII digit carries 2, 4 and 8, so 14 in all, a plain letter 8, a space 1.
// The terminator carries none, which is what stops the loops of the comparison at the end of a
// text.
enum : std::uint8_t
{
    spaceClass = 1,
    asciiDigitClass = 2,
    digitClass = 4,
    letterOrDigitClass = 8
};

// The classes the framework's natural comparison asks for: a space and a digit by the
// wide-character functions, the start of a number by the ASCII digits.
std::uint8_t classesOf (juce::juce_wchar c)
{
    const bool asciiDigit = c >= '0' && c <= '9';
    // Printable ASCII, codes 32 to 126, is classed by plain range checks; control characters such
    // as tab and everything beyond ASCII go to the framework's functions below.
    if (c >= 32 && c < 127)
    {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return (std::uint8_t) ((c == ' ' ? spaceClass : 0) | (asciiDigit ? asciiDigitClass | digitClass : 0)
                               | (asciiDigit || letter ? letterOrDigitClass : 0));
    }
    // asciiDigitClass is left out on purpose: a digit outside ASCII can continue a number but
    // cannot start one.
    return (std::uint8_t) ((juce::CharacterFunctions::isWhitespace (c) ? spaceClass : 0)
                           | (juce::CharacterFunctions::isDigit (c) ? digitClass : 0)
                           | (juce::CharacterFunctions::isLetterOrDigit (c) ? letterOrDigitClass : 0));
}

using NaturalChars = const NaturalText::Char*;

// Compares digit runs as whole numbers without converting them, so their length cannot overflow.
// The longer run is the greater; with equal lengths the first differing digit, kept in bias,
// decides. For "12" and "9" bias becomes -1 at the first digit, but the second run ends first and
// the result is 1. Both pointers are local copies, so the caller's position does not move.
int compareNumbersRight (NaturalChars s1, NaturalChars s2)
{
    for (int bias = 0;; ++s1, ++s2)
    {
        const bool digit1 = (s1->classes & digitClass) != 0;
        const bool digit2 = (s2->classes & digitClass) != 0;
        if (!(digit1 || digit2))
            return bias;
        if (!digit1)
            return -1;
        if (!digit2)
            return 1;
        if (s1->code != s2->code && bias == 0)
            bias = s1->code < s2->code ? -1 : 1;
    }
}

// Compares digit runs from the left, as the digits after a decimal point: the first difference
// decides at once, so "05" comes before "1". If one run is the beginning of the other, the shorter
// comes first.
int compareNumbersLeft (NaturalChars s1, NaturalChars s2)
{
    for (;; ++s1, ++s2)
    {
        const bool digit1 = (s1->classes & digitClass) != 0;
        const bool digit2 = (s2->classes & digitClass) != 0;
        if (!(digit1 || digit2))
            return 0;
        if (!digit1)
            return -1;
        if (!digit2)
            return 1;
        if (s1->code != s2->code)
            return s1->code < s2->code ? -1 : 1;
    }
}

} // namespace

NaturalText naturalTextOf (const juce::String& text)
{
    NaturalText result;
    // One place more than the length, for the closing 0 that is stored too.
    result.chars.reserve ((std::size_t) text.length() + 1);
    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        // The terminator gets class 0 directly, so it is neither space, digit nor letter, and a
        // comparison can run on without checking a length.
        result.chars.push_back ({c, c == 0 ? (std::uint8_t) 0 : classesOf (c)});
        if (c == 0)
            return result;
    }
}

namespace
{
// Stands in for a NaturalText that was never filled, whose vector lacks even the terminator, so
// that the comparison can always read a first character.
const NaturalText::Char endOfText{};

NaturalChars charsOf (const NaturalText& text)
{
    return text.chars.empty() ? &endOfText : text.chars.data();
}

// Walks both texts together, one character or one run of spaces at a time. Leading spaces are
// skipped and inner runs count as one, so " A" equals "A" and "A  b" equals "A b". Numbers are
// compared as runs, which puts "Mix 9" before "Mix 10". Neither pointer passes its terminator: a 0
// on one side settles the result, and a 0 on both returns equality.
int compareNaturalChars (NaturalChars s1, NaturalChars s2)
{
    for (bool firstLoop = true;; firstLoop = false)
    {
        const bool space1 = (s1->classes & spaceClass) != 0;
        const bool space2 = (s2->classes & spaceClass) != 0;
        // Past the start, a space on one side alone decides: a text that has ended comes first,
        // otherwise the one with the space does, so "A b" precedes "Ab". The first round is
        // excepted, as leading spaces do not count.
        if (!firstLoop && space1 != space2)
        {
            if (s1->code == 0)
                return -1;
            if (s2->code == 0)
                return 1;
            return space2 ? 1 : -1;
        }
        while ((s1->classes & spaceClass) != 0)
            ++s1;
        while ((s2->classes & spaceClass) != 0)
            ++s2;
        if ((s1->classes & asciiDigitClass) != 0 && (s2->classes & asciiDigitClass) != 0)
        {
            // A leading zero on either side switches to the digit-by-digit comparison, so "01"
            // comes before "1"; without one, the length of the run counts first.
            const int result = (s1->code == '0' || s2->code == '0') ? compareNumbersLeft (s1, s2)
                                                                    : compareNumbersRight (s1, s2);
            // A result of 0 means the two runs are identical, so the walk can go on through them
            // character by character from where it stands.
            if (result != 0)
                return result;
        }
        const auto c1 = *s1, c2 = *s2;
        if (c1.code == c2.code)
        {
            if (c1.code == 0)
                return 0;
            ++s1;
            ++s2;
            continue;
        }
        // Symbols come before letters and digits, whatever their codes. The terminator has no
        // class bits, so it counts with the symbols and its code 0 puts a shorter text before its
        // continuation.
        const bool alnum1 = (c1.classes & letterOrDigitClass) != 0;
        const bool alnum2 = (c2.classes & letterOrDigitClass) != 0;
        if (alnum2 && !alnum1)
            return -1;
        if (alnum1 && !alnum2)
            return 1;
        return c1.code < c2.code ? -1 : 1;
    }
}
} // namespace

int compareNaturalText (const NaturalText& a, const NaturalText& b)
{
    return compareNaturalChars (charsOf (a), charsOf (b));
}

namespace
{
juce::String pluginNote (const juce::String& format)
{
    return formatHasPluginData (format) ? TRANS ("Plugin count is not known") : TRANS ("No plugin data for this format");
}

/** Negative, 0 or positive; the lacking rows are handled by the caller. */
int compareColumn (int column, const ProjectSortKey& a, const ProjectSortKey& b)
{
    // Compares by less-than instead of subtracting, so large 64-bit times cannot overflow, and
    // doubles such as 120.2 and 120.7 are not cut to equality.
    const auto cmp = [] (auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column)
    {
    case projectColumns::name:
        return compareNaturalText (a.foldedName, b.foldedName);
    case projectColumns::key:
        return a.key.compareIgnoreCase (b.key);
    case projectColumns::tempo:
        // The optionals here and below are read unchecked: call this only when lacksValue is false
        // for both rows in the same column.
        return cmp (*a.tempo, *b.tempo);
    case projectColumns::edited:
        return cmp (a.sourceModified, b.sourceModified);
    case projectColumns::daw:
        // The version decides only within one application, so the projects of each program stay
        // together.
        if (const int c = a.applicationName.compareIgnoreCase (b.applicationName); c != 0)
            return c;
        return a.applicationVersion.compareNatural (b.applicationVersion, false);
    case projectColumns::version:
        return a.applicationVersion.compareNatural (b.applicationVersion, false);
    case projectColumns::plugins:
        // Missing plugins weigh more than the total: going forwards, 0 missing of 40 comes before
        // 2 missing of 5.
        if (const int c = cmp (a.missingPlugins, b.missingPlugins); c != 0)
            return c;
        return cmp (a.pluginCount, b.pluginCount);
    case projectColumns::samples:
        return cmp (a.sampleTotal, b.sampleTotal);
    case projectColumns::midi:
        return cmp (*a.midiCount, *b.midiCount);
    default:
        // The time signature: numerator first, then denominator, so 3/4 comes before 4/4 and 4/4
        // before 6/8.
        if (const int c = cmp (*a.timeSigNum, *b.timeSigNum); c != 0)
            return c;
        return cmp (*a.timeSigDen, *b.timeSigDen);
    }
}

// Guards compareColumn: an optional that is dereferenced there must be reported as lacking here,
// so a new column with an optional value needs a case in both.
bool lacksValue (int column, const ProjectSortKey& k)
{
    switch (column)
    {
    case projectColumns::name:
    case projectColumns::edited:
    case projectColumns::samples:
        return false;
    case projectColumns::key:
        return k.key.isEmpty();
    case projectColumns::tempo:
        return !k.tempo.has_value();
    case projectColumns::daw:
        return k.applicationName.isEmpty();
    case projectColumns::version:
        return k.applicationVersion.isEmpty();
    case projectColumns::plugins:
        return !k.pluginCountKnown;
    case projectColumns::midi:
        // Without a table of MIDI counts all rows lack this value, and a sort by the column falls
        // back to the paths.
        return !k.midiCount.has_value();
    default:
        // Half a time signature counts as none, since the comparison reads both numbers.
        return !k.timeSigNum.has_value() || !k.timeSigDen.has_value();
    }
}

/** The automated flag that breaks ties in both directions, for the tempo and time columns. */
int automationTie (int column, const ProjectSortKey& a, const ProjectSortKey& b)
{
    // The difference of the two flags is -1, 0 or 1: at the same tempo, the fixed project comes
    // before the automated one.
    if (column == projectColumns::tempo)
        return (int) a.tempoAutomated - (int) b.tempoAutomated;
    if (column == projectColumns::name || column == projectColumns::key || column == projectColumns::edited ||
        column == projectColumns::daw || column == projectColumns::version || column == projectColumns::plugins ||
        column == projectColumns::samples || column == projectColumns::midi)
        return 0;
    return (int) a.timeSigAutomated - (int) b.timeSigAutomated;
}

/** For each key, the place of its name among the distinct names in natural order; names
    that compare equal (as "A  b" and "A b") share a place. */
std::vector<std::int32_t> nameRanks (const std::vector<ProjectSortKey>& keys)
{
    struct TextHash
    {
        std::size_t operator() (const NaturalText* t) const
        {
            std::size_t h = 1469598103934665603ull;
            // Only the code points are mixed in, because the classes follow from them; TextEqual
            // looks at the same part, as a hash and its equality must.
            for (const auto& c : t->chars)
                h = (h ^ (std::size_t) c.code) * 1099511628211ull;
            return h;
        }
    };
    struct TextEqual
    {
        bool operator() (const NaturalText* a, const NaturalText* b) const
        {
            return std::equal (a->chars.begin(), a->chars.end(), b->chars.begin(), b->chars.end(),
                               [] (const NaturalText::Char& x, const NaturalText::Char& y) { return x.code == y.code; });
        }
    };
    // Holds pointers to the names inside keys, not copies, so keys must stay unchanged while this
    // runs.
    std::unordered_map<const NaturalText*, std::int32_t, TextHash, TextEqual> slotOf;
    slotOf.reserve (keys.size());
    std::vector<const NaturalText*> distinct;
    std::vector<std::int32_t> slots;
    slots.reserve (keys.size());
    for (const auto& k : keys)
    {
        // The slot offered is the index the name would take in distinct; a name met before keeps
        // its earlier slot.
        const auto [at, added] = slotOf.try_emplace (&k.foldedName, (std::int32_t) distinct.size());
        if (added)
            distinct.push_back (&k.foldedName);
        slots.push_back (at->second);
    }
    std::vector<std::int32_t> sorted ((size_t) distinct.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = (std::int32_t) i;
    std::sort (sorted.begin(), sorted.end(), [&distinct] (std::int32_t a, std::int32_t b) {
        return compareNaturalChars (charsOf (*distinct[(size_t) a]), charsOf (*distinct[(size_t) b])) < 0;
    });
    std::vector<std::int32_t> rankOfSlot (distinct.size());
    std::int32_t rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // In sorted order it is enough to compare neighbours. Texts with different slots that
        // compare equal do not raise the rank, which leaves the choice between their rows to the
        // path.
        if (i > 0 && compareNaturalChars (charsOf (*distinct[(size_t) sorted[i - 1]]), charsOf (*distinct[(size_t) sorted[i]])) != 0)
            ++rank;
        rankOfSlot[(size_t) sorted[i]] = rank;
    }
    for (auto& slot : slots)
        slot = rankOfSlot[(size_t) slot];
    return slots;
}

/** The byte-wise order of the UTF-8 paths. */
int comparePaths (const juce::String& a, const juce::String& b)
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8());
}

// Joins the nearest folders, outermost first: from the names "Live", "2023", "Music" depth 2 makes
// "2023/Live". A depth beyond the list is cut to its size, and 0 gives an empty text.
juce::String candidateAt (const juce::StringArray& names, int depth)
{
    juce::StringArray parts;
    for (int i = juce::jmin (depth, names.size()) - 1; i >= 0; --i)
        parts.add (names[i]);
    return parts.joinIntoString ("/");
}
} // namespace

bool isSortableProjectColumn (int columnId)
{
    // The ids left out are master (1) and content (9). Keep these ranges in step with
    // projectColumns.
    return (columnId >= 2 && columnId <= 8) || (columnId >= 10 && columnId <= 12);
}

bool formatHasPluginData (const juce::String& formatKey)
{
    static const char* const formats[] = {"dawproject", "bitwig",   "ableton",   "reaper",    "studioone", "logic",
                                          "garageband", "flstudio", "cubase",    "nuendo",    "tracktion", "renoise",
                                          "mixcraft",   "maschine", "sonar",     "audition",  "reason",    "protools"};
    for (const auto* f : formats)
        if (formatKey == f)
            return true;
    return false;
}

juce::String varyingValueText (const juce::String& value)
{
    return TRANS ("VALUE varies").replace ("VALUE", value);
}

// Splits at both kinds of separator, so "C:\Music\Live\Mix.als" with the name "Mix" gives "Live",
// "Music". With the name "Live" it gives "Music" alone.
juce::StringArray projectFolderNames (const juce::String& path, const juce::String& name)
{
    // One pass over the bytes (both separators are ASCII): every row of a list whose name
    // another row shares asks for these.
    const auto bytes = bytesOf (path);
    std::vector<std::string_view> parts;
    if (! bytes.empty())
    {
        std::size_t from = 0;
        // Runs one step past the last byte so that the part after the final separator is closed as
        // well; that part is then dropped as the file.
        for (std::size_t i = 0; i <= bytes.size(); ++i)
            if (i == bytes.size() || bytes[i] == '/' || bytes[i] == '\\')
            {
                parts.push_back (bytes.substr (from, i - from));
                from = i + 1;
            }
        parts.pop_back(); // the file itself
    }
    // A leading or doubled separator makes empty parts. They have to go before the drive check,
    // which reads the last byte of the first part.
    std::erase_if (parts, [] (std::string_view part) { return part.empty(); });
    if (! parts.empty() && parts.front().back() == ':')
        parts.erase (parts.begin()); // a drive is the root
    const auto ownName = bytesOf (name);
    juce::StringArray names;
    names.ensureStorageAllocated ((int) parts.size());
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (*part != ownName)
            names.add (juce::String::fromUTF8 (part->data(), (int) part->size()));
    return names;
}

// Replaces all rows and keys, then applies whatever counts are still held, so call forgetCounts
// first when those belong to an older list. The stored filter stays but is not applied here: the
// visible list follows it again after sortBy or setFilter.
void ProjectRowSet::load (const std::vector<ProjectRecord>& records)
{
    rows.clear();
    keys.clear();
    visible.clear();
    order.clear();
    rows.reserve (records.size());
    keys.reserve (records.size());
    visible.reserve (records.size());
    order.reserve (records.size());

    // The translated texts, once per load rather than once per row.
    const auto unknown = TRANS ("unknown");
    const auto noLongerThere = TRANS ("(no longer there) ");
    const auto removedTip = TRANS ("Removed");
    const auto fileSystemTip = TRANS ("Date from the file system");
    const auto declaredTip = TRANS ("* Key set in the project");
    const auto computedTip = TRANS ("Key computed from the notes");
    // One of each count reads in the singular ("1 track", not "1 tracks").
    const CountWords tracks {TRANS ("1 track"), TRANS ("COUNT tracks")};
    const CountWords samples {TRANS ("1 sample"), TRANS ("COUNT samples")};
    const CountWords scenes {TRANS ("1 scene"), TRANS ("COUNT scenes")};
    const CountWords clips {TRANS ("1 clip"), TRANS ("COUNT clips")};
    const auto missingPattern = TRANS ("MISSING of TOTAL samples missing");
    const auto missingOfOne = TRANS ("1 of 1 sample missing");
    const auto varies = TRANS ("VALUE varies");
    const auto notKnown = TRANS ("Plugin count is not known");
    const auto noPluginData = TRANS ("No plugin data for this format");
    const InterfaceDates dates;

    for (const auto& r : records)
    {
        ProjectRow row;
        ProjectSortKey key;
        // A format that keeps no plugins shows no count at all, so that the dash means "not
        // known yet" and a number what was counted.
        const bool pluginData = formatHasPluginData (r.sourceFormat);
        row.pluginCountText = pluginData ? enDash : juce::String();
        row.pluginTip = pluginData ? notKnown : noPluginData;

        // The first text that is not empty wins: the display name, then the title, then the file's
        // name taken from the path.
        const auto name = r.displayName.isNotEmpty() ? r.displayName
                          : r.title.isNotEmpty()     ? r.title
                                                     : fileStemOf (r.path);
        key.name = name;
        key.foldedName = naturalTextOf (name.toUpperCase());
        // The prefix goes into the shown name alone; the sort key keeps the bare name, so a
        // project whose file is gone still sorts under its own letter.
        row.name = r.available ? name : noLongerThere + name;

        row.key = r.uid;
        row.format = r.sourceFormat;
        row.displayName = r.displayName;
        row.shownPath = r.path;
        row.path = r.path;
        if (r.tempo.isNotEmpty())
        {
            // The shown tempo is rounded, while the sort key is parsed from the unrounded text
            // further down, so two rows that look alike may still sort by their finer values.
            const auto rounded = interfaceNumberOf (juce::String (roundNumberText (bytesOf (r.tempo))));
            row.tempoText = r.tempoAutomated ? varies.replace ("VALUE", rounded) : rounded;
            row.tempoValue = r.tempoAutomated ? rounded : juce::String();
        }
        else
            row.tempoText = unknown;
        // Both halves are needed for a text, matching the rule by which the row counts as having a
        // time signature when sorted.
        if (r.timeSigNum.isNotEmpty() && r.timeSigDen.isNotEmpty())
        {
            const auto sig = r.timeSigNum + "/" + r.timeSigDen;
            row.timeSigText = r.timeSigAutomated ? varies.replace ("VALUE", sig) : sig;
            row.timeSigValue = r.timeSigAutomated ? sig : juce::String();
        }
        else
            row.timeSigText = unknown;
        // A removal time of 0 means the project is present; any other value also makes the shown
        // date the time of removal.
        row.removed = r.removedAt != 0;
        row.dateText = dates.dateAndTime (row.removed ? r.removedAt : r.sourceModified);
        row.dateTip = row.removed ? removedTip : fileSystemTip;
        row.applicationText = r.applicationName.isNotEmpty() ? applicationNameText (r.applicationName) : unknown;
        row.versionText = r.applicationVersion.isNotEmpty() ? workstationVersionText (r.sourceFormat, r.applicationVersion)
                                                            : unknown;
        // A key declared in the project goes before the computed one and is marked with " *"; the
        // sort key takes the same choice without the mark.
        if (r.declaredKey.isNotEmpty())
        {
            row.keyText = keyDisplayText (r.declaredKey + " *");
            row.keyTip = declaredTip;
        }
        else if (r.songKey.isNotEmpty())
        {
            row.keyText = keyDisplayText (r.songKey);
            row.keyTip = computedTip;
        }
        else
            row.keyText = unknown;
        // The samples a project names: those found and those missing with nothing found in their
        // place. The Samples column and the missing count are of the same total.
        const auto sampleTotal = r.sampleCount + r.unresolvedMissingCount;
        row.contentText = tracks.of (r.trackCount) + ", " + samples.of (sampleTotal);
        // A missing sample replaces the scenes and clips with a notice. With 10 found and 2
        // unresolved of 2 missing, the total is 12 and the text reads "2 of 12 samples missing".
        if (r.missingSampleCount <= 0)
            row.contentDetail = scenes.of (r.sceneCount) + ", " + clips.of (r.clipCount);
        else if (sampleTotal == 1)
            row.contentDetail = missingOfOne;
        else
            row.contentDetail = missingPattern.replace ("MISSING", interfaceCountText (r.missingSampleCount))
                                    .replace ("TOTAL", interfaceCountText (sampleTotal));
        row.sampleCountText = juce::String (sampleTotal);
        row.midiCountText = enDash;
        row.hasMissingSamples = r.missingSampleCount > 0;
        row.available = r.available;
        row.favorite = r.favorite;
        row.tempoUnknown = r.tempo.isEmpty();
        row.tempoAutomated = r.tempoAutomated;
        row.lastOpenedAt = r.lastOpenedAt;
        row.sourceModified = r.sourceModified;

        key.id = r.id;
        key.path = r.path;
        key.applicationName = r.applicationName;
        key.applicationVersion = r.applicationVersion;
        key.key = r.declaredKey.isNotEmpty() ? r.declaredKey : r.songKey;
        key.tempo = numberOf (r.tempo);
        key.timeSigNum = numberOf (r.timeSigNum);
        key.timeSigDen = numberOf (r.timeSigDen);
        key.sourceModified = r.sourceModified;
        key.sampleTotal = sampleTotal;
        key.tempoAutomated = r.tempoAutomated;
        key.timeSigAutomated = r.timeSigAutomated;

        rows.push_back (std::move (row));
        keys.push_back (std::move (key));
        // Has to follow both push_backs, since it reaches the new row and its key by their common
        // index. It overwrites the placeholder texts set above when a count for this id is held.
        applyPluginCount (rows.size() - 1);
        visible.push_back ((std::int32_t) rows.size() - 1);
        order.push_back ((std::int32_t) rows.size() - 1);
    }
    // Waits until all rows are in, because a label depends on the other rows of the same name.
    assignFolderLabels();
    applyMidiCounts();
}

void ProjectRowSet::assignFolderLabels()
{
    // Only names that two or more rows share get labels; the names are looked at as bytes.
    std::unordered_map<std::string_view, std::vector<size_t>> byName;
    byName.reserve (rows.size());
    // Groups by the shown name, prefix included, so a present "Mix" and one that is no longer
    // there do not compete for a label.
    for (size_t i = 0; i < rows.size(); ++i)
        byName[bytesOf (rows[i].name)].push_back (i);
    for (const auto& [name, members] : byName)
        if (members.size() >= 2)
            labelGroup (members);
}

// Gives each member the shortest run of nearest folders that no other member has at the same
// depth. For "/2022/Live/Mix.als", "/2023/Live/Mix.als" and "/Demo/Mix.als" the labels are
// "2022/Live", "2023/Live" and "Demo": the first two clash at depth 1 and go one folder further.
void ProjectRowSet::labelGroup (const std::vector<size_t>& members)
{
    std::vector<juce::StringArray> names;
    names.reserve (members.size());
    for (const auto index : members)
        names.push_back (projectFolderNames (rows[index].path, keys[index].name));
    // The label of each member at each depth, made once rather than once per pair of members.
    std::vector<std::vector<juce::String>> labels (members.size());
    const auto labelAt = [&] (size_t member, int depth) -> const juce::String&
    {
        auto& made = labels[member];
        // Fills in the labels up to the depth asked for, which must be at least 1. A member with
        // fewer folders than that repeats its full label, as candidateAt cuts the depth.
        while ((int) made.size() < depth)
            made.push_back (candidateAt (names[member], (int) made.size() + 1));
        return made[(size_t) depth - 1];
    };
    for (size_t m = 0; m < members.size(); ++m)
    {
        const auto& own = names[m];
        juce::String label;
        bool unique = false;
        for (int depth = 1; depth <= own.size() && !unique; ++depth)
        {
            // Taken as a copy, since labelAt returns a reference into a list that grows with later
            // calls.
            label = labelAt (m, depth);
            unique = true;
            for (size_t o = 0; o < members.size() && unique; ++o)
                if (o != m && labelAt (o, depth) == label)
                    unique = false;
        }
        // With no depth unique, as for two files of the same name in one folder, the whole folder
        // chain is shown; it is empty when there are no folders to name.
        rows[members[m]].folderLabel = unique ? label : candidateAt (own, own.size());
    }
}

// Writes the held count into one row and its key. Without an entry it leaves both as they are, so
// the caller must have set the "not known" state beforehand.
void ProjectRowSet::applyPluginCount (size_t index)
{
    const auto found = pluginCounts.find (keys[index].id);
    if (found == pluginCounts.end())
        return;
    const auto& e = found->second;
    auto& row = rows[index];
    auto& key = keys[index];
    // The row's flag serves the display and the key's flag the sort, where an unknown count goes
    // last, so the two must change together.
    row.pluginCountKnown = key.pluginCountKnown = e.known;
    key.pluginCount = (std::int32_t) e.count;
    key.missingPlugins = e.missing;
    row.pluginTip = e.note;
    row.pluginCountText = e.known ? juce::String ((juce::int64) e.count) : enDash;
    // The missing part is written only when the installed plugins are known and at least one is
    // missing; it is not cleared here otherwise.
    if (e.missingKnown && e.missing > 0)
        row.pluginMissingText =
            juce::String::fromUTF8 (" \xc2\xb7 ") + interfaceCountedText (TRANS ("COUNT missing"), e.missing);
}

// Resets each row before applying the new table. Without that, a project absent from it would keep
// its old number and missing text.
void ProjectRowSet::setPluginCounts (std::map<std::int64_t, ProjectPluginCount> counts)
{
    pluginCounts = std::move (counts);
    // Any format with plugin data gives the "not known" note, and an empty format the other one;
    // both are translated once for all rows.
    const auto notKnown = pluginNote ("dawproject");
    const auto noData = pluginNote ({});
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = rows[i];
        auto& key = keys[i];
        row.pluginCountKnown = false;
        row.pluginCountText = formatHasPluginData (row.format) ? enDash : juce::String();
        row.pluginMissingText = {};
        row.pluginTip = formatHasPluginData (row.format) ? notKnown : noData;
        key.pluginCountKnown = false;
        key.pluginCount = 0;
        key.missingPlugins = 0;
        applyPluginCount (i);
    }
}

void ProjectRowSet::forgetCounts()
{
    pluginCounts.clear();
    // No table means the MIDI counts are unknown, unlike an empty table, which would make them all
    // 0.
    midiCounts.reset();
}

void ProjectRowSet::setMidiCounts (std::optional<std::map<std::int64_t, std::int32_t>> counts)
{
    midiCounts = std::move (counts);
    applyMidiCounts();
}

// Rewrites the MIDI text and sort value of all rows from the table held, and returns them to the
// dash when there is none.
void ProjectRowSet::applyMidiCounts()
{
    for (size_t i = 0; i < rows.size(); ++i)
    {
        keys[i].midiCount.reset();
        rows[i].midiCountText = enDash;
        if (!midiCounts)
            continue;
        const auto found = midiCounts->find (keys[i].id);
        // Once a table is there, a project it does not list counts as 0, not as unknown.
        const std::int32_t count = found != midiCounts->end() ? found->second : 0;
        keys[i].midiCount = count;
        rows[i].midiCountText = juce::String (count);
    }
}

// Reorders all rows, hidden ones too, and then refreshes the visible list. Equal rows fall back to
// the path, ascending in both directions. An id without a case of its own ends in the default
// branches and sorts by time signature, so check isSortableProjectColumn first.
void ProjectRowSet::sortBy (int columnId, bool forwards)
{
    if (columnId == projectColumns::name)
    {
        // Many rows share a name: the distinct names are put in order once, and the rows then
        // compare the ranks of their names, and their paths only where the ranks are equal.
        const auto rankOf = nameRanks (keys);
        struct Entry
        {
            std::int32_t rank;
            // Points into the path held by the keys, which do not change during the sort.
            const char* path;
            std::int32_t index;
        };
        std::vector<Entry> entries;
        entries.reserve (order.size());
        for (const auto index : order)
            entries.push_back ({rankOf[(size_t) index], keys[(size_t) index].path.toRawUTF8(), index});
        std::sort (entries.begin(), entries.end(), [forwards] (const Entry& a, const Entry& b)
        {
            // The direction turns the ranks alone, so projects of one name keep the same path
            // order either way.
            if (a.rank != b.rank)
                return forwards ? a.rank < b.rank : b.rank < a.rank;
            return std::strcmp (a.path, b.path) < 0;
        });
        for (size_t i = 0; i < entries.size(); ++i)
            order[i] = entries[i].index;
        rebuildVisible();
        return;
    }
    const auto less = [&] (std::int32_t x, std::int32_t y)
    {
        const auto& a = keys[(size_t) x];
        const auto& b = keys[(size_t) y];
        const bool lacksA = lacksValue (columnId, a);
        const bool lacksB = lacksValue (columnId, b);
        int c = 0;
        // True when x has a value and y does not, before the direction is looked at.
        if (lacksA != lacksB)
            return lacksB; // lacking rows come last in both directions
        if (!lacksA)
        {
            c = compareColumn (columnId, a, b);
            // Turned before the automation tie and the path are asked, so that neither of them is
            // reversed with the column.
            if (!forwards)
                c = -c;
            if (c == 0)
                c = automationTie (columnId, a, b);
        }
        if (c == 0)
            c = comparePaths (a.path, b.path);
        return c < 0;
    };
    std::sort (order.begin(), order.end(), less);
    rebuildVisible();
}

// No set shows all rows, while an empty set hides them all. The ids are project ids, not row
// indices, so a filter keeps its meaning over a new load.
void ProjectRowSet::setFilter (std::optional<std::set<std::int64_t>> ids)
{
    filter = std::move (ids);
    rebuildVisible();
}

// Must run after each change of the order or the filter. It walks the sorted order, so the visible
// rows need no sort of their own.
void ProjectRowSet::rebuildVisible()
{
    visible.clear();
    for (const auto index : order)
        if (!filter || filter->count (keys[(size_t) index].id) > 0)
            visible.push_back (index);
}

// Returns copies in sorted order; a position in the result is a place in the list, not an index
// into the loaded rows.
std::vector<ProjectRow> ProjectRowSet::filteredRows() const
{
    std::vector<ProjectRow> result;
    result.reserve (visible.size());
    for (const auto index : visible)
        result.push_back (rows[(size_t) index]);
    return result;
}

// Ignores the filter, unlike filteredRows.
std::vector<ProjectRow> ProjectRowSet::sortedRows() const
{
    std::vector<ProjectRow> result;
    result.reserve (order.size());
    for (const auto index : order)
        result.push_back (rows[(size_t) index]);
    return result;
}

// Searches all loaded rows, also those the filter hides, and returns a copy of the first match,
// which later changes to the set do not reach.
std::optional<ProjectRow> ProjectRowSet::findByKey (const juce::String& key) const
{
    for (const auto& row : rows)
        if (row.key == key)
            return row;
    return std::nullopt;
}

std::optional<std::int64_t> ProjectRowSet::idOfKey (const juce::String& key) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key)
            return keys[i].id;
    return std::nullopt;
}

// Counts over all loaded rows, whatever the filter shows. Rows without a format are left out, and
// so are wanted keys that no row has.
std::map<juce::String, int> ProjectRowSet::formatCounts (const std::set<juce::String>& wanted) const
{
    std::map<juce::String, int> counts;
    for (const auto& row : rows)
        if (row.format.isNotEmpty() && wanted.count (row.key) > 0)
            ++counts[row.format];
    return counts;
}

// Changes the first row with the key and does nothing when there is none. No sort key holds this
// flag, so the order stays valid without a new sort.
void ProjectRowSet::setFavorite (const juce::String& key, bool favorite)
{
    for (auto& row : rows)
        if (row.key == key)
        {
            row.favorite = favorite;
            return;
        }
}

// Works as setFavorite does: the time is not part of any sort key, so neither index list needs
// rebuilding.
void ProjectRowSet::setLastOpened (const juce::String& key, std::int64_t time)
{
    for (auto& row : rows)
        if (row.key == key)
        {
            row.lastOpenedAt = time;
            return;
        }
}
} // namespace sarnik
