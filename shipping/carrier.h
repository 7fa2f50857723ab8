#pragma once
// The interface every carrier adapter implements, and the result of one
// operation.
#include <memory>
#include <optional>
#include <string>

#include "shipping/records.h"
#include "shipping/request.h"

namespace zv::shipping {

// What an operation answers.
struct CarrierResponse {
  std::optional<std::string> Error;  // a note an operation may keep; never reported
  List<Transaction> Transactions;     // exchanges with the carrier, in order
  AnyData Data;                       // the response record, or null
};

// An operation's response and its error (absent on success); the error's
// text becomes the envelope's error message with code 500.
struct OpResult {
  CarrierResponse Response;
  std::optional<std::string> Err;
};

class Carrier {
 public:
  virtual ~Carrier() = default;
  virtual OpResult AccountInfo() = 0;
  virtual OpResult CancelPickup() = 0;
  virtual OpResult CreateManifest() = 0;
  virtual OpResult CreatePickup() = 0;
  virtual OpResult FindLocations() = 0;
  virtual OpResult GetAllRates() = 0;
  virtual OpResult GetSubscription() = 0;
  // Stores a copy of the whole request; no check, no other effect.
  virtual void New(const shipping::Request& request) = 0;
  virtual OpResult PickupRate() = 0;
  virtual OpResult PickupStatus() = 0;
  virtual OpResult PurchasePostage() = 0;
  virtual OpResult SubmitShipment() = 0;
  virtual OpResult TimeInTransit() = 0;
  virtual OpResult Track() = 0;
  virtual OpResult ValidateAddress() = 0;
  virtual OpResult VoidShipment() = 0;
};

// The two fixed answers of an operation a carrier does not offer.
inline OpResult UnsupportedAction() { return OpResult{{}, std::string("Unsupported action")}; }
inline OpResult EmptyAnswer() { return OpResult{}; }
// The answer of an operation whose carrier work this build does not have yet.
inline OpResult NotBuilt(const std::string& carrier, const std::string& operation) {
  return OpResult{{}, "not implemented in this build: " + carrier + " " + operation};
}

// Declares every operation of the interface in an adapter's class body.
#define ZV_CARRIER_OPERATIONS                                     \
 public:                                                          \
  ::zv::shipping::OpResult AccountInfo() override;                \
  ::zv::shipping::OpResult CancelPickup() override;               \
  ::zv::shipping::OpResult CreateManifest() override;             \
  ::zv::shipping::OpResult CreatePickup() override;               \
  ::zv::shipping::OpResult FindLocations() override;              \
  ::zv::shipping::OpResult GetAllRates() override;                \
  ::zv::shipping::OpResult GetSubscription() override;            \
  void New(const ::zv::shipping::Request& request) override;     \
  ::zv::shipping::OpResult PickupRate() override;                 \
  ::zv::shipping::OpResult PickupStatus() override;               \
  ::zv::shipping::OpResult PurchasePostage() override;            \
  ::zv::shipping::OpResult SubmitShipment() override;             \
  ::zv::shipping::OpResult TimeInTransit() override;              \
  ::zv::shipping::OpResult Track() override;                      \
  ::zv::shipping::OpResult ValidateAddress() override;            \
  ::zv::shipping::OpResult VoidShipment() override;

}  // namespace zv::shipping
