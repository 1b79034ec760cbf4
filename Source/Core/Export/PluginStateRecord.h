#pragma once

// One plugin carried into an export with its settings. The export reads the
// source project again to fill these; the writers either write a record or
// report it as left out, never both.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

struct PluginStateRecord
{
    /** The key of the export track the plugin sits on; empty when it sits on no single track. */
    std::string trackKey;
    /** The slot on its track when the source gives one, else its order there (from 0). */
    std::int32_t position = 0;
    /** "vst2", "vst3", "au", "clap" or "stock". */
    std::string format;
    /** The form of state: "fxp", "fxb", "vstpreset", "aupreset", "clap-preset"; empty for "stock". */
    std::string stateKind;
    /** "vst2:" + decimal id, "vst3:" + 32 hex digits, "clap:" + id, "au:" + 32 hex digits, "stock:" + name. */
    std::string pluginId;
    std::string name;
    std::string vendor;
    std::string fileName;
    /** "instrument", "audioFX", "noteFX" or empty. */
    std::string role;
    std::optional<bool> enabled;
    /** The file inside the source project that held the state, where the format keeps one. */
    std::string stateFile;
    std::vector<std::uint8_t> state;
    /** Why the plugin cannot be written; when set, every writer leaves it out with this reason. */
    std::string omission;
    /** Said in the report for a plugin written without settings; does not stop the writers. */
    std::string notice;
    /** Stands for the instrument the user chose for the export, not a plugin of the source. */
    bool isExportInstrument = false;

    /** What a REAPER project says of the plugin beside its settings, so that a REAPER export
        writes its line as REAPER did; empty from other sources. */
    struct ReaperLine
    {
        /** The first token: the name REAPER shows, with its kind, maker and note of channels. */
        std::string displayName;
        /** The token of the plugin's number: VST2 digits and "<...>", VST3 digits and the braced class id. */
        std::string idToken;
        /** The state's pin header as REAPER wrote it: first word, magic, input and output pin maps. */
        std::vector<std::uint8_t> pins;
    };
    ReaperLine reaper;
};

} // namespace sarnik
