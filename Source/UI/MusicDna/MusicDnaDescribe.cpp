/*
 * Lets the user choose what a written summary should cover and which details go along, and shows
 * the rows to be sent in a foldable table. The view holds a viewport with one tall content
 * component and, below it, a fixed band for a notice and two status lines. Setters that change
 * sizes end in resized, which fits the viewport and lays out the content downwards, each block
 * starting from the end of the one above. Painting and clicks use the rectangles stored by that
 * layout. Edits reach the owner through one callback, after which it reads the choices back.
 */
#include "UI/MusicDna/MusicDnaDescribe.h"

#include "Core/Platform/TextCase.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
const juce::Colour orange {0xffff8c00};
const juce::Colour bright {0xffe6e8ea};
const juce::Colour soft {0xffb4b9c0};
const juce::Colour dim {0xff8b9099};
const juce::Colour faint {0xff6a7078};
const juce::Colour lineColour {0xff333840};

// Lays the text out with its first baseline at 0, so the result is measured from that baseline and
// leaves out the ascent of the first line. A caller that needs the full height adds the ascent;
// lineCount works without it. Text without glyphs gives 0.
int wrappedHeight (const juce::String& text, const juce::Font& font, int width)
{
    juce::GlyphArrangement glyphs;
    addWrappedText (glyphs, font, text, 0.0f, 0.0f, (float) std::max (1, width), juce::Justification::topLeft);
    return glyphs.getNumGlyphs() > 0 ? (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getBottom()) : 0;
}

/** Leaves Return and Escape to the dialog around the field. */
class PassingField : public SarnikTextField
{
public:
    // Returning false marks the key as unused, so JUCE offers it to the parent components, where a
    // dialog can confirm or close.
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
            return false;
        return SarnikTextField::keyPressed (key);
    }
};
} // namespace

// ---------------------------------------------------------------------------

void MusicDnaSendTable::setRows (std::vector<DnaSendRow> next)
{
    // Rows and message exclude each other: each setter clears the other, since a message left
    // standing would hide the new rows.
    rows = std::move (next);
    message = {};
    repaint();
}

void MusicDnaSendTable::setMessage (const juce::String& text)
{
    message = text;
    rows.clear();
    repaint();
}

// The number of lines a value wraps to in its column. If lines are 13 px high with 3 px below the
// baseline, three lines measure 29 px from the first baseline, and 29 / 13 rounds up to 3. An
// empty value still counts as one line.
int MusicDnaSendTable::lineCount (const juce::String& text, int width)
{
    // 244 is what paint takes from the width: 8 px of padding at each side, 150 for the label, 8
    // for the gap and 70 for the trend. The two must change together, or values wrap differently
    // from their measured height.
    const int valueWidth = std::max (width - 244, 40);
    const auto font = uiFont (11.0f, false);
    const int h = wrappedHeight (text, font, valueWidth);
    return std::max (1, (int) std::ceil ((double) h / font.getHeight()));
}

// Must add up the same heights paint steps through, because layout gives the table exactly this
// height. Two rows of one and three lines and a heading need 16 + 22 + 54 + 24 = 116 px.
int MusicDnaSendTable::preferredHeight (int width) const
{
    if (message.isNotEmpty())
        return 40;
    int h = 16;
    for (const auto& row : rows)
        h += row.label.isEmpty() ? 24 : lineCount (row.value, width) * 16 + 6;
    return h;
}

void MusicDnaSendTable::paint (juce::Graphics& g)
{
    const int width = getWidth();
    g.setColour (juce::Colour (0xff121417));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    g.setColour (lineColour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 5.0f, 1.0f);
    g.setFont (uiFont (11.0f, false));
    if (message.isNotEmpty())
    {
        g.setColour (dim);
        g.drawText (message, 8, 8, width - 16, getHeight() - 16, juce::Justification::centredLeft, true);
        return;
    }
    const int inner = width - 16;
    int y = 8;
    for (const auto& row : rows)
    {
        // A row without a label is a section heading, whose text stands in the value.
        if (row.label.isEmpty())
        {
            g.setFont (uiFont (10.0f, true));
            g.setColour (faint);
            g.drawText (upperCaseText (row.value), 8, y + 6, inner, 18, juce::Justification::topLeft, true);
            y += 24;
            continue;
        }
        const int lines = lineCount (row.value, width);
        const int h = lines * 16 + 6;
        // Label, trend and gap take their widths in that order, each no more than is left, so none
        // turns negative in a narrow table. The value gets the remainder and ends where the trend
        // begins.
        const int L = std::min (inner, 150);
        const int S = std::min (inner - L, 70);
        const int G = std::min (inner - L - S, 8);
        g.setFont (uiFont (11.0f, false));
        g.setColour (dim);
        g.drawText (row.label, 8, y, L, 16, juce::Justification::centredLeft, true);
        g.setColour (faint);
        g.drawText (row.trend, inner - S + 8, y, S, 16, juce::Justification::centredRight, true);
        g.setColour (bright);
        // Passes the counted lines as the limit, so the value is drawn in full in the height
        // reserved for it.
        drawWrappedText (g, row.value, {L + 8 + G, y, inner - G - S - L, h}, juce::Justification::topLeft, lines);
        g.setColour (juce::Colour (0xff262a30));
        g.fillRect (8, y + h - 1, width - 16, 1);
        y += h;
    }
}

// ---------------------------------------------------------------------------

struct MusicDnaDescribeView::Body : juce::Component
{
    // The copy button sits in a 24 px row: the compact form's text fits that height.
    explicit Body (MusicDnaDescribeView& owner) : view (owner), copy (TRANS ("Copy all as text"), 2) { copy.setCompact (true); }

    // A plain reference back to the owning view, whose mode and folding flags are read and changed
    // here; this component must not be used after the view is gone.
    MusicDnaDescribeView& view;
    SarnikToggle about, samples, projects;
    PassingField music, explore;
    MusicDnaSendTable table;
    SarnikButton copy;
    juce::String title;
    juce::StringArray chips;
    juce::String note;
    juce::Rectangle<int> chipsArea, aboutHeader, sendHeader, musicLabel, exploreLabel, sampleLabel, projectLabel,
        noteArea;
    std::vector<juce::Rectangle<int>> chipAreas;
    std::array<juce::Rectangle<int>, 3> cards;
    // Top of the three mode cards. The 22 px above hold their heading, and layout moves the value
    // down when a filter box comes first.
    int cardsY = 22;

    // Places everything for the content width a and ends by setting this component's own height,
    // which gives the viewport its scroll range. It has to run again after any change to the
    // chips, the note, the table or the folding flags, as paint and mouseUp only read the stored
    // rectangles.
    void layout (int a)
    {
        // Before the view has a usable width the earlier layout stays as it is.
        if (a <= 0)
            return;
        chipAreas.clear();
        chipsArea = {};
        cardsY = 22;
        if (title.isNotEmpty())
        {
            const auto font = uiFont (11.0f, false);
            int x = 10, y = 30;
            bool first = true;
            for (const auto& chip : chips)
            {
                // Text width plus 8 px of padding at each side, which paint takes off again.
                const int w = (int) std::ceil (font.getStringWidthFloat (chip)) + 16;
                // A chip that would pass the right padding starts a new row 28 px lower. With 300
                // px, chips of 120, 100 and 90 px start at 10, 136 and 242; the last would end at
                // 332, past 290, and moves to the next row. The first chip is exempt, or one too
                // wide would leave an empty row above it.
                if (! first && x + w > a - 10)
                {
                    x = 10;
                    y += 28;
                }
                chipAreas.emplace_back (x, y, w, 22);
                x += w + 6;
                first = false;
            }
            const int bottom = chipAreas.empty() ? 24 : chipAreas.back().getBottom();
            chipsArea = {0, 0, a, bottom + 10};
            // 12 px below the box plus the 22 px heading. One row of chips gives a box 30 + 22 +
            // 10 = 62 px high, so the cards start at 96.
            cardsY = chipsArea.getHeight() + 34;
        }
        // Three equal cards with two gaps of 8 px: 550 px gives 178 px each.
        const int d = (a - 16) / 3;
        for (int i = 0; i < 3; ++i)
            cards[(size_t) i] = {i * (d + 8), cardsY, d, 78};
        aboutHeader = {0, cardsY + 90, a, 28};
        int end = aboutHeader.getBottom();
        // An open section moves end down past its fields; a closed one leaves end at the header,
        // and so the blocks below close up.
        if (view.aboutShown)
        {
            about.setBounds (4, end + 4, 34, 20);
            musicLabel = {0, end + 28, a, 18};
            music.setBounds (0, musicLabel.getBottom(), a, SarnikTextField::preferredHeight());
            exploreLabel = {0, music.getBottom() + 6, a, 18};
            explore.setBounds (0, exploreLabel.getBottom(), a, 32);
            end = explore.getBottom() + 6;
        }
        // Child components draw themselves, so those of a closed section must be hidden or they
        // would stay visible at their old places.
        for (auto* child : std::initializer_list<juce::Component*>{&about, &music, &explore})
            child->setVisible (view.aboutShown);
        samples.setBounds (4, end + 10, 34, 20);
        // The label is 28 px high and the switch 20, so starting the label 4 px higher centres
        // both on the same line.
        sampleLabel = {48, end + 6, a - 48, 28};
        projects.setBounds (4, end + 38, 34, 20);
        projectLabel = {48, end + 34, a - 48, 28};
        sendHeader = {0, end + 68, a, 28};
        int last = sendHeader.getBottom();
        table.setVisible (view.tableOpen);
        copy.setVisible (view.tableOpen);
        if (view.tableOpen)
        {
            // The height is asked for at the same width the table gets, since the wrapping of its
            // values depends on it.
            table.setBounds (0, sendHeader.getBottom(), a, table.preferredHeight (a));
            copy.setBounds (0, table.getBottom() + 4, copy.getIdealWidth(), SarnikButton::heightFor (true));
            last = copy.getBottom();
        }
        // Its first baseline stands an ascent below the top, as it is drawn.
        const auto noteFont = uiFont (11.0f, false);
        const int noteHeight = note.isEmpty() ? 0
                                              : wrappedHeight (note, noteFont, a) + (int) std::ceil (noteFont.getAscent());
        noteArea = {0, last + 12, a, noteHeight};
        // Sets the size last, when the end of the note is known. The repaint is asked for
        // separately because an unchanged size triggers none, even if blocks inside have moved.
        setSize (a, noteArea.getBottom() + 4);
        repaint();
    }

    // The text starts at the left and the side text ends at the right of the same rectangle, so
    // both are drawn over its full width.
    void drawHeader (juce::Graphics& g, juce::Rectangle<int> r, bool open, const juce::String& text,
                     const juce::String& side)
    {
        g.setColour (lineColour);
        g.fillRect (r.getX(), r.getY(), r.getWidth(), 1);
        const auto font = uiFont (13.0f, false);
        g.setFont (font);
        g.setColour (soft);
        // The small triangles where the typeface has them, else the large ones.
        g.drawText ((open ? markInFont (font, {0x25be, 0x25bc, 'v'}) : markInFont (font, {0x25b8, 0x25b6, '>'})) + " " + text, r,
                    juce::Justification::centredLeft, true);
        g.setFont (uiFont (11.0f, false));
        g.setColour (faint);
        g.drawText (side, r, juce::Justification::centredRight, true);
    }

    void paint (juce::Graphics& g) override
    {
        g.setFont (uiFont (10.0f, true));
        g.setColour (dim);
        // Follows cardsY, so the heading moves down with the cards below a filter box.
        g.drawText (upperCaseText (TRANS ("What should Gemini write?")), 0, cardsY - 22, getWidth(), 16,
                    juce::Justification::centredLeft);
        if (! chipsArea.isEmpty())
        {
            g.setColour (juce::Colour (0xff121417));
            g.fillRoundedRectangle (chipsArea.toFloat(), 6.0f);
            g.setColour (lineColour);
            g.drawRoundedRectangle (chipsArea.toFloat().reduced (0.5f), 6.0f, 1.0f);
            g.setFont (uiFont (11.0f, false));
            g.setColour (dim);
            g.drawText (title, 10, 6, chipsArea.getWidth() - 20, 18, juce::Justification::centredLeft, true);
            for (size_t i = 0; i < chipAreas.size(); ++i)
            {
                const auto r = chipAreas[i].toFloat();
                g.setColour (juce::Colour (0xff212429));
                g.fillRoundedRectangle (r, 4.0f);
                g.setColour (juce::Colour (0xff454b56));
                g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
                g.setColour (soft);
                g.drawText (chips[(int) i], chipAreas[i].reduced (8, 1), juce::Justification::centred, true);
            }
        }
        // The order is that of the modes: the index of a card is the value stored in currentMode
        // and returned in the choices.
        const juce::String titles[] = {TRANS ("Overview"), TRANS ("Next idea"), TRANS ("How you work")};
        const juce::String texts[] = {
            TRANS ("What stands out in your numbers and what changed over the years."),
            TRANS ("One finding, one question, one thing to try in your next project."),
            TRANS ("Versions, DAWs, song structure and track types: a mirror of your routine.")};
        for (int i = 0; i < 3; ++i)
        {
            const auto r = cards[(size_t) i];
            const bool chosen = view.currentMode == i;
            g.setColour (juce::Colour (chosen ? 0xff2a1f10 : 0xff1a1d21));
            g.fillRoundedRectangle (r.toFloat(), 6.0f);
            g.setColour (chosen ? orange : lineColour);
            g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 6.0f, 1.0f);
            g.setFont (uiFont (13.0f, true));
            g.setColour (juce::Colour (chosen ? 0xffffa12e : 0xffe6e8ea));
            g.drawText (titles[i], r.getX() + 10, r.getY() + 8, r.getWidth() - 20, 18, juce::Justification::centredLeft,
                        true);
            g.setFont (uiFont (11.0f, false));
            g.setColour (dim);
            drawWrappedText (g, texts[i], {r.getX() + 10, r.getY() + 26, r.getWidth() - 20, 44}, juce::Justification::topLeft, 3);
        }
        drawHeader (g, aboutHeader, view.aboutShown, TRANS ("About you (optional)"), view.aboutSideText());
        drawHeader (g, sendHeader, view.tableOpen, view.tableOpen ? TRANS ("Hide what is sent") : TRANS ("Show what is sent"),
                    view.sendSide);
        g.setFont (uiFont (12.0f, false));
        g.setColour (bright);
        if (view.aboutShown)
        {
            g.drawText (TRANS ("Send this"), about.getRight() + 10, about.getY(), 300, about.getHeight(),
                        juce::Justification::centredLeft);
        }
        g.drawText (TRANS ("Send sample names too"), sampleLabel, juce::Justification::centredLeft, true);
        g.drawText (TRANS ("Send project names too"), projectLabel, juce::Justification::centredLeft, true);
        if (view.aboutShown)
        {
            g.setFont (uiFont (11.0f, false));
            g.setColour (dim);
            g.drawText (TRANS ("Your music, for example genre and style"), musicLabel, juce::Justification::centredLeft,
                        true);
            g.drawText (TRANS ("What you want to explore or change"), exploreLabel, juce::Justification::centredLeft, true);
        }
        g.setFont (uiFont (11.0f, false));
        g.setColour (faint);
        // Wrapped as its height was measured, so the font keeps its size.
        juce::GlyphArrangement glyphs;
        addWrappedText (glyphs, uiFont (11.0f, false), note, (float) noteArea.getX(),
                                 (float) noteArea.getY() + uiFont (11.0f, false).getAscent(), (float) noteArea.getWidth(),
                                 juce::Justification::left);
        glyphs.draw (g);
    }

    // Only clicks on the painted parts arrive here, as the switches, fields, table and button
    // receive their own.
    void mouseUp (const juce::MouseEvent& event) override
    {
        const auto p = event.getPosition();
        for (int i = 0; i < 3; ++i)
            if (cards[(size_t) i].contains (p))
            {
                view.currentMode = i;
                repaint();
                // Reports a click on the chosen card as well. Opening or closing a section below
                // reports nothing, since it changes what is shown and not what is chosen.
                view.changed();
                return;
            }
        if (aboutHeader.contains (p))
        {
            view.aboutShown = ! view.aboutShown;
            layout (getWidth());
        }
        else if (sendHeader.contains (p))
        {
            view.tableOpen = ! view.tableOpen;
            layout (getWidth());
        }
    }
};

// Fills the controls from the remembered choices, connects them and sets the size last, because
// that triggers the first layout and needs the children in place.
MusicDnaDescribeView::MusicDnaDescribeView (const DnaSummaryChoices& choices, int height)
    : body (std::make_shared<Body> (*this)), initialHeight (height)
{
    // Held within the three cards: a stored 5 becomes 2 and a negative value 0.
    currentMode = juce::jlimit (0, 2, (int) choices.mode);
    // The section starts open when either text has content, so remembered words are not hidden
    // behind a closed header.
    aboutShown = choices.aboutMusic.isNotEmpty() || choices.aboutExplore.isNotEmpty();
    body->about.setOn (choices.aboutOn, false);
    body->samples.setOn (choices.sampleNames, false);
    body->projects.setOn (choices.projectNames, false);
    // The captions beside the switches are painted by the content, so each switch also gets its
    // caption as its title, which JUCE passes to screen readers.
    body->about.setTitle (TRANS ("Send this"));
    body->samples.setTitle (TRANS ("Send sample names too"));
    body->projects.setTitle (TRANS ("Send project names too"));
    // The repaint refreshes the "Sent" or "Not sent" beside the header, which depends on the
    // switch and on the two texts.
    for (auto* toggle : {&body->about, &body->samples, &body->projects})
        toggle->onToggle = [this] (bool) {
            body->repaint();
            changed();
        };
    body->music.setText (choices.aboutMusic, juce::dontSendNotification);
    body->explore.setText (choices.aboutExplore, juce::dontSendNotification);
    for (auto* field : {&body->music, &body->explore})
    {
        field->setInputRestrictions (300);
        field->onTextChange = [this] {
            body->repaint();
            changed();
        };
    }
    body->copy.onClick = [this] {
        if (onCopyAllAsText)
            onCopyAllAsText();
    };
    // Added hidden. The two name switches are shown at once, while layout shows or hides the
    // others with their sections.
    for (auto* child : std::initializer_list<juce::Component*>{&body->about, &body->samples, &body->projects, &body->music,
                                                               &body->explore, &body->table, &body->copy})
        body->addChildComponent (child);
    body->samples.setVisible (true);
    body->projects.setVisible (true);
    // The viewport does not delete the content, because the shared pointer owns it.
    viewport.setViewedComponent (body.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
    setSize (560, height);
}

// The callback may be unset, and calling an empty std::function would throw.
void MusicDnaDescribeView::changed()
{
    if (onChoicesChanged)
        onChoicesChanged();
}

// Reads the live controls and trims the texts. The texts are returned even when their switch is
// off, so they can be remembered; aboutOn tells whether they are to be used.
DnaSummaryChoices MusicDnaDescribeView::getChoices()
{
    DnaSummaryChoices choices;
    choices.mode = currentMode;
    choices.aboutOn = body->about.isOn();
    choices.sampleNames = body->samples.isOn();
    choices.projectNames = body->projects.isOn();
    choices.aboutMusic = body->music.getText().trim();
    choices.aboutExplore = body->explore.getText().trim();
    return choices;
}

// Says "Sent" only when the switch is on and a field has more than blanks, so an empty section
// never claims to be sent.
juce::String MusicDnaDescribeView::aboutSideText() const
{
    const bool any = body->music.getText().trim().isNotEmpty() || body->explore.getText().trim().isNotEmpty();
    return body->about.isOn() && any ? TRANS ("Sent") : TRANS ("Not sent");
}

// The view grows by the height of the filter box so that the rest keeps its room. The box is
// measured after resized has laid it out, as before that its rectangle belongs to the old chips.
void MusicDnaDescribeView::setPayload (const DnaFilterSummary& summary)
{
    body->title = summary.text;
    body->chips = summary.chips;
    resized();
    const int area = body->chipsArea.getHeight();
    // Starts from the initial height, so repeated calls do not add up. The 12 px are the gap to
    // the heading below: one row of chips makes 62 + 12 = 74 px more.
    setSize (getWidth(), summary.text.isNotEmpty() && area > 0 ? initialHeight + area + 12 : initialHeight);
}

// Lays out again because the table's height follows from its rows; the count text stands at the
// right of the table's header.
void MusicDnaDescribeView::setRows (const std::vector<DnaSendRow>& rows, const juce::String& countText)
{
    body->table.setRows (rows);
    sendSide = countText;
    resized();
}

// Shows a message in place of the rows and clears the count text, which described those rows.
void MusicDnaDescribeView::setPreview (const juce::String& message)
{
    body->table.setMessage (message);
    sendSide = {};
    resized();
}

// The two lines have fixed places in the band, so a repaint is enough.
void MusicDnaDescribeView::setStatus (const juce::String& first, const juce::String& second)
{
    statusFirst = first;
    statusSecond = second;
    repaint();
}

// An unchanged notice returns early and saves a layout. A changed one may alter the band's height
// and with it the viewport's, so both layout and repaint follow.
void MusicDnaDescribeView::setNotice (const juce::String& text)
{
    if (text == notice)
        return;
    notice = text;
    resized();
    repaint();
}

// 40 px for the status lines, and with a notice 17 px a line plus 6: two lines give 40 + 34 + 6 =
// 80. The limit of three must match the one in paint, and the band is never higher than the view.
int MusicDnaDescribeView::bandHeight() const
{
    // The notice takes the lines it wraps to, up to three, above the two status lines.
    const int noticeLines = notice.isEmpty() ? 0
                                             : juce::jlimit (1, 3, juce::StringArray::fromLines (breakLines (
                                                                       notice, uiFont (12.0f, false), (float) getWidth())).size());
    return std::min (getHeight(), 40 + (noticeLines > 0 ? noticeLines * 17 + 6 : 0));
}

// Begins 5 px below the top of the band and leaves the status lines free; a two-line notice has a
// box of 80 - 44 = 36 px. In a very low view the height ends at 0 and paint draws no notice.
juce::Rectangle<int> MusicDnaDescribeView::noticeBounds() const
{
    if (notice.isEmpty())
        return {};
    const int band = bandHeight();
    return {0, getHeight() - band + 5, getWidth(), std::max (0, band - 40 - 4)};
}

void MusicDnaDescribeView::setNote (const juce::String& note)
{
    body->note = note;
    resized();
}

void MusicDnaDescribeView::resized()
{
    const int band = bandHeight();
    viewport.setBounds (0, 0, getWidth(), getHeight() - band);
    // Leaves out the scroll bar's width whether or not the bar is showing, so its appearance does
    // not change the wrapping and with it the height.
    body->layout (viewport.getWidth() - viewport.getScrollBarThickness());
}

void MusicDnaDescribeView::paint (juce::Graphics& g)
{
    const int band = bandHeight();
    g.setColour (lineColour);
    g.fillRect (0, getHeight() - band, getWidth(), 1);
    if (const auto box = noticeBounds(); ! box.isEmpty())
    {
        g.setFont (uiFont (12.0f, false));
        g.setColour (juce::Colour (palette::error));
        drawWrappedText (g, notice, box, juce::Justification::topLeft, 3);
    }
    const int top = getHeight() - 40;
    g.setFont (uiFont (12.0f, true));
    g.setColour (bright);
    g.drawText (statusFirst, 0, top + 4, getWidth(), 18, juce::Justification::centredLeft, true);
    g.setFont (uiFont (11.0f, false));
    g.setColour (faint);
    g.drawText (statusSecond, 0, top + 22, getWidth(), 14, juce::Justification::centredLeft, true);
}

// These rectangles are in the coordinates of the scrolled content, not of the view, and hold the
// state of the last layout.
juce::Rectangle<int> MusicDnaDescribeView::chipsBounds() const { return body->chipsArea; }
juce::Rectangle<int> MusicDnaDescribeView::noteBounds() const { return body->noteArea; }
const juce::String& MusicDnaDescribeView::noteText() const { return body->note; }
std::vector<juce::Rectangle<int>> MusicDnaDescribeView::chipBounds() const { return body->chipAreas; }
std::vector<juce::Rectangle<int>> MusicDnaDescribeView::cardBounds() const
{
    // Copies the fixed array into the vector form callers get, in the order of the modes.
    return {body->cards.begin(), body->cards.end()};
}
juce::Rectangle<int> MusicDnaDescribeView::aboutHeader() const { return body->aboutHeader; }
juce::Rectangle<int> MusicDnaDescribeView::sendHeader() const { return body->sendHeader; }
MusicDnaSendTable& MusicDnaDescribeView::table() { return body->table; }
// The references returned here and below point into the content component and last no longer than
// it does.
juce::Component& MusicDnaDescribeView::content() { return *body; }
SarnikToggle& MusicDnaDescribeView::aboutSwitch() { return body->about; }
SarnikToggle& MusicDnaDescribeView::sampleSwitch() { return body->samples; }
SarnikToggle& MusicDnaDescribeView::projectSwitch() { return body->projects; }
SarnikTextField& MusicDnaDescribeView::musicField() { return body->music; }
SarnikTextField& MusicDnaDescribeView::exploreField() { return body->explore; }
SarnikButton& MusicDnaDescribeView::copyButton() { return body->copy; }
} // namespace sarnik
