#include "home.h"

namespace zv::front {

http::Handler HomeHandler(const KeyRing&) {
  return [](http::Request& req, http::Response& res) { http::NotFound(req, res); };
}

}  // namespace zv::front
