#pragma once
// One app's entry of the ad configuration document, filled from the entry's JSON members of the same
// names (see platform/JsonRecord.h):
//
//   auto records = read_ad_entries(scan->texts, text);   // every entry read before anything is used
//   if (!records) report(records.error());
//
// `missing_members` names the members an entry text lacks; an entry for this app must carry all twelve.

#include <pitstop/base/Result.h>
#include <pitstop/base/JsonRecord.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

class AdIdsFromServer {
public:
    std::string BundleId;
    bool isStaticAdPeriorityMatters = false;
    std::string StaticAdPeriority;
    bool isBannerAdPeriorityMatters = false;
    std::string BannerAdPeriority;
    bool isRewardedAdPeriorityMatters = false;
    std::string RewardedAdPeriority;
    std::string UnityAdIds;
    std::string AdmobBannerAdIds;
    std::string AdmobInsterstitialAdIds;
    std::string AdmobRewardedAdIds;
    std::string AdmobAppId;

    // Missing members of the entry it was read from, in declaration order.
    std::vector<std::string> missing_members;

    static void describe(RecordSchema<AdIdsFromServer>& s);
};

// The record's members as the entry names them, in declaration order: each a string or a truth value.
struct AdEntryMember {
    std::string_view name;
    std::string AdIdsFromServer::*text = nullptr;
    bool AdIdsFromServer::*flag = nullptr;
};

inline constexpr std::array<AdEntryMember, 12> ad_entry_members = { {
    { "BundleId", &AdIdsFromServer::BundleId },
    { "isStaticAdPeriorityMatters", nullptr, &AdIdsFromServer::isStaticAdPeriorityMatters },
    { "StaticAdPeriority", &AdIdsFromServer::StaticAdPeriority },
    { "isBannerAdPeriorityMatters", nullptr, &AdIdsFromServer::isBannerAdPeriorityMatters },
    { "BannerAdPeriority", &AdIdsFromServer::BannerAdPeriority },
    { "isRewardedAdPeriorityMatters", nullptr, &AdIdsFromServer::isRewardedAdPeriorityMatters },
    { "RewardedAdPeriority", &AdIdsFromServer::RewardedAdPeriority },
    { "UnityAdIds", &AdIdsFromServer::UnityAdIds },
    { "AdmobBannerAdIds", &AdIdsFromServer::AdmobBannerAdIds },
    { "AdmobInsterstitialAdIds", &AdIdsFromServer::AdmobInsterstitialAdIds },
    { "AdmobRewardedAdIds", &AdIdsFromServer::AdmobRewardedAdIds },
    { "AdmobAppId", &AdIdsFromServer::AdmobAppId },
} };

// The index in ad_entry_members of the member of that name, or -1 for a member no record holds.
inline int ad_entry_member_of(std::string_view name)
{
    for (std::size_t m = 0; m < ad_entry_members.size(); ++m)
        if (ad_entry_members[m].name == name)
            return int(m);
    return -1;
}

// Reads every entry text into a record, in order (AdEntryReader.h has the rules); the error names the first
// rejected entry's number and the reader's reason. `document` is the text the entries were cut from, when
// they are views into one (the scanner's are): the entries are then read where they lie instead of copied.
Result<std::vector<AdIdsFromServer>> read_ad_entries(
    std::span<const std::string_view> texts, std::string_view document = {});

}
