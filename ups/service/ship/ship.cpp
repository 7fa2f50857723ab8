/*
 * Builds the ShipmentRequest element from shipment parameters and turns the carrier's answer into
 * a Shipment record. PrepareShipment has to run first, because its result feeds both
 * BuildShipmentRequest and MapShipmentResponse and carries the PDF switch from one to the other.
 * Decode stands between them and reads the answer into plain fields, with flags that tell a charge
 * of 0 from no charge at all. Once the root is accepted, trouble in the answer becomes entries in
 * the record's error list instead of a failure, so that a booking is not lost.
 */
#include "ups/service/ship/ship.h"

#include "helpers/helpers.h"
#include "helpers/label.h"
#include "transport/http.h"
#include "ups/carrier.h"
#include "ups/service/ship/forms.h"
#include "ups/ups.h"

namespace zv::ups::ship {

// The parameters are taken by value, so the caller's copy stays as it was. Each default fills an
// empty field and leaves a given one alone.
Prepared PrepareShipment(shipping::Params p) {
  Prepared out;
  if (p.ShipTaxID.empty()) p.ShipTaxID = p.TaxID;
  if (p.ShipContact.empty()) p.ShipContact = p.ShipName;
  // Tests the contact again after the line above: the placeholder is used when both ShipContact
  // and ShipName are empty.
  if (p.ShipContact.empty()) p.ShipContact = "John Doe";
  if (p.ToName.empty()) p.ToName = p.ToCompany;
  if (p.FromCompany.empty()) p.FromCompany = p.FromName;
  if (p.FromCountry.empty()) p.FromCountry = "US";
  // Has to come before the "pdf" test, so that a PDF wish given through LabelPrintMethodCode is
  // caught too: an empty ImageType with "PDF" there ends as "GIF" with the switch on.
  if (p.ImageType.empty()) p.ImageType = p.LabelPrintMethodCode;
  if (helpers::ToLower(p.ImageType) == "pdf") {
    p.ImageType = "GIF";
    out.PDF = true;
  }
  out.Params = std::move(p);
  return out;
}

bool IsDomestic(const shipping::Params& p) { return p.ShipCountry == p.ToCountry; }

// Narrower than IsDomestic: CA to CA is domestic but false here, and US to PR fails both tests.
// BuildPackage uses the two separately, this one for references and IsDomestic for signatures.
bool IsUSShipment(const shipping::Params& p) {
  return (p.ShipCountry == "US" && p.ToCountry == "US") || (p.ShipCountry == "PR" && p.ToCountry == "PR");
}

namespace {

void AddressLines(xml::Element& address, std::string_view line1, std::string_view line2) {
  address.Opt("AddressLine", line1).Opt("AddressLine", line2);
}

void Reference(xml::Element& parent, std::string_view code, std::string_view value) {
  parent.Child("ReferenceNumber").Opt("Code", code).Opt("Value", value);
}

// One Package element. Signature types and references that cannot travel on
// the package move to the shipment (written into `p`).
xml::Element BuildPackage(const shipping::Package& pkg, shipping::Params& p, bool domestic, bool us) {
  // `p` is the working copy owned by BuildShipmentRequest, not the caller's parameters. What is
  // written into it here replaces the shipment's own value, and with several packages the last one
  // that holds a value decides.
  xml::Element e("Package");
  e.Leaf("Description", pkg.Description.empty() ? std::string_view("My Package") : std::string_view(pkg.Description));
  e.Child("Packaging").Leaf("Code", p.PackagingType.empty() ? std::string_view("02") : std::string_view(p.PackagingType));
  const std::string_view length_unit = p.LengthUnit.empty() ? std::string_view("IN") : std::string_view(p.LengthUnit);
  const std::string_view weight_unit = p.WeightUnit.empty() ? std::string_view("LBS") : std::string_view(p.WeightUnit);
  // One side of 0 drops the whole block: 10 x 8 x 0 gives a package without Dimensions, while its
  // weight is still written below.
  if (pkg.Length != 0 && pkg.Width != 0 && pkg.Height != 0) {
    xml::Element& dims = e.Child("Dimensions");
    dims.Child("UnitOfMeasurement").Leaf("Code", length_unit);
    dims.Leaf("Length", pkg.Length);
    dims.Leaf("Width", pkg.Width);
    dims.Leaf("Height", pkg.Height);
  }
  xml::Element& weight = e.Child("PackageWeight");
  weight.Child("UnitOfMeasurement").Leaf("Code", weight_unit);
  weight.Opt("Weight", pkg.Weight);

  if (!pkg.ReferenceValue.empty()) {
    // A US shipment keeps the reference on the package, and the second one is looked at when the
    // first has a value. Otherwise code and value go to `p`, from where BuildShipmentRequest
    // writes them at shipment level.
    if (us) {
      Reference(e, pkg.ReferenceCode, pkg.ReferenceValue);
      if (!pkg.ReferenceValue2.empty()) Reference(e, pkg.ReferenceCode2, pkg.ReferenceValue2);
    } else {
      p.ReferenceCode = pkg.ReferenceCode;
      p.ReferenceValue = pkg.ReferenceValue;
    }
  }

  xml::Element& options = e.Child("PackageServiceOptions");
  if (!pkg.SignatureType.empty()) {
    // DE to DE shows how the two tests split: the signature stays on the package because the
    // countries match, while the reference moves to the shipment because it is not a US shipment.
    if (domestic)
      options.Child("DeliveryConfirmation").Opt("DCISType", DCISTypeCode(pkg.SignatureType));
    else
      p.SignatureType = pkg.SignatureType;
  }
  if (pkg.InsuredValue > 0) {
    options.Child("DeclaredValue").Opt("CurrencyCode", pkg.InsuredCurrency).Opt("MonetaryValue", pkg.InsuredValue);
  }
  if (pkg.CodAmount != 0) {
    xml::Element& cod = options.Child("COD");
    cod.Opt("CODFundsCode", pkg.CodFundType);
    // The COD amount is in the shipment's currency, unlike the declared value above, which brings
    // its own currency from the package.
    cod.Child("CODAmount").Opt("CurrencyCode", p.Currency).Opt("MonetaryValue", pkg.CodAmount);
  }
  if (!pkg.FreightClass.empty()) e.Child("Commodity").Leaf("FreightClass", pkg.FreightClass);
  return e;
}

}  // namespace

xml::Element BuildShipmentRequest(const Prepared& shipment, std::string_view customer_context) {
  shipping::Params p = shipment.Params;  // the package step may change references and signature
  const bool domestic = IsDomestic(p);
  const bool us = IsUSShipment(p);

  // The packages are built first although they are appended last, because BuildPackage may change
  // the references and signature type that the shipment part reads below. The loop runs over the
  // untouched source list, so those changes cannot affect the packages being read.
  std::vector<xml::Element> packages;
  packages.reserve(p.Packages.size());
  for (const shipping::Package& pkg : shipment.Params.Packages) packages.push_back(BuildPackage(pkg, p, domestic, us));

  xml::Element req("ShipmentRequest", Namespace(kShipNS));
  xml::Element& request = req.Child("Request", Namespace(kCommonNS));
  request.Child("TransactionReference").Leaf("CustomerContext", customer_context);
  request.Leaf("RequestOption", "nonvalidate");

  xml::Element& s = req.Child("Shipment");
  s.Opt("Description", p.ShipmentDescription);
  if (!p.ReturnCode.empty()) s.Child("ReturnService").Leaf("Code", p.ReturnCode);
  if (p.DocumentsOnly) s.Leaf("DocumentsOnlyIndicator", "true");

  xml::Element& shipper = s.Child("Shipper");
  shipper.Opt("Name", p.Shipper).Opt("AttentionName", p.ShipContact).Opt("TaxIdentificationNumber", p.ShipTaxID);
  shipper.Child("Phone").Opt("Number", p.ShipPhone);
  shipper.Opt("ShipperNumber", p.AccountNumber).Opt("EMailAddress", p.ShipEmail);
  xml::Element& shipper_address = shipper.Child("Address");
  AddressLines(shipper_address, p.ShipAddr1, p.ShipAddr2);
  shipper_address.Opt("City", p.ShipCity)
      .Opt("StateProvinceCode", p.ShipState)
      .Opt("PostalCode", p.ShipCode)
      .Opt("CountryCode", p.ShipCountry);

  xml::Element& to = s.Child("ShipTo");
  to.Opt("Name", p.ToName).Opt("AttentionName", p.ToAttentionName);
  // The test keeps out a Phone element without a number; the shipper's Phone above is written
  // without such a test.
  if (!p.ToPhone.empty()) to.Child("Phone").Leaf("Number", p.ToPhone);
  to.Opt("EMailAddress", p.ToEmail);
  xml::Element& to_address = to.Child("Address");
  AddressLines(to_address, p.ToAddr1, p.ToAddr2);
  to_address.Opt("City", p.ToCity)
      .Opt("StateProvinceCode", p.ToState)
      .Opt("PostalCode", p.ToCode)
      .Opt("CountryCode", p.ToCountry);
  if (p.Residential) to_address.Leaf("ResidentialAddressIndicator", "true");

  // AltCity alone decides whether there is an alternate address. The same switch adds the
  // indication type "01" further down, and BuildNotifications adds its two extra notices on the
  // same field, so the three have to stay in step.
  const bool alternate = !p.AltCity.empty();
  if (alternate) {
    xml::Element& alt = s.Child("AlternateDeliveryAddress");
    alt.Opt("Name", p.AltName).Opt("AttentionName", p.AltAttentionName);
    alt.Child("Address")
        .Opt("AddressLine", p.AltAddr1)
        .Opt("City", p.AltCity)
        .Opt("StateProvinceCode", p.AltState)
        .Opt("PostalCode", p.AltCode)
        .Opt("CountryCode", p.AltCountry);
  }

  // The origin address goes out for returns, under the same condition as ReturnService above. Its
  // company and country have already been given defaults by PrepareShipment.
  if (!p.ReturnCode.empty()) {
    xml::Element& from = s.Child("ShipFrom");
    from.Opt("Name", p.FromCompany).Opt("AttentionName", p.FromAttentionName);
    xml::Element& from_address = from.Child("Address");
    AddressLines(from_address, p.FromAddr1, p.FromAddr2);
    from_address.Opt("City", p.FromCity)
        .Opt("StateProvinceCode", p.FromState)
        .Opt("PostalCode", p.FromCode)
        .Opt("CountryCode", p.FromCountry);
  }

  xml::Element payment = BuildPaymentInformation(p);
  // One payer element goes into the shipment: with FRSShipment set, the ground-freight payer takes
  // the place of the ordinary payment information.
  if (p.FRSShipment)
    s.Append(BuildFRSPaymentInformation(p));
  else
    s.Append(std::move(payment));

  if (p.NegotiatedRates || p.FRSShipment) {
    xml::Element& rating = s.Child("ShipmentRatingOptions");
    if (p.NegotiatedRates) rating.Leaf("NegotiatedRatesIndicator", "1");
    if (p.FRSShipment) rating.Leaf("FRSShipmentIndicator", "1");
  }

  // These may be the caller's own references or ones that BuildPackage moved here. A reference
  // needs both code and value to be written.
  if (!p.ReferenceCode.empty() && !p.ReferenceValue.empty()) Reference(s, p.ReferenceCode, p.ReferenceValue);
  if (!p.ReferenceCode2.empty() && !p.ReferenceValue2.empty()) Reference(s, p.ReferenceCode2, p.ReferenceValue2);

  s.Child("Service").Opt("Code", p.Service);

  // A positive MonetaryValue wins; customs forms alone bring in InvoiceLineTotal instead. With
  // MonetaryValue 0 and InvoiceLineTotal 120, a shipment with customs forms states 120 and one
  // without them has no total.
  if (p.MonetaryValue > 0 || !p.CustomsForms.empty()) {
    xml::Element& total = s.Child("InvoiceLineTotal");
    total.Opt("CurrencyCode", p.Currency);
    total.Leaf("MonetaryValue", p.MonetaryValue > 0 ? p.MonetaryValue : p.InvoiceLineTotal);
  }
  if (alternate) s.Child("ShipmentIndicationType").Leaf("Code", "01");

  xml::Element& options = s.Child("ShipmentServiceOptions");
  if (p.SaturdayDelivery) options.Leaf("SaturdayDeliveryIndicator", "1");
  // The returned vector lives until the loop ends, so its elements can be moved out one by one.
  for (xml::Element& n : BuildNotifications(p)) options.Append(std::move(n));
  if (!p.CustomsForms.empty()) options.Append(BuildInternationalForms(p));
  // Holds the caller's shipment-level signature type or the one a non-domestic package left in
  // `p`; domestic packages have already written theirs themselves.
  if (!p.SignatureType.empty()) options.Child("DeliveryConfirmation").Opt("DCISType", DCISTypeCode(p.SignatureType));

  for (xml::Element& pkg : packages) s.Append(std::move(pkg));

  xml::Element& label = req.Child("LabelSpecification");
  // For a PDF wish this is "GIF", as PrepareShipment set it; the conversion happens in
  // MapShipmentResponse.
  label.Child("LabelImageFormat").Opt("Code", p.ImageType);
  xml::Element& stock = label.Child("LabelStockSize");
  stock.Leaf("Height", "8");
  stock.Leaf("Width", "4");
  return req;
}

// A wrong root is the one thing that makes this fail. From there on a response is returned,
// however little of it could be read.
std::optional<ShipmentResponse> ShipmentResponse::Decode(const xml::Node& root, std::string* error) {
  if (!CheckRoot(root, "ShipmentResponse", kShipNS, error)) return std::nullopt;
  ShipmentResponse r;
  xml::Node results = root.Child("ShipmentResults");
  // An amount that does not read is kept as 0 and named: the booking stands.
  auto amount = [&](std::string_view path) -> std::optional<double> {
    // ReadAmount gets no error target because the message is composed here with the path. Each
    // failing call adds an entry to Unreadable, so an amount should be asked for once and its
    // result reused.
    const xml::Node n = results.Path(path);
    if (auto v = ReadAmount(n, nullptr)) return v;
    r.Unreadable.push_back("cannot read \"" + n.Text() + "\" of " + std::string(path) +
                           " as a number; it is taken as 0");
    return std::nullopt;
  };
  r.TotalCharges = amount("ShipmentCharges/TotalCharges/MonetaryValue").value_or(0);
  // Set apart from the value because TotalCharges is 0 both for a charge of 0 and for none. Unlike
  // the negotiated flag below, it does not depend on whether the amount could be read.
  r.HasTotalCharges = HasNumberText(results.Path("ShipmentCharges/TotalCharges/MonetaryValue"));
  // The negotiated charge is there only when it is written and reads as a
  // number; a blank or unreadable one is no charge of 0.
  const std::string_view negotiated_path = "NegotiatedRateCharges/TotalCharge/MonetaryValue";
  const std::optional<double> negotiated = amount(negotiated_path);
  r.HasNegotiatedCharge = negotiated && HasNumberText(results.Path(negotiated_path));
  r.NegotiatedTotalCharge = negotiated.value_or(0);
  r.BillingWeight = amount("BillingWeight/Weight").value_or(0);
  r.ShipmentIdentificationNumber = results.Text("ShipmentIdentificationNumber");
  // The order of the results is kept, since MapShipmentResponse matches them to the sent packages
  // by position.
  for (const xml::Node& pkg : results.Children("PackageResults")) {
    PackageResult out;
    out.TrackingNumber = pkg.Text("TrackingNumber");
    out.LabelFormatCode = pkg.Text("ShippingLabel/ImageFormat/Code");
    out.GraphicImage = pkg.Text("ShippingLabel/GraphicImage");
    r.Packages.push_back(std::move(out));
  }
  for (const xml::Node& receipt : results.Children("ControlLogReceipt"))
    r.ControlLogReceipts.push_back(receipt.Text("GraphicImage"));
  xml::Node form = results.Child("Form");
  r.FormCode = form.Text("Code");
  // Lets the mapping add a form document even when the Image element holds no data.
  r.HasFormImage = form.Child("Image").exists();
  r.FormImage = form.Text("Image/GraphicImage");
  return r;
}

std::string NoPackageResultFor(size_t package) {
  return "the answer holds no package result for package " + std::to_string(package);
}

// `shipment` has to be the one the request was built from: its PDF switch, image type and package
// count are what the answer is judged by.
shipping::Shipment MapShipmentResponse(const ShipmentResponse& answer, const Prepared& shipment) {
  const shipping::Params& p = shipment.Params;
  shipping::Shipment out;
  out.Charges = answer.TotalCharges;
  // With negotiated rates asked for, a total of 30 and a negotiated charge of 22 give 22. Without
  // the negotiated charge the result is 30 and a warning, and with neither it is 0 and the
  // no-charge entry.
  bool charged = answer.HasTotalCharges;
  if (p.NegotiatedRates) {
    // A billed shipment is never shown at 0 because the negotiated part is
    // missing: the total charges stand in, and the entry says so.
    if (answer.HasNegotiatedCharge) {
      out.Charges = answer.NegotiatedTotalCharge;
      charged = true;
    } else if (answer.HasTotalCharges) {
      out.Errors.push_back(ErrorEntry(std::string(kNoNegotiatedCharges), "Warning"));
    }
  }
  if (!charged) out.Errors.push_back(shipping::NoChargeEntry("the shipment", "ShipmentCharges", "charges"));
  out.BillingWeight = answer.BillingWeight;
  out.TrackingNumber = answer.ShipmentIdentificationNumber;
  out.ShipmentId = answer.ShipmentIdentificationNumber;
  const bool png = helpers::ToLower(p.ImageType) == "png";
  // Compared as text, so "4.0" does not count as 4. It matters for PDF labels, where it chooses
  // the page size.
  const bool page4x6 = p.LabelWidth == "4" && p.LabelHeight == "6";

  std::optional<shipping::Document> receipt;
  // The first receipt is taken. Each package gets a copy of it in the loop, which leaves the
  // original to be moved into the shipment when there are no packages.
  if (!answer.ControlLogReceipts.empty()) {
    receipt.emplace();
    receipt->Type = "high_value_report";
    receipt->Media = answer.ControlLogReceipts.front();
  }

  bool any_tracking = false;
  for (size_t i = 0; i < answer.Packages.size(); ++i) {
    const PackageResult& result = answer.Packages[i];
    if (!result.TrackingNumber.empty()) any_tracking = true;
    shipping::ShipmentPackage pkg;
    if (receipt) pkg.Documents.push_back(*receipt);
    // This stands unless the PDF branch below replaces it. That branch starts from the received
    // image, and PrepareShipment has set the type to GIF there, so a PDF label is not turned
    // first.
    pkg.Label = png ? helpers::RotateBase64Image90(result.GraphicImage) : result.GraphicImage;
    pkg.LabelFormat = helpers::ConvertLabelTypeToMIME(result.LabelFormatCode);
    if (result.GraphicImage.empty()) {
      // Booked without a label: the package stays with its tracking number.
      out.Errors.push_back(ErrorEntry(shipping::SentNoLabelFor(i + 1), "Error"));
    } else if (shipment.PDF) {
      std::string why;
      std::optional<std::string> pdf = page4x6 ? helpers::TryImageTo4x6PDF(result.GraphicImage, &why)
                                               : helpers::TryImageToPDF(result.GraphicImage, &why);
      if (pdf) {
        pkg.Label = std::move(*pdf);
        pkg.LabelFormat = "application/pdf";
      } else {
        // The label is paid for: keep it as the carrier sent it.
        pkg.Label = result.GraphicImage;
        std::string text = "cannot convert the label of package " + result.TrackingNumber +
                           " to PDF; the label is returned as " +
                           (pkg.LabelFormat.empty() ? std::string("received") : pkg.LabelFormat);
        if (!why.empty()) text += ": " + why;
        out.Errors.push_back(ErrorEntry(std::move(text), "Error"));
      }
    }
    pkg.TrackingNumber = result.TrackingNumber;
    out.Packages.push_back(std::move(pkg));
  }

  // The documents made for the booking stay with the shipment when the
  // answer holds no package to carry them.
  if (receipt && out.Packages.empty()) out.Documents.push_back(std::move(*receipt));
  // The form is added once, after the loop, because its place depends on whether a first package
  // exists.
  if (answer.HasFormImage) {
    shipping::Document form;
    form.Code = answer.FormCode;
    form.Type = helpers::GetMimeType(answer.FormImage);
    form.Media = answer.FormImage;
    (out.Packages.empty() ? out.Documents : out.Packages[0].Documents).push_back(std::move(form));
  }
  // A tracking number on one package is enough to count the booking as named. Then the missing
  // results are listed by position: three packages sent and one answered give entries for packages
  // 2 and 3. With nothing named, the single error stands for all of them.
  if (answer.ShipmentIdentificationNumber.empty() && !any_tracking) {
    // Nothing in the answer names the booking, yet the request went out.
    out.Errors.push_back(ErrorEntry(transport::MayHaveActed(kNoShipmentNumber), "Error"));
  } else {
    // The booking is named; each package sent that the answer does not
    // account for is said.
    for (size_t i = answer.Packages.size(); i < p.Packages.size(); ++i)
      out.Errors.push_back(ErrorEntry(NoPackageResultFor(i + 1), "Error"));
  }
  for (const std::string& why : answer.Unreadable) out.Errors.push_back(ErrorEntry(why, "Warning"));
  return out;
}

}  // namespace zv::ups::ship
