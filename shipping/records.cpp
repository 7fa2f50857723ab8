/*
 * Ties the members of the response, exchange and batch records to their JSON keys, and builds the
 * standard texts for a missing label, price or charge. Each JsonFields holds its table in a local
 * static, built on the first call and then returned by reference, so callers share one table per
 * record and must not expect a copy. The order of the entries is the order of the keys in the
 * output. The text builders keep no state; two of them return an Error of type "Warning" that can
 * stand in the Errors list of an answer beside the data that did arrive.
 */
#include "shipping/records.h"

#include "json/reader.h"
#include "json/writer.h"

namespace zv::shipping {

// The texts go out as the record holds them: masking of credentials has to be done before a
// Transaction is filled. Duration is a plain integer of nanoseconds, so an exchange of 1.5 seconds
// is 1500000000.
const json::Fields<shipping::Transaction>& Transaction::JsonFields() {
  // Initialisation of a local static runs once even when several threads make the first call
  // together, so the table needs no lock of its own. A member added to the struct stays out of the
  // JSON until it has an entry here.
  static const json::Fields<shipping::Transaction> f = {
      ZV_FIELD(shipping::Transaction, Request, "request"),
      ZV_FIELD(shipping::Transaction, Response, "response"),
      ZV_FIELD(shipping::Transaction, StatusCode, "status_code"),
      ZV_FIELD(shipping::Transaction, URL, "url"),
      ZV_FIELD(shipping::Transaction, Duration, "duration"),
  };
  return f;
}

// The number is printed as given, with no shift from index to position: 2 yields "the carrier sent
// no label for package 2", and 0 would yield "package 0". A caller looping from 0 has to add 1 if
// people are to count from one.
std::string SentNoLabelFor(size_t package) {
  return std::string(kSentNoLabel) + " for package " + std::to_string(package);
}

// Joins the names into one sentence, so several unpriced services cost one entry: {"Ground (C)",
// "Air (D)"} gives "the answer gives no price for Ground (C), Air (D); left out of the rates". An
// empty list would still give a sentence, with no name in it, so the call belongs behind a check
// that something was left out.
Error UnpricedServicesEntry(const std::vector<std::string>& services) {
  std::string names;
  for (const std::string& s : services) {
    // The test looks at the text gathered so far, not at the position, so the comma goes between
    // names and never in front of the first one.
    if (!names.empty()) names += ", ";
    names += s;
  }
  // The braces fill Error by position: Code, Description, Type. Code stays empty because the text
  // does not come from a carrier's own code. Reordering the members of Error would silently mix up
  // these texts, as all three are strings.
  return {"", "the answer gives no price for " + names + "; left out of the rates", "Warning"};
}

// With "the shipment", "TotalCharges" and "charges" the text reads "the answer gives no charge for
// the shipment (TotalCharges); charges shown as 0". The field argument should be the JSON key the
// caller sees, since the sentence points at it. The function only words the notice; setting the
// number to 0 and adding the entry to Errors is left to the caller.
Error NoChargeEntry(std::string_view what, std::string_view element, std::string_view field) {
  // The pieces are copied into an owned string, so the three views need to stay valid only during
  // the call.
  std::string text = "the answer gives no charge for ";
  text.append(what).append(" (").append(element).append("); ").append(field).append(" shown as 0");
  return {"", std::move(text), "Warning"};
}

// None of the three keys is marked for omission, so an entry built above shows its empty code as
// "code":"" rather than dropping the key.
const json::Fields<shipping::Error>& Error::JsonFields() {
  static const json::Fields<shipping::Error> f = {
      ZV_FIELD(shipping::Error, Code, "code"),
      ZV_FIELD(shipping::Error, Description, "description"),
      ZV_FIELD(shipping::Error, Type, "type"),
  };
  return f;
}

const json::Fields<shipping::RateDetail>& RateDetail::JsonFields() {
  static const json::Fields<shipping::RateDetail> f = {
      ZV_FIELD(shipping::RateDetail, Amount, "amount"),
      ZV_FIELD(shipping::RateDetail, Currency, "currency"),
      ZV_FIELD(shipping::RateDetail, Type, "type"),
  };
  return f;
}

// Currency and Desc use the omitting form, unlike the same currency key in RateDetail. A tax with
// only an amount of 1.5 and the type "VAT" is written with just the keys amount and type.
const json::Fields<shipping::Tax>& Tax::JsonFields() {
  static const json::Fields<shipping::Tax> f = {
      ZV_FIELD(shipping::Tax, Amount, "amount"),
      ZV_FIELD_OMIT(shipping::Tax, Currency, "currency"),
      ZV_FIELD(shipping::Tax, Type, "type"),
      ZV_FIELD_OMIT(shipping::Tax, Desc, "desc"),
  };
  return f;
}

// Rate itself is not omitted, so a price of 0 would be shown as a real price; that is why services
// without a price are left out of the list and named by UnpricedServicesEntry instead. Guaranteed
// is an optional, which lets a record tell "not stated" from false.
const json::Fields<shipping::Rate>& Rate::JsonFields() {
  // Inside this struct the plain names Rate and RateDetail mean its data members, not the types,
  // so the types have to be written with shipping:: in front. The same holds for the other records
  // with a member named like a type.
  static const json::Fields<shipping::Rate> f = {
      ZV_FIELD(shipping::Rate, Desc, "desc"),
      ZV_FIELD(shipping::Rate, Rate, "rate"),
      ZV_FIELD_OMIT(shipping::Rate, NegotiatedRate, "negotiated_rate"),
      ZV_FIELD(shipping::Rate, Currency, "currency"),
      ZV_FIELD(shipping::Rate, ServiceCode, "service_code"),
      ZV_FIELD(shipping::Rate, EstDeliveryTime, "est_delivery_time"),
      ZV_FIELD_OMIT(shipping::Rate, EstDeliveryDays, "est_delivery_days"),
      ZV_FIELD_OMIT(shipping::Rate, DeliveryDays, "delivery_days"),
      ZV_FIELD(shipping::Rate, PackageType, "package_type"),
      ZV_FIELD(shipping::Rate, RateDetail, "rate_detail"),
      ZV_FIELD_OMIT(shipping::Rate, Taxes, "taxes"),
      ZV_FIELD_OMIT(shipping::Rate, BillingWeight, "billing_weight"),
      ZV_FIELD_OMIT(shipping::Rate, Guaranteed, "guaranteed"),
  };
  return f;
}

// Errors and Rates can both be filled: an answer with some unpriced services carries the priced
// ones in rates and the warning in errors. A reader must not take a non-empty errors list as a
// sign that rates is empty.
const json::Fields<shipping::Rates>& Rates::JsonFields() {
  static const json::Fields<shipping::Rates> f = {
      ZV_FIELD(shipping::Rates, Errors, "errors"),
      ZV_FIELD(shipping::Rates, Rates, "rates"),
  };
  return f;
}

const json::Fields<shipping::Document>& Document::JsonFields() {
  static const json::Fields<shipping::Document> f = {
      ZV_FIELD(shipping::Document, Code, "code"),
      ZV_FIELD(shipping::Document, Type, "type"),
      ZV_FIELD(shipping::Document, Media, "media"),
  };
  return f;
}

// A package booked without a label keeps its tracking number and has nothing in Label. The label
// text is expected to be Base64 already, as the table does no encoding.
const json::Fields<shipping::ShipmentPackage>& ShipmentPackage::JsonFields() {
  static const json::Fields<shipping::ShipmentPackage> f = {
      ZV_FIELD(shipping::ShipmentPackage, TrackingNumber, "tracking_number"),
      ZV_FIELD(shipping::ShipmentPackage, LabelFormat, "label_format"),
      ZV_FIELD(shipping::ShipmentPackage, Label, "label"),
      ZV_FIELD(shipping::ShipmentPackage, Documents, "documents"),
  };
  return f;
}

// Charges is written even at 0, so a missing charge needs a NoChargeEntry to be told from a free
// shipment, while BillingWeight is left out when it has no value. Documents here belong to the
// whole shipment; those of a single package sit in its own ShipmentPackage.
const json::Fields<shipping::Shipment>& Shipment::JsonFields() {
  static const json::Fields<shipping::Shipment> f = {
      ZV_FIELD(shipping::Shipment, Errors, "errors"),
      ZV_FIELD(shipping::Shipment, Charges, "charges"),
      ZV_FIELD(shipping::Shipment, TrackingNumber, "tracking_number"),
      ZV_FIELD(shipping::Shipment, ShipmentId, "shipment_id"),
      ZV_FIELD_OMIT(shipping::Shipment, BillingWeight, "billing_weight"),
      ZV_FIELD(shipping::Shipment, Packages, "packages"),
      ZV_FIELD(shipping::Shipment, Documents, "documents"),
  };
  return f;
}

// TrackResponse uses this record for both destination and origin, so a changed key shows up in two
// places of a tracking answer. The postal code key is "postal_code" here but "zipcode" in the
// address records.
const json::Fields<shipping::Destination>& Destination::JsonFields() {
  static const json::Fields<shipping::Destination> f = {
      ZV_FIELD(shipping::Destination, Addr1, "addr1"),
      ZV_FIELD(shipping::Destination, Addr2, "addr2"),
      ZV_FIELD(shipping::Destination, City, "city"),
      ZV_FIELD(shipping::Destination, State, "state"),
      ZV_FIELD(shipping::Destination, PostalCode, "postal_code"),
      ZV_FIELD(shipping::Destination, Country, "country"),
  };
  return f;
}

const json::Fields<shipping::Weight>& Weight::JsonFields() {
  static const json::Fields<shipping::Weight> f = {
      ZV_FIELD(shipping::Weight, Amount, "amount"),
      ZV_FIELD(shipping::Weight, Unit, "unit"),
  };
  return f;
}

// The three sides are integers, unlike the amount in Weight, so a carrier's 10.5 has to be made
// whole before it is stored here.
const json::Fields<shipping::Dimensions>& Dimensions::JsonFields() {
  static const json::Fields<shipping::Dimensions> f = {
      ZV_FIELD(shipping::Dimensions, Length, "length"),
      ZV_FIELD(shipping::Dimensions, Width, "width"),
      ZV_FIELD(shipping::Dimensions, Height, "height"),
      ZV_FIELD(shipping::Dimensions, Unit, "unit"),
  };
  return f;
}

const json::Fields<shipping::Service>& Service::JsonFields() {
  static const json::Fields<shipping::Service> f = {
      ZV_FIELD(shipping::Service, Code, "code"),
      ZV_FIELD(shipping::Service, Description, "description"),
  };
  return f;
}

const json::Fields<shipping::ReferenceNumber>& ReferenceNumber::JsonFields() {
  static const json::Fields<shipping::ReferenceNumber> f = {
      ZV_FIELD(shipping::ReferenceNumber, Code, "code"),
      ZV_FIELD(shipping::ReferenceNumber, Value, "value"),
  };
  return f;
}

// DeliveryAttempts starts at 0 and is not omitted, so an output of 0 covers both no attempts and a
// number the carrier did not give.
const json::Fields<shipping::DeliveryDetail>& DeliveryDetail::JsonFields() {
  static const json::Fields<shipping::DeliveryDetail> f = {
      ZV_FIELD(shipping::DeliveryDetail, Code, "code"),
      ZV_FIELD(shipping::DeliveryDetail, Desc, "desc"),
      ZV_FIELD(shipping::DeliveryDetail, Date, "date"),
      ZV_FIELD(shipping::DeliveryDetail, LocationType, "location_type"),
      ZV_FIELD(shipping::DeliveryDetail, LocationDesc, "location_desc"),
      ZV_FIELD(shipping::DeliveryDetail, DeliveryAttempts, "delivery_attempts"),
  };
  return f;
}

const json::Fields<shipping::Location>& Location::JsonFields() {
  static const json::Fields<shipping::Location> f = {
      ZV_FIELD(shipping::Location, City, "city"),
      ZV_FIELD(shipping::Location, State, "state"),
      ZV_FIELD(shipping::Location, PostalCode, "postal_code"),
      ZV_FIELD(shipping::Location, Country, "country"),
      ZV_FIELD(shipping::Location, Code, "code"),
      ZV_FIELD(shipping::Location, Description, "description"),
  };
  return f;
}

// Location is a nested object, described by its own table, and is written even when its texts are
// empty. StatusCode is text here, while the status_code of a Transaction is a number.
const json::Fields<shipping::Activity>& Activity::JsonFields() {
  static const json::Fields<shipping::Activity> f = {
      ZV_FIELD(shipping::Activity, Description, "description"),
      ZV_FIELD(shipping::Activity, Location, "location"),
      ZV_FIELD(shipping::Activity, Time, "time"),
      ZV_FIELD(shipping::Activity, StatusCode, "status_code"),
      ZV_FIELD(shipping::Activity, StatusDescription, "status_description"),
      ZV_FIELD(shipping::Activity, StatusType, "status_type"),
      ZV_FIELD(shipping::Activity, Signatory, "signatory"),
      ZV_FIELD(shipping::Activity, ProofOfDelivery, "proof_of_delivery"),
      ZV_FIELD(shipping::Activity, Documents, "documents"),
  };
  return f;
}

const json::Fields<shipping::Message>& Message::JsonFields() {
  static const json::Fields<shipping::Message> f = {
      ZV_FIELD(shipping::Message, Code, "code"),
      ZV_FIELD(shipping::Message, Desc, "desc"),
  };
  return f;
}

// The key for Messages is the singular "message" although its value is a list; readers of the JSON
// depend on the key, so renaming the member must not change it.
const json::Fields<shipping::TrackingPackage>& TrackingPackage::JsonFields() {
  static const json::Fields<shipping::TrackingPackage> f = {
      ZV_FIELD(shipping::TrackingPackage, TrackingNumber, "tracking_number"),
      ZV_FIELD(shipping::TrackingPackage, Activity, "activity"),
      ZV_FIELD(shipping::TrackingPackage, Messages, "message"),
  };
  return f;
}

// The single records, such as Weight and Service, are held by value, so an answer without them
// shows objects with empty or zero members rather than null. Only the list members can vary in
// length.
const json::Fields<shipping::TrackResponse>& TrackResponse::JsonFields() {
  static const json::Fields<shipping::TrackResponse> f = {
      ZV_FIELD(shipping::TrackResponse, Errors, "errors"),
      ZV_FIELD(shipping::TrackResponse, ShipmentId, "shipment_id"),
      ZV_FIELD(shipping::TrackResponse, Destination, "destination"),
      ZV_FIELD(shipping::TrackResponse, Origin, "origin"),
      ZV_FIELD(shipping::TrackResponse, EstimatedDelivery, "estimated_delivery"),
      ZV_FIELD(shipping::TrackResponse, DeliveredTime, "delivered_time"),
      ZV_FIELD(shipping::TrackResponse, Weight, "weight"),
      ZV_FIELD(shipping::TrackResponse, Dimensions, "dimensions"),
      ZV_FIELD(shipping::TrackResponse, Service, "service"),
      ZV_FIELD(shipping::TrackResponse, ReferenceNumbers, "reference_numbers"),
      ZV_FIELD(shipping::TrackResponse, PickupDate, "pickup_date"),
      ZV_FIELD(shipping::TrackResponse, Packages, "packages"),
      ZV_FIELD(shipping::TrackResponse, DeliveryDetail, "delivery_detail"),
  };
  return f;
}

// These thirteen keys are repeated in AddressValidation for the address that was checked. A change
// to one table should be made in the other too, or a suggestion would no longer read like the
// address it is offered for.
const json::Fields<shipping::Address>& Address::JsonFields() {
  static const json::Fields<shipping::Address> f = {
      ZV_FIELD(shipping::Address, Name, "name"),
      ZV_FIELD(shipping::Address, Addr1, "addr1"),
      ZV_FIELD(shipping::Address, Addr2, "addr2"),
      ZV_FIELD(shipping::Address, Addr3, "addr3"),
      ZV_FIELD(shipping::Address, City, "city"),
      ZV_FIELD(shipping::Address, State, "state"),
      ZV_FIELD(shipping::Address, ZipCode, "zipcode"),
      ZV_FIELD(shipping::Address, ZipCodeAddon, "zipcode_addon"),
      ZV_FIELD(shipping::Address, Match, "match"),
      ZV_FIELD(shipping::Address, CityStateZipMatch, "city_state_zip_match"),
      ZV_FIELD(shipping::Address, Residential, "residential"),
      ZV_FIELD(shipping::Address, POBox, "po_box"),
      ZV_FIELD(shipping::Address, Country, "country"),
  };
  return f;
}

const json::Fields<shipping::Check>& Check::JsonFields() {
  static const json::Fields<shipping::Check> f = {
      ZV_FIELD(shipping::Check, Type, "type"),
      ZV_FIELD(shipping::Check, Result, "result"),
  };
  return f;
}

// The checked address lies flat at the top level instead of in an object of its own, followed by
// the suggestions as nested Address records. The four flags start as false, so false also stands
// for a result that was never set.
const json::Fields<shipping::AddressValidation>& AddressValidation::JsonFields() {
  static const json::Fields<shipping::AddressValidation> f = {
      ZV_FIELD(shipping::AddressValidation, Errors, "errors"),
      ZV_FIELD(shipping::AddressValidation, Name, "name"),
      ZV_FIELD(shipping::AddressValidation, Addr1, "addr1"),
      ZV_FIELD(shipping::AddressValidation, Addr2, "addr2"),
      ZV_FIELD(shipping::AddressValidation, Addr3, "addr3"),
      ZV_FIELD(shipping::AddressValidation, City, "city"),
      ZV_FIELD(shipping::AddressValidation, State, "state"),
      ZV_FIELD(shipping::AddressValidation, ZipCode, "zipcode"),
      ZV_FIELD(shipping::AddressValidation, ZipCodeAddon, "zipcode_addon"),
      ZV_FIELD(shipping::AddressValidation, Match, "match"),
      ZV_FIELD(shipping::AddressValidation, CityStateZipMatch, "city_state_zip_match"),
      ZV_FIELD(shipping::AddressValidation, Residential, "residential"),
      ZV_FIELD(shipping::AddressValidation, POBox, "po_box"),
      ZV_FIELD(shipping::AddressValidation, Country, "country"),
      ZV_FIELD(shipping::AddressValidation, Suggestions, "suggestions"),
      ZV_FIELD(shipping::AddressValidation, Checks, "checks"),
  };
  return f;
}

const json::Fields<shipping::Distance>& Distance::JsonFields() {
  static const json::Fields<shipping::Distance> f = {
      ZV_FIELD(shipping::Distance, Value, "value"),
      ZV_FIELD(shipping::Distance, Unit, "unit"),
  };
  return f;
}

// Both coordinates start at 0 and are always written, so an unset position looks the same as the
// real point 0, 0.
const json::Fields<shipping::Geocode>& Geocode::JsonFields() {
  static const json::Fields<shipping::Geocode> f = {
      ZV_FIELD(shipping::Geocode, Lat, "lat"),
      ZV_FIELD(shipping::Geocode, Long, "long"),
  };
  return f;
}

const json::Fields<shipping::LocService>& LocService::JsonFields() {
  static const json::Fields<shipping::LocService> f = {
      ZV_FIELD(shipping::LocService, Code, "code"),
      ZV_FIELD(shipping::LocService, Desc, "desc"),
  };
  return f;
}

// The code and name of the day are stored separately and nothing here derives one from the other;
// whoever fills the record keeps them in agreement.
const json::Fields<shipping::Hours>& Hours::JsonFields() {
  static const json::Fields<shipping::Hours> f = {
      ZV_FIELD(shipping::Hours, DayOfWeekCode, "day_of_week_code"),
      ZV_FIELD(shipping::Hours, DayOfWeek, "day_of_week"),
      ZV_FIELD(shipping::Hours, Open, "open"),
      ZV_FIELD(shipping::Hours, Close, "close"),
  };
  return f;
}

// Distance and Geocode are nested objects and the last two lists hold one entry per service and
// per opening period. The free text uses the key "desc", as LocService does, not the "description"
// of Location.
const json::Fields<shipping::DropLocation>& DropLocation::JsonFields() {
  static const json::Fields<shipping::DropLocation> f = {
      ZV_FIELD(shipping::DropLocation, Type, "type"),
      ZV_FIELD(shipping::DropLocation, Name, "name"),
      ZV_FIELD(shipping::DropLocation, Addr1, "addr1"),
      ZV_FIELD(shipping::DropLocation, Addr2, "addr2"),
      ZV_FIELD(shipping::DropLocation, Addr3, "addr3"),
      ZV_FIELD(shipping::DropLocation, City, "city"),
      ZV_FIELD(shipping::DropLocation, State, "state"),
      ZV_FIELD(shipping::DropLocation, ZipCode, "zipcode"),
      ZV_FIELD(shipping::DropLocation, ZipCodeAddon, "zipcode_addon"),
      ZV_FIELD(shipping::DropLocation, Country, "country"),
      ZV_FIELD(shipping::DropLocation, PhoneNumber, "phone_number"),
      ZV_FIELD(shipping::DropLocation, FaxNumber, "fax_number"),
      ZV_FIELD(shipping::DropLocation, Email, "email"),
      ZV_FIELD(shipping::DropLocation, Distance, "distance"),
      ZV_FIELD(shipping::DropLocation, ID, "id"),
      ZV_FIELD(shipping::DropLocation, Geocode, "geocode"),
      ZV_FIELD(shipping::DropLocation, AvailableServices, "available_services"),
      ZV_FIELD(shipping::DropLocation, NormalHours, "normal_hours"),
      ZV_FIELD(shipping::DropLocation, Desc, "desc"),
  };
  return f;
}

const json::Fields<shipping::Locations>& Locations::JsonFields() {
  static const json::Fields<shipping::Locations> f = {
      ZV_FIELD(shipping::Locations, Errors, "errors"),
      ZV_FIELD(shipping::Locations, Locations, "locations"),
  };
  return f;
}

// Eta counts seconds, so 86400 is 1970-01-02 00:00 UTC, and an unset value of 0 reads as the start
// of 1970. FormattedEta is a separate text that is not computed from Eta here, so code that
// changes one must set the other.
const json::Fields<shipping::TimeInTransit>& TimeInTransit::JsonFields() {
  static const json::Fields<shipping::TimeInTransit> f = {
      ZV_FIELD(shipping::TimeInTransit, Desc, "desc"),
      ZV_FIELD(shipping::TimeInTransit, ServiceCode, "service_code"),
      ZV_FIELD(shipping::TimeInTransit, IsGuaranteed, "is_guaranteed"),
      ZV_FIELD(shipping::TimeInTransit, Eta, "eta"),
      ZV_FIELD(shipping::TimeInTransit, FormattedEta, "formatted_eta"),
  };
  return f;
}

const json::Fields<shipping::TimeInTransitResponse>& TimeInTransitResponse::JsonFields() {
  static const json::Fields<shipping::TimeInTransitResponse> f = {
      ZV_FIELD(shipping::TimeInTransitResponse, Errors, "errors"),
      ZV_FIELD(shipping::TimeInTransitResponse, Services, "services"),
  };
  return f;
}

// StatusCode is a string, so a carrier's code such as "01" keeps its leading zero.
const json::Fields<shipping::VoidShipment>& VoidShipment::JsonFields() {
  static const json::Fields<shipping::VoidShipment> f = {
      ZV_FIELD(shipping::VoidShipment, Errors, "errors"),
      ZV_FIELD(shipping::VoidShipment, StatusCode, "status_code"),
      ZV_FIELD(shipping::VoidShipment, Status, "status"),
  };
  return f;
}

// TotalCharge is written even at 0; when the carrier gave no charge, NoChargeEntry with the field
// "total_charge" makes the zero explain itself.
const json::Fields<shipping::PickupRateResponse>& PickupRateResponse::JsonFields() {
  static const json::Fields<shipping::PickupRateResponse> f = {
      ZV_FIELD(shipping::PickupRateResponse, Errors, "errors"),
      ZV_FIELD(shipping::PickupRateResponse, TotalCharge, "total_charge"),
  };
  return f;
}

const json::Fields<shipping::PickupCreateResponse>& PickupCreateResponse::JsonFields() {
  static const json::Fields<shipping::PickupCreateResponse> f = {
      ZV_FIELD(shipping::PickupCreateResponse, Errors, "errors"),
      ZV_FIELD(shipping::PickupCreateResponse, PickupId, "pickup_id"),
  };
  return f;
}

const json::Fields<shipping::PendingStatus>& PendingStatus::JsonFields() {
  static const json::Fields<shipping::PendingStatus> f = {
      ZV_FIELD(shipping::PendingStatus, PickupId, "pickup_id"),
      ZV_FIELD(shipping::PendingStatus, Description, "description"),
      ZV_FIELD(shipping::PendingStatus, Contact, "contact"),
      ZV_FIELD(shipping::PendingStatus, ReferenceNumber, "reference_number"),
  };
  return f;
}

// The list is called Pickups in the code but goes out as "pending_status", the key that readers of
// the answer look for.
const json::Fields<shipping::PickupStatusResponse>& PickupStatusResponse::JsonFields() {
  static const json::Fields<shipping::PickupStatusResponse> f = {
      ZV_FIELD(shipping::PickupStatusResponse, Errors, "errors"),
      ZV_FIELD(shipping::PickupStatusResponse, Pickups, "pending_status"),
  };
  return f;
}

// Canceled starts as false, so an adapter has to set it after the carrier confirms; an answer left
// unfilled never claims a cancellation.
const json::Fields<shipping::PickupCancelResponse>& PickupCancelResponse::JsonFields() {
  static const json::Fields<shipping::PickupCancelResponse> f = {
      ZV_FIELD(shipping::PickupCancelResponse, Errors, "errors"),
      ZV_FIELD(shipping::PickupCancelResponse, Canceled, "canceled"),
  };
  return f;
}

const json::Fields<shipping::CreateManifestResponse>& CreateManifestResponse::JsonFields() {
  static const json::Fields<shipping::CreateManifestResponse> f = {
      ZV_FIELD(shipping::CreateManifestResponse, Errors, "errors"),
      ZV_FIELD(shipping::CreateManifestResponse, Documents, "documents"),
  };
  return f;
}

// PostagePurchased tells whether the purchase went through and AvailablePostage is the balance,
// under the same key as in AccountInfoResponse. A balance of 0 is written like any other, so it
// does not show by itself whether the carrier reported one.
const json::Fields<shipping::PurchasePostageResponse>& PurchasePostageResponse::JsonFields() {
  static const json::Fields<shipping::PurchasePostageResponse> f = {
      ZV_FIELD(shipping::PurchasePostageResponse, Errors, "errors"),
      ZV_FIELD(shipping::PurchasePostageResponse, PostagePurchased, "postage_purchased"),
      ZV_FIELD(shipping::PurchasePostageResponse, AvailablePostage, "available_postage"),
  };
  return f;
}

const json::Fields<shipping::AccountInfoResponse>& AccountInfoResponse::JsonFields() {
  static const json::Fields<shipping::AccountInfoResponse> f = {
      ZV_FIELD(shipping::AccountInfoResponse, Errors, "errors"),
      ZV_FIELD(shipping::AccountInfoResponse, AvailablePostage, "available_postage"),
  };
  return f;
}

// The reference values are six separate numbered keys, not lists: three for the shipment and three
// for the package. Unused ones still appear, as empty texts, so every event has the same set of
// keys.
const json::Fields<shipping::Event>& Event::JsonFields() {
  static const json::Fields<shipping::Event> f = {
      ZV_FIELD(shipping::Event, RecordType, "record_type"),
      ZV_FIELD(shipping::Event, ShipperNumber, "shipper_number"),
      ZV_FIELD(shipping::Event, ShipperName, "shipper_name"),
      ZV_FIELD(shipping::Event, TrackingNumber, "tracking_number"),
      ZV_FIELD(shipping::Event, ToName, "to_name"),
      ZV_FIELD(shipping::Event, PickupDate, "pickup_date"),
      ZV_FIELD(shipping::Event, Service, "service"),
      ZV_FIELD(shipping::Event, ShipmentReferenceValue1, "shipment_reference_value1"),
      ZV_FIELD(shipping::Event, ShipmentReferenceValue2, "shipment_reference_value2"),
      ZV_FIELD(shipping::Event, ShipmentReferenceValue3, "shipment_reference_value3"),
      ZV_FIELD(shipping::Event, PkgReferenceValue1, "pkg_reference_value1"),
      ZV_FIELD(shipping::Event, PkgReferenceValue2, "pkg_reference_value2"),
      ZV_FIELD(shipping::Event, PkgReferenceValue3, "pkg_reference_value3"),
  };
  return f;
}

const json::Fields<shipping::Events>& Events::JsonFields() {
  static const json::Fields<shipping::Events> f = {
      ZV_FIELD(shipping::Events, Errors, "errors"),
      ZV_FIELD(shipping::Events, Events, "events"),
  };
  return f;
}

// RequestID uses the same key as in BatchResp, which lets an answer be matched to its request by
// id instead of by position. Nothing in the record makes ids unique.
const json::Fields<shipping::BatchReq>& BatchReq::JsonFields() {
  static const json::Fields<shipping::BatchReq> f = {
      ZV_FIELD(shipping::BatchReq, RequestID, "request_id"),
      ZV_FIELD(shipping::BatchReq, Request, "request"),
  };
  return f;
}

const json::Fields<shipping::BatchRequest>& BatchRequest::JsonFields() {
  static const json::Fields<shipping::BatchRequest> f = {
      ZV_FIELD(shipping::BatchRequest, Batch, "batch"),
  };
  return f;
}

// Response is an AnyData, so one batch answer can hold a different kind of record from the next,
// or null.
const json::Fields<shipping::BatchResp>& BatchResp::JsonFields() {
  static const json::Fields<shipping::BatchResp> f = {
      ZV_FIELD(shipping::BatchResp, RequestID, "request_id"),
      ZV_FIELD(shipping::BatchResp, Response, "response"),
  };
  return f;
}

// Transactions carries the full request and response texts of each exchange, so this block can be
// much larger than the answer it accompanies.
const json::Fields<shipping::DebugInformation>& DebugInformation::JsonFields() {
  static const json::Fields<shipping::DebugInformation> f = {
      ZV_FIELD(shipping::DebugInformation, Version, "version"),
      ZV_FIELD(shipping::DebugInformation, BuildHash, "build_hash"),
      ZV_FIELD(shipping::DebugInformation, BuildTime, "build_time"),
      ZV_FIELD(shipping::DebugInformation, Transactions, "transactions"),
  };
  return f;
}

}  // namespace zv::shipping
