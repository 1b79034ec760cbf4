#pragma once

// MPC 2 projects for tests, built from the layouts the reader follows: sequence
// files as Standard MIDI Files whose notes, audio regions and track headers are
// the MPC's own meta events (7F, 47 61 and a kind byte, numbers in seven-bit
// units, least significant first), the project file, the list of sequences
// and songs, and the project as a folder or as an ".xpa" archive.

#include "Support/ZipWriter.h"

#include <juce_core/juce_core.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik::test
{
using Bytes = std::vector<std::uint8_t>;

inline void appendQuantity (Bytes& out, std::uint32_t value)
{
    Bytes groups{(std::uint8_t) (value & 0x7F)};
    while ((value >>= 7) != 0)
        groups.insert (groups.begin(), (std::uint8_t) (0x80 | (value & 0x7F)));
    out.insert (out.end(), groups.begin(), groups.end());
}

/** A delta time and one meta event. */
inline Bytes metaEvent (std::uint32_t delta, std::uint8_t type, const Bytes& data)
{
    Bytes out;
    appendQuantity (out, delta);
    out.push_back (0xFF);
    out.push_back (type);
    appendQuantity (out, (std::uint32_t) data.size());
    out.insert (out.end(), data.begin(), data.end());
    return out;
}

/** `count` seven-bit units of the value, least significant first. */
inline Bytes sevenBit (std::uint64_t value, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i, value >>= 7)
        out.push_back ((std::uint8_t) (value & 0x7F));
    return out;
}

/** The MPC's sequencer event of one kind: 47 61 kind and the rest. */
inline Bytes mpcEvent (std::uint32_t delta, std::uint8_t kind, const Bytes& rest)
{
    Bytes data{0x47, 0x61, kind};
    data.insert (data.end(), rest.begin(), rest.end());
    return metaEvent (delta, 0x7F, data);
}

inline Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert (out.end(), part.begin(), part.end());
    return out;
}

inline Bytes smfFile (const std::vector<Bytes>& tracks, std::uint16_t division = 960, std::uint16_t format = 1)
{
    Bytes out{'M', 'T', 'h', 'd', 0, 0, 0, 6, (std::uint8_t) (format >> 8), (std::uint8_t) format,
              (std::uint8_t) (tracks.size() >> 8), (std::uint8_t) tracks.size(), (std::uint8_t) (division >> 8),
              (std::uint8_t) division};
    for (const auto& track : tracks)
    {
        const auto size = (std::uint32_t) track.size();
        out.insert (out.end(), {'M', 'T', 'r', 'k', (std::uint8_t) (size >> 24), (std::uint8_t) (size >> 16),
                                (std::uint8_t) (size >> 8), (std::uint8_t) size});
        out.insert (out.end(), track.begin(), track.end());
    }
    return out;
}

struct MpcTestNote
{
    std::uint32_t time = 0;
    std::uint32_t length = 0;
    int key = 60;
    int velocity = 100;
};

struct MpcTestRegion
{
    std::uint32_t time = 0;
    std::string sample;
    std::uint32_t lengthTicks = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

struct MpcTestTrack
{
    /** The MIDI header's track number; none for an audio track. */
    std::optional<int> midiNumber;
    std::string name;
    std::string program;
    std::vector<MpcTestNote> notes;
    std::vector<MpcTestRegion> regions;
};

struct MpcTestSequence
{
    int number = 1;
    std::string name = "Sequence01";
    bool active = true;
    std::uint16_t division = 960;
    std::optional<std::uint32_t> tempoMicroseconds = 500000;
    int numerator = 4;
    int power = 2;
    int bars = 2;
    std::vector<MpcTestTrack> tracks;
};

inline Bytes mpcNoteEvent (std::uint32_t delta, const MpcTestNote& note)
{
    Bytes rest{0x00, (std::uint8_t) note.key, (std::uint8_t) note.velocity, 0, 0, 0, 0};
    const auto length = sevenBit (note.length, 4);
    rest.insert (rest.end(), length.begin(), length.end());
    rest.insert (rest.end(), 6, 0);
    return mpcEvent (delta, 0x11, rest);
}

inline Bytes mpcRegionEvent (std::uint32_t delta, const MpcTestRegion& region)
{
    Bytes rest{0x00};
    const auto ticks = sevenBit (region.lengthTicks, 4);
    rest.insert (rest.end(), ticks.begin(), ticks.end());
    rest.insert (rest.end(), 6, 0);
    rest.push_back ((std::uint8_t) region.sample.size());
    rest.insert (rest.end(), region.sample.begin(), region.sample.end());
    const auto start = sevenBit (region.start, 5);
    const auto end = sevenBit (region.end, 5);
    rest.insert (rest.end(), start.begin(), start.end());
    rest.insert (rest.end(), end.begin(), end.end());
    rest.insert (rest.end(), 3, 0);
    return mpcEvent (delta, 0x16, rest);
}

inline Bytes mpcSequenceFile (const MpcTestSequence& sequence)
{
    std::vector<Bytes> tracks;
    Bytes conductor;
    if (sequence.tempoMicroseconds)
    {
        const auto t = *sequence.tempoMicroseconds;
        conductor = concat ({conductor, metaEvent (0, 0x51, {(std::uint8_t) (t >> 16), (std::uint8_t) (t >> 8), (std::uint8_t) t})});
    }
    conductor = concat ({conductor, metaEvent (0, 0x58, {(std::uint8_t) sequence.numerator, (std::uint8_t) sequence.power, 24, 8}),
                         mpcEvent (0, 0x00, {0x00, (std::uint8_t) sequence.bars, 0x00}), metaEvent (0, 0x2F, {})});
    tracks.push_back (conductor);
    for (const auto& track : sequence.tracks)
    {
        Bytes bytes = metaEvent (0, 0x03, Bytes (track.name.begin(), track.name.end()));
        if (track.midiNumber)
        {
            Bytes header{0x00, (std::uint8_t) *track.midiNumber, 0x00, 0x7F, 0x40, (std::uint8_t) track.program.size()};
            header.insert (header.end(), track.program.begin(), track.program.end());
            if (track.program.empty())
                header.resize (header.size() - 3);
            bytes = concat ({bytes, mpcEvent (0, 0x10, header)});
        }
        else
        {
            Bytes header{0x00, 0x00};
            header.insert (header.end(), track.name.begin(), track.name.end());
            header.push_back (0);
            bytes = concat ({bytes, mpcEvent (0, 0x13, header)});
        }
        std::uint32_t at = 0;
        for (const auto& note : track.notes)
        {
            bytes = concat ({bytes, mpcNoteEvent (note.time - at, note)});
            at = note.time;
        }
        for (const auto& region : track.regions)
        {
            bytes = concat ({bytes, mpcRegionEvent (region.time - at, region)});
            at = region.time;
        }
        tracks.push_back (concat ({bytes, metaEvent (0, 0x2F, {})}));
    }
    return smfFile (tracks, sequence.division);
}

struct MpcTestSong
{
    std::string name = "Song01";
    std::string tempoIgnore;
    /** (sequence index, repeat). */
    std::vector<std::pair<int, int>> steps;
};

struct MpcTestProject
{
    std::string fileVersion = "2.1";
    std::string applicationVersion = "2.11";
    std::string masterTempoEnabled = "0";
    std::string masterTempoValue = "120";
    std::vector<std::string> fileList;
    std::vector<MpcTestSequence> sequences;
    std::vector<MpcTestSong> songs;
};

inline std::string xmlEscaped (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str()).replace ("&", "&amp;").replace ("<", "&lt;").toStdString();
}

inline std::string mpcProjectXml (const MpcTestProject& project)
{
    std::string files;
    for (const auto& file : project.fileList)
        files += "<File>" + xmlEscaped (file) + "</File>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project><Version><File_Version>" + project.fileVersion +
           "</File_Version><Application_Version>" + project.applicationVersion +
           "</Application_Version></Version><FileList>" + files + "</FileList><MasterTempo.Enabled>" +
           project.masterTempoEnabled + "</MasterTempo.Enabled><MasterTempo.Value>" + project.masterTempoValue +
           "</MasterTempo.Value></Project>\n";
}

inline std::string mpcSequenceListXml (const MpcTestProject& project)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><AllSeqSamps><Sequences>";
    for (const auto& s : project.sequences)
        out += "<Sequence number=\"" + std::to_string (s.number) + "\"><Name>" + xmlEscaped (s.name) +
               "</Name><Active>" + (s.active ? "True" : "False") + "</Active></Sequence>";
    out += "</Sequences><Songs>";
    for (const auto& song : project.songs)
    {
        out += "<Song><Name>" + xmlEscaped (song.name) + "</Name>";
        if (!song.tempoIgnore.empty())
            out += "<TempoIgnore>" + song.tempoIgnore + "</TempoIgnore>";
        for (const auto& [index, repeat] : song.steps)
            out += "<SeqIndex repeat=\"" + std::to_string (repeat) + "\">" + std::to_string (index) + "</SeqIndex>";
        out += "</Song>";
    }
    return out + "</Songs></AllSeqSamps></Root>\n";
}

inline bool writeMpcBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    return file.replaceWithData (bytes.data(), bytes.size());
}

/** The project file `<stem>.xpj` in the folder beside its data folder. */
inline juce::File writeMpcFolderProject (const juce::File& folder, const std::string& stem, const MpcTestProject& project)
{
    const auto file = folder.getChildFile (juce::String::fromUTF8 (stem.c_str()) + ".xpj");
    const auto data = folder.getChildFile (juce::String::fromUTF8 (stem.c_str()) + "_[ProjectData]");
    data.createDirectory();
    file.replaceWithText (juce::String::fromUTF8 (mpcProjectXml (project).c_str()));
    data.getChildFile ("All Sequences & Songs.xal").replaceWithText (juce::String::fromUTF8 (mpcSequenceListXml (project).c_str()));
    for (const auto& sequence : project.sequences)
        writeMpcBytes (data.getChildFile (juce::String (sequence.number) + ".sxq"), mpcSequenceFile (sequence));
    return file;
}

/** The same project as an ".xpa": the data folder's entries named with "\". */
inline std::string mpcArchiveBytes (const std::string& stem, const MpcTestProject& project,
                                    const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    ZipWriter zip;
    const auto prefix = stem + "_[ProjectData]\\";
    zip.add (stem + ".xpj", mpcProjectXml (project));
    zip.add (prefix + "All Sequences & Songs.xal", mpcSequenceListXml (project));
    for (const auto& sequence : project.sequences)
        zip.add (prefix + std::to_string (sequence.number) + ".sxq", mpcSequenceFile (sequence));
    for (const auto& [name, content] : extra)
        zip.add (name, content);
    return zip.bytes();
}

/** A program file: `instruments` is the XML of the Instruments element's
    children, `rest` further children of Program (PadNoteMap, Volume, AudioRoute). */
inline std::string mpcProgramXml (const std::string& name, const std::string& type, const std::string& instruments,
                                  const std::string& rest = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MPCVObject><Program type=\"" + type + "\"><ProgramName>" +
           xmlEscaped (name) + "</ProgramName>" + rest + "<Instruments>" + instruments + "</Instruments></Program></MPCVObject>\n";
}

/** One instrument with one layer per sample name; `keys` adds LowNote and HighNote. */
inline std::string mpcInstrumentXml (int number, const std::vector<std::string>& samples, const std::string& keys = {})
{
    std::string layers;
    for (const auto& sample : samples)
        layers += "<Layer><SampleName>" + xmlEscaped (sample) + "</SampleName></Layer>";
    return "<Instrument number=\"" + std::to_string (number) + "\">" + keys + "<Layers>" + layers + "</Layers></Instrument>";
}

/** Two sequences of 2 bars of 4/4 at 960 pulses, a drum track in both, a
    keys track and an audio track in the first; a song plays 1 twice, then 2. */
inline MpcTestProject mpcBandProject()
{
    MpcTestProject project;
    project.fileList = {"Samples\\Loop.wav"};
    MpcTestSequence one;
    one.number = 1;
    one.name = "Verse";
    one.tracks = {{1, "Drums", "Kit", {{0, 240, 36, 127}, {960, 240, 38, 64}}, {}},
                  {2, "Keys", "Piano", {{240, 480, 60, 100}}, {}},
                  {std::nullopt, "Audio 1", "", {}, {{1920, "Loop", 1920, 0, 44100}}}};
    MpcTestSequence two;
    two.number = 2;
    two.name = "Chorus";
    two.tempoMicroseconds = 400000;
    two.tracks = {{1, "Beat", "Kit", {{0, 960, 36, 90}}, {}}};
    project.sequences = {one, two};
    project.songs = {{"Song01", "", {{0, 2}, {1, 1}}}};
    return project;
}

/** One gzip member holding the text; empty when zlib fails. */
inline std::string gzipText (const std::string& text)
{
    z_stream stream{};
    if (deflateInit2 (&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::string out (deflateBound (&stream, (uLong) text.size()) + 32, '\0');
    stream.next_in = (Bytef*) text.data();
    stream.avail_in = (uInt) text.size();
    stream.next_out = (Bytef*) out.data();
    stream.avail_out = (uInt) out.size();
    const bool finished = deflate (&stream, Z_FINISH) == Z_STREAM_END;
    out.resize (finished ? stream.total_out : 0);
    deflateEnd (&stream);
    return out;
}

/** The five header lines of an MPC 3 project file and its JSON, unpacked. */
inline std::string mpc3ProjectText (const std::string& json, const std::string& version = "3.4.0")
{
    return "ACVS\n" + version + "\nSerialisableProjectData\njson\n1\n" + json;
}

/** An MPC 3 project file: the header and the JSON in one gzip stream. */
inline std::string mpc3ProjectFile (const std::string& json, const std::string& version = "3.4.0")
{
    return gzipText (mpc3ProjectText (json, version));
}

/** A note event of an MPC 3 clip. */
inline std::string mpc3Note (int time, int key, int length, const char* velocity, const char* extra = "")
{
    return R"({"time":)" + std::to_string (time) + R"(,"muted":false,"note":{"note":)" + std::to_string (key) +
           R"(,"length":)" + std::to_string (length) + R"(,"velocity":)" + velocity + extra + "}}";
}

/** A clip entry of the track with that name. */
inline std::string mpc3Clip (const std::string& track, const std::string& events, const std::string& window = "")
{
    return R"({"key":")" + track + R"(","value":{)" + window + R"("eventList":{"events":[)" + events + "]}}}";
}

/** Two sequences out of key order, a matrix row, three tracks and what the
    conversion leaves out: audio, automation, a muted note, a song and an
    arrangement. */
inline std::string mpc3BandJson()
{
    const auto drums = mpc3Clip ("Drums", mpc3Note (0, 36, 240, "1.0") + "," + mpc3Note (480, 38, 240, "0.5") +
                                              R"(,{"time":960,"audio":{}},{"time":0,"automation":{}})");
    const auto bass = mpc3Clip ("Bass", mpc3Note (0, 40, 960, "0.75", R"(,"probability":50)") +
                                            R"(,{"time":10,"muted":true,"note":{"note":41,"length":10,"velocity":1}})");
    const auto four = R"("timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0}]})";
    return std::string (R"({"data":{"version":28,"masterTempoEnabled":false,"masterTempo":100,"sequences":[)") +
           R"({"key":2,"value":{"name":"Chorus","bpm":90,"tempoEnable":true,"lengthBars":1,)" + four +
           R"(,"trackClipMaps":[[)" + bass + "]]}}," +
           R"({"key":1,"value":{"name":"Verse","bpm":120,"tempoEnable":true,"lengthBars":2,)" + four +
           R"(,"trackClipMaps":[[)" + drums + "," + bass + "]]}}]," +
           R"("sharedClipMatrixData":[{"name":"Fill","clips":[)" +
           mpc3Clip ("Drums", mpc3Note (0, 42, 120, "1") + "," + mpc3Note (3840, 42, 120, "1"),
                     R"("loop":true,"loopStartPulses":0,"loopEndPulses":3840,)") +
           "]}]," + R"("tracks":[{"name":"Drums"},{"name":"Bass","arrangementClipMap":[1]},{"name":"Keys"}],)" +
           R"("songs":[{"items":[1]}],"samples":[]}})";
}

/** A plugin description of an MPC 3 insert in the named form; `uid` is JSON. */
inline std::string mpc3Plugin (const std::string& name, const std::string& format, const std::string& file,
                               const std::string& uid = "null")
{
    return R"({"name":")" + name + R"(","pluginFormatName":")" + format + R"(","manufacturerName":"Maker",)" +
           R"("fileOrIdentifier":")" + file + R"(","uid":)" + uid + "}";
}

/** One insert effect: its JSON index and switch, and the description. */
inline std::string mpc3Effect (const std::string& index, const std::string& enable, const std::string& description)
{
    return R"({"index":)" + index + R"(,"enable":)" + enable + R"(,"plugin":{"description":)" + description + "}}";
}

/** The "mixable" member of a strip holding its insert chain; `switchText` is JSON. */
inline std::string mpc3Mixable (const std::string& effects, const std::string& switchText = "true")
{
    return R"("mixable":{"inserts":{"insertsEnabled":)" + switchText + R"(,"effects":[)" + effects + "]}}";
}

/** A pad or keygroup with one layer per sample file; `extra` are members before the layers. */
inline std::string mpc3Instrument (const std::vector<std::string>& samples, const std::string& extra = "")
{
    std::string layers;
    for (const auto& sample : samples)
        layers += (layers.empty() ? R"({"sampleFile":")" : R"(,{"sampleFile":")") + sample + "\"}";
    return "{" + extra + R"("layersv":[)" + layers + "]}";
}

/** A track whose program (type 0 drum, 1 keygroup) holds the instruments;
    `padNotes` are the members of "noteForPad", `extra` further program members. */
inline std::string mpc3ProgramTrack (const std::string& track, const std::string& program, int type,
                                     const std::string& padNotes, const std::vector<std::string>& instruments,
                                     const std::string& extra = "")
{
    std::string list;
    for (const auto& instrument : instruments)
        list += (list.empty() ? "" : ",") + instrument;
    return R"({"name":")" + track + R"(","program":{"name":")" + program + R"(","type":)" + std::to_string (type) +
           R"(,"padNoteMap":{"noteForPad":{)" + padNotes + R"(}},"drum":{"instruments":[)" + list + "]}" +
           (extra.empty() ? "" : "," + extra) + "}}";
}

/** A sequence with notes on Drums and Keys, a drum kit with two pads (one with
    an effect of its own) and two program inserts, a keygroup program, a return
    strip of type 7 and the mixer input with one insert each, and a sample list
    with one sample that no pad plays. */
inline std::string mpc3KitJson()
{
    const auto four = R"("timeSignatureTrack":{"timeSignatures":[{"beatsPerBar":4,"beatLength":960,"barStart":0}]})";
    const auto kit = mpc3ProgramTrack (
        "Drums", "Kit", 0, R"("value0":36,"value1":38)",
        {mpc3Instrument ({"Kick.wav"}, mpc3Mixable (mpc3Effect ("0", "true", mpc3Plugin ("PadComp", "VST", "pc.dll"))) + ","),
         mpc3Instrument ({"Snare.wav"})},
        mpc3Mixable (mpc3Effect ("0", "true", mpc3Plugin ("Glue", "VST", "Glue.dll", "1234")) + "," +
                     mpc3Effect ("1", "false", mpc3Plugin ("Tape", "MPC", "MPC:Tape"))));
    const auto keys = mpc3ProgramTrack ("Keys", "Piano", 1, "",
                                        {mpc3Instrument ({"Piano C3.wav"}, R"("lowNote":48,"highNote":72,)")});
    const auto bus = R"({"name":"Bus","program":{"name":"Return A","type":7,)" +
                     mpc3Mixable (mpc3Effect ("2", "true", mpc3Plugin ("Hall", "MPC", "MPC:Reverb"))) + "}}";
    return std::string (R"({"data":{"version":28,"masterTempoEnabled":true,"masterTempo":96,"sequences":[)") +
           R"({"key":1,"value":{"name":"Beat","lengthBars":1,)" + four + R"(,"trackClipMaps":[[)" +
           mpc3Clip ("Drums", mpc3Note (0, 36, 240, "1") + "," + mpc3Note (960, 38, 240, "1")) + "," +
           mpc3Clip ("Keys", mpc3Note (0, 60, 1920, "0.5")) + "]]}}]," + R"("tracks":[)" + kit + "," + keys + "," + bus +
           R"(],"mixer":{"input":{"name":"Input",)" + mpc3Mixable (mpc3Effect ("0", "true", mpc3Plugin ("Gate", "VST", "Gate.dll", "77"))) +
           R"(}},"samples":[{"path":"Kick.wav"},{"path":"Snare.wav"},{"path":"Piano C3.wav"},{"path":"Unused.wav"}]}})";
}

/** An MPC 3 project file `<stem>.xpj` in the folder with its (empty) data folder beside it. */
inline juce::File writeMpc3Project (const juce::File& folder, const std::string& stem, const std::string& json)
{
    const auto file = folder.getChildFile (juce::String::fromUTF8 (stem.c_str()) + ".xpj");
    folder.getChildFile (juce::String::fromUTF8 (stem.c_str()) + "_[ProjectData]").createDirectory();
    const auto bytes = mpc3ProjectFile (json);
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

} // namespace sarnik::test
