/*
 * Turns a received description into a small JSON file and back, and turns a request page into what
 * the user sees before sending it. The file holds one description, stored with the filter key and
 * language it belongs to; a lookup reads the whole file and then compares both, so a description
 * for another filter or language counts as absent. The page functions read one JSON value in three
 * ways: as table rows, as a card count and as indented text. Missing fields read as empty values
 * there, so a page without a section just yields no rows for it.
 */
#include "App/MusicDna/DnaSummaryCache.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Formats/JsonVar.h"
#include "Core/Platform/WholeFile.h"

namespace sarnik
{

// Joins the parts of a filter with "|" in a fixed order, since keys are compared as plain text
// with ones stored earlier in the cache file. With no DAWs, no folders, no favorites limit and
// only a first year of 2019 the key is "folder:|all|years:2019-". Changing the format makes an
// already saved description stop matching its filter.
juce::String dnaFilterKey (const DnaFilter& filter)
{
    juce::StringArray parts;
    for (const auto& key : filter.daws)
        parts.add ("daw:" + dnaText (key));
    if (filter.folders.empty())
        parts.add ("folder:");
    for (const auto& folder : filter.folders)
        parts.add ("folder:" + dnaText (folder));
    parts.add (filter.favoritesOnly ? "favorites" : "all");
    // The part is left out when both years are open; with one bound the other side of the dash
    // stays empty.
    if (filter.fromYear || filter.untilYear)
        parts.add ("years:" + (filter.fromYear ? juce::String (*filter.fromYear) : juce::String()) + "-"
                   + (filter.untilYear ? juce::String (*filter.untilYear) : juce::String()));
    return parts.joinIntoString ("|");
}

namespace
{
juce::var textArray (const juce::StringArray& texts)
{
    juce::Array<juce::var> items;
    for (const auto& text : texts)
        items.add (text);
    return items;
}

// A value that is not an array gives an empty list, so a file without these fields can still be
// read.
juce::StringArray textsOf (const juce::var& value)
{
    juce::StringArray texts;
    if (const auto* items = value.getArray())
        for (const auto& item : *items)
            texts.add (item.toString());
    return texts;
}
} // namespace

bool writeDnaSummaryCache (const juce::File& file, const CachedDnaSummary& summary)
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the raw object, so it is freed on return without a delete.
    const juce::var root (object);
    object->setProperty ("filter", summary.filterKey);
    object->setProperty ("language", summary.language);
    object->setProperty ("mode", summary.mode);
    object->setProperty ("written", juce::Time (summary.written).toISO8601 (true));
    object->setProperty ("headline", summary.description.headline);
    object->setProperty ("paragraphs", textArray (summary.description.paragraphs));
    object->setProperty ("why", textArray (summary.description.reasons));
    // Line ends are normalised to a single line feed, so the file has the same form on each
    // platform.
    const auto text = juce::JSON::toString (root, false).replace ("\r\n", "\n") + "\n";
    // JUCE writes to a temporary file first and then swaps it in, so a failed write does not leave
    // half a description behind.
    return file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::optional<CachedDnaSummary> readDnaSummaryCache (const juce::File& file)
{
    // A file of another program or a broken one is no description; a large one is not read.
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, dnaSummaryBodyCap).failure != WholeFileFailure::none)
        return std::nullopt;
    const auto root = readJsonVar (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (! root.isObject())
        return std::nullopt;
    CachedDnaSummary summary;
    summary.filterKey = root["filter"].toString();
    summary.language = root["language"].toString();
    // A file without a mode is taken as an overview, the same default that onReply uses for an
    // answer without one.
    summary.mode = root.hasProperty ("mode") ? root["mode"].toString() : juce::String ("overview");
    // Text that is not an ISO 8601 time gives 0 here and does not reject the file.
    summary.written = juce::Time::fromISO8601 (root["written"].toString()).toMilliseconds();
    summary.description.headline = root["headline"].toString();
    summary.description.paragraphs = textsOf (root["paragraphs"]);
    summary.description.reasons = textsOf (root["why"]);
    // The headline and language are the two fields a description can't do without: refresh shows a
    // saved one only if it has a headline, and the lookup compares the language.
    if (summary.description.headline.isEmpty() || summary.language.isEmpty())
        return std::nullopt;
    return summary;
}

// The mode is not part of the match: whichever mode was saved last for this filter and language is
// returned.
std::optional<CachedDnaSummary> cachedDnaSummaryFor (const juce::File& file, const DnaFilter& filter,
                                                     const juce::String& languageCode)
{
    auto summary = readDnaSummaryCache (file);
    if (summary && summary->filterKey == dnaFilterKey (filter) && summary->language == languageCode)
        return summary;
    return std::nullopt;
}

// A heading is a row whose label and trend are empty and whose value holds the heading text. Rows
// follow the order of the page: cards, extra cards, texts about the user, project names.
std::vector<DnaSendRow> dnaSendTableRows (const juce::var& page, std::int64_t allNameCount)
{
    std::vector<DnaSendRow> rows;
    juce::String group;
    if (const auto* cards = page["cards"].getArray())
        for (const auto& card : *cards)
        {
            const auto cardGroup = card["group"].toString();
            // A heading is added whenever the group differs from that of the card before. Cards of
            // one group must therefore stand together, or its heading appears twice; leading cards
            // with an empty group get none.
            if (cardGroup != group)
            {
                group = cardGroup;
                rows.push_back ({{}, group, {}});
            }
            auto value = card["value"].toString();
            if (card["detail_line"].toString().isNotEmpty())
                value << ", " << card["detail_line"].toString();
            // The key goes out as it is; the table shows the page's word for it.
            rows.push_back ({card["title"].toString(), value, dnaTrendWordOfKey (card["trend"].toString())});
        }

    if (const auto* extras = page["more_about_your_songs"].getArray())
    {
        rows.push_back ({{}, TRANS ("More about your songs"), {}});
        for (const auto& item : *extras)
        {
            auto value = item["value"].toString();
            // The counts of an extra card are folded into its value: "12" with rows A 3 and B 1
            // becomes "12 (A: 3; B: 1)".
            if (const auto* itemRows = item["rows"].getArray(); itemRows != nullptr && ! itemRows->isEmpty())
            {
                juce::StringArray parts;
                for (const auto& row : *itemRows)
                    parts.add (row["label"].toString() + ": " + row["count"].toString());
                value << " (" << parts.joinIntoString ("; ") << ")";
            }
            rows.push_back ({item["title"].toString(), value, dnaTrendWordOfKey (item["trend"].toString())});
        }
    }

    if (const auto about = page["about_you"]; about.isObject())
    {
        rows.push_back ({{}, TRANS ("About you"), {}});
        if (about["my_music"].toString().isNotEmpty())
            rows.push_back ({TRANS ("Your music"), about["my_music"].toString(), {}});
        if (about["want_to_explore"].toString().isNotEmpty())
            rows.push_back ({TRANS ("What you want to explore"), about["want_to_explore"].toString(), {}});
    }

    if (const auto* names = page["project_names"].getArray())
    {
        rows.push_back ({{}, TRANS ("Project names"), {}});
        juce::StringArray shown;
        // Ten names at most are listed to keep the row short, while the count below still covers
        // the whole list on the page.
        for (int i = 0; i < names->size() && i < 10; ++i)
            shown.add ((*names)[i].toString());
        auto value = shown.joinIntoString (", ");
        if (names->size() > 10)
            value << ", ...";
        // COUNT is the number of names on the page and ALL the number before any shortening,
        // raised to at least COUNT. With 25 names on the page and an allNameCount of 40 the text
        // says 25 of 40. The replacement is case-sensitive, so the lower-case "all" in the
        // sentence stays.
        value << " ("
              << interfaceCountedText (TRANS ("COUNT of ALL names are sent, all of them in the copied text"),
                                       names->size())
                     .replace ("ALL", dnaCountText (std::max<std::int64_t> (names->size(), allNameCount)))
              << ")";
        rows.push_back ({TRANS ("Project names"), value, {}});
    }
    return rows;
}

// Cards and extra cards count alike; the texts about the user and the project names are not cards
// and add nothing.
int dnaPageCardCount (const juce::var& page)
{
    int count = 0;
    if (const auto* cards = page["cards"].getArray())
        count += cards->size();
    if (const auto* extras = page["more_about_your_songs"].getArray())
        count += extras->size();
    return count;
}

namespace
{
// Recurses through objects and lists, two spaces per level. An object holding a with b = 1 and a
// list c with "x" becomes "a:", "  b: 1", "c:", "- x". Members that are void or empty text are
// skipped, but a 0 is written.
void writePlain (const juce::var& value, int level, juce::String& out)
{
    const auto indent = juce::String::repeatedString ("  ", level);
    if (auto* object = value.getDynamicObject())
    {
        for (const auto& member : object->getProperties())
        {
            if (member.value.isObject() || member.value.isArray())
            {
                // The items of a list stand at the indent of its name.
                out << indent << member.name.toString() << ":\n";
                writePlain (member.value, member.value.isArray() ? level : level + 1, out);
            }
            else if (! member.value.isVoid() && member.value.toString().isNotEmpty())
                out << indent << member.name.toString() << ": " << member.value.toString() << "\n";
        }
    }
    else if (const auto* items = value.getArray())
    {
        for (const auto& item : *items)
        {
            if (item.isObject() || item.isArray())
            {
                // An object in a list gets no dash; the blank line after it is what separates it
                // from the next one.
                writePlain (item, level, out);
                out << "\n";
            }
            else
                out << indent << "- " << item.toString() << "\n";
        }
    }
}
} // namespace

juce::String dnaPageAsText (const juce::var& value)
{
    juce::String out;
    writePlain (value, 0, out);
    return out;
}

} // namespace sarnik
