#pragma once
// The digest of an explored session, kept as it goes: 16 hex digits of FNV-1a over the commands as run and
// everything the session recorded, in order: each log line and trace event as it is written, each request
// once it leaves the trace's window (or, still held, when the digest is read). The windows the log and the
// trace keep hold only a session's newest part; the digest covers all of it, so two sessions that differ
// only long ago have different digests, and the same seed gives the same digest on any machine and in any
// shard.
//
//   SessionDigest digest(sim, sim.directory().string());   // before the first command
//   digest.command("press Canvas/MainMenuPanel/Store");    // each command as it is run
//   result.digest = digest.hex();
//
// The session's own temporary folder, which some log lines and events name, counts as the word DATA.

#include <pitstop/base/Log.h>
#include <pitstop/services/Trace.h>
#include <pitstop/simulation/Forward.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pitstop {

class SessionDigest : public LogListener, public TraceListener {
public:
    SessionDigest(Simulation& sim, std::string directory);
    ~SessionDigest() override;
    SessionDigest(const SessionDigest&) = delete;
    SessionDigest& operator=(const SessionDigest&) = delete;

    void command(std::string_view line);
    // The digest of everything so far, the requests the trace still holds included.
    std::string hex() const;

    void line_written(const LogLine& line) override;
    void event_recorded(const TraceEvent& event) override;
    void request_leaving(const AdRequest& request) override;

private:
    void add(std::uint64_t& h, std::string_view text) const;
    void add_request(std::uint64_t& h, const AdRequest& request) const;

    Simulation& sim_;
    std::string directory_;
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}
