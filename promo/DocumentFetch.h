#pragma once
// The first step the promotions share when they fetch a document: nothing while the internet is unreachable
// (one frame passes), otherwise a GET whose failure is logged at error level.
//
//   auto fetch = fetch_document(*this, url); // named, as GCC 12 needs
//   auto response = co_await std::move(fetch);
//   if (!response) co_return; // offline, or the failure is logged
//   use(response->text());

#include <pitstop/engine/Component.h>
#include <pitstop/services/Http.h>
#include <pitstop/base/Picture.h>
#include <pitstop/engine/Forward.h>

#include <optional>
#include <string>

namespace pitstop {

bool internet_reachable(const Engine& engine);

// The response, or nothing to use.
Task<std::optional<HttpResponse>> fetch_document(Component& owner, std::string url);

// A promotion's picture, logged as the promotions log it ("Download image process", then "Download
// Succeed" or "Download failed"); null when it failed. An error page or bytes that are no picture would
// show a broken promotion, so they count as failures too.
Task<PictureRef> download_picture(Component& owner, std::string url);

}
