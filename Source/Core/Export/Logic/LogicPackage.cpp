/*
 * Lays out a Logic package on disk and fills its audio folder, turning each planned region's
 * source file into one Logic can use. createLogicPackage makes the folders and the fixed property
 * lists. placeLogicAudioFiles then settles one sample rate for the package and sends each source
 * through placeLogicAudioFile, which copies or converts it. A shared list of placed files lets
 * regions with the same source use one written file. The facts of the written file, not those of
 * the source, go back into the region, and a region whose audio fails is dropped from the plan and
 * reported as an omission.
 */
#include "Core/Export/Logic/LogicPackage.h"

#include "Core/Export/FileIntoPlace.h"
#include "Core/Export/Logic/LogicPlists.h"
#include "Core/Export/SavedFiles.h"
#include "Core/Platform/PathRules.h"

#include <cmath>
#include <memory>

namespace sarnik
{
namespace
{
bool writeFile (const juce::File& file, const std::vector<std::uint8_t>& bytes)
{
    // No bytes is a list that could not be encoded; writing them would delete the file.
    return ! bytes.empty() && writeFileIntoPlace (file, bytes.data(), bytes.size()) == FilePlacing::placed;
}

juce::String extensionOf (const juce::File& file)
{
    return file.getFileExtension();
}
} // namespace

// Folders come first because the lists are written into them. The first failure ends the work, and
// what was made up to then stays on disk.
bool createLogicPackage (const juce::File& package)
{
    const auto alternative = package.getChildFile ("Alternatives").getChildFile ("000");
    const auto resources = package.getChildFile ("Resources");
    const auto audio = package.getChildFile ("Media").getChildFile ("Audio Files");
    for (const auto& folder : { alternative, resources, audio })
        if (! folder.createDirectory())
            return false;
    return writeFile (alternative.getChildFile ("DisplayState.plist"), logicDisplayStatePlist())
           && writeFile (alternative.getChildFile ("DisplayStateArchive"), logicDisplayStateArchive())
           && writeFile (resources.getChildFile ("ProjectInformation.plist"), logicProjectInformationPlist());
}

// The three upper-case names double as the test for formats that may be copied, so
// chooseLogicSampleRate and placeLogicAudioFile compare against these exact strings. "Kick.WAVE"
// gives "WAV", while "Kick.MP3" gives ".mp3" and is converted.
std::string audioContainerName (const juce::File& file)
{
    const auto extension = extensionOf (file).toLowerCase();
    if (extension == ".wav" || extension == ".wave")
        return "WAV";
    if (extension == ".aif" || extension == ".aiff")
        return "AIFF";
    if (extension == ".caf")
        return "CAF";
    return extension.toStdString();
}

// Opens the file to learn its facts. On an early failure facts is left untouched, but the size
// check comes after it is filled, so a caller must go by the return value.
bool probeLogicAudioFile (const juce::File& file, juce::AudioFormatManager& formats, LogicAudioFile& facts)
{
    if (! file.existsAsFile())
        return false;
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples < 1 || reader->sampleRate <= 0 || reader->numChannels < 1
        || reader->bitsPerSample == 0)
        return false;
    facts.file = file;
    facts.fileName = file.getFileName().toStdString();
    facts.container = audioContainerName (file);
    facts.fileSize = file.getSize();
    facts.lengthInSamples = reader->lengthInSamples;
    facts.sampleRate = reader->sampleRate;
    facts.channels = reader->numChannels;
    facts.bitsPerSample = reader->bitsPerSample;
    return facts.fileSize != 0;
}

// The first copyable file at 44100 or 48000 Hz decides. With a WAV at 96000, an MP3 at 44100 and
// an AIFF at 48000 in that order, the result is 48000; with no match it is 44100.
double chooseLogicSampleRate (const std::vector<LogicAudioFile>& files)
{
    for (const auto& file : files)
        if ((file.container == "WAV" || file.container == "AIFF" || file.container == "CAF")
            && (file.sampleRate == 44100.0 || file.sampleRate == 48000.0))
            return file.sampleRate;
    return 44100.0;
}

bool convertToLogicWav (const LogicAudioFile& source, double rate, const juce::File& target,
                        juce::AudioFormatManager& formats)
{
    auto* reader = formats.createReaderFor (source.file);
    if (reader == nullptr)
        return false;
    // The source owns the reader from here on.
    juce::AudioFormatReaderSource readerSource (reader, true);
    const auto channels = (int) reader->numChannels;
    const double sourceRate = reader->sampleRate;
    if (sourceRate <= 0 || channels < 1 || reader->lengthInSamples < 1 || rate <= 0)
        return false;
    // The length is scaled by the ratio of the rates, so the duration stays the same: 96000
    // samples at 96000 Hz become 48000 at 48000 Hz.
    const auto outputLength = (std::int64_t) std::llround ((double) reader->lengthInSamples * rate / sourceRate);

    return writeFileIntoPlace (target, [&] (juce::OutputStream& out)
    {
        juce::WavAudioFormat wav;
        // A JUCE writer deletes the stream it was given, so it gets a heap object made around out,
        // not out itself.
        auto stream = std::make_unique<BorrowedOutputStream> (out);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 24, {}, 0));
        if (writer == nullptr)
            return false;
        // Only a writer that was made takes over the stream. Releasing before the null check would
        // leak it on failure, and not releasing it here would delete it twice.
        stream.release();

        constexpr int blockSize = 8192;
        // The false keeps the resampler from deleting readerSource, which lives on the stack.
        juce::ResamplingAudioSource resampler (&readerSource, false, channels);
        // The ratio counts source samples per output sample: 96000 to 48000 Hz gives 2.0.
        resampler.setResamplingRatio (sourceRate / rate);
        resampler.prepareToPlay (blockSize, rate);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        bool written = true;
        for (std::int64_t done = 0; done < outputLength;)
        {
            // The last block may be short: 20000 samples are written as 8192, 8192 and 3616.
            const auto count = (int) std::min<std::int64_t> (blockSize, outputLength - done);
            buffer.clear();
            juce::AudioSourceChannelInfo info (&buffer, 0, count);
            resampler.getNextAudioBlock (info);
            if (! writer->writeFromAudioSampleBuffer (buffer, 0, count))
            {
                written = false;
                break;
            }
            done += count;
        }
        resampler.releaseResources();
        // The header goes in as the writer ends.
        writer.reset();
        return written;
    }) == FilePlacing::placed;
}

LogicAudioFile placeLogicAudioFile (const LogicAudioFile& source, const juce::File& audioFolder, double rate,
                                    juce::AudioFormatManager& formats, std::vector<LogicAudioFile>& placed)
{
    // Same file by the rules of this computer: on Linux Kick.wav and kick.wav are two files.
    for (const auto& entry : placed)
        if (platform::pathsEqual (entry.file.getFullPathName(), source.file.getFullPathName(),
                                  platform::currentPathStyle()))
            return entry;

    const bool copy = (source.container == "WAV" || source.container == "AIFF" || source.container == "CAF")
                      && source.sampleRate == rate;
    const auto extension = copy ? extensionOf (source.file) : juce::String (".wav");
    const auto base = source.file.getFileNameWithoutExtension();
    auto target = audioFolder.getChildFile (base + extension);
    // A taken name gets a number from 2 up, as two sources from different folders may share one:
    // "Kick.wav", then "Kick 2.wav", then "Kick 3.wav".
    for (int number = 2; target.exists(); ++number)
        target = audioFolder.getChildFile (base + " " + juce::String (number) + extension);

    LogicAudioFile result;
    if (copy)
    {
        if (! copyRegularFile (source.file, target))
            return {};
        result = source;
    }
    else
    {
        if (! convertToLogicWav (source, rate, target, formats))
            return {};
        // A converted file has a new rate, depth, length and size, so its facts are read back from
        // the target. For a plain copy those of the source still hold.
        if (! probeLogicAudioFile (target, formats, result))
        {
            target.deleteFile();
            return {};
        }
    }
    // The entry keeps the source path, since the search at the top compares source paths. With the
    // target path left in, the next region of a converted source would be converted again.
    result.file = source.file;
    result.fileName = target.getFileName().toStdString();
    placed.push_back (result);
    return result;
}

// audioFiles[i] belongs to audioRegions[i], so both lists must run in step. The rate is chosen
// once, before entries are removed, and holds for the whole package.
void placeLogicAudioFiles (LogicExportPlan& plan, const juce::File& package, juce::AudioFormatManager& formats,
                           LogicExportResult& result)
{
    const auto audioFolder = package.getChildFile ("Media").getChildFile ("Audio Files");
    const auto rate = chooseLogicSampleRate (plan.audioFiles);
    std::vector<LogicAudioFile> placed;
    for (std::size_t i = 0; i < plan.audioRegions.size();)
    {
        const auto facts = placeLogicAudioFile (plan.audioFiles[i], audioFolder, rate, formats, placed);
        if (facts.fileName.empty())
        {
            result.omissions.push_back (
                { plan.audioFiles[i].file.getFullPathName().toStdString(), "this audio format cannot be read", {} });
            // Both lists lose the same index to stay paired. The index does not advance, because
            // the next region has moved into this place.
            plan.audioRegions.erase (plan.audioRegions.begin() + (std::ptrdiff_t) i);
            plan.audioFiles.erase (plan.audioFiles.begin() + (std::ptrdiff_t) i);
            continue;
        }
        auto& region = plan.audioRegions[i];
        region.fileName = facts.fileName;
        region.container = facts.container;
        region.sampleRate = (std::int32_t) facts.sampleRate;
        region.channels = (std::int32_t) facts.channels;
        region.bitsPerSample = (std::int32_t) facts.bitsPerSample;
        region.lengthInSamples = facts.lengthInSamples;
        region.fileSize = facts.fileSize;
        ++i;
    }
}

} // namespace sarnik
