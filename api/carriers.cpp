// The carrier table: carrier key -> a fresh adapter.
#include "api/carriers.h"

#include "ups/carrier.h"
#include "fedex/carrier.h"
#include "usps/carrier.h"
#include "usps/evs/carrier.h"
#include "stamps/carrier.h"
#include "dhl/carrier.h"
#include "dhl/de/carrier.h"
#include "dhl/globalmail/carrier.h"
#include "dhl/pl/carrier.h"
#include "dpd/carrier.h"
#include "royalmail/carrier.h"
#include "canada/carrier.h"
#include "purolator/carrier.h"
#include "dicom/carrier.h"
#include "gso/carrier.h"
#include "ontrac/carrier.h"

namespace zv::api {

namespace {
// Maps each carrier key to a function that builds one new adapter, so a lookup constructs nothing
// and no two calls share an object. The map is a local static built on first use. Both public
// functions work on that one instance: CarrierTable lends it read-only, AddCarrierForTesting
// writes to it. RouteRequest lower-cases the carrier name before its find, so a key with a capital
// letter would never match. No lock guards the map, so additions must be finished before other
// threads read it.
std::map<std::string, CarrierFactory, std::less<>>& Table() {
  // CarrierFactory is a plain function pointer, so these lambdas must capture nothing; one with a
  // capture would not convert.
  static std::map<std::string, CarrierFactory, std::less<>> table = {
      {"ups", [] { return std::unique_ptr<shipping::Carrier>(new ups::Carrier()); }},
      {"fedex", [] { return std::unique_ptr<shipping::Carrier>(new fedex::Carrier()); }},
      {"usps", [] { return std::unique_ptr<shipping::Carrier>(new usps::Carrier()); }},
      {"usps-evs", [] { return std::unique_ptr<shipping::Carrier>(new usps::evs::Carrier()); }},
      {"stamps", [] { return std::unique_ptr<shipping::Carrier>(new stamps::Carrier()); }},
      {"dhl", [] { return std::unique_ptr<shipping::Carrier>(new dhl::Carrier()); }},
      {"dhl-de", [] { return std::unique_ptr<shipping::Carrier>(new dhl::de::Carrier()); }},
      {"dhl-globalmail", [] { return std::unique_ptr<shipping::Carrier>(new dhl::globalmail::Carrier()); }},
      {"dhl-pl", [] { return std::unique_ptr<shipping::Carrier>(new dhl::pl::Carrier()); }},
      {"dpd", [] { return std::unique_ptr<shipping::Carrier>(new dpd::Carrier()); }},
      {"royalmail", [] { return std::unique_ptr<shipping::Carrier>(new royalmail::Carrier()); }},
      {"canada", [] { return std::unique_ptr<shipping::Carrier>(new canada::Carrier()); }},
      {"purolator", [] { return std::unique_ptr<shipping::Carrier>(new purolator::Carrier()); }},
      {"dicom", [] { return std::unique_ptr<shipping::Carrier>(new dicom::Carrier()); }},
      {"gso", [] { return std::unique_ptr<shipping::Carrier>(new gso::Carrier()); }},
      {"ontrac", [] { return std::unique_ptr<shipping::Carrier>(new ontrac::Carrier()); }},
  };
  return table;
}
}  // namespace

const std::map<std::string, CarrierFactory, std::less<>>& CarrierTable() { return Table(); }

// Inserts a new key or overwrites an existing one: adding "ups" here replaces that adapter for the
// rest of the process.
void AddCarrierForTesting(const std::string& key, CarrierFactory factory) { Table()[key] = factory; }

}  // namespace zv::api
