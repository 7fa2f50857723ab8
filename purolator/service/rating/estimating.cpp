/*
 * Translates between the estimating service's typed messages and their XML, and makes its calls. A
 * contract method passes its request to CallPort, which sends the request's ToXML() under the
 * operation's SOAP action and has the reply decoded into a new answer. Decoding goes through a
 * Reader that carries on past bad numbers but remembers the first one, so a single unreadable
 * field fails the whole answer instead of passing as 0. Full and quick estimates share the same
 * writers and reader.
 */
#include "purolator/service/rating/estimating.h"

namespace zv::purolator {

// The action is the service namespace, a slash and the operation, so "GetFullEstimate" gives
// kServiceNS followed by "/GetFullEstimate".
std::string SOAPAction(std::string_view operation) {
  return std::string(kServiceNS) + "/" + std::string(operation);
}

namespace {

// An absent number writes no element at all, not an empty one.
void WritePhone(xml::Element& parent, const char* name, const std::optional<PhoneNumber>& phone) {
  if (!phone) return;
  xml::Element& e = parent.Child(name);
  e.Opt("CountryCode", phone->CountryCode)
      .Opt("AreaCode", phone->AreaCode)
      .Opt("Phone", phone->Phone)
      .Opt("Extension", phone->Extension);
}

void WriteAddress(xml::Element& parent, const Address& a) {
  xml::Element& e = parent.Child("Address");
  e.Opt("Name", a.Name)
      .Opt("Company", a.Company)
      .Opt("Department", a.Department)
      .Opt("StreetNumber", a.StreetNumber)
      .Opt("StreetSuffix", a.StreetSuffix)
      .Opt("StreetName", a.StreetName)
      .Opt("StreetType", a.StreetType)
      .Opt("StreetDirection", a.StreetDirection)
      .Opt("Suite", a.Suite)
      .Opt("Floor", a.Floor)
      .Opt("StreetAddress2", a.StreetAddress2)
      .Opt("StreetAddress3", a.StreetAddress3)
      .Opt("City", a.City)
      .Opt("Province", a.Province)
      .Opt("Country", a.Country)
      .Opt("PostalCode", a.PostalCode);
  // Both numbers are nested inside the Address element, not placed beside it.
  WritePhone(e, "PhoneNumber", a.PhoneNumber);
  WritePhone(e, "FaxNumber", a.FaxNumber);
}

// Serves sender and receiver alike; the element name alone tells them apart. An absent party
// writes nothing.
void WriteParty(xml::Element& parent, const char* name, const std::optional<SenderInformation>& party) {
  if (!party) return;
  xml::Element& e = parent.Child(name);
  WriteAddress(e, party->Address);
  e.Opt("TaxNumber", party->TaxNumber);
}

void WriteTotalWeight(xml::Element& parent, const TotalWeight& w) {
  parent.Child("TotalWeight").Opt("Value", w.Value).Opt("WeightUnit", w.WeightUnit);
}

// ---- reading ----

struct Reader {
  // The first failure met, or empty while all is well. Later failures do not replace it, so the
  // message names the field where reading first went wrong.
  std::string error;

  // A value that does not read gives 0 and sets error. That 0 has no meaning by itself, so the
  // caller must check Result() before using anything that was read.
  double Decimal(const xml::Node& n) {
    std::string why;
    auto v = xml::ReadDecimal(n, &why);
    if (!v) {
      if (error.empty()) error = "cannot read <" + n.LocalName() + ">: " + why;
      return 0;
    }
    return *v;
  }
  int32_t Int32(const xml::Node& n) {
    std::string why;
    auto v = xml::ReadInteger(n, &why);
    // The integer is read wider than 32 bits and checked before the cast, which would otherwise
    // change the value silently. 3000000000 is above 2147483647, so it is refused; why is empty
    // then, and the message says "out of range".
    if (!v || *v < INT32_MIN || *v > INT32_MAX) {
      if (error.empty()) error = "cannot read <" + n.LocalName() + ">: " + (why.empty() ? "out of range" : why);
      return 0;
    }
    return static_cast<int32_t>(*v);
  }

  // Only texts are read here, so this step never sets error. Errors the carrier reports are data
  // for the caller, not a decoding failure.
  ResponseInformation Info(const xml::Node& n) {
    ResponseInformation info;
    for (const xml::Node& e : n.Path("Errors").Children("Error"))
      info.Errors.push_back({e.Text("Code"), e.Text("Description"), e.Text("AdditionalInformation")});
    for (const xml::Node& m : n.Path("InformationalMessages").Children("InformationalMessage"))
      info.InformationalMessages.push_back({m.Text("Code"), m.Text("Message")});
    return info;
  }

  // Used for outbound and return estimates alike. Each estimate is added even after a bad number,
  // because the failure is reported once, at the end, through Result().
  std::vector<ShipmentEstimate> Estimates(const xml::Node& list) {
    std::vector<ShipmentEstimate> out;
    for (const xml::Node& n : list.Children("ShipmentEstimate")) {
      ShipmentEstimate s;
      s.ServiceID = n.Text("ServiceID");
      s.ShipmentDate = n.Text("ShipmentDate");
      s.ExpectedDeliveryDate = n.Text("ExpectedDeliveryDate");
      s.EstimatedTransitDays = Int32(n.Child("EstimatedTransitDays"));
      // The flag keeps a price the carrier left out apart from a real price of 0, which the number
      // alone cannot show. MapFullEstimate relies on it to decide what to report.
      s.BasePriceGiven = n.Child("BasePrice").exists();
      s.BasePrice = Decimal(n.Child("BasePrice"));
      // Values inside braces are evaluated left to right, so their order must follow the fields of
      // the charge: amount, type, description, then whether an amount was given.
      for (const xml::Node& c : n.Path("Surcharges").Children("Surcharge"))
        s.Surcharges.push_back(
            {Decimal(c.Child("Amount")), c.Text("Type"), c.Text("Description"), c.Child("Amount").exists()});
      for (const xml::Node& c : n.Path("Taxes").Children("Tax"))
        s.Taxes.push_back({Decimal(c.Child("Amount")), c.Text("Type"), c.Text("Description"), c.Child("Amount").exists()});
      for (const xml::Node& c : n.Path("OptionPrices").Children("OptionPrice"))
        s.OptionPrices.push_back(
            {Decimal(c.Child("Amount")), c.Text("ID"), c.Text("Description"), c.Child("Amount").exists()});
      s.TotalPriceGiven = n.Child("TotalPrice").exists();
      s.TotalPrice = Decimal(n.Child("TotalPrice"));
      out.push_back(std::move(s));
    }
    return out;
  }

  // Empty means success, the same convention Decode returns to its caller.
  std::optional<std::string> Result() const {
    if (error.empty()) return std::nullopt;
    return error;
  }
};

}  // namespace

xml::Element GetFullEstimateRequestContainer::ToXML() const {
  xml::Element root("GetFullEstimateRequest", std::string(kDatatypesNS));
  xml::Element& s = root.Child("Shipment");
  WriteParty(s, "SenderInformation", Shipment.SenderInformation);
  WriteParty(s, "ReceiverInformation", Shipment.ReceiverInformation);
  s.Opt("ShipmentDate", Shipment.ShipmentDate);
  // The package is optional as a whole: without it no PackageInformation element is written, while
  // payment and pickup are written in every case.
  if (const auto& pkg = Shipment.PackageInformation) {
    xml::Element& p = s.Child("PackageInformation");
    p.Opt("ServiceID", pkg->ServiceID).Opt("Description", pkg->Description);
    WriteTotalWeight(p, pkg->TotalWeight);
    p.Opt("TotalPieces", pkg->TotalPieces);
  }
  const PaymentInformation& pay = Shipment.PaymentInformation;
  s.Child("PaymentInformation")
      .Opt("PaymentType", pay.PaymentType)
      .Opt("RegisteredAccountNumber", pay.RegisteredAccountNumber)
      .Opt("BillingAccountNumber", pay.BillingAccountNumber);
  s.Child("PickupInformation").Opt("PickupType", Shipment.PickupInformation.PickupType);
  root.Opt("ShowAlternativeServicesIndicator", ShowAlternativeServicesIndicator);
  return root;
}

xml::Element GetQuickEstimateRequestContainer::ToXML() const {
  xml::Element root("GetQuickEstimateRequestContainer", std::string(kDatatypesNS));
  root.Opt("BillingAccountNumber", BillingAccountNumber).Opt("SenderPostalCode", SenderPostalCode);
  root.Child("ReceiverAddress")
      .Opt("City", ReceiverAddress.City)
      .Opt("Province", ReceiverAddress.Province)
      .Opt("Country", ReceiverAddress.Country)
      .Opt("PostalCode", ReceiverAddress.PostalCode);
  // The quick estimate carries no Shipment element: postal code, receiver address, package type
  // and weight sit directly under the root.
  root.Opt("PackageType", PackageType);
  WriteTotalWeight(root, TotalWeight);
  return root;
}

std::optional<std::string> GetFullEstimateResponseContainer::Decode(const xml::Node& root) {
  // Set before any field is read, so it says that content arrived, not that it was read without
  // error.
  Decoded = true;
  // One Reader covers both lists, so a bad number among the return estimates fails the answer as
  // surely as one among the outbound ones.
  Reader r;
  ResponseInformation = r.Info(root.Child("ResponseInformation"));
  ShipmentEstimates = r.Estimates(root.Child("ShipmentEstimates"));
  ReturnShipmentEstimates = r.Estimates(root.Child("ReturnShipmentEstimates"));
  return r.Result();
}

// Works like the full answer but has no return estimates to read.
std::optional<std::string> GetQuickEstimateResponseContainer::Decode(const xml::Node& root) {
  Decoded = true;
  Reader r;
  ResponseInformation = r.Info(root.Child("ResponseInformation"));
  ShipmentEstimates = r.Estimates(root.Child("ShipmentEstimates"));
  return r.Result();
}

namespace {

// Makes one call and gives back either an answer or an error, never both. Answer needs a Decode
// taking the content node, and Request a ToXML; both are checked when the template is
// instantiated. The client pointer is used without a null test, so it must point to a living
// client for the whole call.
template <class Answer, class Request>
std::pair<std::optional<Answer>, std::optional<soap::CallError>> CallPort(soap::SOAPClient* client,
                                                                          std::string_view operation,
                                                                          const Request& request) {
  Answer answer;
  auto err = client->Call(SOAPAction(operation), request.ToXML(),
                          [&](const xml::Node& content) { return answer.Decode(content); });
  if (err) return {std::nullopt, std::move(err)};
  // Decoded is not consulted: if the callback never ran, the answer comes back with its default
  // fields. MapFullEstimate turns such an answer into its "holds no estimate" entry.
  return {std::move(answer), std::nullopt};
}

}  // namespace

std::pair<std::optional<GetQuickEstimateResponseContainer>, std::optional<soap::CallError>>
EstimatingServiceContract::GetQuickEstimate(const GetQuickEstimateRequestContainer& request) {
  return CallPort<GetQuickEstimateResponseContainer>(Client, "GetQuickEstimate", request);
}

std::pair<std::optional<GetFullEstimateResponseContainer>, std::optional<soap::CallError>>
EstimatingServiceContract::GetFullEstimate(const GetFullEstimateRequestContainer& request) {
  return CallPort<GetFullEstimateResponseContainer>(Client, "GetFullEstimate", request);
}

}  // namespace zv::purolator
