/*
 * Turns a zip archive into a project tree whose external audio paths point at files on this
 * computer, then answers for the samples that tree names. One DawProjectFamily serves one import:
 * convert opens the archive, parses project.xml, settles the paths in a fixed order and adds the
 * metadata. sampleHeaderReader and addMissingSamples work on a Project afterwards. The header
 * reader goes on with the archive listing and unpack budget convert used, so convert has to come
 * first. The path text of an audio content is the key throughout: its kind decides whether a
 * header comes from disk or from the archive.
 */
#include "Core/Readers/DawProject/DawProjectImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/MissingSamples.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Platform/PathRules.h"
#include "Core/Platform/WholeFile.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{
namespace
{
juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Judged by the path style of the running system, so the same text can give a different answer on
// another one.
bool isNativeAbsolute (const std::string& path)
{
    return platform::isAbsolutePath (fromUtf8 (path), platform::currentPathStyle());
}

/** A path absolute on this system at which a file or folder exists. */
bool existsAt (const std::string& path)
{
    return isNativeAbsolute (path) && juce::File (fromUtf8 (path)).exists();
}

bool isExternalFile (const XmlNode& node)
{
    // Only the exact text "true" makes a File external. Without the attribute, or with any other
    // spelling, it counts as embedded, the same rule enterKinds applies to the audio contents.
    if (node.name != "File")
        return false;
    const auto* external = findAttribute (node, "external");
    return external != nullptr && *external == "true";
}

/** An external path written relative names a file beside the project file: such a
    path becomes the full path of that file when one exists there. */
void anchorRelativeFiles (XmlNode& node, const juce::File& folder)
{
    if (isExternalFile (node))
    {
        for (auto& attribute : node.attributes)
        {
            if (attribute.first != "path")
                continue;

            const auto text = fromUtf8 (attribute.second);
            const auto style = platform::currentPathStyle();

            // Only a plain relative path passes: empty texts, file: URLs and absolute paths of
            // this or another system stay as written. With the project in /songs/a,
            // "audio/kick.wav" becomes /songs/a/audio/kick.wav if that file exists; if not, the
            // relative text is kept for the resolver to look up.
            if (! text.isEmpty() && ! text.startsWith ("file:") && ! platform::isAbsolutePath (text, style)
                && ! platform::isForeignAbsolutePath (text, style))
            {
                const auto beside = folder.getChildFile (text);

                if (beside.existsAsFile())
                    attribute.second = beside.getFullPathName().toStdString();
            }
            break;
        }
    }

    // The walk goes below every node, also below a File just handled, so a reference is found at
    // any depth.
    for (auto& child : node.children)
        anchorRelativeFiles (child, folder);
}

/** Looks up every external reference that does not name an existing file
    here, before anything else reads the document. */
void resolveExternalFiles (const XmlNode& node, FileResolver& resolver)
{
    if (isExternalFile (node))
        if (const auto* path = findAttribute (node, "path"))
            if (! existsAt (*path))
                resolver.resolve (*path, std::nullopt, fileUrlToPath (*path, {}));

    for (const auto& child : node.children)
        resolveExternalFiles (child, resolver);
}

/** A file writes a tempo or metre curve as its Target and its points, so one without any child
    holds no point either and changes nothing. The document check reads such a curve as the mark
    with which converters say that a course changes but is not known: the file's own go first. */
void dropCurvesWithoutChildren (XmlNode& project)
{
    for (auto& arrangement : project.children)
    {
        // Only curves directly inside an Arrangement that is itself a direct child of the project
        // are dropped; deeper ones are left alone.
        if (arrangement.name != "Arrangement")
            continue;
        auto& curves = arrangement.children;
        curves.erase (std::remove_if (curves.begin(), curves.end(),
                                      [] (const XmlNode& child)
                                      {
                                          // A curve that still has its Target but no points has a
                                          // child and therefore stays, so the mark the converters
                                          // set is not lost.
                                          return (child.name == "TempoAutomation" || child.name == "TimeSignatureAutomation")
                                                 && child.children.empty();
                                      }),
                      curves.end());
    }
}

// Empty when the parser gave no error text, so a caller that needs a reason in any case must
// supply its own, as convert does for project.xml.
std::string firstError (const XmlLoadResult& loaded)
{
    return loaded.errors.empty() ? std::string() : loaded.errors.front();
}

// Adds the paths of one clip and, depth first, of its inner clips to the table. The table is
// carried through the whole recursion, so contradictions between distant clips are noticed too.
void enterKinds (const Clip& clip, std::map<std::string, AudioFileKind>& kinds)
{
    for (const auto& content : clip.contents)
    {
        if (content.kind != ContentKind::audio)
            continue;
        const auto kind = content.external.has_value() && *content.external == "true" ? AudioFileKind::external
                                                                                       : AudioFileKind::embedded;
        // emplace leaves an existing entry as it is, so the first mention sets the kind and a
        // later one can only turn it into both. External, embedded, external gives external, both,
        // both: no mention leads back from both.
        const auto [entry, added] = kinds.emplace (content.filePath, kind);
        if (! added && entry->second != kind)
            entry->second = AudioFileKind::both;
    }
    for (const auto& inner : clip.innerClips)
        enterKinds (inner, kinds);
}

/** A file counts as missing when its path belongs to another system, or is
    absolute here and names no regular file (a device or a FIFO is no
    sample). Relative paths are left to the header reasons. */
bool isMissingExternal (const std::string& path)
{
    // The foreign test comes first because such a path cannot be looked up on this disk; it counts
    // as missing without any file access.
    const auto text = fromUtf8 (path);
    const auto style = platform::currentPathStyle();
    if (platform::isForeignAbsolutePath (text, style))
        return true;
    return platform::isAbsolutePath (text, style) && ! isRegularFile (juce::File (text));
}

// Gathers one MissingSample per distinct path. outerIndex stays that of the outermost clip through
// the recursion, so a file used deep inside clip 3 is listed under 3. clip refers into
// project.clips, hence only project.missingSamples may change here.
void recordMissingSamples (const Clip& clip, std::uint64_t outerIndex, const FileResolver& resolver, Project& project)
{
    for (const auto& content : clip.contents)
    {
        if (content.kind != ContentKind::audio || ! content.external.has_value() || *content.external != "true")
            continue;
        if (! isMissingExternal (content.filePath))
            continue;

        auto& missing = project.missingSamples;
        auto entry = std::find_if (missing.begin(), missing.end(), [&content] (const MissingSample& sample)
                                   { return sample.expectedPath == content.filePath; });
        // The lookups in the resolver are made once per path; further clips with the same path
        // only add their index below.
        if (entry == missing.end())
        {
            const auto reference = fileUrlToPath (content.filePath, {});
            auto label = resolver.referenceLabel (reference);
            MissingSample sample;
            sample.fileName = fileNameOfPath (content.filePath);
            sample.expectedPath = content.filePath;
            sample.folderMatches = resolver.folderMatches (content.filePath, std::nullopt);
            sample.lookupPath = std::move (label.lookupPath);
            sample.lookupSize = std::move (label.lookupSize);
            sample.lookupScope = std::move (label.lookupScope);
            sample.choiceId = resolver.missingChoiceId (reference);
            missing.push_back (std::move (sample));
            // push_back may move the vector's storage and invalidate entry, so it is set anew to
            // the element just added.
            entry = missing.end() - 1;
        }
        // Two contents of the same outer clip, or of its inner clips, can name the same file; the
        // index is entered once.
        if (std::find (entry->clipIndexes.begin(), entry->clipIndexes.end(), outerIndex) == entry->clipIndexes.end())
            entry->clipIndexes.push_back (outerIndex);
    }
    for (const auto& inner : clip.innerClips)
        recordMissingSamples (inner, outerIndex, resolver, project);
}
} // namespace

std::map<std::string, AudioFileKind> audioKindTable (const Project& project)
{
    std::map<std::string, AudioFileKind> kinds;
    for (const auto& clip : project.clips)
        enterKinds (clip, kinds);
    return kinds;
}

// Chooses the source by the kind the table gives the path, so path must be written exactly as in
// the audio content. Where the table gives no single source, a reason is returned and header is
// left untouched.
std::string readDawprojectSampleHeader (const std::map<std::string, AudioFileKind>& kinds, const std::string& path,
                                        ArchiveAudioHeaders& embedded, AudioHeader& header)
{
    const auto found = kinds.find (path);
    if (found == kinds.end())
        return "kein Inhalt nennt diese Datei";

    switch (found->second)
    {
        // The same text would mean a file on disk for one content and an archive entry for the
        // other, so neither is read.
        case AudioFileKind::both:
            return "die Datei nennt sie einmal extern und einmal eingebettet";
        case AudioFileKind::external:
            // A relative path can still arrive here when no file was found for it. It is refused,
            // since opening it would depend on the folder the process runs in.
            if (! isNativeAbsolute (path))
                return "Pfad ist nicht absolut: " + path;
            return readAudioHeaderFromFile (juce::File (fromUtf8 (path)), header);
        case AudioFileKind::embedded:
            break;
    }
    return embedded.read (path, header);
}

// Builds a listing and a budget of its own for a single call. For many samples of one archive the
// overload above, with a shared ArchiveAudioHeaders, spares listing the archive each time.
std::string readDawprojectSampleHeader (const std::map<std::string, AudioFileKind>& kinds, const std::string& path,
                                        const void* archive, std::size_t archiveSize, AudioHeader& header)
{
    const ZipReader zip (archive, archiveSize);
    UnpackBudget budget;
    ArchiveAudioHeaders embedded (zip, budget);
    return readDawprojectSampleHeader (kinds, path, embedded, header);
}

namespace
{
// Carries the state of one import between the steps: convert fills zip, and sampleHeaderReader
// fills kinds and embedded from it.
class DawProjectFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "dawproject"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        zip = std::make_unique<ZipReader> (input.data, input.size);
        const auto& archive = zip->listing();
        if (! archive.error.empty())
            return failed (archive.error);
        const auto* projectEntry = archive.findEntry ("project.xml");
        if (projectEntry == nullptr)
            return failed ("Archiv enthaelt project.xml nicht");

        // The texts the entries claim and the trees they parse into, held before any is had:
        // the song's metadata as well, whose comment may be far larger than the project.
        const auto* metadataEntry = archive.findEntry ("metadata.xml");
        // The sizes are what the archive says about itself, so each is capped at maxZipEntrySize
        // before it enters the sum. An absent metadata.xml counts as size 0. The claim is a local
        // and lasts until convert returns, on the failing paths as well.
        const auto textClaim = std::min (projectEntry->size, maxZipEntrySize);
        const auto metadataClaim = metadataEntry != nullptr ? std::min (metadataEntry->size, maxZipEntrySize) : 0;
        const MemoryBudget::Claim claim (MemoryBudget::current(), textClaim + xmlParseClaim (textClaim) + metadataClaim
                                                                     + xmlParseClaim (metadataClaim));
        auto projectBytes = zip->extract ("project.xml", &budget);
        if (! projectBytes.bytes.has_value())
            return failed ("project.xml nicht lesbar: " + projectBytes.error);
        auto loaded = parseOwnedXmlBytes (*projectBytes.bytes);
        if (! loaded.root.has_value())
        {
            const auto reason = loaded.errors.empty() ? std::string ("unbekannter Grund") : loaded.errors.front();
            return failed ("project.xml ist kein lesbares XML: " + reason);
        }
        converted.document = std::move (*loaded.root);
        // The parse holds its tree for the read.
        converted.documentHeld = true;
        // Has to happen before the document check, which would take an empty curve for a tempo or
        // metre course that is not known.
        dropCurvesWithoutChildren (*converted.document);

        // The order matters: files beside the project get full paths first, the resolver then
        // looks up only what still names nothing here, and the rewrite comes last, when all
        // lookups are done.
        anchorRelativeFiles (*converted.document, input.file.getParentDirectory());
        resolveExternalFiles (*converted.document, input.resolver);
        input.resolver.rewriteExternalPaths (*converted.document);

        if (metadataEntry != nullptr)
        {
            auto metadataBytes = zip->extract ("metadata.xml", &budget);
            // An entry that cannot be unpacked fails the whole import, and the project tree
            // already parsed is given up with it. Text that unpacks but is no XML costs only the
            // metadata and leaves a finding.
            if (! metadataBytes.bytes.has_value())
                return failed ("metadata.xml nicht lesbar: " + metadataBytes.error);
            auto metadata = parseOwnedXmlBytes (*metadataBytes.bytes);
            if (metadata.root.has_value())
                converted.metadata = std::move (*metadata.root);
            else
                converted.findings.push_back ({ "liedangaben_nicht_lesbar", firstError (metadata), std::nullopt });
        }
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        // The qualification is needed: inside the class the bare name would find this method and
        // hide the free function.
        return sarnik::checkFailureText (check, "DAWproject file not readable: ", "and", "more");
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        // The tempo course a dropped curve belonged to cannot be given in part.
        if (! result.project.tempoMapComplete)
            result.project.tempoChanges.clear();
    }

    // Needs the zip that convert opened. The returned reader captures this and reads kinds and
    // embedded from the family, so it must not be used after the family is gone, and a second call
    // replaces the tables under an earlier reader.
    SampleHeaderReader sampleHeaderReader (const Project& project, ImportInput&) override
    {
        kinds = audioKindTable (project);
        embedded = std::make_unique<ArchiveAudioHeaders> (*zip, budget);
        return [this] (const std::string& path, AudioHeader& header)
        { return readDawprojectSampleHeader (kinds, path, *embedded, header); };
    }

    void addMissingSamples (Project& project, ImportInput& input) override
    {
        // The position in project.clips is what ends up in clipIndexes, so the clips must not be
        // reordered afterwards.
        for (std::size_t i = 0; i < project.clips.size(); ++i)
            recordMissingSamples (project.clips[i], (std::uint64_t) i, input.resolver, project);
    }

private:
    // Starts from an empty ConvertedImport, so a failure never carries a document, metadata or
    // findings gathered before it.
    static ConvertedImport failed (std::string error)
    {
        ConvertedImport converted;
        converted.error = std::move (error);
        return converted;
    }

    std::map<std::string, AudioFileKind> kinds;
    // One listing and one budget for everything the import unpacks.
    std::unique_ptr<ZipReader> zip;
    UnpackBudget budget;
    // Declared after zip and budget, from which it is built, so that it is destroyed before them.
    std::unique_ptr<ArchiveAudioHeaders> embedded;
};
} // namespace

void importDawprojectFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                           const SampleChoiceTable* choices, std::string scope, ScanContext* context)
{
    // A new family for each call keeps listing, budget and tables of one import from reaching the
    // next.
    DawProjectFamily family;
    runImport (result, file, family, index, choices, std::move (scope), context);
}

} // namespace sarnik
