// The main content in English, German, French and Japanese at the window's first size and
// at a large one, over a library of the Live sets: every main tab and an opened project
// are pictured in build/screenshots/view-layout-<code>-<size>-<view>.png, the header keeps
// all its controls apart, and in each view no two controls side by side overlap and no
// button is narrower than its text.

#include "Tests/UI/InterfaceLanguage.h"
#include "Tests/UI/ViewShots.h"

#include "App/Shell/UiLanguage.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "Support/WindowPump.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SarnikTabBar.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/FilterStudio/FilterStudioView.h"
#include "UI/Views/FilterStudio/StudioTiles.h"
#include "UI/Views/Library/LibraryView.h"
#include "UI/Views/ProjectTable.h"
#include "Window/MainContent.h"
#include "Window/ProjectHost.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
/** The look as the application makes it the default at its start, whatever default an
    earlier test left; that default again when it goes. */
struct ApplicationLook
{
    ApplicationLook() : previous (juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
    }
    ~ApplicationLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&previous);
        juce::Typeface::clearTypefaceCache();
    }

    juce::LookAndFeel& previous;
    SarnikLookAndFeel look;
};

/** The text as the views draw it (the tab bar's font, white on nothing). */
juce::Image drawnText (const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 360, 28, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.setFont (uiFont (13.0f, true));
    g.drawSingleLineText (text, 4, 20);
    return image;
}

/** The Japanese text is drawn in its letters: ink, and not the boxes that as many code points
    of no typeface draw (a typeface without the letters draws boxes, a missing one nothing). */
void expectJapaneseDrawn (const juce::String& where, const juce::String& text)
{
    ASSERT_TRUE (hasJapaneseLetters (text)) << where << ": " << text;
    juce::String boxes;
    for (int i = 0; i < text.length(); ++i)
        boxes += juce::String::charToString ((juce::juce_wchar) 0x10ffff);
    const auto letters = drawnText (text);
    const auto missing = drawnText (boxes);
    int ink = 0, unlike = 0;
    for (int y = 0; y < letters.getHeight(); ++y)
        for (int x = 0; x < letters.getWidth(); ++x)
        {
            const auto a = letters.getPixelAt (x, y).getAlpha();
            ink += a > 100 ? 1 : 0;
            unlike += std::abs ((int) a - (int) missing.getPixelAt (x, y).getAlpha()) > 100 ? 1 : 0;
        }
    EXPECT_GT (ink, 40) << where << ": no text drawn";
    EXPECT_GT (unlike, 40) << where << ": the letters are drawn as empty boxes";
}

bool isControl (const juce::Component& c)
{
    return dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr
           || dynamic_cast<const juce::TextEditor*> (&c) != nullptr || dynamic_cast<const juce::ComboBox*> (&c) != nullptr;
}

juce::String nameOf (const juce::Component& c)
{
    if (const auto* button = dynamic_cast<const juce::Button*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
        return "\"" + button->getButtonText() + "\"";
    const auto title = c.getTitle().isNotEmpty() ? c.getTitle() : c.getName();
    return juce::String (typeid (c).name()) + (title.isNotEmpty() ? " \"" + title + "\"" : juce::String());
}

/** Within every shown component: no two shown controls among its children overlap, and each
    shown button with a text is at least as wide as the text asks. */
void expectControlsApart (const juce::String& where, juce::Component& parent)
{
    std::vector<juce::Component*> controls;
    for (auto* child : parent.getChildren())
    {
        if (!child->isVisible() || child->getBounds().isEmpty())
            continue;
        if (isControl (*child))
            controls.push_back (child);
        if (auto* button = dynamic_cast<SarnikButton*> (child); button != nullptr && button->getButtonText().isNotEmpty())
        {
            EXPECT_GE (button->getWidth(), button->getIdealWidth()) << where << ": " << nameOf (*button) << " is cut";
        }
        expectControlsApart (where, *child);
    }
    // A field's own buttons (help, recent searches, clear) sit inside it on purpose.
    const auto inField = [] (const juce::Component* a, const juce::Component* b)
    { return dynamic_cast<const juce::TextEditor*> (a) != nullptr && a->getBounds().contains (b->getBounds()); };
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            if (inField (controls[i], controls[j]) || inField (controls[j], controls[i]))
                continue;
            EXPECT_FALSE (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                << where << ": " << nameOf (*controls[i]) << " " << controls[i]->getBounds().toString() << " over "
                << nameOf (*controls[j]) << " " << controls[j]->getBounds().toString();
        }
}

/** The header's parts: every one of them there, each within the header and none over another. */
void expectHeaderWhole (const juce::String& where, MainContent& content)
{
    const auto& layout = content.headerLayout();
    const struct
    {
        const char* name;
        juce::Rectangle<int> area;
    } parts[] = {{"settings", layout.gearArea},      {"scale", layout.scaleArea},  {"sound picker", layout.pickerArea},
                 {"sound label", layout.soundLabelArea}, {"volume", layout.volumeArea}, {"tabs", layout.tabArea}};
    const juce::Rectangle<int> band (0, 0, content.getWidth(), MainContent::headerHeight);
    for (const auto& part : parts)
    {
        EXPECT_FALSE (part.area.isEmpty()) << where << ": the header has no " << part.name;
        EXPECT_TRUE (band.contains (part.area)) << where << ": " << part.name << " " << part.area.toString();
        for (const auto& other : parts)
            if (&other < &part)
            {
                EXPECT_FALSE (part.area.intersects (other.area)) << where << ": " << part.name << " over " << other.name;
            }
        if (!part.area.isEmpty())
        {
            EXPECT_GE (part.area.getX(), content.titleArea().getRight()) << where << ": " << part.name << " over the title";
        }
    }
    EXPECT_TRUE (content.volumeSlider().isVisible()) << where;
    // The tab bar shows each tab's name, or its icon alone when room is short.
    auto& tabs = content.mainTabs();
    EXPECT_LE (tabs.getIdealWidth(), tabs.getWidth()) << where << ": the tabs are cut";
}

struct LiveLibrary
{
    LiveLibrary()
    {
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        previous = platform::setMessageDispatcher (dispatcher);
        const auto sets = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton");
        for (const auto& file : sets.findChildFiles (juce::File::findFiles, false, "*.als"))
            file.copyFileTo (music.file (file.getFileName()));
        available = sets.isDirectory() && store.open().isEmpty();
    }
    ~LiveLibrary()
    {
        store.close();
        dispatcher->drain();
        platform::setMessageDispatcher (previous);
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    bool until (MainContent& content, const std::function<bool()>& done, int timeoutMs = 30000)
    {
        return test::pumpUntil (*dispatcher, [&content] { content.libraryTab().pollFolderScan(); }, done, timeoutMs);
    }

    std::shared_ptr<platform::QueuedMessageDispatcher> dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    std::shared_ptr<platform::MessageDispatcher> previous;
    test::TempFolder data, music;
    LibraryStore store{data.folder};
    RecordingPlatformShell shell{data.folder};
    bool available = false;
};
} // namespace

TEST (MainContentLayout, EveryViewKeepsItsControlsApartInEachLanguageAtBothSizes)
{
    const ApplicationLook look;
    LiveLibrary library;
    if (!library.available)
        GTEST_SKIP() << "fixtures not found";
    // The library is read once, in English; each language then shows it.
    {
        MainContent reader (library.store, library.shell, false);
        reader.setSize (1100, 700);
        reader.addImportFolders ({library.music.folder});
        ASSERT_TRUE (library.until (reader, [&] { return !reader.logic().readingActive(); }));
        ASSERT_GT (reader.libraryView().projectTable().rows().size(), 3u);
    }

    const juce::Rectangle<int> sizes[] = {{0, 0, 1100, 700}, {0, 0, 1600, 900}};
    // In the order of the views, as the tab bar's clicks show them.
    const char* views[] = {"library", "studio", "music-dna", "plugins"};
    for (const auto* code : {"en", "de", "fr", "ja", "es", "it", "nl", "pl"})
    {
        InterfaceLanguage language (code);
        MainContent content (library.store, library.shell, false);
        if (juce::String (code) == "ja")
            expectJapaneseDrawn ("ja", TRANS ("Project library"));
        for (const auto& size : sizes)
        {
            const auto name = juce::String (code) + "-" + juce::String (size.getWidth()) + "x" + juce::String (size.getHeight());
            content.setBounds (size);
            ASSERT_TRUE (library.until (content, [&] { return content.libraryView().projectTable().rows().size() > 3; })) << name;
            for (int tab = 0; tab < 4; ++tab)
            {
                content.mainTabs().clickTab (tab);
                // The studio loads its clips in the background on its first showing.
                auto& studio = content.filterStudio();
                library.until (content, [&] { return !studio.isVisible() || !studio.tiles().items().empty(); }, 10000);
                const auto where = name + " " + views[tab];
                expectHeaderWhole (where, content);
                expectControlsApart (where, content);
                snapshotSaved (content, "layout-" + name + "-" + views[tab]);
            }
            // A project with its arrangement.
            content.mainTabs().clickTab (0);
            content.project().showProject (content.libraryView().projectTable().rows()[0].key);
            ASSERT_TRUE (library.until (content, [&] { return content.project().isProjectLoaded(); })) << name;
            expectHeaderWhole (name + " project", content);
            snapshotSaved (content, "layout-" + name + "-project");
            content.project().returnToTable();
        }
    }
}
} // namespace sarnik
