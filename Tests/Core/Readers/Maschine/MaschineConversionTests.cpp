// The conversion of read Maschine projects into the project document: group
// and sound tracks with their levels, scenes, the song's repetitions, devices,
// samples and the findings of what could not be taken over.

#include "Core/Readers/Maschine/MaschineConversion.h"
#include "Core/Readers/Maschine/MaschineProjectReader.h"
#include "MaschineTestProjects.h"

#include <gtest/gtest.h>

namespace sarnik::maschine
{
namespace
{
namespace writer = test::maschine;

MaschineProject readProject (const writer::Project& description)
{
    const auto file = writer::maschineFile (description);
    auto read = parseMaschineProject (reinterpret_cast<const std::uint8_t*> (file.data()), file.size());
    EXPECT_TRUE (read.project.has_value()) << read.error;
    return read.project ? std::move (*read.project) : MaschineProject {};
}

const XmlNode& child (const XmlNode& node, const std::string& name)
{
    static const XmlNode none;
    const auto* found = findChild (node, name);
    EXPECT_NE (found, nullptr) << name;
    return found != nullptr ? *found : none;
}

std::string attribute (const XmlNode& node, const std::string& name)
{
    return attributeText (node, name).value_or ("<none>");
}

std::string findingsText (const std::vector<ImportFinding>& findings)
{
    std::string text;
    for (const auto& finding : findings)
        text += finding.code + "=" + finding.detail + ";";
    return text;
}

TEST (MaschineConversion, TheBandBecomesGroupsScenesAndASong)
{
    const auto project = readProject (writer::bandProject (20));
    const auto conversion = convertMaschineProject (project, {});
    ASSERT_TRUE (conversion.document.has_value());
    const auto& document = *conversion.document;
    EXPECT_EQ (attribute (child (document, "Application"), "version"), "2.18.2");
    const auto& transport = child (document, "Transport");
    EXPECT_EQ (attribute (child (transport, "Tempo"), "value"), "96");
    EXPECT_EQ (attribute (child (transport, "TimeSignature"), "numerator"), "3");

    const auto& structure = child (document, "Structure");
    ASSERT_EQ (structure.children.size(), 2u);
    const auto& drums = structure.children[0];
    EXPECT_EQ (attribute (drums, "id"), "maschine_group_0");
    EXPECT_EQ (attribute (drums, "name"), "Drums");
    EXPECT_EQ (attribute (child (child (drums, "Channel"), "Volume"), "value"), "1");
    EXPECT_EQ (attribute (child (child (drums, "Channel"), "Pan"), "value"), "0.5");
    ASSERT_EQ (drums.children.size(), 4u);
    const auto& kick = drums.children[0];
    EXPECT_EQ (attribute (kick, "id"), "maschine_track_0");
    EXPECT_EQ (attribute (kick, "name"), "Kick");
    EXPECT_EQ (attribute (kick, "contentType"), "notes");
    EXPECT_EQ (attribute (child (child (kick, "Channel"), "Volume"), "value"), "3.162278");
    EXPECT_EQ (attribute (child (child (kick, "Channel"), "Pan"), "value"), "0");
    EXPECT_EQ (attribute (drums.children[2], "contentType"), "audio");
    EXPECT_EQ (attribute (structure.children[1].children[0], "id"), "maschine_track_3");

    const auto& scenes = child (document, "Scenes");
    ASSERT_EQ (scenes.children.size(), 2u);
    const auto& intro = scenes.children[0];
    EXPECT_EQ (attribute (intro, "id"), "maschine_scene_28672");
    EXPECT_EQ (attribute (intro, "name"), "Intro");
    const auto& slots = child (intro, "Lanes").children;
    ASSERT_EQ (slots.size(), 4u);
    EXPECT_EQ (attribute (slots[2], "id"), "maschine_scene_28672_2");
    const auto& audioClip = slots[2].children.at (0);
    EXPECT_EQ (attribute (audioClip, "time"), "1");
    EXPECT_EQ (attribute (audioClip, "duration"), "3");
    EXPECT_EQ (attribute (audioClip, "contentTimeUnit"), "beats");
    const auto& notesClip = slots[0].children.at (0);
    EXPECT_EQ (attribute (notesClip, "duration"), "4");
    EXPECT_EQ (attribute (notesClip, "name"), "Verse Beat");
    const auto& notes = child (notesClip, "Notes").children;
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_EQ (attribute (notes[1], "time"), "1");
    EXPECT_EQ (attribute (notes[1], "duration"), "0.25");
    EXPECT_EQ (attribute (notes[0], "vel"), "1");

    // Section one plays the verse twice, section two moves on, section three the fill three times.
    const auto& lanes = child (child (document, "Arrangement"), "Lanes").children;
    ASSERT_EQ (lanes.size(), 4u);
    const std::size_t counts[] { 5, 5, 2, 1 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ (lanes[i].children.size(), counts[i]) << i;
    const auto& snare = lanes[1].children;
    EXPECT_EQ (attribute (snare[1], "time"), "4");
    EXPECT_EQ (attribute (snare[2], "time"), "9");
    EXPECT_EQ (attribute (snare[4], "time"), "12.2");
    EXPECT_EQ (attribute (snare[4], "duration"), "0.8");
    EXPECT_EQ (child (snare[4], "Notes").children.size(), 1u);
    EXPECT_EQ (attribute (lanes[2].children[1], "time"), "5");

    ASSERT_EQ (conversion.devices.size(), 2u);
    EXPECT_FALSE (conversion.devices[0].track.has_value());
    EXPECT_EQ (conversion.devices[1].track, std::optional<std::string> ("maschine_track_3"));
    EXPECT_EQ (findingsText (conversion.findings), "maschine_audio_ohne_tonquelle=3 Audio-Clips;");
    EXPECT_TRUE (conversion.sampleReferences.empty());
}

TEST (MaschineConversion, WhatCannotBeTakenOverIsCounted)
{
    struct Case
    {
        const char* what;
        writer::Project project;
        std::string findings;
    };
    std::vector<Case> cases;
    auto unnamed = writer::bandProject (12);
    unnamed.groups[1].sounds[0].name.clear();
    unnamed.numerator = 0;
    cases.push_back ({ "unnamed sound and no metre", unnamed,
                       "maschine_taktart_unbekannt=Taktart;maschine_soundname_unbekannt=1 Spuren;"
                       "maschine_audio_ohne_tonquelle=3 Audio-Clips;" });
    auto unusable = writer::bandProject (12);
    unusable.groups[0].patterns[0].slots[2].audio = { { 3840, 2 }, { 0, 0 }, { 0, 2, 1 } };
    unusable.sections.clear();
    cases.push_back ({ "audio at the pattern's end, of another sound, with other numbers", unusable,
                       "maschine_audio_nicht_gelesen=3 Audio-Clips;" });
    auto beside = writer::bandProject (12);
    beside.groups[0].sounds[0].audioSample = "/x/Other.wav";
    beside.groups[0].patterns[1].slots[0].audio = { { 0, 0 } };
    beside.sections.clear();
    cases.push_back ({ "audio beside notes", beside,
                       "maschine_audio_ohne_tonquelle=1 Audio-Clips;maschine_audio_neben_noten=1 Audio-Clips;" });
    auto withoutScenes = writer::bandProject (12);
    withoutScenes.scenes = { { "Intro", { { 0, 0 }, { 1, 0 } } } };
    withoutScenes.sections = { { 0, 3840 } };
    cases.push_back ({ "a pattern in no scene", withoutScenes,
                       "maschine_pattern_ohne_szene=1 Pattern;maschine_audio_ohne_tonquelle=2 Audio-Clips;" });
    for (const auto& c : cases)
    {
        const auto conversion = convertMaschineProject (readProject (c.project), {});
        EXPECT_EQ (findingsText (conversion.findings), c.findings) << c.what;
    }
}

TEST (MaschineConversion, ScenesThatCannotBeReadGiveAScenePerPattern)
{
    auto project = readProject (writer::bandProject (12));
    project.scenes.clear();
    project.scenesRead = false;
    project.sections.clear();
    project.songRead = false;
    const auto conversion = convertMaschineProject (project, {});
    const auto& scenes = child (*conversion.document, "Scenes").children;
    ASSERT_EQ (scenes.size(), 3u);
    EXPECT_EQ (attribute (scenes[0], "id"), "maschine_pattern_18944");
    EXPECT_EQ (findChild (*conversion.document, "Arrangement"), nullptr);
    EXPECT_EQ (findingsText (conversion.findings), "maschine_pattern_ohne_szene=3 Pattern;maschine_audio_ohne_tonquelle=1 "
                                                   "Audio-Clips;maschine_szenen_unbekannt=Szenen;");
}

TEST (MaschineConversion, ASongPastTheBudgetIsLeftOut)
{
    const auto project = readProject (writer::bandProject (12));
    ImportBudget budget;
    budget.clips = 12;
    const auto conversion = convertMaschineProject (project, {}, budget);
    EXPECT_EQ (findChild (*conversion.document, "Arrangement"), nullptr);
    EXPECT_NE (findingsText (conversion.findings).find ("maschine_song_unbekannt=Song;"), std::string::npos);
    budget.clips = 19;
    const auto within = convertMaschineProject (project, {}, budget);
    EXPECT_NE (findChild (*within.document, "Arrangement"), nullptr);

    // Scenes past the budget stop where they pass it, so that the document fails the import's budget.
    budget.clips = 3;
    const auto scenes = convertMaschineProject (project, {}, budget);
    std::size_t clips = 0;
    for (const auto& scene : child (*scenes.document, "Scenes").children)
        clips += child (scene, "Lanes").children.size();
    EXPECT_EQ (clips, 4u);
    EXPECT_EQ (findChild (*scenes.document, "Arrangement"), nullptr);
}

TEST (MaschineConversion, TheLookupFindsSamplesAndListsTheMissingOnce)
{
    auto description = writer::bandProject (12);
    description.groups[1].sounds[0].samples = { "/Users/me/Samples/Kick.wav" };
    const auto project = readProject (description);
    const MaschineSampleLookup lookup = [] (const std::string& path)
    {
        AudioHeaderLookup answer;
        if (path == "/Users/me/Loops/Beat.wav")
        {
            answer.fileExists = true;
            answer.header = AudioHeader { "wav", "pcm", 88200, 2, 44100, 16 };
        }
        answer.fileExists = answer.fileExists || path == "//Samples/Snare.wav";
        return answer;
    };
    const auto conversion = convertMaschineProject (project, lookup);
    std::vector<std::string> missing;
    for (const auto& reference : conversion.sampleReferences)
        missing.push_back (reference.lookupPath);
    EXPECT_EQ (missing, (std::vector<std::string> { "/Users/me/Samples/Kick.wav", "C:/Users/me/Library/Loops/Snare Roll.wav" }));
    ASSERT_EQ (conversion.instrumentSamples.size(), 2u);
    EXPECT_EQ (conversion.instrumentSamples[0].path, "//Samples/Snare.wav");
    EXPECT_EQ (conversion.instrumentSamples[0].track, OptionalText (std::string ("maschine_group_0")));
    EXPECT_EQ (conversion.instrumentSamples[0].part, "Snare");
    EXPECT_EQ (conversion.instrumentSamples[0].device, "maschine_sampler");

    const auto& slot = child (child (*conversion.document, "Scenes").children[0], "Lanes").children[2];
    const auto& warps = child (slot.children.at (0), "Warps");
    ASSERT_EQ (warps.children.size(), 3u);
    EXPECT_EQ (attribute (warps.children[1], "time"), "8");
    EXPECT_EQ (attribute (warps.children[1], "contentTime"), "2");
    EXPECT_EQ (attribute (warps.children[2], "sampleRate"), "44100");
    EXPECT_EQ (attribute (warps.children[2], "channels"), "2");
    EXPECT_EQ (attribute (child (warps.children[2], "File"), "path"), "/Users/me/Loops/Beat.wav");
}

} // namespace
} // namespace sarnik::maschine
