#pragma once

// Role labels from names: the fixed role vocabulary, the keyword table that
// maps name words to roles, and the scan that turns the names around a clip or
// a sample path into labels. Pure functions on UTF-8 byte strings. The keyword
// table, the drum words and the words that refuse a key from a file name are
// drawn from one table of name words, where each word is written once.

#include "Core/Model/RoleLabel.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

enum class RoleGroup : std::int32_t
{
    family = 0,
    function = 1,
    drumElement = 2,
    sampleForm = 3,
};

struct RoleVocabularyEntry
{
    const char* label;
    RoleGroup group;
};

/** Every role label, in the order in which labels are emitted and sorted. */
extern const std::array<RoleVocabularyEntry, 23> roleVocabulary;

enum class KeywordMatch
{
    /** The word starts with the keyword. */
    prefix,
    /** The word equals the keyword. */
    exact,
    /** The word equals the keyword; counts only in a drum context. */
    abbreviation,
};

struct RoleKeyword
{
    const char* keyword;
    KeywordMatch match;
    const char* role;
};

/** The name keywords of every role, in the order they are tried. */
extern const std::array<RoleKeyword, 133> roleKeywords;

/** The fifteen drum words of hasDrumWord: a name word equal to one of them,
    or to one of them with a plural "s", marks a drum name. Taken from the same
    vocabulary as roleKeywords. */
std::span<const std::string_view> drumNameWords() noexcept;

/** The 29 drum and noise words that refuse a key read from a file name, each
    compared with whole lower-case words. Taken from the same vocabulary as
    roleKeywords. */
std::span<const std::string_view> keyRefusalWords() noexcept;

/** A name and the source that its labels carry ("clip_name", "file_name", ...). */
struct SourceName
{
    std::string text;
    std::string source;
};

/** The group of a vocabulary label; none for a text outside the vocabulary. */
std::optional<RoleGroup> roleGroup (std::string_view label) noexcept;

/** The position of a label in roleVocabulary; none outside the vocabulary. */
std::optional<int> roleIndex (std::string_view label) noexcept;

/** Labels from names given in order of precedence: the first name that names a
    family fills the families, the first that names a function the functions,
    the first that names a drum element the elements. Drum elements are emitted
    only with drumHint or when the families hold "drums" or "percussion".
    Abbreviations ("bd", "hh", ...) count only in a drum context, which drumHint
    or any name with a drum word sets. Result in roleVocabulary order. */
std::vector<RoleLabel> labelsFromNames (const std::vector<SourceName>& names, bool drumHint);

class NameRoleCache;

/** As labelsFromNames, with the work on each distinct name text done once per
    cache (for the many clips of one project, which share track and folder names). */
std::vector<RoleLabel> labelsFromNames (const std::vector<SourceName>& names, bool drumHint, NameRoleCache& cache);

/** The same for `count` names that lie one after the other, wherever they are kept. */
std::vector<RoleLabel> labelsFromNames (const SourceName* names, std::size_t count, bool drumHint,
                                        NameRoleCache& cache);

/** Labels of a sample from its path: the file name without its extension first
    ("file_name"), then the folders from the nearest outward ("folder_path").
    "/" and "\" both separate folders. */
std::vector<RoleLabel> sampleLabelsFromPath (std::string_view path);

// The steps of the name scan, each usable on its own.

/** Whether a keyword entry matches one word. */
bool keywordMatches (const RoleKeyword& entry, std::string_view word) noexcept;

/** One flag per word: true for words of genre names ("future bass",
    "deep house", "drum and bass", ...), which give no roles. */
std::vector<bool> genrePhraseMask (const std::vector<std::string>& words);

/** True for reverb names ("plate", "hall", "reflection..."), which give no labels. */
bool hasReverbWords (const std::vector<std::string>& words);

/** True when a word names drums or a drum element; abbreviations never count. */
bool hasDrumWords (const std::vector<std::string>& words);

/** True when a word names a drum element; abbreviations count only in a drum context. */
bool hasDrumElementWords (const std::vector<std::string>& words, bool drumContext);

/** The roles that one name's words give, by group, each label at most once in
    order of first evidence. */
struct NameRoles
{
    std::vector<std::string> families;
    std::vector<std::string> functions;
    std::vector<std::string> elements;
};

NameRoles collectNameRoles (const std::vector<std::string>& words, bool drumContext, bool hasDrumElement);

/** True when the name, not being a reverb name, has a drum word: it makes
    abbreviations count in every name around it. */
bool nameSetsDrumContext (std::string_view name);

/** The roles of one name text; none at all for a reverb name. */
NameRoles nameRoleLists (std::string_view name, bool drumContext);

} // namespace sarnik
