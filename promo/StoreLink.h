#pragma once
// Store-page links for promoted apps.
//
//   engine.open_url(store_page_url("https://play.google.com", "com.studio.game"));
//   // https://play.google.com/store/apps/details?id=com.studio.game

#include <string>
#include <string_view>

namespace pitstop {

inline constexpr std::string_view kDefaultStoreWebHost = "https://play.google.com";

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex), so the text stays one query value.
std::string percent_encode(std::string_view text);

// The store's web page of a package: host, the fixed details path, then the encoded package id.
std::string store_page_url(std::string_view host, std::string_view package_id);

}
