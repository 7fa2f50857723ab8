/*
 * Turns shipping parameters into the carrier's request records, and decoded replies into the
 * shipping answer records. The builders copy fields and put in a few defaults. The mappers start
 * with AddCallErrors, which turns a failed call or a non-zero result code into an error entry, and
 * go no further when the reply holds no response. Trouble is reported in the Errors list, so one
 * answer can carry data and errors side by side.
 */
#include "gso/gso.h"

#include <cstdio>

#include "helpers/base64.h"
#include "helpers/label.h"
#include "transport/http.h"

namespace zv::gso {
namespace {
constexpr std::string_view kEndpoint = "https://wsa.gso.com/gsoshipws1.0/gsoshipws.asmx";
}  // namespace

std::string EndpointURL() { return transport::EndpointURL("gso", false, kEndpoint); }

// Shifts the instant by its offset first, so that the calendar fields come out as local time:
// 17:15:00.5 UTC with an offset of -7 hours gives 10:15:00.5-07:00.
std::string FormatDateTime(const helpers::ZonedTime& t) {
  using namespace std::chrono;
  auto local = t.time + t.offset;
  // floor goes to the earlier day even before 1970, so since_midnight is never negative and
  // neither are the seconds and the fraction.
  auto day = floor<days>(local);
  year_month_day ymd{day};
  auto since_midnight = duration_cast<nanoseconds>(local - day);
  int64_t ns = since_midnight.count();
  int64_t secs = ns / 1'000'000'000, frac = ns % 1'000'000'000;
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                static_cast<long long>(secs % 60));
  std::string out = buf;
  // 500'000'000 ns is printed as ".500000000" and stripped to ".5". The stripping stops before the
  // point because a non-zero fraction has a non-zero digit.
  if (frac != 0) {
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(frac));
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  int64_t off = t.offset.count();
  if (off == 0) return out + "Z";
  // The sign is taken off before dividing, or hours and minutes would both come out negative:
  // -19800 seconds is written as -05:30.
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", sign, static_cast<long long>(off / 3600),
                static_cast<long long>(off / 60 % 60));
  return out + buf;
}

gsows::GetShippingRatesAndTimes BuildRateRequest(const shipping::Params& p, const helpers::ZonedTime& now) {
  gsows::GetShippingRatesAndTimes r;
  r.Request.AccountNumber = p.AccountNumber;
  r.Request.OriginZip = p.ShipCode;
  r.Request.DestinationZip = p.ToCode;
  r.Request.ShipDate = FormatDateTime(helpers::GetNextBusinessDay(now));
  return r;
}

// The tracking number comes from the caller; p.TrackingNumber is not used here.
gsows::SubmitShipment BuildShipmentRequest(const shipping::Params& p, std::string tracking_number) {
  gsows::SubmitShipment r;
  gsows::Package& k = r.Package;
  k.AccountNumber = p.AccountNumber;
  k.TrackingNumber = std::move(tracking_number);
  k.ShipperCompany = p.Shipper;
  k.ShipperContact = p.ShipContact;
  k.ShipperPhone = p.ShipPhone;
  k.PickupAddress1 = p.ShipAddr1;
  k.PickupAddress2 = p.ShipAddr2;
  k.PickupCity = p.ShipCity;
  k.PickupState = p.ShipState;
  k.PickupZip = p.ShipCode;
  k.ShipToCompany = p.ToName;
  k.DeliveryAddress1 = p.ToAddr1;
  k.DeliveryAddress2 = p.ToAddr2;
  k.DeliveryCity = p.ToCity;
  k.DeliveryState = p.ToState;
  k.DeliveryZip = p.ToCode;
  k.ServiceCode = p.Service.empty() ? "PDS" : p.Service;
  // Only the first package's weight is sent. Without packages the weight is 5.
  k.Weight = p.Packages.empty() ? 5 : p.Packages.front().Weight;
  // The comparison is exact: any image type other than "zpl", an empty one included, asks for the
  // paper label.
  r.Label = std::string(p.ImageType == "zpl" ? gsows::kZPL2LongLabel : gsows::kPaperLabel);
  return r;
}

// Filled by position, so the order must stay that of the fields in gsows::TrackShipment.
gsows::TrackShipment BuildTrackRequest(const shipping::Params& p) {
  return {p.AccountNumber, std::string(gsows::kTrackingNum), p.TrackingNumber};
}

// The shipment id goes out as the tracking number, which fits MapShipment: it answers the tracking
// number as ShipmentId.
gsows::VoidShipment BuildVoidRequest(const shipping::Params& p) { return {p.AccountNumber, p.ShipmentID}; }

// A non-zero result code does not end the mapping: services in the same answer are still quoted
// next to the error.
shipping::Rates MapRates(const gsows::Reply<gsows::GetShippingRatesAndTimesResponse>& reply) {
  shipping::Rates out;
  AddCallErrors(reply, out.Errors);
  if (!reply.Response) return out;
  if (!reply.Response->Decoded) {
    // An empty answer quotes nothing: say so rather than answer no rates.
    out.Errors.push_back({"", "the carrier's answer holds no rates", "Error"});
    return out;
  }
  std::vector<std::string> unpriced;  // "GSO Ground (CPS)", ...
  for (const gsows::DeliveryService& s : reply.Response->DeliveryServices) {
    // A service the carrier gives no price for is not quoted at 0.
    if (!s.Priced) {
      unpriced.push_back(s.ServiceDescription + " (" + s.ServiceCode + ")");
      continue;
    }
    shipping::Rate r;
    r.Desc = s.ServiceDescription;
    r.Rate = s.TotalCharge;
    r.Currency = "USD";
    r.ServiceCode = s.ServiceCode;
    r.EstDeliveryTime = s.GuaranteedDeliveryDateTime;
    out.Rates.push_back(std::move(r));
  }
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  return out;
}

// Tracking number, charge and label are copied even when the carrier reports an error, and one
// package is added to each decoded answer.
shipping::Shipment MapShipment(const gsows::Reply<gsows::SubmitShipmentResponse>& reply) {
  shipping::Shipment out;
  AddCallErrors(reply, out.Errors, Changes::kYes);
  if (!reply.Response) return out;
  const gsows::SubmitShipmentResponse& a = *reply.Response;
  if (!a.Decoded) {
    // An empty answer says nothing about a shipment: never a success, and
    // never proof that none was booked.
    out.Errors.push_back({"", transport::MayHaveActed("the carrier's answer holds no shipment"), "Error"});
    return out;
  }
  // Taken now, while Errors holds only what AddCallErrors added; the entries pushed below must not
  // count as a refusal.
  const bool refused = !out.Errors.empty();  // the carrier's own error code
  out.Charges = a.TotalCharge;
  out.TrackingNumber = a.TrackingNumber;
  out.ShipmentId = a.TrackingNumber;
  shipping::ShipmentPackage pkg;
  pkg.TrackingNumber = a.TrackingNumber;
  // Thermal data wins when both kinds are present. With neither, the label stays empty and is
  // reported below.
  if (!a.Thermal.empty()) {
    pkg.Label = helpers::EncodeBase64(a.Thermal);
    pkg.LabelFormat = "application/zpl";
  } else if (!a.Paper.empty()) {
    pkg.Label = helpers::ConvertToPng(a.Paper);
    pkg.LabelFormat = "image/png";
  }
  if (!refused && pkg.TrackingNumber.empty() && pkg.Label.empty())
    out.Errors.push_back(
        {"", transport::MayHaveActed("the carrier's answer holds neither a tracking number nor a label"), "Error"});
  else if (!refused && pkg.Label.empty())
    out.Errors.push_back({"", std::string(shipping::kSentNoLabel), "Error"});
  // ChargeGiven tells an absent charge from a charge of 0. A charge that is present but does not
  // read is explained by the Unreadable entries instead.
  if (!refused && !a.ChargeGiven)
    out.Errors.push_back(shipping::NoChargeEntry("the shipment", "ShipmentCharges/TotalCharge", "charges"));
  for (const std::string& why : a.Unreadable) out.Errors.push_back({"", why, "Warning"});
  out.Packages.push_back(std::move(pkg));
  return out;
}

// The response record holds no tracking details, so a call without errors gives a TrackResponse
// that was not touched.
shipping::TrackResponse MapTrack(const gsows::Reply<gsows::TrackShipmentResponse>& reply) {
  shipping::TrackResponse out;
  AddCallErrors(reply, out.Errors);
  return out;
}

shipping::VoidShipment MapVoid(const gsows::Reply<gsows::VoidShipmentResponse>& reply) {
  shipping::VoidShipment out;
  AddCallErrors(reply, out.Errors, Changes::kYes);
  if (!reply.Response) return out;
  const auto& result = reply.Response->Result;
  // An absent Code reads as 0, which would pass for success below; HasCode rules that out.
  if (!result || !result->HasCode) {
    // Without a result code nobody can tell whether the shipment was voided.
    out.Errors.push_back({"", transport::MayHaveActed("the carrier's answer holds no void result"), "Error"});
    return out;
  }
  // A non-zero code needs no branch, since AddCallErrors has already made an entry of it.
  if (result->Code == 0) {
    out.StatusCode = "1";
    out.Status = "Voided";
  }
  return out;
}

}  // namespace zv::gso
