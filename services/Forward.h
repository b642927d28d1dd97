#pragma once
// The platform-service interfaces by name, for headers that only refer to them.

namespace pitstop {

struct Services;
class PrefStore;
class DataFolder;
class Http;
class Ping;
class RemoteSettings;
class UrlOpener;
class Trace;

}
