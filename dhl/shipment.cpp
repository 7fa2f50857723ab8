/*
 * Books a shipment: the request is built for the current moment and handed to Run, flagged as a
 * booking.
 */
#include "dhl/carrier.h"
#include "dhl/express.h"

namespace zv::dhl {

shipping::OpResult Carrier::SubmitShipment() {
  shipping::Params& p = request_.Params;
  xml::Element request = BuildShipmentRequest(p, Moment::Current());
  return Run(request, p.DebugMode, ParseShipmentAnswer, /*check_times=*/false, /*booking=*/true);
}

}  // namespace zv::dhl
