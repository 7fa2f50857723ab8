#pragma once
// The one entry point of the request engine.
#include <string>
#include <string_view>

#include "shipping/carrier.h"

namespace zv::api {

// Request or batch text in, response envelope text out; never fails.
std::string DoRequest(std::string_view text);

// One request to one carrier operation.
shipping::OpResult RouteRequest(shipping::Request request);

// Build values shown by the debug block; set once by the front end.
struct BuildInfo {
  std::string Version, BuildHash, BuildTime;
};
void SetBuildInfo(BuildInfo info);
const BuildInfo& GetBuildInfo();

}  // namespace zv::api
