#pragma once
// Reading AppLovin's approved-reward event, "REWARDAPPROVEDINFO|AMOUNT|CURRENCY". Both AppLovin receivers
// only check the fields: what the player earns is decided by the reward bookkeeping, not by AppLovin.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

inline constexpr std::string_view kRewardApprovedMarker = "REWARDAPPROVEDINFO";

// The text cut at every '|', empty fields included.
std::vector<std::string_view> split_event_fields(std::string_view text);

// An optional sign, digits, and an optional fraction ("25", "-2.5", "0.75").
bool is_decimal_number(std::string_view text);

// What is wrong with the amount field of a reward text (the second field), or nothing when it is a number.
std::optional<std::string> reward_amount_fault(std::string_view text);
// What is wrong with the currency field (the third), or nothing when it is present.
std::optional<std::string> reward_currency_fault(std::string_view text);

}
