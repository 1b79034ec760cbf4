/*
 * Reads facts about a VST3 bundle (vendor, audio module class, sub-categories, kind) and writes
 * them as answer lines for a job. The vendor and class lookups all go through loadVst3Factory,
 * whose one-entry cache lets the queries of one job share a single load. vst3PluginKind goes
 * another way: it asks JUCE's VST3 format, and may create an instance of the plugin. The functions
 * ending in Mode tie these together and return 0 once the answer is written, 1 otherwise.
 */
#include "PluginJobs/Vst3Queries.h"

#include "Core/Plugins/Vst3VendorReader.h"
#include "PluginJobs/JobFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <cstdio>
#include <dlfcn.h>

namespace sarnik
{
namespace
{
// A single entry, valid while factory is non-null. Both fields are set together at the end of a
// successful load.
struct FactoryCache
{
    juce::File path;
    Steinberg::IPluginFactory* factory = nullptr;
};

FactoryCache& factoryCache()
{
    static FactoryCache cache;
    return cache;
}

// The SDK's text fields have a fixed size, and a text that fills one has no terminator, so the
// scan also stops at size. A 64-byte field holding "Fx" and zeros gives 2 characters; a completely
// filled one gives 64.
std::string fixedText (const char* field, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && field[length] != '\0')
        ++length;
    return std::string (field, length);
}

// A TUID parameter is really a pointer, so the number of bytes to copy comes from the array and
// not from sizeof (cid).
std::array<std::uint8_t, 16> cidBytes (const Steinberg::TUID cid)
{
    std::array<std::uint8_t, 16> bytes {};
    std::memcpy (bytes.data(), cid, bytes.size());
    return bytes;
}

// Passed to queryInterface to ask for IPluginFactory2, whose class records carry the
// sub-categories that PClassInfo lacks.
const Steinberg::TUID factory2Iid = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr const char* audioModuleClass = "Audio Module Class";

using ModuleEntryFunction = bool (*) (void*);
using GetFactoryFunction = Steinberg::IPluginFactory* (*) ();
} // namespace

// Goes from bundle binary to dlopen, ModuleEntry and GetPluginFactory, and writes the cache after
// all of them succeed. A failed load therefore leaves the earlier entry in place, and asking again
// for the failing path repeats the steps. whyNot is written on failure only.
Steinberg::IPluginFactory* loadVst3Factory (const juce::File& plugin, juce::String* whyNot)
{
    auto& cache = factoryCache();
    if (cache.factory != nullptr && cache.path.getFullPathName().equalsIgnoreCase (plugin.getFullPathName()))
        return cache.factory;
    // Each cause its own words, kept in English in the table and translated where shown.
    const auto refused = [whyNot] (const char* reason) -> Steinberg::IPluginFactory* {
        if (whyNot != nullptr)
            *whyNot = reason;
        return nullptr;
    };
    const auto binary = vst3BundleBinary (plugin);
    if (!binary.existsAsFile())
        return refused (NEEDS_TRANS ("the bundle holds no module for this system"));
    // Never closed: the module and its factory stay until the process ends.
    void* library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's undefined symbols at once, so a missing one shows up here as
    // null and not as a crash in a later call.
    if (library == nullptr)
        return refused (NEEDS_TRANS ("the file could not be loaded as a library"));
    // ModuleEntry has to run before the factory is asked for, and receives the dlopen handle. A
    // module that doesn't export it is accepted and goes straight on to GetPluginFactory.
    if (auto entry = reinterpret_cast<ModuleEntryFunction> (dlsym (library, "ModuleEntry")))
        if (!entry (library))
            return refused (NEEDS_TRANS ("the plugin's entry refused to start"));
    auto getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (library, "GetPluginFactory"));
    if (getFactory == nullptr)
        return refused (NEEDS_TRANS ("the file has no GetPluginFactory"));
    auto* factory = getFactory();
    if (factory == nullptr)
        return refused (NEEDS_TRANS ("the plugin offers no plugin factory"));
    // Loading a second bundle replaces this entry while the first module stays loaded, so factory
    // pointers handed out earlier remain usable.
    cache.path = plugin;
    cache.factory = factory;
    return factory;
}

// Writes two digits a byte, high half first (0xA7 becomes "A7"), so 16 bytes give exactly 32
// characters.
std::string vst3ClassIdText (const std::array<std::uint8_t, 16>& cid)
{
#if JUCE_WINDOWS
    // A GUID starts with one 32-bit and two 16-bit numbers stored low byte first, so those groups
    // are reversed: bytes 00 01 02 03 04 05 06 07 read as 0302010005040706. The last eight bytes
    // keep their order.
    static constexpr std::array<int, 16> order {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
#else
    static constexpr std::array<int, 16> order {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
#endif
    static constexpr const char* digits = "0123456789ABCDEF";
    std::string text;
    text.reserve (32);
    for (const int index : order)
    {
        const auto byte = cid[static_cast<std::size_t> (index)];
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// Walks the classes in factory order, keeps the first audio module class and lets the first
// instrument replace it. With "Fx" followed by "Instrument|Synth" the second is chosen. Without a
// factory the choice comes back empty.
Vst3ClassChoice vst3ChosenClass (const juce::File& plugin)
{
    Vst3ClassChoice chosen;
    auto* factory = loadVst3Factory (plugin);
    if (factory == nullptr)
        return chosen;
    Steinberg::IPluginFactory2* factory2 = nullptr;
    // An older factory may lack this interface. Null then stands for that, both when reading the
    // sub-categories and at the release below.
    if (factory->queryInterface (factory2Iid, reinterpret_cast<void**> (&factory2)) != Steinberg::kResultOk)
        factory2 = nullptr;
    const auto count = factory->countClasses();
    for (Steinberg::int32 i = 0; i < count; ++i)
    {
        Steinberg::PClassInfo info {};
        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk)
            continue;
        // Factories also list classes of other categories, such as edit controllers, which are no
        // plugin to choose.
        if (fixedText (info.category, sizeof (info.category)) != audioModuleClass)
            continue;
        Vst3ClassChoice candidate;
        candidate.classId = vst3ClassIdText (cidBytes (info.cid));
        candidate.name = fixedText (info.name, sizeof (info.name));
        std::memcpy (candidate.cid.data(), info.cid, candidate.cid.size());
        // If the extended record can't be had, the sub-categories stay empty, and the class can be
        // chosen only by being the first.
        Steinberg::PClassInfo2 info2 {};
        if (factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == Steinberg::kResultOk)
            candidate.subCategories = fixedText (info2.subCategories, sizeof (info2.subCategories));
        // An empty id means nothing is chosen yet, because a candidate's id has 32 characters.
        const bool first = chosen.classId.empty();
        juce::StringArray parts;
        // Splitting first makes "Instrument" match as a whole sub-category, with its case:
        // "Instrument|Synth" counts, "Instruments" doesn't.
        parts.addTokens (juce::String (candidate.subCategories), "|", "");
        const bool instrument = parts.contains ("Instrument", false);
        if (first || instrument)
            chosen = candidate;
        if (instrument)
            break;
    }
    // Gives back the reference that queryInterface added. The cached factory itself isn't
    // released, as later calls reuse it.
    if (factory2 != nullptr)
        factory2->release();
    return chosen;
}

std::string vst3ClassId (const juce::File& plugin)
{
    return vst3ChosenClass (plugin).classId;
}

// Needs no loaded module: everything comes from the choice, apart from the path and modification
// time of the bundle.
juce::PluginDescription vst3DescriptionOf (const juce::File& plugin, const Vst3ClassChoice& chosen)
{
    // The framework finds the class again by its name and the hashes of its id, as its
    // own listing makes them: over the id's bytes as signed characters, and over its
    // four 32-bit words read high byte first.
    std::uint32_t bytesHash = 0;
    // The casts sign-extend the byte, and unsigned arithmetic wraps where signed overflow would be
    // undefined. Bytes FF 02 give 0xFFFFFFFF, then 0xFFFFFFE3 (-1 * 31 + 2 = -29).
    for (const auto byte : chosen.cid)
        bytesHash = bytesHash * 31u + (std::uint32_t) (std::int32_t) (std::int8_t) byte;
    std::uint32_t wordsHash = 0;
    for (std::size_t word = 0; word < 4; ++word)
    {
        // Shifting builds the word independently of the machine's byte order: 12 34 56 78 becomes
        // 0x12345678.
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | chosen.cid[word * 4 + i];
        wordsHash = wordsHash * 31u + value;
    }
    juce::PluginDescription description;
    description.name = juce::String::fromUTF8 (chosen.name.c_str()).trim();
    description.descriptiveName = description.name;
    description.pluginFormatName = "VST3";
    description.category = juce::String::fromUTF8 (chosen.subCategories.c_str()).trim();
    // Looser than the test in vst3ChosenClass: "Instrument" may stand anywhere in the text and in
    // any case.
    description.isInstrument = description.category.containsIgnoreCase ("Instrument");
    description.fileOrIdentifier = plugin.getFullPathName();
    description.lastFileModTime = plugin.getLastModificationTime();
    description.deprecatedUid = (int) bytesHash;
    description.uniqueId = (int) wordsHash;
    return description;
}

// Empty stands for a failed load, a refused query and a blank vendor alike. writeVst3VendorMode
// loads the factory itself first to tell a failed load apart.
std::string vst3FactoryVendor (const juce::File& plugin)
{
    auto* factory = loadVst3Factory (plugin);
    if (factory == nullptr)
        return {};
    Steinberg::PFactoryInfo info {};
    if (factory->getFactoryInfo (&info) != Steinberg::kResultOk)
        return {};
    return fixedText (info.vendor, sizeof (info.vendor));
}

bool isVst3ClassIdText (const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of ("0123456789abcdefABCDEF") == std::string::npos;
}

// Judges the types JUCE finds in the bundle: an instrument with audio output settles it at once,
// instruments without any output give "midi", and no instrument gives "effect".
std::string vst3PluginKind (const juce::File& plugin)
{
    // The first call creates the message manager and makes this thread the message thread, which
    // JUCE's plugin hosting relies on.
    juce::MessageManager::getInstance();
    if (!plugin.exists() || plugin.getFileExtension() != ".vst3")
        return {};
    juce::AudioPluginFormatManager manager;
    // The manager takes ownership of the format, so the pointer looked up below must not outlive
    // it.
    manager.addFormat (new juce::VST3PluginFormat());
    juce::AudioPluginFormat* format = nullptr;
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == "VST3")
            format = manager.getFormat (i);
    if (format == nullptr)
        return {};
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, plugin.getFullPathName());
    if (types.isEmpty())
        return {};
    bool silentInstrument = false;
    for (const auto* type : types)
    {
        if (!type->isInstrument)
            continue;
        if (type->numOutputChannels > 0)
            return "instrument";
        // The description shows no output channels, so the output buses of a real instance decide.
        // One that can't be created counts as silent, and the loop goes on because a later type
        // may still have outputs.
        juce::String error;
        auto instance = manager.createPluginInstance (*type, 44100.0, 512, error);
        if (instance != nullptr && instance->getBusCount (false) > 0)
            return "instrument";
        silentInstrument = true;
    }
    return silentInstrument ? "midi" : "effect";
}

// The check also catches the empty id of a failed load, so no answer is written in that case.
int writeVst3ClassIdMode (const juce::File& plugin, const juce::File& answer)
{
    const auto id = vst3ClassId (plugin);
    if (!isVst3ClassIdText (id))
        return 1;
    return writeAnswerLines (answer, {juce::String (id).toUpperCase()}) ? 0 : 1;
}

int writeVst3KindMode (const juce::File& plugin, const juce::File& answer)
{
    const auto kind = vst3PluginKind (plugin);
    if (kind.empty())
        return 1;
    return writeAnswerLines (answer, {"KIND:" + juce::String (kind)}) ? 0 : 1;
}

int writeVst3VendorMode (const juce::File& plugin, const juce::File& answer)
{
    // Loading here first is what yields the reason. On success the vendor and class queries below
    // are served from the cache.
    juce::String whyNot;
    if (loadVst3Factory (plugin, &whyNot) == nullptr)
    {
        // Said on the job's own output; the parent keeps it as the reason.
        std::fprintf (stderr, "\n%s%s\n", vst3AnswerReasonPrefix, whyNot.toRawUTF8());
        return 1;
    }
    juce::StringArray lines;
    const auto vendor = vst3FactoryVendor (plugin);
    if (!vendor.empty())
        lines.add ("VENDOR:" + answerField (juce::String::fromUTF8 (vendor.c_str())));
    const auto chosen = vst3ChosenClass (plugin);
    if (isVst3ClassIdText (chosen.classId))
        lines.add ("CLASSID:" + juce::String (chosen.classId).toUpperCase());
    // Tested before categories and kind are added, so those two can't make an answer by
    // themselves.
    if (lines.isEmpty())
    {
        // The leading newline puts the reason on its own line even if the plugin has left an
        // unfinished one on this stream.
        std::fprintf (stderr, "\n%s%s\n", vst3AnswerReasonPrefix,
                      NEEDS_TRANS ("the plugin factory names neither a maker nor an audio module class"));
        return 1;
    }
    // What the plugin says it is (for example "Fx|Reverb"), for the plugin types.
    if (!chosen.subCategories.empty())
        lines.add ("CATEGORIES:" + answerField (juce::String::fromUTF8 (chosen.subCategories.c_str())));
    // Its kind in the same answer: one child per bundle learns all, and one that hangs costs its time once.
    if (const auto kind = vst3PluginKind (plugin); !kind.empty())
        lines.add ("KIND:" + juce::String (kind));
    return writeAnswerLines (answer, lines) ? 0 : 1;
}
} // namespace sarnik
