#pragma once
// HTTP GET. A request is made at once and completes in the platform's background. A task awaits it:
//
//   auto fetching = services().http->fetch(url); // the request starts here; named, as GCC 12 needs
//   auto response = co_await fetching;           // Result<HttpResponse>
//   if (!response) { log_error(response.error()); co_return; } // "HTTP/1.1 404 Not Found", or the transport's
//   use(response->text());
//
// The engine calls `step` once per frame, before it resumes waiting tasks; it never blocks. A client
// implements `get`, finishing the request with the transfer's outcome as it ends.

#include <pitstop/base/Result.h>

#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pitstop {

// What a server answered. A caller of fetch sees only those with a status below 400.
struct HttpResponse {
    std::string url;
    int status = 0;
    std::string body; // the body's bytes as received

    std::string_view text() const { return body; }
    std::span<const std::uint8_t> bytes() const
    {
        return { reinterpret_cast<const std::uint8_t*>(body.data()), body.size() };
    }
};

// A request a client has taken on. When its transfer ends the client gives it, once, the one outcome of the
// transfer: what the server answered, whatever the status, or why the transport failed (refused, reset,
// timed out, too large: the transport's message).
class HttpRequest {
public:
    explicit HttpRequest(std::string url) : url(std::move(url)) {}

    std::string url;

    bool done() const { return answer_.has_value(); }
    void finish(Result<HttpResponse> answer) { answer_.emplace(std::move(answer)); }
    // Once done: the server's answer, or the transport's failure.
    const Result<HttpResponse>& answer() const { return *answer_; }
    // Once done: what a caller gets, the answer with a status of 400 or more as an error too
    // ("HTTP/1.1 404 Not Found").
    Result<HttpResponse> outcome() const;

private:
    std::optional<Result<HttpResponse>> answer_;
};
using HttpRequestRef = std::shared_ptr<HttpRequest>;

// The awaitable of Http::fetch: suspends the awaiting task (through its promise's suspend_until) until the
// request is done, then gives the response, or the request's error when it failed.
class HttpFetch {
public:
    explicit HttpFetch(HttpRequestRef request) : request_(std::move(request)) {}
    bool await_ready() const { return request_->done(); }
    template<class P>
    void await_suspend(std::coroutine_handle<P> step)
    {
        step.promise().suspend_until(step, [request = request_] { return request->done(); });
    }
    Result<HttpResponse> await_resume() const;

private:
    HttpRequestRef request_;
};

class Http {
public:
    virtual ~Http() = default;
    virtual HttpRequestRef get(std::string_view url) = 0;
    // The request made at once, awaited by a task.
    HttpFetch fetch(std::string_view url) { return HttpFetch(get(url)); }
    virtual void step() = 0;
    virtual void cancel_all() = 0; // the app quits: drop every transfer in flight
};

// The status line a client reports for an HTTP error: "HTTP/1.1 404 Not Found".
std::string http_status_line(int status);

// The error of a transfer that ran past its whole-transfer deadline, the same in every client:
// "Transfer took longer than its deadline of 60 s".
std::string transfer_deadline_error(double seconds);

}
