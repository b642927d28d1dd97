#pragma once
// The size of the placement system's AdMob banner, as the scene authors choose it on `AdsIds_GT`.
// The values are the order of declaration; `AdMob_GT` translates them into the SDK's sizes by name.

#include <pitstop/engine/Registry.h>

#include <span>

namespace pitstop {

enum class BannerSize { Banner, SmartBanner, MediumRectangle, IABBanner, Leaderboard };

inline std::span<const EnumMember<BannerSize>> enum_members(BannerSize)
{
    static constexpr EnumMember<BannerSize> members[] = {
        { BannerSize::Banner, "Banner" },
        { BannerSize::SmartBanner, "SmartBanner" },
        { BannerSize::MediumRectangle, "MediumRectangle" },
        { BannerSize::IABBanner, "IABBanner" },
        { BannerSize::Leaderboard, "Leaderboard" },
    };
    return members;
}

}
