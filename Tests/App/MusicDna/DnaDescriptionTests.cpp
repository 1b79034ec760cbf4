/*
 * Checks the round trip of a described overview: hand-made figures go through buildDnaOverview,
 * dnaSummaryRequestJson turns the overview into a page, and dnaSummaryRequestBody wraps that page
 * with language and mode. Replies are then parsed, and their numbers are compared with those on
 * the page. The cache tests write a description to a temporary folder and read it back by filter
 * and language, also after the file was damaged. The last test turns a page into table rows and
 * into plain text, the two readable forms of what is sent.
 */
#include "App/MusicDna/DnaSummaryCache.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
// Sets only what the page tests look at. The two go-to figures and the one sample are there so
// that the cards a request leaves out have content; without them the card counts of 9 and 10 below
// would prove nothing.
DnaOverview smallOverview()
{
    DnaFigures figures;
    figures.songCount = 40;
    figures.projectCount = 52;
    figures.tempo.count = 40;
    figures.tempo.central = 128;
    figures.topSamples = {{"Kick 01.wav", 3}};
    DnaGoToFigure instruments, effects;
    instruments.title = "Go-to instruments";
    effects.title = "Go-to effects";
    figures.goTo.figures = {instruments, effects};
    return buildDnaOverview (figures);
}

// Gives the property names in the order they were added, which juce keeps, so a comparison checks
// the order of the members as well as their presence. A value that is no object gives an empty
// list, and the comparison fails instead of crashing.
std::vector<juce::String> memberNames (const juce::var& object)
{
    std::vector<juce::String> names;
    if (auto* o = object.getDynamicObject())
        for (const auto& m : o->getProperties())
            names.push_back (m.name.toString());
    return names;
}

// Text that does not parse gives a void var, so a malformed body shows up as a failed expectation
// on its members.
juce::var pageOf (const juce::String& json)
{
    return juce::JSON::parse (json);
}
} // namespace

TEST (DnaDescription, thePageHoldsTheSharedCardsInOrder)
{
    const auto overview = smallOverview();
    const auto page = dnaSummaryRequestJson (overview, false, {});
    // With empty inputs the optional members are missing altogether, not present and empty; the
    // call with filled inputs below adds them after the cards.
    EXPECT_EQ (memberNames (page), (std::vector<juce::String> {"heading", "count", "year_note", "foreign_note", "footnote", "cards"}));
    const auto* cards = page["cards"].getArray();
    // A fatal check, because the pointer is dereferenced right after it.
    ASSERT_NE (cards, nullptr);
    EXPECT_EQ (cards->size(), 9); // twelve less the two go-to cards and the sounds card
    const auto& tempo = (*cards)[0];
    EXPECT_EQ (memberNames (tempo), (std::vector<juce::String> {"group", "title", "value", "detail_line", "trend", "detail"}));
    EXPECT_EQ (tempo["group"].toString(), "Your sound");
    EXPECT_EQ (tempo["value"].toString(), "128 BPM");
    // The figures hold no comparisons between periods, so the card has no trend to report and
    // carries this fixed key.
    EXPECT_EQ (tempo["trend"].toString(), "not tested");
    EXPECT_EQ (memberNames (tempo["detail"]), (std::vector<juce::String> {"sentence", "why", "tests", "spread", "undated"}));
    // Cards have two shapes of detail: the tempo card explains a series with its tests and spread,
    // while this one carries a table with rows and columns.
    EXPECT_EQ (memberNames ((*cards)[2]["detail"]), (std::vector<juce::String> {"sentence", "note", "rows", "columns"}));

    // The flag brings back exactly one of the three cards left out before, the one with the
    // samples: 9 becomes 10. The go-to cards stay out either way.
    const auto withSamples = dnaSummaryRequestJson (overview, true, {});
    EXPECT_EQ (withSamples["cards"].getArray()->size(), 10);

    // Fills one input for each optional member. Only the wish to explore is given, yet about_you
    // comes with both of its names, so a reader of the page can count on the pair.
    DnaPageInputs inputs;
    inputs.aboutExplore = "jazz";
    inputs.projectNames = {"Night Drive"};
    inputs.extraCards = buildExtraCards ({});
    const auto full = dnaSummaryRequestJson (overview, false, inputs);
    EXPECT_EQ (memberNames (full), (std::vector<juce::String> {"heading", "count", "year_note", "foreign_note", "footnote",
                                                               "cards", "more_about_your_songs", "about_you", "project_names"}));
    EXPECT_EQ (memberNames (full["about_you"]), (std::vector<juce::String> {"my_music", "want_to_explore"}));
    EXPECT_EQ (full["more_about_your_songs"][0]["trend"].toString(), "not tested");

    const auto body = dnaSummaryRequestBody (page, "en", "overview");
    // The body has to stay on one line, with the page nested as an object beside lang and mode
    // rather than as quoted text.
    EXPECT_FALSE (body.containsChar ('\n'));
    EXPECT_EQ (memberNames (pageOf (body)), (std::vector<juce::String> {"lang", "mode", "page"}));
    EXPECT_TRUE (pageOf (body)["page"].isObject());
}

TEST (DnaDescription, theCountLineNamesSelectedFoldersOnlyAsAFolder)
{
    DnaFigures figures;
    figures.songCount = 12;
    // The names are chosen to collide with the rest of the line: "12" and "songs" also occur in
    // the closing "12 songs.", and "Beats" is the start of "Beats old". Replacing names as plain
    // text would damage the count or leave " old" behind.
    figures.importFolders = {"/m/12", "/m/songs", "/m/Beats", "/m/Beats old"};
    figures.filter.folders = {"/m/12", "/m/songs", "/m/Beats", "/m/Beats old"};
    figures.filter.untilYear = 2020;
    const auto overview = buildDnaOverview (figures);
    EXPECT_EQ (overview.filterLine, "Filter: 12, Beats, Beats old, songs, until 2020. 12 songs.");
    // Each of the four folders becomes "a folder", while the year bound and the count come through
    // unchanged.
    EXPECT_EQ (requestCountLine (overview), "Filter: a folder, a folder, a folder, a folder, until 2020. 12 songs.");

    // Without a filter the line has another wording. The project count was not set and so reads 0.
    DnaFigures unfiltered;
    unfiltered.songCount = 3;
    EXPECT_EQ (requestCountLine (buildDnaOverview (unfiltered)), "All projects: 3 songs from 0 projects.");
}

TEST (DnaDescription, projectNamesAreBoundedByCountAndBytes)
{
    std::vector<DnaSongRow> rows;
    for (int i = 0; i < 350; ++i)
        rows.push_back ({i, "Song " + std::to_string (1000 + i), "", false, false, i});
    // These three rows have the latest time and would lead the list, but each is left out for its
    // own reason: one flag, the other flag, or an empty name. That is why allCount is 350 and not
    // 353.
    rows.push_back ({900, "Template", "", true, false, 99999});
    rows.push_back ({901, "Beats", "", false, true, 99999});
    rows.push_back ({902, "", "", false, false, 99999});
    const auto many = requestProjectNames (rows);
    EXPECT_EQ (many.allCount, 350);
    // The cap keeps the newest 300 of 350, so the names run from "Song 1349" down to "Song 1050",
    // while allCount still tells how many there were.
    EXPECT_EQ (many.names.size(), 300);
    EXPECT_EQ (many.names[0], "Song 1349"); // newest first

    std::vector<DnaSongRow> wide;
    std::string twoByteName;
    // Eighty characters of two bytes each make a name of 160 bytes, so a limit on bytes is reached
    // sooner than one on characters.
    for (int i = 0; i < 80; ++i)
        twoByteName += "\xc3\xa4";
    for (int i = 0; i < 150; ++i)
        wide.push_back ({i, twoByteName, "", false, false, 0});
    // Only 150 names are offered, well below the cap of 300, so the byte limit is what stops the
    // list: 100 names hold 16,000 bytes. The names are all the same, which shows that duplicates
    // are not merged.
    EXPECT_EQ (requestProjectNames (wide).names.size(), 100);

    // A single name is cut as well, here from 100 letters to 80.
    const std::vector<DnaSongRow> longName {{1, std::string (100, 'x'), "", false, false, 0}};
    EXPECT_EQ (requestProjectNames (longName).names[0].length(), 80);
}

TEST (DnaDescription, repliesNeedTheirFormAndKnownNumbers)
{
    // Builds a reply with the wanted number of paragraphs and reasons, so that each check below
    // changes one thing. The headline has blanks around it to show that parsing trims them.
    const auto reply = [] (int paragraphs, int reasons, const std::string& text = "a")
    {
        std::string json = "{\"headline\":\" Title \",\"paragraphs\":[";
        for (int i = 0; i < paragraphs; ++i)
            json += (i ? ",\"" : "\"") + text + "\"";
        json += "],\"why\":[";
        for (int i = 0; i < reasons; ++i)
            json += (i ? ",\"r\"" : "\"r\"");
        return json + "]}";
    };
    // Three paragraphs with three or five reasons pass. Two paragraphs, six reasons, or paragraphs
    // holding only a blank make the whole reply invalid; nothing is filled in or cut to fit.
    EXPECT_TRUE (parseDnaDescription (reply (3, 3)).has_value());
    EXPECT_EQ (parseDnaDescription (reply (3, 5))->headline, "Title");
    EXPECT_FALSE (parseDnaDescription (reply (2, 3)).has_value());
    EXPECT_FALSE (parseDnaDescription (reply (3, 6)).has_value());
    EXPECT_FALSE (parseDnaDescription (reply (3, 3, " ")).has_value());
    EXPECT_FALSE (parseDnaDescription ("not json").has_value());
    // A reply nested far beyond any real one is no reply, and never the end of the program.
    EXPECT_FALSE (parseDnaDescription (std::string (300000, '[')).has_value());
    // The same holds for nested objects, even with a known member name at the innermost level.
    EXPECT_FALSE (parseDnaDescription (std::string (200000, '{') + "\"headline\":\"x\"").has_value());

    // Numbers stand in four places, but only those in the count and the cards may be repeated. The
    // 1999 in about_you and the 77 in a project name are the user's own text and do not count as
    // known figures.
    const auto page = pageOf (R"({"count":"40 songs at 12","cards":[{"value":"55 % minor"}],"about_you":{"my_music":"since 1999"},)"
                              R"("project_names":["Track 77"]})");
    // Puts the text into the first paragraph and keeps digits out of every other field, so the
    // result depends on that text alone.
    const auto says = [&page] (const juce::String& text)
    {
        DnaDescription d {"Head", {text, "b", "c"}, {"x", "y", "z"}};
        return descriptionNumbersKnown (d, page);
    };
    EXPECT_TRUE (says ("40 songs, 55 % minor and 12"));
    // A percentage must be known as a percentage: 12 is on the page only as a plain number, so "12
    // %" fails although "12" passed above. The blank before the sign makes no difference, as the
    // next check shows.
    EXPECT_FALSE (says ("12 % of songs"));
    EXPECT_TRUE (says ("55% minor"));
    EXPECT_FALSE (says ("since 1999"));
    EXPECT_FALSE (says ("Track 77"));
    EXPECT_TRUE (says (juce::String::fromUTF8 ("\xef\xbc\x95\xef\xbc\x95\xef\xbc\x85"))); // full-width 55%

    // Traces the token rules in one text: a decimal comma becomes a point, so "1,5" and "1.5" are
    // one entry; "07" keeps its zero; "-3" loses its sign; the blank in "1 234" splits it in two.
    // A number with a percent sign is entered in both sets.
    const auto tokens = numberTokensOf ("1,5 and 1.5, 07, -3, 1 234 and 12 %");
    EXPECT_EQ (tokens.numbers, (std::set<juce::String> {"1.5", "07", "3", "1", "234", "12"}));
    EXPECT_EQ (tokens.percentNumbers, (std::set<juce::String> {"12"}));
}

TEST (DnaDescription, quotaRepliesNeedANumberAndAResetTime)
{
    DnaQuota quota;
    // A negative count is raised to 0 and still makes the quota known.
    parseDnaQuota (quota, pageOf (R"({"left_today":-2,"resets_at":"2030-01-02T00:00:00Z"})"));
    EXPECT_TRUE (quota.known);
    EXPECT_EQ (quota.leftToday, 0);
    // A number written as text is refused, and the earlier value stays. The fraction 3.9 further
    // down is accepted and cut to 3, not rounded to 4.
    parseDnaQuota (quota, pageOf (R"({"left_today":"4","resets_at":"2030-01-02T00:00:00Z"})"));
    EXPECT_EQ (quota.leftToday, 0);
    parseDnaQuota (quota, pageOf (R"({"left_today":3.9,"resets_at":"2030-01-02T00:00:00Z"})"));
    EXPECT_EQ (quota.leftToday, 3);
    // The month counts from 0, so this is noon on 1 January, before the reset; 3 January lies
    // after it, and the quota is no longer known. The times are local while the reset is in UTC,
    // hence the wide gap on both sides.
    EXPECT_TRUE (quota.current (juce::Time (2030, 0, 1, 12, 0).toMilliseconds()).known);
    EXPECT_FALSE (quota.current (juce::Time (2030, 0, 3, 12, 0).toMilliseconds()).known);
    // With 1 and 2 as the last arguments the reply is not applied: it says 1 left, but the 3 from
    // before stays.
    applyQuotaReply (quota, pageOf (R"({"left_today":1,"resets_at":"2030-01-02T00:00:00Z"})"), 1, 2);
    EXPECT_EQ (quota.leftToday, 3);
    EXPECT_FALSE (DnaQuota().resetTimeText().isNotEmpty());
}

TEST (DnaSummaryCache, filterKeysAndSavedDescriptions)
{
    DnaFilter filter;
    EXPECT_EQ (dnaFilterKey (filter), "folder:|all");
    // The names are given out of order and come out sorted, so the same choice has one key and
    // finds the same saved description.
    filter.daws = {"bitwig", "ableton"};
    EXPECT_EQ (dnaFilterKey (filter), "daw:ableton|daw:bitwig|folder:|all");
    DnaFilter years;
    // Favorites take the place of "all" in the key. A missing lower year, as in the next filter,
    // leaves its side of the dash empty.
    years.favoritesOnly = true;
    years.fromYear = 2015;
    years.untilYear = 2020;
    EXPECT_EQ (dnaFilterKey (years), "folder:|favorites|years:2015-2020");
    DnaFilter until;
    until.untilYear = 2019;
    EXPECT_EQ (dnaFilterKey (until), "folder:|all|years:-2019");

    const sarnik::test::TempFolder folder;
    const auto file = folder.file (dnaSummaryFileName);
    EXPECT_FALSE (readDnaSummaryCache (file).has_value());
    // The filter text must equal dnaFilterKey of an empty filter, because the lookups below pass
    // one and are matched by that key.
    CachedDnaSummary saved {"folder:|all", "en", "how_you_work", juce::Time (2026, 11, 16, 10, 0).toMilliseconds(),
                            {"Head", {"a", "b", "c"}, {"x", "y", "z"}}};
    ASSERT_TRUE (writeDnaSummaryCache (file, saved));
    EXPECT_FALSE (file.loadFileAsString().contains ("\r"));
    EXPECT_TRUE (cachedDnaSummaryFor (file, {}, "en").has_value());
    EXPECT_EQ (cachedDnaSummaryFor (file, {}, "en")->mode, "how_you_work");
    EXPECT_EQ (cachedDnaSummaryFor (file, {}, "en")->written, saved.written);
    // A saved description is used only if language and filter both match; here each is wrong in
    // turn.
    EXPECT_FALSE (cachedDnaSummaryFor (file, {}, "de").has_value());
    EXPECT_FALSE (cachedDnaSummaryFor (file, filter, "en").has_value());
    // This is well-formed JSON with a headline, but the language is empty and paragraphs and
    // reasons are missing, so it must count as no saved description.
    file.replaceWithText (R"({"filter":"folder:|all","language":"","headline":"Head"})");
    EXPECT_FALSE (readDnaSummaryCache (file).has_value());
    file.replaceWithText ("{broken");
    EXPECT_FALSE (readDnaSummaryCache (file).has_value());
}

TEST (DnaSummaryCache, aDamagedFileIsIgnoredAndTheNextDescriptionReplacesIt)
{
    const sarnik::test::TempFolder folder;
    const auto file = folder.file (dnaSummaryFileName);
    // Three kinds of damage: deep nesting at the top, deep nesting inside a member after valid
    // ones, and a file one byte longer than dnaSummaryBodyCap.
    const std::string damaged[] = {
        std::string (300000, '['),
        R"({"filter":"folder:|all","language":"en","headline":"Head","why":)" + std::string (300000, '[') + "]}",
        std::string (dnaSummaryBodyCap + 1, ' '),
    };
    for (const auto& bytes : damaged)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        // Only the first 40 bytes go into the failure message, as the whole text would flood the
        // log.
        EXPECT_FALSE (readDnaSummaryCache (file).has_value()) << bytes.substr (0, 40);
        EXPECT_FALSE (cachedDnaSummaryFor (file, {}, "en").has_value());

        const CachedDnaSummary saved {"folder:|all", "en", "overview", 0, {"Head", {"a", "b", "c"}, {"x", "y", "z"}}};
        // Writing must work over the damaged bytes without a separate step that deletes the file,
        // otherwise one bad file would block the cache for good.
        ASSERT_TRUE (writeDnaSummaryCache (file, saved));
        ASSERT_TRUE (cachedDnaSummaryFor (file, {}, "en").has_value());
        EXPECT_EQ (cachedDnaSummaryFor (file, {}, "en")->description.reasons, (juce::StringArray {"x", "y", "z"}));
    }
}

TEST (DnaSummaryCache, theSendTableAndThePlainText)
{
    // The page is written by hand to hold the edge cases: a card without a group, two cards in one
    // group, an empty my_music and more names than the table prints.
    const auto page = pageOf (R"({"cards":[{"group":"","title":"A","value":"1","detail_line":"","trend":"not tested"},)"
                              R"({"group":"Your sound","title":"Tempo","value":"128 BPM","detail_line":"Median of 40 songs","trend":"Stable"},)"
                              R"({"group":"Your sound","title":"Keys","value":"A minor","detail_line":"","trend":"not tested"}],)"
                              R"("more_about_your_songs":[{"title":"Track types","value":"Of 2 songs","trend":"not tested",)"
                              R"("rows":[{"label":"only note tracks","count":"1 song"},{"label":"only audio tracks","count":"1 song"}]}],)"
                              R"("about_you":{"my_music":"","want_to_explore":"jazz"},)"
                              R"("project_names":["a","b","c","d","e","f","g","h","i","j","k","l"]})");
    const auto rows = dnaSendTableRows (page, 40);
    // Four cards, one about_you answer and one line of names make six rows; the other four are
    // headings. A heading appears when the group changes, so "Keys" follows "Tempo" without a
    // second one, and the empty my_music gives no row.
    ASSERT_EQ (rows.size(), 10u);
    EXPECT_EQ (rows[0].label, "A"); // an empty group at the start gives no heading
    EXPECT_EQ (rows[1].value, "Your sound");
    EXPECT_EQ (rows[2].value, "128 BPM, Median of 40 songs");
    EXPECT_EQ (rows[2].trend, "Stable");
    // The key "not tested" goes out, but the table shows no word for it, as the page does.
    EXPECT_EQ (rows[0].trend, "");
    EXPECT_EQ (rows[3].label, "Keys");
    EXPECT_EQ (rows[3].trend, "");
    EXPECT_EQ (rows[5].trend, "");
    EXPECT_EQ (rows[4].value, "More about your songs");
    EXPECT_EQ (rows[5].value, "Of 2 songs (only note tracks: 1 song; only audio tracks: 1 song)");
    EXPECT_EQ (rows[6].value, "About you");
    EXPECT_EQ (rows[7].label, "What you want to explore");
    EXPECT_EQ (rows[8].value, "Project names");
    EXPECT_EQ (rows[9].label, "Project names");
    // The table prints ten names and then dots. The 12 is counted from the page, while the 40 is
    // the total passed to dnaSendTableRows.
    EXPECT_EQ (rows[9].value, "a, b, c, d, e, f, g, h, i, j, ... (12 of 40 names are sent, all of them in the copied text)");
    // Three cards plus the one under more_about_your_songs.
    EXPECT_EQ (dnaPageCardCount (page), 4);

    const auto text = dnaPageAsText (pageOf (R"({"lang":"en","mode":"overview","page":{"heading":"Your Music DNA","year_note":"",)"
                                             R"("cards":[{"title":"Tempo","detail":null}]}})"));
    // Members of the nested page are indented by two blanks, the empty year_note and the null
    // detail are skipped, and a card ends with an empty line.
    EXPECT_EQ (text, "lang: en\nmode: overview\npage:\n  heading: Your Music DNA\n  cards:\n  title: Tempo\n\n");
}
