#pragma once

// What the Live set writer's tests share: small timelines, the written set
// read back as an element tree, and the command-line checkers.

#include "Core/Export/Writers/Ableton/AbletonExport.h"
#include "Core/Export/Writers/Ableton/AbletonTemplates.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <set>
#include <memory>

namespace sarnik::test
{

inline ExportNote liveNote (double start, double length, int key, int velocity = 100, int section = -1)
{
    ExportNote note;
    note.start = start;
    note.length = length;
    note.key = key;
    note.velocity = velocity;
    note.section = section;
    return note;
}

inline ExportTrack liveTrack (const std::string& name, const std::string& id, const std::string& contentType = "notes")
{
    ExportTrack track;
    track.name = name;
    track.id = id;
    track.contentType = contentType;
    return track;
}

/** The unpacked text of a written set; empty when it cannot be read. */
inline juce::String gunzippedText (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    juce::GZIPDecompressorInputStream gzip (&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    return gzip.readEntireStreamAsString();
}

/** A written set as an element tree; null when it cannot be read. */
inline std::unique_ptr<juce::XmlElement> readLiveSet (const juce::File& file)
{
    return juce::parseXML (gunzippedText (file));
}

struct WrittenSet
{
    ProjectWriteResult result;
    std::unique_ptr<juce::XmlElement> root;
    juce::XmlElement* liveSet = nullptr;
};

/** Writes the timeline into folder/name and reads it back. */
inline WrittenSet writeLiveSet (const ExportTimeline& timeline, const juce::File& folder,
                                const char* name = "Export.als")
{
    WrittenSet written;
    const auto file = folder.getChildFile (name);
    written.result = writeAbletonExport (timeline, file, abletonExportTemplate());
    written.root = readLiveSet (file);
    if (written.root != nullptr)
        written.liveSet = written.root->getChildByName ("LiveSet");
    return written;
}

/** The elements of that name under element, in document order. */
inline std::vector<juce::XmlElement*> elementsNamed (juce::XmlElement& element, const char* name)
{
    std::vector<juce::XmlElement*> found;
    std::vector<juce::XmlElement*> stack { &element };
    while (! stack.empty())
    {
        auto* e = stack.back();
        stack.pop_back();
        if (std::string (name) == "*" || e->hasTagName (name))
            found.push_back (e);
        std::vector<juce::XmlElement*> children;
        for (auto* child = e->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            children.push_back (child);
        stack.insert (stack.end(), children.rbegin(), children.rend());
    }
    return found;
}

inline juce::String valueAt (juce::XmlElement* element, const char* path)
{
    const juce::StringArray steps = juce::StringArray::fromTokens (path, "/", "");
    for (const auto& step : steps)
        element = element != nullptr ? element->getChildByName (step) : nullptr;
    return element != nullptr ? element->getStringAttribute ("Value") : juce::String ("<missing>");
}

/** A 16-bit WAV file of the given length and channel count. */
inline void writeTestWav (const juce::File& file, double seconds, int channels = 2, double rate = 44100.0)
{
    ASSERT_TRUE (writeSineWav (file, rate, channels, (int) (seconds * rate))) << file.getFullPathName();
}

/** The ids of a written set hold together: every target id (and locator id)
    is unique and below `NextPointeeId`, and every `PointeeId` names one. */
inline void expectConsistentIds (juce::XmlElement& liveSet)
{
    const int next = liveSet.getChildByName ("NextPointeeId")->getIntAttribute ("Value");
    std::set<juce::String> ids;
    for (auto* e : elementsNamed (liveSet, "*"))
    {
        const auto tag = e->getTagName();
        if (! e->hasAttribute ("Id") || ! (tag.endsWith ("Target") || tag.startsWith ("ControllerTargets.") || tag == "Locator"))
            continue;
        const auto id = e->getStringAttribute ("Id");
        EXPECT_TRUE (ids.insert (id).second) << "repeated id " << id << " on " << tag;
        EXPECT_LT (id.getIntValue(), next) << tag;
    }
    for (auto* pointee : elementsNamed (liveSet, "PointeeId"))
        EXPECT_TRUE (ids.count (pointee->getStringAttribute ("Value")) == 1)
            << "PointeeId " << pointee->getStringAttribute ("Value") << " names no target";
}

/** Every `FileRef` of the set, followed from the set's folder, names an existing file. */
inline int expectFileRefsResolve (juce::XmlElement& liveSet, const juce::File& setFolder)
{
    int resolved = 0;
    for (auto* fileRef : elementsNamed (liveSet, "FileRef"))
    {
        auto folder = setFolder;
        if (auto* path = fileRef->getChildByName ("RelativePath"))
            for (auto* step = path->getFirstChildElement(); step != nullptr; step = step->getNextElement())
            {
                const auto dir = step->getStringAttribute ("Dir");
                folder = dir.isEmpty() ? folder.getParentDirectory() : folder.getChildFile (dir);
            }
        const auto sample = folder.getChildFile (valueAt (fileRef, "Name"));
        EXPECT_TRUE (sample.existsAsFile()) << sample.getFullPathName();
        resolved += sample.existsAsFile() ? 1 : 0;
    }
    return resolved;
}

/** gzip -t on the file and xmllint --noout on its text; the test is marked skipped for a missing tool. */
inline void expectToolsAccept (const juce::File& file)
{
    if (! haveTool ("gzip") || ! haveTool ("xmllint"))
        GTEST_SKIP() << "gzip or xmllint is missing";
    const auto quoted = file.getFullPathName().quoted();
    EXPECT_TRUE (runShell (("gzip -t " + quoted).toStdString())) << file.getFullPathName();
    EXPECT_TRUE (runShell (("gunzip -c " + quoted + " | xmllint --noout -").toStdString())) << file.getFullPathName();
}

} // namespace sarnik::test
