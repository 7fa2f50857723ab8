// PKCS#12 client certificates through OpenSSL 3.
#include "soap/pkcs12.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "helpers/log.h"

namespace zv::soap {
namespace {

// RC2 and 3DES (files made by older tools) live in the legacy provider;
// loading it explicitly unloads nothing, so the default one is loaded too.
// The providers stay loaded for the life of the process; their handles are
// kept so that they stay reachable.
OSSL_PROVIDER* g_legacy = nullptr;
OSSL_PROVIDER* g_default = nullptr;

void LoadProviders() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    g_default = OSSL_PROVIDER_load(nullptr, "default");
    ERR_clear_error();
  });
}

struct Freer {
  void operator()(PKCS12* p) const { PKCS12_free(p); }
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};
template <typename T>
using Owned = std::unique_ptr<T, Freer>;

bool ReadWholeFile(const std::string& path, std::string* out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buf[8192];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;  // a folder, or a read failure
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  *out = std::move(data);
  return true;
}

std::string BioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

}  // namespace

TLSConfig GetTLSConfigFromP12(const std::string& path, const std::string& password) {
  TLSConfig cfg;
  std::string der;
  if (!ReadWholeFile(path, &der)) {
    log::Line("cannot find cert");
    return cfg;
  }
  LoadProviders();

  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  Owned<PKCS12> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(der.size())));
  EVP_PKEY* key_raw = nullptr;
  X509* cert_raw = nullptr;
  STACK_OF(X509)* ca_raw = nullptr;
  if (!p12 || !PKCS12_parse(p12.get(), password.c_str(), &key_raw, &cert_raw, &ca_raw)) {
    ERR_clear_error();
    log::Line("PEM conversion failed");
    return cfg;
  }
  Owned<EVP_PKEY> key(key_raw);
  Owned<X509> cert(cert_raw);
  Owned<STACK_OF(X509)> ca(ca_raw);

  // The client's own certificate first, then the rest of the chain.
  Owned<BIO> cert_bio(BIO_new(BIO_s_mem()));
  Owned<BIO> key_bio(BIO_new(BIO_s_mem()));
  bool ok = cert && key && cert_bio && key_bio && X509_check_private_key(cert.get(), key.get()) == 1 &&
            PEM_write_bio_X509(cert_bio.get(), cert.get()) == 1;
  for (int i = 0; ok && ca && i < sk_X509_num(ca.get()); ++i)
    ok = PEM_write_bio_X509(cert_bio.get(), sk_X509_value(ca.get(), i)) == 1;
  ok = ok && PEM_write_bio_PrivateKey(key_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (!ok) {
    ERR_clear_error();
    log::Line("tls failed");
    return cfg;
  }
  cfg.Cert = transport::ClientCert{BioText(cert_bio.get()), BioText(key_bio.get())};
  return cfg;
}

}  // namespace zv::soap
