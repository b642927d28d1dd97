#pragma once
// One app's entry of the ad configuration document, filled from the entry's JSON members of the same
// names (see platform/JsonRecord.h):
//
//   std::vector<AdIdsFromServer> records;
//   if (!read_ad_entries(texts, records, &why)) ...  // every entry read before anything is used
//
// `missing_members` names the members an entry text lacks; an entry for this app must carry all twelve.

#include <pitstop/base/Result.h>
#include <pitstop/base/JsonRecord.h>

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

// Reads every entry text into a record, in order; the error names the first rejected entry's number and
// the reader's reason.
Result<std::vector<AdIdsFromServer>> read_ad_entries(std::span<const std::string_view> texts);

}
