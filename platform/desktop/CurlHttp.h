#pragma once
// HTTP GET over libcurl's multi interface. get() only queues the transfer; step(), once per frame, moves
// every transfer on as far as the sockets allow and returns at once (it never waits on a socket).
//
//   CurlHttp http({ .connect_timeout = 10, .stall_timeout = 15 });
//   auto request = http.get("https://example.com/ads.json");
//   ... each frame: http.step(); if (request->done()) use(request->outcome());
//
// Outcomes:
// - an answer, whatever its status, with its body (a caller of outcome() or fetch sees one of 400 or more
//   as the error "HTTP/1.1 404 Not Found");
// - a transport failure (refused, reset, cut short, timed out, stalled, body over the limit, a scheme other
//   than http / https): the error is curl's message for the failure (curl_easy_strerror, or
//   "Could not resolve host: NAME" for an unknown host), "Response body exceeds N bytes", or, for a
//   transfer still under way at its deadline, "Transfer took longer than its deadline of N s".
// Redirects are followed (at most 5, http and https only). Thread rules: one thread.

#include <pitstop/services/Http.h>

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace pitstop {

struct CurlHttpSettings {
    double connect_timeout = 10;         // seconds to set up the connection
    // Whole seconds below 1 byte/s before the transfer fails. curl averages the speed over its last few
    // seconds, so a transfer that stalls after sending data fails up to about 5 s later than this.
    long stall_timeout = 15;
    // Seconds from the start of a transfer to its end, however it is going: a server that drips a byte now
    // and then must not hold a request for ever. It fails with transfer_deadline_error's text.
    double deadline = 60;
    std::size_t max_body = 16u << 20;    // bytes; a larger body fails the transfer
};

class CurlHttp : public Http {
public:
    explicit CurlHttp(CurlHttpSettings settings = {});
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpRequestRef get(std::string_view url) override;
    void step() override;
    void cancel_all() override;

    std::size_t in_flight() const { return transfers_.size(); }

private:
    struct Transfer {
        HttpRequestRef request;
        std::string body; // as received so far
        std::size_t max_body = 0;
        bool over_limit = false;
        char error[256] = {};
    };
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* transfer);
    void finish(CURL* easy, int result);
    bool past_deadline(CURL* easy) const;

    CurlHttpSettings settings_;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}
