#include "App/Playback/TrackPreviewSettings.h"

#include "Core/Analysis/Music/InstrumentGuess.h"

namespace sarnik
{

TrackSettings trackSettingsRow (const std::string& trackDawId, const LaneValues& lane, bool projectMuted,
                                const LaneInstrument& instrument)
{
    TrackSettings row;
    row.trackDawId = juce::String (trackDawId);
    if (lane.volume < 1.0f)
        row.volume = lane.volume;
    if (lane.muted != projectMuted)
        row.muted = lane.muted;
    if (lane.solo)
        row.solo = true;
    if (instrument.kind == 1)
        row.instrumentKind = juce::String ("drums");
    else if (instrument.kind == 2)
    {
        row.instrumentKind = juce::String ("program");
        row.instrumentProgram = instrument.program;
    }
    return row;
}

LaneInstrument guessedInstrumentChoice (const ArrangementLane& lane)
{
    LaneInstrument choice;
    const auto guess = guessTrackRoleFromNames ({}, lane.name.toStdString());
    choice.guessedKind = guess.kind;
    choice.guessedProgram = guess.program;
    return choice;
}

juce::String generalMidiProgramName (std::int32_t program)
{
    static const char* const names[128] = {
        "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano", "Electric Piano 1",
        "Electric Piano 2", "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba",
        "Xylophone", "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
        "Reed Organ", "Accordion", "Harmonica", "Tango Accordion", "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)",
        "Electric Guitar (jazz)", "Electric Guitar (clean)", "Electric Guitar (muted)", "Overdriven Guitar",
        "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)",
        "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello",
        "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1",
        "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs", "Voice Oohs", "Synth Voice",
        "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn", "Brass Section", "Synth Brass 1",
        "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon",
        "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
        "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)", "Lead 5 (charang)",
        "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)", "Pad 1 (new age)", "Pad 2 (warm)",
        "Pad 3 (polysynth)", "Pad 4 (choir)", "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
        "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)", "FX 5 (brightness)",
        "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe",
        "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom",
        "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
        "Telephone Ring", "Helicopter", "Applause", "Gunshot" };
    return program >= 0 && program < 128 ? juce::String (names[program]) : juce::String();
}

std::pair<juce::String, juce::String> autoInstrumentTexts (const sarnikAudio::ArrangementAutoInstrument& chosen)
{
    juce::String label;
    if (chosen.kind == 2)
        label = juce::translate ("Drums");
    else if (chosen.kind == 1)
        label = generalMidiProgramName (chosen.program);
    else if (chosen.kind == 3)
        label = juce::translate ("Mixed");
    if (label.isEmpty())
        label = juce::translate ("Auto");
    juce::String tooltip;
    if (chosen.kind == 3)
        tooltip = juce::translate ("Auto: several instruments, chosen from the track name and notes");
    else if (chosen.kind != 0)
        tooltip = juce::translate ("Auto: NAME, chosen from the track name and notes").replace ("NAME", label);
    return { label, tooltip };
}

} // namespace sarnik
