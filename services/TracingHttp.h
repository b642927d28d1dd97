#pragma once
// An Http that records each request in the trace once it completes: its URL, status, body size, how long it
// took on the frame clock and its error text. It hands every call on to the client it wraps.
//
//   TracingHttp http(curl, trace);
//   services.http = &http;

#include <pitstop/services/Http.h>
#include <pitstop/services/Forward.h>

#include <vector>

namespace pitstop {

class TracingHttp final : public Http {
public:
    TracingHttp(Http& inner, Trace& trace) : inner_(inner), trace_(trace) {}

    HttpRequestRef get(std::string_view url) override;
    void step() override;
    void cancel_all() override;

private:
    struct Pending {
        HttpRequestRef request;
        double started = 0;
    };
    Http& inner_;
    Trace& trace_;
    std::vector<Pending> pending_;
};

}
