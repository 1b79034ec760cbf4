/*
 * Lets a test run the plugin picture code without a real list, window, file dialog or settings
 * file. The test fills public members that the code under test reads back, such as the projects,
 * the screen bounds and the stored values. Calls in the other direction are kept in public members
 * too, and the test compares them afterwards.
 */
#pragma once

// Recording stand-ins for the plugin sound list, the picture window, the save
// chooser and the settings, and pictures written as PNG files.

#include "App/Shell/UiStateSettings.h"
#include "UI/Views/PluginLook/PluginLookPorts.h"

#include <gtest/gtest.h>

#include <map>

namespace sarnik::test
{
inline juce::File writePng (const juce::File& file, int width, int height, juce::Colour colour = juce::Colours::red)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file writes after its old content, so the file has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

class RecordingList : public PluginSoundListPort
{
public:
    std::vector<PreviewProject> projects;
    std::optional<juce::Rectangle<int>> bounds;
    std::vector<std::pair<std::int64_t, int>> states;
    // Holds the last thumbnail for a track, while the states, statuses and notes keep all calls in
    // order.
    std::map<std::int64_t, juce::Image> pictures;
    std::vector<std::pair<std::int64_t, juce::String>> statuses;
    std::vector<std::pair<std::int64_t, juce::String>> notes;

    const std::vector<PreviewProject>& lookProjects() const override { return projects; }
    void setLookState (std::int64_t trackId, int state) override { states.emplace_back (trackId, state); }
    void setLookPicture (std::int64_t trackId, const juce::Image& thumbnail) override { pictures[trackId] = thumbnail; }
    void previewStatus (std::int64_t trackId, const juce::String& text, bool busy) override
    {
        // A busy status fails the running test, since the record below does not keep the flag.
        EXPECT_FALSE (busy);
        statuses.emplace_back (trackId, text);
    }
    void previewNote (std::int64_t trackId, const juce::String& text) override { notes.emplace_back (trackId, text); }
    std::optional<juce::Rectangle<int>> topLevelScreenBounds() const override { return bounds; }
};

class RecordingWindow : public PluginLookWindowPort
{
public:
    std::optional<juce::Point<int>> remembered;
    juce::Image picture;
    float scale = 0.0f;
    juce::String title;
    juce::Time made;
    juce::Rectangle<int> area;
    // Counts the setPicture calls, as the fields above hold just the latest one.
    int pictures = 0;
    juce::StringArray statusTexts;

    void setRememberedPosition (std::optional<juce::Point<int>> position) override { remembered = position; }
    void setPicture (const juce::Image& p, float s, const juce::String& t, juce::Time m,
                     juce::Rectangle<int> a) override
    {
        picture = p;
        scale = s;
        title = t;
        made = m;
        area = a;
        ++pictures;
    }
    void setStatusText (const juce::String& text) override { statusTexts.add (text); }
    void* nativeHandle() const override { return nullptr; }
};

class RecordingChooser : public LookSaveChooser
{
public:
    struct Launch
    {
        juce::String title;
        juce::File suggested;
        juce::String pattern;
        bool warn = false;
        std::function<void (const juce::File&)> answer;
    };
    // Belongs to the test, which must set it before launch and keep it alive. The records, with
    // their answer callbacks, then outlast the chooser.
    std::vector<Launch>* launches = nullptr;

    void launch (const juce::String& title, const juce::File& suggested, const juce::String& pattern, bool warn,
                 std::function<void (const juce::File&)> answer) override
    {
        launches->push_back ({ title, suggested, pattern, warn, std::move (answer) });
    }
};

class MemorySettings : public SettingsStore
{
public:
    std::map<juce::String, juce::String> values;
    // Looks before indexing, because operator[] would add an empty entry and a mere read would
    // then show up in a test that expects no values.
    juce::String read (const juce::String& key) override { return values.count (key) != 0 ? values[key] : juce::String(); }
    void write (const juce::String& key, const juce::String& value) override { values[key] = value; }
};
} // namespace sarnik::test
