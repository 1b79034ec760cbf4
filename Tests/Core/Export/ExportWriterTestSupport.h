#pragma once

// What the project writers' tests share: the timeline of a real project file
// read and stored as the library update does, loaded back and built as a
// project export builds it; an empty timeline that passes the writers' plan
// check; and small sample files.

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/FixtureFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace sarnik::test
{

/** The file read, stored and loaded back; its export timeline, none when it does not read. */
inline std::optional<ExportTimeline> storedFileTimeline (StoreLibrary& library, const juce::File& file,
                                                         bool acceptTempoChanges)
{
    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    EXPECT_EQ (scan.error, "") << file.getFullPathName();
    if (scan.error.isNotEmpty())
        return std::nullopt;
    ProjectWriter::Result stored;
    EXPECT_EQ (library.store (scan.project, stored), "") << file.getFullPathName();
    Project project;
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, project), "") << file.getFullPathName();
    return buildExportTimeline (project, acceptTempoChanges, true, false, false);
}

/** The fixture's export timeline, built as an export of it is (tempo changes
    accepted when the project has them); none when the fixture is not there. */
inline std::optional<ExportTimeline> storedTimeline (StoreLibrary& library, const char* folder, const char* name)
{
    const auto file = fixtureFile (folder, name);
    if (fixtureMissing (file))
        return std::nullopt;
    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    EXPECT_EQ (scan.error, "") << name;
    ProjectWriter::Result stored;
    EXPECT_EQ (library.store (scan.project, stored), "") << name;
    Project project;
    EXPECT_EQ (loadProjectFromDatabase (library.db, stored.projectId, project), "") << name;
    return buildExportTimeline (project, project.tempoAutomated || project.timeSigAutomated, true, false, false);
}

/** A timeline that passes the plan check: built, 120 bpm, 4/4, nothing in it. */
inline ExportTimeline plainExportTimeline()
{
    ExportTimeline timeline;
    timeline.ok = true;
    timeline.tempo = 120.0;
    timeline.numerator = 4;
    timeline.denominator = 4;
    return timeline;
}

/** A 16-bit WAV file of a quiet sine on every channel. */
inline bool writeSineWav (const juce::File& file, double rate, int channels, int frames)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat format;
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, (float) std::sin (i * 0.01 * (c + 1)) * 0.5f);
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

} // namespace sarnik::test
