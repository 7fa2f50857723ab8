#pragma once
// The handler of "/": the request explorer page, for every path no other
// route takes.
#include "http_server.h"
#include "server.h"

namespace zv::front {

// The handler registered at "/" when the explorer is on; keys (the server's
// API keys) outlive it. Until the explorer page is built in, every path it
// would take answers the plain 404.
http::Handler HomeHandler(const KeyRing& keys);

}  // namespace zv::front
