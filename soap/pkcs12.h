#pragma once
// Client certificates from PKCS#12 files (OpenSSL 3, with the legacy
// provider loaded so RC2 and 3DES protected files open).
#include <optional>
#include <string>

#include "transport/http.h"

namespace zv::soap {

// TLS settings of one exchange: nothing but the client certificate. The
// server's certificate is verified on every exchange in any case.
struct TLSConfig {
  std::optional<transport::ClientCert> Cert;
};

// Reads the file and converts it with the password. Never fails: a file
// that cannot be read logs "cannot find cert", a wrong password or damaged
// file logs "PEM conversion failed", a missing or mismatched certificate
// and key logs "tls failed"; each leaves the settings without a certificate.
// On success Cert holds the client's certificate followed by its chain
// (PEM) and the private key (PEM).
TLSConfig GetTLSConfigFromP12(const std::string& path, const std::string& password);

}  // namespace zv::soap
