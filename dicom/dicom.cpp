/*
 * Turns shipping parameters into Dicom JSON requests, posts them, and turns the answers back into
 * shipping records. Both operations take the same path: a Build function fills a plain request
 * struct, Encode writes it as text, OperationURL and Post make the exchange, and a Parse function
 * reads the body. The functions share no mutable state, so the calling operation keeps the order
 * and decides what a failed step means. Trouble in an answer becomes entries in the record's
 * Errors, while encoding and transport failures are reported apart, through an empty optional or
 * CallResult::Error.
 */
#include "dicom/dicom.h"

#include <rapidjson/document.h>

#include <cctype>

#include "helpers/helpers.h"
#include "json/reader.h"
#include "json/writer.h"
#include "transport/http.h"

namespace zv::dicom {

// The table is a function-local static: it is built on the first call, and later calls return the
// same object.
const json::Fields<RateSurcharge>& RateSurcharge::JsonFields() {
  static const json::Fields<RateSurcharge> f = {
      ZV_FIELD(RateSurcharge, Amount, "amount"),
      ZV_FIELD(RateSurcharge, Name, "name"),
      ZV_FIELD(RateSurcharge, Type, "type"),
  };
  return f;
}

const json::Fields<RateItem>& RateItem::JsonFields() {
  static const json::Fields<RateItem> f = {
      ZV_FIELD(RateItem, AccountType, "accountType"), ZV_FIELD(RateItem, BasicCharge, "basicCharge"),
      ZV_FIELD(RateItem, CubicWeight, "cubicWeight"), ZV_FIELD(RateItem, FuelCharge, "fuelCharge"),
      ZV_FIELD(RateItem, OtherCharge, "otherCharge"), ZV_FIELD(RateItem, RateType, "rateType"),
      ZV_FIELD(RateItem, Subtotal, "subtotal"),       ZV_FIELD(RateItem, Surcharges, "surcharges"),
      ZV_FIELD(RateItem, Total, "total"),             ZV_FIELD(RateItem, WeightCharge, "weightCharge"),
  };
  return f;
}

// Decoding starts from this table; its "rates" list leads to RateItem's table, and that one's
// "surcharges" to RateSurcharge's.
const json::Fields<RateResponse>& RateResponse::JsonFields() {
  static const json::Fields<RateResponse> f = {
      ZV_FIELD(RateResponse, Delay, "delay"),
      ZV_FIELD(RateResponse, Rates, "rates"),
      ZV_FIELD(RateResponse, TerminalLimit, "terminalLimit"),
  };
  return f;
}

namespace {

constexpr std::string_view kDefaultHost = "https://api.dicom.com";

// Writes one object per parcel, and [] when there are none. Type and quantity are written even
// when empty or 0.
void WriteParcels(json::Writer& w, const std::vector<Parcel>& parcels) {
  w.BeginArray();
  for (const Parcel& p : parcels) {
    w.BeginObject();
    // The comma makes key and value one statement, so the if skips both. With a semicolon between
    // them a zero depth would still write its value, without a key.
    if (p.Depth != 0) w.Key("depth"), w.Int(p.Depth);
    if (p.Length != 0) w.Key("length"), w.Int(p.Length);
    w.Key("parcelType"), w.String(p.ParcelType);
    w.Key("quantity"), w.Int(p.Quantity);
    if (p.Weight != 0) w.Key("weight"), w.Double(p.Weight);
    if (p.Width != 0) w.Key("width"), w.Int(p.Width);
    w.EndObject();
  }
  w.EndArray();
}

// Writes the keys in a fixed order. The flag concerns languageCompany only: when true, an empty
// language drops the key instead of writing "". Parties from MakeParty carry "EN", so for them the
// key appears either way.
void WriteParty(json::Writer& w, const Party& p, bool omit_empty_language) {
  w.BeginObject();
  w.Key("streetNumber"), w.String(p.StreetNumber);
  w.Key("streetType"), w.String(p.StreetType);
  w.Key("streetName"), w.String(p.StreetName);
  w.Key("city"), w.String(p.City);
  w.Key("provinceCode"), w.String(p.ProvinceCode);
  w.Key("postalCode"), w.String(p.PostalCode);
  w.Key("countryCode"), w.String(p.CountryCode);
  w.Key("type"), w.Int(p.Type);
  w.Key("customerNickName"), w.String(p.CustomerNickName);
  w.Key("lastModified"), w.String(p.LastModified);
  w.Key("contacts");
  // No list and an empty list differ on the wire: nullopt gives null, an empty vector gives [].
  if (!p.Contacts) {
    w.Null();
  } else {
    w.BeginArray();
    for (const Contact& c : *p.Contacts) {
      w.BeginObject();
      w.Key("email"), w.String(c.Email);
      w.Key("department"), w.String(c.Department);
      w.Key("firstName"), w.String(c.FirstName);
      w.Key("lastName"), w.String(c.LastName);
      w.Key("telephone"), w.String(c.Telephone);
      w.Key("extension"), w.String(c.Extension);
      w.EndObject();
    }
    w.EndArray();
  }
  w.Key("customerName"), w.String(p.CustomerName);
  if (!(omit_empty_language && p.LanguageCompany.empty())) w.Key("languageCompany"), w.String(p.LanguageCompany);
  w.EndObject();
}

// The writing functions check nothing as they go; the writer's state is asked once, here, so a
// failed text is never returned in part. The reason is copied out only if the caller passed a
// place for it.
std::optional<std::string> Finish(json::Writer& w, std::string* why) {
  if (!w.ok()) {
    if (why) *why = *w.error();
    return std::nullopt;
  }
  return w.take();
}

// Fills a party from one address. The street type, type, last-modified date and contacts keep
// their defaults, so they are written as "", 0, "" and null unless the caller sets them.
Party MakeParty(std::string_view street, std::string city, std::string province, std::string postal,
                std::string country, std::string name) {
  Party p;
  auto [number, rest] = SplitStreet(street);
  p.StreetNumber = std::move(number);
  p.StreetName = std::move(rest);
  p.City = std::move(city);
  p.ProvinceCode = std::move(province);
  p.PostalCode = std::move(postal);
  p.CountryCode = std::move(country);
  // The nickname must be copied first, because the next line moves name away.
  p.CustomerNickName = name;
  p.CustomerName = std::move(name);
  p.LanguageCompany = "EN";
  return p;
}

}  // namespace

// Trims the line, then splits it at the first blank or tab if it starts with a digit. " 10-12
// King Rd " gives ("10-12", "King Rd"), "12" gives ("12", ""), and "Main St 5" gives ("", "Main St
// 5").
std::pair<std::string, std::string> SplitStreet(std::string_view line) {
  // The casts to unsigned char below matter: isspace and isdigit are undefined for negative
  // values, which bytes outside ASCII can have where char is signed.
  size_t b = 0, e = line.size();
  while (b < e && std::isspace(static_cast<unsigned char>(line[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
  line = line.substr(b, e - b);
  if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) return {"", std::string(line)};
  size_t cut = line.find_first_of(" \t");
  if (cut == std::string_view::npos) return {std::string(line), ""};
  std::string_view rest = line.substr(cut);
  while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
  return {std::string(line.substr(0, cut)), std::string(rest)};
}

// Makes one parcel of quantity 1 per package, carrying its weight but no dimensions; these stay 0,
// so WriteParcels leaves them out. No packages means an empty parcel list, not a failure.
RateRequest BuildRateRequest(const shipping::Params& in) {
  // Works on a copy, since the next lines put defaults into it. Only "LBS" is translated, to "L";
  // other weight units pass through unchanged.
  shipping::Params p = in;
  if (p.PackagingType.empty()) p.PackagingType = "BX";
  if (p.WeightUnit == "LBS") p.WeightUnit = "L";
  RateRequest r;
  r.BillingAccount = p.AccountNumber;
  r.DeliveryType = "GRD";
  r.PaymentType = 1;
  // The request's own postal codes are rated, not fixed sample codes.
  r.PostalCodeDelivery = p.ToCode;
  r.PostalCodePickup = p.ShipCode;
  r.Uom = p.LengthUnit;
  r.Uow = p.WeightUnit;
  for (const shipping::Package& pkg : p.Packages) {
    Parcel parcel;
    parcel.ParcelType = p.PackagingType;
    parcel.Quantity = 1;
    parcel.Weight = pkg.Weight;
    r.Parcels.push_back(parcel);
  }
  return r;
}

std::optional<ShipmentRequest> BuildShipmentRequest(const shipping::Params& p) {
  // This check must stay ahead of Packages.front() below, which is undefined on an empty vector.
  if (p.Packages.empty()) return std::nullopt;
  ShipmentRequest r;
  r.DeliveryType = "GRD";
  r.Reference = p.ReferenceValue;
  r.BillingAccount = p.AccountNumber;
  // A text here, whereas the rate request sends the number 1; the two Encode overloads write
  // different JSON types.
  r.PaymentType = "1";
  r.Sender = MakeParty(p.ShipAddr1, p.ShipCity, p.ShipState, p.ShipCode, p.ShipCountry, p.Shipper);
  r.Consignee = MakeParty(p.ToAddr1, p.ToCity, p.ToState, p.ToCode, p.ToCountry, p.ToName);
  Contact c;
  c.Email = p.ToEmail;
  c.FirstName = p.ToName;
  c.LastName = p.ToName;
  c.Telephone = p.ToPhone;
  // Only the consignee gets a contact; the sender's list stays unset and is written as null.
  r.Consignee.Contacts = std::vector<Contact>{c};
  r.Uow = "L";
  const shipping::Package& first = p.Packages.front();
  Parcel parcel;
  // The package's height goes out under the key "depth".
  parcel.Depth = first.Height;
  parcel.Length = first.Length;
  parcel.ParcelType = "BX";
  parcel.Quantity = 1;
  parcel.Weight = first.Weight;
  parcel.Width = first.Width;
  r.Parcels.push_back(parcel);
  return r;
}

// The member order is simply the order of these calls, so moving a line changes the text sent.
std::optional<std::string> Encode(const RateRequest& r, std::string* why) {
  json::Writer w("");
  w.BeginObject();
  w.Key("billingAccount"), w.String(r.BillingAccount);
  w.Key("deliveryType"), w.String(r.DeliveryType);
  w.Key("parcels"), WriteParcels(w, r.Parcels);
  w.Key("paymentType"), w.Int(r.PaymentType);
  w.Key("postalCodeDelivery"), w.String(r.PostalCodeDelivery);
  w.Key("postalCodePickup"), w.String(r.PostalCodePickup);
  w.Key("surcharges"), w.Null();
  w.Key("uom"), w.String(r.Uom);
  w.Key("uow"), w.String(r.Uow);
  w.EndObject();
  return Finish(w, why);
}

std::optional<std::string> Encode(const ShipmentRequest& r, std::string* why) {
  json::Writer w("");
  w.BeginObject();
  w.Key("deliveryType"), w.String(r.DeliveryType);
  w.Key("reference"), w.String(r.Reference);
  w.Key("billingAccount"), w.String(r.BillingAccount);
  w.Key("preferences"), w.Null();
  w.Key("note"), w.String("");
  w.Key("paymentType"), w.String(r.PaymentType);
  // The flags differ on purpose: an empty sender language is written as "", an empty consignee
  // language is left out.
  w.Key("sender"), WriteParty(w, r.Sender, false);
  w.Key("consignee"), WriteParty(w, r.Consignee, true);
  w.Key("uow"), w.String(r.Uow);
  w.Key("surcharges"), w.Null();
  w.Key("parcels"), WriteParcels(w, r.Parcels);
  w.EndObject();
  return Finish(w, why);
}

// Reads the body alone; the HTTP status is not known here.
shipping::Rates ParseRateResponse(std::string_view body) {
  shipping::Rates out;
  RateResponse answer;
  // Decode returns an error when it fails, so a true condition is the failure branch.
  if (json::Decode(body, answer)) {
    out.Errors.push_back({"", std::string(kInvalidJSON), "Error"});
    return out;
  }
  // A rate the carrier gives no price for is not quoted at 0. Rates carry no
  // service name: they are named by their place in the answer.
  std::vector<std::string> unpriced;
  for (size_t i = 0; i < answer.Rates.size(); ++i) {
    const RateItem& item = answer.Rates[i];
    // Tests presence, not value: a total of 0 is still quoted. With three rates of which the
    // second, of type "X", has no total, two are quoted and "rate 2 (X)" is reported.
    if (!item.Total) {
      std::string name = "rate " + std::to_string(i + 1);
      if (!item.RateType.empty()) name += " (" + item.RateType + ")";
      unpriced.push_back(std::move(name));
      continue;
    }
    shipping::Rate r;
    r.Rate = *item.Total;
    out.Rates.push_back(std::move(r));
  }
  if (!unpriced.empty()) out.Errors.push_back(shipping::UnpricedServicesEntry(unpriced));
  // An empty or foreign answer ({}, null) quotes nothing: say so.
  if (out.Rates.empty() && out.Errors.empty())
    out.Errors.push_back({"", "the carrier's answer holds no rates", "Error"});
  return out;
}

namespace {

// The non-empty string "message" of a JSON object answer, or empty.
std::string MessageOf(const rapidjson::Value& d) {
  // RapidJSON's FindMember requires an object, and callers may pass null, so the type is checked
  // first.
  if (!d.IsObject()) return {};
  auto m = d.FindMember("message");
  if (m == d.MemberEnd() || !m->value.IsString()) return {};
  return std::string(m->value.GetString(), m->value.GetStringLength());
}

// One text field of the shipment answer: a string as it is, a whole number
// (an id or tracking number) as its digits when `digits`; null leaves it
// unset. Anything else is not read: the reason, and the field stays unset.
std::optional<std::string> ReadText(const rapidjson::Value& v, bool digits, std::string& text) {
  if (v.IsNull()) return std::nullopt;
  if (v.IsString()) {
    text.assign(v.GetString(), v.GetStringLength());
    return std::nullopt;
  }
  // Signed is tried before unsigned so that both ranges fit: 9223372036854775808 fails IsInt64 and
  // is caught by IsUint64 below. A number written as 12.0 is a double to RapidJSON and passes
  // neither.
  if (digits && v.IsInt64()) {
    text = std::to_string(v.GetInt64());
    return std::nullopt;
  }
  if (digits && v.IsUint64()) {
    text = std::to_string(v.GetUint64());
    return std::nullopt;
  }
  if (v.IsBool()) return "true/false";
  if (v.IsObject()) return "an object";
  if (v.IsArray()) return "a list";
  return digits ? "a number that is not a 64-bit whole number" : "a number";
}

}  // namespace

// Collects the three known fields first, then decides: an id or a tracking number makes a
// shipment, whatever the status; otherwise the rest of the function words the failure. Warnings
// gathered while reading stay in the result in both cases.
shipping::Shipment ParseShipmentResponse(std::string_view body, int64_t status) {
  shipping::Shipment out;
  rapidjson::Document d;
  // null is an answer that says nothing; any other value but an object is
  // not a shipment answer at all.
  const bool decoded = !json::Parse(body, d) && (d.IsObject() || d.IsNull());
  // Each field is read on its own, its key without regard to letter case:
  // one that does not read is named in a Warning and the rest is kept.
  struct Field {
    std::string_view key;  // lower case
    std::string_view name;
    bool digits;
    std::string text;
    bool unreadable = false;
  } fields[] = {{"id", "id", true, {}}, {"trackingnumber", "trackingNumber", true, {}}, {"label", "label", false, {}}};
  if (decoded && d.IsObject()) {
    for (auto m = d.MemberBegin(); m != d.MemberEnd(); ++m) {
      // The lowered key is compared with Field::key, which is why those are spelled in lower case:
      // "TrackingNumber" becomes "trackingnumber" and matches.
      const std::string key = helpers::ToLower(std::string_view(m->name.GetString(), m->name.GetStringLength()));
      for (Field& f : fields) {
        if (key != f.key) continue;
        // Keys can repeat. A later readable value replaces the text, and a later null leaves it
        // alone, but an unreadable one clears it and the mark stays set for good.
        if (auto why = ReadText(m->value, f.digits, f.text)) {
          f.unreadable = true;
          f.text.clear();
          out.Errors.push_back({"", "cannot read " + std::string(f.name) + " (" + *why + "); left out", "Warning"});
        }
      }
    }
  }
  // These references rely on the order of the entries in the array above.
  const Field& id = fields[0];
  const Field& tracking = fields[1];
  const Field& label = fields[2];
  // A label alone does not count as a shipment. With id 42 and no tracking number both fields
  // become "42"; with id 42 and an object as tracking number, TrackingNumber stays empty.
  if (!id.text.empty() || !tracking.text.empty()) {
    out.ShipmentId = id.text;
    // Without a tracking number the shipment is tracked by its id; a
    // tracking number that did not read is not replaced by the id.
    out.TrackingNumber = tracking.text.empty() && !tracking.unreadable ? id.text : tracking.text;
    shipping::ShipmentPackage pkg;
    pkg.TrackingNumber = out.TrackingNumber;
    if (!label.text.empty()) {
      // A label that fails this test costs only the label: the error entry is added and the
      // shipment is still returned.
      if (helpers::IsBase64(label.text)) {
        pkg.Label = label.text;
        pkg.LabelFormat = helpers::GetMimeType(label.text);
      } else {
        out.Errors.push_back({"", "The label the carrier sent is not Base64; it was left out.", "Error"});
      }
    }
    // The package is added with or without a label, so a returned shipment has exactly one.
    out.Packages.push_back(std::move(pkg));
    return out;
  }
  // No shipment. The carrier's own words, or a 4xx status, refuse it
  // plainly; a 5xx status says nothing of the booking whatever text comes
  // with it, and neither does an answer that says nothing at all.
  std::string refusal = decoded ? MessageOf(d) : std::string();
  // The carrier's message wins over the status. Without one, 404 gives "HTTP 404", while 503
  // leaves the refusal empty and falls through to the last entry.
  if (refusal.empty() && status >= 400 && status < 500) refusal = "HTTP " + std::to_string(status);
  if (!refusal.empty()) {
    out.Errors.push_back({"", transport::RefusalFailure(refusal, status), "Error"});
    return out;
  }
  // Reached without a message and outside 4xx: an answer of {} with status 200 gives the first
  // text, a body that does not parse gives the second.
  out.Errors.push_back(
      {"", transport::MayHaveActed(decoded ? "Carrier did not confirm the shipment" : kNotJSON), "Error"});
  return out;
}
// Joins host, base path and operation path. The path must come without a leading slash, because
// the base paths end in one.
std::string OperationURL(bool debug_mode, std::string_view path) {
  // debug_mode is not passed on here; it picks only the base path below. Trailing slashes are
  // stripped so that a host ending in "/" does not give "//".
  std::string url = transport::EndpointURL("dicom", false, kDefaultHost);
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += debug_mode ? "/sandbox/ws/external/" : "/v0.8/ws/external/";
  url += path;
  return url;
}

// Returns a filled result even when the exchange fails, with the transaction included; callers
// must test ok() before reading Body as an answer.
CallResult Post(const std::string& url, const std::string& body, const shipping::Params& p) {
  CallResult out;
  // Basic authentication: the exchange refuses anything but https.
  transport::HttpRequest http;
  http.Method = "POST";
  http.URL = url;
  http.Headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  http.Body = body;
  http.Auth = transport::BasicAuth{p.Username, p.Password};
  transport::HttpResponse answer = transport::Exchange(http);
  out.Error = answer.Error;
  out.RequestSent = answer.RequestSent;
  out.StatusCode = answer.StatusCode;
  out.Body = answer.Body;
  out.Transaction = transport::MakeTransaction(url, body, answer);
  // Both lines must follow MakeTransaction, whose values they replace. The record carries status
  // 0; the real status travels in out.StatusCode, which SubmitShipment hands to
  // ParseShipmentResponse.
  out.Transaction.StatusCode = 0;
  out.Transaction.Duration = answer.HeadersDuration.count();
  return out;
}

}  // namespace zv::dicom
