// A carrier that drops the kept-alive connection after reading a booking:
// the booking reached the carrier once, and the caller is told it failed.
#include <gtest/gtest.h>

#include <string>

#include "tests/mock/mock_carrier.h"
#include "tests/support/e2e.h"

namespace zv::transport {
namespace {

using mock::Fault;

TEST(BookingOnce, DroppedShipmentIsNotSentAgain) {
  mock::MockCarrier mock;
  auto scope = mock::PointCarrier(mock, "dpd");
  mock.SetHandler([](const mock::RecordedRequest& r) {
    if (r.Path == "/user/?action=login") {
      return mock::Answer{.Status = 200, .Body = R"({"data":{"flag":true,"geoSession":"S1"},"error":null})"};
    }
    if (r.Path == "/shipping/shipment") return mock::Answer{.Status = 200, .Mode = Fault::kCloseNoAnswer};
    return mock::Answer{.Status = 200, .Body = "<html>label</html>"};
  });
  auto d = test::Exec(
      R"({"carrier":"dpd","action":"submitshipment","params":{"username":"u","password":"p","to_name":"Bob"}})");
  EXPECT_EQ(test::Code(d), 500);
  EXPECT_FALSE(test::Message(d).empty());
  size_t bookings = 0;
  for (const auto& r : mock.Requests()) bookings += r.Path == "/shipping/shipment";
  EXPECT_EQ(bookings, 1u);
  // The login went first, on a connection the booking did not reuse.
  auto seen = mock.Requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Path, "/user/?action=login");
  EXPECT_NE(seen[1].Connection, seen[0].Connection);
}

}  // namespace
}  // namespace zv::transport
