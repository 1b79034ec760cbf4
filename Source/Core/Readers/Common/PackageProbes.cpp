// Project packages: what counts as one, which file inside carries the project,
// and the time and size that decide whether the project is read again.

#include "Core/Readers/Common/PackageProbes.h"

#include "Core/Formats/BinaryPlist.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Formats/JsonReader.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/SidecarFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace sarnik
{
namespace
{
// The top-level dictionary of a binary property list, as far as the package
// probe needs it: text and integer values by key, over the object walk that
// PlistWriter takes for whole lists; the probe only asks for two keys of the
// info plist.
struct PlistValue
{
    // A value that is neither text nor integer keeps these defaults, so it looks like an empty
    // text.
    std::string text;
    std::int64_t integer = 0;
    bool isInteger = false;
};

struct PlistDictionary
{
    std::map<std::string, PlistValue> entries;
    // A notice means the list was not read but the probe may go on without its keys; an error ends
    // the probe.
    juce::String notice;
    juce::String error;
};

class BinaryPlist
{
public:
    BinaryPlist (const std::uint8_t* bytes, std::size_t size) : data (bytes), length (size) {}

    // Checks the header, opens the object walk, then reads the key and value pairs of the top
    // object. The walk has to be open before valueAt runs, because valueAt uses it without a
    // check.
    PlistDictionary topDictionary()
    {
        PlistDictionary result;
        if (startsWith ("<?xml") || startsWith ("<plist"))
        {
            result.notice = "XML-Plist nicht gelesen";
            return result;
        }
        // The smallest list has an 8-byte header and a 32-byte trailer, 40 bytes in all. The
        // prefix leaves the last version digit open.
        if (length < 8 + 32 || ! startsWith ("bplist0"))
        {
            result.error = "property list: no binary property list header";
            return result;
        }
        walk = BinaryPlistObjects::open (data, length);
        if (! walk)
        {
            result.error = "property list: trailer out of range";
            return result;
        }

        // The upper four bits of an object's first byte give its kind; 0xD is a dictionary.
        const auto topOffset = walk->objectOffset (walk->topObject());
        if (! topOffset || (walk->byteAt (*topOffset) >> 4) != 0xD)
        {
            result.error = "property list: top object is not a dictionary";
            return result;
        }

        // Each entry takes two references, one for the key and one for the value, and all must lie
        // before the offset table. With 3 entries and 2-byte references that is 3 * 4 = 12 bytes.
        const auto count = walk->countAt (*topOffset);
        if (! count || ! walk->fitsBeforeTable (count->start, count->count, 2 * walk->referenceWidth()))
        {
            result.error = "property list: dictionary is cut off";
            return result;
        }

        for (std::uint64_t i = 0; i < count->count; ++i)
        {
            // All key references come first, then all value references: of 3 entries, entry 1 has
            // its key at reference 1 and its value at 3 + 1 = 4. An entry that cannot be read is
            // skipped and the rest still count.
            const auto key = valueAt (walk->reference (count->start, i));
            if (! key || key->isInteger)
                continue;
            const auto value = valueAt (walk->reference (count->start, count->count + i));
            // emplace keeps the first value when a key occurs twice.
            if (value)
                result.entries.emplace (key->text, *value);
        }
        return result;
    }

private:
    bool startsWith (const char* prefix) const
    {
        const auto n = std::strlen (prefix);
        return length >= n && std::memcmp (data, prefix, n) == 0;
    }

    // Returns nothing when the object's offset, size or count does not hold up, and an empty value
    // for a kind the probe does not read. Containers are not descended, so a list that refers to
    // itself cannot cause a loop.
    std::optional<PlistValue> valueAt (std::uint64_t index) const
    {
        const auto offset = walk->objectOffset (index);
        if (! offset)
            return std::nullopt;

        const auto marker = walk->byteAt (*offset);
        PlistValue value;
        switch (marker >> 4)
        {
            case 0x1:
            {
                // The lower four bits are the exponent of the width: marker 0x12 means 1 << 2 = 4
                // bytes. Above 3 the number would be wider than the 64 bits that hold it.
                if ((marker & 0x0F) > 3)
                    return std::nullopt;
                const auto width = (std::size_t) 1 << (marker & 0x0F);
                if (! walk->fitsBeforeTable (*offset + 1, 1, width))
                    return std::nullopt;
                const auto raw = walk->bigEndian (*offset + 1, width);
                // Only the eight-byte form is signed; the shorter ones fit as they are.
                value.integer = (std::int64_t) raw;
                value.isInteger = true;
                value.text = std::to_string (value.integer);
                return value;
            }
            case 0x5:
            {
                // For this kind the count is in bytes, taken over as they are.
                const auto count = walk->countAt (*offset);
                if (! count || ! walk->fitsBeforeTable (count->start, count->count, 1))
                    return std::nullopt;
                value.text.assign ((const char*) data + count->start, (std::size_t) count->count);
                return value;
            }
            case 0x6:
            {
                // Here the count is in 16-bit units, so the range check and the offsets use two
                // bytes for each.
                const auto count = walk->countAt (*offset);
                if (! count || ! walk->fitsBeforeTable (count->start, count->count, 2))
                    return std::nullopt;
                std::vector<juce::juce_wchar> characters;
                for (std::uint64_t i = 0; i < count->count; ++i)
                    characters.push_back ((juce::juce_wchar) walk->bigEndian (count->start + 2 * i, 2));
                juce::String text;
                for (std::size_t i = 0; i < characters.size(); ++i)
                {
                    auto c = characters[i];
                    // Joins a surrogate pair into one character: 0xD83C and 0xDFB5 give 0x10000 +
                    // 0xF000 + 0x3B5 = 0x1F3B5. The ++i steps over the second half; a half without
                    // its partner is passed on unchanged.
                    if (c >= 0xD800 && c < 0xDC00 && i + 1 < characters.size() && characters[i + 1] >= 0xDC00
                        && characters[i + 1] < 0xE000)
                        c = 0x10000 + ((c - 0xD800) << 10) + (characters[++i] - 0xDC00);
                    text += juce::String::charToString (c);
                }
                value.text = text.toStdString();
                return value;
            }
            default:
                // Other kinds carry nothing the probe reads.
                return value;
        }
    }

    // Not owned: the buffer must outlive this object, and valueAt reads text straight from it.
    const std::uint8_t* data;
    std::size_t length;
    std::optional<BinaryPlistObjects> walk;
};

std::int64_t modifiedMillis (const juce::File& file)
{
    // To the millisecond, as the import stores it, so a file is compared with itself.
    return platform::modificationTimeMs (file);
}

/** Adds a companion file to the facts: the later time, the summed size. */
void addCompanion (ProjectFileFacts& facts, const juce::File& companion)
{
    // A missing companion leaves the facts as they are.
    if (! companion.existsAsFile())
        return;
    facts.modifiedMs = std::max (facts.modifiedMs, modifiedMillis (companion));
    facts.sizeBytes += companion.getSize();
}

ProjectFileFacts failedFacts (const juce::String& problem)
{
    ProjectFileFacts facts;
    facts.problem = problem;
    return facts;
}

/** Splits LastSavedFrom at the first word that begins with a digit. */
void applyLastSavedFrom (LogicPackageInfo& info, const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Only a digit at the start of a word splits the text: "Name 1.2 (34)" gives "Name" and
        // "1.2 (34)", while "Name2" has no split. Without one, the caller's default name and empty
        // version remain.
        if ((i == 0 || text[i - 1] == ' ') && text[i] >= '0' && text[i] <= '9')
        {
            auto name = text.substr (0, i);
            while (! name.empty() && name.back() == ' ')
                name.pop_back();
            info.appName = name;
            info.version = text.substr (i);
            return;
        }
    }
}

const juce::String unclearAlternative = "unclear which alternative is active";
} // namespace

bool hasPackageExtension (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();
    return extension == ".logicx" || extension == ".band" || extension == ".luna";
}

bool isProjectPackage (const juce::File& file)
{
    // The name first: most files asked about are no package, and need no look at the disk.
    return hasPackageExtension (file) && file.isDirectory();
}

LogicPackageInfo probeLogicPackage (const juce::File& package)
{
    LogicPackageInfo info;
    info.infoPlist = package.getChildFile ("Resources/ProjectInformation.plist");
    info.appName = package.getFileExtension().equalsIgnoreCase (".band") ? "GarageBand" : "Logic Pro";

    // Stays empty without an info plist, with an XML one, or when the key is absent; the
    // alternatives are then searched instead.
    std::optional<PlistValue> activeVariant;
    if (info.infoPlist.existsAsFile())
    {
        // Something under the plist's name that is no regular file (a FIFO would
        // block the read) is as unreadable as a file that cannot be opened.
        juce::MemoryBlock bytes;
        if (readWholeFile (info.infoPlist, bytes).failure != WholeFileFailure::none)
        {
            info.problem = "ProjectInformation.plist not readable";
            return info;
        }
        const auto dictionary
            = BinaryPlist ((const std::uint8_t*) bytes.getData(), bytes.getSize()).topDictionary();
        if (dictionary.error.isNotEmpty())
        {
            info.problem = dictionary.error;
            return info;
        }
        // An XML list is no failure: its dictionary is empty, so the choice falls to the search
        // below.
        info.infoNotRead = dictionary.notice.isNotEmpty();
        if (const auto saved = dictionary.entries.find ("LastSavedFrom"); saved != dictionary.entries.end())
            applyLastSavedFrom (info, saved->second.text);
        if (const auto variant = dictionary.entries.find ("ActiveVariant"); variant != dictionary.entries.end())
            activeVariant = variant->second;
    }

    const auto alternatives = package.getChildFile ("Alternatives");
    if (! activeVariant)
    {
        for (const auto& folder : alternatives.findChildFiles (juce::File::findDirectories, false, "*"))
        {
            const auto candidate = folder.getChildFile ("ProjectData");
            if (! candidate.existsAsFile())
                continue;
            // A second alternative with data makes the choice ambiguous. projectData still holds
            // the first one then, so callers must look at problem before using it.
            if (info.projectData != juce::File())
            {
                info.problem = unclearAlternative;
                return info;
            }
            info.projectData = candidate;
        }
    }
    else
    {
        // Alternative folders have three-digit names, which limits the number to 0 to 999; 1
        // becomes "001".
        if (! activeVariant->isInteger || activeVariant->integer < 0 || activeVariant->integer > 999)
        {
            info.problem = unclearAlternative;
            return info;
        }
        info.projectData = alternatives.getChildFile (juce::String (activeVariant->integer).paddedLeft ('0', 3))
                               .getChildFile ("ProjectData");
    }

    const auto legacy = package.getChildFile ("projectData");
    // The old layout counts only when there is no Alternatives folder at all. If that folder
    // exists but the chosen data file does not, the package is reported as lacking its data
    // instead of falling back to an older file.
    if (! info.projectData.existsAsFile() && ! alternatives.exists() && legacy.existsAsFile())
    {
        info.projectData = legacy;
        info.legacyLayout = true;
    }

    if (! info.projectData.existsAsFile())
        info.problem = "ProjectData is missing";
    return info;
}

LunaPackageInfo probeLunaPackage (const juce::File& package)
{
    LunaPackageInfo info;
    const auto databases = package.findChildFiles (juce::File::findFiles, false, "*.db");

    std::optional<juce::File> match;
    for (const auto& database : databases)
    {
        // The description shares the database's name: "x.db" goes with "x.json". If it is missing,
        // malformed or names another uid, the database is merely passed over here and can still be
        // taken as the only one.
        const auto description = database.withFileExtension (".json");
        juce::MemoryBlock bytes;
        if (readWholeFile (description, bytes).failure != WholeFileFailure::none)
            continue;
        const auto parsed = parseJson ((const char*) bytes.getData(), bytes.getSize());
        if (! parsed.value)
            continue;
        const auto* uid = parsed.value->member ("uid");
        // The uid may be written as a string or a number; either way its text is compared with the
        // file name.
        if (uid == nullptr || (uid->kind() != JsonValue::kindString && uid->kind() != JsonValue::kindNumber))
            continue;
        if (uid->text() != database.getFileNameWithoutExtension().toStdString())
            continue;
        // The match is kept apart from info until the loop ends, so an ambiguous package returns
        // no database.
        if (match)
        {
            info.problem = "LUNA package has multiple matching databases";
            return info;
        }
        match = database;
    }

    if (match)
    {
        info.database = *match;
        return info;
    }

    // Reached only when no description matched; onlyDatabase tells the caller that the choice
    // rests on the count alone.
    if (databases.size() == 1)
    {
        info.database = databases.getFirst();
        info.onlyDatabase = true;
    }
    else
    {
        info.problem = databases.isEmpty() ? "LUNA database is missing" : "LUNA database is ambiguous";
    }
    return info;
}

ProjectFileFacts probeProjectPackage (const juce::File& file, const platform::FileFacts* listed)
{
    // Facts handed over in listed describe a plain file, so the package checks are skipped when
    // they are present.
    if (listed == nullptr && file.getFileExtension().equalsIgnoreCase (".luna") && file.isDirectory())
    {
        const auto luna = probeLunaPackage (file);
        if (luna.problem.isNotEmpty())
            return failedFacts (luna.problem);
        ProjectFileFacts facts;
        facts.modifiedMs = modifiedMillis (luna.database);
        facts.sizeBytes = luna.database.getSize();
        // The suffix follows the whole name, as in "x.db-wal". A database of 500 bytes from time
        // 1000 with a log of 20 bytes from time 1500 gives time 1500 and size 520, so a change in
        // the log alone shows.
        addCompanion (facts, juce::File (luna.database.getFullPathName() + "-wal"));
        return facts;
    }

    if (listed != nullptr || ! isProjectPackage (file))
    {
        ProjectFileFacts facts;
        facts.modifiedMs = listed != nullptr ? listed->modifiedMs : modifiedMillis (file);
        facts.sizeBytes = listed != nullptr ? listed->sizeBytes : file.getSize();
        // A Sidplayer song is stored with the .str file its import read beside it.
        if (file.hasFileExtension ("mus"))
            if (const auto sidecar = findStrSidecar (file); sidecar.found && openRegularFile (sidecar.file) != nullptr)
                addCompanion (facts, sidecar.file);
        return facts;
    }

    // Only Logic Pro and GarageBand packages get here, since a LUNA folder has returned above.
    const auto logic = probeLogicPackage (file);
    if (logic.problem.isNotEmpty())
        return failedFacts (logic.problem);
    ProjectFileFacts facts;
    facts.modifiedMs = modifiedMillis (logic.projectData);
    facts.sizeBytes = logic.projectData.getSize();
    // The info plist counts too, because it can name another active alternative while the data
    // files stay the same.
    addCompanion (facts, logic.infoPlist);
    return facts;
}

} // namespace sarnik
