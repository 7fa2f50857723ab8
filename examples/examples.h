#pragma once
// The named example requests the request explorer offers in its picker.
#include <map>
#include <string>

namespace zv::examples {

// Entry name -> request text (a request or a batch). Filled on first use and
// never changed afterwards, so concurrent readers need no lock.
const std::map<std::string, std::string>& ExampleRequests();

}  // namespace zv::examples
