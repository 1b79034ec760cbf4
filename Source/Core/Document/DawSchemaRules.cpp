/*
 * Holds the fixed table of element rules for a DAWproject-form document and answers questions from
 * it: which rule an element name has, whether an attribute text fits its type, and whether an
 * element counts as content. The table is built once, on first use: the entries are written out
 * first, and the facts that follow from them are worked out second, because that step walks the
 * finished entries. Name lookup goes through an index of pointers into the table, grouped by name
 * length. Neither table nor index changes afterwards, so a rule pointer stays usable while the
 * program runs. The value checks keep no changing state and report a fault as text, where an empty
 * text means the value fits.
 */
#include "Core/Document/DawSchemaRules.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// Upper bound for rules whose content count is open; it is the largest value the limit's type can
// hold.
constexpr std::int32_t noLimit = std::numeric_limits<std::int32_t>::max();

using T = DawValueType;

DawAttributeRule optional (std::string_view name, DawValueType type)
{
    return {name, type, false};
}

DawAttributeRule required (std::string_view name, DawValueType type)
{
    return {name, type, true};
}

// Puts one table entry together. A list left out stays empty, so an entry states only the child
// constraints it has. In this table, each name in a count list also stands in allowedChildren;
// keep both in step when editing an entry.
DawSchemaRule rule (std::string_view element, std::vector<DawAttributeRule> attributes,
                    std::vector<std::string_view> allowedChildren = {}, std::vector<std::string_view> exactlyOnce = {},
                    std::vector<std::string_view> atMostOnce = {}, std::vector<std::string_view> atLeastOnce = {})
{
    DawSchemaRule r;
    r.element = element;
    r.attributes = std::move (attributes);
    r.allowedChildren = std::move (allowedChildren);
    r.exactlyOnce = std::move (exactlyOnce);
    r.atMostOnce = std::move (atMostOnce);
    r.atLeastOnce = std::move (atLeastOnce);
    return r;
}

// Takes a finished rule and adds a range, both ends included, for the number of content elements.
// Only rules passed through here have countsContent set, which also makes the content names
// reachable children in deriveRuleFacts.
DawSchemaRule withContent (DawSchemaRule r, std::int32_t minContent, std::int32_t maxContent)
{
    r.countsContent = true;
    r.minContent = minContent;
    r.maxContent = maxContent;
    return r;
}

// Writes the table by hand, one entry per element name. It does not set recordsId or
// mayLieInsideClip; deriveRuleFacts fills those in, so a new entry needs no care for them.
DawSchema buildSchema()
{
    // Built here, before the table, so that each device rule copies a complete list.
    const std::vector<DawAttributeRule> device{optional ("deviceName", T::Text), optional ("deviceRole", T::Text),
                                               optional ("deviceID", T::Text), optional ("deviceVendor", T::Text)};

    DawSchema s;
    // Matches the number of entries below, so the list is allocated once. It is no limit: further
    // entries would only cause a reallocation, and no pointers into the list exist yet.
    s.reserve (44);

    s.push_back (rule ("Project", {required ("version", T::Text)},
                       {"Application", "Transport", "Structure", "Arrangement", "Scenes"}, {"Application"},
                       {"Transport", "Structure", "Arrangement", "Scenes"}));
    s.push_back (rule ("Application", {required ("name", T::Text), required ("version", T::Text)}));
    s.push_back (rule ("Transport", {}, {"Tempo", "TimeSignature"}, {}, {"Tempo", "TimeSignature"}));
    // The unit must be one of the known words, but the value is plain text, so a tempo that is not
    // a number still passes this table.
    s.push_back (rule ("Tempo", {optional ("id", T::Id), required ("unit", T::Unit), optional ("value", T::Text)}));
    s.push_back (rule ("TimeSignature", {optional ("id", T::Id), required ("numerator", T::Integer),
                                         required ("denominator", T::Integer)}));
    s.push_back (rule ("Structure", {}, {"Track", "Channel"}));
    s.push_back (rule ("Track",
                       {optional ("id", T::Id), optional ("name", T::Text), optional ("color", T::Text),
                        optional ("contentType", T::ContentTypes), optional ("comment", T::Text)},
                       {"Track", "Channel"}));
    // The id is Text here while Track has type Id: any text is accepted for a channel, and
    // recordsId stays false for this rule.
    s.push_back (rule ("Channel",
                       {optional ("id", T::Text), optional ("name", T::Text), optional ("role", T::Text),
                        optional ("color", T::Text), optional ("destination", T::Text)},
                       {"Mute", "Volume", "Pan", "Devices"}));
    s.push_back (rule ("Mute", {optional ("value", T::Boolean)}));
    s.push_back (rule ("Volume", {optional ("unit", T::Text), optional ("value", T::Text)}));
    s.push_back (rule ("Pan", {optional ("unit", T::Text), optional ("value", T::Text)}));
    s.push_back (rule ("Devices", {},
                       {"Vst2Plugin", "Vst3Plugin", "AuPlugin", "ClapPlugin", "BuiltinDevice", "Equalizer",
                        "Compressor", "NoiseGate", "Limiter"}));

    // These names repeat the children list of Devices. A name added only there would be an allowed
    // child without a rule, and findSchemaRule would return null for it.
    for (const auto* name : {"Vst2Plugin", "Vst3Plugin", "AuPlugin", "ClapPlugin", "BuiltinDevice", "Equalizer",
                             "Compressor", "NoiseGate", "Limiter"})
        s.push_back (rule (name, device, {"Enabled"}));

    s.push_back (rule ("Enabled", {optional ("value", T::Text)}));
    s.push_back (rule ("Arrangement", {}, {"Lanes", "Markers", "TempoAutomation", "TimeSignatureAutomation"}, {},
                       {"Lanes", "Markers"}));
    s.push_back (rule ("TempoAutomation", {optional ("unit", T::Unit), optional ("timeUnit", T::TimeUnit)},
                       {"Target", "RealPoint"}));
    s.push_back (
        rule ("TimeSignatureAutomation", {optional ("timeUnit", T::TimeUnit)}, {"Target", "TimeSignaturePoint"}));
    s.push_back (rule ("Scenes", {}, {"Scene"}));
    // A scene has no children list of its own; what it may hold comes from the content names
    // alone, and it needs exactly one of them.
    s.push_back (withContent (
        rule ("Scene", {optional ("id", T::Id), optional ("name", T::Text), optional ("color", T::Text),
                        optional ("comment", T::Text)}),
        1, 1));
    s.push_back (withContent (rule ("Lanes", {optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)}), 0,
                              noLimit));
    s.push_back (rule ("Clips", {optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)}, {"Clip"}));
    s.push_back (rule ("ClipSlot",
                       {optional ("id", T::Id), optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)},
                       {"Clip"}, {}, {"Clip"}));
    s.push_back (
        withContent (rule ("Clip", {required ("time", T::Number), optional ("duration", T::Number),
                                    optional ("contentTimeUnit", T::TimeUnit), optional ("playStart", T::Number),
                                    optional ("playStop", T::Number), optional ("loopStart", T::Number),
                                    optional ("loopEnd", T::Number), optional ("enable", T::Boolean),
                                    optional ("name", T::Text), optional ("color", T::Text),
                                    // Fades are texts so that an odd fade never costs the clip; the reader judges them.
                                    optional ("fadeTimeUnit", T::Text), optional ("fadeInTime", T::Text),
                                    optional ("fadeOutTime", T::Text), optional ("comment", T::Text)}),
                     0, 1));
    s.push_back (rule ("Notes",
                       {optional ("id", T::Id), optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)},
                       {"Note"}));
    // The key must be an integer, but vel and rel are texts, so an odd velocity does not make a
    // note break its rule. Points and Lanes are listed as children, and the content count allows
    // none or one.
    s.push_back (withContent (
        rule ("Note",
              {required ("time", T::Number), required ("duration", T::Number), optional ("channel", T::Integer),
               required ("key", T::Integer), optional ("vel", T::Text), optional ("rel", T::Text)},
              {"Points", "Lanes"}),
        0, 1));
    s.push_back (withContent (rule ("Warps",
                                    {required ("contentTimeUnit", T::TimeUnit), optional ("timeUnit", T::TimeUnit),
                                     optional ("track", T::TrackRef)},
                                    // No Warp at all: the audio plays as it is.
                                    {"Warp"}),
                              1, 1));
    s.push_back (rule ("Warp", {required ("time", T::Number), required ("contentTime", T::Number)}));
    s.push_back (rule ("Audio",
                       {optional ("id", T::Id), required ("duration", T::Number), required ("channels", T::Integer),
                        required ("sampleRate", T::Integer), optional ("algorithm", T::Text),
                        optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)},
                       {"File"}, {"File"}));
    s.push_back (rule ("File", {required ("path", T::Text), optional ("external", T::Boolean)}));
    // Names are compared with case, so this entry and the capitalised one below are separate
    // rules: this one demands at least one Marker, the other may be empty.
    s.push_back (rule ("markers", {optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)}, {"Marker"}, {},
                       {}, {"Marker"}));
    s.push_back (rule ("Markers", {optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)}, {"Marker"}));
    s.push_back (rule ("Marker", {required ("time", T::Number), optional ("name", T::Text), optional ("color", T::Text),
                                  optional ("comment", T::Text)}));
    s.push_back (rule (
        "Points", {optional ("unit", T::Unit), optional ("timeUnit", T::TimeUnit), optional ("track", T::TrackRef)},
        {"Target", "RealPoint", "TimeSignaturePoint"}));
    s.push_back (
        rule ("Target", {optional ("parameter", T::Id), optional ("expression", T::Text), optional ("channel", T::Text),
                         optional ("controller", T::Text), optional ("key", T::Text)}));
    s.push_back (rule ("RealPoint", {required ("time", T::Number), required ("value", T::Number),
                                     optional ("interpolation", T::Interpolation)}));
    s.push_back (rule ("TimeSignaturePoint", {required ("time", T::Number), required ("numerator", T::Integer),
                                              required ("denominator", T::Integer)}));
    return s;
}

// Linear search that returns a writable pointer into the table, or null for an unknown name. The
// pointer holds only while no entry is added, which is true throughout deriveRuleFacts.
DawSchemaRule* ruleNamed (DawSchema& schema, std::string_view element)
{
    for (auto& r : schema)
        if (r.element == element)
            return &r;

    return nullptr;
}

/** The facts that follow from the table: the rules with an id of type Id, and the
    rules that Clip reaches through the children lists and content names. */
void deriveRuleFacts (DawSchema& schema)
{
    // Both name and type must match. The id of Track counts; the id of Channel, being Text, does
    // not, nor does the parameter of Target, which has type Id under another name.
    for (auto& r : schema)
        r.recordsId = std::any_of (r.attributes.begin(), r.attributes.end(), [] (const DawAttributeRule& a)
                                   { return a.name == "id" && a.type == DawValueType::Id; });

    // Worklist of rules whose children are still to be followed. Clip starts it without being
    // marked itself and would get the mark only if something inside leads back to it. The start is
    // used without a null check, so the table must keep an entry named Clip.
    std::vector<DawSchemaRule*> open{ruleNamed (schema, "Clip")};

    while (!open.empty())
    {
        const auto* from = open.back();
        open.pop_back();

        const auto reach = [&] (std::string_view child)
        {
            auto* to = ruleNamed (schema, child);

            // Names without a rule are skipped. Marking before queueing means a rule is queued at
            // most once from here, so the walk ends even where rules contain each other in a
            // circle.
            if (to != nullptr && !to->mayLieInsideClip)
            {
                to->mayLieInsideClip = true;
                open.push_back (to);
            }
        };

        for (const auto* list : {&from->allowedChildren, &from->exactlyOnce, &from->atMostOnce, &from->atLeastOnce})
            for (const auto child : *list)
                reach (child);

        // Content elements are not in the children lists of most counting rules, so they have to
        // be followed separately, or whatever lies below a clip's content would go unmarked.
        if (from->countsContent)
            for (const auto child : contentElementNames)
                reach (child);
    }
}

bool isAsciiLetter (char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit (char c)
{
    return c >= '0' && c <= '9';
}

// Checks the form first and the range second. One leading sign is accepted, and leading zeros do
// no harm. Returns an empty text when the value fits.
std::string checkInteger (std::string_view value)
{
    std::size_t start = 0;
    bool negative = false;

    if (!value.empty() && (value[0] == '+' || value[0] == '-'))
    {
        negative = value[0] == '-';
        start = 1;
    }

    // Catches the empty text and a lone sign, since in both cases no digit is left after start.
    if (start == value.size() ||
        !std::all_of (value.begin() + static_cast<std::ptrdiff_t> (start), value.end(), isAsciiDigit))
        return "is not an integer in xs:int form";

    // Stops early, so that any length of digits is safe.
    constexpr std::uint64_t limit = 2147483648u;
    std::uint64_t accumulated = 0;

    for (std::size_t i = start; i < value.size(); ++i)
    {
        // Tested before multiplying: accumulated is then at most 2147483648, so the next step
        // gives at most 21474836489, far below what 64 bits hold.
        if (accumulated > limit)
            return "is outside xs:int";

        accumulated = accumulated * 10 + static_cast<std::uint64_t> (value[i] - '0');
    }

    // The negative range reaches one further than the positive: "-2147483648" passes, while
    // "2147483648" is outside because the positive limit is 2147483647.
    if (accumulated > (negative ? limit : limit - 1))
        return "is outside xs:int";

    return {};
}

// The first character must be a letter or underscore, so "_a.1" passes while "1a", "-a" and the
// empty text fail.
bool isValidId (std::string_view value)
{
    if (value.empty() || !(isAsciiLetter (value[0]) || value[0] == '_'))
        return false;

    return std::all_of (value.begin() + 1, value.end(),
                        [] (char c)
                        { return isAsciiLetter (c) || isAsciiDigit (c) || c == '_' || c == '-' || c == '.'; });
}

// Accepts words from a fixed list, separated by single spaces; an empty attribute is valid and
// means no types. Order and repeats are not checked.
bool isValidContentTypes (std::string_view value)
{
    if (value.empty())
        return true;

    static constexpr std::array<std::string_view, 6> types{"audio", "automation", "notes",
                                                           "video", "markers",    "tracks"};

    // Every single space separates; an empty word (leading, trailing or double space) matches no type.
    std::size_t begin = 0;

    for (;;)
    {
        // For "audio notes" the first round finds the space at 5 and takes "audio", the second
        // starts at 6 and takes "notes" to the end. For "audio " the second word is empty and
        // fails.
        const auto end = value.find (' ', begin);
        const auto word = value.substr (begin, end == std::string_view::npos ? std::string_view::npos : end - begin);

        if (std::find (types.begin(), types.end(), word) == types.end())
            return false;

        if (end == std::string_view::npos)
            return true;

        begin = end + 1;
    }
}

template <std::size_t size> bool isOneOf (const std::array<std::string_view, size>& names, std::string_view name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}
} // namespace

// The table is complete, derived facts included, before the first caller sees it. The language
// guarantees that a local static is initialised only once even when several threads arrive
// together.
const DawSchema& dawSchema()
{
    static const DawSchema schema = []
    {
        auto built = buildSchema();
        deriveRuleFacts (built);
        return built;
    }();
    return schema;
}

namespace
{
/** The rules grouped by the length of their element name, each group in table
    order, so that a lookup compares only names of the right length. */
struct RulesByLength
{
    // Names must be shorter than this to enter the index; a longer one would be left out without
    // notice. The longest in the table, TimeSignatureAutomation, has 23 characters.
    static constexpr std::size_t longestName = 32;

    RulesByLength()
    {
        for (const auto& r : dawSchema())
            if (r.element.size() < longestName)
                groups[r.element.size()].push_back (&r);
    }

    std::array<std::vector<const DawSchemaRule*>, longestName> groups;
};

/** Equal-length names compared without a library call; they differ early, if at all. */
bool sameBytes (std::string_view a, std::string_view b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;

    return true;
}

// Building the index calls dawSchema, so the table always exists before the pointers into it are
// taken.
const RulesByLength& rulesByLength()
{
    static const RulesByLength index;
    return index;
}
} // namespace

// Returns null for a name without a rule. The length check comes first because the length is used
// directly as an index into the groups.
const DawSchemaRule* findSchemaRule (std::string_view elementName)
{
    // Every element name of the table is shorter than the index's limit.
    if (elementName.size() >= RulesByLength::longestName)
        return nullptr;

    for (const auto* r : rulesByLength().groups[elementName.size()])
        if (sameBytes (elementName, r->element))
            return r;

    return nullptr;
}

// A returned fault starts with its verb and leaves out the element, attribute and value, so it
// reads as the second half of a sentence. Comparisons are exact: "True" is no boolean and "Beats"
// no time unit.
std::string checkAttributeValue (DawValueType type, std::string_view value)
{
    switch (type)
    {
    case DawValueType::Text:
        return {};

    case DawValueType::Number:
        return parseNumberText (value).has_value() ? std::string() : std::string ("is not a finite number");

    case DawValueType::Integer:
        return checkInteger (value);

    case DawValueType::Boolean:
        if (value == "true" || value == "false" || value == "1" || value == "0")
            return {};
        return "is not a boolean in xs:boolean form";

    case DawValueType::Id:
    case DawValueType::TrackRef:
        if (isValidId (value))
            return {};
        return "is not an id made of ASCII letters, digits, dot, hyphen, underscore";

    case DawValueType::TimeUnit:
        if (value == "beats" || value == "seconds")
            return {};
        return "is not allowed; expected beats or seconds";

    case DawValueType::Unit:
    {
        static constexpr std::array<std::string_view, 9> units{"linear",    "normalized", "percent", "decibel", "hertz",
                                                               "semitones", "seconds",    "beats",   "bpm"};
        if (isOneOf (units, value))
            return {};
        return "is not allowed; expected linear, normalized, percent, decibel, hertz, semitones, seconds, beats, bpm";
    }

    case DawValueType::ContentTypes:
        if (isValidContentTypes (value))
            return {};
        return "contains an unknown content type";

    case DawValueType::Interpolation:
        if (value == "hold" || value == "linear")
            return {};
        return "is not allowed; expected hold or linear";
    }

    // Reached only if type holds a value that none of the cases covers; such a value counts as
    // fitting.
    return {};
}

bool isContentElement (std::string_view elementName)
{
    return isOneOf (contentElementNames, elementName);
}

bool isTimelineElement (std::string_view elementName)
{
    return isOneOf (timelineElementNames, elementName);
}

// True for exactly one content element among the direct children. Other children are ignored,
// deeper levels are not searched, and the loop stops at the second match.
bool hasOneContent (const XmlNode& element)
{
    int contents = 0;

    for (const auto& child : element.children)
        if (isContentElement (child.name) && ++contents > 1)
            return false;

    return contents == 1;
}

} // namespace sarnik
