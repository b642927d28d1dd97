#include <pitstop/ads/server/AdIdsFromServer.h>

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

bool read_ad_entries(std::span<const std::string_view> texts, std::vector<AdIdsFromServer>& out, std::string* error)
{
    out.clear();
    std::vector<AdIdsFromServer> records;
    records.reserve(texts.size());
    for (std::size_t n = 0; n < texts.size(); ++n) {
        std::string why = "not valid JSON";
        auto json = parse_json(texts[n]);
        AdIdsFromServer record;
        if (!json || !read_record(*json, record, &why)) {
            if (error)
                *error = "entry " + std::to_string(n + 1) + ": " + why;
            return false;
        }
        for (auto member : kMembers)
            if (auto it = json->find(member); it == json->end() || it->is_null())
                record.missing_members.emplace_back(member);
        records.push_back(std::move(record));
    }
    out = std::move(records);
    return true;
}

}
