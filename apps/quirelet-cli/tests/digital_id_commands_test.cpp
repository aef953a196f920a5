// The digital-ID and trust tools on the real program, with openssl reading what they write and
// making the certificate files they take.
#include <nlohmann/json.hpp>

#include "program_folder.hpp"

namespace quirelet::cli {
namespace {

using Json = nlohmann::json;
using DigitalIdCommands = ProgramFolder;

// The openssl program found on PATH; child processes here are started without a shell.
const std::string& openssl_path() {
  static const std::string found = [] {
    std::string text = quirelet::testing::run_shell("command -v openssl").output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }();
  return found;
}

std::string openssl(const std::vector<std::string>& words) {
  std::vector<std::string> argv{openssl_path()};
  argv.insert(argv.end(), words.begin(), words.end());
  const auto result = quirelet::testing::run_program(argv, true);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  return result.output;
}

TEST_F(DigitalIdCommands, CreatedIdsAreReadableByOpenssl) {
  if (openssl_path().empty()) GTEST_SKIP() << "openssl is not installed";
  struct Case {
    const char* key;  // null: the default
    const char* openssl_key;
  };
  const Case cases[] = {{nullptr, "Public-Key: (2048 bit)"},
                        {"rsa3072", "Public-Key: (3072 bit)"},
                        {"rsa4096", "Public-Key: (4096 bit)"},
                        {"p256", "NIST CURVE: P-256"}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.key ? c.key : "default") + ".p12";
    std::vector<std::string> words{"run",     "sign_id_create",    "name= Field Office ", "password=s3cret!",
                                   "years=2", "organization=Acme", "country=gb",          "path=" + name,
                                   "--root",  folder_.string()};
    if (c.key != nullptr) words.push_back(std::string("key=") + c.key);
    const auto created = run(words);
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const Json result = Json::parse(created.out);
    EXPECT_EQ(result["path"], path(name));

    const std::string info = openssl({"pkcs12", "-in", path(name), "-passin", "pass:s3cret!", "-nokeys"});
    EXPECT_NE(info.find("friendlyName: Field Office"), std::string::npos) << info;
    const std::string pem = write(name + ".pem", info.substr(info.find("-----BEGIN CERTIFICATE-----")));
    const std::string text = openssl({"x509", "-in", pem, "-noout", "-subject", "-serial", "-dates", "-text"});
    EXPECT_NE(text.find("subject=C = GB, O = Acme, CN = Field Office"), std::string::npos) << text;
    // openssl leaves out the zero byte DER puts before a serial whose first bit is set.
    std::string serial = result["certificate"]["serial"];
    if (serial.starts_with("00")) serial.erase(0, 2);
    EXPECT_NE(text.find("serial=" + serial), std::string::npos) << text;
    EXPECT_NE(text.find(c.openssl_key), std::string::npos) << text;
    // Two years of validity: the end's year is the start's plus two, same time of day.
    const std::string from = result["certificate"]["valid_from"], to = result["certificate"]["valid_to"];
    EXPECT_EQ(std::stoi(to.substr(0, 4)), std::stoi(from.substr(0, 4)) + 2);
    EXPECT_EQ(to.substr(4), from.substr(4));
    // The private key opens with the same password.
    const std::string key = openssl({"pkcs12", "-in", path(name), "-passin", "pass:s3cret!", "-nocerts", "-nodes"});
    EXPECT_NE(key.find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
  }
  const auto wrong = quirelet::testing::run_program(
      {openssl_path(), "pkcs12", "-in", path("p256.p12"), "-passin", "pass:other!", "-nokeys"}, true);
  EXPECT_NE(wrong.exit_code, 0);
}

TEST_F(DigitalIdCommands, FailuresAreReportedWithTheirMessages) {
  struct Failure {
    std::vector<std::string> words;
    const char* message;
  };
  const Failure failures[] = {
      {{"sign_id_create", "name=  ", "password=secret1", "path=a.p12"}, "name must not be empty"},
      {{"sign_id_create", "name=Ann", "password=abcde", "path=a.p12"}, "the password must have at least 6 characters"},
      {{"sign_id_create", "name=Ann", "password=secret1", "path=a.p12", "key=RSA2048"},
       "unknown key \"RSA2048\" (rsa2048, rsa3072, rsa4096, p256)"},
      {{"sign_trust", "paths=[\"a.pem\", 1]"}, "paths must be strings"},
      {{"sign_trust", "clear=1"}, "clear must be true or false"},
  };
  for (const Failure& f : failures) {
    std::vector<std::string> words{"run"};
    words.insert(words.end(), f.words.begin(), f.words.end());
    words.insert(words.end(), {"--root", folder_.string()});
    const auto result = run(words);
    EXPECT_EQ(result.exit_code, 1) << f.message;
    EXPECT_EQ(result.err, std::string("Vellumor-cli: ") + f.message + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(path("a.p12")));
  const auto store = run({"run", "sign_windows_ids"});
  EXPECT_EQ(store.exit_code, 1);
  EXPECT_EQ(store.err.rfind("Vellumor-cli: the Windows Current User Personal store couldn't be opened: ", 0), 0u)
      << store.err;
  const auto keychain = run({"run", "sign_keychain_ids"});
  ASSERT_EQ(keychain.exit_code, 0) << keychain.err;
  EXPECT_EQ(Json::parse(keychain.out), Json::parse(R"({"count": 0, "ids": []})"));
}

TEST_F(DigitalIdCommands, TrustTakesOpensslCertificatesOnceEach) {
  if (openssl_path().empty()) GTEST_SKIP() << "openssl is not installed";
  openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", path("ca.key"),
           "-out", path("ca.pem"), "-subj", "/CN=Trust Root/O=Acme", "-days", "30"});
  openssl({"x509", "-in", path("ca.pem"), "-outform", "DER", "-out", path("ca.der")});
  openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
           path("other.key"), "-out", path("other.pem"), "-subj", "/CN=Other", "-days", "30"});
  openssl({"pkcs12", "-export", "-in", path("other.pem"), "-inkey", path("other.key"), "-out", path("OTHER.PFX"),
           "-passout", "pass:pfxpass"});
  const std::string fingerprint = openssl({"x509", "-in", path("ca.pem"), "-noout", "-fingerprint", "-sha256"});

  const auto trusted = run({"run", "sign_trust", "paths=[\"ca.pem\", \"ca.der\", \"OTHER.PFX\", \"ca.pem\"]",
                            "password=pfxpass", "--root", folder_.string()});
  ASSERT_EQ(trusted.exit_code, 0) << trusted.err;
  const Json list = Json::parse(trusted.out)["trusted"];
  ASSERT_EQ(list.size(), 2u) << list.dump();
  EXPECT_EQ(list[0]["name"], "Trust Root");
  EXPECT_EQ(list[0]["subject"], "CN=Trust Root, O=Acme");
  EXPECT_EQ(list[0]["self_signed"], true);
  EXPECT_EQ(list[0]["key"], "ECDSA P-256");
  std::string expected = fingerprint.substr(fingerprint.find('=') + 1);
  expected.erase(expected.find_last_not_of("\r\n") + 1);
  std::ranges::replace(expected, ':', ' ');
  EXPECT_EQ(list[0]["sha256"], expected);
  EXPECT_EQ(list[1]["name"], "Other");

  const auto wrong = run({"run", "sign_trust", "paths=[\"OTHER.PFX\"]", "password=nope", "--root", folder_.string()});
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.err, "Vellumor-cli: the password is incorrect\n");
  const auto cleared = run({"run", "sign_trust", "clear=true"});
  ASSERT_EQ(cleared.exit_code, 0) << cleared.err;
  EXPECT_EQ(Json::parse(cleared.out), Json::parse(R"({"trusted": []})"));
}

}  // namespace
}  // namespace quirelet::cli
