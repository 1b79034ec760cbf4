/*
 * Turns a Music DNA overview into the JSON of a summary request, posts it, and checks the answer
 * before its text is used. The page object is built first, then wrapped with language and mode
 * into a body, which becomes a POST that the sender runs. On the way back the reply is parsed for
 * its shape, and its numbers are compared with those of the page, so a caller has to keep the page
 * it sent. The daily quota is read separately from a reply and changes only when the whole quota
 * part is valid.
 */
#include "App/MusicDna/DnaDescription.h"

#include "App/MusicDna/DnaFilterTexts.h"
#include "Core/Formats/JsonVar.h"

#include <algorithm>
#include <cwctype>

namespace sarnik
{

namespace
{
juce::var object()
{
    return juce::var (new juce::DynamicObject());
}

// The target must come from object(): the pointer is used without a null check. Copies of such a
// var share one object, so a property put through one copy shows in the others.
void put (juce::var& target, const char* name, const juce::var& value)
{
    target.getDynamicObject()->setProperty (name, value);
}

juce::var labelCount (const juce::String& label, const juce::String& count)
{
    auto row = object();
    put (row, "label", label);
    put (row, "count", count);
    return row;
}

juce::var trendSectionJson (const DnaTrendSection& section)
{
    auto result = object();
    put (result, "sentence", section.intro);
    juce::Array<juce::var> why;
    for (const auto& row : section.periodRows)
    {
        auto item = object();
        put (item, "period", row.periodLabel);
        put (item, "songs", row.countText);
        put (item, "value", row.valueText);
        why.add (item);
    }
    // Arrays go in only after they are filled: unlike an object, an array is copied into the var,
    // so rows added later would be lost.
    put (result, "why", why);
    juce::Array<juce::var> tests;
    for (const auto& line : section.testLines)
        tests.add (line);
    put (result, "tests", tests);
    put (result, "spread", section.rangeText);
    put (result, "undated", section.undatedNote);
    return result;
}

juce::var rowsJson (const std::vector<DnaListRow>& rows)
{
    juce::Array<juce::var> items;
    for (const auto& row : rows)
        items.add (labelCount (row.label, row.valueText));
    return items;
}

juce::var listSectionJson (const DnaListSection& section)
{
    auto result = object();
    put (result, "sentence", section.intro);
    put (result, "note", section.note);
    put (result, "rows", rowsJson (section.rows));
    juce::Array<juce::var> columns;
    for (const auto& column : section.periodColumns)
    {
        auto item = object();
        put (item, "period", column.periodLabel);
        put (item, "rows", rowsJson (column.segments));
        columns.add (item);
    }
    put (result, "columns", columns);
    return result;
}

// A missing member, a number and a blank string all come out empty, so callers need only one test.
juce::String trimmedText (const juce::var& value)
{
    return value.isString() ? value.toString().trim() : juce::String();
}

// Both bounds are inclusive. One blank or non-string item rejects the whole list rather than
// shortening it, so a result has exactly as many texts as the reply had items.
std::optional<juce::StringArray> textItems (const juce::var& value, int least, int most)
{
    const auto* items = value.getArray();
    if (items == nullptr || items->size() < least || items->size() > most)
        return std::nullopt;
    juce::StringArray texts;
    for (const auto& item : *items)
    {
        const auto text = trimmedText (item);
        if (text.isEmpty())
            return std::nullopt;
        texts.add (text);
    }
    return texts;
}

// Gathers string values at every depth; member names, numbers and booleans add nothing, so a
// figure counts as known only if the page holds it as text. The two skipped members hold the
// user's own words and project names: a "99" in a project name must not vouch for a "99" in the
// description. The line break after each value keeps "12" and "5" from joining into "125".
void collectKnownText (const juce::var& value, juce::String& known)
{
    if (value.isString())
        known << value.toString() << "\n";
    else if (const auto* items = value.getArray())
        for (const auto& item : *items)
            collectKnownText (item, known);
    else if (auto* members = value.getDynamicObject())
        for (const auto& member : members->getProperties())
            if (member.name.toString() != "about_you" && member.name.toString() != "project_names")
                collectKnownText (member.value, known);
}

bool isDigit (juce::juce_wchar c)
{
    return std::iswdigit ((wint_t) c) != 0;
}
} // namespace

// The count line as it may be sent: without a selected folder it is the overview's own line,
// otherwise it is rebuilt with each folder's name replaced by "a folder".
juce::String requestCountLine (const DnaOverview& overview)
{
    const auto& choices = overview.filterChoices;
    DnaFilter filter;
    int selectedFolders = 0;
    for (const auto& choice : choices.folderChoices)
        selectedFolders += choice.selected ? 1 : 0;
    if (selectedFolders == 0)
        return overview.filterLine;

    // Built from the words, so that a folder named like another word ("12", "songs") leaves the line intact.
    for (const auto& daw : choices.dawChoices)
        if (daw.selected)
            filter.daws.insert (daw.dawKey.toStdString());
    filter.favoritesOnly = choices.favoritesOnly;
    filter.fromYear = choices.fromYear;
    filter.untilYear = choices.untilYear;
    auto words = dnaFilterWords (filter, choices, true, false, false);
    // The filter was given no folders, so its words name none. The index puts the replacements
    // right after the application words: with two applications and one folder, "a folder" becomes
    // the third word.
    for (int i = 0; i < selectedFolders; ++i)
        words.insert ((int) filter.daws.size(), TRANS ("a folder"));
    return dnaFilteredSongsText (words.joinIntoString (", "), overview.songCount);
}

// Builds the page from texts the overview already shows. The fixed members are present even when
// empty, while the extra cards, the user's own words and the project names get a member only when
// there is something to send.
juce::var dnaSummaryRequestJson (const DnaOverview& overview, bool sampleNamesAllowed, const DnaPageInputs& inputs)
{
    auto page = object();
    put (page, "heading", overview.headline);
    put (page, "count", requestCountLine (overview));
    put (page, "year_note", overview.yearFilterNote);
    put (page, "foreign_note", overview.foreignNote);
    put (page, "footnote", overview.footer);

    juce::Array<juce::var> cards;
    for (const auto& card : overview.cards)
    {
        // Cards that name samples are left out whole, not just stripped of the names, unless the
        // caller allows sample names.
        if (! card.inDescription || (card.namesSamples && ! sampleNamesAllowed))
            continue;
        auto item = object();
        put (item, "group", card.group < (std::size_t) overview.groups.size() ? overview.groups[(int) card.group] : juce::String());
        put (item, "title", card.title);
        put (item, "value", card.value);
        put (item, "detail_line", card.detailLine);
        put (item, "trend", card.trendKey.isNotEmpty() ? card.trendKey : juce::String (untestedTrendKey));
        // A negative or too large index means no section. The trend section wins when a card has
        // both, and a card with neither still gets "detail", as null.
        if (card.trendSection >= 0 && (std::size_t) card.trendSection < overview.trendSections.size())
            put (item, "detail", trendSectionJson (overview.trendSections[(std::size_t) card.trendSection]));
        else if (card.listSection >= 0 && (std::size_t) card.listSection < overview.listSections.size())
            put (item, "detail", listSectionJson (overview.listSections[(std::size_t) card.listSection]));
        else
            put (item, "detail", juce::var());
        cards.add (item);
    }
    put (page, "cards", cards);

    if (! inputs.extraCards.empty())
    {
        juce::Array<juce::var> extras;
        for (const auto& card : inputs.extraCards)
        {
            auto item = object();
            put (item, "title", card.title);
            put (item, "value", card.value);
            put (item, "note", card.detailLine);
            put (item, "trend", untestedTrendKey);
            juce::Array<juce::var> rows;
            for (const auto& row : card.rows)
                rows.add (labelCount (row.label, row.count));
            put (item, "rows", rows);
            extras.add (item);
        }
        put (page, "more_about_your_songs", extras);
    }
    if (inputs.aboutMusic.isNotEmpty() || inputs.aboutExplore.isNotEmpty())
    {
        auto about = object();
        put (about, "my_music", inputs.aboutMusic);
        put (about, "want_to_explore", inputs.aboutExplore);
        put (page, "about_you", about);
    }
    if (! inputs.projectNames.isEmpty())
    {
        juce::Array<juce::var> names;
        for (const auto& name : inputs.projectNames)
            names.add (name);
        put (page, "project_names", names);
    }
    return page;
}

juce::String dnaSummaryRequestBody (const juce::var& page, const juce::String& languageCode, const juce::String& mode)
{
    auto body = object();
    put (body, "lang", languageCode);
    put (body, "mode", mode);
    put (body, "page", page);
    return juce::JSON::toString (body, true);
}

// Picks names newest first; equal times keep the order of the rows. Only pointers are sorted, so
// the rows must stay in place until the names are copied out.
DnaProjectNames requestProjectNames (const std::vector<DnaSongRow>& rows)
{
    std::vector<const DnaSongRow*> eligible;
    for (const auto& row : rows)
        if (! row.looksForeign && ! row.genericName && ! row.songName.empty())
            eligible.push_back (&row);
    std::stable_sort (eligible.begin(), eligible.end(),
                      [] (const DnaSongRow* a, const DnaSongRow* b) { return a->modified > b->modified; });

    DnaProjectNames result;
    // Counted before the limits below, so it can be larger than the number of names returned.
    result.allCount = (std::int64_t) eligible.size();
    std::size_t bytes = 0;
    for (const auto* row : eligible)
    {
        if (result.names.size() >= 300)
            break;
        const auto name = dnaText (row->songName).substring (0, 80);
        bytes += name.getNumBytesAsUTF8();
        // The name that crosses the limit is dropped and ends the list, even if a shorter one
        // would still fit. With names of 80 three-byte characters, 240 bytes each, 66 fit (15,840
        // bytes) and the 67th would make 16,080.
        if (bytes > 16000)
            break;
        result.names.add (name);
    }
    return result;
}

// All or nothing: without a headline, exactly three paragraphs and three to five reasons there is
// no description. Member lookup on a reply that is no object gives an empty value, so that case
// ends at the headline.
std::optional<DnaDescription> parseDnaDescription (const std::string& body)
{
    const auto reply = readJsonVar (body.data(), body.size());
    DnaDescription description;
    description.headline = trimmedText (reply["headline"]);
    if (description.headline.isEmpty())
        return std::nullopt;
    auto paragraphs = textItems (reply["paragraphs"], 3, 3);
    auto reasons = textItems (reply["why"], 3, 5);
    if (! paragraphs || ! reasons)
        return std::nullopt;
    description.paragraphs = *paragraphs;
    description.reasons = *reasons;
    return description;
}

// Reduces a text to its numbers in one spelling, so that texts with different number styles can be
// compared. "12,5 %" gives "12.5", both as a number and as a percentage.
NumberTokens numberTokensOf (const juce::String& source)
{
    std::vector<juce::juce_wchar> text;
    for (auto p = source.getCharPointer(); ! p.isEmpty(); ++p)
    {
        auto c = *p;
        // Full-width digits, comma, full stop and percent sign become their ASCII forms, so that a
        // number written with them equals the same number in plain digits.
        if (c >= 0xFF10 && c <= 0xFF19)
            c = '0' + (c - 0xFF10);
        else if (c == 0xFF0C)
            c = ',';
        else if (c == 0xFF0E)
            c = '.';
        else if (c == 0xFF05)
            c = '%';
        text.push_back (c);
    }

    NumberTokens tokens;
    std::size_t i = 0;
    while (i < text.size())
    {
        if (! isDigit (text[i]))
        {
            ++i;
            continue;
        }
        juce::String token;
        while (i < text.size() && isDigit (text[i]))
            token += juce::String::charToString (text[i++]);
        // A separator counts only with a digit behind it, so "120." at a sentence's end stays
        // "120". Only one is taken per number: "1,234.5" becomes "1.234" and "5". That is harmless
        // to the comparison as long as both texts group their digits alike.
        if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && isDigit (text[i + 1]))
        {
            token += ".";
            ++i;
            while (i < text.size() && isDigit (text[i]))
                token += juce::String::charToString (text[i++]);
        }
        tokens.numbers.insert (token);
        // Looks ahead with its own index past plain, no-break and narrow no-break spaces. A line
        // break is not skipped, so a "%" on the next line does not belong to this number.
        std::size_t k = i;
        while (k < text.size() && (text[k] == 0x20 || text[k] == 0xA0 || text[k] == 0x202F))
            ++k;
        if (k < text.size() && text[k] == '%')
            tokens.percentNumbers.insert (token);
    }
    return tokens;
}

// True when each number in the description also occurs in the page's texts; a description without
// numbers passes. Percentages are checked a second time on their own: a page with "40 songs" does
// not support "40%", but a page with "40%" does support a plain "40".
bool descriptionNumbersKnown (const DnaDescription& description, const juce::var& page)
{
    juce::String known;
    collectKnownText (page, known);
    const auto knownTokens = numberTokensOf (known);
    const auto reply = numberTokensOf (description.headline + "\n" + description.paragraphs.joinIntoString ("\n") + "\n"
                                       + description.reasons.joinIntoString ("\n"));
    return std::includes (knownTokens.numbers.begin(), knownTokens.numbers.end(), reply.numbers.begin(), reply.numbers.end())
           && std::includes (knownTokens.percentNumbers.begin(), knownTokens.percentNumbers.end(),
                             reply.percentNumbers.begin(), reply.percentNumbers.end());
}

// Every check comes before the first write, so an incomplete or malformed reply leaves the
// previous quota as it was.
void parseDnaQuota (DnaQuota& quota, const juce::var& reply)
{
    const auto left = reply["left_today"];
    const auto resets = reply["resets_at"];
    if (! (left.isInt() || left.isInt64() || left.isDouble()) || ! resets.isString())
        return;
    // A text that is no ISO 8601 time parses to 0, which the next test turns away.
    const auto resetsAt = juce::Time::fromISO8601 (resets.toString()).toMilliseconds();
    if (resetsAt <= 0)
        return;
    const double value = std::trunc ((double) left);
    // Limited before the cast, since converting a double outside the integer's range is undefined.
    // 3.9 gives 3 and -2 gives 0.
    quota.leftToday = value <= 0.0 ? 0 : value >= 2147483647.0 ? 2147483647 : (std::int32_t) value;
    quota.known = true;
    quota.resetsAt = resetsAt;
}

// A reply to a request made under an earlier generation is dropped, so it cannot overwrite the
// quota that belongs to the current one.
void applyQuotaReply (DnaQuota& quota, const juce::var& reply, int requestGeneration, int currentGeneration)
{
    if (requestGeneration == currentGeneration)
        parseDnaQuota (quota, reply);
}

// The count holds only until the reset time; from that very millisecond on, the result is the
// default one, as if no quota had been read.
DnaQuota::Now DnaQuota::current (juce::int64 nowMs) const
{
    if (known && nowMs < resetsAt)
        return {leftToday, true};
    return {};
}

// Local time on a 24-hour clock with the hour unpadded, such as "9:05". It does not look at
// whether that time has passed.
juce::String DnaQuota::resetTimeText() const
{
    if (! known)
        return {};
    const juce::Time at (resetsAt);
    return juce::String (at.getHours()) + ":" + juce::String (at.getMinutes()).paddedLeft ('0', 2);
}

// The token travels in a header, not in the body or the address. Connecting and the whole request
// share one time limit, so a slow connection leaves less time for the answer.
ServiceRequest dnaSummaryRequestFor (const juce::String& address, const juce::String& body, const juce::String& token)
{
    ServiceRequest request;
    request.method = ServiceRequest::Method::post;
    request.address = address;
    request.body = body;
    request.headers = {"Content-Type: application/json", "x-sarnik-ingest: " + token};
    request.connectionTimeoutMs = dnaSummaryTimeoutMs;
    request.totalTimeoutMs = dnaSummaryTimeoutMs;
    request.bodyCap = dnaSummaryBodyCap;
    return request;
}

// The request is copied into the call, not moved, because the log's segment is read from its
// address in the same argument list, whose evaluation order is not fixed. The segment is the part
// after the last slash.
DnaSummarySender::DnaSummarySender (ServiceRequest request, std::unique_ptr<ServiceTransport> transport, Callback callback)
    : call (request, std::move (transport),
            [segment = request.address.fromLastOccurrenceOf ("/", false, false), callback = std::move (callback)] (const ServiceAnswer& answer)
            {
                // Never the request: its headers carry the token.
                juce::Logger::writeToLog ("Music DNA | " + segment + " answer "
                                          + (answer.status == 0 ? juce::String ("no connection") : juce::String (answer.status)));
                // The callback may be empty. Status 0 stands for no connection, and an answer over
                // the size cap arrives with its status but an empty body, never a cut one.
                if (callback)
                    callback (answer.status, answer.bodyTooLarge ? std::string() : answer.body);
            },
            "Sarnik-DnaSummary")
{
}

DnaSummarySender::~DnaSummarySender() = default;

bool DnaSummarySender::isRunning() const
{
    return call.isRunning();
}

} // namespace sarnik
