// The outer clips that play audio, each with its own tree: found at any depth,
// in id order, one scene or the arrangement, never a clip of another project,
// and the inner clips of one outer clip never mixed into another's.

#include "Core/Database/Queries/AudioClipTrees.h"

#include "Core/Update/Store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;
using namespace sarnik::test;

// Contents and deeper clips are separate arguments, so a level can hold notes, audio or nothing
// and still have clips below it.
Clip inner (std::vector<ClipContent> contents, std::vector<Clip> below = {})
{
    Clip clip;
    clip.placement = ClipPlacement::inner;
    clip.time = "0";
    clip.contents = std::move (contents);
    clip.innerClips = std::move (below);
    return clip;
}

ClipContent audio (const std::string& path)
{
    ClipContent content;
    content.kind = ContentKind::audio;
    content.filePath = path;
    return content;
}

// The kind is left at its default; the first test expects such a content to read back as notes.
ClipContent notes()
{
    ClipContent content;
    content.notes = {note ("0", "60")};
    return content;
}

// Takes and returns the clip by value, so it can wrap a builder call in one expression.
Clip named (Clip clip, const std::string& name)
{
    clip.name = name;
    return clip;
}

/** An arrangement clip on t1 around the inner clips, with no contents of its own. */
Clip wrapper (const std::string& name, std::vector<Clip> below)
{
    // notesClip supplies the track and placement; its contents are then cleared, so any audio
    // found can come only from the inner clips.
    auto clip = notesClip ("t1", "", "8", {});
    clip.contents.clear();
    clip.name = name;
    clip.innerClips = std::move (below);
    return clip;
}

/** A project whose outer clips hold audio at every depth, beside notes-only clips. */
Project audioProject (const std::string& path)
{
    auto project = smallProject (path);
    project.clips[0].name = "notes only";
    project.clips[1] = named (audioClip ("t2", "/s/kick.wav", std::nullopt, "0"), "own audio");
    // Audio once directly below the outer clip and once a level deeper, under a notes clip. Both
    // must be found, and together they make severalInnerClips true.
    project.clips.push_back (wrapper ("two audio clips", {inner ({audio ("/s/snare.wav")}),
                                                         inner ({notes()}, {inner ({audio ("/s/hat.wav")})})}));
    // Inner clips at two depths but no audio in them, so this clip must be absent from the
    // results.
    project.clips.push_back (wrapper ("notes wrapper", {inner ({notes()}, {inner ({notes()})})}));
    // Two inner clips, yet only one audio clip, found below an inner clip with no contents. This
    // separates severalInnerClips, which is expected to be false here, from a plain count of
    // children.
    project.clips.push_back (wrapper ("one audio clip", {inner ({notes()}), inner ({}, {inner ({audio ("/s/kick.wav")})})}));
    project.scenes.push_back ({"s1", "Scene", std::nullopt, std::nullopt});
    auto sceneClip = named (audioClip ("t1", "/s/loop.wav", std::nullopt, "0"), "scene audio");
    // Moves the clip from the arrangement to the scene, so a read of the arrangement must leave it
    // out.
    sceneClip.placement = ClipPlacement::scene;
    sceneClip.scene = "s1";
    sceneClip.slot = "slot-1";
    project.clips.push_back (sceneClip);
    // Keeps one analysis entry for each clip, so it has to follow the last push_back.
    project.clipAnalyses.resize (project.clips.size());
    return project;
}

std::vector<std::string> namesOf (const std::vector<AudioClipTree>& clips)
{
    // A clip without a name appears as "?", which keeps its place visible when lists are compared.
    std::vector<std::string> names;
    for (const auto& entry : clips)
        names.push_back (entry.clip.name.value_or ("?"));
    return names;
}

std::string firstPath (const Clip& clip)
{
    // The empty check protects front(), and an empty string then stands for a clip without
    // contents.
    return clip.contents.empty() ? std::string() : clip.contents.front().filePath;
}
} // namespace

TEST (AudioClipTrees, eachOuterClipWithAudioComesWithItsOwnTreeInIdOrder)
{
    StoreLibrary library;
    // A second project with the same clips, stored first. If its rows leaked in, the names would
    // appear twice.
    library.store (audioProject ("/m/other.dawproject"));
    const auto projectId = library.store (audioProject ("/m/a.dawproject")).projectId;

    std::vector<AudioClipTree> clips;
    // Scene id 0 asks for the arrangement, so "scene audio" is not in the expected names.
    ASSERT_EQ (readAudioClipTrees (library.db, projectId, clips, 0), "");
    ASSERT_EQ (namesOf (clips), (std::vector<std::string> {"own audio", "two audio clips", "one audio clip"}));
    for (std::size_t i = 0; i < clips.size(); ++i)
    {
        // Both projects use the same clip names, so the owner has to be checked by id.
        EXPECT_EQ (library.integer ("SELECT project_id FROM clips WHERE id = " + juce::String (clips[i].clipId)),
                   projectId);
        if (i > 0)
        {
            EXPECT_LT (clips[i - 1].clipId, clips[i].clipId);
        }
    }

    EXPECT_EQ (firstPath (clips[0].clip), "/s/kick.wav");
    EXPECT_TRUE (clips[0].clip.innerClips.empty());
    EXPECT_FALSE (clips[0].severalInnerClips);

    // The whole tree comes back, including the notes clip that lies between the outer clip and
    // hat.wav.
    const auto& two = clips[1].clip;
    ASSERT_EQ (two.innerClips.size(), 2u);
    EXPECT_EQ (firstPath (two.innerClips[0]), "/s/snare.wav");
    ASSERT_EQ (two.innerClips[1].innerClips.size(), 1u);
    EXPECT_EQ (firstPath (two.innerClips[1].innerClips[0]), "/s/hat.wav");
    EXPECT_TRUE (clips[1].severalInnerClips);

    const auto& one = clips[2].clip;
    ASSERT_EQ (one.innerClips.size(), 2u);
    // A sibling that holds notes stays in the tree, although it plays no audio itself.
    EXPECT_EQ (one.innerClips[0].contents.front().kind, ContentKind::notes);
    ASSERT_EQ (one.innerClips[1].innerClips.size(), 1u);
    EXPECT_EQ (firstPath (one.innerClips[1].innerClips[0]), "/s/kick.wav");
    EXPECT_FALSE (clips[2].severalInnerClips);
}

TEST (AudioClipTrees, aSceneGivesOnlyItsOwnClipsAndAProjectWithoutAudioNone)
{
    StoreLibrary library;
    const auto projectId = library.store (audioProject ("/m/a.dawproject")).projectId;
    const auto otherId = library.store (smallProject ("/m/notes.dawproject")).projectId;
    const auto sceneId = library.integer ("SELECT id FROM scenes WHERE project_id = " + juce::String (projectId));

    std::vector<AudioClipTree> clips;
    ASSERT_EQ (readAudioClipTrees (library.db, projectId, clips, sceneId), "");
    EXPECT_EQ (namesOf (clips), (std::vector<std::string> {"scene audio"}));
    ASSERT_EQ (clips.size(), 1u);
    EXPECT_EQ (firstPath (clips[0].clip), "/s/loop.wav");

    // No scene has this id. That is no error, but the clip left from the read before must be gone.
    ASSERT_EQ (readAudioClipTrees (library.db, projectId, clips, sceneId + 1000), "");
    EXPECT_TRUE (clips.empty());
    // A project with notes alone also gives an empty list and no error.
    ASSERT_EQ (readAudioClipTrees (library.db, otherId, clips, 0), "");
    EXPECT_TRUE (clips.empty());
}
