/*
 * Requests a SCAN form covering the shipments in p.ShipmentIDs and returns it as a manifest
 * document. The clock is passed to BuildSCANRequest, so its result depends only on its arguments.
 */
#include <cstdio>

#include "usps/carrier.h"
#include "usps/usps.h"

namespace zv::usps {

scan::SCANRequest BuildSCANRequest(const shipping::Params& p, const helpers::ZonedTime& now) {
  scan::SCANRequest r;
  r.UserID = p.Username;  // sent as given, also when empty
  r.FromName = p.Shipper;
  r.FromAddress1 = p.ShipAddr2;  // the two street lines go crossed
  r.FromAddress2 = p.ShipAddr1;
  r.FromCity = p.ShipCity;
  r.FromState = p.ShipState;
  r.FromZip5 = p.ShipCode;
  r.FromZip4 = p.ShipCodeExtended;
  // One entry per id, in the given order, duplicates included.
  for (const auto& id : p.ShipmentIDs) r.Shipment.PackageDetail.push_back({id});

  using namespace std::chrono;
  // The offset is added before the split into day and time, so both are local: 02:30:05 with an
  // offset of -5 hours gives the previous day and MailTime "213005".
  auto local = now.time + now.offset;
  auto day = floor<days>(local);
  year_month_day ymd{day};
  hh_mm_ss<seconds> tod{floor<seconds>(local - day)};
  char date[16], time[16];
  std::snprintf(date, sizeof date, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  std::snprintf(time, sizeof time, "%02d%02d%02d", static_cast<int>(tod.hours().count()),
                static_cast<int>(tod.minutes().count()), static_cast<int>(tod.seconds().count()));
  r.MailDate = date;
  r.MailTime = time;
  return r;
}

shipping::OpResult Carrier::CreateManifest() {
  const shipping::Params p = request_.Params;
  scan::Client client;
  client.Test = p.DebugMode;
  scan::ScanForm form = client.CreateScanForm(BuildSCANRequest(p, helpers::ZonedTime::Now()));

  shipping::OpResult result;
  // Read after CreateScanForm, which is what fills the client's transactions and errors.
  result.Response.Transactions = client.Transactions;
  shipping::CreateManifestResponse data;
  data.Errors = client.Errors;
  // A form number without its image is kept (with the entry saying so).
  if (!form.Image.empty() || !form.Number.empty()) data.Documents.push_back({form.Number, "", form.Image});
  result.Response.Data = std::move(data);
  // Data is set even when Err is, so entries and a partial form survive a failure.
  result.Err = form.Err;
  return result;
}

}  // namespace zv::usps
