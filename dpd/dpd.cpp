// What the DPD UK operations share: hosts, the client identification, the
// documents sent and the few values read back from the answers.
#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "dpd/carrier.h"
#include "helpers/helpers.h"
#include "json/reader.h"
#include "json/writer.h"
#include "transport/http.h"
#include "transport/mask.h"

namespace zv::dpd {

std::string APIURL(std::string_view path) {
  return transport::EndpointURL("dpd", false, std::string(kAPIURL) + std::string(path));
}

std::string TrackingURL(bool debug_mode) {
  // One tracking host for both paths: the test-host setting is not consulted.
  return transport::EndpointURL(kTrackingSetting, false,
                                std::string(kTrackingURL) +
                                    std::string(debug_mode ? kTrackingTestPath : kTrackingLivePath));
}

std::string GeoClient(const shipping::Params& p) { return p.Username + "/" + p.Password; }

std::string SessionFrom(std::string_view login_answer) {
  rapidjson::Document d;
  if (json::Parse(login_answer, d) || !d.IsObject()) return {};
  auto data = d.FindMember("data");
  if (data == d.MemberEnd() || !data->value.IsObject()) return {};
  auto s = data->value.FindMember("geoSession");
  if (s == data->value.MemberEnd() || !s->value.IsString()) return {};
  return std::string(s->value.GetString(), s->value.GetStringLength());
}

std::string MaskSession(std::string_view text) {
  // Replaces the string value of every "geoSession" key in place, leaving the
  // rest of the answer byte for byte. A key is a quoted name that is not
  // itself inside a string: the scan tracks strings as it goes.
  constexpr std::string_view kKey = "geoSession";
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  auto string_end = [&](size_t open) {  // index of the closing quote, or npos
    for (size_t j = open + 1; j < text.size(); ++j) {
      if (text[j] == '\\') ++j;
      else if (text[j] == '"') return j;
    }
    return std::string_view::npos;
  };
  while (i < text.size()) {
    if (text[i] != '"') {
      out.push_back(text[i++]);
      continue;
    }
    size_t close = string_end(i);
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    // The name as the reader sees it, escapes decoded: a key spelt with
    // escapes is the same key.
    std::string_view token = text.substr(i, close - i + 1);
    const std::string name = json::DecodeString(token).value_or(std::string());
    out.append(token);
    i = close + 1;
    if (name != kKey) continue;
    size_t j = i;
    while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j >= text.size() || text[j] != ':') continue;  // a string value, not a key
    ++j;
    while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j >= text.size() || text[j] != '"') continue;  // not a string value
    size_t vclose = string_end(j);
    out.append(text.substr(i, j - i + 1));
    if (vclose == std::string_view::npos) {
      // Cut off inside the value: none of what follows is kept.
      out.append(transport::kMask);
      break;
    }
    if (vclose > j + 1) out.append(transport::kMask);
    out.push_back('"');
    i = vclose + 1;
  }
  return out;
}

namespace {

// "data" > "shipmentId" of a parsed shipment answer, 0 when absent.
int64_t ShipmentIdOf(const rapidjson::Document& d) {
  if (!d.IsObject()) return 0;
  auto data = d.FindMember("data");
  if (data == d.MemberEnd() || !data->value.IsObject()) return 0;
  auto id = data->value.FindMember("shipmentId");
  if (id == data->value.MemberEnd() || !id->value.IsInt64()) return 0;
  return id->value.GetInt64();
}

}  // namespace

int64_t ShipmentIdFrom(std::string_view shipment_answer) {
  rapidjson::Document d;
  if (json::Parse(shipment_answer, d)) return 0;
  return ShipmentIdOf(d);
}

std::optional<shipping::Shipment> ShipmentFrom(std::string_view shipment_answer) {
  rapidjson::Document d;
  if (json::Parse(shipment_answer, d) || !d.IsObject()) return std::nullopt;
  auto data = d.FindMember("data");
  if (data == d.MemberEnd() || !data->value.IsObject()) return std::nullopt;
  shipping::Shipment shipment;
  // Fields that do not read are named in a Warning; what did read is kept,
  // so a booking is never lost to one of them.
  auto warn = [&](std::string field) { shipment.Errors.push_back({"", "cannot read " + field, "Warning"}); };
  const int64_t id = ShipmentIdOf(d);
  if (id > 0) shipment.ShipmentId = std::to_string(id);
  else if (data->value.HasMember("shipmentId") && !data->value["shipmentId"].IsNull())
    warn("shipmentId");
  auto details = data->value.FindMember("consignmentDetail");
  if (details != data->value.MemberEnd() && details->value.IsArray()) {
    size_t c = 0;
    for (const auto& consignment : details->value.GetArray()) {
      const std::string where = "consignmentDetail[" + std::to_string(c++) + "]";
      if (!consignment.IsObject()) {
        warn(where);
        continue;
      }
      auto number = consignment.FindMember("consignmentNumber");
      if (number != consignment.MemberEnd() && number->value.IsString()) {
        if (shipment.TrackingNumber.empty()) shipment.TrackingNumber = number->value.GetString();
      } else if (number != consignment.MemberEnd() && !number->value.IsNull()) {
        warn(where + ".consignmentNumber");
      }
      auto parcels = consignment.FindMember("parcelNumbers");
      if (parcels == consignment.MemberEnd() || parcels->value.IsNull()) continue;
      if (!parcels->value.IsArray()) {
        warn(where + ".parcelNumbers");
        continue;
      }
      size_t n = 0;
      for (const auto& parcel : parcels->value.GetArray()) {
        const size_t at = n++;
        if (!parcel.IsString()) {
          warn(where + ".parcelNumbers[" + std::to_string(at) + "]");
          continue;
        }
        shipping::ShipmentPackage pkg;
        pkg.TrackingNumber = parcel.GetString();
        shipment.Packages.push_back(std::move(pkg));
      }
    }
  } else if (details != data->value.MemberEnd() && !details->value.IsNull()) {
    warn("consignmentDetail");
  }
  // Neither an id nor a consignment or parcel number: no booking to keep.
  if (shipment.ShipmentId.empty() && shipment.TrackingNumber.empty() && shipment.Packages.empty())
    return std::nullopt;
  return shipment;
}

namespace {

// The texts of a parsed answer's "error" value, joined by "; ".
std::string ErrorTextOf(const rapidjson::Value& error) {
  std::string out;
  auto add = [&](const rapidjson::Value& v) {
    std::string text;
    if (v.IsString()) {
      text = v.GetString();
    } else if (v.IsObject()) {
      for (const char* key : {"errorMessage", "errorCode"}) {
        auto m = v.FindMember(key);
        if (m != v.MemberEnd() && m->value.IsString() && m->value.GetStringLength() > 0) {
          text = m->value.GetString();
          break;
        }
      }
    }
    if (text.empty()) return;
    if (!out.empty()) out += "; ";
    out += text;
  };
  if (error.IsArray()) {
    for (const auto& e : error.GetArray()) add(e);
  } else {
    add(error);
  }
  return out;
}

}  // namespace

std::string ErrorTextFrom(std::string_view answer) {
  rapidjson::Document d;
  if (json::Parse(answer, d) || !d.IsObject()) return {};
  auto error = d.FindMember("error");
  if (error == d.MemberEnd()) return {};
  return ErrorTextOf(error->value);
}

std::string LabelRefusalFrom(std::string_view label_answer) {
  // A label (HTML, an image) is not read as JSON: only a body that opens
  // an object after blanks can be an error document.
  size_t first = 0;
  while (first < label_answer.size() && std::isspace(static_cast<unsigned char>(label_answer[first]))) ++first;
  if (first == label_answer.size() || label_answer[first] != '{') return {};
  rapidjson::Document d;
  if (json::Parse(label_answer, d) || !d.IsObject()) return {};
  auto error = d.FindMember("error");
  if (error == d.MemberEnd() || error->value.IsNull()) return {};
  std::string why = ErrorTextOf(error->value);
  return why.empty() ? "the carrier answered with an error and no message" : why;
}

std::optional<int64_t> TotalWeight(const shipping::Params& p) {
  // Rounded up to whole pounds, which must still fit a 64-bit count.
  auto fits = [](double w) { return helpers::FitsWholeCount(w) && helpers::FitsWholeCount(std::ceil(w)); };
  double weight = 0;
  for (const auto& pkg : p.Packages) {
    if (!fits(pkg.Weight)) return std::nullopt;
    weight += pkg.Weight;
  }
  if (p.Packages.empty()) weight = p.Weight;
  if (!fits(weight)) return std::nullopt;
  return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(weight)));
}

std::string BareMediaType(std::string_view content_type) {
  std::string_view type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.remove_suffix(1);
  while (!type.empty() && std::isspace(static_cast<unsigned char>(type.front()))) type.remove_prefix(1);
  return std::string(type);
}

namespace {

void Address(json::Writer& w, const std::string& organisation, const std::string& country, const std::string& postcode,
             const std::string& street, const std::string& locality, const std::string& town,
             const std::string& county) {
  w.Key("address");
  w.BeginObject();
  w.Key("organisation"), w.String(organisation);
  w.Key("countryCode"), w.String(country.empty() ? "GB" : country);
  w.Key("postcode"), w.String(postcode);
  w.Key("street"), w.String(street);
  w.Key("locality"), w.String(locality);
  w.Key("town"), w.String(town);
  w.Key("county"), w.String(county);
  w.EndObject();
}

void Contact(json::Writer& w, const std::string& name, const std::string& phone) {
  w.Key("contactDetails");
  w.BeginObject();
  w.Key("contactName"), w.String(name);
  w.Key("telephone"), w.String(phone);
  w.EndObject();
}

}  // namespace

std::string BuildShipment(const shipping::Params& p) {
  const int64_t total_weight = TotalWeight(p).value_or(1);
  const int64_t parcels = std::max<int64_t>(1, static_cast<int64_t>(p.Packages.size()));
  std::string date = p.ShipDate.empty() ? helpers::ZonedTime::Now().Date() : p.ShipDate;
  if (date.size() == 10) date += "T09:00:00";

  json::Writer w("");
  w.BeginObject();
  w.Key("job_id"), w.Null();
  w.Key("collectionOnDelivery"), w.Bool(false);
  w.Key("invoice"), w.Null();
  w.Key("collectionDate"), w.String(date);
  w.Key("consolidate"), w.Bool(false);
  w.Key("consignment");
  w.BeginArray();
  w.BeginObject();
  w.Key("consignmentNumber"), w.Null();
  w.Key("consignmentRef"), w.Null();
  w.Key("parcels"), w.BeginArray(), w.EndArray();
  w.Key("collectionDetails");
  w.BeginObject();
  Contact(w, p.ShipName, p.ShipPhone);
  Address(w, p.Shipper, p.ShipCountry, p.ShipCode, p.ShipAddr1, p.ShipAddr2, p.ShipCity, p.ShipState);
  w.EndObject();
  w.Key("deliveryDetails");
  w.BeginObject();
  Contact(w, p.ToName, p.ToPhone);
  Address(w, p.ToCompany, p.ToCountry, p.ToCode, p.ToAddr1, p.ToAddr2, p.ToCity, p.ToState);
  w.Key("notificationDetails");
  w.BeginObject();
  w.Key("email"), w.String(p.ToEmail);
  w.Key("mobile"), w.String(p.ToPhone);
  w.EndObject();
  w.EndObject();
  w.Key("networkCode"), w.String(p.Service.empty() ? "1^12" : p.Service);
  w.Key("numberOfParcels"), w.Int(parcels);
  w.Key("totalWeight"), w.Int(total_weight);
  w.Key("shippingRef1"), w.String(p.ReferenceValue);
  w.Key("shippingRef2"), w.String(p.ReferenceValue2);
  w.Key("shippingRef3"), w.String("");
  w.Key("customsValue"), w.Null();
  w.Key("deliveryInstructions"), w.String("");
  w.Key("parcelDescription"), w.String(p.ShipmentDescription);
  w.Key("liabilityValue"), w.Null();
  w.Key("liability"), w.Bool(false);
  w.EndObject();
  w.EndArray();
  w.EndObject();
  return w.take();
}

xml::Element BuildTrackingRequest(const shipping::Params& p) {
  xml::Element req("Trackingrequest");
  req.Leaf("user", p.Username);
  req.Leaf("password", p.Password);
  req.Child("trackingnumbers").Leaf("trackingnumber", p.TrackingNumber);
  return req;
}

std::string TrackingRequestText(const shipping::Params& p) { return BuildTrackingRequest(p).Indented("  ", "    "); }

}  // namespace zv::dpd
