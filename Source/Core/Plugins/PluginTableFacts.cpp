/*
 * Turns what plugin files declare about themselves into the kind, role, id and name of list
 * entries. scanAndDescribeInstalledPlugins runs the whole chain: the scan makes the entries, child
 * processes put their answers into two tables in the data folder, and the fill functions copy
 * those answers back into the entries. The tables are the only state the steps share, so learning
 * has to come before filling, and CLAP entries have to be split by plugin before their kinds are
 * filled in. The other lookups read the same tables for a single file or for all known ids.
 */
#include "Core/Plugins/PluginTableFacts.h"

#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PluginIdentity.h"
#include "Core/Plugins/PluginScan.h"
#include "Core/Plugins/Vst3VendorReader.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace sarnik
{
namespace
{
// The words of both formats (VST3 sub-categories, CLAP features) and the catalogue
// kind each names. Words that say only effect or instrument name none.
constexpr std::array<std::pair<std::string_view, std::string_view>, 42> kindWords {{
    {"synth", "synthesizer"},        {"synthesizer", "synthesizer"},   {"sampler", "sampler"},
    {"drum-machine", "drum-machine"}, {"drum", "drums"},               {"drums", "drums"},
    {"piano", "piano"},              {"bass", "bass"},                 {"guitar", "guitar"},
    {"vocal", "vocal"},              {"arpeggiator", "arpeggiator"},   {"chords", "chord-tool"},
    {"eq", "equalizer"},             {"equalizer", "equalizer"},       {"compressor", "compressor"},
    {"dynamics", "compressor"},      {"expander", "compressor"},       {"transient-shaper", "compressor"},
    {"limiter", "limiter"},          {"gate", "gate"},                 {"de-esser", "de-esser"},
    {"reverb", "reverb"},            {"delay", "delay"},               {"distortion", "distortion"},
    {"filter", "filter"},            {"modulation", "modulation"},     {"chorus", "modulation"},
    {"flanger", "modulation"},       {"phaser", "modulation"},         {"tremolo", "modulation"},
    {"pitch shift", "pitch"},        {"pitch-shifter", "pitch"},       {"pitch-correction", "pitch"},
    {"frequency-shifter", "pitch"},  {"mastering", "mastering"},       {"multi-effects", "multi-effect"},
    {"glitch", "rhythm-effect"},     {"analyzer", "analyzer"},         {"meter", "meter"},
    {"tools", "utility"},            {"utility", "utility"},           {"restoration", "utility"},
}};

// Changes only the bytes A to Z, so multi-byte UTF-8 characters pass through whole and the result
// does not depend on the locale.
std::string lowerAscii (std::string_view text)
{
    std::string lower (text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return lower;
}

std::vector<std::string> subCategoryWords (const std::string& text)
{
    std::vector<std::string> words;
    juce::StringArray parts;
    // The empty last argument means that quote marks do not group text. Empty parts are dropped
    // below, so "Fx||EQ" gives the two words "Fx" and "EQ".
    parts.addTokens (juce::String::fromUTF8 (text.c_str()), "|", "");
    for (const auto& part : parts)
        if (part.trim().isNotEmpty())
            words.push_back (part.trim().toStdString());
    return words;
}

/** A plugin's words are given general first ("Fx|Reverb", "audio-effect reverb"): the
    last word that names a kind is the most specific. */
std::vector<std::string> specificFirst (std::vector<std::string> words)
{
    // Reversing is what lets declaredPluginKind stop at its first hit: "Fx|Dynamics|EQ" is tried
    // as EQ, Dynamics, Fx and gives "equalizer", not "compressor".
    return {words.rbegin(), words.rend()};
}

/** What a CLAP plugin declares itself: "instrument", "effect" (of audio or of notes), or
    "other" when its words name neither (a note detector, an analyzer that says only that).
    Without its words (a table from before they were kept) no instrument is taken for an effect. */
std::string clapRoleOf (const ClapDescriptor& descriptor)
{
    // The instrument flag wins over the words, so an instrument that also lists "audio-effect"
    // stays an instrument.
    if (descriptor.isInstrument)
        return "instrument";
    if (descriptor.features.empty())
        return "effect";
    for (const auto& feature : descriptor.features)
        if (const auto word = lowerAscii (feature); word == "audio-effect" || word == "note-effect")
            return "effect";
    return "other";
}

// Finds the descriptor for an entry's plugin id, or null. The pointer leads into the caller's
// vector, which must stay alive and unchanged while it is used.
const ClapDescriptor* descriptorOf (const std::vector<ClapDescriptor>& descriptors, const std::string& pluginId)
{
    const std::string prefix = "clap:";
    // Searching from position 0 backwards can match only at the very start, so this tests the
    // prefix: "clap:a.b" gives "a.b". An id without the prefix becomes empty and matches nothing,
    // even a descriptor whose own id is empty.
    const auto id = pluginId.rfind (prefix, 0) == 0 ? pluginId.substr (prefix.size()) : std::string();
    for (const auto& descriptor : descriptors)
        if (! id.empty() && descriptor.id == id)
            return &descriptor;
    return nullptr;
}
} // namespace

// The order of the words decides, not the order of the table: each word is compared whole with all
// the names before the next word is tried. A word such as "fx" that is not in the table is passed
// over.
std::string declaredPluginKind (const std::vector<std::string>& words)
{
    for (const auto& word : words)
    {
        const auto lower = lowerAscii (juce::String::fromUTF8 (word.c_str()).trim().toStdString());
        for (const auto& [name, kind] : kindWords)
            if (lower == name)
                return std::string (kind);
    }
    return {};
}

std::string tablesKnownNonInstrument (const juce::File& dataFolder, const std::string& format,
                                      const std::string& pluginId, const juce::File& pluginFile)
{
    // A default-constructed File stands for "none given"; without a folder or a plugin file there
    // is nothing to look up.
    if (dataFolder == juce::File() || pluginFile == juce::File())
        return {};
    // The plugin id plays no part for VST3, as the answer is kept per bundle. A bundle known as an
    // instrument and one not known at all both give the empty text.
    if (format == "vst3")
        return Vst3VendorReader::load (dataFolder).kindOf (pluginFile) == "effect" ? "effect" : "";
    if (format != "clap")
        return {};
    const ClapDescriptorReader reader (dataFolder.getChildFile ("clap_descriptors.tsv"));
    const auto descriptors = reader.descriptorsFor (pluginFile);
    if (descriptors.empty())
        return {};
    // A match by id settles the answer alone: an instrument gives empty even if the same file also
    // holds effects.
    if (const auto* descriptor = descriptorOf (descriptors, pluginId))
        return descriptor->isInstrument ? "" : clapRoleOf (*descriptor);
    // Any plugin of the file: an effect when one is, else what they are.
    std::string role;
    for (const auto& descriptor : descriptors)
    {
        // One instrument in the file is enough to give no answer, since without a matching id the
        // plugin meant could be that one.
        if (descriptor.isInstrument)
            return {};
        // The first role is taken, and after that only "effect" may replace it. Roles other,
        // effect, other thus end as "effect", whatever their order.
        if (role.empty() || clapRoleOf (descriptor) == "effect")
            role = clapRoleOf (descriptor);
    }
    return role;
}

// "Instrument" wins wherever it stands, so "Fx|Instrument" gives "instrument"; that is why "fx" is
// only noted until all words are seen. "Reverb" alone gives the empty text.
std::string vst3CategoryRole (const std::string& categories)
{
    bool effect = false;
    for (const auto& word : subCategoryWords (categories))
    {
        const auto lower = lowerAscii (word);
        if (lower == "instrument")
            return "instrument";
        effect = effect || lower == "fx";
    }
    return effect ? "effect" : std::string();
}

void fillDeclaredKindsFromTables (InstalledPluginList& list, const juce::File& dataFolder)
{
    // Both tables are opened once, before the loop, and serve all entries.
    const auto vendors = Vst3VendorReader::load (dataFolder);
    const ClapDescriptorReader descriptors (dataFolder.getChildFile ("clap_descriptors.tsv"));
    for (auto& entry : list.entries)
    {
        // An entry without an absolute path names no file on disk, and juce::File expects an
        // absolute path. Such entries keep their fields as they are.
        if (! juce::File::isAbsolutePath (entry.path))
            continue;
        const juce::File file (entry.path);
        if (entry.format == "vst3")
            entry.answerFailure = vendors.failureFor (file);
        else if (entry.format == "clap")
            entry.answerFailure = descriptors.failureFor (file);
        if (entry.format == "vst3")
        {
            const auto categories = vendors.categoriesOf (file);
            entry.declaredKind = declaredPluginKind (specificFirst (subCategoryWords (categories)));
            const auto kind = vendors.kindOf (file);
            // The sources are asked from the most to the least direct: instrumentKind (1
            // instrument, 2 effect, 0 untold), then the stored kind, then the sub-categories. With
            // instrumentKind 0, no stored kind and "Fx|Delay", the role becomes "effect" and
            // instrumentKind is then set to 2.
            entry.declaredRole = entry.instrumentKind == 1 ? "instrument"
                                 : entry.instrumentKind == 2 ? "effect"
                                 : kind == "instrument" || kind == "effect" ? kind
                                                                            : vst3CategoryRole (categories);
            // A bundle without a description of its classes is known by what the plugin said.
            if (entry.instrumentKind == 0 && ! entry.declaredRole.empty())
                entry.instrumentKind = entry.declaredRole == "instrument" ? 1 : 2;
        }
        else if (entry.format == "clap")
        {
            // This vector has to stay a named local, because the descriptor pointer below leads
            // into it.
            const auto described = descriptors.descriptorsFor (file);
            const auto* descriptor = descriptorOf (described, entry.pluginId);
            // A file of one plugin is that plugin, whatever id the entry has.
            if (descriptor == nullptr && described.size() == 1)
                descriptor = &described.front();
            // With several plugins in the file and no matching id it stays open which one the
            // entry means, so kind and role are left alone.
            if (descriptor != nullptr)
            {
                entry.declaredKind = declaredPluginKind (specificFirst (descriptor->features));
                entry.declaredRole = clapRoleOf (*descriptor);
            }
        }
    }
}

namespace
{
// An empty plugin id marks a CLAP entry that still stands for its whole file. Entries already
// split by fillClapEntriesFromTable carry an id and are not asked about again.
std::vector<juce::File> clapFilesToDescribe (const InstalledPluginList& list)
{
    std::vector<juce::File> files;
    for (const auto& entry : list.entries)
        if (entry.format == "clap" && entry.pluginId.empty() && juce::File::isAbsolutePath (entry.path))
            files.emplace_back (entry.path);
    return files;
}

std::vector<juce::File> vst3BundlesToAsk (const InstalledPluginList& list)
{
    // A bundle without its binary cannot be loaded: no child is asked about it.
    std::vector<juce::File> bundles;
    // Only bundles that left the kind at 0 are asked. Several entries can share a bundle, so it is
    // searched for in the result first and added once.
    for (const auto& entry : list.entries)
        if (entry.format == "vst3" && entry.instrumentKind == 0 && juce::File::isAbsolutePath (entry.path))
            if (const juce::File bundle (entry.path);
                std::find (bundles.begin(), bundles.end(), bundle) == bundles.end() && ! bundleStamp (bundle).empty())
                bundles.push_back (bundle);
    return bundles;
}
} // namespace

void describeInstalledClapFiles (const InstalledPluginList& list, const juce::File& dataFolder,
                                 const juce::File& jobProgram)
{
    const auto files = clapFilesToDescribe (list);
    // With no file to describe, or no folder to keep the answers in, no reader is made and no
    // child is started.
    if (files.empty() || dataFolder == juce::File())
        return;
    ClapDescriptorReader reader (dataFolder.getChildFile ("clap_descriptors.tsv"));
    reader.setJobProgram (jobProgram);
    reader.describeAndWait (files);
}

// Blocks the calling thread until both jobs have ended or the caller is asked to end. Either way
// the answers are left in the tables, not in the list, which is const here.
void learnInstalledPluginFacts (const InstalledPluginList& list, const juce::File& dataFolder,
                                const juce::File& jobProgram)
{
    if (dataFolder == juce::File())
        return;
    Vst3VendorReader vendors (dataFolder.getChildFile ("vst3_vendors.tsv"));
    // The job program has to be set before refresh, which starts the job that needs it.
    vendors.setJobProgram (jobProgram);
    ClapDescriptorReader descriptors (dataFolder.getChildFile ("clap_descriptors.tsv"));
    descriptors.setJobProgram (jobProgram);
    // Both formats at once: a hanging bundle and a hanging CLAP file cost their time side by side.
    vendors.refresh (vst3BundlesToAsk (list), {});
    descriptors.refresh (clapFilesToDescribe (list), {});
    // The waits are short and take turns, so that a request to end is noticed between them even
    // while a child hangs.
    while ((vendors.isJobRunning() || descriptors.isJobRunning()) && ! callerAskedToEnd())
    {
        vendors.waitForJob (25);
        descriptors.waitForJob (25);
    }
    // Reached on both ways out of the loop, so a job cut short by a request to end is stopped
    // before its reader is destroyed.
    vendors.stopJob();
    descriptors.stopJob();
}

// Builds a new vector, because one entry may become several, and keeps the order of the list. A
// second run changes nothing: split entries have an id beginning with "clap:" and are moved over
// as they are.
void fillClapEntriesFromTable (InstalledPluginList& list, const juce::File& dataFolder)
{
    const ClapDescriptorReader reader (dataFolder.getChildFile ("clap_descriptors.tsv"));
    std::vector<InstalledPlugin> entries;
    entries.reserve (list.entries.size());
    for (auto& entry : list.entries)
    {
        const auto described = entry.format == "clap" && entry.pluginId.empty() && juce::File::isAbsolutePath (entry.path)
                                   ? reader.descriptorsFor (juce::File (entry.path))
                                   : std::vector<ClapDescriptor>();
        if (described.empty())
        {
            // Entries of other formats, entries with an id and files the table does not know all
            // end up here.
            entries.push_back (std::move (entry));
            continue;
        }
        for (const auto& descriptor : described)
        {
            // A copy, not a move, as the next descriptor needs the entry again. A file of three
            // plugins gives three entries that share the path and differ in id, name, vendor and
            // kind.
            auto one = entry;
            one.pluginId = "clap:" + descriptor.id;
            one.name = descriptor.name;
            one.nameKey = pluginBundleName (descriptor.name);
            one.vendor = descriptor.vendor;
            one.instrumentKind = descriptor.isInstrument ? 1 : 2;
            entries.push_back (std::move (one));
        }
    }
    list.entries = std::move (entries);
    // The names and the number of entries have changed, so the index of similar names has to be
    // built again after the swap.
    list.indexSimilarNames();
}

InstalledPluginList scanAndDescribeInstalledPlugins (const std::vector<std::string>& folders,
                                                     const juce::File& dataFolder, const juce::File& jobProgram)
{
    auto list = scanInstalledPlugins (folders);
    // Bundles that do not describe themselves, and CLAP plugins, are known by what a child of
    // the program learns from them, from the first scan on.
    learnInstalledPluginFacts (list, dataFolder, jobProgram);
    // The fill steps need the tables that the line above has just brought up to date. Splitting
    // the CLAP entries comes before the kinds: an unsplit entry of a file with several plugins has
    // no id to choose a descriptor by and would get no kind.
    fillVst3IdsFromTable (list, dataFolder);
    fillClapEntriesFromTable (list, dataFolder);
    fillDeclaredKindsFromTables (list, dataFolder);
    return list;
}

std::map<std::string, std::string> installedNamesById (const juce::File& dataFolder)
{
    std::map<std::string, std::string> names;
    if (dataFolder == juce::File())
        return names;
    const ClapDescriptorReader descriptors (dataFolder.getChildFile ("clap_descriptors.tsv"));
    // A file may take several lines, one for each plugin, so the set makes sure that each path is
    // looked up once.
    std::set<std::string> clapFiles;
    // The path is the text before the first tab; a line without a tab is taken whole.
    for (const auto& line : descriptors.lines())
        clapFiles.insert (line.substr (0, line.find ('\t')));
    for (const auto& path : clapFiles)
        if (juce::File::isAbsolutePath (path))
            for (const auto& descriptor : descriptors.descriptorsFor (juce::File (path)))
                if (! descriptor.name.empty())
                    names.try_emplace ("clap:" + descriptor.id, descriptor.name);
    // try_emplace keeps the first name given to an id. The prefixes "clap:" and "vst3:" keep the
    // two formats from meeting under one key.
    const auto vendors = Vst3VendorReader::load (dataFolder);
    for (const auto& bundle : vendors.plugins())
        if (const auto classId = vendors.classIdOf (bundle); ! classId.empty())
            names.try_emplace ("vst3:" + classId, bundle.getFileNameWithoutExtension().toStdString());
    return names;
}

} // namespace sarnik
