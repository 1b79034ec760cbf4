// The Live template is the data file beside the writer, compiled in byte for
// byte, and a well-formed XML document as xmllint and our own parser read it.

#include "Core/Export/Writers/Ableton/AbletonTemplates.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <pugixml.hpp>

TEST (AbletonExportTemplate, IsTheDataFileBesideTheWriterAsAWellFormedLiveSet)
{
    const auto file = juce::File (SARNIK_TESTS_DIR).getSiblingFile ("Source").getChildFile (
        "Core/Export/Writers/Ableton/AbletonExportTemplate.xml");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();

    const auto built = sarnik::abletonExportTemplate();
    ASSERT_EQ (built.size(), bytes.getSize());
    EXPECT_EQ (built, std::string_view (static_cast<const char*> (bytes.getData()), bytes.getSize()));

    pugi::xml_document document;
    const auto parsed = document.load_buffer (built.data(), built.size());
    EXPECT_TRUE (parsed) << parsed.description() << " at byte " << parsed.offset;
    EXPECT_STREQ (document.document_element().name(), "Ableton");
    EXPECT_TRUE (document.document_element().child ("LiveSet"));

    juce::ChildProcess xmllint;
    if (! xmllint.start (juce::StringArray {"xmllint", "--noout", file.getFullPathName()}))
        GTEST_SKIP() << "no xmllint";
    const auto said = xmllint.readAllProcessOutput();
    EXPECT_EQ (xmllint.getExitCode(), 0u) << said;
    EXPECT_EQ (said, "");
}
