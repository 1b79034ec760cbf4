/*
 * Turns a .mus song and its optional .str sidecar into one conversion for the retro frame. convert
 * plays the song strictly, decides whether the sidecar's voices may join, replays the song
 * leniently if no strict note is at hand, and passes the chosen voices to convertSidplayerFile.
 * Once a sidecar has been read, convert also stores checksum, time and size in the family object,
 * and complete later copies them into the result.
 */
#include "Core/Readers/Retro/Sidplayer/SidplayerImport.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/SidecarFiles.h"
#include "Core/Readers/Retro/Frame/RetroFrame.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerConversion.h"
#include "Core/Readers/Retro/Sidplayer/SidplayerFile.h"

#include <algorithm>

namespace sarnik
{
namespace
{
const char* const strUnreadable = "The stereo voice file could not be read. Voices 4 to 6 were not imported";

bool hasNotes (const std::vector<SidplayerVoice>& voices)
{
    return std::any_of (voices.begin(), voices.end(), [] (const SidplayerVoice& v) { return ! v.notes.empty(); });
}

class SidplayerFamily : public RetroFamily
{
public:
    SidplayerFamily() : RetroFamily ("c64", "Converted Sidplayer project could not be read", false) {}

    ConvertedImport convert (ImportInput& input) override
    {
        if (isFinaleFile (input.data, input.size))
            return retroConversionFailure ("This is a Finale or MakeMusic notation file; Finale files are not imported");
        // The strict pass comes first because its voices are what the sidecar is compared with. A
        // bad header ends the import here.
        auto strict = parseSidplayerFile (input.data, input.size, false);
        if (! strict.error.empty())
            return retroConversionFailure (strict.error);

        std::vector<ImportFinding> findings;
        const auto sidecar = findStrSidecar (input.file);
        juce::MemoryBlock sidecarBytes;
        bool sidecarLoaded = false;
        bool mayJoin = false;
        SidplayerParse sidecarParse;
        if (sidecar.ambiguous)
            findings.push_back ({ "sidplayer_str_uneindeutig", "Multiple same-name STR sidecars were found", 1 });
        else if (sidecar.found)
        {
            if (readWholeFile (sidecar.file, sidecarBytes).failure != WholeFileFailure::none)
                findings.push_back ({ "sidplayer_str_unlesbar", strUnreadable, 1 });
            else
            {
                sidecarLoaded = true;
                // The facts cover both files from here on, whatever becomes of the sidecar's voices.
                std::string checked (static_cast<const char*> (input.data), input.size);
                // The separator byte marks where the song ends, so moving bytes from the end of
                // one file to the start of the other changes the checksum.
                checked.push_back ((char) 0xFF);
                checked.append (static_cast<const char*> (sidecarBytes.getData()), sidecarBytes.getSize());
                checksum = sha256Hex (checked);
                modified = std::max (platform::modificationTimeMs (input.file),
                                     platform::modificationTimeMs (sidecar.file));
                size = (std::int64_t) (input.size + sidecarBytes.getSize());
                // The sidecar is only ever played strictly; a sidecar without strict notes can
                // still join if its header is valid and its timing fits.
                sidecarParse = parseSidplayerFile (sidecarBytes.getData(), sidecarBytes.getSize(), false);
                mayJoin = sidecarParse.error.empty() && strVoicesCompatible (strict.voices, sidecarParse.voices);
            }
        }

        std::vector<SidplayerVoice> voices;
        // A joining sidecar with notes is enough to keep the strict voices, even if the song
        // itself has none.
        if (hasNotes (strict.voices) || (mayJoin && hasNotes (sidecarParse.voices)))
            voices = std::move (strict.voices);
        else
        {
            voices = parseSidplayerFile (input.data, input.size, true).voices;
            // Compatibility was tested against the strict voices, so it says nothing about the
            // lenient ones that now replace them.
            mayJoin = false;
        }
        // A sidecar that could not be read was reported above and is skipped here, so the finding
        // appears once. One that was read but may not join is reported now, also when the lenient
        // replay ruled it out.
        if (sidecarLoaded)
        {
            if (mayJoin)
                for (auto& voice : sidecarParse.voices)
                    voices.push_back (std::move (voice));
            else
                findings.push_back ({ "sidplayer_str_unlesbar", strUnreadable, 1 });
        }

        auto conversion = convertSidplayerFile (voices);
        findings.insert (findings.end(), conversion.findings.begin(), conversion.findings.end());
        return retroConverted (std::move (conversion.document), std::move (findings),
                               "The Sidplayer file contains no readable notes");
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        // An empty checksum means no sidecar was read, and the source facts already in the result
        // stay as they are.
        if (checksum.empty())
            return;
        result.project.sourceChecksum = checksum;
        result.project.sourceModified = modified;
        result.project.sourceSize = size;
    }

private:
    std::string checksum;
    std::int64_t modified = 0;
    std::int64_t size = 0;
};
} // namespace

void importSidplayerFile (ScanResult& result, const juce::File& file, SampleFolderIndex* index,
                          const SampleChoiceTable* choices, std::string label, ScanContext* context)
{
    // A new family for each import keeps the stored source facts of one song out of the next.
    SidplayerFamily family;
    runRetroImport (result, file, family, index, choices, std::move (label), context,
                    { "The Sidplayer file could not be read", "The Sidplayer file could not be read: " });
}

} // namespace sarnik
