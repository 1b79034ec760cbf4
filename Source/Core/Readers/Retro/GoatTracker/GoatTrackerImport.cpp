/*
 * Connects the GoatTracker parser and converter to the retro pipeline. convert parses the bytes,
 * keeps the song's three texts in the family object and returns the document with the findings of
 * both steps; complete then writes those texts into the project. The texts pass between the two
 * through the object's fields, so convert has to run before complete.
 */
#include "Core/Readers/Retro/GoatTracker/GoatTrackerImport.h"

#include "Core/Formats/Windows1252.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/GoatTracker/GoatTrackerConversion.h"


namespace sarnik
{
namespace
{
const std::string prefix = "GoatTracker file could not be read: ";

class GoatTrackerFamily : public RetroFamily
{
public:
    GoatTrackerFamily() : RetroFamily ("c64", prefix + "Converted GoatTracker project could not be read", false) {}

    ConvertedImport convert (ImportInput& input) override
    {
        auto parsed = parseGoatTrackerSong (input.data, input.size);
        if (! parsed.song.has_value())
            return retroConversionFailure (prefix + parsed.error);
        // Copied into the fields because the parsed song ends with this call, while complete needs
        // its texts afterwards.
        name = parsed.song->name;
        author = parsed.song->author;
        copyright = parsed.song->copyright;
        auto conversion = GoatTrackerSongToProject (*parsed.song);
        auto findings = std::move (parsed.findings);
        findings.insert (findings.end(), conversion.findings.begin(), conversion.findings.end());
        // The text is used when the conversion gives no document, which happens for a song without
        // a single note.
        return retroConverted (std::move (conversion.document), std::move (findings),
                               prefix + "GoatTracker file contains no readable notes");
    }

    // The song's texts are typed on a PC and stored as bytes; the project wants UTF-8.
    void complete (ScanResult& result, ImportInput&) override
    {
        auto& project = result.project;
        // An empty text leaves the project's field as it was, here and for the two below.
        if (! name.empty())
            project.title = cp1252ToUtf8 (name.data(), name.size());
        if (! author.empty())
            project.artist = cp1252ToUtf8 (author.data(), author.size());
        if (! copyright.empty())
            project.comment = "Copyright: " + cp1252ToUtf8 (copyright.data(), copyright.size());
    }

private:
    std::string name;
    std::string author;
    std::string copyright;
};
} // namespace

void importGoatTrackerSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                            const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // A new family for each import keeps one song's texts out of the next project.
    GoatTrackerFamily family;
    runRetroImport (result, file, family, index, choices, std::move (label), context,
                    { prefix + "The GoatTracker file could not be read", prefix });
}

} // namespace sarnik
