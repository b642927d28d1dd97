/*
 * Turns one entry of the ad configuration into the preference writes that store it. A missing
 * member or an identifier that does not decode returns an error before the list is built; the
 * bundle id, priorities and flags pass through undecoded.
 */
#include <pitstop/ads/server/AdEntryWrites.h>

#include <pitstop/ads/server/AdIdDecoder.h>
#include <pitstop/ads/server/AdIdsConstants.h>

namespace pitstop {

namespace {

PrefWrite text(std::string_view key, std::string value) { return { std::string(key), PrefValue(std::move(value)) }; }
// Flags are stored as a 32-bit 1 or 0, like doesIdsUpdated below.
PrefWrite flag(std::string_view key, bool value) { return { std::string(key), PrefValue(std::int32_t(value ? 1 : 0)) }; }

}

Result<std::vector<PrefWrite>> ad_entry_writes(const AdIdsFromServer& entry)
{
    auto fail = [](std::string why) -> Result<std::vector<PrefWrite>> {
        return Error { std::move(why) };
    };
    // The entry readers list null members here too, so a field left at its default is not stored
    // as if the server had sent it.
    if (!entry.missing_members.empty())
        return fail(entry.missing_members.front() + " is missing");

    const auto unity = decode_unity_id(entry.UnityAdIds);
    if (!unity)
        return fail("UnityAdIds does not decode");
    // For example, "ca-app-pub-3065/2" becomes "ca-app-pub-5/3": 3065 / 613 is 5, and 5 - 2 is 3.
    const auto banner = decode_number_id(entry.AdmobBannerAdIds, kAdUnitSeparator);
    if (!banner)
        return fail("AdmobBannerAdIds does not decode");
    const auto interstitial = decode_number_id(entry.AdmobInsterstitialAdIds, kAdUnitSeparator);
    if (!interstitial)
        return fail("AdmobInsterstitialAdIds does not decode");
    const auto rewarded = decode_number_id(entry.AdmobRewardedAdIds, kAdUnitSeparator);
    if (!rewarded)
        return fail("AdmobRewardedAdIds does not decode");
    // App ids are cut at '~', so one written with '/' is refused.
    const auto app = decode_number_id(entry.AdmobAppId, kAppIdSeparator);
    if (!app)
        return fail("AdmobAppId does not decode");

    using K = AdIdsConstants;
    // The entry's AdmobAppId goes under the plural key AdmobAppIds.
    return std::vector<PrefWrite> {
        text(K::BundleId, entry.BundleId),
        flag(K::isStaticAdPeriorityMatters, entry.isStaticAdPeriorityMatters),
        text(K::StaticAdPeriority, entry.StaticAdPeriority),
        flag(K::isBannerAdPeriorityMatters, entry.isBannerAdPeriorityMatters),
        text(K::BannerAdPeriority, entry.BannerAdPeriority),
        flag(K::isRewardedAdPeriorityMatters, entry.isRewardedAdPeriorityMatters),
        text(K::RewardedAdPeriority, entry.RewardedAdPeriority),
        text(K::UnityAdIds, *unity),
        text(K::AdmobBannerAdIds, *banner),
        text(K::AdmobInsterstitialAdIds, *interstitial),
        text(K::AdmobRewardedAdIds, *rewarded),
        text(K::AdmobAppIds, *app),
        { std::string(K::doesIdsUpdated), PrefValue(std::int32_t(1)) },
    };
}

}
