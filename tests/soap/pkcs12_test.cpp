/*
 * Makes PKCS#12 files with the openssl command line once for the suite, then has
 * GetTLSConfigFromP12 read them and checks the certificate and key text it gives, or the single
 * log line a failure leaves. The fixture keeps the folder and the script's outcome in static
 * members; SetUp stops each test when the script failed. Two helpers parse the PEM text with
 * OpenSSL, so subject and key are compared as parsed objects. The tests need openssl, a shell and
 * /dev/urandom.
 */
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "soap/pkcs12.h"
#include "tests/soap/soap_support.h"

namespace zv::soap {
namespace {

namespace fs = std::filesystem;

const char* kPass = "Sixteen-chars-pw";

// A CA, a client certificate it issued, and PKCS#12 files of them, made with
// the openssl command line in a temporary folder.
class SoapP12Files : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps two runs at the same time out of each other's files.
    dir_ = new fs::path(fs::temp_directory_path() / ("zv-p12-" + std::to_string(getpid())));
    fs::create_directories(*dir_);
    std::string d = dir_->string();
    std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes ";
    // The steps are joined with &&, so the first that fails ends the script with an error. Only
    // modern.p12 gets the CA certificate as well (-certfile); nokey.p12 is written without a
    // private key (-nokeys).
    std::string script =
        "cd '" + d + "' && "
        "openssl req -x509" + ec + "-keyout ca.key -out ca.pem -days 2 -subj /CN=zv-test-ca && "
        "openssl req" + ec + "-keyout leaf.key -out leaf.csr -subj /CN=zv-client && "
        "openssl x509 -req -in leaf.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out leaf.pem -days 2 && "
        "openssl pkcs12 -export -in leaf.pem -inkey leaf.key -certfile ca.pem -out modern.p12 -passout pass:" +
        kPass + " && "
        "openssl pkcs12 -export -legacy -in leaf.pem -inkey leaf.key -out legacy.p12 -passout pass:" + kPass +
        " && "
        "openssl pkcs12 -export -nokeys -in leaf.pem -out nokey.p12 -passout pass:" + kPass +
        " && head -c 300 /dev/urandom > garbage.p12";
    // The parentheses run the whole script in a subshell, so one redirection silences every
    // command in it.
    ok_ = std::system(("( " + script + " ) >/dev/null 2>&1").c_str()) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be removed does not fail the
    // suite.
    fs::remove_all(*dir_, ec);
    delete dir_;
  }
  void SetUp() override { ASSERT_TRUE(ok_) << "openssl could not make the test files"; }
  static std::string Path(const char* name) { return (*dir_ / name).string(); }

  static inline fs::path* dir_ = nullptr;
  static inline bool ok_ = false;
};

std::string SubjectCN(const std::string& pem) {
  // The BIO reads the caller's memory in place, so pem has to outlive it.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!x) return "";
  char buf[256] = {};
  X509_NAME_get_text_by_NID(X509_get_subject_name(x), NID_commonName, buf, sizeof buf);
  X509_free(x);
  return buf;
}

// PEM_read_bio_X509 stops after one certificate, so a chain with the CA in front would fail here.
// X509_free and EVP_PKEY_free accept null, which covers text that does not parse.
bool KeyMatchesFirstCert(const transport::ClientCert& c) {
  BIO* cb = BIO_new_mem_buf(c.CertPEM.data(), static_cast<int>(c.CertPEM.size()));
  BIO* kb = BIO_new_mem_buf(c.KeyPEM.data(), static_cast<int>(c.KeyPEM.size()));
  X509* x = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
  EVP_PKEY* k = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
  bool ok = x && k && X509_check_private_key(x, k) == 1;
  X509_free(x);
  EVP_PKEY_free(k);
  BIO_free(cb);
  BIO_free(kb);
  return ok;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
  return n;
}

TEST_F(SoapP12Files, ModernFileWithChain) {
  test::LogCapture logs;
  TLSConfig cfg = GetTLSConfigFromP12(Path("modern.p12"), kPass);
  ASSERT_TRUE(cfg.Cert);
  // Two are the client's certificate and the CA that -certfile added.
  EXPECT_EQ(Count(cfg.Cert->CertPEM, "-----BEGIN CERTIFICATE-----"), 2u);
  EXPECT_EQ(SubjectCN(cfg.Cert->CertPEM), "zv-client");  // own certificate first
  EXPECT_NE(cfg.Cert->KeyPEM.find("PRIVATE KEY-----"), std::string::npos);
  EXPECT_TRUE(KeyMatchesFirstCert(*cfg.Cert));
  EXPECT_TRUE(logs.Lines().empty());
}

TEST_F(SoapP12Files, LegacyEncryptedFile) {
  TLSConfig cfg = GetTLSConfigFromP12(Path("legacy.p12"), kPass);
  ASSERT_TRUE(cfg.Cert);
  EXPECT_EQ(SubjectCN(cfg.Cert->CertPEM), "zv-client");
  EXPECT_TRUE(KeyMatchesFirstCert(*cfg.Cert));
}

TEST_F(SoapP12Files, FailuresAreLoggedAndLeaveNoCertificate) {
  // "." exists but is a folder, and is still reported as not found.
  struct Case {
    std::string path;
    std::string password;
    const char* log;
  } cases[] = {
      {Path("absent.p12"), kPass, "cannot find cert"},
      {Path("."), kPass, "cannot find cert"},
      {Path("modern.p12"), "wrong-password!!", "PEM conversion failed"},
      {Path("legacy.p12"), "", "PEM conversion failed"},
      {Path("garbage.p12"), kPass, "PEM conversion failed"},
      {Path("nokey.p12"), kPass, "tls failed"},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, so one line means one line from this call.
    test::LogCapture logs;
    TLSConfig cfg = GetTLSConfigFromP12(c.path, c.password);
    EXPECT_FALSE(cfg.Cert) << c.path;
    auto lines = logs.Lines();
    ASSERT_EQ(lines.size(), 1u) << c.path;
    EXPECT_EQ(lines[0], c.log);
    // The password never shows in the log.
    EXPECT_EQ(lines[0].find(kPass), std::string::npos);
  }
}

}  // namespace
}  // namespace zv::soap
