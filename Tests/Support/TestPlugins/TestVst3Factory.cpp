// Hand-written VST3 modules for the factory queries: a factory whose classes and
// vendor are chosen per kind (FAKE_VST3_KIND), a module whose entry refuses, one
// whose entry never returns, one that gives a null factory and one without the
// factory's export. Nothing here can be instantiated; only the factory is asked.

#include <pluginterfaces/base/ipluginbase.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace
{
using namespace Steinberg;

#define KIND_INSTRUMENT_SECOND 1
#define KIND_LOWER_CASE 2
#define KIND_NO_AUDIO 3
#define KIND_ENTRY_FALSE 4
#define KIND_HANG 5
#define KIND_NULL_FACTORY 6
#define KIND_NO_FACTORY 7

struct ClassEntry
{
    unsigned char cid[16];
    const char* category;
    const char* subCategories;
};

#if FAKE_VST3_KIND == KIND_INSTRUMENT_SECOND
// The line break is inside the value: printed raw, this vendor would start a second line that
// reads CLASSID:0123.
const char* const vendor = "Evil\r\nCLASSID:0123";
// The instrument comes last, behind a controller and a plain effect, so a search that stops at the
// first audio class ends at 0xA1 and misses 0xA2. Bytes such as 0xA2 and 0xFF are negative where
// char is signed, which matters when an id is turned into hex digits.
const ClassEntry classes[] = {
    {{0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "Component Controller Class", ""},
    {{0xA1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "Audio Module Class", "Fx"},
    {{0xA2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF}, "Audio Module Class", "Fx|Instrument|Synth"},
};
#elif FAKE_VST3_KIND == KIND_LOWER_CASE
const char* const vendor = "Plain";
// The second class says "instrument" in lower case, so a case-sensitive search for "Instrument"
// matches neither entry.
const ClassEntry classes[] = {
    {{0xA1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "Audio Module Class", "Fx"},
    {{0xA2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xFF}, "Audio Module Class", "Fx|instrument"},
};
#else
const char* const vendor = "Plain";
// KIND_NO_AUDIO has no branch of its own and lands here, as do the kinds that differ only in their
// exports: one controller, no audio class.
const ClassEntry classes[] = {
    {{0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "Component Controller Class", ""},
};
#endif
constexpr int classCount = sizeof (classes) / sizeof (classes[0]);

const TUID factoryIid = INLINE_UID (0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
const TUID factory2Iid = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
const TUID unknownIid = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);

// One static object serves every caller, so the reference count is a constant 1 and release never
// deletes anything.
class Factory final : public IPluginFactory2
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        // All three ids may share one pointer because the interfaces form a single inheritance
        // chain. Any other id, a newer factory interface included, gets null and kNoInterface.
        if (std::memcmp (iid, factory2Iid, sizeof (TUID)) == 0 || std::memcmp (iid, factoryIid, sizeof (TUID)) == 0
            || std::memcmp (iid, unknownIid, sizeof (TUID)) == 0)
        {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        std::memset (info, 0, sizeof (*info));
        // strncpy adds no terminator when the source fills the field; the text here is shorter,
        // and the memset has zeroed the rest.
        std::strncpy (info->vendor, vendor, sizeof (info->vendor));
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return classCount; }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        if (index < 0 || index >= classCount)
            return kInvalidArgument;
        std::memset (info, 0, sizeof (*info));
        std::memcpy (info->cid, classes[index].cid, 16);
        std::strncpy (info->category, classes[index].category, sizeof (info->category));
        std::strncpy (info->name, "Fake", sizeof (info->name));
        return kResultOk;
    }
    // The only query that hands out the subcategories; a caller that uses getClassInfo alone sees
    // "Audio Module Class" for effect and instrument alike.
    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        if (index < 0 || index >= classCount)
            return kInvalidArgument;
        std::memset (info, 0, sizeof (*info));
        std::memcpy (info->cid, classes[index].cid, 16);
        std::strncpy (info->category, classes[index].category, sizeof (info->category));
        std::strncpy (info->subCategories, classes[index].subCategories, sizeof (info->subCategories));
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (FIDString, FIDString, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

Factory factory;
} // namespace

extern "C"
{
__attribute__ ((visibility ("default"))) bool ModuleEntry (void*)
{
#if FAKE_VST3_KIND == KIND_HANG
    for (;;)
        std::this_thread::sleep_for (std::chrono::seconds (1));
#endif
    // With KIND_ENTRY_FALSE the factory export still works, so only this result tells the host to
    // stop.
    return FAKE_VST3_KIND != KIND_ENTRY_FALSE;
}

__attribute__ ((visibility ("default"))) bool ModuleExit()
{
    return true;
}

#if FAKE_VST3_KIND != KIND_NO_FACTORY
// A null result and an absent export are separate cases: for KIND_NULL_FACTORY the symbol is found
// and the call returns null, for KIND_NO_FACTORY the lookup itself fails.
__attribute__ ((visibility ("default"))) IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return FAKE_VST3_KIND == KIND_NULL_FACTORY ? nullptr : &factory;
}
#endif
}
