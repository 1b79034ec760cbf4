/*
 * Two buttons for choosing playback instruments. InstrumentPicker holds a choice of Auto, Drums or
 * one General MIDI program: a click opens a menu, its result id goes through applyMenuResult to
 * setChoice, and that refreshes the text and calls onChange. ArrangementAutoButton paints a
 * lightning bolt whose look follows an active flag set from outside.
 */
#include "UI/Controls/InstrumentPicker.h"

#include "UI/Look/Palette.h"

namespace sarnik
{
namespace
{
// Indexed by the zero-based program number. The order also carries the families, eight entries to
// each, so an entry can't be moved without changing its menu group.
const char* const programNames[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
    "Electric Piano 2", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
    "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
    "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
    "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
    "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
    "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Choir",
    "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
    "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
    "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
    "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
    "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)", "FX 6 (goblins)",
    "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet", "Telephone Ring", "Helicopter", "Applause",
    "Gunshot"};

// Entry n covers programs n * 8 to n * 8 + 7: Violin is program 40, and 40 / 8 = 5 is "Strings".
const char* const familyNames[16] = {"Piano", "Chromatic Perc", "Organ",     "Guitar",    "Bass",     "Strings",
                                     "Ensemble", "Brass",       "Reed",      "Pipe",      "Synth Lead", "Synth Pad",
                                     "Synth FX", "Ethnic",      "Percussive", "Sound FX"};
} // namespace

// Shown numbers count from 1 while the parameter counts from 0: 0 gives "001 - Acoustic Grand
// Piano", 127 gives "128 - Gunshot". Numbers outside 0 to 127 give an empty text and never reach
// the table.
juce::String generalMidiProgramLabel (int program)
{
    if (program < 0 || program > 127)
        return {};
    return juce::String (program + 1).paddedLeft ('0', 3) + " - " + programNames[program];
}

InstrumentPicker::InstrumentPicker() : SarnikButton ("Auto", 1)
{
    setTitle (TRANS ("Instrument"));
    refreshText();
}

void InstrumentPicker::setChoice (Kind kind, int program)
{
    // The program is compared only when the kind is Program. Choosing the current entry again ends
    // here, without a call to onChange.
    if (kind == choiceKind && (kind != Kind::Program || program == choiceProgram))
        return;
    choiceKind = kind;
    // Auto and Drums leave the last program stored, which is why the menu checks the kind as well
    // before it ticks a program.
    if (kind == Kind::Program)
        choiceProgram = program;
    refreshText();
    // Called last, so a listener already finds the new choice and text in place.
    if (onChange)
        onChange();
}

// The tooltip text doubles as the accessibility description. For Auto it also explains how the
// instrument is guessed, which the short button text can't.
void InstrumentPicker::refreshText()
{
    juce::String text, tip;
    switch (choiceKind)
    {
        case Kind::Drums: text = TRANS ("Drums"); tip = text; break;
        case Kind::Program: text = generalMidiProgramLabel (choiceProgram); tip = text; break;
        case Kind::Auto:
            text = TRANS ("Auto");
            tip = text + ": " + TRANS ("Guessed from the clip or track name, otherwise drums on the drum channel and piano elsewhere");
            break;
    }
    setButtonText (text);
    setTooltip (tip);
    setDescription (tip);
    repaint();
}

// Item ids are a contract with applyMenuResult: 1 is Auto, 2 is Drums and 100 + program is a
// program, so Violin (40) gets 140. 0 can't be used, as JUCE returns it for a dismissed menu.
juce::PopupMenu InstrumentPicker::buildMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Auto"), true, choiceKind == Kind::Auto);
    menu.addItem (2, TRANS ("Drums"), true, choiceKind == Kind::Drums);
    for (int family = 0; family < 16; ++family)
    {
        juce::PopupMenu sub;
        for (int p = family * 8; p < family * 8 + 8; ++p)
            sub.addItem (100 + p, generalMidiProgramLabel (p), true, choiceKind == Kind::Program && p == choiceProgram);
        menu.addSubMenu (TRANS (familyNames[family]), sub);
    }
    return menu;
}

// Program ids run from 100 to 227, that is 100 + 127. A dismissed menu's 0 matches no branch and
// leaves the choice as it was.
void InstrumentPicker::applyMenuResult (int result)
{
    if (result == 1)
        setChoice (Kind::Auto, 0);
    else if (result == 2)
        setChoice (Kind::Drums, 0);
    else if (result >= 100 && result < 228)
        setChoice (Kind::Program, result - 100);
}

void InstrumentPicker::clicked()
{
    // The menu is asynchronous and the picker may be deleted while it is open. The SafePointer
    // then turns null and the result is dropped.
    juce::Component::SafePointer<InstrumentPicker> self (this);
    buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                               [self] (int result)
                               {
                                   if (self != nullptr)
                                       self->applyMenuResult (result);
                               });
}

// The face shows just a symbol, so the tooltip carries the words.
ArrangementAutoButton::ArrangementAutoButton() : juce::Button (TRANS ("Set all tracks to Auto"))
{
    setTooltip (TRANS ("Set all tracks to Auto"));
}

// Changes the look only; what a click does isn't decided here.
void ArrangementAutoButton::setActive (bool value)
{
    if (value == active)
        return;
    active = value;
    repaint();
}

void ArrangementAutoButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto b = getLocalBounds().toFloat().reduced (0.5f);
    if (active)
    {
        g.setColour (juce::Colour (palette::panelDark));
        g.fillRoundedRectangle (b, 3.0f);
    }
    // Hovering brightens the outline only while the button is active.
    g.setColour (juce::Colour (active && highlighted ? palette::lineHi : palette::line));
    g.drawRoundedRectangle (b, 3.0f, 1.0f);
    // Top left corner of a 12 by 12 area centred in the button: for a width of 24, b is 23 wide
    // from 0.5, so ox is 0.5 + 5.5 = 6. The points below are fractions of that area.
    const float ox = b.getX() + (b.getWidth() - 12.0f) / 2, oy = b.getY() + (b.getHeight() - 12.0f) / 2;
    const float points[][2] = {{0.58f, 0.0f}, {0.18f, 0.56f}, {0.46f, 0.56f}, {0.32f, 1.0f},
                               {0.86f, 0.42f}, {0.54f, 0.42f}, {0.66f, 0.0f}};
    juce::Path bolt;
    bolt.startNewSubPath (ox + points[0][0] * 12, oy + points[0][1] * 12);
    // Starts at 1 because point 0 opened the path. The bound 7 has to follow the number of points.
    for (int i = 1; i < 7; ++i)
        bolt.lineTo (ox + points[i][0] * 12, oy + points[i][1] * 12);
    bolt.closeSubPath();
    g.setColour (juce::Colour (active ? palette::accentHi : palette::textFaint));
    g.fillPath (bolt);
}
} // namespace sarnik
