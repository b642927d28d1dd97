#pragma once
// What storing one app entry writes to the preference store, in the order of the keys of AdIdsConstants:
//
//   std::string why;
//   if (auto writes = ad_entry_writes(record, &why))
//       prefs.write_batch(*writes);          // all of the entry or nothing
//
// Every identifier is decoded and checked first: an entry that lacks a member or whose identifier is not in
// the encoded form yields nullopt and the reason, so a stored configuration is never half old, half new.

#include <pitstop/ads/server/AdIdsFromServer.h>
#include <pitstop/base/Result.h>
#include <pitstop/services/PrefStore.h>

#include <optional>
#include <string>
#include <vector>

namespace pitstop {

Result<std::vector<PrefWrite>> ad_entry_writes(const AdIdsFromServer& entry);

}
