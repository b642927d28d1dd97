#include <pitstop/inspector/InspectorServer.h>

#include <pitstop/base/StrictNumber.h>
#include <pitstop/inspector/BoundedHttpServer.h>
#include <pitstop/inspector/WebAssets.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace pitstop {

namespace {

constexpr const char* token_placeholder = "__INSPECTOR_TOKEN__";

std::string error_body(const std::string& text) { return nlohmann::json { { "error", text } }.dump(); }

std::optional<std::string_view> header(const httplib::Request& request, const char* name)
{
    auto it = request.headers.find(name);
    if (it == request.headers.end())
        return std::nullopt;
    return std::string_view(it->second);
}

}

InspectorServer::InspectorServer(MainThreadQueue& queue, EventFeed& feed, std::chrono::milliseconds request_time)
    : queue_(queue), feed_(feed),
      http_(std::make_unique<BoundedHttpServer>(ConnectionLimits { request_time, max_head + max_body }))
{
    // What the Keep-Alive header tells a client: an idle connection lasts as long as a request may take.
    http_->set_keep_alive_timeout(std::max<long long>(1, (request_time.count() + 999) / 1000));
}

InspectorServer::~InspectorServer() { stop(); }

Result<int> InspectorServer::start(int port, std::string token)
{
    if (auto checked = check_inspector_token(token); !checked)
        return Error { checked.error() };
    rules_.token = std::move(token);
    http_->new_task_queue = [] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(max_body);
    // An answer goes out as its head and then its body: without this the body waits for the client's
    // delayed acknowledgement of the head on a kept-alive connection, tens of milliseconds per request (a
    // page reads the log in pages, one request after another).
    http_->set_tcp_nodelay(true);
    add_routes();
    if (port == 0) {
        port = http_->bind_to_any_port("127.0.0.1");
        if (port <= 0)
            return Error { "the inspector cannot listen on 127.0.0.1" };
    } else if (!http_->bind_to_port("127.0.0.1", port)) {
        return Error { "the inspector cannot listen on 127.0.0.1:" + std::to_string(port) };
    }
    rules_.port = port;
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        listened_ = true;
    });
    return port;
}

void InspectorServer::stop()
{
    feed_.close();
    queue_.close();
    if (thread_.joinable()) {
        // httplib only stops a server whose loop is running: a stop before the thread got there would be lost
        // and the join would wait for ever (an inspector whose scenario fails at once).
        while (!http_->is_running() && !listened_)
            std::this_thread::yield();
        http_->stop();
        http_->close_connections();
        thread_.join();
    }
}

void InspectorServer::add_routes()
{
    http_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        // Nothing is compressed: on loopback the bytes cost nothing, while the library's Brotli, which a browser
        // asks for, takes a second over a page of the log. The request is the server's own object, handed
        // over as const: its headers are changed here, before anything reads them.
        const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
        auto refuse = [&](int status, const std::string& reason) {
            response.status = status;
            response.set_content(error_body(reason), "application/json");
            http_->close_after_response(request);
            return httplib::Server::HandlerResponse::Handled;
        };
        // Only a body whose size is said up front is read, and only up to the limit: httplib would read a
        // chunked body whole, and a POST without a length until the client closes.
        if (request.has_header("Transfer-Encoding"))
            return refuse(411, "a request body must be sent with a Content-Length, not chunked");
        if (auto length = header(request, "Content-Length")) {
            auto size = parse_whole<std::uint64_t>(*length);
            if (!size)
                return refuse(400, "Content-Length: " + size.error());
            if (*size > max_body)
                return refuse(413, "a request body may hold at most " + std::to_string(max_body) + " bytes");
        } else if (request.method == "POST") {
            return refuse(411, "a POST needs a Content-Length (0 for no body)");
        }
        AccessRequest access;
        access.method = request.method;
        access.host = header(request, "Host").value_or("");
        access.origin = header(request, "Origin");
        access.authorization = header(request, "Authorization");
        access.cookie = header(request, "Cookie");
        if (request.has_param("token"))
            access.query_token = request.params.find("token")->second;
        if (auto refusal = rules_.check(access))
            return refuse(refusal->status, refusal->reason);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto page = [this](const httplib::Request& request, httplib::Response& response) {
        auto path = request.path == "/" ? std::string("/index.html") : request.path;
        const auto* asset = find_web_asset(path);
        if (!asset) {
            response.status = 404;
            response.set_content(error_body("no such page file"), "application/json");
            return;
        }
        std::string body(asset->body);
        // The page asks for its own files with the token it was opened with.
        if (path == "/index.html")
            for (auto at = body.find(token_placeholder); at != std::string::npos; at = body.find(token_placeholder))
                body.replace(at, std::string_view(token_placeholder).size(), token_in_url(rules_.token));
        response.set_header("Cache-Control", "no-store");
        // The page opened with its token keeps the session for a reload or a second tab.
        if (path == "/index.html" && request.has_param("token"))
            response.set_header("Set-Cookie", rules_.set_cookie());
        response.set_content(body, std::string(asset->content_type));
    };
    http_->Get(R"(/([A-Za-z0-9_.-]*))", page);

    http_->Get("/api/events", [this](const httplib::Request&, httplib::Response& response) {
        if (!feed_.join()) {
            response.status = 503;
            response.set_content(error_body("at most " + std::to_string(EventFeed::max_clients)
                                     + " event streams may be open"),
                "application/json");
            return;
        }
        auto seen = std::make_shared<std::uint64_t>(0);
        response.set_header("Cache-Control", "no-store");
        response.set_chunked_content_provider(
            "text/event-stream",
            [this, seen](std::size_t, httplib::DataSink& sink) {
                std::string message;
                if (feed_.next(*seen, message, std::chrono::seconds(1))) {
                    auto chunk = "data: " + message + "\n\n";
                    if (!sink.write(chunk.data(), chunk.size()))
                        return false;
                    // At most 20 messages a second: the newest change waits in the feed meanwhile.
                    feed_.pause(EventFeed::min_interval);
                } else {
                    static constexpr std::string_view keep_alive = ": alive\n\n";
                    if (feed_.closed() || !sink.write(keep_alive.data(), keep_alive.size()))
                        return false;
                }
                return !feed_.closed();
            },
            [this](bool) { feed_.leave(); });
    });

    auto api = [this](const httplib::Request& request, httplib::Response& response) {
        ApiRequest call;
        call.method = request.method;
        call.path = request.path;
        for (const auto& [key, value] : request.params)
            if (key != "token")
                call.params[key] = value;
        call.body = request.body;
        auto answer = queue_.post(std::move(call));
        ApiResponse result { 503, "application/json", error_body("the inspector is closing") };
        if (answer)
            result = answer->get();
        response.status = result.status;
        response.set_header("Cache-Control", result.cache_control);
        response.set_content(result.body, result.content_type);
    };
    http_->Get(R"(/api/[a-z]+)", api);
    http_->Post(R"(/api/[a-z]+)", api);
}

}
