#pragma once

// The look of every window: the palette given to the framework's controls, the
// font rule, and the shared drawing routines (workstation badge, sort arrow,
// stroke icons from SVG text, sparkle, wordmark).

#include "UI/Look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace sarnik
{
/** What the look asks of a table header it draws: which columns carry a filter
    button and which are centred. The header control answers; the look knows no control. */
class MarkedColumns
{
public:
    virtual ~MarkedColumns() = default;
    virtual bool isFilterColumn (int columnId) const = 0;
    virtual bool isCentredColumn (int columnId) const = 0;
};

/** The default sans-serif typeface at a pixel height, "Bold" or "Regular". */
juce::Font uiFont (float height, bool bold);

/** The text shortened in its middle with "…" to fit the width: names that differ only at their
    end stay apart. */
juce::String elideMiddle (const juce::String& text, const juce::Font& font, int width);

/** "Yu Gothic UI" where it is installed; elsewhere a Japanese typeface that stands in for
    it, since a missing typeface draws no text at all: one with a bold face first (Noto Sans
    CJK JP, also from the font collections the framework does not list itself), else VL
    Gothic. The window draws Japanese in it. */
juce::String japaneseTypefaceName();

/** The interface typeface of the interface language on the default look, as the window sets
    it up: the Japanese typeface for "ja", the system's for any other. A default look that is
    not Sarnik's gets it as its default sans-serif typeface. */
void useInterfaceTypefaceFor (const juce::String& languageCode);

/** Whether the text holds letters of the Japanese scripts (kana, the CJK ideographs and
    their punctuation and full-width forms). */
bool hasJapaneseLetters (const juce::String& text);

/** The font for a text: a text with Japanese letters in an interface typeface that has none
    gets the Japanese typeface at the same height and weight; any other text keeps the font. */
juce::Font fontForText (const juce::Font& font, const juce::String& text);

/** The monospaced font of the read-only text views (lists, reports) at the height, for their
    whole text: the monospaced typeface has no Japanese letters, so a text with them gets a
    monospaced Japanese one (VL Gothic) where it is installed, else the Japanese typeface as
    fontForText gives it. A text view draws all its text in one font. */
juce::Font monospacedFontFor (const juce::String& text, float height);

/** The first of the marks the font draws, else the last, a plain sign every typeface has: a
    typeface without a mark draws an empty box for it ("▸" has no glyph in Noto Sans CJK JP,
    "▶" has). */
juce::String markInFont (const juce::Font& font, std::initializer_list<juce::juce_wchar> marks);

class SarnikLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SarnikLookAndFeel();

    /** The interface typeface (empty: the system's): the default sans-serif name, and the
        faces of a font collection behind it where the framework cannot find them. */
    void setInterfaceTypeface (const juce::String& name);
    /** The font's own face, with the faces that have the letters it lacks behind it (a
        FallbackTypeface): every text of every view is drawn in letters, whatever its script. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;
    void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    /** A table header's filter button. */
    static void drawFilterButton (juce::Graphics& g, juce::Rectangle<int> bounds, bool active, bool hovered);

private:
    /** The face the font names, as the framework would find it, the interface typeface for the
        default sans-serif name. */
    juce::Typeface::Ptr faceForFont (const juce::Font& font);

    juce::String interfaceTypeface;
    /** The typefaces handed out, by font name and style; the framework's own cache keeps few. */
    std::map<juce::String, juce::Typeface::Ptr> faces;
    juce::CriticalSection facesLock;
    /** The text of the menu item being drawn, for its font. */
    const juce::String* menuItemText = nullptr;
};

/** The workstation badge: the id's colour, its two-letter text; nothing for an unknown id. */
void drawDawBadge (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& workstationId, float fontHeight);

/** State 0 unsorted (grey, pointing down), 1 ascending (up), 2 descending (down). */
void drawSortArrow (juce::Graphics& g, juce::Rectangle<int> area, int state);

/** A 1 px dashed outline of the area (rounded by corner when above 0) in the current colour:
    the frame of what is missing or empty. */
void drawDashedOutline (juce::Graphics& g, juce::Rectangle<float> area, float corner, float on = 3.0f,
                        float off = 3.0f);

/** An icon given as SVG elements on a 24 x 24 grid, stroked in the colour; parsed once per
    (text, colour) and drawn at the colour's alpha. */
void drawStrokeIcon (juce::Graphics& g, const juce::String& pathText, juce::Rectangle<float> area, juce::Colour colour);

/** The SVG document drawStrokeIcon builds for a path text and colour. */
juce::String strokeIconSvg (const juce::String& pathText, juce::Colour colour);

/** How many distinct icons have been parsed so far. */
int strokeIconCacheSize();

/** A four-pointed star with concave sides. */
void addSparkle (juce::Path& path, float cx, float cy, float r);

/** The two-tone product wordmark "Sarnik" at a left edge, centred on y. */
void drawWordmark (juce::Graphics& g, int x, int centreY, float height);

/** The SVG path text of an instrument role's icon; empty for an unknown role. */
juce::String instrumentRoleIcon (const juce::String& roleName);

namespace icons
{
extern const char* const speaker;
extern const char* const headphones;
extern const char* const textSize;
extern const char* const zoomOut;
extern const char* const zoomIn;
extern const char* const search;
} // namespace icons
} // namespace sarnik
