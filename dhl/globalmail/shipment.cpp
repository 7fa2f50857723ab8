// Labels: one EncodeRequest with one mail piece.
#include <algorithm>
#include <ctime>

#include "dhl/globalmail/carrier.h"
#include "helpers/helpers.h"
#include "helpers/log.h"
#include "transport/http.h"

namespace zv::dhl::globalmail {

// Changes p in place and has to run before BuildEncodeRequest, which reads the weight unit and the
// first package. Values already set are kept, so a second call changes nothing.
void ApplyDefaults(shipping::Params* p) {
  if (p->ImageType.empty()) p->ImageType = "image";
  if (p->WeightUnit.empty()) p->WeightUnit = "LB";
  // A shipment given only as a total weight becomes one package: Weight 2.5 with an empty list
  // gives one package of 2.5. When packages exist, their own weights stand.
  if (p->Packages.empty()) {
    shipping::Package pkg;
    pkg.Weight = p->Weight;
    p->Packages.push_back(pkg);
  }
}

namespace {

// The fields sit one level down, in a StandardAddress inside the element called name. The country
// is fixed to US because neither call passes one.
void StandardAddress(xml::Element& parent, const char* name, const std::string& who, const std::string& firm,
                     const std::string& addr1, const std::string& addr2, const std::string& city,
                     const std::string& state, const std::string& zip) {
  auto& a = parent.Child(name).Child("StandardAddress");
  a.Leaf("Name", who);
  a.Leaf("Firm", firm);
  a.Leaf("Address1", addr1);
  a.Leaf("Address2", addr2);
  a.Leaf("City", city);
  a.Leaf("State", state);
  a.Leaf("Zip", zip);
  a.Leaf("CountryCode", "US");
}

// Today's local date as YYYYMMDD.
std::string Today() {
  // The date is cut by position, so Date() has to be laid out as YYYY-MM-DD: "2024-03-09" yields
  // 2024, 03 and 09, joined as 20240309. A text too short for an offset makes substr throw
  // std::out_of_range.
  std::string d = helpers::ZonedTime::Now().Date();
  return d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2);
}

}  // namespace

xml::Element BuildEncodeRequest(const shipping::Params& p, const std::string& ship_date,
                                const std::string& package_id, const std::string& batch_ref) {
  // The request carries a single Mpu, so the first package alone sets the weight: packages of 2
  // and 3 send 2. The fallback to p.Weight covers a caller that did not run ApplyDefaults.
  const double weight = p.Packages.empty() ? p.Weight : p.Packages.front().Weight;
  xml::Element req("EncodeRequest");
  req.Leaf("CustomerId", p.AccountNumber);
  req.Leaf("BatchRef", batch_ref);
  req.Leaf("HaltOnError", "false");
  req.Leaf("RejectAllOnError", "true");
  auto& mpu = req.Child("MpuList").Child("Mpu");
  mpu.Leaf("PackageId", package_id);
  auto& ref = mpu.Child("PackageRef");
  ref.Leaf("PrintFlag", "true");
  ref.Leaf("LabelText", "PKG ID");
  StandardAddress(mpu, "ConsigneeAddress", p.ToName, p.ToCompany, p.ToAddr1, p.ToAddr2, p.ToCity, p.ToState, p.ToCode);
  StandardAddress(mpu, "ReturnAddress", p.ShipName, p.Shipper, p.ShipAddr1, p.ShipAddr2, p.ShipCity, p.ShipState,
                  p.ShipCode);
  mpu.Leaf("OrderedProductCode", p.Service);
  // Service, ServiceEndorsement and, further down, ErrorList are added with no content.
  mpu.Child("Service");
  mpu.Child("ServiceEndorsement");
  auto& w = mpu.Child("Weight");
  w.Leaf("Unit", p.WeightUnit);
  w.Leaf("Value", weight);
  mpu.Leaf("BillingRef1", p.ReferenceValue);
  mpu.Leaf("BillingRef2", p.ReferenceValue2);
  mpu.Leaf("MailTypeCode", "7");
  mpu.Leaf("FacilityCode", "USATL1");
  mpu.Leaf("ExpectedShipDate", ship_date);
  mpu.Child("ErrorList");
  return req;
}

// The second value is set only when the body is not readable XML. Refusals named inside a readable
// answer go into ship.Errors and leave it nullopt, so a caller has to look at both.
std::pair<shipping::Shipment, std::optional<std::string>> ParseResp(std::string_view body, int64_t status) {
  shipping::Shipment ship;
  std::string error;
  auto doc = xml::Document::Parse(body, &error);
  if (!doc) {
    log::Line("error: " + error);
    return {shipping::Shipment{}, error};
  }
  xml::Node root = doc->Root();
  // Errors for the whole request are collected before those of the mail pieces. The order matters,
  // since the last entry is the one reworded below.
  for (const auto& e : root.Path("Meta").Children("Error")) {
    ship.Errors.push_back({e.Text("ErrorType"), e.Text("ErrorMessage"), "Error"});
  }
  for (const auto& mpu : root.Path("Data/MpuList").Children("Mpu")) {
    shipping::ShipmentPackage pkg;
    pkg.TrackingNumber = mpu.Text("PackageId");
    pkg.Label = mpu.Text("LabelImage");
    ship.Packages.push_back(std::move(pkg));
    // Reads Packages[0] on every pass, so the shipment keeps the first piece's id: pieces A and B
    // leave A in both fields.
    ship.TrackingNumber = ship.Packages[0].TrackingNumber;
    ship.ShipmentId = ship.Packages[0].TrackingNumber;
    for (const auto& e : mpu.Path("ErrorList").Children("Error")) ship.Errors.push_back({"", e.Text(), ""});
  }
  // The carrier's refusal answered with a 5xx status says nothing of whether
  // the label was made: its last text says so.
  const bool labelled =
      std::any_of(ship.Packages.begin(), ship.Packages.end(), [](const auto& pkg) { return !pkg.Label.empty(); });
  // One labelled piece is enough to leave the error texts as they came, because a label then
  // clearly exists.
  if (!ship.Errors.empty() && !labelled)
    ship.Errors.back().Description = transport::RefusalFailure(ship.Errors.back().Description, status);
  // An answer that names no problem must still hold a label to be one.
  if (ship.Errors.empty()) {
    if (ship.Packages.empty())
      ship.Errors.push_back({"", transport::MayHaveActed("the label answer holds no mail piece"), "Error"});
    // With no packages this loop does nothing, so the missing mail piece is reported once. With
    // several, each piece that lacks a label gets its own entry.
    for (const auto& pkg : ship.Packages)
      if (pkg.Label.empty())
        ship.Errors.push_back({"", "mail piece " + pkg.TrackingNumber + " came without a label", "Error"});
  }
  return {std::move(ship), std::nullopt};
}

shipping::OpResult Carrier::SubmitShipment() {
  // Writes the defaults into request_ itself. The const reference p taken next names the same
  // Params and therefore sees them.
  ApplyDefaults(&request_.Params);
  const shipping::Params& p = request_.Params;
  // Each piece and batch gets an id of its own, so repeated requests never
  // collide at the carrier.
  transport::HttpRequest req;
  req.Method = "POST";
  // The ids are drawn once, while the body is built. The URL callback below takes only the token
  // and does not touch them.
  req.Body = BuildEncodeRequest(p, Today(), "ZV" + helpers::RandStr(18), "ZV" + helpers::RandStr(8)).Compact();
  req.Headers = {{"Content-Type", "application/xml"}};
  req.CarriesCredentials = true;
  shipping::OpResult out;
  // The label URL depends on the token, so it is passed as a function for SendWithToken to use
  // once it has one. The lambda holds p by reference, which stays valid because p names a part of
  // request_.
  auto resp = SendWithToken(
      req, [&p](const std::string& token) { return LabelURL(p, token); }, false, "label", out);
  if (!resp.ok()) {
    // Sent and cut off, or never sent: only the first may have made a label.
    out.Err = transport::ChangeFailure(resp);
    return out;
  }

  auto [ship, error] = ParseResp(resp.Body, resp.StatusCode);
  out.Response.Data = std::move(ship);
  // Data has been set by now even when parsing failed, and then holds an empty shipment. Err is
  // what tells the two cases apart.
  if (error) out.Err = transport::MayHaveActed(*error);
  return out;
}

}  // namespace zv::dhl::globalmail
