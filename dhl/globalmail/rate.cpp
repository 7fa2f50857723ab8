/*
 * Answers a rate request with shipping::EmptyAnswer(), reading nothing from the request.
 */
#include "dhl/globalmail/carrier.h"

namespace zv::dhl::globalmail {

shipping::OpResult Carrier::GetAllRates() { return shipping::EmptyAnswer(); }

}  // namespace zv::dhl::globalmail
