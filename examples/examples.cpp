// The built-in example requests of the request explorer. Every credential is
// a "YOUR_..." placeholder: the user puts real values in before sending, or
// leaves the keys out to take them from the environment.
#include "examples/examples.h"

namespace zv::examples {

// Maps each example's title to the JSON text of its request. Titles are the lookup keys and must
// match exactly, including case and any trailing space, as in "Canada Post - Rates ". Most bodies
// are a single request with "carrier", "action" and "params"; the batch example instead wraps
// three such requests in a "batch" array, each under "request" with its own "request_id". The
// texts are not parsed here, so a JSON mistake in one does not show up when the table is built.
const std::map<std::string, std::string>& ExampleRequests() {
  // Built once, on the first call, and shared by later calls; the language makes that first
  // initialisation thread-safe. The map orders titles by character code, not by their position
  // below: "DPD - Tracking" comes before "Dicom - Rate" because 'P' sorts below 'i', and "DHL -
  // Tracking" before "DHL-PL - Label" because a space sorts below '-'. Titles must be unique,
  // since a repeated one leaves a single entry. Each body is a raw string, so quotes and line
  // breaks are kept as typed; it ends at the first )zv" and must not contain that sequence itself.
  static const std::map<std::string, std::string> table = {
      {"Batch Request - UPS, FedEx, USPS Rates",
       R"zv({
  "batch": [
    {
      "request_id": "UPS Rates",
      "request": {
        "carrier": "UPS",
        "action": "GetAllRates",
        "params": {
          "username": "YOUR_USERNAME",
          "password": "YOUR_PASSWORD",
          "key": "YOUR_KEY",
          "account_number": "YOUR_ACCOUNT_NUMBER",
          "packages": [
            {
              "weight": 5,
              "length": 5,
              "width": 5,
              "height": 5
            }
          ],
          "customs": [],
          "shipper": "Sample Outfitters Inc",
          "ship_addr1": "100 Harbor Way",
          "ship_city": "Springfield",
          "ship_state": "IL",
          "ship_code": "62701",
          "ship_country": "US",
          "to_country": "US",
          "to_code": "53703",
          "weight_unit": "LBS",
          "length_unit": "IN",
          "pickup_type": "01",
          "customer_classification": "01",
          "packaging_type": "02"
        }
      }
    },
    {
      "request_id": "USPS Rates",
      "request": {
        "carrier": "USPS",
        "action": "GetAllRates",
        "params": {
          "username": "YOUR_USERNAME",
          "packages": [
            {
              "weight": 6
            }
          ],
          "ship_code": "62701",
          "to_code": "53703"
        }
      }
    },
    {
      "request_id": "FedEx Rates",
      "request": {
        "carrier": "FedEx",
        "action": "GetAllRates",
        "params": {
          "account_number": "YOUR_ACCOUNT_NUMBER",
          "meter_number": "YOUR_METER_NUMBER",
          "key": "YOUR_KEY",
          "password": "YOUR_PASSWORD",
          "packages": [
            {
              "weight": 2
            }
          ],
          "customs": [],
          "shipper": "Sample Outfitters Inc",
          "ship_addr1": "100 Harbor Way",
          "ship_city": "Springfield",
          "ship_state": "IL",
          "ship_code": "62701",
          "ship_country": "US",
          "to_country": "US",
          "to_code": "53703",
          "weight_unit": "LB",
          "packaging_type": "YOUR_PACKAGING",
          "dropoff_type": "REGULAR_PICKUP",
          "test": true,
          "negotiated_rates": true
        }
      }
    }
  ]
})zv"},
      {"Canada Post - Label",
       R"zv({
  "carrier": "canada",
  "action": "SubmitShipment",
  "params": {
    "service": "DOM.EP",
    "packages": [
      {
        "weight": 2,
        "length": 10,
        "width": 8,
        "height": 6
      }
    ],
    "shipper": "Northern Sample Goods Ltd",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "to_addr2": "Unit 12",
    "test": true
  }
})zv"},
      {"Canada Post - Label International",
       R"zv({
  "carrier": "canada",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "USA.EP",
    "reason_for_export": "SOG",
    "packages": [
      {
        "weight": 2,
        "length": 10,
        "width": 8,
        "height": 6
      }
    ],
    "customs": [
      {
        "customs_description": "Maple syrup",
        "customs_weight": 1,
        "customs_quantity": 2,
        "customs_line_amount": 30,
        "customs_quantity_units": "EA"
      }
    ],
    "shipper": "Northern Sample Goods Ltd",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"Canada Post - Rate Domestic",
       R"zv({
  "carrier": "canada",
  "action": "GetAllRates",
  "params": {
    "packages": [
      {
        "weight": 2,
        "length": 6,
        "width": 16,
        "height": 26
      }
    ],
    "weight_unit": "KG",
    "length_unit": "CM",
    "shipper": "Northern Sample Goods Ltd",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "test": true
  }
})zv"},
      {"Canada Post - Rates ",
       R"zv({
  "carrier": "canada",
  "action": "GetAllRates",
  "params": {
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5
      }
    ],
    "customs": [],
    "ship_city": "Toronto",
    "ship_code": "M5V2T6",
    "to_country": "US",
    "to_code": "53703"
  }
})zv"},
      {"Canada Post - Rates Insurance",
       R"zv({
  "carrier": "canada",
  "action": "GetAllRates",
  "params": {
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5,
        "insured_value": 100
      }
    ],
    "customs": [],
    "ship_city": "Toronto",
    "ship_code": "M5V2T6",
    "to_country": "US",
    "to_code": "53703"
  }
})zv"},
      {"Canada Post - Tracking",
       R"zv({
  "carrier": "canada",
  "action": "Track",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "tracking_number": "1234567890123456",
    "test": true
  }
})zv"},
      {"DHL - Label",
       R"zv({
  "carrier": "DHL",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "D",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4,
        "length": 7
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"DHL - Label GlobalMail",
       R"zv({
  "carrier": "DHL-GlobalMail",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "account_number": "YOUR_ACCOUNT_PICKUP_ID",
    "key": "YOUR_CLIENT_ID",
    "service": "81",
    "packages": [
      {
        "weight": 0.3
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US"
  }
})zv"},
      {"DHL - Label International",
       R"zv({
  "carrier": "DHL",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "P",
    "shipment_description": "Sample garments",
    "customs_value": 120.5,
    "currency": "EUR",
    "trade_terms": "DAP",
    "reference_value": "REF-6007",
    "packages": [
      {
        "weight": 5,
        "length": 6,
        "width": 7,
        "height": 8
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "test": true
  }
})zv"},
      {"DHL - Label with reference",
       R"zv({
  "carrier": "DHL",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "D",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4,
        "length": 7,
        "reference_value": "REF-6006"
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"DHL - Rates",
       R"zv({
  "carrier": "DHL",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5
      }
    ],
    "ship_city": "Springfield",
    "ship_code": "62701",
    "to_code": "53703",
    "test": true
  }
})zv"},
      {"DHL - Rates Multi-package",
       R"zv({
  "carrier": "DHL",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5
      },
      {
        "weight": 5
      }
    ],
    "ship_city": "Springfield",
    "ship_code": "62701",
    "to_code": "53703",
    "test": true
  }
})zv"},
      {"DHL - Rates with Insurance",
       R"zv({
  "carrier": "DHL",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5,
        "insured_value": 100
      }
    ],
    "ship_city": "Springfield",
    "ship_code": "62701",
    "to_code": "53703",
    "test": true
  }
})zv"},
      {"DHL - Time in Transit",
       R"zv({
  "carrier": "DHL",
  "action": "timeintransit",
  "params": {
    "shipper": "Sample Outfitters Inc",
    "ship_contact": "Taylor Example",
    "ship_phone": "2175550100",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "CA",
    "to_code": "V6B1A1",
    "test": true
  }
})zv"},
      {"DHL - Tracking",
       R"zv({
  "carrier": "DHL",
  "action": "Track",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "tracking_number": "123456789",
    "test": true
  }
})zv"},
      {"DHL-PL - Label",
       R"zv({
    "carrier": "dhl-pl",
    "action": "SubmitShipment",
    "params": {
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "account_number": "YOUR_ACCOUNT_NUMBER",
        "service": "AH",
        "shipment_description": "Sample goods",
        "image_type": "LBLP",
        "packaging_type": "YOUR_PACKAGING",
        "packages": [
            {
                "weight": 3,
                "length": 20,
                "width": 15,
                "height": 10
            }
        ],
        "shipper": "Przykladowa Firma Sp z o.o.",
        "ship_addr1": "Ulica Przykladowa",
        "ship_addr2": "12",
        "ship_city": "Warszawa",
        "ship_code": "00001",
        "ship_country": "PL",
        "ship_phone": "225550100",
        "to_name": "Jan Przyklad",
        "to_addr1": "Ulica Testowa",
        "to_addr2": "7",
        "to_city": "Krakow",
        "to_code": "30001",
        "to_country": "PL",
        "to_phone": "125550177",
        "to_email": "odbiorca@example.com",
        "test": true
    }
})zv"},
      {"DHL-PL - Track",
       R"zv({
    "carrier": "DHL-PL",
    "action": "Track",
    "params": {
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "shipment_id": "12345678901",
        "test": true
    }
})zv"},
      {"DHL-PL - Void",
       R"zv({
    "carrier": "dhl-pl",
    "action": "VoidShipment",
    "params": {
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "shipment_id": "12345678901",
        "test": true
    }
})zv"},
      {"DPD - Tracking",
       R"zv({
	"carrier": "dpd",
	"action": "track",
	"params": {
		"username": "YOUR_USERNAME",
		"password": "YOUR_PASSWORD",
		"tracking_number": "1234567890123456",
		"test": true
	}
})zv"},
      {"Dicom - Rate",
       R"zv({
	"carrier": "Dicom",
	"action": "GetAllRates",
	"params": {
		"username": "YOUR_USERNAME",
		"password": "YOUR_PASSWORD",
		"packages": [
			{
				"weight": 5,
				"length": 5,
				"width": 5,
				"height": 5
			}
		],
		"customs": [],
		"shipper": "Northern Sample Goods Ltd",
		"ship_addr1": "45 Birch Road",
		"ship_city": "Toronto",
		"ship_state": "ON",
		"ship_code": "M5V2T6",
		"ship_country": "CA",
		"to_country": "CA",
		"to_code": "V6B1A1",
		"weight_unit": "LBS",
		"length_unit": "IN",
		"packaging_type": "BX"
	}
})zv"},
      {"FedEx - Address Validation",
       R"zv({
  "carrier": "FedEx",
  "action": "AddressValidate",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "test": true
  }
})zv"},
      {"FedEx - Create Manifest",
       R"zv({
  "carrier": "FedEx",
  "action": "CreateManifest",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "test": true
  }
})zv"},
      {"FedEx - Create Manifest Smart Post",
       R"zv({
  "carrier": "FedEx",
  "action": "CreateManifest",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "smart_post_hub_id": "5531",
    "carrier_code": "FXSP",
    "test": true
  }
})zv"},
      {"FedEx - Freight Label w/ BOL",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "freight_account_number": "YOUR_FREIGHT_ACCOUNT_NUMBER",
    "service": "FEDEX_FREIGHT_ECONOMY",
    "lift_gate_required": true,
    "packages": [
      {
        "description": "Palletized fixtures",
        "weight": 200,
        "length": 150,
        "width": 90,
        "height": 100,
        "packaging_type": "PALLET",
        "freight_class": "50",
        "pieces": 10
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_addr2": "Dock 3",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Receiving",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"FedEx - Freight Label w/ BOL multi-pallet",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "freight_account_number": "YOUR_FREIGHT_ACCOUNT_NUMBER",
    "service": "FEDEX_FREIGHT_ECONOMY",
    "lift_gate_required": true,
    "packages": [
      {
        "description": "Palletized fixtures",
        "weight": 200,
        "length": 150,
        "width": 90,
        "height": 100,
        "packaging_type": "PALLET",
        "freight_class": "50",
        "pieces": 10
      },
      {
        "description": "Palletized fixtures",
        "weight": 200,
        "length": 150,
        "width": 90,
        "height": 100,
        "packaging_type": "PALLET",
        "freight_class": "50",
        "pieces": 10
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_addr2": "Dock 3",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Receiving",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"FedEx - Freight Rating",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "freight_account_number": "YOUR_FREIGHT_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 200,
        "freight_class": "50"
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_addr2": "Dock 3",
    "ship_country": "US",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_country": "US",
    "weight_unit": "LB",
    "test": true
  }
})zv"},
      {"FedEx - Freight Rating w/ liftgate",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "freight_account_number": "YOUR_FREIGHT_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 200,
        "freight_class": "50"
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_addr2": "Dock 3",
    "ship_country": "US",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_country": "US",
    "weight_unit": "LB",
    "test": true,
    "lift_gate_required": true
  }
})zv"},
      {"FedEx - Label",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true
  }
})zv"},
      {"FedEx - Label Alcohol",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15,
        "alcohol": true
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true
  }
})zv"},
      {"FedEx - Label Email Notifications",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true,
    "notify": [
      {
        "email": "notify@example.com",
        "type": "ON_EXCEPTION"
      }
    ]
  }
})zv"},
      {"FedEx - Label Hold at Location",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true,
    "hold_at_location": true,
    "hold_phone": "6085550199",
    "hold_addr1": "77 Depot Lane",
    "hold_city": "Madison",
    "hold_state": "WI",
    "hold_code": "53704",
    "hold_country": "US"
  }
})zv"},
      {"FedEx - Label IN -> IN with COD",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "shipper": "Sample Traders Pvt Ltd",
    "ship_contact": "Asha Example",
    "ship_addr1": "14 Park Street",
    "ship_city": "Mumbai",
    "ship_state": "MH",
    "ship_code": "400001",
    "ship_country": "IN",
    "ship_phone": "2255501234",
    "to_name": "Example Retail Pvt Ltd",
    "to_attention_name": "Ravi Placeholder",
    "to_addr1": "22 MG Road",
    "to_city": "Bengaluru",
    "to_state": "KA",
    "to_code": "560001",
    "to_country": "IN",
    "to_phone": "8055505678",
    "service": "STANDARD_OVERNIGHT",
    "image_type": "PNG",
    "packaging_type": "YOUR_PACKAGING",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LB",
    "length_unit": "IN",
    "currency": "INR",
    "packages": [
      {
        "weight": 5,
        "length": 1,
        "width": 1,
        "height": 1
      }
    ],
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US"
      }
    ],
    "test": true,
    "purpose": "SOLD",
    "cod_amount": 100,
    "cod_fund_type": "CASH"
  }
})zv"},
      {"FedEx - Label International",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "INTERNATIONAL_PRIORITY",
    "image_type": "PNG",
    "packaging_type": "YOUR_PACKAGING",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LB",
    "length_unit": "IN",
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 5,
        "length": 1,
        "width": 1,
        "height": 1
      }
    ],
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US"
      }
    ],
    "test": true
  }
})zv"},
      {"FedEx - Label International Documents Only",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "INTERNATIONAL_PRIORITY",
    "image_type": "PNG",
    "packaging_type": "FEDEX_ENVELOPE",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LB",
    "length_unit": "IN",
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 1
      }
    ],
    "customs": [
      {
        "customs_description": "Printed documents",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 0.5,
        "customs_line_amount": 0,
        "country_of_manufacture": "US"
      }
    ],
    "test": true,
    "customs_value": 0
  }
})zv"},
      {"FedEx - Label International w/ CI and NAFTA",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "INTERNATIONAL_PRIORITY",
    "image_type": "PNG",
    "packaging_type": "YOUR_PACKAGING",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LB",
    "length_unit": "IN",
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 5,
        "length": 1,
        "width": 1,
        "height": 1
      }
    ],
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US"
      },
      {
        "customs_description": "Wool scarf",
        "customs_quantity": 2,
        "customs_quantity_units": "EA",
        "customs_weight": 1.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US",
        "number_of_packages_per_commodity": 2
      }
    ],
    "test": true,
    "generate_docs": [
      "COMMERCIAL_INVOICE",
      "NAFTA_CERTIFICATE_OF_ORIGIN"
    ],
    "customs_value": 100
  }
})zv"},
      {"FedEx - Label Multi-package",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5
      },
      {
        "weight": 10
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true
  }
})zv"},
      {"FedEx - Label Multi-package International",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "INTERNATIONAL_PRIORITY",
    "image_type": "PNG",
    "packaging_type": "YOUR_PACKAGING",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LB",
    "length_unit": "IN",
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 5,
        "length": 1,
        "width": 1,
        "height": 1
      },
      {
        "weight": 5,
        "length": 1,
        "width": 1,
        "height": 1
      }
    ],
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US"
      }
    ],
    "test": true
  }
})zv"},
      {"FedEx - Label Reference Values",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15,
        "reference_code": "INVOICE_NUMBER",
        "reference_value": "INV-2002",
        "reference_code2": "P_O_NUMBER",
        "reference_value2": "PO-3003"
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true
  }
})zv"},
      {"FedEx - Label Residential",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true,
    "residential": true
  }
})zv"},
      {"FedEx - Label Return label",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "return_code": "PRINT_RETURN_LABEL",
    "ship_addr2": "Dock 3"
  }
})zv"},
      {"FedEx - Label SmartPost",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true,
    "service": "SMART_POST",
    "smart_post_indicia": "PARCEL_SELECT",
    "smart_post_hub_id": "5531"
  }
})zv"},
      {"FedEx - Label Third Party Billing",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true,
    "billing": [
      {
        "type": "transportation",
        "payment_type": "third_party",
        "company": "Example Freight Payers",
        "account": "YOUR_THIRD_PARTY_ACCOUNT",
        "postal_code": "53703",
        "country_code": "US"
      }
    ]
  }
})zv"},
      {"FedEx - Label with Insurance",
       R"zv({
  "carrier": "FedEx",
  "action": "SubmitShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 15,
        "insured_value": 200,
        "insured_currency": "USD"
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "packaging_type": "YOUR_PACKAGING",
    "test": true
  }
})zv"},
      {"FedEx - Locator",
       R"zv({
  "carrier": "FedEx",
  "action": "FindLocations",
  "params": {
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701-1234",
    "ship_country": "US",
    "attributes": [
      "SATURDAY_DROPOFFS"
    ],
    "results_requested": 4,
    "radius": 50,
    "test": true
  }
})zv"},
      {"FedEx - Pickup Cancel",
       R"zv({
  "carrier": "FedEx",
  "action": "CancelPickup",
  "params": {
    "pickup_id": "PU20250310001",
    "test": true
  }
})zv"},
      {"FedEx - Pickup Freight LTL",
       R"zv({
  "carrier": "FedEx",
  "action": "CreatePickup",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "freight_account_number": "YOUR_FREIGHT_ACCOUNT_NUMBER",
    "service": "FEDEX_FREIGHT_ECONOMY",
    "packages": [
      {
        "weight": 200,
        "packaging_type": "PALLET",
        "freight_class": "50",
        "pieces": 10
      }
    ],
    "pickup_company_name": "Sample Outfitters Inc",
    "pickup_contact_name": "Taylor Example",
    "pickup_addr1": "100 Harbor Way",
    "pickup_city": "Springfield",
    "pickup_state": "IL",
    "pickup_code": "62701",
    "pickup_country": "US",
    "pickup_phone": "2175550100",
    "pickup_addr2": "Door 2",
    "to_addr1": "200 Maple Avenue",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_country": "US",
    "pickup_date": "20250310",
    "ready_time": "0800",
    "close_time": "1600",
    "test": true
  }
})zv"},
      {"FedEx - Pickup Ground",
       R"zv({
  "carrier": "FedEx",
  "action": "CreatePickup",
  "params": {
    "weight": 10,
    "pickup_company_name": "Sample Outfitters Inc",
    "pickup_contact_name": "Taylor Example",
    "pickup_addr1": "100 Harbor Way",
    "pickup_city": "Springfield",
    "pickup_state": "IL",
    "pickup_code": "62701",
    "pickup_country": "US",
    "pickup_phone": "2175550100",
    "pickup_addr2": "Door 2",
    "pickup_date": "20250310",
    "ready_time": "0800",
    "close_time": "1600",
    "test": true
  }
})zv"},
      {"FedEx - Rate Future Date",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "packages": [
      {
        "weight": 2,
        "insured_value": 100
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "YOUR_PACKAGING",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true,
    "ship_date": "2031-06-16T10:00:00-05:00",
    "length_unit": "IN"
  }
})zv"},
      {"FedEx - Rates Insurance",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 2,
        "insured_value": 100
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "YOUR_PACKAGING",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true
  }
})zv"},
      {"FedEx - Rates Negotiated",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 2
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "YOUR_PACKAGING",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true,
    "negotiated_rates": true
  }
})zv"},
      {"FedEx - Rates OneRate",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 2
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "FEDEX_SMALL_BOX",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true,
    "fedex_one_rate": true,
    "service": "FEDEX_EXPRESS_SAVER"
  }
})zv"},
      {"FedEx - Rates Signature Required",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 2,
        "signature_type": "DIRECT"
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "YOUR_PACKAGING",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true
  }
})zv"},
      {"FedEx - Rates SmartPost",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 2
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "YOUR_PACKAGING",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true,
    "service": "SMART_POST",
    "smart_post_indicia": "PARCEL_SELECT",
    "smart_post_hub_id": "5531",
    "negotiated_rates": true
  }
})zv"},
      {"FedEx - Rating Hold at Location",
       R"zv({
  "carrier": "FedEx",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 2,
        "insured_value": 100
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LB",
    "packaging_type": "YOUR_PACKAGING",
    "dropoff_type": "REGULAR_PICKUP",
    "test": true,
    "hold_at_location": true,
    "hold_phone": "6085550199",
    "hold_addr1": "77 Depot Lane",
    "hold_city": "Madison",
    "hold_state": "WI",
    "hold_code": "53704",
    "hold_country": "US"
  }
})zv"},
      {"FedEx - Time in Transit",
       R"zv({
  "carrier": "FedEx",
  "action": "TimeInTransit",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "ship_code": "62701",
    "ship_country": "US",
    "to_code": "53703",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"FedEx - Tracking",
       R"zv({
  "carrier": "FedEx",
  "action": "Track",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "tracking_number": "123456789012"
  }
})zv"},
      {"FedEx - Tracking by Reference",
       R"zv({
  "carrier": "FedEx",
  "action": "Track",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "tracking_number": "ORDER-1001",
    "tracking_id_type": "CUSTOMER_REFERENCE"
  }
})zv"},
      {"FedEx - Void",
       R"zv({
  "carrier": "FedEx",
  "action": "VoidShipment",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "meter_number": "YOUR_METER_NUMBER",
    "key": "YOUR_KEY",
    "password": "YOUR_PASSWORD",
    "shipment_id": "123456789012",
    "test": true
  }
})zv"},
      {"GSO - Label",
       R"zv({
    "carrier": "GSO",
    "action": "SubmitShipment",
    "params": {
        "account_number": "YOUR_ACCOUNT_NUMBER",
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "service": "PDS",
        "packages": [
            {
                "weight": 15
            }
        ],
        "shipper": "Sample Outfitters Inc",
        "ship_addr1": "500 Figueroa Street",
        "ship_city": "Los Angeles",
        "ship_state": "CA",
        "ship_code": "90012",
        "ship_phone": "2135550100",
        "to_name": "Jordan Example",
        "to_addr1": "1 Market Plaza",
        "to_city": "San Francisco",
        "to_state": "CA",
        "to_code": "94105",
        "to_phone": "4155550142",
        "test": true
    }
})zv"},
      {"GSO - Label Void",
       R"zv({
    "carrier": "GSO",
    "action": "VoidShipment",
    "params": {
        "account_number": "YOUR_ACCOUNT_NUMBER",
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "shipment_id": "A1B2C3",
        "test": true
    }
})zv"},
      {"GSO - Rates",
       R"zv({
    "carrier": "GSO",
    "action": "GetAllRates",
    "params": {
        "account_number": "YOUR_ACCOUNT_NUMBER",
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "ship_code": "90012",
        "to_code": "94105",
        "test": true
    }
})zv"},
      {"GSO - Track",
       R"zv({
    "carrier": "GSO",
    "action": "Track",
    "params": {
        "account_number": "YOUR_ACCOUNT_NUMBER",
        "username": "YOUR_USERNAME",
        "password": "YOUR_PASSWORD",
        "tracking_number": "123456789012"
    }
})zv"},
      {"OnTrac - Label",
       R"zv({
  "carrier": "OnTrac",
  "action": "SubmitShipment",
  "params": {
    "service": "S",
    "packages": [
      {
        "weight": 15
      }
    ],
    "packaging_type": "YOUR_PACKAGING",
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "500 Figueroa Street",
    "ship_city": "Los Angeles",
    "ship_state": "CA",
    "ship_code": "90012",
    "ship_phone": "2135550100",
    "to_name": "Jordan Example",
    "to_addr1": "1 Market Plaza",
    "to_city": "San Francisco",
    "to_state": "CA",
    "to_code": "94105",
    "to_phone": "4155550142",
    "weight_unit": "LB",
    "test": true
  }
})zv"},
      {"OnTrac - Pickup",
       R"zv({
  "carrier": "OnTrac",
  "action": "CreatePickup",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "password": "YOUR_PASSWORD",
    "pickup_company_name": "Sample Outfitters Inc",
    "pickup_contact_name": "Taylor Example",
    "pickup_addr1": "500 Figueroa Street",
    "pickup_city": "Los Angeles",
    "pickup_state": "CA",
    "pickup_code": "90012",
    "pickup_phone": "2135550100",
    "to_code": "94105",
    "pickup_date": "20250310",
    "ready_time": "09:00:00.0Z",
    "close_time": "17:00:00.0Z",
    "test": true
  }
})zv"},
      {"OnTrac - Rates",
       R"zv({
  "carrier": "OnTrac",
  "action": "GetAllRates",
  "params": {
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 20.2,
        "length": 5,
        "width": 7,
        "height": 7
      }
    ],
    "customs": [],
    "ship_code": "90012",
    "to_code": "94105",
    "weight_unit": "LB",
    "service": "",
    "test": true
  }
})zv"},
      {"OnTrac - Tracking",
       R"zv({
  "carrier": "OnTrac",
  "action": "Track",
  "params": {
    "tracking_number": "D10000000000001"
  }
})zv"},
      {"Stamps - APO Military Address",
       R"zv({
  "carrier": "stamps",
  "action": "SubmitShipment",
  "params": {
    "username": "",
    "password": "",
    "packages": [
      {
        "weight": 5,
        "length": 6,
        "width": 7,
        "height": 8
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "service": "US-PM",
    "reference_value": "REF-5005",
    "test": true,
    "customs_value": 200,
    "customs_content_type": "Commercial Sample",
    "customs": [
      {
        "customs_description": "Sample fabric",
        "customs_quantity": 1,
        "customs_weight": 1,
        "customs_value": 200,
        "customs_hs_tariff": "520811",
        "customs_origin_country": "US"
      }
    ],
    "to_name": "Sgt Alex Example",
    "to_addr1": "Unit 2050 Box 4190",
    "to_city": "APO",
    "to_state": "AP",
    "to_code": "96278",
    "to_country": "US"
  }
})zv"},
      {"Stamps - Address Validation",
       R"zv({
  "carrier": "stamps",
  "action": "AddressValidate",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "test": true
  }
})zv"},
      {"Stamps - Create Manifest (Scan Form)",
       R"zv({
  "carrier": "stamps",
  "action": "CreateManifest",
  "params": {
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "ship_date": "2025-03-10",
    "test": false
  }
})zv"},
      {"Stamps - Get Account Info",
       R"zv({
  "carrier": "stamps",
  "action": "AccountInfo",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "test": true
  }
})zv"},
      {"Stamps - Label",
       R"zv({
  "carrier": "stamps",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5,
        "length": 6,
        "width": 7,
        "height": 8
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "service": "US-PM",
    "reference_value": "REF-5005",
    "test": true
  }
})zv"},
      {"Stamps - Label Hidden Postage",
       R"zv({
  "carrier": "stamps",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5,
        "length": 6,
        "width": 7,
        "height": 8
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "service": "US-PM",
    "reference_value": "REF-5005",
    "test": true,
    "addons": [
      "SC-A-HP"
    ]
  }
})zv"},
      {"Stamps - Label International",
       R"zv({
  "carrier": "stamps",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5,
        "length": 6,
        "width": 7,
        "height": 8
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "service": "US-PM",
    "reference_value": "REF-5005",
    "test": true,
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "customs_value": 200,
    "customs_content_type": "Commercial Sample",
    "customs": [
      {
        "customs_description": "Sample fabric",
        "customs_quantity": 1,
        "customs_weight": 1,
        "customs_value": 200,
        "customs_hs_tariff": "520811",
        "customs_origin_country": "US"
      }
    ]
  }
})zv"},
      {"Stamps - Label Signature Required",
       R"zv({
  "carrier": "stamps",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5,
        "length": 6,
        "width": 7,
        "height": 8,
        "signature_type": "DIRECT"
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "service": "US-PM",
    "reference_value": "REF-5005",
    "test": true
  }
})zv"},
      {"Stamps - Pickup Schedule",
       R"zv({
  "carrier": "stamps",
  "action": "CreatePickup",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "number_of_priority_mail_pieces": 1,
    "pickup_total_weight": 20,
    "pickup_location": "FrontDoor",
    "pickup_company_name": "Sample Outfitters Inc",
    "pickup_contact_name": "Taylor Example",
    "pickup_addr1": "100 Harbor Way",
    "pickup_city": "Springfield",
    "pickup_state": "IL",
    "pickup_code": "62701",
    "pickup_phone": "2175550100",
    "test": true
  }
})zv"},
      {"Stamps - Purchase Postage",
       R"zv({
  "carrier": "stamps",
  "action": "PurchasePostage",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "amount": 10,
    "test": true
  }
})zv"},
      {"Stamps - Rates",
       R"zv({
  "carrier": "stamps",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 20
      }
    ],
    "ship_code": "62701",
    "to_code": "53703"
  }
})zv"},
      {"Stamps - Rates Insurance",
       R"zv({
  "carrier": "Stamps",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5,
        "insured_value": 100
      }
    ],
    "residential": true,
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "test": true
  }
})zv"},
      {"Stamps - Rates Signature Required",
       R"zv({
  "carrier": "stamps",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "packages": [
      {
        "weight": 20,
        "signature_type": "DIRECT"
      }
    ],
    "ship_code": "62701",
    "to_code": "53703"
  }
})zv"},
      {"Stamps - Tracking",
       R"zv({
  "carrier": "stamps",
  "action": "Track",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "tracking_number": "9400100000000000000001"
  }
})zv"},
      {"Stamps - Void",
       R"zv({
  "carrier": "stamps",
  "action": "VoidShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "shipment_id": "1a2b3c4d-0000-4000-8000-00000000abcd",
    "test": true
  }
})zv"},
      {"UPS - Address Validation",
       R"zv({
  "carrier": "UPS",
  "action": "AddressValidate",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"UPS - Download CSV",
       R"zv({
  "carrier": "UPS",
  "action": "GetSubscription",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "subscription_name": "SampleSubscription",
    "begin_date": "20250301000000",
    "end_date": "20250307235959"
  }
})zv"},
      {"UPS - Freight Rate",
       R"zv({
    "carrier": "UPS",
    "action": "GetAllRates",
    "params": {
        "freight_account_number": "YOUR_ACCOUNT_NUMBER",
        "packages": [
            {
                "weight": 200,
                "freight_class": "50",
                "description": "Boxed hardware"
            }
        ],
        "shipper": "Sample Outfitters Inc",
        "ship_addr1": "100 Harbor Way",
        "ship_city": "Springfield",
        "ship_state": "IL",
        "ship_code": "62701",
        "ship_addr2": "Dock 3",
        "ship_country": "US",
        "to_city": "Madison",
        "to_state": "WI",
        "to_code": "53703",
        "to_country": "US",
        "weight_unit": "LB",
        "test": true
    }
})zv"},
      {"UPS - International w/ Com. Inv.",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "14",
    "image_type": "PNG",
    "packaging_type": "02",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "customs_forms": "01",
    "invoice": "INV-1001",
    "invoice_date": "20250310",
    "reason_for_export": "SALE",
    "invoice_line_total": 100,
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 1,
        "length": 1,
        "width": 1,
        "height": 1,
        "reference_code": "TN",
        "reference_value": "ORDER-1001"
      }
    ],
    "customs": [
      {
        "invoice_line_part_number": "PART-01",
        "invoice_line_description": "Cotton shirt",
        "invoice_line_value": "100",
        "invoice_line_origin_country_code": "CA",
        "customs_quantity_units": "EA"
      }
    ],
    "test": true
  }
})zv"},
      {"UPS - International w/ discount, freight charges",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "14",
    "image_type": "PNG",
    "packaging_type": "02",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "customs_forms": "01",
    "invoice": "INV-1001",
    "invoice_date": "20250310",
    "reason_for_export": "SALE",
    "invoice_line_total": 100,
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 1,
        "length": 1,
        "width": 1,
        "height": 1,
        "reference_code": "TN",
        "reference_value": "ORDER-1001"
      }
    ],
    "customs": [
      {
        "invoice_line_part_number": "PART-01",
        "invoice_line_description": "Cotton shirt",
        "invoice_line_value": "100",
        "invoice_line_origin_country_code": "CA",
        "customs_quantity_units": "EA"
      }
    ],
    "test": true,
    "customs_discount": 12.5,
    "freight_charges": 20
  }
})zv"},
      {"UPS - Label",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"UPS - Label Direct Signature",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7,
        "signature_type": "2"
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"UPS - Label Email Notifications",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true,
    "notify": [
      {
        "email": "notify@example.com",
        "type": "6"
      }
    ]
  }
})zv"},
      {"UPS - Label GFP",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7,
        "freight_class": "55"
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true,
    "frs_shipment": true
  }
})zv"},
      {"UPS - Label Insurance",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7,
        "insured_currency": "USD",
        "insured_value": 150
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"UPS - Label International Bill Receiver",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "14",
    "image_type": "PNG",
    "packaging_type": "02",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "customs_forms": "01",
    "invoice": "INV-1001",
    "invoice_date": "20250310",
    "reason_for_export": "SALE",
    "invoice_line_total": 100,
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 1,
        "length": 1,
        "width": 1,
        "height": 1,
        "reference_code": "TN",
        "reference_value": "ORDER-1001"
      }
    ],
    "customs": [
      {
        "invoice_line_part_number": "PART-01",
        "invoice_line_description": "Cotton shirt",
        "invoice_line_value": "100",
        "invoice_line_origin_country_code": "CA",
        "customs_quantity_units": "EA"
      }
    ],
    "test": true,
    "billing": [
      {
        "type": "duties",
        "payment_type": "recipient",
        "account": "YOUR_RECIPIENT_ACCOUNT"
      },
      {
        "type": "transportation",
        "payment_type": "sender"
      }
    ],
    "customs_payment_type": "RECIPIENT",
    "customs_account_number": "YOUR_CUSTOMS_ACCOUNT_NUMBER"
  }
})zv"},
      {"UPS - Label Letter",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "14",
    "image_type": "PNG",
    "packaging_type": "01",
    "pickup_type": "02",
    "shipment_description": "Printed documents",
    "packages": [
      {
        "weight": 1,
        "reference_code": "TN",
        "reference_value": "LETTER-7"
      }
    ],
    "weight_unit": "LBS",
    "length_unit": "IN",
    "test": true
  }
})zv"},
      {"UPS - Label Return",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true,
    "return_code": "9",
    "from_company": "Sample Returns Dept",
    "from_name": "Jamie Example",
    "from_addr1": "9 Return Road",
    "from_addr2": "Bay 2",
    "from_city": "Madison",
    "from_state": "WI",
    "from_code": "53703"
  }
})zv"},
      {"UPS - Label Third Party Billing",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true,
    "billing": [
      {
        "type": "transportation",
        "payment_type": "third_party",
        "account": "YOUR_THIRD_PARTY_ACCOUNT",
        "postal_code": "53703",
        "country_code": "US"
      }
    ]
  }
})zv"},
      {"UPS - Label w/ Access Point",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "service": "03",
    "image_type": "GIF",
    "packages": [
      {
        "weight": 4,
        "length": 7
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true,
    "alt_name": "Corner Parcel Shop",
    "alt_addr1": "510 Market Street",
    "alt_city": "Madison",
    "alt_state": "WI",
    "alt_code": "53703",
    "alt_country": "US",
    "to_email": "receiver@example.com"
  }
})zv"},
      {"UPS - Letter International w/ Com. Inv.",
       R"zv({
  "carrier": "UPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "shipper": "Northern Sample Goods Ltd",
    "ship_contact": "Casey Sample",
    "ship_addr1": "45 Birch Road",
    "ship_city": "Toronto",
    "ship_state": "ON",
    "ship_code": "M5V2T6",
    "ship_country": "CA",
    "ship_phone": "4165550123",
    "to_name": "Example Receiving Co",
    "to_attention_name": "Riley Placeholder",
    "to_addr1": "300 Oak Street",
    "to_city": "Buffalo",
    "to_state": "NY",
    "to_code": "14202",
    "to_country": "US",
    "to_phone": "7165550188",
    "service": "14",
    "image_type": "PNG",
    "packaging_type": "01",
    "pickup_type": "02",
    "shipment_description": "Sample garments",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "customs_forms": "01",
    "invoice_date": "20250310",
    "reason_for_export": "SALE",
    "invoice_line_total": 100,
    "currency": "CAD",
    "sold_company": "Example Receiving Co",
    "sold_name": "Riley Placeholder",
    "sold_tax_id": "123456789",
    "sold_phone": "7165550188",
    "sold_addr1": "12 Queen Street",
    "sold_city": "Ottawa",
    "sold_state": "ON",
    "sold_code": "K1P5E7",
    "sold_country": "CA",
    "packages": [
      {
        "weight": 1,
        "reference_code": "TN",
        "reference_value": "ORDER-1002"
      }
    ],
    "customs": [
      {
        "invoice_line_part_number": "PART-01",
        "invoice_line_description": "Cotton shirt",
        "invoice_line_value": "100",
        "invoice_line_origin_country_code": "CA",
        "customs_quantity_units": "EA"
      }
    ],
    "test": true,
    "documents_only": true
  }
})zv"},
      {"UPS - Locator",
       R"zv({
  "carrier": "UPS",
  "action": "FindLocations",
  "params": {
    "request_option": "64",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_code_extended": "1234",
    "ship_country": "US"
  }
})zv"},
      {"UPS - Pickup Cancel",
       R"zv({
  "carrier": "UPS",
  "action": "CancelPickup",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "pickup_id": "2929602E9CP",
    "test": true
  }
})zv"},
      {"UPS - Pickup Rate",
       R"zv({
  "carrier": "UPS",
  "action": "PickupRate",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "pickup_addr1": "100 Harbor Way",
    "pickup_city": "Springfield",
    "pickup_state": "IL",
    "pickup_code": "62701",
    "pickup_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"UPS - Pickup Schedule",
       R"zv({
  "carrier": "UPS",
  "action": "CreatePickup",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "pickup_company_name": "Sample Outfitters Inc",
    "pickup_contact_name": "Taylor Example",
    "pickup_addr1": "100 Harbor Way",
    "pickup_city": "Springfield",
    "pickup_state": "IL",
    "pickup_code": "62701",
    "pickup_country": "US",
    "pickup_phone": "2175550100",
    "pickup_service_code": "002",
    "pickup_container_code": "01",
    "pickup_quantity": 1,
    "pickup_destination": "US",
    "payment_method": "00",
    "pickup_date": "20250310",
    "ready_time": "0800",
    "close_time": "0900",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"UPS - Pickup Status",
       R"zv({
  "carrier": "UPS",
  "action": "PickupStatus",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "test": true
  }
})zv"},
      {"UPS - Rates Daily",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "01",
    "customer_classification": "01",
    "packaging_type": "02"
  }
})zv"},
      {"UPS - Rates Ground Freight Pricing",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 10,
        "length": 5,
        "width": 5,
        "height": 5,
        "freight_class": "50"
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "01",
    "customer_classification": "01",
    "packaging_type": "02",
    "ground_freight": true,
    "to_state": "WI"
  }
})zv"},
      {"UPS - Rates Insurance",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5,
        "insured_currency": "USD",
        "insured_value": 250
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "01",
    "customer_classification": "01",
    "packaging_type": "02",
    "residential": true,
    "test": true
  }
})zv"},
      {"UPS - Rates International",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "CA",
    "to_code": "V6B1A1",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "01",
    "customer_classification": "01",
    "packaging_type": "02",
    "residential": true,
    "test": true
  }
})zv"},
      {"UPS - Rates Negotiated",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5,
        "insured_currency": "USD",
        "insured_value": 250
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "01",
    "customer_classification": "01",
    "packaging_type": "02",
    "negotiated_rates": true,
    "residential": true,
    "to_state": "WI",
    "test": true
  }
})zv"},
      {"UPS - Rates Retail",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "account_number": "YOUR_ACCOUNT_NUMBER",
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "03",
    "customer_classification": "00",
    "packaging_type": "02"
  }
})zv"},
      {"UPS - Rating w/ Access Point",
       R"zv({
  "carrier": "UPS",
  "action": "GetAllRates",
  "params": {
    "packages": [
      {
        "weight": 5,
        "length": 5,
        "width": 5,
        "height": 5
      }
    ],
    "customs": [],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "weight_unit": "LBS",
    "length_unit": "IN",
    "pickup_type": "01",
    "customer_classification": "01",
    "packaging_type": "02",
    "alt_name": "Corner Parcel Shop",
    "alt_addr1": "510 Market Street",
    "alt_city": "Madison",
    "alt_state": "WI",
    "alt_code": "53703",
    "alt_country": "US"
  }
})zv"},
      {"UPS - Time in Transit",
       R"zv({
  "carrier": "UPS",
  "action": "TimeInTransit",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "shipper": "Sample Outfitters Inc",
    "ship_contact": "Taylor Example",
    "ship_phone": "2175550100",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_country": "US",
    "to_country": "US",
    "to_code": "53703",
    "test": true
  }
})zv"},
      {"UPS - Time in Transit International",
       R"zv({
  "carrier": "UPS",
  "action": "TimeInTransit",
  "params": {
    "ship_city": "Springfield",
    "ship_code": "62701",
    "ship_country": "US",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "documents_only": true,
    "num_of_packages": 4,
    "weight": 5,
    "weight_unit": "LBS",
    "monetary_value": 20,
    "currency": "USD",
    "test": true
  }
})zv"},
      {"UPS - Tracking",
       R"zv({
  "carrier": "UPS",
  "action": "Track",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "tracking_number": "1Z1234567890123456"
  }
})zv"},
      {"UPS - Void",
       R"zv({
  "carrier": "UPS",
  "action": "VoidShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "password": "YOUR_PASSWORD",
    "key": "YOUR_KEY",
    "shipment_id": "1Z1234567890123456",
    "test": true
  }
})zv"},
      {"USPS - Address Validation",
       R"zv({
  "carrier": "USPS",
  "action": "AddressValidate",
  "params": {
    "username": "YOUR_USERNAME",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"USPS - Create Manifest",
       R"zv({
  "carrier": "USPS",
  "action": "CreateManifest",
  "params": {
    "username": "YOUR_USERNAME",
    "shipment_ids": [
      "420537039205590000000000000000"
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "image_type": "PDF",
    "test": true
  }
})zv"},
      {"USPS - Label",
       R"zv({
  "carrier": "USPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "PRIORITY",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4,
        "length": 8,
        "width": 6,
        "height": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_contact": "Taylor Example",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"USPS - Label First Class Mail International ",
       R"zv({
  "carrier": "USPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "US-FCI",
    "customs_content_type": "SAMPLE",
    "reference_value": "REF-4004",
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "packages": [
      {
        "weight": 2,
        "length": 6,
        "width": 6,
        "height": 4
      }
    ],
    "customs": [
      {
        "customs_description": "Sample fabric",
        "customs_quantity": 1,
        "customs_weight": 1,
        "customs_value": 20,
        "customs_hs_tariff": "",
        "customs_origin_country": "US"
      }
    ],
    "test": true
  }
})zv"},
      {"USPS - Label International Express Mail",
       R"zv({
  "carrier": "USPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "US-EMI",
    "customs_content_type": "SAMPLE",
    "reference_value": "REF-4004",
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "packages": [
      {
        "weight": 2,
        "length": 6,
        "width": 6,
        "height": 4
      }
    ],
    "customs": [
      {
        "customs_description": "Sample fabric",
        "customs_quantity": 1,
        "customs_weight": 1,
        "customs_value": 20,
        "customs_hs_tariff": "",
        "customs_origin_country": "US"
      }
    ],
    "test": true
  }
})zv"},
      {"USPS - Label International Priority Mail",
       R"zv({
  "carrier": "USPS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "US-PMI",
    "customs_content_type": "SAMPLE",
    "reference_value": "REF-4004",
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_country": "US",
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "packages": [
      {
        "weight": 2,
        "length": 6,
        "width": 6,
        "height": 4
      }
    ],
    "customs": [
      {
        "customs_description": "Sample fabric",
        "customs_quantity": 1,
        "customs_weight": 1,
        "customs_value": 20,
        "customs_hs_tariff": "",
        "customs_origin_country": "US"
      }
    ],
    "test": true
  }
})zv"},
      {"USPS - Rate International",
       R"zv({
  "carrier": "USPS",
  "action": "GetAllRates",
  "params": {
    "packages": [
      {
        "weight": 6,
        "length": 10,
        "width": 8,
        "height": 6
      }
    ],
    "ship_code": "62701",
    "to_country": "AU"
  }
})zv"},
      {"USPS - Rate Regional",
       R"zv({
  "carrier": "USPS",
  "action": "GetAllRates",
  "params": {
    "service": "Priority Commercial",
    "packaging_type": "Regional Rate Box A",
    "packages": [
      {
        "weight": 6
      }
    ],
    "ship_code": "62701",
    "to_code": "53703"
  }
})zv"},
      {"USPS - Rates",
       R"zv({
  "carrier": "USPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "packages": [
      {
        "weight": 6
      }
    ],
    "ship_code": "62701",
    "to_code": "53703"
  }
})zv"},
      {"USPS - Rates First Class",
       R"zv({
  "carrier": "USPS",
  "action": "GetAllRates",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "First Class",
    "packages": [
      {
        "weight": 0.3,
        "first_class_mail_type": "PARCEL"
      }
    ],
    "ship_code": "62701",
    "to_code": "53703"
  }
})zv"},
      {"USPS - Tracking",
       R"zv({
  "carrier": "USPS",
  "action": "Track",
  "params": {
    "username": "YOUR_USERNAME",
    "tracking_number": "9400100000000000000000"
  }
})zv"},
      {"USPS-eVS - Label",
       R"zv({
  "carrier": "USPS-eVS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "PRIORITY",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4.3,
        "length": 8,
        "width": 6,
        "height": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_contact": "Taylor Example",
    "ship_country": "US",
    "to_name": "Jordan Example",
    "to_addr1": "200 Maple Avenue",
    "to_addr2": "Suite 4",
    "to_city": "Madison",
    "to_state": "WI",
    "to_code": "53703",
    "to_phone": "608-555-0142",
    "to_country": "US",
    "test": true
  }
})zv"},
      {"USPS-eVS - Label APO",
       R"zv({
  "carrier": "USPS-eVS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "PRIORITY",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4.3,
        "length": 8,
        "width": 6,
        "height": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_contact": "Taylor Example",
    "ship_country": "US",
    "test": true,
    "to_name": "Sgt Alex Example",
    "to_addr1": "Unit 2050 Box 4190",
    "to_city": "APO",
    "to_state": "AP",
    "to_code": "96278",
    "to_country": "US",
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US"
      },
      {
        "customs_description": "Wool scarf",
        "customs_quantity": 2,
        "customs_quantity_units": "EA",
        "customs_weight": 1.5,
        "customs_line_amount": 50,
        "country_of_manufacture": "US",
        "number_of_packages_per_commodity": 2
      }
    ]
  }
})zv"},
      {"USPS-eVS - Label Express Mail International",
       R"zv({
  "carrier": "USPS-eVS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "US-EMI",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4.3,
        "length": 8,
        "width": 6,
        "height": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_contact": "Taylor Example",
    "ship_country": "US",
    "test": true,
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "customs_content_type": "SAMPLE",
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "country_of_manufacture": "US",
        "customs_value": 50
      },
      {
        "customs_description": "Wool scarf",
        "customs_quantity": 2,
        "customs_quantity_units": "EA",
        "customs_weight": 1.5,
        "country_of_manufacture": "US",
        "number_of_packages_per_commodity": 2,
        "customs_value": 50
      }
    ]
  }
})zv"},
      {"USPS-eVS - Label First Class Mail International",
       R"zv({
  "carrier": "USPS-eVS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "US-FCI",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4.3,
        "length": 8,
        "width": 6,
        "height": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_contact": "Taylor Example",
    "ship_country": "US",
    "test": true,
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "customs_content_type": "SAMPLE",
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "country_of_manufacture": "US",
        "customs_value": 50
      }
    ]
  }
})zv"},
      {"USPS-eVS - Label Priority Mail International",
       R"zv({
  "carrier": "USPS-eVS",
  "action": "SubmitShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "service": "US-PMI",
    "image_type": "PDF",
    "packages": [
      {
        "weight": 4.3,
        "length": 8,
        "width": 6,
        "height": 4
      }
    ],
    "shipper": "Sample Outfitters Inc",
    "ship_addr1": "100 Harbor Way",
    "ship_city": "Springfield",
    "ship_state": "IL",
    "ship_code": "62701",
    "ship_phone": "2175550100",
    "ship_contact": "Taylor Example",
    "ship_country": "US",
    "test": true,
    "to_name": "Morgan Sample",
    "to_addr1": "88 Lakeshore Drive",
    "to_city": "Vancouver",
    "to_state": "BC",
    "to_code": "V6B1A1",
    "to_country": "CA",
    "to_phone": "6045550177",
    "customs_content_type": "SAMPLE",
    "customs": [
      {
        "customs_description": "Cotton shirt",
        "customs_quantity": 1,
        "customs_quantity_units": "EA",
        "customs_weight": 2.5,
        "country_of_manufacture": "US",
        "customs_value": 50
      },
      {
        "customs_description": "Wool scarf",
        "customs_quantity": 2,
        "customs_quantity_units": "EA",
        "customs_weight": 1.5,
        "country_of_manufacture": "US",
        "number_of_packages_per_commodity": 2,
        "customs_value": 50
      }
    ]
  }
})zv"},
      {"USPS-eVS - Void",
       R"zv({
  "carrier": "USPS-eVS",
  "action": "VoidShipment",
  "params": {
    "username": "YOUR_USERNAME",
    "shipment_id": "420537039205590000000000000001",
    "test": true
  }
})zv"},
  };
  // Returned by reference without copying the texts; this is valid because the table is static and
  // lives until the program shuts down. It is const, so callers share it for reading and must copy
  // a body before editing it.
  return table;
}

}  // namespace zv::examples
