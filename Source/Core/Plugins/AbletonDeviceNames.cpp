/*
 * Turns the element names of devices into the names users see, by exact lookup in one constant
 * table. The first lookup builds the table inside findAbletonDeviceDisplayName; later ones only
 * read it. abletonDeviceDisplayName goes through the same lookup and falls back to the element
 * name, so its callers also get a label for a device the table lacks. walkDevices builds its rack
 * paths from these strings, so a changed entry changes those paths as well.
 */
#include "Core/Plugins/AbletonDeviceNames.h"

#include <map>

namespace sarnik
{
namespace
{
using DeviceNameTable = std::map<std::string, std::string, std::less<>>;

// Copies the rows into a map ordered by element name, so the order of the rows does not matter.
// The std::less<> comparator compares a std::string_view with the stored strings directly, so a
// lookup needs no temporary std::string.
DeviceNameTable makeDeviceNameTable()
{
    // A single name means Live shows the element name itself.
    static constexpr const char* pairs[][2] = {
        {"Amp", "Amp"},
        {"AudioEffectGroupDevice", "Audio Effect Rack"},
        {"AutoFilter2", "Auto Filter"},
        {"AutoPan2", "Auto Pan-Tremolo"},
        {"AutoShift", "Auto Shift"},
        {"BeatRepeat", "Beat Repeat"},
        {"Cabinet", "Cabinet"},
        {"ChannelEq", "Channel EQ"},
        {"Chorus2", "Chorus-Ensemble"},
        {"Collision", "Collision"},
        {"Compressor2", "Compressor"},
        {"Corpus", "Corpus"},
        {"Delay", "Delay"},
        {"Drift", "Drift"},
        {"DrumBuss", "Drum Buss"},
        {"DrumCell", "Drum Sampler"},
        {"DrumGroupDevice", "Drum Rack"},
        {"Echo", "Echo"},
        {"Eq8", "EQ Eight"},
        {"Erosion2", "Erosion"},
        {"FilterDelay", "Filter Delay"},
        {"FilterEQ3", "EQ Three"},
        {"Gate", "Gate"},
        {"GlueCompressor", "Glue Compressor"},
        {"GrainDelay", "Grain Delay"},
        {"Hybrid", "Hybrid Reverb"},
        {"InstrumentGroupDevice", "Instrument Rack"},
        {"InstrumentImpulse", "Impulse"},
        {"InstrumentMeld", "Meld"},
        {"InstrumentVector", "Wavetable"},
        {"Limiter", "Limiter"},
        {"Looper", "Looper"},
        {"LoungeLizard", "Electric"},
        {"MidiArpeggiator", "Arpeggiator"},
        {"MidiCcControl", "CC Control"},
        {"MidiChord", "Chord"},
        {"MidiEffectGroupDevice", "MIDI Effect Rack"},
        {"MidiNoteLength", "Note Length"},
        {"MidiPitcher", "Pitch"},
        {"MidiRandom", "Random"},
        {"MidiScale", "Scale"},
        {"MidiVelocity", "Velocity"},
        {"MultiSampler", "Sampler"},
        {"MultibandDynamics", "Multiband Dynamics"},
        {"MxDeviceAudioEffect", "Max Audio Effect"},
        {"MxDeviceInstrument", "Max Instrument"},
        {"MxDeviceMidiEffect", "Max MIDI Effect"},
        {"Operator", "Operator"},
        {"OriginalSimpler", "Simpler"},
        {"Overdrive", "Overdrive"},
        {"Pedal", "Pedal"},
        {"PhaserNew", "Phaser-Flanger"},
        {"ProxyAudioEffectDevice", "External Audio Effect"},
        {"ProxyInstrumentDevice", "External Instrument"},
        {"Redux2", "Redux"},
        {"Resonator", "Resonators"},
        {"Reverb", "Reverb"},
        {"Roar", "Roar"},
        {"Saturator", "Saturator"},
        {"Shifter", "Shifter"},
        {"Spectral", "Spectral Time"},
        {"SpectrumAnalyzer", "Spectrum"},
        {"StereoGain", "Utility"},
        {"StringStudio", "Tension"},
        {"Transmute", "Spectral Resonator"},
        {"Tube", "Dynamic Tube"},
        {"Tuner", "Tuner"},
        {"UltraAnalog", "Analog"},
        {"Vinyl", "Vinyl Distortion"},
        {"Vocoder", "Vocoder"},
    };

    DeviceNameTable table;
    // emplace keeps an entry that is already there: of two rows with the same element name the
    // first would win and the second be dropped silently.
    for (const auto& pair : pairs)
        table.emplace (pair[0], pair[1]);
    return table;
}
} // namespace

// The pointer leads into the static table, whose entries neither move nor change once built, so
// callers may keep it while the program runs and must not free it.
const std::string* findAbletonDeviceDisplayName (std::string_view elementName)
{
    // Built by the first caller (a thread-safe static); read-only afterwards.
    static const DeviceNameTable table = makeDeviceNameTable();
    const auto found = table.find (elementName);
    return found == table.end() ? nullptr : &found->second;
}

std::string abletonDeviceDisplayName (const XmlNode& device)
{
    // "Chorus2" gives "Chorus-Ensemble", while "Chorus" has no row and comes back unchanged.
    if (const auto* shown = findAbletonDeviceDisplayName (device.name))
        return *shown;
    return device.name;
}

} // namespace sarnik
