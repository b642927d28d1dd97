#pragma once
// Where the placement system's AdMob banner sits, as the scene authors choose it on `AdsIds_GT`.
// The values are the order of declaration; `AdMob_GT` translates them into the SDK's positions by name.

#include <pitstop/engine/Registry.h>

#include <span>

namespace pitstop {

enum class BannerPosition { Bottom, Top, TopLeft, TopRight, BottomLeft, BottomRight, Center };

inline std::span<const EnumMember<BannerPosition>> enum_members(BannerPosition)
{
    static constexpr EnumMember<BannerPosition> members[] = {
        { BannerPosition::Bottom, "Bottom" },
        { BannerPosition::Top, "Top" },
        { BannerPosition::TopLeft, "TopLeft" },
        { BannerPosition::TopRight, "TopRight" },
        { BannerPosition::BottomLeft, "BottomLeft" },
        { BannerPosition::BottomRight, "BottomRight" },
        { BannerPosition::Center, "Center" },
    };
    return members;
}

}
