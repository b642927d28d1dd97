#pragma once
// Base classes by name, for headers that only refer to them.

namespace pitstop {

class Log;
class Random;

}
