#pragma once
// `pitstop live --sdk FILE`: how the simulated ad networks behave, so that ads can fill on a desktop run.
// The file holds a scenario's `sdk` lines, one a line, with the scenario's word and comment rules:
//
//   # every network fills at once
//   sdk admob interstitial fill
//   sdk unity video fill
//
// Any other command, or an `sdk` line the networks refuse, is an error "FILE:LINE: message".

#include <pitstop/base/Result.h>
#include <pitstop/platform/sim/Forward.h>

#include <filesystem>

namespace pitstop {

Result<void> apply_sdk_file(SimAds& ads, const std::filesystem::path& file);

}
