// Address validation (XAV v1.0): street-level validation with classification.
#include "ups/carrier.h"

namespace zv::ups {

std::optional<XAVResponse> XAVResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "XAVResponse", kXAVNS, error)) return std::nullopt;
  XAVResponse r;
  // Only the element's presence counts; its text is not looked at.
  r.ValidAddressIndicator = root.Child("ValidAddressIndicator").exists();
  r.ClassificationCode = root.Text("AddressClassification/Code");
  for (const xml::Node& c : root.Children("Candidate")) {
    XAVCandidate cand;
    xml::Node akf = c.Child("AddressKeyFormat");
    // Kept as a flag so that MapXAVResponse can tell a candidate with no address from one whose
    // fields are blank.
    cand.HasAddressKeyFormat = akf.exists();
    for (const xml::Node& l : akf.Children("AddressLine")) cand.AddressLines.push_back(l.Text());
    cand.PoliticalDivision2 = akf.Text("PoliticalDivision2");
    cand.PoliticalDivision1 = akf.Text("PoliticalDivision1");
    cand.PostcodePrimaryLow = akf.Text("PostcodePrimaryLow");
    cand.PostcodeExtendedLow = akf.Text("PostcodeExtendedLow");
    cand.CountryCode = akf.Text("CountryCode");
    r.Candidates.push_back(std::move(cand));
  }
  return r;
}

xml::Element BuildXAVRequest(const shipping::Params& p, std::string_view customer_context) {
  xml::Element req("XAVRequest", Namespace(kXAVNS));
  xml::Element& request = CommonRequest(req);
  request.Child("TransactionReference").Opt("CustomerContext", customer_context);
  request.Leaf("RequestOption", "3");
  xml::Element& akf = req.Child("AddressKeyFormat");
  akf.Opt("ConsigneeName", p.ToCompany).Opt("AttentionName", p.ToName);
  // The lines go out in the order 1, 2, 3, as repeated elements of one name, so their position is
  // all that tells them apart.
  for (const std::string* line : {&p.ToAddr1, &p.ToAddr2, &p.ToAddr3}) akf.Opt("AddressLine", *line);
  akf.Opt("PoliticalDivision1", p.ToState)
      .Opt("PoliticalDivision2", p.ToCity)
      .Opt("PostcodePrimaryLow", p.ToCode)
      .Opt("CountryCode", p.ToCountry);
  return req;
}

// The name comes from the request, since the decoded candidates carry none. Each usable candidate
// is added to Suggestions and also overwrites the top-level address: with candidates A and B,
// Suggestions holds both and the top-level fields end up with B's.
shipping::AddressValidation MapXAVResponse(const shipping::Params& p, const XAVResponse& answer) {
  shipping::AddressValidation out;
  out.Name = p.ToName;
  out.Match = answer.ValidAddressIndicator;
  out.Residential = answer.ClassificationCode == "2";
  for (const XAVCandidate& c : answer.Candidates) {
    // Skipping candidates without a line is what makes reading AddressLines[0] below valid.
    if (!c.HasAddressKeyFormat || c.AddressLines.empty()) continue;
    shipping::Address s;
    s.Name = p.ToName;
    s.Addr1 = c.AddressLines[0];
    // A second line is optional, and lines from the third on are not carried over.
    s.Addr2 = c.AddressLines.size() > 1 ? c.AddressLines[1] : std::string();
    s.City = c.PoliticalDivision2;
    s.State = c.PoliticalDivision1;
    s.ZipCode = c.PostcodePrimaryLow;
    s.ZipCodeAddon = c.PostcodeExtendedLow;
    s.Country = c.CountryCode;
    // These copies must come before the push_back below, which moves the strings out of s.
    out.Addr1 = s.Addr1;
    out.Addr2 = s.Addr2;
    out.City = s.City;
    out.State = s.State;
    out.ZipCode = s.ZipCode;
    out.ZipCodeAddon = s.ZipCodeAddon;
    out.Country = s.Country;
    out.Suggestions.push_back(std::move(s));
  }
  return out;
}

shipping::OpResult Carrier::ValidateAddress() {
  const shipping::Params p = request_.Params;
  auto call = CallService<XAVResponse>(kXAVService, p, BuildXAVRequest(p, NewCustomerContext()));
  // On a failed call the record holds only the error entry, so Match and the address keep their
  // initial values.
  shipping::AddressValidation record;
  if (!call.Ex.ok())
    record.Errors.push_back(ErrorEntry(*call.Ex.Error));
  else
    // An empty answer reads as one without indicator, classification or candidates.
    record = MapXAVResponse(p, call.Reply.value_or(XAVResponse{}));
  return Answer(call.Ex, std::move(record));
}

}  // namespace zv::ups
