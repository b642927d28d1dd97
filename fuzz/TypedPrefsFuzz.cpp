// Every TypedPrefs getter on arbitrary stored text: whatever a device holds under a key, a read must log at
// most a line and return, without a crash or undefined behaviour.

#include <pitstop/data/TypedPrefs.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/MemoryPrefStore.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pitstop;
    MemoryPrefStore store;
    Log log;
    TypedPrefs prefs(store, log);
    std::string text(reinterpret_cast<const char*>(data), size);
    (void)store.set_string("k", text); // memory takes every write

    prefs.GetIntArray("k");
    prefs.GetIntArray("k", 0, 1);
    prefs.GetFloatArray("k");
    prefs.GetBoolArray("k");
    prefs.GetBoolArray("k", true, 2);
    prefs.GetStringArray("k");
    prefs.GetStringArray("k", "d", 2);
    prefs.GetVector2Array("k");
    prefs.GetVector3Array("k");
    prefs.GetQuaternionArray("k");
    prefs.GetColorArray("k");
    prefs.GetVector2("k");
    prefs.GetVector3("k", {});
    prefs.GetQuaternion("k");
    prefs.GetColor("k");
    prefs.ShowArrayType("k");

    // The same bytes as the halves of a 64-bit value and as a truth value.
    std::int32_t halves[2] = {};
    for (std::size_t i = 0; i < size && i < 8; ++i)
        halves[i / 4] |= static_cast<std::int32_t>(static_cast<std::uint32_t>(data[i]) << (8 * (i % 4)));
    (void)store.set_int("k_lowBits", halves[0]);
    if (size > 4)
        (void)store.set_int("k_highBits", halves[1]);
    prefs.GetLong("k");
    prefs.GetLong("k", -1);
    prefs.GetBool("k_lowBits", true);

    // A read never changes what is stored.
    if (store.get_string("k") != text)
        __builtin_trap();
    return 0;
}
