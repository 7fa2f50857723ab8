#pragma once
// The parts of the Ship v1.0 ShipmentRequest that come from the payment,
// notification and customs parameters: the payer list, the ground-freight
// payer, the e-mail notifications and the international forms. Pure: each
// builds a new element from the parameters and nothing else.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shipping/request.h"
#include "xml/xml.h"

namespace zv::ups::ship {

// Namespace path of the international forms records (IF v1.0).
inline constexpr std::string_view kIFNS = "/XMLSchema/XOLTWS/IF/v1.0";

// The fixed statement of every commercial invoice.
inline constexpr std::string_view kDeclarationStatement =
    "I hereby certify that the information on this invoice is true and correct and the contents and value of "
    "this shipment is as stated above.";

// PaymentInformation: one ShipmentCharge per "billing" entry (type "02" for
// duties, "01" otherwise; BillShipper / BillReceiver / BillThirdParty by
// "payment_type"), or a single "01" charge billed to the shipper's
// "account_number" when "billing" is empty.
xml::Element BuildPaymentInformation(const shipping::Params& params);

// FRSPaymentInformation: Type/Code "01" and the shipper's "account_number".
xml::Element BuildFRSPaymentInformation(const shipping::Params& params);

// Notification types with their e-mail addresses, in the order in which each
// type first appears in the list; addresses keep the list order (empty type
// and empty addresses included).
using EmailMap = std::vector<std::pair<std::string, std::vector<std::string>>>;
EmailMap BuildEmailMap(const std::vector<shipping::Notification>& notify);

// The Notification elements of the shipment service options: the two
// alternate-delivery notices ("012", "013" to "to_email") when "alt_city" is
// given, then one per notification type of "notify".
std::vector<xml::Element> BuildNotifications(const shipping::Params& params);

// InternationalForms: the commercial-invoice data with its contacts and one
// Product per customs line; written empty when "customs" is empty.
xml::Element BuildInternationalForms(const shipping::Params& params);

}  // namespace zv::ups::ship
