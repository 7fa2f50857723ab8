// SOAP client: writing the envelope, decoding an answer, and one whole
// exchange against the loopback mock carrier (HTTPS, new connection per call).
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "helpers/log.h"
#include "soap/client.h"
#include "tests/mock/mock_carrier.h"

namespace {

using namespace zv;

const std::string kRateNS = "http://www.ups.com/XMLSchema/XOLTWS/Rate/v1.1";
const std::string kCommonNS = "http://www.ups.com/XMLSchema/XOLTWS/Common/v1.0";

xml::Element RateRequest() {
  xml::Element req("RateRequest", kRateNS);
  req.Child("Request", kCommonNS).Leaf("RequestOption", "Shop");
  xml::Element& shipment = req.Child("Shipment");
  for (const char* role : {"Shipper", "ShipTo", "ShipFrom"}) {
    xml::Element& party = shipment.Child(role);
    party.Opt("Name", "Zolverastone & Sons");
    xml::Element& addr = party.Child("Address");
    addr.Leaf("AddressLine", "100 Main Street").Opt("City", "Springfield").Opt("StateProvinceCode", "IL");
    addr.Opt("PostalCode", "62701").Opt("CountryCode", "US");
  }
  for (int i = 0; i < 4; ++i) {
    xml::Element& pkg = shipment.Child("Package");
    pkg.Child("PackagingType").Leaf("Code", "02");
    xml::Element& w = pkg.Child("PackageWeight");
    w.Child("UnitOfMeasurement").Leaf("Code", "LBS");
    w.Opt("Weight", 2.5 + i);
  }
  return req;
}

// A rate answer with `shipments` rated shipments (12: about 4 KB; 106: about
// 34 KB, the size of a large shop answer).
std::string RateAnswer(int shipments = 12) {
  std::string rated;
  for (int i = 0; i < shipments; ++i) {
    rated += "<rate:RatedShipment><rate:Service><rate:Code>0" + std::to_string(i) +
             "</rate:Code></rate:Service><rate:TotalCharges><rate:CurrencyCode>USD</rate:CurrencyCode>"
             "<rate:MonetaryValue>" + std::to_string(10 + i) + ".25</rate:MonetaryValue></rate:TotalCharges>"
             "<rate:GuaranteedDelivery><rate:BusinessDaysInTransit>2</rate:BusinessDaysInTransit>"
             "</rate:GuaranteedDelivery></rate:RatedShipment>";
  }
  return "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Header/>"
         "<soapenv:Body><rate:RateResponse xmlns:rate=\"" + kRateNS + "\"><common:Response xmlns:common=\"" +
         kCommonNS + "\"><common:ResponseStatus><common:Code>1</common:Code></common:ResponseStatus>"
         "</common:Response>" + rated + "</rate:RateResponse></soapenv:Body></soapenv:Envelope>";
}

std::optional<std::string> DecodeRates(const xml::Node& content, double* sum) {
  if (auto e = soap::ExpectElement(content, "RateResponse", kRateNS)) return e;
  for (const xml::Node& r : content.Children("RatedShipment")) {
    std::string why;
    auto v = xml::ReadDecimal(r.Path("TotalCharges/MonetaryValue"), &why);
    if (!v) return why;
    *sum += *v;
  }
  return std::nullopt;
}

soap::SOAPClient Client(const std::string& url) {
  soap::SOAPClient c(url, soap::kUPSRating);
  c.soapHeader = {"user", "password", "licence"};
  return c;
}

void BM_BuildEnvelope(benchmark::State& state) {
  soap::SOAPClient c = Client("https://127.0.0.1/webservices/Rate");
  for (auto _ : state) {
    std::string content = RateRequest().Compact();
    std::string sent = c.BuildEnvelope(content, false);
    std::string recorded = c.BuildEnvelope(content, true);
    benchmark::DoNotOptimize(sent);
    benchmark::DoNotOptimize(recorded);
  }
}
BENCHMARK(BM_BuildEnvelope);

void BM_DecodeAnswer(benchmark::State& state) {
  zv::log::Discard();
  soap::SOAPClient c = Client("https://127.0.0.1/webservices/Rate");
  transport::HttpResponse resp;
  resp.StatusCode = 200;
  resp.Body = RateAnswer(static_cast<int>(state.range(0)));
  state.SetBytesProcessed(0);
  for (auto _ : state) {
    double sum = 0;
    auto err = c.DecodeAnswer(resp, [&](const xml::Node& n) { return DecodeRates(n, &sum); });
    if (err) state.SkipWithError(err->Message.c_str());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * resp.Body.size()));
}
BENCHMARK(BM_DecodeAnswer)->Arg(12)->Arg(106);

// The floor for BM_DecodeAnswer: pugixml alone parsing the same bytes.
void BM_PugixmlParse(benchmark::State& state) {
  const std::string body = RateAnswer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    auto r = doc.load_buffer(body.data(), body.size());
    if (!r) state.SkipWithError(r.description());
    benchmark::DoNotOptimize(doc.first_child().internal_object());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_PugixmlParse)->Arg(12)->Arg(106);

void BM_CallThroughMock(benchmark::State& state) {
  zv::log::Discard();
  mock::MockCarrier mock;
  auto scope = mock::PointCarrier(mock, "ups");
  mock::Answer answer;
  answer.Status = 200;
  answer.Headers = {{"Content-Type", "text/xml"}};
  answer.Body = RateAnswer();
  mock.SetDefaultAnswer(answer);
  const std::string url = mock.URL("/webservices/Rate");
  for (auto _ : state) {
    soap::SOAPClient c = Client(url);
    double sum = 0;
    auto err = c.Call("http://onlinetools.ups.com/webservices/RateBinding/v1.1", RateRequest(),
                      [&](const xml::Node& n) { return DecodeRates(n, &sum); });
    if (err) {
      state.SkipWithError(err->Message.c_str());
      break;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CallThroughMock)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
