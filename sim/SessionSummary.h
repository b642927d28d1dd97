#pragma once
// The closing summary of a played session: ads requested and shown per network and per phase of play
// (the scenario names its phases with `phase NAME`), coins earned and spent, guns owned, files cached.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace pitstop {

class Simulation;

class SessionSummary {
public:
    // Closes the phase under way (its ads are what the networks counted since it began) and opens `name`.
    void phase(const std::string& name, const Simulation& sim);
    void print(std::ostream& out, Simulation& sim);

    struct Phase {
        std::string name;
        std::map<std::string, long long> shown; // by network
    };
    const std::vector<Phase>& phases() const { return phases_; }

private:
    void close(const Simulation& sim);

    std::vector<Phase> phases_;
    std::map<std::string, long long> shown_at_start_;
    bool open_ = false;
};

// What one network counted: its requests (loads, preloads, caches) and its shows.
struct NetworkTally {
    long long requested = 0;
    long long shown = 0;
};
std::map<std::string, NetworkTally> tally_networks(const Simulation& sim);

}
