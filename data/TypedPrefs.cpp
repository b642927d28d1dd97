#include <pitstop/data/TypedPrefs.h>

#include <pitstop/base/Utf16Units.h>
#include <pitstop/base/Base64.h>
#include <pitstop/base/Log.h>
#include <pitstop/services/PrefStore.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>
#include <limits>

namespace pitstop {

static_assert(sizeof(int) == 4 && sizeof(float) == 4, "the stored forms hold 32-bit ints and floats");

std::string array_type_name(std::uint8_t tag)
{
    static constexpr const char* names[] = { "Float", "Int32", "Bool", "String", "Vector2", "Vector3", "Quaternion", "Color" };
    if (tag < std::size(names))
        return names[tag];
    return std::to_string(tag);
}

namespace {

// Every 4-byte quantity is stored least significant byte first, whatever the device's byte order.
void ConvertTo4Bytes(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t ConvertFrom4Bytes(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | (std::uint32_t(in[1]) << 8) | (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[3]) << 24);
}

void put_float(std::uint8_t*& out, float v)
{
    ConvertTo4Bytes(out, std::bit_cast<std::uint32_t>(v));
    out += 4;
}

float take_float(const std::uint8_t*& in)
{
    float v = std::bit_cast<float>(ConvertFrom4Bytes(in));
    in += 4;
    return v;
}

// One element kind of the fixed-width arrays: its tag, its components per element, and their order.
template<class T>
struct Kind;

template<>
struct Kind<int> {
    static constexpr ArrayType tag = ArrayType::Int32;
    static constexpr std::size_t components = 1;
    static void write(std::uint8_t*& out, int v)
    {
        ConvertTo4Bytes(out, static_cast<std::uint32_t>(v));
        out += 4;
    }
    static int read(const std::uint8_t*& in)
    {
        int v = static_cast<int>(ConvertFrom4Bytes(in));
        in += 4;
        return v;
    }
};

template<>
struct Kind<float> {
    static constexpr ArrayType tag = ArrayType::Float;
    static constexpr std::size_t components = 1;
    static void write(std::uint8_t*& out, float v) { put_float(out, v); }
    static float read(const std::uint8_t*& in) { return take_float(in); }
};

template<>
struct Kind<Vector2> {
    static constexpr ArrayType tag = ArrayType::Vector2;
    static constexpr std::size_t components = 2;
    static void write(std::uint8_t*& out, Vector2 v)
    {
        put_float(out, v.x);
        put_float(out, v.y);
    }
    static Vector2 read(const std::uint8_t*& in)
    {
        Vector2 v;
        v.x = take_float(in);
        v.y = take_float(in);
        return v;
    }
};

template<>
struct Kind<Vector3> {
    static constexpr ArrayType tag = ArrayType::Vector3;
    static constexpr std::size_t components = 3;
    static void write(std::uint8_t*& out, Vector3 v)
    {
        put_float(out, v.x);
        put_float(out, v.y);
        put_float(out, v.z);
    }
    static Vector3 read(const std::uint8_t*& in)
    {
        Vector3 v;
        v.x = take_float(in);
        v.y = take_float(in);
        v.z = take_float(in);
        return v;
    }
};

template<>
struct Kind<Quaternion> {
    static constexpr ArrayType tag = ArrayType::Quaternion;
    static constexpr std::size_t components = 4;
    static void write(std::uint8_t*& out, Quaternion v)
    {
        put_float(out, v.x);
        put_float(out, v.y);
        put_float(out, v.z);
        put_float(out, v.w);
    }
    static Quaternion read(const std::uint8_t*& in)
    {
        Quaternion v;
        v.x = take_float(in);
        v.y = take_float(in);
        v.z = take_float(in);
        v.w = take_float(in);
        return v;
    }
};

template<>
struct Kind<Color> {
    static constexpr ArrayType tag = ArrayType::Color;
    static constexpr std::size_t components = 4;
    static void write(std::uint8_t*& out, Color v)
    {
        put_float(out, v.r);
        put_float(out, v.g);
        put_float(out, v.b);
        put_float(out, v.a);
    }
    static Color read(const std::uint8_t*& in)
    {
        Color v;
        v.r = take_float(in);
        v.g = take_float(in);
        v.b = take_float(in);
        v.a = take_float(in);
        return v;
    }
};

constexpr std::uint8_t tag_byte(ArrayType t) { return static_cast<std::uint8_t>(t); }

// On a little-endian device a plain struct of 32-bit components already has the stored layout, so large
// arrays are copied whole instead of element by element.
template<class T>
constexpr bool stored_as_is = std::endian::native == std::endian::little && sizeof(T) == 4 * Kind<T>::components
    && std::is_trivially_copyable_v<T>;

// The Base64 text of the tag byte followed by `body`, built in `text` (resized to fit), the one string that
// goes to the store: the first group is the tag and the body's first two bytes, after which the body starts
// on a group boundary and is encoded from where it lies.
void encode_tagged(std::uint8_t tag, std::span<const std::uint8_t> body, std::string& text)
{
    text.resize(base64_encoded_size(1 + body.size()));
    std::size_t head_size = std::min<std::size_t>(2, body.size());
    std::uint8_t head[3] = { tag, 0, 0 };
    if (head_size)
        std::memcpy(head + 1, body.data(), head_size);
    std::size_t written = base64_encode_to({ head, 1 + head_size }, text.data());
    base64_encode_to(body.subspan(head_size), text.data() + written);
}

// The reverse: decodes a text of one tag byte and exactly body.size() bytes straight into `body` and
// returns the tag; nullopt when the text is not that, with `body` unspecified.
std::optional<std::uint8_t> decode_tagged(std::string_view text, std::span<std::uint8_t> body)
{
    if (base64_decoded_size(text) != 1 + body.size())
        return std::nullopt;
    std::size_t head_size = std::min<std::size_t>(2, body.size());
    std::string_view first = text.substr(0, 4);
    // Padding belongs only at the very end, so the first quad must be whole when more follows.
    if (base64_decoded_size(first) != 1 + head_size)
        return std::nullopt;
    std::uint8_t head[3];
    if (!base64_decode_to(first, { head, 1 + head_size }) || !base64_decode_to(text.substr(4), body.subspan(head_size)))
        return std::nullopt;
    if (head_size)
        std::memcpy(body.data(), head + 1, head_size);
    return head[0];
}

std::string key_plus(std::string_view key, std::string_view suffix)
{
    std::string s(key);
    s += suffix;
    return s;
}

}

// ---- single values

Result<void> TypedPrefs::SetBool(std::string_view name, bool value) { return store_.set_int(name, value ? 1 : 0); }

bool TypedPrefs::GetBool(std::string_view name) const { return store_.get_int(name) == 1; }

bool TypedPrefs::GetBool(std::string_view name, bool defaultValue) const
{
    return store_.get_int(name, defaultValue ? 1 : 0) == 1;
}

void TypedPrefs::SplitLong(std::int64_t input, std::int32_t& lowBits, std::int32_t& highBits)
{
    auto bits = static_cast<std::uint64_t>(input);
    lowBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    highBits = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
}

namespace {
std::int64_t join_long(std::int32_t low, std::int32_t high)
{
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32)
        | static_cast<std::uint32_t>(low));
}
}

Result<void> TypedPrefs::SetLong(std::string_view key, std::int64_t value)
{
    std::int32_t low, high;
    SplitLong(value, low, high);
    PrefWrite writes[] = {
        { key_plus(key, "_lowBits"), PrefValue(low) },
        { key_plus(key, "_highBits"), PrefValue(high) },
    };
    return store_.write_batch(writes);
}

std::int64_t TypedPrefs::GetLong(std::string_view key) const
{
    return join_long(store_.get_int(key_plus(key, "_lowBits")), store_.get_int(key_plus(key, "_highBits")));
}

std::int64_t TypedPrefs::GetLong(std::string_view key, std::int64_t defaultValue) const
{
    std::int32_t low, high;
    SplitLong(defaultValue, low, high);
    return join_long(store_.get_int(key_plus(key, "_lowBits"), low), store_.get_int(key_plus(key, "_highBits"), high));
}

Result<void> TypedPrefs::SetVector2(std::string_view key, Vector2 v)
{
    const float f[] = { v.x, v.y };
    return SetFloatArray(key, f);
}

Result<void> TypedPrefs::SetVector3(std::string_view key, Vector3 v)
{
    const float f[] = { v.x, v.y, v.z };
    return SetFloatArray(key, f);
}

Result<void> TypedPrefs::SetQuaternion(std::string_view key, Quaternion v)
{
    const float f[] = { v.x, v.y, v.z, v.w };
    return SetFloatArray(key, f);
}

Result<void> TypedPrefs::SetColor(std::string_view key, Color v)
{
    const float f[] = { v.r, v.g, v.b, v.a };
    return SetFloatArray(key, f);
}

Vector2 TypedPrefs::GetVector2(std::string_view key) const
{
    auto f = GetFloatArray(key);
    return f.size() < 2 ? Vector2 {} : Vector2 { f[0], f[1] };
}

Vector3 TypedPrefs::GetVector3(std::string_view key) const
{
    auto f = GetFloatArray(key);
    return f.size() < 3 ? Vector3 {} : Vector3 { f[0], f[1], f[2] };
}

Quaternion TypedPrefs::GetQuaternion(std::string_view key) const
{
    auto f = GetFloatArray(key);
    return f.size() < 4 ? Quaternion { 0, 0, 0, 1 } : Quaternion { f[0], f[1], f[2], f[3] };
}

Color TypedPrefs::GetColor(std::string_view key) const
{
    auto f = GetFloatArray(key);
    return f.size() < 4 ? Color {} : Color { f[0], f[1], f[2], f[3] };
}

Vector2 TypedPrefs::GetVector2(std::string_view key, Vector2 defaultValue) const
{
    return store_.has_key(key) ? GetVector2(key) : defaultValue;
}

Vector3 TypedPrefs::GetVector3(std::string_view key, Vector3 defaultValue) const
{
    return store_.has_key(key) ? GetVector3(key) : defaultValue;
}

Quaternion TypedPrefs::GetQuaternion(std::string_view key, Quaternion defaultValue) const
{
    return store_.has_key(key) ? GetQuaternion(key) : defaultValue;
}

Color TypedPrefs::GetColor(std::string_view key, Color defaultValue) const
{
    return store_.has_key(key) ? GetColor(key) : defaultValue;
}

// ---- shared plumbing

Error TypedPrefs::Reject(std::string text) const
{
    log_.error(text);
    return Error { std::move(text) };
}

void TypedPrefs::LogCorrupt(std::string_view key) const { log_.error(key_plus("Corrupt preference file for ", key)); }

Result<void> TypedPrefs::SaveBytes(std::string_view key, std::span<const std::uint8_t> bytes)
{
    return store_.set_string(key, base64_encode(bytes));
}

std::optional<std::vector<std::uint8_t>> TypedPrefs::LoadBytes(std::string_view key) const
{
    // A key of another kind reads as the empty text, which decodes to no bytes and so reads as corrupt.
    auto bytes = base64_decode(store_.get_string(key));
    if (!bytes)
        LogCorrupt(key);
    return bytes;
}

template<class T>
Result<void> TypedPrefs::SetValue(std::string_view key, std::span<const T> value)
{
    if constexpr (stored_as_is<T>) {
        // Megabyte arrays go from the caller's elements to the stored text with no copy in between.
        // The text is built in a buffer the store has done with, so an array rewritten again and again
        // reuses its memory.
        std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(value.data()), value.size_bytes());
        std::string text = store_.reusable_text();
        encode_tagged(tag_byte(Kind<T>::tag), raw, text);
        return store_.set_string(key, std::move(text));
    }
    std::vector<std::uint8_t> bytes(1 + 4 * Kind<T>::components * value.size());
    bytes[0] = tag_byte(Kind<T>::tag);
    std::uint8_t* out = bytes.data() + 1;
    for (const T& element : value)
        Kind<T>::write(out, element);
    return SaveBytes(key, bytes);
}

template<class T>
std::vector<T> TypedPrefs::GetValue(std::string_view key) const
{
    std::vector<T> result;
    GetValue(key, result);
    return result;
}

template<class T>
void TypedPrefs::GetValue(std::string_view key, std::vector<T>& result) const
{
    // Whatever the outcome, `result` ends up holding the array read, or nothing.
    constexpr std::size_t element_size = 4 * Kind<T>::components;
    if constexpr (stored_as_is<T>) {
        // The stored text is read where it lies when the store can lend it, and decoded straight into the
        // result. A key of another kind reads as the empty text, which is too short and so corrupt.
        std::string copy;
        const std::string* text = store_.peek_string(key);
        if (!text) {
            if (!store_.has_key(key))
                return result.clear();
            copy = store_.get_string(key);
            text = &copy;
        }
        // The length test comes first, so a value of another kind whose length does not fit reads as corrupt.
        auto size = base64_decoded_size(*text);
        if (!size || *size == 0 || (*size - 1) % element_size != 0) {
            LogCorrupt(key);
            return result.clear();
        }
        // Resizing to the size it already has writes nothing: a result read again decodes in place.
        result.resize((*size - 1) / element_size);
        auto tag = decode_tagged(*text, { reinterpret_cast<std::uint8_t*>(result.data()), *size - 1 });
        if (!tag) {
            LogCorrupt(key);
            return result.clear();
        }
        if (*tag != tag_byte(Kind<T>::tag)) {
            log_.error(std::string(key) + " is not a " + array_type_name(tag_byte(Kind<T>::tag)) + " array");
            return result.clear();
        }
        return;
    }
    result.clear();
    if (!store_.has_key(key))
        return;
    auto bytes = LoadBytes(key);
    if (!bytes)
        return;
    // The length test comes first, so a value of another kind whose length does not fit reads as corrupt.
    if (bytes->empty() || (bytes->size() - 1) % element_size != 0) {
        LogCorrupt(key);
        return;
    }
    if ((*bytes)[0] != tag_byte(Kind<T>::tag)) {
        log_.error(std::string(key) + " is not a " + array_type_name(tag_byte(Kind<T>::tag)) + " array");
        return;
    }
    std::size_t count = (bytes->size() - 1) / element_size;
    result.reserve(count);
    const std::uint8_t* in = bytes->data() + 1;
    for (std::size_t i = 0; i < count; ++i)
        result.push_back(Kind<T>::read(in));
}

template<class T>
std::vector<T> TypedPrefs::GetDefaulted(std::string_view key, const T& defaultValue, int defaultSize,
    std::vector<T> (TypedPrefs::*get)(std::string_view) const) const
{
    // A lent text answers without the copy that asking the store for the value makes.
    if (store_.peek_string(key) || store_.has_key(key))
        return (this->*get)(key);
    if (defaultSize < 0) {
        log_.error(key_plus("Default size cannot be negative when getting ", key));
        return {};
    }
    return std::vector<T>(static_cast<std::size_t>(defaultSize), defaultValue);
}

// ---- fixed-width arrays

Result<void> TypedPrefs::SetIntArray(std::string_view key, std::span<const int> value) { return SetValue(key, value); }
std::vector<int> TypedPrefs::GetIntArray(std::string_view key) const { return GetValue<int>(key); }
void TypedPrefs::GetIntArray(std::string_view key, std::vector<int>& into) const { GetValue(key, into); }
std::vector<int> TypedPrefs::GetIntArray(std::string_view key, int defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetIntArray);
}

Result<void> TypedPrefs::SetFloatArray(std::string_view key, std::span<const float> value) { return SetValue(key, value); }
std::vector<float> TypedPrefs::GetFloatArray(std::string_view key) const { return GetValue<float>(key); }
std::vector<float> TypedPrefs::GetFloatArray(std::string_view key, float defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetFloatArray);
}

Result<void> TypedPrefs::SetVector2Array(std::string_view key, std::span<const Vector2> value) { return SetValue(key, value); }
std::vector<Vector2> TypedPrefs::GetVector2Array(std::string_view key) const { return GetValue<Vector2>(key); }
std::vector<Vector2> TypedPrefs::GetVector2Array(std::string_view key, Vector2 defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetVector2Array);
}

Result<void> TypedPrefs::SetVector3Array(std::string_view key, std::span<const Vector3> value) { return SetValue(key, value); }
std::vector<Vector3> TypedPrefs::GetVector3Array(std::string_view key) const { return GetValue<Vector3>(key); }
std::vector<Vector3> TypedPrefs::GetVector3Array(std::string_view key, Vector3 defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetVector3Array);
}

Result<void> TypedPrefs::SetQuaternionArray(std::string_view key, std::span<const Quaternion> value)
{
    return SetValue(key, value);
}
std::vector<Quaternion> TypedPrefs::GetQuaternionArray(std::string_view key) const { return GetValue<Quaternion>(key); }
std::vector<Quaternion> TypedPrefs::GetQuaternionArray(std::string_view key, Quaternion defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetQuaternionArray);
}

Result<void> TypedPrefs::SetColorArray(std::string_view key, std::span<const Color> value) { return SetValue(key, value); }
std::vector<Color> TypedPrefs::GetColorArray(std::string_view key) const { return GetValue<Color>(key); }
std::vector<Color> TypedPrefs::GetColorArray(std::string_view key, Color defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetColorArray);
}

// ---- boolean arrays: tag, count, then the bits, least significant first

Result<void> TypedPrefs::SetBoolArray(std::string_view key, const std::vector<bool>& value)
{
    std::size_t n = value.size();
    std::vector<std::uint8_t> bytes(5 + (n + 7) / 8);
    bytes[0] = tag_byte(ArrayType::Bool);
    ConvertTo4Bytes(bytes.data() + 1, static_cast<std::uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        if (value[i])
            bytes[5 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return SaveBytes(key, bytes);
}

std::vector<bool> TypedPrefs::GetBoolArray(std::string_view key) const
{
    if (!store_.has_key(key))
        return {};
    auto bytes = LoadBytes(key);
    if (!bytes)
        return {};
    if (bytes->size() < 5) {
        LogCorrupt(key);
        return {};
    }
    if ((*bytes)[0] != tag_byte(ArrayType::Bool)) {
        log_.error(key_plus(key, " is not a boolean array"));
        return {};
    }
    auto count = static_cast<std::int32_t>(ConvertFrom4Bytes(bytes->data() + 1));
    if (count < 0) {
        LogCorrupt(key);
        return {};
    }
    // A count beyond the stored bits reads the missing entries as false.
    std::vector<bool> result(static_cast<std::size_t>(count));
    std::size_t stored = std::min<std::size_t>(result.size(), (bytes->size() - 5) * 8);
    for (std::size_t i = 0; i < stored; ++i)
        result[i] = ((*bytes)[5 + i / 8] >> (i % 8)) & 1;
    return result;
}

std::vector<bool> TypedPrefs::GetBoolArray(std::string_view key, bool defaultValue, int defaultSize) const
{
    return GetDefaulted(key, defaultValue, defaultSize, &TypedPrefs::GetBoolArray);
}

// ---- string arrays: Base64 of (tag, one length byte per string), "|", the strings back to back

template<class Strings>
Result<void> TypedPrefs::SetStrings(std::string_view key, const Strings& value)
{
    std::vector<std::uint8_t> header(value.size() + 1);
    header[0] = tag_byte(ArrayType::String);
    std::string body;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string* s = nullptr;
        if constexpr (std::is_same_v<typename Strings::value_type, std::optional<std::string>>) {
            if (!value[i]) {
                return Reject(key_plus("Can't save null entries in the string array when setting ", key));
            }
            s = &*value[i];
        } else {
            s = &value[i];
        }
        // Lengths are kept in UTF-16 units; text that has none cannot be read back, so it is refused.
        auto units = utf16_length(*s);
        if (!units) {
            return Reject(key_plus("Strings must be valid UTF-8 when setting ", key));
        }
        if (*units >= 256) {
            return Reject(key_plus("Strings cannot be longer than 255 characters when setting ", key));
        }
        header[i + 1] = static_cast<std::uint8_t>(*units);
        body += *s;
    }
    return store_.set_string(key, base64_encode(header) + "|" + body);
}

Result<void> TypedPrefs::SetStringArray(std::string_view key, std::span<const std::optional<std::string>> value)
{
    return SetStrings(key, value);
}

Result<void> TypedPrefs::SetStringArray(std::string_view key, std::span<const std::string> value)
{
    return SetStrings(key, value);
}

std::vector<std::string> TypedPrefs::GetStringArray(std::string_view key) const
{
    if (!store_.has_key(key))
        return {};
    std::string text = store_.get_string(key);
    // Four characters is the shortest Base64 text of a one-byte header.
    auto bar = text.find('|');
    if (bar == std::string::npos || bar < 4) {
        LogCorrupt(key);
        return {};
    }
    auto header = base64_decode(std::string_view(text).substr(0, bar));
    if (!header || header->empty()) {
        LogCorrupt(key);
        return {};
    }
    if ((*header)[0] != tag_byte(ArrayType::String)) {
        log_.error(key_plus(key, " is not a string array"));
        return {};
    }
    // Element boundaries come from the header lengths alone, so an element may itself contain "|".
    std::vector<std::string> result;
    result.reserve(header->size() - 1);
    std::string_view rest = std::string_view(text).substr(bar + 1);
    for (std::size_t i = 1; i < header->size(); ++i) {
        auto bytes = utf8_prefix_bytes(rest, (*header)[i]);
        if (!bytes) {
            LogCorrupt(key);
            return {};
        }
        result.emplace_back(rest.substr(0, *bytes));
        rest.remove_prefix(*bytes);
    }
    return result;
}

std::vector<std::string> TypedPrefs::GetStringArray(std::string_view key, std::string_view defaultValue, int defaultSize) const
{
    return GetDefaulted(key, std::string(defaultValue), defaultSize, &TypedPrefs::GetStringArray);
}

// ---- diagnostics

void TypedPrefs::ShowArrayType(std::string_view key) const
{
    // A string array's text is not pure Base64, so it reads as corrupt here.
    auto bytes = LoadBytes(key);
    if (!bytes || bytes->empty())
        return;
    log_.info(std::string(key) + " is a " + array_type_name((*bytes)[0]) + " array");
}

}
