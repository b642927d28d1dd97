#include <pitstop/ads/server/AdEntryReader.h>
#include <pitstop/base/PlantedFault.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace pitstop {

namespace {

// Each member's last value in the entry: absent (or null), a string, a truth value, or something else.
enum class Held : unsigned char { Nothing, Text, Truth, Other };

struct Members {
    std::array<Held, 12> held {};
    std::array<std::string, 12> strings;
    std::array<bool, 12> truths {};

    void reset() { held = {}; }

    // The rules of read_record on a parsed object: the first field in declaration order of the wrong kind
    // refuses the entry, leaving the record as it was; then every member read goes into the record and every
    // absent one is named.
    Result<void> finish(AdIdsFromServer& record)
    {
#ifdef PITSTOP_PLANTED_FAULTS
        for (std::size_t m = 0; m < ad_entry_members.size(); ++m) {
            if (planted_fault("null-flag-read-as-true") && ad_entry_members[m].flag && held[m] == Held::Nothing) {
                truths[m] = true; // an absent or null flag taken for an imposed order
                held[m] = Held::Truth;
            }
            if (planted_fault("priority-of-wrong-kind-read-empty") && held[m] == Held::Other
                && ad_entry_members[m].name.ends_with("AdPeriority")) {
                strings[m].clear(); // a number where the network's name belongs, kept as no name
                held[m] = Held::Text;
            }
        }
#endif
        for (std::size_t m = 0; m < ad_entry_members.size(); ++m) {
            if (held[m] == Held::Nothing)
                continue;
            const bool flag = ad_entry_members[m].flag != nullptr;
            if (!flag && held[m] != Held::Text)
                return Error { std::string(ad_entry_members[m].name) + ": expected a string" };
            if (flag && held[m] != Held::Truth)
                return Error { std::string(ad_entry_members[m].name) + ": expected true or false" };
        }
        for (std::size_t m = 0; m < ad_entry_members.size(); ++m) {
            if (held[m] == Held::Nothing)
                record.missing_members.emplace_back(ad_entry_members[m].name);
            else if (ad_entry_members[m].flag)
                record.*ad_entry_members[m].flag = truths[m];
            else
                record.*ad_entry_members[m].text = std::move(strings[m]);
        }
        return {};
    }
};

// nlohmann's SAX events into the members. A value at the entry's own level belongs to the member last named
// there.
class SaxReader {
public:
    using json = nlohmann::json;

    explicit SaxReader(Members& members)
        : members_(members)
    {
    }

    Result<void> read(std::string_view text)
    {
        depth_ = 0;
        member_ = -1;
        top_is_object_ = false;
        // The parser takes a NUL byte for the end of its input, so a complete object followed by a NUL and
        // anything would pass; no JSON text holds one.
        if (text.find('\0') != std::string_view::npos || !json::sax_parse(text.begin(), text.end(), this))
            return Error { "not valid JSON" };
        if (!top_is_object_)
            return Error { "document: expected a JSON object" };
        return {};
    }

    bool null() { return value(Held::Nothing); }
    bool boolean(bool v)
    {
        if (depth_ == 1 && member_ >= 0)
            members_.truths[std::size_t(member_)] = v;
        return value(Held::Truth);
    }
    bool number_integer(json::number_integer_t) { return value(Held::Other); }
    bool number_unsigned(json::number_unsigned_t) { return value(Held::Other); }
    bool number_float(json::number_float_t, const json::string_t&) { return value(Held::Other); }
    bool string(json::string_t& v)
    {
        if (depth_ == 1 && member_ >= 0)
            members_.strings[std::size_t(member_)] = std::move(v);
        return value(Held::Text);
    }
    bool binary(json::binary_t&) { return value(Held::Other); }
    bool start_object(std::size_t)
    {
        if (depth_ == 0)
            top_is_object_ = true;
        else
            value(Held::Other);
        ++depth_;
        return true;
    }
    bool end_object()
    {
        --depth_;
        return true;
    }
    bool start_array(std::size_t)
    {
        if (depth_ == 0)
            top_is_object_ = false;
        else
            value(Held::Other);
        ++depth_;
        return true;
    }
    bool end_array()
    {
        --depth_;
        return true;
    }
    bool key(json::string_t& name)
    {
        if (depth_ == 1)
            member_ = ad_entry_member_of(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool value(Held kind)
    {
        if (depth_ == 0)
            top_is_object_ = false;
        else if (depth_ == 1 && member_ >= 0)
            members_.held[std::size_t(member_)] = kind;
        return true;
    }

    Members& members_;
    int depth_ = 0;
    int member_ = -1;
    bool top_is_object_ = false;
};

namespace od = simdjson::ondemand;
using simdjson::error_code;

error_code walk(od::value v);

// Asks for the whole of a value of that kind, so that On Demand checks all of it.
error_code walk_kind(od::value v, od::json_type kind)
{
    error_code e = simdjson::SUCCESS;
    switch (kind) {
    case od::json_type::object: {
        od::object object;
        if ((e = v.get_object().get(object)))
            return e;
        for (auto field : object) {
            std::string_view name;
            od::value inner;
            if ((e = field.unescaped_key().get(name)) || (e = field.value().get(inner)) || (e = walk(inner)))
                return e;
        }
        return e;
    }
    case od::json_type::array: {
        od::array array;
        if ((e = v.get_array().get(array)))
            return e;
        for (auto element : array) {
            od::value inner;
            if ((e = element.get(inner)) || (e = walk(inner)))
                return e;
        }
        return e;
    }
    case od::json_type::string: {
        std::string_view s;
        return v.get_string().get(s);
    }
    case od::json_type::number: {
        double d;
        return v.get_double().get(d);
    }
    case od::json_type::boolean: {
        bool b;
        return v.get_bool().get(b);
    }
    case od::json_type::null: {
        bool null = false;
        if ((e = v.is_null().get(null)))
            return e;
        return null ? simdjson::SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::INCORRECT_TYPE;
}

error_code walk(od::value v)
{
    od::json_type kind;
    auto e = v.type().get(kind);
    return e ? e : walk_kind(v, kind);
}

}

// Below the On Demand parser's default depth of 1024.
constexpr std::size_t kNestingBound = 1000;

struct AdEntryReader::State {
    Members members;
    SaxReader sax { members };
    od::parser parser;
    // An entry with too little of its document after it for the bytes simdjson reads past the end of its
    // input (their content does not change what it reads) is copied out into this.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;

    // The members of an entry On Demand reads whole; false on anything it refuses.
    bool read_fast(std::string_view text, std::size_t readable_after)
    {
        // simdjson holds nesting to its parser's depth (an assertion in a debug build, an error otherwise);
        // an entry that could nest that deep is left to the other reader, which has no such bound. Only an
        // entry of at least that many bytes can, so the usual entry of a few hundred is not counted at all.
        if (text.size() >= kNestingBound) {
            std::size_t openings = 0;
            for (char c : text)
                openings += c == '{' || c == '[';
            if (openings >= kNestingBound)
                return false;
        }
        const char* at = text.data();
        std::size_t readable = text.size() + readable_after;
        if (readable_after < simdjson::SIMDJSON_PADDING) {
            if (capacity < text.size() + simdjson::SIMDJSON_PADDING) {
                capacity = std::max<std::size_t>(4096, 2 * text.size() + simdjson::SIMDJSON_PADDING);
                buffer = std::make_unique<char[]>(capacity);
            }
            std::memcpy(buffer.get(), text.data(), text.size());
            at = buffer.get();
            readable = capacity;
        }
        od::document doc;
        od::object entry;
        if (parser.iterate(at, text.size(), readable).get(doc) || doc.get_object().get(entry))
            return false;
        for (auto field : entry) {
            std::string_view name;
            od::value value;
            od::json_type kind;
            if (field.unescaped_key().get(name) || field.value().get(value) || value.type().get(kind))
                return false;
            const int m = ad_entry_member_of(name);
            if (m >= 0 && kind == od::json_type::string) {
                std::string_view s;
                if (value.get_string().get(s))
                    return false;
                members.strings[std::size_t(m)].assign(s);
                members.held[std::size_t(m)] = Held::Text;
                continue;
            }
            if (m >= 0 && kind == od::json_type::boolean) {
                bool b;
                if (value.get_bool().get(b))
                    return false;
                members.truths[std::size_t(m)] = b;
                members.held[std::size_t(m)] = Held::Truth;
                continue;
            }
            if (walk_kind(value, kind))
                return false;
            if (m >= 0)
                members.held[std::size_t(m)] = kind == od::json_type::null ? Held::Nothing : Held::Other;
        }
        // Nothing may follow the object.
        return doc.current_location().error() == simdjson::OUT_OF_BOUNDS;
    }
};

AdEntryReader::AdEntryReader()
    : state_(std::make_unique<State>())
{
}

AdEntryReader::~AdEntryReader() = default;

Result<void> AdEntryReader::read(std::string_view text, AdIdsFromServer& record, std::size_t readable_after)
{
    state_->members.reset();
    if (!state_->read_fast(text, readable_after)) {
        state_->members.reset();
        PITSTOP_TRY(state_->sax.read(text));
    }
    return state_->members.finish(record);
}

}
