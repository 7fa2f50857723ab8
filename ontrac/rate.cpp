/*
 * Quotes OnTrac rates for the first package with a single GET and turns the answer into rates.
 */
#include "helpers/helpers.h"
#include "ontrac/carrier.h"
#include "ontrac/ontrac.h"

namespace zv::ontrac {

shipping::OpResult Carrier::GetAllRates() {
  const shipping::Params p = request_.Params;
  shipping::OpResult result;
  // BuildRatePackage rates the first package, so an empty list has to stop here.
  if (p.Packages.empty()) {
    result.Err = "an OnTrac rate request needs at least one package";
    return result;
  }
  RateRequest request;
  request.Packages.push_back(BuildRatePackage(p, "Zolverastone-" + helpers::RandStr(35)));
  CallResult call = Call("GET", BuildRateURL(p, request), "");
  if (!call.ok()) {
    result.Err = call.Error;
    return result;
  }
  // Unlike a booking, a failed quote leaves no record, since it changes nothing at the carrier.
  result.Response.Transactions.push_back(call.Transaction);
  std::string why;
  auto rates = ParseRateResponse(call.Body, &why);
  if (!rates) {
    result.Err = why;
    return result;
  }
  result.Response.Data = std::move(*rates);
  return result;
}

}  // namespace zv::ontrac
