/*
 * Wraps the owner's HTTP service in two coroutines that reduce failure to an empty result, so
 * callers test one value. Only fetch_document checks reachability; callers of download_picture do
 * that themselves if they want it.
 */
#include <pitstop/promo/DocumentFetch.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/base/pictures/PictureDecoder.h>

namespace pitstop {

bool internet_reachable(const Engine& engine) { return engine.reachability() != Reachability::NotReachable; }

Task<std::optional<HttpResponse>> fetch_document(Component& owner, std::string url)
{
    if (!internet_reachable(owner.engine())) {
        co_await next_frame();
        co_return std::nullopt;
    }
    // A named awaiter: GCC 12 destroys the temporaries of a co_await expression twice.
    auto fetching = owner.services().http->fetch(url);
    auto response = co_await fetching;
    if (!response) {
        owner.log_error(response.error());
        co_return std::nullopt;
    }
    co_return std::move(*response);
}

Task<PictureRef> download_picture(Component& owner, std::string url)
{
    auto fetching = owner.services().http->fetch(url);
    owner.log_info("Download image process");
    auto response = co_await fetching;
    // The order matters: a failed response has no body to inspect, and an empty body never reaches
    // the decoder. Both end as a null picture.
    auto picture = !response || response->body.empty() ? nullptr : decode_downloaded_picture(response->bytes());
    owner.log_info(picture ? "Download Succeed" : "Download failed");
    co_return picture;
}

}
