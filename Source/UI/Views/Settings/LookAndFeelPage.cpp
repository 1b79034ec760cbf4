/*
 * Shows the interface language and four switches, fills them from the settings and writes each
 * change back. The constructor builds the rows from a table and ends with refresh, which loads the
 * stored values into the controls. A toggle is written first and then announced through its event,
 * while a language choice is only written. The layout in resized and the titles in paint count the
 * same heights separately and must be changed together.
 */
#include "UI/Views/Settings/LookAndFeelPage.h"

#include "App/Shell/UiLanguage.h"
#include "UI/Look/Palette.h"

namespace sarnik
{
using namespace palette;

namespace
{
// These names are what the values are stored under; with a changed name, the choice a user made
// earlier would no longer be found.
const char* const languageKey = "language";
const char* const tooltipsKey = "tooltips";
const char* const searchKey = "searchWhileTyping";
const char* const wavesKey = "motionWaves";
const char* const notesKey = "motionNotes";

juce::Rectangle<int> slice (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}
} // namespace

LookAndFeelPage::LookAndFeelPage (AppConfig& appConfig) : settings (appConfig), language (TRANS ("Language"))
{
    tooltips.setTitle (TRANS ("Tooltips"));
    search.setTitle (TRANS ("Search while typing"));
    waves.setTitle (TRANS ("Moving waveforms"));
    notes.setTitle (TRANS ("Moving notes"));

    language.onChange = [this] (int item)
    {
        // The item's position is the index into the codes, so both lists need the same order and
        // length. A position outside the codes, such as -1, stores nothing.
        const auto codes = uiLanguageCodes();
        if (item >= 0 && item < codes.size())
            settings.write (languageKey, codes[item]);
    };
    tooltips.onToggle = [this] (bool on)
    {
        switched (tooltipsKey, on);
        if (onTooltipsChanged)
            onTooltipsChanged (on);
    };
    search.onToggle = [this] (bool on)
    {
        switched (searchKey, on);
        if (onSearchWhileTypingChanged)
            onSearchWhileTypingChanged (on);
    };
    waves.onToggle = [this] (bool on)
    {
        switched (wavesKey, on);
        if (onMotionChanged)
            onMotionChanged (waves.isOn(), notes.isOn());
    };
    notes.onToggle = [this] (bool on)
    {
        switched (notesKey, on);
        if (onMotionChanged)
            onMotionChanged (waves.isOn(), notes.isOn());
    };

    // The order matters: resized places rows 0 to 2 under the first title and rows 3 and 4 under
    // "Motion". The table, the loop below and the rows array all hold five entries.
    const struct
    {
        juce::String title, description;
        juce::Component* control;
        bool isSwitch;
    } table[] = {
        {TRANS ("Language"), TRANS ("Restart Sarnik to use the new language."), &language, false},
        {TRANS ("Tooltips"), TRANS ("Show a help text when you point at something."), &tooltips, true},
        {TRANS ("Search while typing"), TRANS ("Update the results on every keystroke. Off: search with Enter."),
         &search, true},
        {TRANS ("Moving waveforms"), TRANS ("Sample bars jump when the playhead passes them."), &waves, true},
        {TRANS ("Moving notes"), TRANS ("MIDI notes swell when the playhead passes them."), &notes, true},
    };
    for (int i = 0; i < 5; ++i)
    {
        auto& row = rows[i];
        row.setTitle (table[i].title);
        row.setDescription (table[i].description);
        row.setSeparator (false);
        row.setControl (table[i].control, table[i].isSwitch ? 34 : 240, table[i].isSwitch ? 20 : 28);
        addAndMakeVisible (row);
    }
    refresh();
}

LookAndFeelPage::~LookAndFeelPage() = default;

juce::StringArray LookAndFeelPage::languageItems()
{
    // Each language in its own words, the same in every interface language; the choice of
    // the system's language is a word of the interface.
    juce::StringArray items{TRANS ("Auto")};
    // The order must follow uiLanguageCodes. The French name is split in two literals because a
    // hex escape takes in every hex digit after it: "\xa7" followed directly by "a" would be read
    // as one longer number.
    for (const char* text : {"English", "Deutsch", "Espa\xc3\xb1ol",
                             "Fran\xc3\xa7"
                             "ais",
                             "Italiano", "Nederlands", "Polski", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"})
        items.add (juce::String::fromUTF8 (text));
    return items;
}

int LookAndFeelPage::languageItemFor (const juce::String& stored)
{
    const auto codes = uiLanguageCodes();
    const int position = codes.indexOf (stored.isEmpty() ? juce::String ("auto") : stored);
    // An unknown code such as "xx" gives -1 here and falls back to the position of "en".
    return position >= 0 ? position : codes.indexOf ("en");
}

void LookAndFeelPage::refresh()
{
    language.setItems (languageItems(), languageItemFor (settings.read (languageKey)));
    // An empty stored text shows the switch on, since only "0" counts as off.
    tooltips.setOn (switchOn (settings.read (tooltipsKey)), false);
    search.setOn (switchOn (settings.read (searchKey)), false);
    waves.setOn (switchOn (settings.read (wavesKey)), false);
    notes.setOn (switchOn (settings.read (notesKey)), false);
}

void LookAndFeelPage::switched (const char* key, bool on)
{
    settings.write (key, on ? "1" : "0");
}

void LookAndFeelPage::resized()
{
    auto area = pageContentArea (getLocalBounds());
    slice (area, 38);
    slice (area, 34);
    for (int i = 0; i < 3; ++i)
        rows[i].setBounds (slice (area, 48));
    // A gap of 12, the 28 pixel "Motion" title and a gap of 6. The rows above end at 38 + 34 + 3 *
    // 48 = 216, so the next one starts at 262.
    slice (area, 46);
    for (int i = 3; i < 5; ++i)
        rows[i].setBounds (slice (area, 48));
}

void LookAndFeelPage::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    auto area = pageContentArea (getLocalBounds());
    drawPageHeader (g, area, TRANS ("Look and Feel"), TRANS ("Language, tooltips, search and motion."));
    slice (area, 38);
    drawSectionTitle (g, slice (area, 28), TRANS ("Interface"));
    // Skips the gap under the first title, the three rows and the gap after them: 38 + 28 + 162
    // puts the second title at 228, and it ends at 256, 6 above the fourth row.
    slice (area, 6 + 3 * 48 + 12);
    drawSectionTitle (g, slice (area, 28), TRANS ("Motion"));
}
} // namespace sarnik
