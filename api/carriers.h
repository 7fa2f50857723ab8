#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shipping/carrier.h"

namespace zv::api {

using CarrierFactory = std::unique_ptr<shipping::Carrier> (*)();
// Carrier key (lower case) -> factory of a fresh, empty adapter.
const std::map<std::string, CarrierFactory, std::less<>>& CarrierTable();
// Adds (or replaces) a carrier key; for tests and benchmarks, before any
// request runs. The product never calls it.
void AddCarrierForTesting(const std::string& key, CarrierFactory factory);

}  // namespace zv::api
