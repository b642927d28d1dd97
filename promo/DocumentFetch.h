#pragma once
// The first step the promotions share when they fetch a document: nothing while the internet is unreachable
// (one frame passes), otherwise a GET whose failure is logged at error level.
//
//   HttpRequestRef request;
//   auto fetch = fetch_document(*this, url, request);
//   co_await std::move(fetch);
//   if (!request) co_return; // offline, or the failure is logged
//   use(request->text());

#include <pitstop/engine/Component.h>
#include <pitstop/services/Http.h>

#include <string>

namespace pitstop {

class Engine;

bool internet_reachable(const Engine& engine);

// `result` is the completed request, or null when there is nothing to use.
Task fetch_document(Component& owner, std::string url, HttpRequestRef& result);

}
