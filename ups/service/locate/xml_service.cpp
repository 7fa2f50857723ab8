/*
 * Sends one XML request and reports what came back. Post joins the access prefix and the request
 * through BuildRequestText, hands the text to the transport and fills an Outcome; the two helpers
 * below it judge the HTTP status and word a message for an answer that could not be parsed.
 */
#include "ups/service/locate/xml_service.h"

#include <chrono>

#include "transport/http.h"
#include "ups/ups.h"

namespace zv::ups::xmlservice {

std::string BuildRequestText(std::string_view access_xml, const xml::Element& request) {
  std::string text;
  // The 512 is only an allowance for the request; a longer one makes the string grow.
  text.reserve(2 * kXMLDeclarationLine.size() + access_xml.size() + 512);
  text += kXMLDeclarationLine;
  text += access_xml;
  text += kXMLDeclarationLine;
  text += request.Compact();
  return text;
}

Outcome Post(std::string_view path, const shipping::Params& params, const xml::Element& request, Replay replay) {
  const std::string url = EndpointURL(path, params.DebugMode);
  const std::string text = BuildRequestText(BuildAccessXML(params), request);

  transport::HttpRequest http;
  http.Method = "POST";
  http.URL = url;
  http.Headers = {{"Content-Type", std::string(kContentType)}};
  http.Body = text;
  http.Proxy = transport::ProxyMode::kEnvironment;
  http.Replayable = replay == Replay::kAllowed;
  http.CarriesCredentials = true;

  transport::HttpResponse resp = transport::Exchange(http);

  Outcome out;
  // Leaving here keeps HTTPStatus at 0, which IsSuccessStatus accepts, so Error has to be tested
  // before the status.
  if (!resp.ok()) {
    out.Error = resp.Error;
    return out;
  }
  out.HTTPStatus = resp.StatusCode;
  out.Body = resp.Body;
  // The body was sent unmasked; only this recorded copy goes through MaskAccessXML.
  out.Transaction.Request = MaskAccessXML(text);
  out.Transaction.Response = resp.Body;
  out.Transaction.StatusCode = 0;
  out.Transaction.URL = url;
  out.Transaction.Duration = resp.HeadersDuration.count();
  return out;
}

bool IsSuccessStatus(int64_t status) { return status == 0 || (status >= 200 && status <= 299); }

std::string UnreadableAnswer(std::string_view service, const Outcome& outcome, std::string_view why) {
  std::string text = "cannot read the " + std::string(service) + " answer";
  if (!IsSuccessStatus(outcome.HTTPStatus))
    text += " (HTTP " + std::to_string(outcome.HTTPStatus) + ")";
  if (!why.empty()) text += ": " + std::string(why);
  return text;
}

}  // namespace zv::ups::xmlservice
