/*
 * Builds the usage package and holds the rules for what enters it. The facts about the machine are
 * joined with the counters and the project numbers; error and feature counters pass through fixed
 * lists of keys, and feature and project counts are rounded down to powers of ten. A finished
 * package can still have its developer flag renewed by withDevFlag. The remaining functions turn
 * file extensions into format keys, and consent states and send results into small decision codes.
 */
#include "App/Usage/UsageReport.h"

#include "App/Shell/UiLanguage.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"


namespace sarnik
{
namespace
{
juce::var sortedCounts (const std::map<juce::String, std::int32_t>& counts, const std::set<juce::String>& allowed,
                        bool rough)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    // The map is walked in key order and the object keeps the order of insertion, so the same
    // counters give the same text. A key outside the allowed list is left out silently.
    for (const auto& [key, count] : counts)
        if (count > 0 && allowed.count (key) != 0)
            object->setProperty (key, rough ? roughCount (count) : (int) count);
    return object.get();
}

/** The first run of decimal digits of the text, empty without one. */
juce::String firstDigits (const juce::String& text)
{
    const int start = text.indexOfAnyOf ("0123456789");
    if (start < 0)
        return {};
    // Ends at the first character that is no digit: "macOS 14.2" gives "14".
    int end = start;
    while (end < text.length() && juce::CharacterFunctions::isDigit (text[end]))
        ++end;
    return text.substring (start, end);
}
} // namespace

int roughCount (juce::int64 count)
{
    if (count <= 0)
        return 0;
    int power = 1;
    // A count of 250 climbs from 1 to 10 to 100 and stops there, as 1000 would be too much. The
    // limit on power makes 10000 the highest answer, even for a million.
    while (power < 10000 && count >= (juce::int64) power * 10)
        power *= 10;
    return power;
}

const std::set<juce::String>& reportedErrorKeys()
{
    static const std::set<juce::String> keys = []
    {
        std::set<juce::String> all{"scan.not_written", "app.unclean_exit"};
        static const char* const formats[] = {"acid",      "sonar",  "mixcraft",   "maschine", "tracktion", "audition",
                                              "dawproject", "ableton", "bitwig",    "cubase",   "nuendo",
                                              "digitalperformer", "flstudio", "morningdaw", "garageband", "kcs",
                                              "logic",     "luna",   "c64",        "mpc",      "protools", "reaper",
                                              "renoise",   "reason", "studioone",  "other"};
        static const char* const reasons[] = {"file_read", "unpack",  "xml",        "reader",    "locked",
                                              "truncated", "convert", "audio",      "no_data",   "bad_header",
                                              "song_file", "ambiguous", "other"};
        // 26 formats with one unreadable key and 13 reason keys each, plus the two keys above,
        // make 366 entries.
        for (const char* format : formats)
        {
            all.insert (juce::String ("scan.unreadable.") + format);
            for (const char* reason : reasons)
                all.insert (juce::String ("scan.reason.") + format + "." + reason);
        }
        return all;
    }();
    return keys;
}

const std::set<juce::String>& reportedFeatureKeys()
{
    // buildUsagePackage leaves out a feature whose key is missing here, so a new feature key
    // reaches the report once it is added to this set.
    static const std::set<juce::String> keys{"music_dna.opened",       "music_dna.summary",      "plugins.tab_opened",
                                             "plugins.filter_library", "plugins.filter_missing", "plugins.filter_studio",
                                             "export.ableton",         "export.reaper",          "export.dawproject",
                                             "export.logic",           "export.flstudio"};
    return keys;
}

juce::String usageOsName (juce::SystemStats::OperatingSystemType type, const juce::String& fullName)
{
    const auto withDigits = [&fullName] (const juce::String& family)
    {
        const auto digits = firstDigits (fullName);
        return digits.isEmpty() ? family : family + " " + digits;
    };
    // The type can hold version bits beside the family bit, so Windows and macOS are tested with a
    // mask. A system of no known family gives the empty text, and the package then has no "os".
    if ((type & juce::SystemStats::Windows) != 0)
        return withDigits ("Windows");
    if ((type & juce::SystemStats::MacOSX) != 0)
        return withDigits ("macOS");
    if (type == juce::SystemStats::Linux)
        return "Linux";
    return {};
}

bool developerFlagPresent()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".sarnik-dev").existsAsFile();
}

UsageFacts currentUsageFacts()
{
    UsageFacts facts;
    facts.os = usageOsName (juce::SystemStats::getOperatingSystemType(), juce::SystemStats::getOperatingSystemName());
    facts.uiLanguage = currentUiLanguage();
    facts.developer = developerFlagPresent();
    return facts;
}

juce::var buildUsagePackage (const UsageCounters& counters, const UsageFacts& facts,
                             const std::optional<std::map<juce::String, int>>& projectNumbers,
                             const juce::String& batchId)
{
    auto package = juce::DynamicObject::Ptr (new juce::DynamicObject());
    package->setProperty ("schema", usagePackageSchema);
    package->setProperty ("batchId", batchId);
    package->setProperty ("appVersion", facts.appVersion);
    if (facts.os.isNotEmpty())
        package->setProperty ("os", facts.os);
    if (facts.arch.isNotEmpty())
        package->setProperty ("arch", facts.arch);
    package->setProperty ("uiLang", facts.uiLanguage);
    if (facts.developer)
        package->setProperty ("dev", true);
    // Numbers that could not be read leave "projects" out altogether, while a readable library
    // without projects gives an empty object.
    if (projectNumbers.has_value())
    {
        auto projects = juce::DynamicObject::Ptr (new juce::DynamicObject());
        for (const auto& [format, count] : *projectNumbers)
            if (count > 0)
                projects->setProperty (format, roughCount (count));
        package->setProperty ("projects", projects.get());
    }
    package->setProperty ("errors", sortedCounts (counters.errors, reportedErrorKeys(), false));
    package->setProperty ("features", sortedCounts (counters.features, reportedFeatureKeys(), true));
    return package.get();
}

juce::var withDevFlag (const juce::var& package, bool developer)
{
    auto* source = package.getDynamicObject();
    if (source == nullptr)
        return package;
    // Rebuilt member by member so that "dev" keeps its place after "uiLang".
    auto copy = juce::DynamicObject::Ptr (new juce::DynamicObject());
    bool placed = false;
    for (const auto& member : source->getProperties())
    {
        // An old flag is dropped in any case and set again just for a developer, so the current
        // answer wins over the one the package was built with.
        if (member.name.toString() == "dev")
            continue;
        // The flag goes in before the first of these three members: uiLang, errors, features
        // becomes uiLang, dev, errors, features.
        const bool afterDev = member.name.toString() == "projects" || member.name.toString() == "errors"
                              || member.name.toString() == "features";
        if (developer && !placed && afterDev)
        {
            copy->setProperty ("dev", true);
            placed = true;
        }
        copy->setProperty (member.name, member.value);
    }
    if (developer && !placed)
        copy->setProperty ("dev", true);
    return copy.get();
}

juce::String newBatchId()
{
    return juce::Uuid().toDashedString().toLowerCase();
}

juce::String usageFormatKey (const juce::String& extension)
{
    auto ext = extension;
    // Leading dots and case do not matter: ".ALS" becomes "als" and gives "ableton".
    while (ext.startsWithChar ('.'))
        ext = ext.substring (1);
    ext = ext.toLowerCase();

    struct Row
    {
        const char* extensions[6];
        const char* key;
    };
    // In the order the rows are tried; the null key marks where the tracker modules are tested.
    static const Row rows[] = {
        {{"dawproject"}, "dawproject"},
        {{"als"}, "ableton"},
        {{"bwproject"}, "bitwig"},
        {{"flp"}, "flstudio"},
        {{"cpr"}, "cubase"},
        {{"npr"}, "nuendo"},
        {{"ptx", "ptxt"}, "protools"},
        {{"acd", "acd-zip"}, "acid"},
        {{"cwp", "wrk"}, "sonar"},
        {{"mx8", "mx9", "mx10"}, "mixcraft"},
        {{"all", "arr", "sng"}, "cubase"},
        {{"cub"}, "kcs"},
        {{"perf", "dpdoc", "dp"}, "digitalperformer"},
        {{"mdproject"}, "morningdaw"},
        {{"son", "pat"}, "logic"},
        {{"mus", "sid"}, "c64"},
        {{"tracktionedit", "trkedit"}, "tracktion"},
        {{"sesx", "ses"}, "audition"},
        {{"xrns"}, "renoise"},
        {{}, nullptr},
        {{"mxprj"}, "maschine"},
        {{"song"}, "studioone"},
        {{"rpp"}, "reaper"},
        {{"reason", "reasonfree", "rns", "rsndemo", "reedemo"}, "reason"},
        {{"logicx"}, "logic"},
        {{"luna"}, "luna"},
        {{"band"}, "garageband"},
        {{"xpj", "xpa"}, "mpc"},
    };
    for (const auto& row : rows)
    {
        if (row.key == nullptr)
        {
            // The rows above win over the tracker test, and those below are tried when it says no.
            // A new row's place therefore decides which key a shared extension gets.
            if (ext.isNotEmpty() && isTrackerExtension (ext.toStdString()))
                return "tracker";
            continue;
        }
        for (const char* candidate : row.extensions)
            if (candidate != nullptr && ext == candidate)
                return row.key;
    }
    return "other";
}

int consentPromptDecision (int consent, bool libraryHoldsProject, bool windowBusy)
{
    // An answer already given, or a library without a project, gives 1 whatever the window does.
    // Otherwise a busy window gives 2 and a free one 0.
    if (consent != consentNotAsked || !libraryHoldsProject)
        return 1;
    return windowBusy ? 2 : 0;
}

int usageSendOutcome (int status, int attempts)
{
    if (status >= 200 && status <= 299)
        return 0;
    // A 4xx refusal would most likely come again for the same request, so it gives 1 at once. 408
    // and 429 are passing states and are treated like a server error or a missing connection.
    if (status >= 400 && status <= 499 && status != 408 && status != 429)
        return 1;
    // With status 503, 8 attempts give 2 and 9 give 1, the same result as a refusal.
    return attempts < 9 ? 2 : 1;
}
} // namespace sarnik
