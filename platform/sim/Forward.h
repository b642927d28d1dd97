#pragma once
// The simulated platform's classes by name, for headers that only refer to them.

namespace pitstop {

class SimAds;
class SimEventQueue;

}
