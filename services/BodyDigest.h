#pragma once
// FNV-1a of a body, as 16 hex digits: the same bytes downloaded or written twice have the same digest, so a
// trace can tell which download a file holds without carrying the bytes.

#include <string>
#include <string_view>

namespace pitstop {

std::string body_digest(std::string_view body);

}
