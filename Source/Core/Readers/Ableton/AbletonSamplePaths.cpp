// Sample path resolution of Live sets (see the header).

#include "Core/Readers/Ableton/AbletonSamplePaths.h"

#include "Core/Readers/Common/ListedFolder.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace sarnik
{

namespace
{
// Cuts at each slash and keeps empty parts: "/a//b" gives "", "a", "", "b", and an empty path
// gives one empty part. The parts are views into path, so its text must outlive them.
std::vector<std::string_view> splitSlash (std::string_view path)
{
    std::vector<std::string_view> parts;

    for (std::size_t start = 0;;)
    {
        const auto slash = path.find ('/', start);
        parts.push_back (path.substr (start, slash == std::string_view::npos ? std::string_view::npos : slash - start));

        if (slash == std::string_view::npos)
            return parts;

        start = slash + 1;
    }
}

// Empty text counts as no number, so callers need no separate check for it; signs and spaces fail
// as well.
bool isDigits (std::string_view text)
{
    if (text.empty())
        return false;

    for (const auto c : text)
        if (c < '0' || c > '9')
            return false;

    return true;
}

// Folds only A to Z byte by byte, so the bytes of non-ASCII UTF-8 characters pass unchanged and
// the locale plays no part.
std::string lowered (std::string_view text)
{
    std::string out (text);

    for (auto& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');

    return out;
}

std::string_view fileNameOf (std::string_view path)
{
    const auto slash = path.rfind ('/');
    return slash == std::string_view::npos ? path : path.substr (slash + 1);
}

// Splits a name at its last "." into base and extension (with the dot).
bool splitExtension (std::string_view name, std::string_view& base, std::string_view& extension)
{
    // The last dot counts: "Kick.v2.wav" splits into "Kick.v2" and ".wav". Without a dot the two
    // outputs stay untouched, so the return value must be tested before they are used.
    const auto dot = name.rfind ('.');

    if (dot == std::string_view::npos)
        return false;

    base = name.substr (0, dot);
    extension = name.substr (dot);
    return true;
}

/** The files of the folder's listing, then those the set's own search added
    (in that list order): the listing's lookup is the folder's, shared by its
    sets; the added files are a set's own few. */
class KnownFiles
{
public:
    KnownFiles (const KnownFileIndex& listedFiles, const KnownFileIndex& addedFiles)
        : listed (listedFiles), added (addedFiles)
    {
    }

    /** The first file under exactly this path, or null. */
    const KnownFile* first (std::string_view path) const
    {
        // A listed file wins over an added one with the same path.
        const auto* file = listed.first (path);
        return file != nullptr ? file : added.first (path);
    }

    /** The files whose size written in decimal is exactly the text, in list order. */
    std::vector<const KnownFile*> withSizeText (const std::string& sizeText) const
    {
        std::vector<const KnownFile*> found;
        // Only a text without leading zeros (or "0" itself) is ever some size's decimal form.
        if (!isDigits (sizeText) || (sizeText.size() > 1 && sizeText.front() == '0'))
            return found;
        std::int64_t size = 0;
        const auto* end = sizeText.data() + sizeText.size();
        const auto [stop, error] = std::from_chars (sizeText.data(), end, size);
        // The text is all digits here, so a failure means a number beyond 64 bits, such as twenty
        // nines; no file can have that size.
        if (error != std::errc() || stop != end)
            return found;
        for (const auto* index : {&listed, &added})
        {
            const auto& files = index->withSize (size);
            found.insert (found.end(), files.begin(), files.end());
        }
        return found;
    }

private:
    // Only references are held, so both indexes must outlive this object.
    const KnownFileIndex& listed;
    const KnownFileIndex& added;
};

// Confirms a path by its size. Only the first file under the path is looked at, and a different
// size rejects the candidate. A missing size or "0" confirms nothing, so such references never
// match here.
const KnownFile* findKnownFileWithSize (std::string_view candidate, const std::string& expectedSize,
                                        const KnownFiles& knownFiles)
{
    if (candidate.empty() || expectedSize.empty() || expectedSize == "0")
        return nullptr;

    if (const auto* file = knownFiles.first (candidate))
        return std::to_string (file->size) == expectedSize ? file : nullptr;

    return nullptr;
}

// Looks for files in the project that carry the wanted name plus "-" and digits, with the same
// extension and size. Without an expected size nothing is proposed, since the name alone is too
// weak a sign.
std::vector<const KnownFile*> findNumberedNameCandidates (const PendingAudioClip& reference,
                                                          const std::string& expectedSize,
                                                          const KnownFiles& knownFiles)
{
    std::vector<const KnownFile*> found;

    if (expectedSize.empty() || !reference.relativerPfad)
        return found;

    std::string_view base, extension;

    if (!splitExtension (fileNameOf (*reference.relativerPfad), base, extension))
        return found;

    // The closing slash keeps a root "/m/Set" from also admitting files under "/m/Set 2". An empty
    // root gives an empty prefix, which every path starts with.
    const auto prefix = reference.projektwurzel.empty() ? std::string() : reference.projektwurzel + "/";
    const auto wantedExtension = lowered (extension);

    for (const auto* file : knownFiles.withSizeText (expectedSize))
    {
        if (!std::string_view (file->path).starts_with (prefix) || lowered (file->path).ends_with (".asd"))
            continue;

        std::string_view ownBase, ownExtension;

        if (!splitExtension (fileNameOf (file->path), ownBase, ownExtension) ||
            lowered (ownExtension) != wantedExtension)
            continue;

        // For the base "Kick" the file "Kick-12.wav" passes: its base is at least two characters
        // longer, has "-" at index 4, and "12" is all digits. "Kick-a.wav" fails the digit test,
        // and "Kick-.wav" is too short. The length test comes first, so the index stays in range.
        if (ownBase.size() >= base.size() + 2 && ownBase.starts_with (base) && ownBase[base.size()] == '-' &&
            isDigits (ownBase.substr (base.size() + 1)))
            found.push_back (file);
    }

    return found;
}

// Tries the strongest evidence first and stops at the first hit: the expected path in the project,
// then the stored full paths confirmed by size, then numbered names. The last step can only
// propose a file, and only when exactly one fits.
SampleResolution resolveOne (const PendingAudioClip& reference, const KnownFiles& knownFiles,
                             const AbletonLibraryFolders& libraries)
{
    SampleResolution result;
    result.storedPath = reference.originalPfad;

    const auto expected = expectedRelativePath (reference);

    // Here the path alone is enough: the size is not compared, so a sample changed in place is
    // still found.
    if (!expected.empty() && knownFiles.first (expected) != nullptr)
    {
        result.state = "zu_pruefen";
        result.path = expected;
        result.evidence = "erwarteter relativer Pfad";
        return result;
    }

    const auto size = expectedSampleSize (reference);
    // The order is the priority. Absent paths become empty texts, which findKnownFileWithSize
    // turns down, and the second member is the start of the evidence text that the size completes.
    const std::pair<std::string, const char*> direct[] = {
        {reference.originalPfad.value_or (""), "gespeicherter voller Pfad, Groesse "},
        {reference.dataPfad.value_or (""), "gespeicherter Windows-Pfad aus Data, Groesse "},
        {abletonLibraryPath (reference, libraries), "Ableton-Bibliothek, Groesse "},
        {reference.suchhinweisPfad.value_or (""), "Live-10-Pfadhinweis, Groesse "},
    };

    for (const auto& [candidate, evidence] : direct)
        if (const auto* file = findKnownFileWithSize (candidate, size, knownFiles))
        {
            result.state = "zu_pruefen";
            result.path = file->path;
            result.evidence = evidence + std::to_string (file->size);
            return result;
        }

    if (!expected.empty())
    {
        // Without an expected size the list is empty, so the reference ends as "nicht_gefunden".
        const auto candidates = findNumberedNameCandidates (reference, size, knownFiles);

        if (candidates.size() == 1)
        {
            result.state = "kandidat";
            result.path = candidates.front()->path;
            result.evidence = "Name mit -Ziffern und Groesse " + std::to_string (candidates.front()->size);
        }
        else if (candidates.empty())
        {
            result.state = "nicht_gefunden";
            result.evidence = "erwarteter Pfad und Kandidat fehlen";
        }
        else
        {
            result.state = "mehrdeutig";
            result.evidence = std::to_string (candidates.size()) + " Kandidaten mit Name und Groesse";
        }

        return result;
    }

    // Reached only without an expected path: the relative path is missing, absolute, counted from
    // a library, or climbs with a type other than "1".
    result.state = "nicht_zugaenglich";
    result.evidence = isLibraryRelative (reference) ? "relativer Pfad zaehlt ab einer Ableton-Bibliothek (Typ " +
                                                          *reference.relativerPfadtyp + ")"
                                                    : std::string ("kein relativer Pfad innerhalb der Projektwurzel");
    return result;
}
} // namespace

// A true result also means that the type is present; resolveOne relies on this when it
// dereferences it for the evidence.
bool isLibraryRelative (const PendingAudioClip& reference)
{
    return reference.relativerPfadtyp && (*reference.relativerPfadtyp == "5" || *reference.relativerPfadtyp == "6");
}

std::string expectedSampleSize (const PendingAudioClip& reference)
{
    // Presence decides, not content: an originalGroesse that is not a number gives an empty result
    // and does not fall back to suchGroesse.
    const auto& text = reference.originalGroesse ? reference.originalGroesse : reference.suchGroesse;

    if (!text || !isDigits (*text))
        return {};

    // Sizes are compared as text with std::to_string, so "00512" must become "512". All zeros
    // become "0", which findKnownFileWithSize rejects.
    const auto first = text->find_first_not_of ('0');
    return first == std::string::npos ? std::string ("0") : text->substr (first);
}

std::string normalizeSlashPath (std::string_view path)
{
    const bool absolute = path.starts_with ("/");
    std::vector<std::string_view> kept;

    for (const auto part : splitSlash (path))
    {
        if (part.empty() || part == ".")
            continue;

        if (part == "..")
        {
            // A ".." removes the part before it unless that is itself a kept "..": "a/../../b"
            // becomes "../b", while "/../b" becomes "/b" because nothing lies above the root.
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back (part);

            continue;
        }

        kept.push_back (part);
    }

    std::string out = absolute ? "/" : "";

    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0)
            out += '/';

        out += kept[i];
    }

    return out;
}

std::string expectedRelativePath (const PendingAudioClip& reference)
{
    const auto& relative = reference.relativerPfad;

    if (!relative || relative->empty() || isLibraryRelative (reference) || relative->starts_with ("/"))
        return {};

    // Climbing is accepted for type "1" alone; with any other type, or none, the reference gets no
    // expected path.
    if (relative->find ("..") != std::string::npos && reference.relativerPfadtyp.value_or ("") != "1")
        return {};

    // Known files are compared byte for byte, so ".." must be folded first: root "/m/Set" with
    // "../Samples/a.wav" gives "/m/Samples/a.wav".
    return normalizeSlashPath (reference.projektwurzel.empty() ? *relative : reference.projektwurzel + "/" + *relative);
}

std::string abletonLibraryPath (const PendingAudioClip& reference, const AbletonLibraryFolders& libraries)
{
    const auto& relative = reference.relativerPfad;

    // The result is joined without normalising, so anything that could lead out of the library
    // folder is turned down here.
    if (!relative || relative->empty() || relative->starts_with ("/") || relative->find ("..") != std::string::npos)
        return {};

    const auto type = reference.relativerPfadtyp.value_or ("");
    std::string folder;

    // Type "5" alone does not tell which pack is meant; only the Core Library's id selects a
    // folder, and other packs give an empty path.
    if (type == "6" && reference.relativerPfadtyp)
        folder = libraries.userLibrary;
    else if (type == "5" && reference.packId && *reference.packId == abletonCoreLibraryPackId)
        folder = libraries.coreLibrary;

    // An empty folder means the library is not known; joining anyway would make an absolute path
    // from the root.
    return folder.empty() ? std::string() : folder + "/" + *relative;
}

std::vector<SampleResolution> resolveAbletonSamplePath (const std::vector<PendingAudioClip>& references,
                                                        const KnownFileIndex& listedFiles,
                                                        const std::vector<KnownFile>& addedFiles,
                                                        const AbletonLibraryFolders& libraries)
{
    std::vector<SampleResolution> results;
    // Saves building the index of the added files when there is nothing to resolve.
    if (references.empty())
        return results;
    results.reserve (references.size());

    // Declared before the view that refers to it, and shared by all references so that it is built
    // once.
    const KnownFileIndex added (addedFiles);
    const KnownFiles known (listedFiles, added);
    for (const auto& reference : references)
        results.push_back (resolveOne (reference, known, libraries));

    return results;
}

std::vector<SampleResolution> resolveAbletonSamplePath (const std::vector<PendingAudioClip>& references,
                                                        const std::vector<KnownFile>& knownFiles,
                                                        const AbletonLibraryFolders& libraries)
{
    // The temporary index lives until the call returns, and the results own their strings, so
    // nothing refers to it afterwards.
    return resolveAbletonSamplePath (references, KnownFileIndex (knownFiles), {}, libraries);
}

} // namespace sarnik
