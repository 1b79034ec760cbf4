/*
 * Turns the words of names into role labels with the source each label came from. scanRoles is the
 * one walk over the words of a name; the drum tests and collectNameRoles differ in what they do
 * with the evidence it hands them. The labels need two passes over the names, because
 * abbreviations count only once it is known whether one of the names sets a drum context. In the
 * second pass the first name that offers a family, a function or a drum element supplies that
 * whole group. The keyword table and two further word lists are built at compile time from a
 * single vocabulary, so they cannot drift apart.
 */
#include "Core/Analysis/Music/RoleLabels.h"

#include "Core/Analysis/Music/NameRoleCache.h"
#include "Core/Analysis/Music/NameWords.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <type_traits>

namespace sarnik
{

// The order matters twice: roleIndex returns the position in this table, and labels made from
// names come out in this order. Moving an entry changes both.
const std::array<RoleVocabularyEntry, 23> roleVocabulary = { {
    { "drums", RoleGroup::family },
    { "percussion", RoleGroup::family },
    { "bass", RoleGroup::family },
    { "keys", RoleGroup::family },
    { "guitar", RoleGroup::family },
    { "strings", RoleGroup::family },
    { "brass", RoleGroup::family },
    { "vocal", RoleGroup::family },
    { "synth", RoleGroup::family },
    { "fx", RoleGroup::family },
    { "chords", RoleGroup::function },
    { "pad", RoleGroup::function },
    { "melody", RoleGroup::function },
    { "pluck", RoleGroup::function },
    { "arp", RoleGroup::function },
    { "kick", RoleGroup::drumElement },
    { "snare", RoleGroup::drumElement },
    { "hihat", RoleGroup::drumElement },
    { "tom", RoleGroup::drumElement },
    { "cymbal", RoleGroup::drumElement },
    { "perc", RoleGroup::drumElement },
    { "oneshot", RoleGroup::sampleForm },
    { "loop", RoleGroup::sampleForm },
} };

namespace
{
constexpr auto P = KeywordMatch::prefix;
constexpr auto X = KeywordMatch::exact;
constexpr auto A = KeywordMatch::abbreviation;

// The other uses of a word, besides its role keyword entry.
constexpr std::uint8_t D = 1; // hasDrumWord: the whole word, or it with a plural "s", marks drums
constexpr std::uint8_t K = 2; // keyFromName: the whole word refuses a key from the file name
constexpr std::uint8_t DK = D | K;

// An entry with a null role stays out of the role scan and only carries its uses. "drums" needs no
// role of its own, since the prefix entry "drum" already matches it; "cym" gives no keyword
// evidence at all, because it is shorter than the prefix "cymbal".
struct NameWord
{
    const char* word;
    KeywordMatch match;
    /** Null for a word that is no role keyword (its match is then unused). */
    const char* role;
    std::uint8_t uses = 0;
};

/** Every word that a name is tested for, written once: the role keywords in
    the order the role scan tries them, each with the other uses it has. */
constexpr NameWord nameVocabulary[] = {
    { "drum", P, "drums", DK },
    { "drums", X, nullptr, K },
    { "breakbeat", P, "drums" },
    { "schlagzeug", P, "drums" },
    { "trommel", P, "drums" },
    { "kit", X, "drums" },
    { "beat", X, "drums" },
    { "beats", X, "drums" },
    { "drm", X, "drums" },
    { "fpc", X, "drums" },
    { "909", X, "drums" },
    { "top", X, "drums" },
    { "tops", X, "drums" },

    { "perc", P, "perc", DK },
    { "percussion", X, nullptr, K },
    { "conga", P, "perc", D },
    { "bongo", P, "perc", D },
    { "shaker", P, "perc", DK },
    { "tambourin", P, "perc" },
    { "cowbell", P, "perc" },
    { "triangle", P, "perc" },
    { "marac", P, "perc" },
    { "maraca", X, nullptr, D },
    { "timbale", P, "perc" },
    { "woodblock", P, "perc" },
    { "clave", P, "perc" },
    { "agogo", P, "perc" },
    { "guiro", P, "perc" },
    { "cabasa", P, "perc" },
    { "djembe", P, "perc" },
    { "cajon", P, "perc" },
    { "taiko", P, "perc" },
    { "surdo", P, "perc" },
    { "cuica", P, "perc" },

    { "kik", P, "kick" },
    { "bassdrum", P, "kick" },
    { "kick", X, "kick", DK },
    { "kicks", X, "kick" },
    { "bd", A, "kick", K },

    { "snare", P, "snare", DK },
    { "clap", P, "snare", DK },
    { "rimshot", P, "snare", K },
    { "rim", X, "snare", DK },
    { "rims", X, "snare" },
    { "snap", X, "snare", K },
    { "snaps", X, "snare" },
    { "sd", A, "snare", K },
    { "cp", A, "snare" },

    { "hihat", P, "hihat", K },
    { "hatcl", P, "hihat" },
    { "hat", X, "hihat", DK },
    { "hats", X, "hihat" },
    { "chh", X, "hihat" },
    { "ohh", X, "hihat" },
    { "hh", A, "hihat", K },
    { "oh", A, "hihat", K },
    { "ch", A, "hihat", K },

    { "tom", X, "tom", DK },
    { "toms", X, "tom" },

    { "cymbal", P, "cymbal", DK },
    { "cym", X, nullptr, K },
    { "crash", P, "cymbal", DK },
    { "ride", X, "cymbal", DK },
    { "rides", X, "cymbal" },
    { "china", A, "cymbal" },
    { "splash", A, "cymbal" },

    { "bass", P, "bass" },
    { "reese", P, "bass" },
    { "baixo", P, "bass" },
    { "kontrabass", P, "bass" },
    { "sub", X, "bass" },
    { "303", X, "bass" },

    { "piano", P, "keys" },
    { "keyboard", P, "keys" },
    { "klavier", P, "keys" },
    { "rhodes", P, "keys" },
    { "wurli", P, "keys" },
    { "epiano", P, "keys" },
    { "organ", P, "keys" },
    { "orgel", P, "keys" },
    { "hammond", P, "keys" },
    { "clavinet", P, "keys" },
    { "keys", X, "keys" },
    { "ep", X, "keys" },

    { "guitar", P, "guitar" },
    { "gitarre", P, "guitar" },
    { "gtr", X, "guitar" },
    { "gtrs", X, "guitar" },

    { "string", P, "strings" },
    { "violin", P, "strings" },
    { "viola", P, "strings" },
    { "cello", P, "strings" },
    { "streicher", P, "strings" },
    { "geige", P, "strings" },
    { "vln", P, "strings" },
    { "pizz", P, "strings" },
    { "vla", X, "strings" },

    { "brass", P, "brass" },
    { "trumpet", P, "brass" },
    { "trompete", P, "brass" },
    { "trombone", P, "brass" },
    { "posaune", P, "brass" },
    { "tuba", P, "brass" },
    { "horn", X, "brass" },
    { "horns", X, "brass" },

    { "vocal", P, "vocal" },
    { "voice", P, "vocal" },
    { "choir", P, "vocal" },
    { "acapell", P, "vocal" },
    { "vox", X, "vocal" },
    { "chor", X, "vocal" },

    { "synth", P, "synth" },
    { "syn", X, "synth" },

    { "riser", P, "fx", K },
    { "uplift", P, "fx" },
    { "downlift", P, "fx" },
    { "sweep", P, "fx", K },
    { "whoosh", P, "fx" },
    { "impact", P, "fx", K },
    { "noise", P, "fx", K },
    { "fx", X, "fx", K },
    { "sfx", X, "fx", K },

    { "chord", P, "chords" },

    { "flaeche", P, "pad" },
    { "fl\xc3\xa4" "che", P, "pad" },
    { "drone", P, "pad" },
    { "pad", X, "pad" },
    { "pads", X, "pad" },

    { "melod", P, "melody" },
    { "hook", P, "melody" },
    { "topline", P, "melody" },
    { "lead", X, "melody" },
    { "leads", X, "melody" },

    { "pluck", P, "pluck" },
    { "stab", X, "pluck" },
    { "stabs", X, "pluck" },

    { "arp", P, "arp" },
};

// Runs at compile time, so that the arrays below can take their sizes from the table instead of
// from a number kept by hand.
constexpr std::size_t countWords (bool (*keep) (const NameWord&))
{
    return (std::size_t) std::count_if (std::begin (nameVocabulary), std::end (nameVocabulary), keep);
}

constexpr bool isRoleKeyword (const NameWord& word)
{
    return word.role != nullptr;
}

template <std::uint8_t use>
constexpr bool hasUse (const NameWord& word)
{
    return (word.uses & use) != 0;
}

// The size and the loop use the same test, so the array is filled exactly, in table order. The
// views point at string literals, which last as long as the program.
template <std::uint8_t use>
constexpr auto wordsWithUse()
{
    std::array<std::string_view, countWords (hasUse<use>)> words {};
    std::size_t n = 0;
    for (const auto& word : nameVocabulary)
        if (hasUse<use> (word))
            words[n++] = word.word;
    return words;
}

constexpr auto drumWords = wordsWithUse<D>();
constexpr auto keyRefusals = wordsWithUse<K>();
// Adding or dropping a D or K flag in the table stops the build until these numbers are changed
// too, so that neither list changes unnoticed.
static_assert (drumWords.size() == 15 && keyRefusals.size() == 29);

using RoleKeywordTable = std::remove_cv_t<decltype (roleKeywords)>;
// The declared size of roleKeywords has to equal the number of entries with a role. With fewer
// entries the table would end in blank ones; with more, the loop below would write past its end.
static_assert (countWords (isRoleKeyword) == std::tuple_size_v<RoleKeywordTable>);

constexpr RoleKeywordTable roleKeywordsOfVocabulary()
{
    RoleKeywordTable keywords {};
    std::size_t n = 0;
    for (const auto& word : nameVocabulary)
        if (isRoleKeyword (word))
            keywords[n++] = { word.word, word.match, word.role };
    return keywords;
}
} // namespace

// Filled at compile time, so the table is complete before the constructor of any static object
// could read it.
constinit const RoleKeywordTable roleKeywords = roleKeywordsOfVocabulary();

std::span<const std::string_view> drumNameWords() noexcept
{
    return drumWords;
}

std::span<const std::string_view> keyRefusalWords() noexcept
{
    return keyRefusals;
}

namespace
{
/** One piece of evidence of the role scan: a table entry, or (entry null) one
    of the fixed word patterns, which are never abbreviations. */
struct Evidence
{
    std::string_view role;
    const RoleKeyword* entry = nullptr;

    bool isAbbreviation() const noexcept { return entry != nullptr && entry->match == KeywordMatch::abbreviation; }
};

// A label outside the vocabulary has no group, and an empty optional is unequal to every group, so
// it counts as no drum element.
bool isDrumElement (std::string_view role) noexcept
{
    return roleGroup (role) == RoleGroup::drumElement;
}

/** The keyword entries by their first byte, each list in table order. A word
    can only match an entry that starts with its own first byte, so the scan
    tries these alone and meets the evidence in the same order as the table. */
struct KeywordsByFirstByte
{
    std::array<std::vector<const RoleKeyword*>, 256> lists;

    KeywordsByFirstByte()
    {
        // The cast to unsigned char keeps the index within 0..255; where char is signed, a byte
        // from 0x80 up would otherwise become a negative index. The stored pointers stay valid
        // because the table is constant.
        for (const auto& entry : roleKeywords)
            lists[(unsigned char) entry.keyword[0]].push_back (&entry);
    }
};

const std::vector<const RoleKeyword*>& keywordsStartingLike (std::string_view word)
{
    // Built on the first call and only read afterwards. An empty word has no first byte and so
    // gets the empty list.
    static const KeywordsByFirstByte index;
    static const std::vector<const RoleKeyword*> none;
    return word.empty() ? none : index.lists[(unsigned char) word.front()];
}

/** Calls `mark (i)` for every word i of a genre name, as genrePhraseMask flags them. */
template <typename Mark>
void markGenrePhrases (const std::vector<std::string>& words, Mark&& mark)
{
    // One word can be marked twice: in "drum bass music" the word "bass" is marked for "drum bass"
    // and again for "bass music". The callback must therefore accept repeats, as setting a bit or
    // a flag does.
    for (size_t i = 0; i < words.size(); ++i)
    {
        const std::string_view word = words[i];
        const std::string_view next = i + 1 < words.size() ? std::string_view (words[i + 1]) : std::string_view();

        if (word == "future" && next == "bass")
            mark (i + 1);
        if (word == "bass" && (next == "house" || next == "music"))
            mark (i);
        if ((word == "vocal" || word == "piano" || word == "deep") && next == "house")
            mark (i);
        if (word == "vocal" && (next == "pop" || next == "trance"))
            mark (i);
        if (word.starts_with ("synthwave"))
            mark (i);
        if (word.starts_with ("drum"))
        {
            // In "drum and bass" the partner is two words on, in "drum bass" it is the next one.
            // Only the two outer words are marked, not the "and" between them.
            const size_t j = (next == "and" || next == "n") ? i + 2 : i + 1;
            if (j < words.size() && words[j] == "bass")
            {
                mark (i);
                mark (j);
            }
        }
    }
}

/** The genre mask of scanRoles: in one word of bits for the usual short
    names, in a list beyond 64 words. */
class GenreMask
{
public:
    explicit GenreMask (const std::vector<std::string>& words)
    {
        // With at most 64 words the highest shift is 63; a shift by 64 would be undefined for a
        // 64-bit number.
        if (words.size() <= 64)
            markGenrePhrases (words, [this] (std::size_t i) { bits |= std::uint64_t (1) << i; });
        else
            list = genrePhraseMask (words);
    }

    // The list has one entry per word, so it is empty exactly when the bits are in use. The index
    // must be below the number of words.
    bool operator[] (std::size_t i) const { return list.empty() ? ((bits >> i) & 1) != 0 : (bool) list[i]; }

private:
    std::uint64_t bits = 0;
    std::vector<bool> list;
};

/** Walks the unmasked words and hands every piece of evidence to `visit`,
    which returns false to stop the walk. */
template <typename Visit>
void scanRoles (const std::vector<std::string>& words, Visit&& visit)
{
    const GenreMask mask (words);

    for (size_t i = 0; i < words.size(); ++i)
    {
        if (mask[i])
            continue;

        const std::string_view word = words[i];
        const std::string* next = i + 1 < words.size() ? &words[i + 1] : nullptr;
        const std::string* previous = i > 0 ? &words[i - 1] : nullptr;

        // Without this rule "top" would match its own keyword entry and count as drums. Only "top"
        // is used up here; the word after it gets its own turn.
        if (word == "top" && next != nullptr && (*next == "line" || *next == "riff"))
        {
            if (! visit (Evidence { "melody" }))
                return;
            continue;
        }

        // "bass drum" means a kick: the bass entry is passed over further down and a kick is
        // reported instead. The word "drum" then adds "drums" on its own turn.
        const bool bassDrumPair = word == "bass" && next != nullptr && next->starts_with ("drum");
        const bool effectReturn = word == "fx" && previous != nullptr && *previous == "re";

        if (! effectReturn)
        {
            for (const auto* candidate : keywordsStartingLike (word))
            {
                const auto& entry = *candidate;
                if (! keywordMatches (entry, word))
                    continue;

                // These words also start with the prefix "bass". "bassdrum" still becomes a kick
                // through its own entry, while "bassoon" is left without keyword evidence.
                const bool notABass = bassDrumPair || word.starts_with ("bassoon") || word.starts_with ("bassdrum");
                if (std::string_view (entry.role) == "bass" && notABass)
                    continue;

                if (! visit (Evidence { entry.role, &entry }))
                    return;
            }
        }

        if (bassDrumPair && ! visit (Evidence { "kick" }))
            return;
        if (isDrumPluginWord (word) && ! visit (Evidence { "drums" }))
            return;
        // The table entry "hh" is an abbreviation and needs a drum context. After "closed" or
        // "open" this second piece of evidence has no entry, so it counts without one and can even
        // set the context itself.
        if (word == "hh" && previous != nullptr && (*previous == "closed" || *previous == "open")
            && ! visit (Evidence { "hihat" }))
            return;
    }
}

void addOnce (std::vector<std::string>& list, std::string_view label)
{
    if (std::find (list.begin(), list.end(), label) == list.end())
        list.emplace_back (label);
}

bool contains (const std::vector<std::string>& list, std::string_view label)
{
    return std::find (list.begin(), list.end(), label) != list.end();
}
} // namespace

std::optional<RoleGroup> roleGroup (std::string_view label) noexcept
{
    if (const auto index = roleIndex (label))
        return roleVocabulary[(size_t) *index].group;
    return std::nullopt;
}

std::optional<int> roleIndex (std::string_view label) noexcept
{
    for (size_t i = 0; i < roleVocabulary.size(); ++i)
        if (label == roleVocabulary[i].label)
            return (int) i;
    return std::nullopt;
}

// An abbreviation is compared like an exact entry, as a whole word; its need for a drum context is
// left to those who receive the evidence. Bytes are compared as they are, so words must come in
// the same letter case as the keywords.
bool keywordMatches (const RoleKeyword& entry, std::string_view word) noexcept
{
    if (entry.match == KeywordMatch::prefix)
        return word.starts_with (entry.keyword);
    return word == entry.keyword;
}

std::vector<bool> genrePhraseMask (const std::vector<std::string>& words)
{
    std::vector<bool> mask (words.size(), false);
    markGenrePhrases (words, [&mask] (std::size_t i) { mask[i] = true; });
    return mask;
}

// One such word silences the whole name: the words "snare plate" give no snare label and set no
// drum context.
bool hasReverbWords (const std::vector<std::string>& words)
{
    return std::any_of (words.begin(), words.end(), [] (const std::string& word)
                        { return word == "plate" || word == "plates" || word == "hall" || word == "halls"
                                 || word.starts_with ("reflection"); });
}

// Abbreviations are left out because this answer decides whether they count: "bd" alone gives
// false, "kick" gives true. The walk stops at the first hit, so a later word cannot overwrite the
// result.
bool hasDrumWords (const std::vector<std::string>& words)
{
    bool found = false;
    scanRoles (words, [&found] (const Evidence& evidence)
               {
                   found = ! evidence.isAbbreviation() && (evidence.role == "drums" || isDrumElement (evidence.role));
                   return ! found;
               });
    return found;
}

// Looks for a single drum sound, not for drums in general: "drum loop" gives false, "snare loop"
// true. "bd" gives true only within a drum context.
bool hasDrumElementWords (const std::vector<std::string>& words, bool drumContext)
{
    bool found = false;
    scanRoles (words, [&found, drumContext] (const Evidence& evidence)
               {
                   found = isDrumElement (evidence.role) && (drumContext || ! evidence.isAbbreviation());
                   return ! found;
               });
    return found;
}

// hasDrumElement must come from hasDrumElementWords with the same words and the same drumContext;
// otherwise "sub" or "fx" is judged against a hit that is not there, or kept beside one that is.
NameRoles collectNameRoles (const std::vector<std::string>& words, bool drumContext, bool hasDrumElement)
{
    NameRoles roles;

    scanRoles (words, [&] (const Evidence& evidence)
               {
                   // Evidence from the fixed word patterns has no table entry and passes both
                   // filters. Returning true inside them drops only this piece and lets the walk
                   // go on.
                   if (evidence.entry != nullptr)
                   {
                       if (evidence.isAbbreviation() && ! drumContext)
                           return true;

                       // Next to a drum element, "sub", "ep" and effect words describe the hit
                       // (Kick Sub, Snare FX), not a bass, keys or an effect track.
                       const std::string_view keyword = evidence.entry->keyword;
                       if (hasDrumElement && (keyword == "sub" || keyword == "ep" || evidence.role == "fx"))
                           return true;
                   }

                   // A role outside the vocabulary is treated like a sample form, which adds
                   // nothing to the lists.
                   switch (roleGroup (evidence.role).value_or (RoleGroup::sampleForm))
                   {
                       case RoleGroup::family:
                           addOnce (roles.families, evidence.role);
                           break;
                       case RoleGroup::function:
                           addOnce (roles.functions, evidence.role);
                           break;
                       case RoleGroup::drumElement:
                           addOnce (roles.elements, evidence.role);
                           // Every element also brings its family, so "snare" yields "drums" and
                           // "perc" yields "percussion" even when no word names the family.
                           addOnce (roles.families, evidence.role == "perc" ? "percussion" : "drums");
                           break;
                       case RoleGroup::sampleForm:
                           break;
                   }
                   return true;
               });

    return roles;
}

NameRoles nameRoleLists (std::string_view name, bool drumContext)
{
    const auto words = nameWords (name);
    if (hasReverbWords (words))
        return {};

    // This needs a walk of its own before the roles are collected, because the element may come
    // after the word it changes, as in "sub kick".
    const bool hasDrumElement = hasDrumElementWords (words, drumContext);
    return collectNameRoles (words, drumContext, hasDrumElement);
}

namespace
{
/** The name scan of labelsFromNames over any source of the per-name facts:
    `drumWordsOf (i)` says whether name i sets the drum context, `rolesOf
    (i, drumContext)` gives nameRoleLists of it (a reference that stays valid
    until the labels are made). */
template <typename DrumWordsOf, typename RolesOf>
std::vector<RoleLabel> labelsFromNameFacts (const SourceName* firstName, std::size_t nameCount, bool drumHint,
                                            DrumWordsOf&& drumWordsOf, RolesOf&& rolesOf)
{
    const auto names = std::span (firstName, nameCount);

    // The context is shared by all names. For "bd 01" inside a folder "drums", the folder sets it,
    // and the kick of the first name then counts. The loop ends at the first name that sets it and
    // does not run at all with a hint.
    bool drumContext = drumHint;
    for (size_t i = 0; i < names.size() && ! drumContext; ++i)
        drumContext = drumWordsOf (i);

    const NameRoles* families = nullptr;
    const NameRoles* functions = nullptr;
    const NameRoles* elements = nullptr;
    const std::string* familySource = nullptr;
    const std::string* functionSource = nullptr;
    const std::string* elementSource = nullptr;

    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];
        const NameRoles& roles = rolesOf (i, drumContext);

        // The three groups are settled separately and may come from different names: "lead"
        // followed by "synth" takes the function from the first name and the family from the
        // second. A group is never mixed from several names.
        if (families == nullptr && ! roles.families.empty())
        {
            families = &roles;
            familySource = &name.source;
        }
        if (functions == nullptr && ! roles.functions.empty())
        {
            functions = &roles;
            functionSource = &name.source;
        }
        if (elements == nullptr && ! roles.elements.empty())
        {
            elements = &roles;
            elementSource = &name.source;
        }
    }

    // Elements need drums or percussion in the winning family. With "bass" first and "kick"
    // second, the family is bass, so the kick is dropped, unless the hint says drums.
    const bool emitElements = drumHint
                              || (families != nullptr
                                  && (contains (families->families, "drums")
                                      || contains (families->families, "percussion")));

    std::vector<RoleLabel> labels;
    // Walking the vocabulary instead of the lists puts the labels in its order and yields each at
    // most once. Sample forms match no branch and are not put out.
    for (const auto& entry : roleVocabulary)
    {
        if (entry.group == RoleGroup::family && families != nullptr && contains (families->families, entry.label))
            labels.push_back ({ entry.label, *familySource });
        else if (entry.group == RoleGroup::function && functions != nullptr
                 && contains (functions->functions, entry.label))
            labels.push_back ({ entry.label, *functionSource });
        else if (entry.group == RoleGroup::drumElement && emitElements && elements != nullptr
                 && contains (elements->elements, entry.label))
            labels.push_back ({ entry.label, *elementSource });
    }
    return labels;
}
} // namespace

// The first lambda in labelsFromNames makes the same test on words that are already split; a
// change here has to be made there too, or a name is judged differently depending on the path
// taken.
bool nameSetsDrumContext (std::string_view name)
{
    const auto words = nameWords (name);
    return ! hasReverbWords (words) && hasDrumWords (words);
}

std::vector<RoleLabel> labelsFromNames (const std::vector<SourceName>& names, bool drumHint)
{
    // Each name is split once, for nameSetsDrumContext and nameRoleLists alike;
    // its roles are kept until the labels are made (the list never grows past the names).
    std::vector<std::vector<std::string>> words;
    words.reserve (names.size());
    for (const auto& name : names)
        words.push_back (nameWords (name.text));

    std::vector<NameRoles> kept;
    // Without this, a growing list would move its elements and leave the pointers that
    // labelsFromNameFacts holds dangling. It suffices because roles are asked for once per name.
    kept.reserve (names.size());

    return labelsFromNameFacts (
        names.data(), names.size(), drumHint,
        [&words] (std::size_t i) { return ! hasReverbWords (words[i]) && hasDrumWords (words[i]); },
        [&words, &kept] (std::size_t i, bool drumContext) -> const NameRoles&
        {
            if (hasReverbWords (words[i]))
                return kept.emplace_back();
            return kept.emplace_back (
                collectNameRoles (words[i], drumContext, hasDrumElementWords (words[i], drumContext)));
        });
}

std::vector<RoleLabel> labelsFromNames (const std::vector<SourceName>& names, bool drumHint, NameRoleCache& cache)
{
    return labelsFromNames (names.data(), names.size(), drumHint, cache);
}

std::vector<RoleLabel> labelsFromNames (const SourceName* names, std::size_t count, bool drumHint,
                                        NameRoleCache& cache)
{
    // The drum context goes to the cache along with the text, since the same name can yield
    // different roles with and without it.
    return labelsFromNameFacts (
        names, count, drumHint, [&cache, names] (std::size_t i) { return cache.setsDrumContext (names[i].text); },
        [&cache, names] (std::size_t i, bool drumContext) -> const NameRoles&
        { return cache.roles (names[i].text, drumContext); });
}

std::vector<RoleLabel> sampleLabelsFromPath (std::string_view path)
{
    std::vector<std::string_view> components;
    components.reserve (1 + (std::size_t) std::count_if (path.begin(), path.end(),
                                                         [] (char c) { return c == '/' || c == '\\'; }));
    size_t start = 0;
    // The loop runs one step past the last character to close the final component, and tests for
    // the end before reading path[i]. An empty path still yields one empty component, so back()
    // below has something to return.
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/' || path[i] == '\\')
        {
            components.push_back (path.substr (start, i - start));
            start = i + 1;
        }
    }

    std::string_view fileName = components.back();
    const auto dot = fileName.rfind ('.');
    // Only the last extension is cut: "kick.01.wav" becomes "kick.01". A dot in first place is
    // kept, since cutting there would leave an empty name.
    if (dot != std::string_view::npos && dot > 0)
        fileName = fileName.substr (0, dot);

    std::vector<SourceName> names;
    names.reserve (components.size());
    names.push_back ({ std::string (fileName), "file_name" });
    // Starts at the folder next to the file and goes outward, so the nearest folder wins over
    // those further out: "a/b/c.wav" adds "b", then "a". The check before the decrement ends the
    // loop at once when there is no folder. Empty components, as from a leading or doubled
    // separator, are left out.
    for (size_t i = components.size() - 1; i-- > 0;)
        if (! components[i].empty())
            names.push_back ({ std::string (components[i]), "folder_path" });

    return labelsFromNames (names, false);
}

} // namespace sarnik
