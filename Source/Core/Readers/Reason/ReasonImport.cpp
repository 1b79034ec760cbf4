/*
 * Plugs Reason songs into the shared import pipeline. convert parses the file and converts the
 * song, keeping the recordings table and the devices in the object; complete then hands the
 * devices to the project, and the header reader answers from the table. convert therefore has to
 * succeed before the other two have anything to give.
 */
#include "Core/Readers/Reason/ReasonImport.h"

#include "Core/Platform/SamplePathTexts.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Reason/ReasonConversion.h"
#include "Core/Readers/Reason/ReasonFile.h"

namespace sarnik
{
namespace
{
class ReasonFamily : public ImportFamily
{
public:
    std::string formatKey() const override { return "reason"; }

    std::string sourcePath (const juce::File& file) const override { return toSlashPath (file); }

    ConvertedImport convert (ImportInput& input) override
    {
        ConvertedImport converted;
        auto parsed = parseReasonSong (static_cast<const std::uint8_t*> (input.data), input.size);
        if (!parsed.song)
        {
            converted.error = "Reason file not readable: " + parsed.message;
            return converted;
        }
        // Must run before the moves below, because the conversion is given the whole song,
        // embedded audio included.
        auto conversion = convertReasonSong (*parsed.song);
        if (!conversion.ok)
        {
            converted.error = "Reason cannot be converted: " + conversion.error;
            return converted;
        }
        recordings = std::move (parsed.song->embeddedAudio);
        devices = std::move (conversion.devices);
        converted.document = std::move (conversion.document);
        converted.findings = std::move (conversion.findings);
        return converted;
    }

    // Moves the list out, so it can deliver the devices once per convert.
    void complete (ScanResult& result, ImportInput&) override { result.project.devices = std::move (devices); }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        // The recordings lie in the song; their facts were read with it.
        return [this] (const std::string& path, AudioHeader& header) -> std::string
        {
            const auto number = parseEmbeddedAudioPath (path);
            const auto found = number ? recordings.find (*number) : recordings.end();
            if (found == recordings.end())
                return "kein Audiostrom im Song fuer diesen Pfad";
            header.container = "wav";
            header.coding = "ieee-float";
            header.frames = std::int64_t (found->second.frames);
            header.channels = std::int32_t (found->second.channels);
            header.sampleRate = found->second.sampleRate;
            header.bitsPerSample = 32;
            return {};
        };
    }

private:
    EmbeddedAudioTable recordings;
    std::vector<ProjectDevice> devices;
};
} // namespace

void importReasonSong (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                       const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // A new object for each import, so no recordings or devices carry over from an earlier song.
    ReasonFamily family;
    runImport (result, file, family, index, choices, std::move (label), context);
}

} // namespace sarnik
