#pragma once

// Checks of written DAWproject files: the archive and schema checkers of the
// command line, the documents read out of the archive by our zip reader, and
// the file read back through our own DAWproject import into a timeline.

#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Writers/Dawproject/DawprojectClips.h"
#include "Core/Export/Writers/Dawproject/DawprojectExport.h"
#include "Core/Formats/XmlElementText.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/ZipArchive.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace sarnik::test
{

/** The track's note clips as the written document holds them: the Clips element written out and read back. */
inline std::unique_ptr<juce::XmlElement> writtenNoteClips (const ExportTrack& track, std::int32_t& ids,
                                                         ProjectWriteResult& result)
{
    juce::XmlElement clips ("Clips");
    XmlListTexts lists;
    writeDawprojectNoteClips (clips, track, ids, result, lists);
    return juce::parseXML (juce::String::fromUTF8 (xmlElementText (clips, 0, &lists).c_str()));
}

inline juce::File dawprojectSchemas()
{
    return juce::File (SARNIK_FIXTURES_DIR).getSiblingFile ("schemas").getChildFile ("dawproject");
}

/** unzip and xmllint are there, and so are the schemas. */
inline bool dawprojectCheckersPresent()
{
    return runShell ("command -v unzip && command -v xmllint")
           && dawprojectSchemas().getChildFile ("Project.xsd").existsAsFile();
}

/** One entry of the archive file as text; empty with a test failure when it cannot be read. */
inline std::string archiveEntryText (const juce::File& archive, const std::string& name)
{
    juce::MemoryBlock block;
    EXPECT_TRUE (archive.loadFileAsData (block)) << archive.getFullPathName();
    ZipReader reader (block.getData(), block.getSize());
    EXPECT_EQ (reader.listing().error, "");
    const auto got = reader.extract (name);
    EXPECT_TRUE (got.bytes.has_value()) << name << ": " << got.error;
    return got.bytes ? std::string (got.bytes->begin(), got.bytes->end()) : std::string();
}

inline XmlNode projectDocument (const juce::File& archive)
{
    auto loaded = parseXmlText (archiveEntryText (archive, "project.xml"));
    EXPECT_TRUE (loaded.root.has_value());
    return loaded.root ? std::move (*loaded.root) : XmlNode();
}

/** unzip -t accepts the archive, and project.xml and metadata.xml pass their schemas. */
inline void expectValidDawproject (const juce::File& archive)
{
    TempFolder temp;
    const auto path = archive.getFullPathName().quoted().toStdString();
    EXPECT_TRUE (runShell ("unzip -tqq " + path)) << "unzip -t " << path;
    for (const auto& [entry, schema] : { std::pair<const char*, const char*> { "project.xml", "Project.xsd" },
                                         std::pair<const char*, const char*> { "metadata.xml", "MetaData.xsd" } })
    {
        const auto text = archiveEntryText (archive, entry);
        const auto file = temp.file (entry);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        const auto command = "xmllint --noout --schema "
                             + dawprojectSchemas().getChildFile (schema).getFullPathName().quoted().toStdString() + " "
                             + file.getFullPathName().quoted().toStdString();
        EXPECT_TRUE (runShell (command)) << entry << " of " << path << " fails " << schema;
    }
}

/** The written file imported, stored and loaded as the library does, built into a timeline. */
inline std::optional<ExportTimeline> readBackTimeline (StoreLibrary& library, const juce::File& file)
{
    return storedFileTimeline (library, file, true);
}

/** The omissions of the result whose reason is exactly this text. */
inline std::size_t omissionsWithReason (const ProjectWriteResult& result, const std::string& reason)
{
    std::size_t count = 0;
    for (const auto& omission : result.omissions)
        count += omission.reason == reason ? 1 : 0;
    return count;
}

} // namespace sarnik::test
