#pragma once

// The walk over the device chain of a Live track, into nested racks, shared by
// the Live reader's device list and the transfer of plugin states. Pure
// functions over the parsed set; the entries point into that tree, which must
// outlive them.

#include "Core/Formats/XmlNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** One device found in a Live device chain. */
struct AbletonChainDevice
{
    /** The device's element in the parsed set; never null in a walk's result. */
    const XmlNode* device = nullptr;
    /** Running number over the whole walk of one chain, from 0. */
    std::int32_t slot = 0;
    /** The rack path ("Instrument Rack: Bass > Drum Rack: Kick"); empty for a
        device directly in the chain. */
    std::string container;
    /** Set when some enclosing rack, or the rack chain the device lies in, is switched off. */
    bool insideSwitchedOffRack = false;
};

/** The element's first "Devices" child, else the first "Devices" child of any
    of its children, in order; null when none is found or the element is null. */
const XmlNode* abletonDevicesElement (const XmlNode* element);

/** The "Devices" element of a Live track of any kind, found below
    DeviceChain / DeviceChain, or below the first DeviceChain child when that
    path is missing; null when the track has none. */
const XmlNode* abletonDeviceChain (const XmlNode* track);

/** Every device of the device list in document order, depth first into the
    chains of Drum, Instrument and Audio Effect Racks (a Drum Rack's return
    chains after its pads), which are not listed themselves (a MIDI Effect Rack
    is listed as one device and not entered). Null gives an empty list. */
std::vector<AbletonChainDevice> collectAbletonDevices (const XmlNode* devices);

} // namespace sarnik
