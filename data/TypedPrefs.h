#pragma once
// Typed values on top of the preference store: booleans, 64-bit integers, vectors, quaternions, colours and
// tagged arrays kept as Base64 text under one key. The stored forms are shared with data already on players'
// devices and with the racing kit's car customisation, so they must never change by a byte.
//
//   TypedPrefs prefs(*services().prefs, engine().log());
//   prefs.SetIntArray("PurchasedItem", owned);
//   std::vector<int> owned = prefs.GetIntArray("PurchasedItem", 0, 1); // {0} while the key is absent
//
// Setters fail with the reason when the store refused the write, or when a string array failed its checks
// (then the reason is also the error line they log). A damaged or
// foreign stored value never stops the game: the read writes one error line to the log and returns an empty
// array, or the fall-back of a single value. Main thread only; the object holds no state of its own beyond
// the two references, so build one wherever it is needed.

#include <pitstop/base/Math.h>
#include <pitstop/base/Result.h>
#include <pitstop/base/Forward.h>
#include <pitstop/services/Forward.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

// The first byte of every packed array.
enum class ArrayType : std::uint8_t { Float = 0, Int32 = 1, Bool = 2, String = 3, Vector2 = 4, Vector3 = 5, Quaternion = 6, Color = 7 };

// The member name as log lines show it; a byte outside the enumeration as its decimal number.
std::string array_type_name(std::uint8_t tag);

class TypedPrefs {
public:
    TypedPrefs(PrefStore& store, Log& log) : store_(store), log_(log) {}

    // Single values.
    Result<void> SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(std::string_view name, bool defaultValue) const;

    // Both halves are written together, so a failed write never leaves half of a new value behind.
    Result<void> SetLong(std::string_view key, std::int64_t value);
    std::int64_t GetLong(std::string_view key) const;
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue) const; // each half defaults alone
    static void SplitLong(std::int64_t input, std::int32_t& lowBits, std::int32_t& highBits);

    Result<void> SetVector2(std::string_view key, Vector2 value);
    Result<void> SetVector3(std::string_view key, Vector3 value);
    Result<void> SetQuaternion(std::string_view key, Quaternion value);
    Result<void> SetColor(std::string_view key, Color value);
    Vector2 GetVector2(std::string_view key) const;          // (0, 0) when absent or short
    Vector3 GetVector3(std::string_view key) const;          // (0, 0, 0)
    Quaternion GetQuaternion(std::string_view key) const;    // identity (0, 0, 0, 1)
    Color GetColor(std::string_view key) const;              // (0, 0, 0, 0)
    Vector2 GetVector2(std::string_view key, Vector2 defaultValue) const; // the default only when absent
    Vector3 GetVector3(std::string_view key, Vector3 defaultValue) const;
    Quaternion GetQuaternion(std::string_view key, Quaternion defaultValue) const;
    Color GetColor(std::string_view key, Color defaultValue) const;

    // Arrays. A getter returns an empty array when the key is absent or its value is rejected; the defaulted
    // form gives defaultSize copies of defaultValue only when the key is absent.
    Result<void> SetIntArray(std::string_view key, std::span<const int> value);
    std::vector<int> GetIntArray(std::string_view key) const;
    // The same read into `into`, reusing its memory: an array of megabytes read again and again then
    // decodes into pages already mapped instead of a fresh allocation each time.
    void GetIntArray(std::string_view key, std::vector<int>& into) const;
    std::vector<int> GetIntArray(std::string_view key, int defaultValue, int defaultSize) const;

    Result<void> SetFloatArray(std::string_view key, std::span<const float> value);
    std::vector<float> GetFloatArray(std::string_view key) const;
    std::vector<float> GetFloatArray(std::string_view key, float defaultValue, int defaultSize) const;

    Result<void> SetBoolArray(std::string_view key, const std::vector<bool>& value);
    std::vector<bool> GetBoolArray(std::string_view key) const;
    std::vector<bool> GetBoolArray(std::string_view key, bool defaultValue, int defaultSize) const;

    // Each string must be valid UTF-8 of at most 255 UTF-16 units; a null entry (nullopt) is refused.
    Result<void> SetStringArray(std::string_view key, std::span<const std::optional<std::string>> value);
    Result<void> SetStringArray(std::string_view key, std::span<const std::string> value);
    std::vector<std::string> GetStringArray(std::string_view key) const;
    std::vector<std::string> GetStringArray(std::string_view key, std::string_view defaultValue, int defaultSize) const;

    Result<void> SetVector2Array(std::string_view key, std::span<const Vector2> value);
    std::vector<Vector2> GetVector2Array(std::string_view key) const;
    std::vector<Vector2> GetVector2Array(std::string_view key, Vector2 defaultValue, int defaultSize) const;

    Result<void> SetVector3Array(std::string_view key, std::span<const Vector3> value);
    std::vector<Vector3> GetVector3Array(std::string_view key) const;
    std::vector<Vector3> GetVector3Array(std::string_view key, Vector3 defaultValue, int defaultSize) const;

    Result<void> SetQuaternionArray(std::string_view key, std::span<const Quaternion> value);
    std::vector<Quaternion> GetQuaternionArray(std::string_view key) const;
    std::vector<Quaternion> GetQuaternionArray(std::string_view key, Quaternion defaultValue, int defaultSize) const;

    Result<void> SetColorArray(std::string_view key, std::span<const Color> value);
    std::vector<Color> GetColorArray(std::string_view key) const;
    std::vector<Color> GetColorArray(std::string_view key, Color defaultValue, int defaultSize) const;

    // Writes "KEY is a KIND array" at info level for a stored packed array.
    void ShowArrayType(std::string_view key) const;

private:
    template<class T>
    Result<void> SetValue(std::string_view key, std::span<const T> value);
    template<class T>
    std::vector<T> GetValue(std::string_view key) const;
    template<class T>
    void GetValue(std::string_view key, std::vector<T>& result) const;
    template<class T>
    std::vector<T> GetDefaulted(std::string_view key, const T& defaultValue, int defaultSize,
        std::vector<T> (TypedPrefs::*get)(std::string_view) const) const;
    template<class Strings>
    Result<void> SetStrings(std::string_view key, const Strings& value);
    Result<void> SaveBytes(std::string_view key, std::span<const std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view key) const; // nullopt: logged corrupt
    void LogCorrupt(std::string_view key) const;
    // A value the store cannot hold: its error line, and the same text as the write's failure.
    Error Reject(std::string text) const;

    PrefStore& store_;
    Log& log_;
};

}
