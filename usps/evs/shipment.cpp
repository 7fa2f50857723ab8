#include "usps/evs/carrier.h"
#include "usps/evs/evs.h"

#include <chrono>
#include <cstdio>

#include "shipping/env.h"
#include "transport/http.h"

namespace zv::usps::evs {
namespace {

constexpr double kOuncesPerPound = 16;
// Only its path counts: an eVS host setting replaces the rest.
constexpr std::string_view kEVSDefaultURL = "https://secure.shippingapis.com/ShippingAPI.dll";

}  // namespace

std::string EVSEndpointAddress(Endpoint endpoint) {
  const bool staging = endpoint == Endpoint::kStaging;
  std::string setting = shipping::env::Get(staging ? "ZV_USPS_EVS_TEST_HOST" : "ZV_USPS_EVS_HOST");
  if (setting.find_first_not_of(" \t\r\n") == std::string::npos) return usps::EndpointAddress(endpoint);
  // The eVS setting names the whole base (scheme, host, path prefix): only
  // the API path is added, never the prefix of the Web Tools hosts.
  return transport::EndpointURL("usps-evs", staging, kEVSDefaultURL);
}

std::string ShipDate(const helpers::ZonedTime& now) {
  using namespace std::chrono;
  year_month_day ymd{floor<days>(now.time + now.offset)};
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()));
  return text;
}

evs::Request BuildEVSRequest(const shipping::Params& p, const helpers::ZonedTime& now) {
  const shipping::Package pkg = p.Packages.empty() ? shipping::Package{} : p.Packages.front();
  evs::Request r;
  r.UserID = p.Username;
  r.FromName = p.ShipContact;
  r.FromFirm = p.Shipper;
  r.FromAddress1 = p.ShipAddr2;
  r.FromAddress2 = p.ShipAddr1;
  r.FromCity = p.ShipCity;
  r.FromState = p.ShipState;
  r.FromZip5 = p.ShipCode;
  r.FromPhone = p.ShipPhone;
  r.ToName = p.ToName;
  r.ToFirm = p.ToCompany;
  r.ToAddress1 = p.ToAddr2;
  r.ToAddress2 = p.ToAddr1;
  r.ToCity = p.ToCity;
  r.ToState = p.ToState;
  r.ToZip5 = p.ToCode;
  r.WeightInOunces = pkg.Weight * kOuncesPerPound;
  r.ServiceType = p.Service;
  r.Container = p.PackagingType.empty() ? "RECTANGULAR" : p.PackagingType;
  r.Width = pkg.Width;
  r.Length = pkg.Length;
  r.Height = pkg.Height;
  r.InsuredAmount = pkg.InsuredValue;
  r.ShipDate = ShipDate(now);
  r.ExtraServices = p.Addons;
  r.ImageType = p.ImageType;
  if (p.HoldForManifest) r.HoldForManifest = std::string("Y");
  // Customs for the military post offices of state AP only.
  if (p.ToState == "AP") {
    r.CustomsContentType = "MERCHANDISE";
    if (!p.Customs.empty()) {
      std::vector<ItemDetail> lines;
      for (const auto& line : p.Customs) {
        ItemDetail d;
        d.Description = line.CustomsDescription;
        d.Quantity = line.CustomsQuantity;
        d.Value = line.CustomsLineAmount;
        d.NetPounds = 0;
        d.NetOunces = line.CustomsWeight * kOuncesPerPound;
        lines.push_back(std::move(d));
      }
      r.ShippingContents = std::move(lines);
    }
  }
  return r;
}

shipping::Shipment MapEVSResponse(std::string_view body, std::string_view image_type, int64_t status) {
  shipping::Shipment s;
  AddRefusals(body, status, s.Errors);
  std::string why;
  evs::Response answer = ParseResponse(body, &why);
  // The label's charges: the postage and every extra service's price, to
  // the cent; a price that cannot be read, or one that is not given, leaves
  // them unknown (0, with the entry).
  double charges = 0;
  if (answer.PricesRead) {
    charges = answer.Postage;
    for (double price : answer.ExtraServicePrices) charges += price;
    charges = helpers::RoundCents(charges);
  }
  std::string absent;
  if (!answer.HasPostage) absent = "Postage";
  else if (!answer.EveryPriceGiven) absent = "ExtraServices/ExtraService/Price";
  if (!AddReadLabel({answer.BarcodeNumber, answer.LabelImage, charges, absent}, why, image_type, s)) {
    // The carrier's own error says why; otherwise the reader does, and the
    // booking is unknown.
    if (s.Errors.empty()) s.Errors.push_back(UnconfirmedFailure(why));
  }
  return s;
}

shipping::OpResult Carrier::SubmitShipment() {
  const std::string& service = request_.Params.Service;
  if (service == "US-PMI") return SubmitEVSPMIShipment();
  if (service == "US-EMI") return SubmitEVSEMIShipment();
  if (service == "US-FCI") return SubmitEVSFCIShipment();

  shipping::Params p = request_.Params;
  if (p.Packages.empty()) p.Packages.push_back(shipping::Package{});
  if (p.PackagingType.empty()) p.PackagingType = "RECTANGULAR";
  auto record = BuildEVSRequest(p, helpers::ZonedTime::Now());
  std::string url = EVSEndpointAddress(EndpointFor("eVS", p.DebugMode));
  CallResult call = Post(Render("eVS", record), url);
  shipping::OpResult result;
  if (!call.ok()) {
    if (call.Sent) result.Response.Transactions.push_back(call.Transaction);
    result.Err = call.ChangeError();
    return result;
  }
  result.Response.Transactions.push_back(call.Transaction);
  result.Response.Data = MapEVSResponse(call.Body, p.ImageType, call.Status);
  return result;
}

}  // namespace zv::usps::evs
