#pragma once

// Projects stored the way the library update stores them, for the tests that
// read them back: the real Live sets and DAWproject files of the fixtures and
// a DAWproject written here that holds every part the library keeps (group
// tracks, a muted track, inner clips, audio with warp markers, markers, tempo
// and time-signature changes, scenes with clips).

#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik::test
{

inline const char* richDawprojectXml = R"(<Project version="1.0">
  <Application name="Test DAW" version="3.2"/>
  <Transport><Tempo id="tempo1" unit="bpm" value="120"/><TimeSignature numerator="4" denominator="4"/></Transport>
  <Structure>
    <Track id="group" name="Band" contentType="notes audio">
      <Channel id="cg" role="submix"><Volume unit="linear" value="0.9"/><Pan unit="normalized" value="0.25"/></Channel>
      <Track id="keys" name="Keys" contentType="notes" color="#3366cc">
        <Channel id="ck" role="regular" destination="cg">
          <Volume unit="linear" value="0.5"/><Pan unit="normalized" value="0.5"/><Mute value="false"/>
          <Devices><Vst3Plugin deviceName="Synth" deviceID="ABCDEF0123" deviceVendor="Maker" deviceRole="instrument"/></Devices>
        </Channel>
      </Track>
    </Track>
    <Track id="bass" name="Bass" contentType="notes"><Channel id="cb"><Mute value="true"/></Channel></Track>
    <Track id="loops" name="Loops" contentType="audio"><Channel id="cl"/></Track>
    <Track id="unnamed" contentType="notes"><Channel id="cu"/></Track>
    <Channel id="master" role="master" name="Master"/>
  </Structure>
  <Arrangement>
    <Lanes timeUnit="beats">
      <Lanes track="keys"><Clips>
        <Clip time="0" duration="8" name="Chords"><Notes>
          <Note time="0" duration="1" key="60" vel="0.8" channel="0"/><Note time="1" duration="1.5" key="64" vel="0.5"/>
          <Note time="3" duration="0.25" key="67" channel="2"/><Note time="6" duration="2" key="72" vel="1"/>
        </Notes></Clip>
        <Clip time="8" duration="8" name="Wrapped"><Clips>
          <Clip time="0" duration="4"><Notes><Note time="0" duration="1" key="48" vel="0.7"/></Notes></Clip>
          <Clip time="4" duration="4"><Clips><Clip time="0" duration="4"><Notes>
            <Note time="0.5" duration="0.5" key="50" vel="0.6"/></Notes></Clip></Clips></Clip>
        </Clips></Clip>
      </Clips></Lanes>
      <Lanes track="bass"><Clips>
        <Clip time="0" duration="16"><Notes><Note time="0" duration="4" key="36" vel="0.9"/>
          <Note time="8" duration="4" key="43" vel="0.9"/></Notes></Clip>
        <Clip time="16" duration="4" enable="false"><Notes><Note time="0" duration="4" key="36"/></Notes></Clip>
      </Clips></Lanes>
      <Lanes track="loops"><Clips>
        <Clip time="0" duration="8"><Warps contentTimeUnit="seconds">
          <Warp time="0" contentTime="0"/><Warp time="8" contentTime="4"/>
          <Audio duration="4" channels="2" sampleRate="44100"><File path="audio/loop.wav"/></Audio>
        </Warps></Clip>
        <Clip time="8" duration="4"><Audio duration="2" channels="1" sampleRate="48000">
          <File path="Samples/hit one.wav" external="true"/></Audio></Clip>
      </Clips></Lanes>
      <Lanes track="unnamed"><Clips>
        <Clip time="2" duration="2"><Notes><Note time="0" duration="1" key="60"/></Notes></Clip>
      </Clips></Lanes>
    </Lanes>
    <Markers><Marker time="0" name="Intro"/><Marker time="8" name="Verse"/><Marker time="16" name="Outro"/></Markers>
    <TempoAutomation timeUnit="beats" unit="bpm"><Target parameter="tempo1"/>
      <RealPoint time="0" value="120"/><RealPoint time="16" value="126" interpolation="linear"/></TempoAutomation>
  </Arrangement>
  <Scenes>
    <Scene id="sc1" name="Loop A"><Lanes>
      <ClipSlot id="s1" track="keys"><Clip time="0" duration="4" name="Riff"><Notes>
        <Note time="0" duration="0.5" key="62" vel="0.8"/><Note time="1" duration="0.5" key="65" vel="0.8"/>
      </Notes></Clip></ClipSlot>
      <ClipSlot id="s2" track="bass"><Clip time="0" duration="8"><Notes>
        <Note time="0" duration="2" key="38" vel="0.8"/></Notes></Clip></ClipSlot>
      <ClipSlot id="s4" track="loops"><Clip time="0" duration="2"><Audio duration="2" channels="1" sampleRate="48000">
        <File path="Samples/hit one.wav" external="true"/></Audio></Clip></ClipSlot>
    </Lanes></Scene>
    <Scene id="sc2"><ClipSlot id="s3" track="keys">
      <Clip time="0" duration="2"><Notes><Note time="0" duration="1" key="69"/></Notes></Clip>
    </ClipSlot></Scene>
    <Scene id="sc3" name="Empty"><Lanes/></Scene>
  </Scenes>
</Project>)";

/** The rich DAWproject as an archive in the folder, with its embedded loop. */
inline juce::File writeRichDawproject (const juce::File& folder)
{
    const auto file = folder.getChildFile ("rich.dawproject");
    EXPECT_TRUE (ZipWriter()
                     .add ("project.xml", richDawprojectXml)
                     .add ("audio/loop.wav", pcmWave (4 * 44100), true)
                     .writeTo (file));
    return file;
}

/** The project.xml of one note track "Lead" whose instrument is the plugin device (a "ClapPlugin"
    or "Vst3Plugin" element) of the id, name and maker, with the state element inside. */
inline std::string instrumentSongXml (const std::string& element, const std::string& pluginId, const std::string& name,
                                      const std::string& vendor, const std::string& state)
{
    std::string notes;
    for (int i = 0; i < 16; ++i)
        notes += "<Note time=\"" + std::to_string (i) + "\" duration=\"0.5\" key=\"" + std::to_string (60 + i % 12)
                 + "\" vel=\"0.8\"/>";
    return "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
           "<Transport><Tempo id=\"t\" unit=\"bpm\" value=\"120\"/></Transport><Structure>"
           "<Track id=\"lead\" name=\"Lead\" contentType=\"notes\"><Channel id=\"c\" role=\"regular\"><Devices>"
           "<" + element + " id=\"d1\" deviceID=\"" + pluginId + "\" deviceRole=\"instrument\" deviceName=\"" + name
           + "\" deviceVendor=\"" + vendor + "\">" + state + "</" + element + "></Devices></Channel></Track></Structure>"
           "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"lead\"><Clips><Clip time=\"0\" duration=\"16\">"
           "<Notes>" + notes + "</Notes></Clip></Clips></Lanes></Lanes></Arrangement></Project>";
}

/** A DAWproject of one note track "Lead" whose instrument is a CLAP plugin by its id, name and
    maker as the project keeps them; with the preset as its state when one is given, else with
    no state at all. */
inline juce::File writeClapInstrumentSong (const juce::File& file, const std::string& pluginId, const std::string& name,
                                           const std::string& vendor, const std::vector<std::uint8_t>& preset = {})
{
    const auto state = preset.empty() ? std::string() : std::string ("<State path=\"plugins/lead.clap-preset\"/>");
    ZipWriter zip;
    zip.add ("project.xml", instrumentSongXml ("ClapPlugin", pluginId, name, vendor, state));
    if (! preset.empty())
        zip.add ("plugins/lead.clap-preset", preset, true);
    EXPECT_TRUE (zip.writeTo (file));
    return file;
}

/** One note track of writeClapTracksSong: its id and name, and its CLAP instrument by id and
    name, with the preset as its state when one is given, else with no state at all. */
struct ClapTrack
{
    std::string id, name, pluginId, pluginName;
    std::vector<std::uint8_t> preset;
};

/** A DAWproject of note tracks, each with a CLAP instrument and a clip of eight notes. */
inline juce::File writeClapTracksSong (const juce::File& file, const std::vector<ClapTrack>& tracks)
{
    std::string structure, lanes;
    ZipWriter zip;
    for (std::size_t t = 0; t < tracks.size(); ++t)
    {
        const auto& track = tracks[t];
        const auto statePath = "plugins/" + track.id + ".clap-preset";
        const auto state = track.preset.empty() ? std::string() : "<State path=\"" + statePath + "\"/>";
        structure += "<Track id=\"" + track.id + "\" name=\"" + track.name + "\" contentType=\"notes\"><Channel id=\"c"
                     + track.id + "\" role=\"regular\"><Devices><ClapPlugin id=\"d" + track.id + "\" deviceID=\""
                     + track.pluginId + "\" deviceRole=\"instrument\" deviceName=\"" + track.pluginName + "\">" + state
                     + "</ClapPlugin></Devices></Channel></Track>";
        // Notes of their own on each track: clips of the same notes are listed once.
        std::string notes;
        for (int i = 0; i < 8; ++i)
            notes += "<Note time=\"" + std::to_string (i) + "\" duration=\"0.5\" key=\""
                     + std::to_string (48 + 12 * (int) (t % 4) + i) + "\" vel=\"0.8\"/>";
        lanes += "<Lanes track=\"" + track.id + "\"><Clips><Clip time=\"0\" duration=\"8\"><Notes>" + notes
                 + "</Notes></Clip></Clips></Lanes>";
        if (! track.preset.empty())
            zip.add (statePath, track.preset, true);
    }
    zip.add ("project.xml", "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"1\"/>"
                            "<Transport><Tempo id=\"t\" unit=\"bpm\" value=\"120\"/></Transport><Structure>"
                            + structure + "</Structure><Arrangement><Lanes timeUnit=\"beats\">" + lanes
                            + "</Lanes></Arrangement></Project>");
    EXPECT_TRUE (zip.writeTo (file));
    return file;
}

/** The same song with a VST3 plugin of the class id as its instrument, without a state. */
inline juce::File writeVst3InstrumentSong (const juce::File& file, const std::string& classId, const std::string& name,
                                           const std::string& vendor)
{
    ZipWriter zip;
    zip.add ("project.xml", instrumentSongXml ("Vst3Plugin", classId, name, vendor, {}));
    EXPECT_TRUE (zip.writeTo (file));
    return file;
}

/** The readable project files of the fixtures and the one written here. */
inline std::vector<juce::File> storedProjectFiles (const juce::File& folder)
{
    std::vector<juce::File> files;
    const juce::File fixtures (SARNIK_FIXTURES_DIR);
    for (const auto& set : fixtures.getChildFile ("ableton").findChildFiles (juce::File::findFiles, false, "*.als"))
        files.push_back (set);
    for (const auto& project : fixtures.getChildFile ("dawproject").findChildFiles (juce::File::findFiles, false, "*.dawproject"))
        files.push_back (project);
    std::sort (files.begin(), files.end());
    files.push_back (writeRichDawproject (folder));
    return files;
}

/** Reads the file as the library update does and stores the project; the
    read's error text, or empty with the project and its result filled. */
inline juce::String readAndStore (StoreLibrary& library, const juce::File& file, Project& project,
                                  ProjectWriter::Result& result)
{
    auto scan = scanProjectFile (file, nullptr, nullptr, {});
    if (scan.error.isNotEmpty())
        return scan.error;
    project.assign (std::move (scan.project));
    return library.store (project, result);
}

} // namespace sarnik::test
