#pragma once
// The Networks panel's data: one entry per simulated network and the game services, with whether it is set
// up, its ids, per ad kind the behaviour the session set (the scenario `sdk` words) and what the SDK would
// answer now, its counters and its latest trace events.
//
//   {"networks": [{"word": "admob", "title": "AdMob", "setUp": true, "ids": {...}, "kinds": [{"kind":
//     "banner", "behaviour": "fill", "state": "ready"|"not ready"|"loading"|"failed", "reason"?}],
//     "latency": 0.2, "showTime": 0.5, "counters": {...}, "events": [...]}], "singleSource": "unity"|null}

#include <nlohmann/json.hpp>

namespace pitstop {

class SimAds;
class Trace;

nlohmann::json networks_json(SimAds& ads, const Trace* trace);

}
