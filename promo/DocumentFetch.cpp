#include <pitstop/promo/DocumentFetch.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

bool internet_reachable(const Engine& engine) { return engine.reachability() != Reachability::NotReachable; }

Task fetch_document(Component& owner, std::string url, HttpRequestRef& result)
{
    result = nullptr;
    if (!internet_reachable(owner.engine())) {
        co_await next_frame();
        co_return;
    }
    auto request = owner.services().http->get(url);
    // A named awaiter: GCC 12 destroys a lambda temporary of a co_await expression twice.
    auto arrived = wait_until([request] { return request->done; });
    co_await arrived;
    if (request->failed()) {
        owner.log_error(request->error);
        co_return;
    }
    result = std::move(request);
}

}
