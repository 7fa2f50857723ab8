// Feeds arbitrary answers to the SOAP client of every carrier service: the
// first byte picks the service's client profile, the second the answer's
// status and content type (fuzz/support/answers.h), the rest up to the first
// answer separator is the answer's body; what follows it is text the request
// carries next to the credentials the client must mask.
//
// Checked on every input: a decoder's error and a transport failure always
// come back as failures; the decoder only ever sees an element; the recorded
// request never holds a credential of the header records or of the masked
// body paths.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/support/answers.h"
#include "fuzz/support/fail.h"
#include "helpers/log.h"
#include "soap/client.h"
#include "soap/profile.h"

namespace {

const std::array<const zv::soap::SOAPProfile*, 19> kProfiles = {
    &zv::soap::kUPS,          &zv::soap::kUPSPickup,    &zv::soap::kUPSFreight,     &zv::soap::kUPSRating,
    &zv::soap::kUPSTnt,       &zv::soap::kUPSTracking,  &zv::soap::kFedExAddress,   &zv::soap::kFedExCloser,
    &zv::soap::kFedExLocate,  &zv::soap::kFedExPickup,  &zv::soap::kFedExRating,    &zv::soap::kFedExShip,
    &zv::soap::kFedExTransit, &zv::soap::kFedExTracking, &zv::soap::kDHLPoland,     &zv::soap::kGSO,
    &zv::soap::kPurolatorRating, &zv::soap::kRoyalMailShip, &zv::soap::kStamps};

constexpr std::string_view kSecrets[] = {"Fz-Ups-Pw-11", "Fz-Ups-Lic-12", "Fz-Gso-Pw-13", "Fz-Wss-Pw-14",
                                         "Fz-Body-Key-15", "Fz-Body-Pw-16", "Fz-App-Id-17"};

// Reads everything a decoder may read of the content.
size_t Walk(const zv::xml::Node& n, int depth) {
  if (!n || depth > 64) return 0;
  size_t seen = n.Name().size() + n.LocalName().size() + n.NamespaceURI().size() + n.Text().size();
  seen += n.Attr("id").size() + n.Child("Code").Text().size();
  for (const zv::xml::Node& c : n.Children()) seen += Walk(c, depth + 1);
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zv::log::Discard();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const zv::soap::SOAPProfile& profile = *kProfiles[data[0] % kProfiles.size()];
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view note;
  if (size_t cut = rest.find(zv::fuzz::kAnswerSeparator); cut != std::string_view::npos) {
    note = rest.substr(cut + zv::fuzz::kAnswerSeparator.size());
    rest = rest.substr(0, cut);
  }
  const std::string_view answer = rest;
  const bool decoder_fails = (data[0] & 0x80) != 0;
  zv::fuzz::QueueAnswers(answer);

  zv::soap::SOAPClient client("https://carrier.test/ws", profile);
  client.soapHeader = {"fzuser", std::string(kSecrets[0]), std::string(kSecrets[1])};
  client.Username = "fzuser";
  client.Password = std::string(kSecrets[2]);
  client.creds.Username = "fzuser";
  client.creds.Password = std::string(kSecrets[3]);
  client.MaskPaths = {"UserCredential/Key", "UserCredential/Password", "applicationId"};

  zv::xml::Element request("FuzzRequest", "http://carrier.test/ns");
  request.Leaf("Note", note);
  auto& cred = request.Child("UserCredential");
  cred.Leaf("Key", kSecrets[4]);
  cred.Leaf("Password", kSecrets[5]);
  request.Leaf("Remark", note);
  request.Leaf("applicationId", kSecrets[6]);

  bool decoded = false;
  auto err = client.Call("urn:fuzz", request, [&](const zv::xml::Node& content) -> std::optional<std::string> {
    if (!content) zv::fuzz::Fail("the decoder got no element", answer);
    decoded = true;
    (void)Walk(content, 0);
    (void)content.InnerXML();
    (void)content.OuterXML();
    if (decoder_fails) return std::string("decoder refused the answer");
    return std::nullopt;
  });

  const zv::transport::HttpResponse head = zv::fuzz::AnswerHead(answer.empty() ? 0 : uint8_t(answer.front()));
  if (!head.ok() && !err) zv::fuzz::Fail("a transport failure came back as success", answer);
  if (decoded && decoder_fails && !err) zv::fuzz::Fail("the decoder's error was lost", answer);

  const std::string& recorded = client.LastRequest();
  for (std::string_view secret : kSecrets) {
    if (note.find(secret) != std::string_view::npos) continue;
    if (recorded.find(secret) != std::string::npos) zv::fuzz::Fail("a credential is recorded in the clear", recorded);
  }
  (void)client.LastTransaction(std::chrono::nanoseconds(0));
  return 0;
}
