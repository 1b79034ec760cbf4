/*
 * Decides which typeface draws a font's text and paints the parts of controls that differ from the
 * framework's look. Font requests end in getTypefaceForFont, which puts the font's own face in
 * front of the shared letter fallbacks and caches the chain; changing the interface typeface has
 * to empty that cache as well as the framework's. The free functions pick fonts for single texts
 * and draw badges, arrows, dashed outlines and the wordmark. Icons are kept as SVG fragments,
 * coloured as text, parsed once for a path and colour and then drawn from a shared cache.
 */
#include "UI/Look/SarnikLookAndFeel.h"

#include "Core/Model/WorkstationTable.h"
#include "UI/Look/FallbackTypeface.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace sarnik
{
using namespace palette;

// The default sans-serif name is a placeholder that faceForFont replaces with the interface
// typeface, so these fonts follow a change of language without being told of it.
juce::Font uiFont (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, bold ? juce::Font::bold : juce::Font::plain)
        .withTypefaceStyle (bold ? "Bold" : "Regular");
}

namespace
{
constexpr const char* notoJapanese = "Noto Sans CJK JP";
constexpr const char* monospacedJapanese = "VL Gothic";

/** A regular and a bold face loaded from font collection files (.ttc), which the framework's
    font list leaves out: Noto Sans CJK JP is the first face of Debian's Noto CJK files. */
struct CollectionFaces
{
    // Either stays null when its file is not found or does not hold the expected family.
    juce::Typeface::Ptr regular, bold;
};

// Gives null for a file that cannot be mapped, is empty, or yields a face of another name. The
// name check matters because a collection holds several families and only one of them comes out
// here.
juce::Typeface::Ptr faceFrom (const juce::File& file, const juce::String& family)
{
    juce::MemoryMappedFile mapped (file, juce::MemoryMappedFile::readOnly);
    if (mapped.getData() == nullptr || mapped.getSize() == 0)
        return nullptr;
    auto face = juce::Typeface::createSystemTypefaceFor (mapped.getData(), mapped.getSize());
    return face != nullptr && face->getName() == family ? face : nullptr;
}

// The folders are searched once, at the first call, and the result is kept for the life of the
// program; a font added later is not noticed.
const CollectionFaces& notoCollection()
{
    static const CollectionFaces faces = []
    {
        CollectionFaces found;
        const juce::File home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        for (const auto& folder : {juce::File ("/usr/share/fonts"), juce::File ("/usr/local/share/fonts"),
                                   home.getChildFile (".local/share/fonts"), home.getChildFile (".fonts")})
        {
            if (!folder.isDirectory())
                continue;
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "NotoSansCJK-*.ttc"))
            {
                const auto name = entry.getFile().getFileNameWithoutExtension();
                // The first usable file of each weight wins. One that faceFrom rejects leaves the
                // pointer null, so a file of the same name deeper in the folders still gets its
                // turn.
                if (found.regular == nullptr && name == "NotoSansCJK-Regular")
                    found.regular = faceFrom (entry.getFile(), notoJapanese);
                else if (found.bold == nullptr && name == "NotoSansCJK-Bold")
                    found.bold = faceFrom (entry.getFile(), notoJapanese);
            }
            // Checked after the whole folder has been walked, so the bold file beside the regular
            // one has had its chance. A bold face alone does not end the search.
            if (found.regular != nullptr)
                break;
        }
        return found;
    }();
    return faces;
}

// Reads the system's list once, since it is asked again and again while fonts are chosen. The name
// must match exactly, including its case.
bool listsTypeface (const juce::String& name)
{
    static const auto installed = juce::Font::findAllTypefaceNames();
    return installed.contains (name);
}

// Searching the style name also counts styles that merely contain the word, such as "SemiBold".
bool isBoldFont (const juce::Font& font)
{
    return font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("Bold");
}

/** The faces that draw what a font's own face lacks, in this order: the Japanese face (Noto
    Sans CJK JP also has the Chinese and Korean letters), VL Gothic where it stands in for it,
    and the system's sans-serif face for the signs a Japanese face lacks. Made once, apart from
    the framework's cache of typefaces, which keeps only a few. */
const std::vector<juce::Typeface::Ptr>& letterFallbacks (bool bold)
{
    // Creates the faces directly instead of asking the look for them, because the look's
    // getTypefaceForFont itself needs this list.
    const auto make = [] (bool boldFaces)
    {
        const juce::String style = boldFaces ? "Bold" : "Regular";
        std::vector<juce::Typeface::Ptr> made;
        const auto& noto = notoCollection();
        // Used only when the system does not list the family; otherwise the loop below adds it and
        // it would stand in the chain twice. Without a bold file the regular face serves for bold
        // as well.
        if (noto.regular != nullptr && !listsTypeface (notoJapanese))
            made.push_back (boldFaces && noto.bold != nullptr ? noto.bold : noto.regular);
        // The order is the preference: for a character that several of these have, the earlier
        // face draws it. The height of 12 is only there to build a font, as a typeface is not tied
        // to a size.
        for (const auto* name : {"Yu Gothic UI", notoJapanese, "VL PGothic", "VL Gothic"})
            if (listsTypeface (name))
                made.push_back (juce::Typeface::createSystemTypefaceFor (juce::Font (name, style, 12.0f)));
        const juce::Font sans (juce::Font::getDefaultSansSerifFontName(), style, 12.0f);
        made.push_back (juce::Font::getDefaultTypefaceForFont (sans));
        // Callers read the name of each face without a check, so the null ones must go.
        made.erase (std::remove (made.begin(), made.end(), nullptr), made.end());
        return made;
    };
    // Both lists are made at the first call, whichever weight it asks for, and the references
    // returned stay valid afterwards.
    static const std::vector<juce::Typeface::Ptr> regular = make (false), boldFaces = make (true);
    return bold ? boldFaces : regular;
}
} // namespace

// Tries the families in order of preference and counts Noto Sans CJK JP as present even when only
// its collection file is there. The last line still gives a name when none is found, so callers
// never get an empty one.
juce::String japaneseTypefaceName()
{
    if (listsTypeface ("Yu Gothic UI"))
        return "Yu Gothic UI";
    if (listsTypeface (notoJapanese) || notoCollection().regular != nullptr)
        return notoJapanese;
    for (const auto* name : {"VL PGothic", "VL Gothic"})
        if (listsTypeface (name))
            return name;
    return "Yu Gothic UI";
}

// Any language other than "ja" passes an empty name, which brings back the system's own sans-serif
// typeface. When the default look is of another class, only the framework's setting and cache are
// changed.
void useInterfaceTypefaceFor (const juce::String& languageCode)
{
    const auto name = languageCode == "ja" ? japaneseTypefaceName() : juce::String();
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    if (auto* sarnik = dynamic_cast<SarnikLookAndFeel*> (&look))
    {
        sarnik->setInterfaceTypeface (name);
        return;
    }
    look.setDefaultSansSerifTypefaceName (name);
    juce::Typeface::clearTypefaceCache();
}

// One character in the ranges is enough. They cover kana, CJK ideographs and the full-width forms,
// so Chinese text counts too, while Korean syllables, which start at 0xac00, do not. Hiragana at
// 0x3042 gives true through the first range.
bool hasJapaneseLetters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if ((c >= 0x3000 && c <= 0x30ff) || (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff)
            || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef))
            return true;
    }
    return false;
}

juce::Font fontForText (const juce::Font& font, const juce::String& text)
{
    if (!hasJapaneseLetters (text))
        return font;
    const auto japanese = japaneseTypefaceName();
    // Also holds for a chained face, since FallbackTypeface takes its name from its first face;
    // the font then needs no replacement.
    if (auto* face = font.getTypefacePtr().get(); face != nullptr && face->getName() == japanese)
        return font;
    // Height and style flags are carried over, so underlining stays and the text keeps its size
    // beside its neighbours.
    return juce::Font (japanese, font.getHeight(), font.getStyleFlags())
        .withTypefaceStyle (font.isBold() ? "Bold" : "Regular");
}

juce::Font monospacedFontFor (const juce::String& text, float height)
{
    const juce::Font monospaced (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
    if (!hasJapaneseLetters (text))
        return monospaced;
    // VL Gothic keeps the columns of Latin text; without it the Japanese interface typeface.
    if (listsTypeface (monospacedJapanese))
        return juce::Font (monospacedJapanese, height, juce::Font::plain);
    // The monospaced font passes on its height and style; the columns no longer line up with those
    // of the other branch.
    return fontForText (monospaced, text);
}

// Returns the first mark the font can draw. The last one is the fallback and is returned untested,
// so it should be a plain character; an empty list gives an empty string.
juce::String markInFont (const juce::Font& font, std::initializer_list<juce::juce_wchar> marks)
{
    if (marks.size() == 0)
        return {};
    // A character the typeface lacks gets the outline of its missing-glyph box, the same
    // as a code point no typeface has.
    const auto typeface = font.getTypefacePtr();
    // The character itself is passed as the glyph number. In a FallbackTypeface any code point
    // lies below the bits of the face index, so only the first face is asked and a mark found in a
    // later face counts as missing.
    const auto outline = [&] (juce::juce_wchar c)
    {
        juce::Path path;
        if (typeface != nullptr)
            typeface->getOutlineForGlyph ((int) c, path);
        return path.toString();
    };
    // Asked while painting, on the message thread only.
    static std::map<std::pair<juce::String, juce::juce_wchar>, bool> drawn;
    // Name and style together identify the face, as the bold face may lack a mark the regular one
    // has. Without a typeface both outlines are empty and equal, so the last mark is chosen.
    const auto name = typeface != nullptr ? typeface->getName() + " " + typeface->getStyle() : juce::String();
    const auto* last = marks.end() - 1;
    for (const auto* mark = marks.begin(); mark != last; ++mark)
    {
        auto found = drawn.find ({name, *mark});
        // The two outlines are compared once for each face and mark; later paints only look the
        // answer up.
        if (found == drawn.end())
            found = drawn.emplace (std::pair{name, *mark}, outline (*mark) != outline (0x10ffff)).first;
        if (found->second)
            return juce::String::charToString (*mark);
    }
    return juce::String::charToString (*last);
}

SarnikLookAndFeel::SarnikLookAndFeel()
{
    // The framework's stock drawing code looks colours up by these ids, so widgets without a
    // drawing method here still follow the palette. Setting one of these ids on a component
    // overrides it there.
    const std::pair<int, juce::uint32> colours[] = {
        {juce::ResizableWindow::backgroundColourId, background},
        {juce::DocumentWindow::textColourId, text},
        {juce::Label::textColourId, text},
        {juce::TextButton::buttonColourId, panelLight},
        {juce::TextButton::buttonOnColourId, accent},
        {juce::TextButton::textColourOffId, text},
        {juce::TextButton::textColourOnId, onAccent},
        {juce::TextEditor::backgroundColourId, panelDark},
        {juce::TextEditor::textColourId, text},
        {juce::TextEditor::outlineColourId, line},
        {juce::TextEditor::focusedOutlineColourId, accent},
        {juce::TextEditor::highlightColourId, accentDark},
        {juce::TextEditor::highlightedTextColourId, 0xffffffff},
        {juce::ComboBox::backgroundColourId, panelDark},
        {juce::ComboBox::textColourId, text},
        {juce::ComboBox::outlineColourId, line},
        {juce::ComboBox::arrowColourId, textDim},
        {juce::PopupMenu::backgroundColourId, panel},
        {juce::PopupMenu::textColourId, text},
        {juce::PopupMenu::highlightedBackgroundColourId, accentSoft},
        {juce::PopupMenu::highlightedTextColourId, accentHi},
        {juce::ScrollBar::thumbColourId, lineHi},
        {juce::Slider::backgroundColourId, panelDark},
        {juce::Slider::trackColourId, accent},
        {juce::Slider::thumbColourId, accentHi},
        {juce::Slider::textBoxTextColourId, text},
        {juce::Slider::textBoxBackgroundColourId, panelDark},
        {juce::Slider::textBoxOutlineColourId, line},
        {juce::Slider::textBoxHighlightColourId, accentSoft},
        {juce::TooltipWindow::backgroundColourId, panel},
        {juce::TooltipWindow::textColourId, text},
        {juce::TooltipWindow::outlineColourId, line},
        {juce::AlertWindow::backgroundColourId, panel},
        {juce::AlertWindow::textColourId, text},
        {juce::AlertWindow::outlineColourId, line},
    };
    for (const auto& [id, argb] : colours)
        setColour (id, juce::Colour (argb));
}

// The entries in faces are keyed by the font's family name, which for interface fonts is the
// unchanging placeholder. Without clearing them, a new name would go on giving the old face.
void SarnikLookAndFeel::setInterfaceTypeface (const juce::String& name)
{
    interfaceTypeface = name;
    setDefaultSansSerifTypefaceName (name);
    {
        const juce::ScopedLock locked (facesLock);
        faces.clear();
    }
    juce::Typeface::clearTypefaceCache();
}

// Finds the face a font would have without fallbacks. A null result is possible, and
// getTypefaceForFont deals with it.
juce::Typeface::Ptr SarnikLookAndFeel::faceForFont (const juce::Font& font)
{
    auto family = font.getTypefaceName();
    // Replaced here only for the comparison below; the framework makes the same replacement itself
    // when the font is handed on to it.
    if (family == juce::Font::getDefaultSansSerifFontName())
        family = interfaceTypeface;
    // Noto Sans CJK JP may come only as a font collection: its own faces, so that bold stays bold.
    if (family == notoJapanese && !listsTypeface (notoJapanese))
    {
        const auto& noto = notoCollection();
        // A bold font takes the regular face if there is no bold one; if that is null as well, the
        // framework's answer is used.
        if (auto face = isBoldFont (font) && noto.bold != nullptr ? noto.bold : noto.regular)
            return face;
    }
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

juce::Typeface::Ptr SarnikLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Height is left out, since one typeface serves all sizes. The bold mark keeps apart fonts
    // that share family and style name but differ in the flag.
    const auto key = font.getTypefaceName() + "\n" + font.getTypefaceStyle() + (font.isBold() ? "\nb" : "");
    // Held while the chain is built, so two threads asking for the same font do not both build it.
    const juce::ScopedLock locked (facesLock);
    if (const auto found = faces.find (key); found != faces.end())
        return found->second;
    // The font's own face first, then the faces that have the letters it lacks.
    std::vector<juce::Typeface::Ptr> chain{faceForFont (font)};
    // A fallback with the name and style of the font's own face is skipped, because it would be
    // asked a second time for letters already found missing. When the first face is null the
    // comparison is skipped.
    for (const auto& face : letterFallbacks (isBoldFont (font)))
        if (chain.front() == nullptr
            || face->getName() != chain.front()->getName() || face->getStyle() != chain.front()->getStyle())
            chain.push_back (face);
    // A family that is not installed gets a face without a name and without letters: the
    // framework's fallback face draws for it, as before.
    juce::Typeface::Ptr made = chain.front();
    // Wrapped only when there is a named first face and at least one fallback behind it; otherwise
    // the plain face is used.
    if (made != nullptr && made->getName().isNotEmpty() && chain.size() > 1)
        made = new FallbackTypeface (std::move (chain));
    // A null result is stored too, so a font without a face is not looked up anew each time.
    faces[key] = made;
    return made;
}

// menuItemText is set only while drawPopupMenuItem runs. At other times, such as when the menu is
// measured, the framework's font is returned unchanged.
juce::Font SarnikLookAndFeel::getPopupMenuFont()
{
    const auto font = juce::LookAndFeel_V4::getPopupMenuFont();
    return menuItemText != nullptr ? fontForText (font, *menuItemText) : font;
}

void SarnikLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // An item in another script (the language menu's "日本語") is drawn in a typeface that has it.
    menuItemText = &text;
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
    // The pointer refers to the caller's string, which may be gone after this call, so it must not
    // stay set.
    menuItemText = nullptr;
}

juce::Font SarnikLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Only buttons exactly 28 px high get the 12 px interface font; one of 27 or 29 already takes
    // the framework's size.
    if (buttonHeight == 28)
        return uiFont (12.0f, false);
    return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);
}

void SarnikLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                  juce::Image& cachedImage)
{
    // Blurring the shadow is slow, so it is rendered once into the image the caller keeps and
    // reused while that image is not null. The colour's alpha is 140 of 255, and the shadow falls
    // 4 px downwards.
    if (cachedImage.isNull())
    {
        cachedImage = juce::Image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics shadowGraphics (cachedImage);
        juce::DropShadow (juce::Colour (0x8c000000), 10, {0, 4}).drawForPath (shadowGraphics, path);
    }
    g.drawImageAt (cachedImage, 0, 0);
    // Fill and border are painted afresh over the shadow, which hides the part of it lying under
    // the box.
    g.setColour (colour (panel));
    g.fillPath (path);
    g.setColour (colour (lineHi));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void SarnikLookAndFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll (colour (background));
    g.setColour (colour (line));
    g.fillRect (0, header.getHeight() - 1, header.getWidth(), 1);
}

// Draws one column in its own coordinates, from 0 to width. The text area is worked out first,
// then the space for the sort arrow, then the shift of a centred title, because each step uses
// what the one before left over.
void SarnikLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                               const juce::String& columnName, int columnId, int width, int height,
                                               bool isMouseOver, bool isMouseDown, int columnFlags)
{
    // A header that is not a MarkedColumns has neither filter nor centred columns, and is drawn
    // with plain left-aligned titles.
    const auto* sarnikHeader = dynamic_cast<const MarkedColumns*> (&header);
    const bool filterable = sarnikHeader != nullptr && sarnikHeader->isFilterColumn (columnId);

    // A column with a filter button does not light up on hover, only when pressed.
    if (isMouseDown || (isMouseOver && !filterable))
    {
        g.setColour (colour (panelLight));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (colour (line));
    g.fillRect (width - 1, height / 4, 1, height / 2);

    // Leaves 8 px at each side, and 34 px more for the filter button. A width of 120 gives 104, or
    // 70 with a filter; a very narrow column gives 0 instead of a negative width.
    int room = juce::jmax (width - 16, 0);
    if (filterable)
        room = juce::jmax (room - 34, 0);

    const auto font = uiFont (10.0f, false);
    g.setFont (font);
    const bool sortable = (columnFlags & juce::TableHeaderComponent::sortable) != 0;
    g.setColour (colour (sortable ? textDim : textFaint));

    const bool sorted =
        (columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0;
    const int arrow = sorted ? 12 : 0;
    const int gap = sorted ? 4 : 0;
    const int glyphs = (int)std::ceil (font.getStringWidthFloat (columnName)) + 2;
    // The title gets its own width or what remains beside the arrow, whichever is less. With a
    // room of 70 and an arrow, 70 - 12 - 4 = 54 px are left, so a title of 42 fits and one of 60
    // is cut with an ellipsis.
    const int box = juce::jmin (juce::jmax (room - arrow - gap, 0), glyphs);

    int start = 8;
    if (sarnikHeader != nullptr && sarnikHeader->isCentredColumn (columnId))
    {
        // Centres the title on the column, but no further right than the room allows. With a width
        // of 120, a filter, no arrow and a title of 42, the centre asks for 60 - 21 - 8 = 31 and
        // the room gives 70 - 42 = 28, so the title starts at 36.
        const int shift = juce::jmin (juce::jmax (width / 2 - box / 2 - 8, 0), juce::jmax (room - box, 0));
        start += shift;
        room -= shift;
    }
    g.drawText (columnName, start, 0, juce::jmin (box, room), height, juce::Justification::centredLeft, true);

    if (sorted)
    {
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        // The 10 px are the gap of 4 and half the arrow's 12. A title starting at 8 and 42 wide
        // puts the tip at 60.
        const float tipX = (float)(start + box + 10);
        const float mid = (float)height / 2.0f;
        juce::Path triangle;
        // Ascending order points up, as state 1 does in drawSortArrow.
        if (forwards)
            triangle.addTriangle (tipX, mid - 2.5f, tipX - 4.0f, mid + 2.5f, tipX + 4.0f, mid + 2.5f);
        else
            triangle.addTriangle (tipX, mid + 2.5f, tipX - 4.0f, mid - 2.5f, tipX + 4.0f, mid - 2.5f);
        g.setColour (colour (accent));
        g.fillPath (triangle);
    }
}

void SarnikLookAndFeel::drawFilterButton (juce::Graphics& g, juce::Rectangle<int> bounds, bool active, bool hovered)
{
    if (bounds.isEmpty())
        return;
    const auto area = bounds.toFloat();
    // Active wins over hovered in the fill, the border and the funnel, so an active button does
    // not change under the mouse.
    g.setColour (colour (active ? accent : hovered ? panel : panelDark));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (colour (active ? accent : hovered ? lineHi : line));
    // Drawn half a pixel inside, so that the 1 px line covers whole pixels and stays within the
    // bounds.
    g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);

    juce::Path funnel;
    funnel.startNewSubPath (1.0f, 2.0f);
    funnel.lineTo (13.0f, 2.0f);
    funnel.lineTo (8.3f, 7.6f);
    funnel.lineTo (8.3f, 12.4f);
    funnel.lineTo (5.7f, 11.0f);
    funnel.lineTo (5.7f, 7.6f);
    funnel.closeSubPath();
    // The funnel's middle, about (7, 7.2), scales to about (5, 5.2), hence the 5 px taken off to
    // centre it. Its points are scaled before stroking, so the line stays 1.2 px wide.
    funnel.applyTransform (juce::AffineTransform::scale (0.72f).translated (
        (float)(bounds.getX() + bounds.getWidth() / 2 - 5), (float)(bounds.getY() + bounds.getHeight() / 2 - 5)));
    g.setColour (colour (active ? onAccent : hovered ? text : textDim));
    g.strokePath (funnel, juce::PathStrokeType (1.2f));
}

// An id the workstation table does not know draws nothing at all.
void drawDawBadge (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& workstationId, float fontHeight)
{
    const auto* workstation = findWorkstation (workstationId.toStdString());
    if (workstation == nullptr)
        return;
    const float radius = 0.2f * area.getHeight();
    juce::Colour textColour;
    // An outlined badge has no fill of its own, so its text uses a palette colour that reads on
    // the window's background. A filled one chooses light or dark text by the workstation's flag.
    if (workstation->has (workstationFlag::outlinedBadge))
    {
        g.setColour (juce::Colour (workstation->colour));
        const auto outline =
            juce::Rectangle<float> (area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (0.0f, area.getWidth() - 1.0f),
                                    juce::jmax (0.0f, area.getHeight() - 1.0f));
        g.drawRoundedRectangle (outline, radius, 1.0f);
        textColour = colour (textSoft);
    }
    else
    {
        g.setColour (juce::Colour (workstation->colour));
        g.fillRoundedRectangle (area, radius);
        textColour = juce::Colour (workstation->has (workstationFlag::lightBadgeText) ? 0xfff4ece6 : 0xff15171a);
    }
    g.setColour (textColour);
    g.setFont (uiFont (fontHeight, true));
    g.drawText (workstation->badge, area.toNearestInt(), juce::Justification::centred, true);
}

void drawDashedOutline (juce::Graphics& g, juce::Rectangle<float> area, float corner, float on, float off)
{
    juce::Path outline;
    if (corner > 0.0f)
        outline.addRoundedRectangle (area, corner);
    else
        outline.addRectangle (area);
    juce::Path dashes;
    const float lengths[] = {on, off};
    // The result already holds the shape of each dash, 1 px wide, which is why it is filled below
    // and not stroked. The 2 is the number of entries in lengths.
    juce::PathStrokeType (1.0f).createDashedStroke (dashes, outline, lengths, 2);
    g.fillPath (dashes);
}

// State 1 points up and the others down. States 1 and 2 use the accent; any other value draws the
// faint arrow of an unsorted column.
void drawSortArrow (juce::Graphics& g, juce::Rectangle<int> area, int state)
{
    const float cx = (float)(area.getX() + area.getWidth() / 2);
    const float cy = (float)(area.getY() + area.getHeight() / 2);
    juce::Path triangle;
    if (state == 1)
        triangle.addTriangle (cx, cy - 2.5f, cx - 4.0f, cy + 2.5f, cx + 4.0f, cy + 2.5f);
    else
        triangle.addTriangle (cx, cy + 2.5f, cx - 4.0f, cy - 2.5f, cx + 4.0f, cy - 2.5f);
    g.setColour (state == 1 || state == 2 ? colour (accent) : colour (textFaint).withAlpha (0.6f));
    g.fillPath (triangle);
}

namespace
{
// The lock protects the map only. Entries are not removed, so each new pair of path and colour
// adds one for the life of the program.
struct IconCache
{
    std::mutex lock;
    std::map<std::pair<juce::String, juce::uint32>, std::shared_ptr<juce::Drawable>> entries;
};

IconCache& iconCache()
{
    static IconCache cache;
    return cache;
}
} // namespace

// The alpha is dropped from the colour and applied at drawing: 0x80ff8c00 becomes "#FF8C00" here
// and an opacity of about 0.5 in drawStrokeIcon. Fragments mark their filled parts with "#ffffff",
// in just this spelling, and the replacement gives those the stroke's colour.
juce::String strokeIconSvg (const juce::String& pathText, juce::Colour colour)
{
    const auto hex = "#" + colour.withAlpha (1.0f).toDisplayString (false).toUpperCase();
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">" +
           juce::String ("<g fill=\"none\" stroke=\"") + hex +
           "\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" +
           pathText.replace ("#ffffff", hex) + "</g></svg>";
}

// Counts the entries of icons that could not be parsed as well.
int strokeIconCacheSize()
{
    auto& cache = iconCache();
    std::lock_guard<std::mutex> guard (cache.lock);
    return (int)cache.entries.size();
}

void drawStrokeIcon (juce::Graphics& g, const juce::String& pathText, juce::Rectangle<float> area, juce::Colour colour)
{
    std::shared_ptr<juce::Drawable> drawable;
    {
        auto& cache = iconCache();
        std::lock_guard<std::mutex> guard (cache.lock);
        // The key holds the colour with its alpha, so the same icon at two opacities takes two
        // entries.
        const auto key = std::make_pair (pathText, colour.getARGB());
        auto found = cache.entries.find (key);
        if (found == cache.entries.end())
        {
            std::shared_ptr<juce::Drawable> made;
            if (auto xml = juce::parseXML (strokeIconSvg (pathText, colour)))
                made = juce::Drawable::createFromSVG (*xml);
            // A failed parse is stored as null, so a bad fragment is not parsed again at each
            // paint.
            found = cache.entries.emplace (key, made).first;
        }
        // The shared pointer keeps the icon alive after the lock is released, and drawing takes
        // place outside the lock.
        drawable = found->second;
    }
    if (drawable == nullptr)
        return;
    // Scales from the 24 unit grid: an area of 12 by 12 draws at half size. Width and height are
    // scaled separately, so an area that is not square stretches the icon.
    drawable->draw (g, colour.getFloatAlpha(),
                    juce::AffineTransform::scale (area.getWidth() / 24.0f, area.getHeight() / 24.0f)
                        .translated (area.getX(), area.getY()));
}

// Adds a four-pointed star whose sides curve inwards, because each uses the centre as its control
// point. With the centre at (10, 10) and r 4, the tips are (10, 6), (14, 10), (10, 14) and (6,
// 10).
void addSparkle (juce::Path& path, float cx, float cy, float r)
{
    path.startNewSubPath (cx, cy - r);
    path.quadraticTo (cx, cy, cx + r, cy);
    path.quadraticTo (cx, cy, cx, cy + r);
    path.quadraticTo (cx, cy, cx - r, cy);
    path.quadraticTo (cx, cy, cx, cy - r);
    path.closeSubPath();
}

void drawWordmark (juce::Graphics& g, int x, int centreY, float height)
{
    const auto font = uiFont (height, true);
    const juce::String name ("Sarnik");
    const auto first = name.substring (0, 3);
    const auto rest = name.substring (3);
    const int h = (int)std::ceil (font.getHeight()) + 2;
    // The 2 px of slack, like those in h, keep rounding from clipping the last letter.
    const int total = (int)std::ceil (font.getStringWidthFloat (name)) + 2;
    const float w1 = font.getStringWidthFloat (first);
    const int y = centreY - h / 2;
    g.setFont (font);
    g.setColour (juce::Colour (0xffe6e8ea));
    g.drawText (first, x, y, total, h, juce::Justification::centredLeft, false);
    // The second part starts at the measured width of the first, rounded down, so the halves read
    // as one word: a width of 31.6 puts it at x + 31.
    const int offset = (int)std::floor (w1);
    g.setColour (juce::Colour (0xffff8c00));
    g.drawText (rest, x + offset, y, juce::jmax (0, total - offset), h, juce::Justification::centredLeft, false);
}

namespace icons
{
// Fragments for drawStrokeIcon, drawn on a grid of 24 by 24. They inherit colour, line width and
// round ends from the group strokeIconSvg puts around them; an attribute of their own, such as the
// width 2.2 of the magnifier's handle, overrides the inherited one.
const char* const speaker = "<path d=\"M4 9.5h3.5L12 5.5v13l-4.5-4H4z\"/><path d=\"M15.5 9a4 4 0 0 1 0 6\"/><path "
                            "d=\"M18.5 6.5a7.5 7.5 0 0 1 0 11\"/>";
const char* const headphones = "<path d=\"M4 15v-3a8 8 0 0 1 16 0v3\"/><rect x=\"3.5\" y=\"14\" width=\"4\" "
                               "height=\"6.5\" rx=\"1.5\"/><rect x=\"16.5\" y=\"14\" width=\"4\" height=\"6.5\" "
                               "rx=\"1.5\"/>";
const char* const textSize = "<path d=\"M2.5 19L6 10l3.5 9M3.7 16h4.6\"/><path d=\"M11.5 19L16.5 5l5 14M13.3 "
                             "14.5h6.4\"/>";
const char* const zoomOut = "<circle cx=\"10.5\" cy=\"10.5\" r=\"6\"/><path d=\"M7.8 10.5h5.4\"/><path d=\"M14.9 "
                            "14.9L18 18\" stroke-width=\"2.2\"/>";
const char* const zoomIn = "<circle cx=\"10.5\" cy=\"10.5\" r=\"6\"/><path d=\"M10.5 7.8v5.4M7.8 10.5h5.4\"/><path "
                           "d=\"M14.9 14.9L18 18\" stroke-width=\"2.2\"/>";
const char* const search = "<circle cx=\"10.5\" cy=\"10.5\" r=\"6\"/><path d=\"M14.9 14.9L18 18\" "
                           "stroke-width=\"2.2\"/>";
} // namespace icons

// Names are compared exactly and in lower case, and an unknown role gives an empty string. Filled
// shapes carry stroke "none", as the inherited line would otherwise make them thicker.
juce::String instrumentRoleIcon (const juce::String& roleName)
{
    static const std::pair<const char*, const char*> roles[] = {
        {"drums", "<ellipse cx=\"12\" cy=\"8.5\" rx=\"8\" ry=\"3\"/><path d=\"M4 8.5v7c0 1.7 3.6 3 8 3s8-1.3 "
                  "8-3v-7\"/><path d=\"M8 11.3v6.6M16 11.3v6.6\" stroke-width=\"1.1\"/>"},
        {"percussion", "<circle cx=\"12\" cy=\"12\" r=\"7.5\"/><circle cx=\"12\" cy=\"4.5\" r=\"2\" fill=\"#ffffff\" "
                       "stroke=\"none\"/><circle cx=\"19.5\" cy=\"12\" r=\"2\" fill=\"#ffffff\" "
                       "stroke=\"none\"/><circle cx=\"12\" cy=\"19.5\" r=\"2\" fill=\"#ffffff\" "
                       "stroke=\"none\"/><circle cx=\"4.5\" cy=\"12\" r=\"2\" fill=\"#ffffff\" stroke=\"none\"/>"},
        {"bass", "<path d=\"M5 8.5a5.5 5.5 0 0 1 10.5 2c0 5-4.5 8.5-10 10\"/><circle cx=\"6.6\" cy=\"9.6\" r=\"1.9\" "
                 "fill=\"#ffffff\" stroke=\"none\"/><circle cx=\"19.5\" cy=\"8\" r=\"1.2\" fill=\"#ffffff\" "
                 "stroke=\"none\"/><circle cx=\"19.5\" cy=\"13\" r=\"1.2\" fill=\"#ffffff\" stroke=\"none\"/>"},
        {"keys",
         "<path d=\"M4 3h16v8H4z\" fill=\"#ffffff\" stroke=\"none\"/><rect x=\"3\" y=\"11\" width=\"18\" "
         "height=\"4.5\" rx=\"1\" stroke-width=\"2\"/><path d=\"M5.5 15.5V21M18.5 15.5V21\" stroke-width=\"2.2\"/>"},
        {"guitar", "<g transform=\"rotate(40 12 12)\"><path d=\"M9 12.5l-1.5-2.2 1.8-.8 1 1.5h3.4l1-1.5 1.8.8-1.5 2.2 "
                   "1 3.3c0 2.4-2 4.2-4 4.2s-4-1.8-4-4.2z\"/><path d=\"M12 11V1.5\"/><path d=\"M10.5 15.5h3M10.5 "
                   "17.5h3\" stroke-width=\"1.1\"/></g>"},
        {"strings", "<path d=\"M15 5c-1.5-1-3.2 0-3 1.8l-.1 10.4c.2 1.8-1.4 2.8-2.9 1.8\"/><circle cx=\"15.3\" "
                    "cy=\"5.3\" r=\"1.4\" fill=\"#ffffff\" stroke=\"none\"/><circle cx=\"8.7\" cy=\"18.7\" r=\"1.4\" "
                    "fill=\"#ffffff\" stroke=\"none\"/><path d=\"M10.3 12h3.4\"/>"},
        {"brass", "<path d=\"M2 12h12\"/><path d=\"M5 12v3.5h8.5V12\"/><path d=\"M14 10.5l7-4.5v12l-7-4.5\"/><path "
                  "d=\"M7 8.5V12M9.5 8.5V12M12 8.5V12\"/>"},
        {"vocal", "<rect x=\"9\" y=\"3\" width=\"6\" height=\"10.5\" rx=\"3\"/><path d=\"M6 11a6 6 0 0 0 12 0\"/><path "
                  "d=\"M12 17v4M9 21h6\"/>"},
        {"synth", "<path d=\"M2 16V8h5v8h5V8h5v8h5\"/>"},
        {"fx", "<circle cx=\"12\" cy=\"12\" r=\"2.6\" fill=\"#ffffff\" stroke=\"none\"/><path d=\"M12 2.5v4M12 "
               "17.5v4M2.5 12h4M17.5 12h4M5.3 5.3l2.8 2.8M15.9 15.9l2.8 2.8M18.7 5.3l-2.8 2.8M8.1 15.9l-2.8 2.8\"/>"},
        {"chords",
         "<rect x=\"2.5\" y=\"5\" width=\"8\" height=\"2.8\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect "
         "x=\"2.5\" y=\"10\" width=\"8\" height=\"2.8\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect x=\"2.5\" "
         "y=\"15\" width=\"8\" height=\"2.8\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect x=\"13.5\" y=\"7\" "
         "width=\"8\" height=\"2.8\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect x=\"13.5\" y=\"12\" width=\"8\" "
         "height=\"2.8\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect x=\"13.5\" y=\"17.5\" width=\"8\" "
         "height=\"2.8\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/>"},
        {"pad", "<path d=\"M2 19C6 19 6 6 10 6h4c4 0 4 13 8 13\"/>"},
        {"melody", "<ellipse cx=\"8.5\" cy=\"17.5\" rx=\"3.2\" ry=\"2.4\" transform=\"rotate(-20 8.5 17.5)\" "
                   "fill=\"#ffffff\" stroke=\"none\"/><path d=\"M11.4 17V3.5c1 3.2 5 3.5 5 7.5\"/>"},
        {"pluck", "<path d=\"M2 19h2l2.5-15c1.2 7 3.5 12.5 15.5 15\"/>"},
        {"arp", "<rect x=\"1.5\" y=\"17\" width=\"3\" height=\"2.6\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect "
                "x=\"5\" y=\"12.5\" width=\"3\" height=\"2.6\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect "
                "x=\"8.5\" y=\"8\" width=\"3\" height=\"2.6\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect "
                "x=\"12.5\" y=\"17\" width=\"3\" height=\"2.6\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect "
                "x=\"16\" y=\"12.5\" width=\"3\" height=\"2.6\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/><rect "
                "x=\"19.5\" y=\"8\" width=\"3\" height=\"2.6\" rx=\"1\" fill=\"#ffffff\" stroke=\"none\"/>"},
    };
    for (const auto& [name, path] : roles)
        if (roleName == name)
            return path;
    return {};
}

// Keeps the same number of characters at both ends, as many as fit around the ellipsis. If the
// ellipsis alone is too wide it is still returned, so the result can exceed a very small width.
juce::String elideMiddle (const juce::String& text, const juce::Font& font, int width)
{
    if (font.getStringWidthFloat (text) <= (float) width)
        return text;
    const auto dots = juce::String::charToString ((juce::juce_wchar) 0x2026);
    // Half the length is the upper limit, so the two ends cannot overlap; a text of 11 characters
    // keeps at most 5 at each side.
    int lo = 0, hi = text.length() / 2;
    while (lo < hi)
    {
        // Rounded up so that the search ends: with lo 3 and hi 4 it tries 4, while rounding down
        // would try 3 again without end.
        const int k = (lo + hi + 1) / 2;
        if (font.getStringWidthFloat (text.substring (0, k) + dots + text.substring (text.length() - k)) <= (float) width)
            lo = k;
        else
            hi = k - 1;
    }
    return text.substring (0, lo) + dots + text.substring (text.length() - lo);
}

} // namespace sarnik
