// Fuzzes the filling of Live plugin devices from a plugin's state, which comes
// from a source project unchecked beyond its form. The first byte chooses the
// form: 0 a VST2 preset of plugin 1234, 1 a VST3 preset, 2 an Audio Unit
// property list, 3 a regular VST2 bank read alone; the rest is the state. A
// device that is filled holds its state's buffer; none may read past it.

#include "Core/Export/Writers/Ableton/AbletonDeviceChain.h"
#include "Core/Export/Writers/Ableton/AbletonVst2Devices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    sarnik::PluginStateRecord record;
    record.name = "Fuzz";
    record.state.assign (data + 1, data + size);
    switch (data[0] % 4)
    {
        case 0:
        {
            record.pluginId = "vst2:1234";
            auto device = sarnik::abletonVst2DeviceTemplate();
            if (device == nullptr)
                std::abort();
            sarnik::writeVstPluginInfo (record, *device);
            break;
        }
        case 1:
        {
            record.format = "vst3";
            record.pluginId = "vst3:0123456789ABCDEF0123456789ABCDEF";
            juce::XmlElement device ("PluginDevice");
            device.createNewChildElement ("PluginDesc")->createNewChildElement ("Vst3PluginInfo")
                ->createNewChildElement ("Preset")->createNewChildElement ("Vst3Preset");
            sarnik::writeVst3PluginInfo (record, device);
            break;
        }
        case 2:
        {
            juce::XmlElement device ("AuPluginDevice");
            device.createNewChildElement ("PluginDesc")->createNewChildElement ("AuPluginInfo")
                ->createNewChildElement ("Preset")->createNewChildElement ("AuPreset");
            sarnik::writeAuPluginInfo (record, device);
            break;
        }
        default:
        {
            std::uint32_t programs = 0, parameters = 0, current = 0;
            std::vector<std::uint8_t> buffer;
            if (sarnik::readFxBankPrograms (record.state, 1234, programs, parameters, current, buffer)
                && buffer.size() != (std::size_t) programs * (28 + 4 * (std::size_t) parameters))
                std::abort();
        }
    }
    return 0;
}
