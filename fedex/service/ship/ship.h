#pragma once
// The Ship Service v17: the ProcessShipmentRequest of one pass of the
// shipment loop (parcel: one package per call; freight: every package in
// one call), the DeleteShipmentRequest of the void, the replies as far as
// the adapter reads them, and the Shipment record filled from each reply.
// Pure: the clock and the master tracking number come in as arguments.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fedex/fedex.h"
#include "helpers/helpers.h"
#include "shipping/records.h"
#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::fedex::ship {

// Port operations of the service (ShipPortType) the adapter calls.
inline constexpr std::string_view kProcessShipment = "ProcessShipment";
inline constexpr std::string_view kDeleteShipment = "DeleteShipment";

// --- parameters ----------------------------------------------------------------

// The shipment defaults, each set only when empty: service ("FEDEX_GROUND",
// "GROUND_HOME_DELIVERY" when residential), dropoff type, recipient phone,
// both countries ("US"), units ("LB", "IN"), image type ("PNG"), label
// stock ("PAPER_4X6"), shipper tax id type ("BUSINESS_NATIONAL"); and
// "to_name" cleared when it equals "to_company".
void ApplyShipmentDefaults(shipping::Params& params);
// A shipment with a "freight_account_number" is a freight shipment.
bool IsFreight(const shipping::Params& params);
// Freight billing contact: each empty "bill_*" field takes the shipper's.
void ApplyFreightBillingDefaults(shipping::Params& params);
// The one package of a request without "packages", from the flat fields.
shipping::Package SynthesizePackage(const shipping::Params& params);
// The sum of the package weights in list order (0 for none).
double CalculateTotalWeight(const std::vector<shipping::Package>& packages);
// "ship_date" read as RFC 3339, else `now`; written as RFC 3339 with the
// zone offset (fractional seconds only when not zero).
std::string ShipTimestamp(const shipping::Params& params, const helpers::ZonedTime& now);
// International customs apply: the countries differ, or both are "IN".
bool NeedsCustoms(const shipping::Params& params);

// --- requests ------------------------------------------------------------------

// The ProcessShipmentRequest of pass `index` (0-based package index) for
// prepared parameters (defaults applied, at least one package):
// `ship_timestamp` from ShipTimestamp, `master_tracking_number` the number
// the answers so far left (empty on the first pass).
xml::Element BuildProcessShipmentRequest(const shipping::Params& params, std::string_view ship_timestamp, size_t index,
                                         std::string_view master_tracking_number);

// The DeleteShipmentRequest: every package of "shipment_id" deleted;
// TrackingIdType "tracking_id_type" or "GROUND".
xml::Element BuildDeleteShipmentRequest(const shipping::Params& params, const helpers::ZonedTime& now);

// --- replies -------------------------------------------------------------------

// A shipping document (a label, a package or shipment document): Type,
// ImageType and the Image of every Parts entry.
struct ShippingDocument {
  std::string Type;
  std::string ImageType;
  std::vector<std::string> Parts;  // Parts/Image, in order

  bool HasParts() const { return !Parts.empty(); }
};

struct CompletedPackageDetail {
  std::vector<std::string> TrackingNumbers;  // TrackingIds/TrackingNumber
  std::optional<ShippingDocument> Label;
  std::vector<ShippingDocument> PackageDocuments;
};

struct ShipmentRateDetail {
  double TotalNetFedExCharge = 0;  // TotalNetFedExCharge/Amount
  // The amount was given and read (absent, empty, blank or unreadable: not).
  bool HasCharge = false;
  double TotalBillingWeight = 0;   // TotalBillingWeight/Value
};

struct ProcessShipmentReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;
  bool HasCompletedShipmentDetail = false;
  std::optional<std::string> MasterTrackingNumber;  // set when MasterTrackingId is present
  std::vector<ShipmentRateDetail> ShipmentRateDetails;
  std::vector<ShippingDocument> ShipmentDocuments;
  std::vector<std::optional<ShippingDocument>> AssociatedShipmentLabels;  // AssociatedShipments/Label
  std::vector<CompletedPackageDetail> CompletedPackageDetails;
  // Numbers of the reply that could not be read (each read as 0). The reply
  // is still read: a booked package's label is never dropped for them.
  std::vector<std::string> Unreadable;

  // The content must be ProcessShipmentReply in the service namespace.
  static std::optional<ProcessShipmentReply> Decode(const xml::Node& root, std::string* error);
  // Neither a notification nor a completed shipment (an empty answer).
  bool Empty() const { return Notifications.empty() && !HasCompletedShipmentDetail; }
};

// ShipmentReply (to DeleteShipment): its notifications.
struct ShipmentReply {
  std::string HighestSeverity;
  std::vector<Notification> Notifications;

  static std::optional<ShipmentReply> Decode(const xml::Node& root, std::string* error);
};

// The VoidShipment record of a DeleteShipment answer: every notification an
// entry, "SUCCESS" included (the caller tells a deletion from a refusal by
// the entries' types); an answer that holds nothing is an entry saying the
// carrier may have deleted the shipment, and a refusing severity without a
// notification an entry naming the severity.
shipping::VoidShipment MapShipmentReply(const ShipmentReply& reply);

// --- the Shipment record --------------------------------------------------------

// Adds one answer to the shipment: notification entries (default rule),
// entries for unreadable numbers, packages with their labels and documents,
// shipment documents and associated labels, charges and billing weight;
// `master` (the master tracking number) and the shipment's tracking number
// and id follow the answer. A completed package with a tracking number and
// no label image is kept with its number and the entry "the carrier sent no
// label for package N" (N counted from `first_package`, the number of the
// pass's first package); one with a label and no tracking number is kept
// with its label and the entry "the carrier sent no tracking number for
// package N". A completed package with neither is passed over.
void ApplyProcessShipmentReply(const ProcessShipmentReply& reply, shipping::Shipment& shipment, std::string& master,
                                size_t first_package = 1);

// The entry for a pass whose answer was empty (package `number`, from 1):
// the carrier may have booked it.
shipping::Error EmptyAnswerEntry(size_t number);

// The entry for a pass whose answer leaves the booking unknown: an empty
// answer (EmptyAnswerEntry), or one that books nothing and does not refuse
// (no ERROR or FAILURE), both followed by the "may have acted" text; a
// refusing severity without a notification is the entry naming it. nullopt
// when the answer booked something or refused plainly. A parcel pass is
// booked only by a completed package detail of its own (a tracking number or
// a label): the master tracking number every multi-piece answer echoes does
// not book the package. A freight shipment (one pass for all its packages)
// is booked by its master tracking number too.
std::optional<shipping::Error> UnconfirmedPassEntry(const ProcessShipmentReply& reply, size_t number, bool freight);

// Whether the answer rates the shipment: nullopt when it holds no rate
// detail (earlier answers of a multi-piece shipment often hold none), else
// whether its first detail gives the net charge (HasCharge).
std::optional<bool> RatedCharge(const ProcessShipmentReply& reply);

// The entry once all passes are made: a shipment that holds a booking (a
// package or a tracking number) whose last rated answer gave no charge, or
// that no answer rated (`last_rated` nullopt), shows charges 0 and says so
// (shipping::NoChargeEntry). Nothing booked, nothing to charge: nullopt.
std::optional<shipping::Error> MissingChargeEntry(const shipping::Shipment& shipment, std::optional<bool> last_rated);

// The entry added when an exchange fails after packages were booked: their
// tracking numbers (those they have), so that nobody takes the answer for a
// shipment that was never made. Empty when nothing was booked.
std::optional<shipping::Error> BookedBeforeFailure(const shipping::Shipment& shipment);

}  // namespace zv::fedex::ship
