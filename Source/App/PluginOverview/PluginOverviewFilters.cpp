/*
 * Decides whether a plugin row passes the chosen filters, and turns the filters into JSON text and
 * back. matches() runs its tests in turn and gives up at the first that fails; leaveOut skips one
 * of the five facet tests, while the state and type tests cannot be skipped. toText() and
 * fromText() share one word table, so states are stored as words and not as numbers. fromText()
 * starts from the defaults and takes over member by member, so a member of the wrong type costs
 * only that member.
 */
#include "App/PluginOverview/PluginOverviewFilters.h"

#include "App/PluginOverview/PluginRowTexts.h"
#include "Core/Formats/JsonVar.h"

namespace sarnik
{

namespace
{
// The position is the install state code of the row, 0 to 4, so the order must follow
// installState: "partly" stands at 4.
const char* const statusWords[] = {"unknown", "installed", "otherFormat", "missing", "partly"};

// Compares exactly, case included; -1 lets the reader log and drop a word that is not in the
// table.
int statusOfWord (const juce::String& word)
{
    for (int code = 0; code < 5; ++code)
        if (word == statusWords[code])
            return code;
    return -1;
}

// The year in local time: one hour ahead of UTC, 31 December 23:30 UTC already belongs to the next
// year.
int yearOfTime (std::int64_t millis)
{
    return juce::Time (millis).getYear();
}

// Both ends are included and a missing bound is open: from 2020 without an end takes 2020 and
// later.
bool within (int value, const std::optional<std::int32_t>& from, const std::optional<std::int32_t>& to)
{
    return (!from || value >= *from) && (!to || value <= *to);
}

// A missing year becomes a void value, which yearOf turns back into no year.
juce::var yearVar (const std::optional<std::int32_t>& year)
{
    return year ? juce::var (static_cast<int> (*year)) : juce::var();
}

juce::var textArray (const std::set<juce::String>& texts)
{
    juce::Array<juce::var> list;
    for (const auto& text : texts)
        list.add (text);
    return list;
}

// Takes whole numbers only, not texts or fractions. The range is tested on 64 bits before the
// value is narrowed, so the cast cannot overflow.
std::optional<std::int32_t> yearOf (const juce::var& value)
{
    if (!value.isInt() && !value.isInt64())
        return std::nullopt;
    const auto year = static_cast<juce::int64> (value);
    if (year < 0 || year > 9999)
        return std::nullopt;
    return static_cast<std::int32_t> (year);
}

// Anything but an array leaves the set as it is. Empty texts are dropped, since a row without a
// maker is asked for through unknownMaker instead.
void readTexts (const juce::var& value, std::set<juce::String>& into)
{
    if (const auto* list = value.getArray())
        for (const auto& element : *list)
            if (element.isString() && element.toString().isNotEmpty())
                into.insert (element.toString());
}
} // namespace

bool pluginRowHasType (const PluginOverviewRow& row, const juce::String& typeKey)
{
    if (typeKey.isEmpty())
        return true;
    if (typeKey == "role:instrument")
        return pluginRowKinds (row).instrument;
    if (typeKey == "role:effect")
        return pluginRowKinds (row).effect;
    // Tested before the category comparison, so this key means an empty category, even when the
    // row's roles are known.
    if (typeKey == "unknown")
        return row.category.isEmpty();
    return row.category == typeKey;
}

juce::String pluginStatusWord (int status)
{
    // The range test must come before the table is indexed.
    return status >= 0 && status < 5 ? juce::String (statusWords[status]) : juce::String();
}

bool PluginOverviewFilters::isActive() const
{
    // False for a default-constructed filter; a minimum of 0 projects sets no limit.
    return !statuses.empty() || type.isNotEmpty() || !makers.empty() || !formats.empty() || unknownMaker
           || installedWithoutDate || minimumProjects > 0 || newestFrom || newestTo || installedFrom || installedTo;
}

bool PluginOverviewFilters::matches (const PluginOverviewRow& row, int leaveOut) const
{
    if (!statuses.empty() && statuses.count (row.installState) == 0)
        return false;
    if (!pluginRowHasType (row, type))
        return false;
    if (leaveOut != makerFacet && (!makers.empty() || unknownMaker))
    {
        // The named makers and the unknown maker are alternatives: with {"Foo"} and unknownMaker
        // set, a row of Foo and a row without maker both pass. With unknownMaker alone, a named
        // maker fails because the set is empty.
        if (row.vendor.isEmpty() ? !unknownMaker : makers.count (row.vendor) == 0)
            return false;
    }
    if (leaveOut != formatFacet && !formats.empty())
    {
        // One format in common is enough, compared without regard to case.
        bool any = false;
        for (const auto& wanted : formats)
            for (const auto& format : row.formats)
                any = any || format.equalsIgnoreCase (wanted);
        if (!any)
            return false;
    }
    if (leaveOut != projectsFacet && row.projects < minimumProjects)
        return false;
    if (leaveOut != newestFacet && (newestFrom || newestTo))
    {
        // A row without a known year fails as soon as either bound is set.
        if (!row.newestYearKnown || !within (row.newestYear, newestFrom, newestTo))
            return false;
    }
    if (leaveOut != installedFacet)
    {
        // With from 2020 and installedWithoutDate set, undated rows and rows of 2021 pass and 2019
        // fails. With installedWithoutDate alone, only undated rows pass.
        const bool bounded = installedFrom || installedTo;
        if (!row.installedTimeKnown)
        {
            if (bounded && !installedWithoutDate)
                return false;
        }
        else if (installedWithoutDate && !bounded)
            return false;
        else if (!within (yearOfTime (row.installedTime), installedFrom, installedTo))
            return false;
    }
    return true;
}

juce::String PluginOverviewFilters::toText() const
{
    auto* object = new juce::DynamicObject();
    // The holder takes a counted reference to the new object, which frees it when the function
    // ends.
    juce::var holder (object);
    juce::Array<juce::var> words;
    // A code without a word is left out of the text.
    for (const auto code : statuses)
        if (const auto word = pluginStatusWord (code); word.isNotEmpty())
            words.add (word);
    object->setProperty ("statuses", words);
    object->setProperty ("type", type);
    object->setProperty ("makers", textArray (makers));
    object->setProperty ("unknownMaker", unknownMaker);
    object->setProperty ("formats", textArray (formats));
    object->setProperty ("minimumProjects", minimumProjects);
    object->setProperty ("newestFrom", yearVar (newestFrom));
    object->setProperty ("newestTo", yearVar (newestTo));
    object->setProperty ("installedFrom", yearVar (installedFrom));
    object->setProperty ("installedTo", yearVar (installedTo));
    object->setProperty ("installedWithoutDate", installedWithoutDate);
    return juce::JSON::toString (holder, false, 15);
}

bool PluginOverviewFilters::fromText (const juce::String& text)
{
    *this = {};
    const auto trimmed = text.trim();
    // Empty text is a valid stored form and means no filters.
    if (trimmed.isEmpty())
        return true;
    // Read back from the library file: the framework's parser recurses without a limit.
    const auto parsed = readJsonVar (trimmed);
    if (parsed.isArray() || parsed.getDynamicObject() == nullptr)
    {
        juce::Logger::writeToLog ("Setting | plugin_overview_filters unreadable | " + trimmed.substring (0, 80));
        return false;
    }

    // A missing member reads as a void value, whose getArray() is null, so the states stay empty.
    if (const auto* list = parsed["statuses"].getArray())
        for (const auto& element : *list)
        {
            if (!element.isString())
                continue;
            const auto code = statusOfWord (element.toString());
            if (code < 0)
                juce::Logger::writeToLog ("Setting | plugin_overview_filters unknown status | " + element.toString());
            else
                statuses.insert (code);
        }
    if (const auto& value = parsed["type"]; value.isString())
        type = value.toString();
    readTexts (parsed["makers"], makers);
    readTexts (parsed["formats"], formats);
    if (const auto& value = parsed["unknownMaker"]; value.isBool())
        unknownMaker = static_cast<bool> (value);
    if (const auto& value = parsed["installedWithoutDate"]; value.isBool())
        installedWithoutDate = static_cast<bool> (value);
    // A negative number or another type keeps the default of 0.
    if (const auto& value = parsed["minimumProjects"]; value.isInt() && static_cast<int> (value) >= 0)
        minimumProjects = static_cast<int> (value);
    newestFrom = yearOf (parsed["newestFrom"]);
    newestTo = yearOf (parsed["newestTo"]);
    installedFrom = yearOf (parsed["installedFrom"]);
    installedTo = yearOf (parsed["installedTo"]);
    return true;
}

bool PluginOverviewFilters::operator== (const PluginOverviewFilters& other) const
{
    // A new filter member has to be added here and in isActive(), toText() and fromText(), or
    // changes to it go unnoticed or are lost in storage.
    return statuses == other.statuses && type == other.type && makers == other.makers
           && unknownMaker == other.unknownMaker && formats == other.formats
           && minimumProjects == other.minimumProjects && newestFrom == other.newestFrom
           && newestTo == other.newestTo && installedFrom == other.installedFrom
           && installedTo == other.installedTo && installedWithoutDate == other.installedWithoutDate;
}

} // namespace sarnik
