#pragma once
// The placement of an `AdsCallerGT`: which screen panel it sits on.

#include <pitstop/engine/Registry.h>

#include <span>

namespace pitstop {

enum class AdLocation { MainMenu = 0, Selection = 1, Pause = 2, GameEnd = 3 };

inline std::span<const EnumMember<AdLocation>> enum_members(AdLocation)
{
    static constexpr EnumMember<AdLocation> members[] = {
        { AdLocation::MainMenu, "MainMenu" },
        { AdLocation::Selection, "Selection" },
        { AdLocation::Pause, "Pause" },
        { AdLocation::GameEnd, "GameEnd" },
    };
    return members;
}

}
