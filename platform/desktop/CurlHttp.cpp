/*
 * Runs HTTP GETs side by side on one curl multi handle. get() sets up an easy handle and stores
 * its Transfer in a map keyed by that handle; step() drives the sockets, and curl calls on_body as
 * data arrives. When curl reports a transfer done, finish() turns the result into a response or an
 * error, then frees the handle and the entry. Nothing moves between calls to step().
 */
#include <pitstop/platform/desktop/CurlHttp.h>

namespace pitstop {

namespace {

// curl_global_init is not thread-safe and must run before any other call; one process-wide init that is
// never undone is the documented pattern (not game state: a restart does not touch it).
void init_curl_once()
{
    // A static local is initialised once, even if several threads get here together.
    static const bool ready = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)ready;
}

}

CurlHttp::CurlHttp(CurlHttpSettings settings)
    : settings_(settings)
{
    init_curl_once();
    multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp()
{
    // The easy handles must leave the multi handle before it is cleaned up.
    cancel_all();
    curl_multi_cleanup(multi_);
}

std::size_t CurlHttp::on_body(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::size_t n = size * count;
    auto& body = transfer.body;
    // Checked before appending, so the stored body never grows past the limit. The flag lets
    // finish() name the real cause instead of curl's write error.
    if (body.size() + n > transfer.max_body) {
        transfer.over_limit = true;
        return 0; // curl fails the transfer with a write error
    }
    body.append(data, n);
    return n;
}

HttpRequestRef CurlHttp::get(std::string_view url)
{
    auto request = std::make_shared<HttpRequest>(std::string(url));

    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->max_body = settings_.max_body;

    CURL* easy = curl_easy_init();
    if (!easy) {
        // The request is already finished when the caller gets it, and no transfer is stored.
        request->finish(Error { curl_easy_strerror(CURLE_OUT_OF_MEMORY) });
        return request;
    }
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "pitstop");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(settings_.connect_timeout * 1000));
    // Together with the next option: under 1 byte/s for stall_timeout seconds fails the transfer.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings_.stall_timeout);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(settings_.deadline * 1000));
    // Stops early when the server declares too large a size; on_body covers bodies whose length is
    // not known in advance.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(settings_.max_body));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlHttp::on_body);
    // curl keeps this raw pointer and the error buffer's. Moving the unique_ptr into the map
    // leaves the Transfer at the same address, so both stay valid until the entry is erased.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);

    // An address curl refuses is reported like any failure, by the next step().
    curl_multi_add_handle(multi_, easy);
    transfers_.emplace(easy, std::move(transfer));
    return request;
}

void CurlHttp::step()
{
    if (transfers_.empty())
        return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    // The handle and result are passed by value, as removing the handle in finish() makes the
    // message invalid.
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE)
            finish(message->easy_handle, message->data.result);
    }
}

// curl reports every time-out alike (connect, low speed, the whole transfer); the one that came at the
// deadline is the whole transfer's.
bool CurlHttp::past_deadline(CURL* easy) const
{
    curl_off_t micros = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &micros);
    // One millisecond of slack: a 60 s deadline counts as reached from 59,999,000 microseconds.
    return double(micros) >= settings_.deadline * 1e6 - 1e3;
}

void CurlHttp::finish(CURL* easy, int result)
{
    auto it = transfers_.find(easy);
    if (it == transfers_.end())
        return;
    Transfer& transfer = *it->second;
    HttpRequest& request = *transfer.request;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    auto code = static_cast<CURLcode>(result);
    // The size limit is tested first, because an oversized body also shows up as a plain curl
    // failure. A 404 is CURLE_OK here and so becomes a response.
    if (transfer.over_limit || code == CURLE_FILESIZE_EXCEEDED)
        request.finish(Error { "Response body exceeds " + std::to_string(settings_.max_body) + " bytes" });
    else if (code == CURLE_OPERATION_TIMEDOUT && past_deadline(easy))
        request.finish(Error { transfer_deadline_error(settings_.deadline) });
    else if (code != CURLE_OK)
        request.finish(Error { code == CURLE_COULDNT_RESOLVE_HOST && transfer.error[0] ? transfer.error
                                                                                       : curl_easy_strerror(code) });
    else
        request.finish(HttpResponse { request.url, int(status), std::move(transfer.body) });
    // Remove, clean up, then erase: the Transfer owns the error buffer curl was given, so it must
    // go last.
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    transfers_.erase(it);
}

// Drops the transfers without calling finish(), so their requests get no outcome from here.
void CurlHttp::cancel_all()
{
    for (auto& [easy, transfer] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
    }
    transfers_.clear();
}

}
