#pragma once
// Reading AppLovin's approved-reward event, "REWARDAPPROVEDINFO|AMOUNT|CURRENCY". Both AppLovin receivers
// only check the fields: what the player earns is decided by the reward bookkeeping, not by AppLovin.

#include <pitstop/base/Result.h>

#include <string>
#include <string_view>
#include <vector>

namespace pitstop {

inline constexpr std::string_view kRewardApprovedMarker = "REWARDAPPROVEDINFO";

// The text cut at every '|', empty fields included.
std::vector<std::string_view> split_event_fields(std::string_view text);

// An optional sign, digits, and an optional fraction ("25", "-2.5", "0.75").
bool is_decimal_number(std::string_view text);

// The amount field of a reward text (the second field) is a number; the error says what is wrong with it.
Result<void> check_reward_amount(std::string_view text);
// The currency field (the third) is present.
Result<void> check_reward_currency(std::string_view text);

}
