/*
 * Turns shipping parameters into OnTrac web service calls and the XML answers back into the shared
 * shipping types. Build functions make an address or an XML element, Call sends a request through
 * the transport layer, and Parse functions read the body of the answer. A Parse function gives
 * nullopt and the reason when the body does not decode; the carrier's refusals and missing
 * confirmations become entries in Errors beside whatever was read. ShipmentDefaults or
 * TrackDefaults has to run before MissingCredentials, or the test credentials are not yet filled
 * in.
 */
#include "ontrac/ontrac.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "helpers/base64.h"
#include "helpers/helpers.h"
#include "shipping/env.h"
#include "transport/http.h"
#include "transport/mask.h"

namespace zv::ontrac {
namespace {

constexpr std::string_view kHost = "https://www.shipontrac.net";
constexpr std::string_view kTestBase = "/OnTracTestWebServices/OnTracServices.svc";
constexpr std::string_view kProductionBase = "/OnTracWebServices/OnTracServices.svc";

std::string TwoPlaces(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Numbers in the carrier's answers may carry blanks around them.
std::optional<double> Decimal(const xml::Node& n, std::string* error = nullptr) {
  return xml::ReadTrimmedDecimal(n, error);
}

// Every numeric and true/false element the answer's record declares must
// read; the first that does not is the decoding failure.
bool CheckNumbers(const xml::Node& n, std::initializer_list<std::string_view> decimals,
                  std::initializer_list<std::string_view> integers, std::initializer_list<std::string_view> bools,
                  std::string* error) {
  // The lists are taken in turn, so the failure reported is the first by kind and name, not by
  // place in the document. An element that is absent passes, as there is nothing to read.
  for (auto name : decimals)
    for (const xml::Node& c : n.Children(name))
      if (!Decimal(c, error)) return false;
  for (auto name : integers)
    for (const xml::Node& c : n.Children(name))
      if (!xml::ReadTrimmedInteger(c, error)) return false;
  for (auto name : bools)
    for (const xml::Node& c : n.Children(name))
      if (!xml::ReadBool(c, error)) return false;
  return true;
}

// The same check for an answer that must survive its unreadable fields:
// the reason for each one that does not read, in document order.
std::vector<std::string> UnreadableNumbers(const xml::Node& n, std::initializer_list<std::string_view> decimals,
                                           std::initializer_list<std::string_view> integers) {
  // Reasons come out grouped: the decimal names in list order, then the integer names, with one
  // entry for each element that fails.
  std::vector<std::string> out;
  for (auto name : decimals)
    for (const xml::Node& c : n.Children(name))
      if (std::string why; !Decimal(c, &why)) out.push_back(std::move(why));
  for (auto name : integers)
    for (const xml::Node& c : n.Children(name))
      if (std::string why; !xml::ReadTrimmedInteger(c, &why)) out.push_back(std::move(why));
  return out;
}

bool CheckDIM(const xml::Node& shipment, std::string* error) {
  // Dimensions have to read as whole numbers; a shipment without a DIM element passes.
  for (const xml::Node& dim : shipment.Children("DIM"))
    if (!CheckNumbers(dim, {}, {"Length", "Width", "Height"}, {}, error)) return false;
  return true;
}

std::optional<xml::Document> ParseXML(std::string_view body, std::string* error) {
  std::string why;
  auto doc = xml::Document::Parse(body, &why);
  // The parser's own reason is preferred; the fixed text fills in when it gave none, so that a
  // failure does not reach the caller with an empty reason.
  if (!doc && error) *error = why.empty() ? "the answer is not XML" : why;
  return doc;
}

shipping::Error CarrierError(std::string text) { return {"", std::move(text), "Error"}; }
shipping::Error Warning(std::string text) { return {"", std::move(text), "Warning"}; }

std::string Trim(std::string_view s) {
  // The text kept is the half-open range from b to e. For a text of blanks only, b reaches e and
  // the result is empty.
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}


}  // namespace

std::string ServiceBase(bool debug_mode) {
  // The base paths begin with a slash, so slashes at the end of the host are dropped before
  // joining; otherwise the address would hold a double one.
  std::string host = transport::EndpointURL("ontrac", debug_mode, kHost);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host + std::string(debug_mode ? kTestBase : kProductionBase);
}

std::string ResourceURL(bool debug_mode, std::string_view account, std::string_view resource,
                        std::string_view password) {
  // Account and password are escaped by different rules because one sits in the path and the other
  // in the query. The resource goes in unescaped, so it has to be a plain path word. The query is
  // already open here, so callers add further parameters with "&".
  return ServiceBase(debug_mode) + "/V2/" + PathEscape(account) + "/" + std::string(resource) +
         "?pw=" + QueryEscape(password);
}

// ---- Rates ----

std::string RateRequest::urlEncode() const {
  // Packages are joined by commas and their fields by semicolons. Only the field values are
  // escaped; the separators go in as they are.
  std::string out;
  for (size_t i = 0; i < Packages.size(); ++i) {
    const RatePackage& p = Packages[i];
    if (i) out += ',';
    // No field names are sent, so position is the only thing that tells the fields apart; moving
    // one shifts the meaning of those after it. COD 0, Declared 100 and Weight 2.5 appear as 0.00,
    // 100.00 and 2.50 in places 5, 7 and 8.
    const std::string fields[] = {p.UID,      p.PUZip,     p.DelZip,   p.Residential,
                                  TwoPlaces(p.COD), p.SaturdayDel, TwoPlaces(p.Declared), TwoPlaces(p.Weight),
                                  p.DIM,      p.Service,   p.Letter,   p.CargoType};
    for (size_t f = 0; f < std::size(fields); ++f) {
      if (f) out += ';';
      out += QueryEscape(fields[f]);
    }
  }
  return out;
}

RatePackage BuildRatePackage(const shipping::Params& p, std::string uid) {
  // Only the first package is quoted. Without one, a default Package supplies the weight and the
  // dimensions, so the request is still formed.
  shipping::Package first;
  if (!p.Packages.empty()) first = p.Packages.front();
  RatePackage r;
  r.UID = std::move(uid);
  r.PUZip = p.ShipCode;
  r.DelZip = p.ToCode;
  r.Residential = p.Residential ? "true" : "false";
  r.COD = 0;
  r.SaturdayDel = p.SaturdayDelivery ? "true" : "false";
  r.Declared = p.MonetaryValue;
  r.Weight = first.Weight;
  r.DIM = std::to_string(first.Length) + "X" + std::to_string(first.Width) + "X" + std::to_string(first.Height);
  r.Service = p.Service;
  r.Letter = "0";
  r.CargoType = "0";
  return r;
}

std::string BuildRateURL(const shipping::Params& p, const RateRequest& request) {
  // urlEncode has already escaped the values; escaping its result again would encode the
  // separators and double the escapes.
  return ResourceURL(p.DebugMode, p.AccountNumber, "rates", p.Password) + "&packages=" + request.urlEncode();
}

std::string FormatDeliveryTime(std::string_view d) {
  // Length and digits are tested first because std::stoi throws on text without a number. Text
  // that is no date gives an empty string, so a bad delivery date does not cost the caller the
  // rate.
  if (d.size() != 8) return "";
  for (char c : d)
    if (!std::isdigit(static_cast<unsigned char>(c))) return "";
  int year = std::stoi(std::string(d.substr(0, 4)));
  int month = std::stoi(std::string(d.substr(4, 2)));
  int day = std::stoi(std::string(d.substr(6, 2)));
  // February is given 29 days here, and the leap year test below takes the last one back where
  // needed: 2000 passes through the division by 400, 1900 does not.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return "";
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return "";
  return std::string(d.substr(0, 4)) + "-" + std::string(d.substr(4, 2)) + "-" + std::string(d.substr(6, 2)) +
         "T00:00:00-00:00";
}

// An unknown code still gets a readable text; ParseRateResponse keeps the code itself in
// ServiceCode.
std::string ServiceName(std::string_view code) {
  if (code == "S") return "Sunrise";
  if (code == "G") return "Sunrise Gold";
  if (code == "H") return "Palletized Freight";
  if (code == "C") return "Ground";
  if (code == "DC") return "Same Day";
  return "Unknown service code";
}

// Walks Shipments, Shipment, Rates and Rate. One number that does not read fails the whole answer,
// unlike in ParseShipmentResponse, where it becomes a warning: nothing has been booked here, so
// nothing is lost by refusing the answer.
std::optional<shipping::Rates> ParseRateResponse(std::string_view body, std::string* error) {
  auto doc = ParseXML(body, error);
  if (!doc) return std::nullopt;
  shipping::Rates out;
  // Marks the list as filled before anything is added, so that an answer without rates can be told
  // from a list that was never set.
  out.Rates.MakePresent();
  // The carrier's reasons for giving no rate become entries, so that an
  // empty list never stands without one.
  auto add_error = [&out](const xml::Node& n) {
    std::string e = n.Text("Error");
    if (!e.empty()) out.Errors.push_back(CarrierError(e));
  };
  std::vector<std::string> unpriced;  // "Ground (C)"
  for (const xml::Node& shipments : doc->Root().Children("Shipments")) {
    add_error(shipments);
    for (const xml::Node& shipment : shipments.Children("Shipment")) {
      if (!CheckDIM(shipment, error)) return std::nullopt;
      add_error(shipment);
      for (const xml::Node& rates : shipment.Children("Rates")) {
        for (const xml::Node& rate : rates.Children("Rate")) {
          // An element that is there but does not read ends the parse here, before the lines below
          // dereference their results.
          if (!CheckNumbers(rate, {"BilledWeight", "TotalCharge", "ServiceCharge", "FuelCharge"}, {"TransitDays"}, {},
                            error))
            return std::nullopt;
          shipping::Rate r;
          std::string code = rate.Text("Service");
          r.Desc = ServiceName(code);
          // A service the carrier gives no price for is not quoted at 0.
          if (!rate.Child("TotalCharge")) {
            unpriced.push_back(r.Desc + " (" + code + ")");
            continue;
          }
          r.Rate = *Decimal(rate.Child("TotalCharge"));
          r.Currency = "USD";
          r.ServiceCode = code;
          r.EstDeliveryTime = FormatDeliveryTime(rate.Text("ExpectedDeliveryDate"));
          r.DeliveryDays = *xml::ReadTrimmedInteger(rate.Child("TransitDays"));
          r.BillingWeight = *Decimal(rate.Child("BilledWeight"));
          out.Rates.push_back(std::move(r));
        }
      }
    }
  }
  // All services without a price share one entry. It also counts as a reason, so the "holds no
  // rates" entry below is not added on top of it.
  if (!unpriced.empty())
    out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  // An answer without rates and without the carrier's reason (an HTML error
  // page, an empty rate answer) quotes nothing: say so.
  if (out.Rates.empty() && out.Errors.empty())
    out.Errors.push_back(CarrierError("the carrier's answer holds no rates (document element <" +
                                      doc->Root().Name() + ">)"));
  return out;
}

// ---- Pickups ----

xml::Element BuildPickupRequest(const shipping::Params& p, std::string_view today) {
  // Date is the day the caller passes in, and the two times are copied as they stand. DelZip comes
  // from the destination, while the other address fields describe the pickup place.
  xml::Element r("OnTracPickupRequest");
  r.Leaf("Date", today);
  r.Leaf("ReadyAt", p.ReadyTime);
  r.Leaf("CloseAt", p.CloseTime);
  r.Leaf("Name", p.PickupCompanyName);
  r.Leaf("Address", p.PickupAddr1);
  r.Leaf("City", p.PickupCity);
  r.Leaf("State", p.PickupState);
  r.Leaf("Zip", p.PickupCode);
  r.Leaf("DelZip", p.ToCode);
  r.Leaf("Instructions", "");
  r.Leaf("Phone", p.PickupPhone);
  r.Leaf("Contact", p.PickupContactName);
  return r;
}

std::optional<shipping::PickupCreateResponse> ParsePickupResponse(std::string_view body, std::string* error,
                                                                  int64_t status) {
  auto doc = ParseXML(body, error);
  if (!doc) return std::nullopt;
  xml::Node root = doc->Root();
  // The local name is compared, so a namespace prefix does not matter. Another document that
  // happens to be well-formed XML counts as a decoding failure.
  if (root.LocalName() != "OnTracPickupResponse") {
    if (error) *error = "expected element <OnTracPickupResponse> but have <" + root.Name() + ">";
    return std::nullopt;
  }
  shipping::PickupCreateResponse out;
  std::string err = root.Text("Error");
  if (!err.empty()) out.Errors.push_back(CarrierError(transport::RefusalFailure(err, status)));
  // Read even when the carrier gave an error: an answer with both a reason and a number passes
  // both on.
  out.PickupId = root.Text("Tracking");
  // Neither a pickup number nor the carrier's reason: nothing confirms the
  // pickup, and nothing says it was not booked.
  if (out.PickupId.empty() && err.empty())
    out.Errors.push_back(CarrierError(transport::MayHaveActed("the carrier's answer holds no pickup number")));
  return out;
}

// ---- Shipments ----

shipping::Params ShipmentDefaults(shipping::Params p, std::string_view today) {
  // Image type "1" is the PDF of LabelFormat, and service "S" is the Sunrise of ServiceName.
  if (p.ImageType.empty()) p.ImageType = "1";
  if (p.Service.empty()) p.Service = "S";
  p = TrackDefaults(std::move(p));
  if (p.ShipDate.empty()) p.ShipDate = std::string(today);
  return p;
}

shipping::Params TrackDefaults(shipping::Params p) {
  // The test settings apply in debug mode only. Elsewhere an empty account or password stays
  // empty, and MissingCredentials turns it into an error.
  if (!p.DebugMode) return p;
  if (p.AccountNumber.empty()) p.AccountNumber = shipping::env::Get(std::string(kTestAccountSetting));
  if (p.Password.empty()) p.Password = shipping::env::Get(std::string(kTestPasswordSetting));
  return p;
}

std::optional<shipping::Error> MissingCredentials(const shipping::Params& p) {
  // Both values are needed, as ResourceURL puts the account in the path and the password in the
  // query. A returned value is the error to show; nullopt means go on.
  if (!p.AccountNumber.empty() && !p.Password.empty()) return std::nullopt;
  return CarrierError(std::string(kCredentialsRequired));
}

// Writes one Shipment for each package. Addresses, service and declared value are repeated in
// each; only the weight and the dimensions differ. ParseShipmentResponse relies on this when it
// compares the shipments in the answer with the number of packages sent.
xml::Element BuildShipmentRequest(const shipping::Params& p) {
  xml::Element root("OnTracShipmentRequest");
  xml::Element& shipments = root.Child("Shipments");
  for (const shipping::Package& pkg : p.Packages) {
    xml::Element& s = shipments.Child("Shipment");
    s.Leaf("UID", "");
    xml::Element& shipper = s.Child("shipper");
    shipper.Leaf("Name", p.Shipper);
    shipper.Leaf("Addr1", p.ShipAddr1);
    shipper.Leaf("City", p.ShipCity);
    shipper.Leaf("State", p.ShipState);
    shipper.Leaf("Zip", p.ShipCode);
    shipper.Leaf("Contact", p.ShipContact);
    shipper.Leaf("Phone", p.ShipPhone);
    xml::Element& consignee = s.Child("consignee");
    consignee.Leaf("Name", p.ToCompany);
    consignee.Leaf("Addr1", p.ToAddr1);
    consignee.Leaf("Addr2", p.ToAddr2);
    consignee.Leaf("Addr3", p.ToAddr3);
    consignee.Leaf("City", p.ToCity);
    consignee.Leaf("State", p.ToState);
    consignee.Leaf("Zip", p.ToCode);
    consignee.Leaf("Contact", p.ToName);
    consignee.Leaf("Phone", p.ToPhone);
    s.Leaf("Service", p.Service);
    s.Leaf("SignatureRequired", false);
    s.Leaf("Residential", p.Residential);
    s.Leaf("SaturdayDel", p.SaturdayDelivery);
    s.Leaf("Declared", p.MonetaryValue);
    s.Leaf("COD", 0.0);
    s.Leaf("CODType", "NONE");
    s.Leaf("Weight", pkg.Weight);
    s.Leaf("BillTo", int64_t{0});
    s.Leaf("Instructions", "");
    s.Leaf("Reference", "");
    s.Leaf("Reference2", "");
    s.Leaf("Reference3", "");
    s.Leaf("Tracking", "");
    xml::Element& dim = s.Child("DIM");
    dim.Leaf("Length", pkg.Length);
    dim.Leaf("Width", pkg.Width);
    dim.Leaf("Height", pkg.Height);
    s.Leaf("LabelType", p.ImageType);
    s.Leaf("ShipEmail", "");
    s.Leaf("DelEmail", "");
    // ShipDate, like Service and ImageType, is written as it stands, so ShipmentDefaults has to
    // run first for its defaults to appear here.
    s.Leaf("ShipDate", p.ShipDate);
    s.Leaf("CargoType", "0");
    // Delivered, the delivery address, POD and Exp_Del_Date are answer
    // fields: empty in a request, so never written.
  }
  return root;
}

std::string LabelToBase64(std::string_view label) {
  // The base64 test has to come first: '+' is a base64 character, and query decoding commonly
  // reads it as a blank, which would spoil the label.
  if (helpers::IsBase64(label)) return std::string(label);
  // Text in query escaping is decoded before it is encoded. Where the decoding fails, the label is
  // encoded just as it came.
  if (auto decoded = QueryUnescape(label)) return helpers::EncodeBase64(*decoded);
  return helpers::EncodeBase64(label);
}

std::string LabelFormat(std::string_view image_type) {
  if (image_type == "1") return "application/pdf";
  if (image_type == "6") return "application/epl";
  if (image_type == "7") return "application/zpl";
  // Another image type gives no format; the label itself is still passed on.
  return "";
}

// Only a body that is not XML gives nullopt; later problems are reported in Errors beside the
// packages that could be read. The status goes into the carrier's last refusal text, and
// packages_sent shows which shipments the answer left out.
std::optional<shipping::Shipment> ParseShipmentResponse(std::string_view body, std::string_view image_type,
                                                        std::string* error, int64_t status,
                                                        size_t packages_sent) {
  auto doc = ParseXML(body, error);
  if (!doc) return std::nullopt;
  xml::Node root = doc->Root();
  // Gathered across all lists before the main loop, because the wording of its messages depends on
  // the total number.
  std::vector<xml::Node> shipments;
  for (const xml::Node& list : root.Children("Shipments"))
    for (const xml::Node& s : list.Children("Shipment")) shipments.push_back(s);
  shipping::Shipment out;
  std::string top = root.Text("Error");
  if (!top.empty()) out.Errors.push_back(CarrierError(top));
  // The carrier's own refusal texts: the last of them carries the answer's
  // status (see RefusalFailure).
  std::optional<size_t> last_refusal;
  // An index is kept rather than a reference, since Errors grows in the loop and may move its
  // entries. The top error was the first one added, hence 0.
  if (!top.empty()) last_refusal = 0;
  // The shipments are booked whatever else their answer holds: a field that
  // does not read is a Warning, never the loss of the others' labels.
  std::vector<shipping::Error> warnings;
  bool charges_read = true;
  // The larger count decides: one shipment returned for two packages sent still makes the messages
  // say which package they mean.
  const bool several = std::max(shipments.size(), packages_sent) > 1;
  for (size_t i = 0; i < shipments.size(); ++i) {
    const xml::Node& s = shipments[i];
    const std::string which = several ? " for package " + std::to_string(i + 1) : "";
    // These fields are not copied into the result; they are read only so that a bad one is
    // reported.
    for (std::string& why : UnreadableNumbers(s, {"BilledWeight", "FuelChrg", "ServiceChrg", "TariffChrg"},
                                              {"TransitDays"}))
      warnings.push_back(Warning(why + which));
    std::string err = s.Text("Error");
    if (!err.empty()) {
      last_refusal = out.Errors.size();
      out.Errors.push_back(CarrierError(err));
    }
    std::string tracking = s.Text("Tracking");
    // Set again in each round, so the shipment ends up with the number of the last one; Packages
    // holds the number of each.
    out.TrackingNumber = tracking;
    out.ShipmentId = tracking;
    // A package the carrier refused has no charge to give; every other one
    // must give its own, or the sum is not known.
    const bool refused = !err.empty() || (tracking.empty() && !top.empty());
    // Three cases follow. A missing charge is accepted for a refused package and makes the total
    // unknown for another one; a charge that reads is added; one that does not read makes the
    // total unknown, refused or not.
    const xml::Node charge_node = s.Child("TotalChrg");
    std::string why;
    if (!charge_node.exists()) {
      if (!refused) {
        charges_read = false;
        warnings.push_back(shipping::NoChargeEntry(several ? "package " + std::to_string(i + 1) : "the shipment",
                                                   "TotalChrg", "charges"));
      }
    } else if (auto charge = Decimal(charge_node, &why)) {
      out.Charges += *charge;
    } else {
      charges_read = false;
      warnings.push_back(Warning(why + which + "; charges are not known and shown as 0"));
    }
    shipping::ShipmentPackage pkg;
    pkg.TrackingNumber = tracking;
    pkg.Label = LabelToBase64(s.Text("Label"));
    if (!pkg.Label.empty()) pkg.LabelFormat = LabelFormat(image_type);
    // Where the carrier gives no reason, a package without its number or
    // its label is no finished package.
    if (err.empty() && top.empty()) {
      if (tracking.empty())
        out.Errors.push_back(
            CarrierError(transport::MayHaveActed("the carrier's answer holds no tracking number" + which)));
      else if (pkg.Label.empty())
        out.Errors.push_back(CarrierError(std::string(shipping::kSentNoLabel) + which));
    }
    // A refused package is listed too, which keeps Packages in step with the shipments in the
    // answer.
    out.Packages.push_back(std::move(pkg));
  }
  // Each package sent is booked as its own shipment: one the answer does
  // not hold is not confirmed, and its charge is not given.
  if (top.empty() && !shipments.empty())
    for (size_t i = shipments.size(); i < packages_sent; ++i) {
      // The index starts at the number of shipments returned: one shipment for three packages
      // names packages 2 and 3. An answer with no shipment at all skips this loop and gets a
      // single entry further down.
      out.Errors.push_back(CarrierError(
          transport::MayHaveActed("the carrier's answer holds no shipment for package " + std::to_string(i + 1))));
      warnings.push_back(shipping::NoChargeEntry("package " + std::to_string(i + 1), "TotalChrg", "charges"));
      charges_read = false;
    }
  // A partial sum could be taken for the full price. With 7.50 read for one package and no charge
  // for the second, the result is 0 with a warning, not 7.50.
  if (!charges_read) out.Charges = 0;
  // Waits until the loop is over, because only then is it known which refusal is the last. Entries
  // about missing numbers or labels do not move the index.
  if (last_refusal)
    out.Errors[*last_refusal].Description = transport::RefusalFailure(out.Errors[*last_refusal].Description, status);
  if (out.Packages.empty() && out.Errors.empty())
    out.Errors.push_back(CarrierError(transport::MayHaveActed("the carrier's answer holds no shipment (document element <" +
                                                              root.Name() + ">)")));
  // Added last, so that errors stand ahead of warnings in the answer.
  for (shipping::Error& w : warnings) out.Errors.push_back(std::move(w));
  return out;
}

// ---- Tracking ----

std::string BuildTrackURL(const shipping::Params& p) {
  return ResourceURL(p.DebugMode, p.AccountNumber, "shipments", p.Password) +
         "&requestType=track&sigFormat=PNG&tn=" + QueryEscape(p.TrackingNumber);
}

// Each word gets a capital first letter and small letters after it. In ASCII, letters, digits and
// the underscore make up words, and any other character ends one: "LOS ANGELES" becomes "Los
// Angeles", and "3RD" becomes "3rd" because the digit already started the word.
std::string TitleCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool start = true;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      bool word = std::isalnum(c) || c == '_';
      out += static_cast<char>(start && word ? std::toupper(c) : std::tolower(c));
      start = !word;
      continue;
    }
    // Latin-1 letters (U+00C0 to U+00FE, two bytes C3 xx) change case; other
    // characters beyond ASCII are kept as they are. Only white space outside
    // ASCII would separate words, and none of these is white space.
    if (c == 0xC3 && i + 1 < text.size()) {
      unsigned char n = static_cast<unsigned char>(text[i + 1]);
      // The second byte plus 0x40 is the code point, and the two cases lie 0x20 apart. 0x97 and
      // 0xB7 are the multiplication and division signs, which have no case. Within a word C3 89
      // (É) becomes C3 A9 (é).
      bool upper = n >= 0x80 && n <= 0x9E && n != 0x97;
      bool lower = n >= 0xA0 && n <= 0xBE && n != 0xB7;
      if (start && lower) n = static_cast<unsigned char>(n - 0x20);
      else if (!start && upper) n = static_cast<unsigned char>(n + 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(n);
      // The second byte has been written already, so the loop must not see it again.
      ++i;
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      out += text.substr(i, 2);  // no-break space separates words
      ++i;
      start = true;
      continue;
    } else {
      out += static_cast<char>(c);
    }
    // A character beyond ASCII counts as part of the word, so the letter after it stays small:
    // "MÜNCHEN" becomes "München".
    start = false;
  }
  return out;
}

// Works in two passes. The first checks the numbers and flags of each shipment, so that a bad one
// fails the answer before any result is built; the second fills the result. Destination and Weight
// exist once and end up with the last shipment that has events, while Packages and
// ReferenceNumbers collect from all of those.
std::optional<shipping::TrackResponse> ParseTrackResponse(std::string_view body, std::string* error) {
  auto doc = ParseXML(body, error);
  if (!doc) return std::nullopt;
  xml::Node root = doc->Root();
  std::vector<xml::Node> shipments;
  for (const xml::Node& list : root.Children("Shipments"))
    for (const xml::Node& s : list.Children("Shipment")) {
      if (!CheckNumbers(s, {"Declared", "COD", "Weight"}, {"BillTo"},
                        {"SignatureRequired", "Residential", "SaturdayDel", "Delivered"}, error) ||
          !CheckDIM(s, error))
        return std::nullopt;
      shipments.push_back(s);
    }
  shipping::TrackResponse out;
  std::string err = root.Text("Error");
  if (!err.empty()) out.Errors.push_back(CarrierError(err));
  for (const xml::Node& s : shipments) {
    xml::Node events = s.Child("Events");
    // A shipment without an Events element is passed over whole: it adds no package and changes
    // none of the shared fields.
    if (!events) continue;
    shipping::TrackingPackage pkg;
    pkg.TrackingNumber = s.Text("Tracking");
    std::string delivered_time;
    for (const xml::Node& e : events.Children("Event")) {
      shipping::Activity a;
      // The raw text is kept because the test for "DELIVERED" below needs it as sent; TitleCase
      // would have made it "Delivered". With several such events the last one gives the time.
      std::string description = e.Text("Description");
      a.Description = TitleCase(description);
      a.Location.City = TitleCase(e.Text("City"));
      a.Location.State = e.Text("State");
      a.Location.PostalCode = e.Text("Zip");
      a.Location.Country = "US";
      a.Location.Code = Trim(e.Text("Facility"));
      a.Time = e.Text("EventTime");
      a.StatusCode = e.Text("Status");
      if (description == "DELIVERED") delivered_time = a.Time;
      pkg.Activity.push_back(std::move(a));
    }
    out.Packages.push_back(std::move(pkg));
    out.PickupDate = s.Text("ShipDate");
    // Cleared first, so that no part of an earlier shipment's address remains.
    out.Destination = {};
    out.Destination.Addr1 = s.Text("Addr1");
    out.Destination.City = s.Text("City");
    out.Destination.State = s.Text("State");
    out.Destination.PostalCode = s.Text("Zip");
    out.Destination.Country = "US";
    out.Service.Code = Trim(s.Text("Service"));
    out.Weight.Amount = *Decimal(s.Child("Weight"));
    out.Weight.Unit = "LBS";
    out.EstimatedDelivery = s.Text("Exp_Del_Date");
    for (const char* ref : {"Reference", "Reference2", "Reference3"}) {
      std::string v = s.Text(ref);
      if (!v.empty()) out.ReferenceNumbers.push_back({"", v});
    }
    // The flag decides, not the events: a shipment marked delivered without a "DELIVERED" event
    // gets an empty date and time.
    if (*xml::ReadBool(s.Child("Delivered"))) {
      out.DeliveryDetail.Code = "Delivered";
      out.DeliveryDetail.LocationDesc = s.Text("POD");
      out.DeliveryDetail.Date = delivered_time;
      out.DeliveredTime = delivered_time;
    }
  }
  return out;
}

// ---- Exchange ----

CallResult Call(std::string_view method, const std::string& url, const std::string& body) {
  transport::HttpRequest http;
  http.Method = std::string(method);
  http.URL = url;
  // With another method the body argument is not used at all, so the recorded transaction, which
  // takes http.Body, shows none either.
  if (method == "POST") {
    http.Headers = {{"Content-Type", "text/xml; charset=utf-8"}};
    http.Body = body;
  }
  // A POST must not be repeated, as a second one could book another shipment or pickup.
  http.Replayable = method == "GET";  // rates and tracking
  http.CarriesCredentials = true;     // "pw" in the address
  transport::HttpResponse answer = transport::Exchange(http);
  CallResult out;
  out.Error = answer.Error;
  // Passed on beside Error, so that the caller can tell a request that never left from one the
  // carrier may have acted on.
  out.RequestSent = answer.RequestSent;
  out.Status = answer.StatusCode;
  out.Body = answer.Body;
  // The password is masked in the recorded address only; the exchange above needed the real one.
  out.Transaction = transport::MakeTransaction(transport::MaskQueryValue(url, "pw"), http.Body, answer);
  // Replaces what MakeTransaction may have set: callers find the status in out.Status, and the
  // duration is taken from the answer's header time.
  out.Transaction.StatusCode = 0;
  out.Transaction.Duration = answer.HeadersDuration.count();
  return out;
}

}  // namespace zv::ontrac
