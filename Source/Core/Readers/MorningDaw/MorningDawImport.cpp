/*
 * Turns one project file into a scan result in stages that the import pipeline calls on one family
 * object. convert parses the file and converts the notes, findSamples looks up the audio and hands
 * the document over, complete adds devices and texts. The stages share the conversion member,
 * which the first fills and the later two move out of, so the order matters and an object serves
 * one import. The free functions at the end turn a stored audio path into candidate places and
 * take the first file whose header reads.
 */
#include "Core/Readers/MorningDaw/MorningDawImport.h"

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Platform/PathRules.h"
#include "Core/Readers/Common/ImportPipeline.h"

#include <algorithm>
#include <map>

namespace sarnik
{
namespace
{
class MorningDawFamily : public ImportFamily
{
public:
    MorningDawFamily()
    {
        // The callback opens no file: it leaves the header untouched and answers with a text that
        // names the path.
        found.answerUnreadWith ([] (const std::string& path, AudioHeader&) { return "nicht gefragt: " + path; });
    }

    std::string formatKey() const override { return "morningdaw"; }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseMorningDawProject (input.data, input.size);
        if (! parsed.project)
        {
            converted.error = "MorningDAW file not readable: " + parsed.error;
            return converted;
        }
        conversion = convertMorningDawProject (*parsed.project);
        if (! conversion.document)
        {
            converted.error = "MorningDAW cannot be converted: the project has no readable notes or audio clips";
            return converted;
        }
        // On success neither document nor error is set yet: the document stays in conversion until
        // findSamples has added the audio.
        return converted;
    }

    /** Each distinct reference is looked for once, beside the project. */
    void findSamples (ConvertedImport& converted, ImportInput& input) override
    {
        const auto folder = input.file.getParentDirectory().getFullPathName().toStdString();
        std::vector<MorningDawAudioFile> files;
        for (const auto& reference : conversion.audioRefs)
        {
            // An entry is added for every reference, found or not, so files and audioRefs keep the
            // same indices when both are passed on.
            files.push_back (resolveMorningDawAudio (reference, folder));
            if (files.back().header)
                found.keepHeader (files.back().path, *files.back().header);
        }
        // Works on the document in place; on an error the return below comes before the move, so
        // converted gets no document.
        const auto error = convertMorningDawAudio (conversion.audioRefs, files, *conversion.document, conversion.findings);
        if (! error.empty())
        {
            converted.error = "Converted project not readable: " + error;
            return;
        }
        converted.document = std::move (conversion.document);
        conversion.document.reset();
        converted.findings = std::move (conversion.findings);
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        return "Converted project not readable: " + check.errors.front();
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        auto& project = result.project;
        project.devices = std::move (conversion.devices);
        // An empty text leaves the value already in the project standing.
        if (! conversion.title.empty())
            project.title = conversion.title;
        if (! conversion.author.empty())
            project.artist = conversion.author;
        if (! conversion.description.empty())
            project.comment = conversion.description;
    }

private:
    MorningDawConversion conversion;
};
} // namespace

void importMorningDawProject (ScanResult& result, const juce::File& file, SampleFolderIndex*, const SampleChoiceTable*,
                              std::string, ScanContext* context)
{
    MorningDawFamily family;
    runImport (result, file, family, nullptr, nullptr, {}, context);
}

std::string toForwardSlashes (std::string text)
{
    std::replace (text.begin(), text.end(), '\\', '/');
    return text;
}

// For "D:/Songs/Audio/kick.wav" the result is "Audio" and "kick.wav". Nothing comes back for
// "kick.wav", "/kick.wav" or a path that ends in a slash, and "C:/kick.wav" is refused because its
// folder would be the bare drive "C:".
std::optional<std::pair<std::string, std::string>> lastFolderAndName (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    if (path.empty() || slash == std::string::npos || slash == 0 || slash + 1 == path.size())
        return std::nullopt;
    // slash is at least 1 here, so the subtraction cannot wrap around.
    const auto before = path.find_last_of ('/', slash - 1);
    const auto folder = path.substr (before == std::string::npos ? 0 : before + 1,
                                     slash - (before == std::string::npos ? 0 : before + 1));
    if (folder.empty() || folder.back() == ':')
        return std::nullopt;
    return std::make_pair (folder, path.substr (slash + 1));
}

std::vector<std::string> morningDawAudioCandidates (const MorningDawAudioRef& reference, const std::string& projectFolder)
{
    std::vector<std::string> candidates;
    const auto path = toForwardSlashes (reference.path);
    if (path.empty())
        return candidates;
    const auto folder = toForwardSlashes (projectFolder);
    // Both path styles count as absolute on every platform; resolveMorningDawAudio later drops
    // those the current platform cannot open.
    const bool absolute = path[0] == '/' || (path.size() > 2 && path[1] == ':' && path[2] == '/');
    if (absolute)
        candidates.push_back (path);
    else if (! folder.empty())
        candidates.push_back (folder + "/" + path);
    // With the project in "/p", "C:/Old/Audio/kick.wav" gives itself and then "/p/Audio/kick.wav".
    // For a relative path of one folder and a name both candidates are the same, which costs a
    // second look at most.
    if (! folder.empty())
        if (const auto parts = lastFolderAndName (path))
            candidates.push_back (folder + "/" + parts->first + "/" + parts->second);
    return candidates;
}

MorningDawAudioFile resolveMorningDawAudio (const MorningDawAudioRef& reference, const std::string& projectFolder)
{
    MorningDawAudioFile result;
    for (const auto& candidate : morningDawAudioCandidates (reference, projectFolder))
    {
        const auto text = juce::String::fromUTF8 (candidate.c_str());
        // juce::File expects an absolute path, so a candidate in another platform's style is
        // dropped before one is built.
        if (! platform::isAbsolutePath (text, platform::currentPathStyle()))
            continue;
        const juce::File file (text);
        if (! file.existsAsFile())
            continue;
        AudioHeader header;
        // An empty text means that the header was read; a file with a bad header does not end the
        // search.
        if (! readAudioHeaderFromFile (file, header).empty())
            continue;
        result.path = file.getFullPathName().toStdString();
        result.header = header;
        return result;
    }
    return result;
}

} // namespace sarnik
