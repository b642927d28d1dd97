#include <pitstop/ads/server/AdIdsFromServer.h>

#include <simdjson.h>

#include <array>
#include <string_view>

namespace pitstop {

namespace {

constexpr std::array<std::string_view, 12> kMembers = {
    "BundleId",
    "isStaticAdPeriorityMatters",
    "StaticAdPeriority",
    "isBannerAdPeriorityMatters",
    "BannerAdPeriority",
    "isRewardedAdPeriorityMatters",
    "RewardedAdPeriority",
    "UnityAdIds",
    "AdmobBannerAdIds",
    "AdmobInsterstitialAdIds",
    "AdmobRewardedAdIds",
    "AdmobAppId",
};

}

void AdIdsFromServer::describe(RecordSchema<AdIdsFromServer>& s)
{
    s.field("BundleId", &AdIdsFromServer::BundleId);
    s.field("isStaticAdPeriorityMatters", &AdIdsFromServer::isStaticAdPeriorityMatters);
    s.field("StaticAdPeriority", &AdIdsFromServer::StaticAdPeriority);
    s.field("isBannerAdPeriorityMatters", &AdIdsFromServer::isBannerAdPeriorityMatters);
    s.field("BannerAdPeriority", &AdIdsFromServer::BannerAdPeriority);
    s.field("isRewardedAdPeriorityMatters", &AdIdsFromServer::isRewardedAdPeriorityMatters);
    s.field("RewardedAdPeriority", &AdIdsFromServer::RewardedAdPeriority);
    s.field("UnityAdIds", &AdIdsFromServer::UnityAdIds);
    s.field("AdmobBannerAdIds", &AdIdsFromServer::AdmobBannerAdIds);
    s.field("AdmobInsterstitialAdIds", &AdIdsFromServer::AdmobInsterstitialAdIds);
    s.field("AdmobRewardedAdIds", &AdIdsFromServer::AdmobRewardedAdIds);
    s.field("AdmobAppId", &AdIdsFromServer::AdmobAppId);
}

namespace {

// Reads one entry text in a single validating pass, straight into the record, with no tree in between. It
// keeps the rules of read_record on a parsed object: the last of duplicate members counts, null counts as
// missing, and the first field in declaration order that holds the wrong kind rejects the entry.
class EntryReader {
public:
    using json = nlohmann::json;

    // Each member's last value: absent (or null), a string, a truth value, or something else.
    enum class Held : unsigned char { Nothing, Text, Truth, Other };

    bool read(std::string_view text, AdIdsFromServer& record, std::string& why)
    {
        for (auto& h : held_)
            h = Held::Nothing;
        depth_ = 0;
        member_ = -1;
        // A parser may take a NUL byte for the end of its input, so a complete object followed by a NUL and
        // anything would pass; no JSON text holds one.
        if (text.find('\0') != std::string_view::npos || !parse(text)) {
            why = "not valid JSON";
            return false;
        }
        if (!top_is_object_) {
            why = "document: expected a JSON object";
            return false;
        }
        for (std::size_t m = 0; m < kMembers.size(); ++m) {
            const bool wants_text = !is_flag(m);
            if (held_[m] == Held::Nothing)
                continue;
            if (wants_text && held_[m] != Held::Text) {
                why = std::string(kMembers[m]) + ": expected a string";
                return false;
            }
            if (!wants_text && held_[m] != Held::Truth) {
                why = std::string(kMembers[m]) + ": expected true or false";
                return false;
            }
        }
        for (std::size_t m = 0; m < kMembers.size(); ++m) {
            if (held_[m] == Held::Nothing) {
                record.missing_members.emplace_back(kMembers[m]);
                continue;
            }
            if (is_flag(m))
                record.*flags_[m] = truths_[m];
            else
                record.*texts_[m] = std::move(strings_[m]);
        }
        return true;
    }

    // The SAX events. A value at the entry's own level belongs to the member last named there.
    bool null() { return value(Held::Nothing); }
    bool boolean(bool v)
    {
        if (depth_ == 1 && member_ >= 0)
            truths_[std::size_t(member_)] = v;
        return value(Held::Truth);
    }
    bool number_integer(json::number_integer_t) { return value(Held::Other); }
    bool number_unsigned(json::number_unsigned_t) { return value(Held::Other); }
    bool number_float(json::number_float_t, const json::string_t&) { return value(Held::Other); }
    bool string(json::string_t& v)
    {
        if (depth_ == 1 && member_ >= 0)
            strings_[std::size_t(member_)] = std::move(v);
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
        if (depth_ == 1) {
            member_ = -1;
            for (std::size_t m = 0; m < kMembers.size(); ++m)
                if (kMembers[m] == name) {
                    member_ = int(m);
                    break;
                }
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    static bool is_flag(std::size_t m) { return m == 1 || m == 3 || m == 5; }

    // simdjson's parser validates the whole text, as the read must, several times faster than the SAX
    // events below; its tree keeps the members in order, duplicates included, so the last one counts as
    // before. A number it cannot hold (beyond 64 bits, beyond a double) or a nesting too deep for it is read
    // by the SAX events instead, which accept what JSON allows there.
    bool parse(std::string_view text)
    {
        simdjson::dom::element top;
        const auto error = parser_.parse(text.data(), text.size(), true).get(top);
        if (error == simdjson::NUMBER_ERROR || error == simdjson::DEPTH_ERROR
            || error == simdjson::NUMBER_OUT_OF_RANGE)
            return json::sax_parse(text.begin(), text.end(), this);
        if (error)
            return false;
        simdjson::dom::object object;
        if (top.get(object)) {
            top_is_object_ = false;
            return true;
        }
        top_is_object_ = true;
        for (auto field : object) {
            int m = -1;
            for (std::size_t i = 0; i < kMembers.size(); ++i)
                if (kMembers[i] == field.key) {
                    m = int(i);
                    break;
                }
            if (m < 0)
                continue;
            const auto at = std::size_t(m);
            switch (field.value.type()) {
            case simdjson::dom::element_type::STRING:
                strings_[at] = std::string(std::string_view(field.value));
                held_[at] = Held::Text;
                break;
            case simdjson::dom::element_type::BOOL:
                truths_[at] = bool(field.value);
                held_[at] = Held::Truth;
                break;
            case simdjson::dom::element_type::NULL_VALUE:
                held_[at] = Held::Nothing;
                break;
            default:
                held_[at] = Held::Other;
            }
        }
        return true;
    }

    bool value(Held kind)
    {
        if (depth_ == 0)
            top_is_object_ = false;
        else if (depth_ == 1 && member_ >= 0)
            held_[std::size_t(member_)] = kind;
        return true;
    }

    static constexpr std::array<std::string AdIdsFromServer::*, 12> texts_ = { &AdIdsFromServer::BundleId, nullptr,
        &AdIdsFromServer::StaticAdPeriority, nullptr, &AdIdsFromServer::BannerAdPeriority, nullptr,
        &AdIdsFromServer::RewardedAdPeriority, &AdIdsFromServer::UnityAdIds, &AdIdsFromServer::AdmobBannerAdIds,
        &AdIdsFromServer::AdmobInsterstitialAdIds, &AdIdsFromServer::AdmobRewardedAdIds, &AdIdsFromServer::AdmobAppId };
    static constexpr std::array<bool AdIdsFromServer::*, 12> flags_ = { nullptr,
        &AdIdsFromServer::isStaticAdPeriorityMatters, nullptr, &AdIdsFromServer::isBannerAdPeriorityMatters, nullptr,
        &AdIdsFromServer::isRewardedAdPeriorityMatters, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

    simdjson::dom::parser parser_;
    std::array<Held, 12> held_ {};
    std::array<std::string, 12> strings_;
    std::array<bool, 12> truths_ {};
    int depth_ = 0;
    int member_ = -1;
    bool top_is_object_ = false;
};

}

Result<std::vector<AdIdsFromServer>> read_ad_entries(std::span<const std::string_view> texts)
{
    std::vector<AdIdsFromServer> records;
    records.reserve(texts.size());
    EntryReader reader;
    for (std::size_t n = 0; n < texts.size(); ++n) {
        std::string why;
        AdIdsFromServer record;
        if (!reader.read(texts[n], record, why))
            return Error { "entry " + std::to_string(n + 1) + ": " + why };
        records.push_back(std::move(record));
    }
    return records;
}

}
