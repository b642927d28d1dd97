#pragma once
// The simulation's classes by name, for headers that only refer to them.

namespace pitstop {

class Simulation;
class LoopbackServer;

}
