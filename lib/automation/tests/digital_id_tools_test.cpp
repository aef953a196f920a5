// Making digital IDs, listing store identities and setting the trusted certificates, through the
// dispatcher with real files; the written PKCS #12 files are read back by the signing code.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "fixtures.hpp"
#include "quirelet/automation/dispatcher.hpp"
#include "quirelet/sign/digest.hpp"
#include "quirelet/sign/pkcs12.hpp"
#include "quirelet/sign/trust_list.hpp"

namespace quirelet::automation {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::uint64_t kFixedNow = 1'700'000'000;

// Flattens the tool's error to its text, so the tests can compare plain strings. On success the
// first item of the answer is taken as JSON. std::get throws std::bad_variant_access for an image,
// so use this just for tools that answer JSON.
std::expected<Json, std::string> call(ToolSession& session, std::string_view tool, const Json& args) {
  const ToolResult result = dispatch_tool(session, tool, args);
  if (!result) return std::unexpected(result.error().text());
  return std::get<Json>(result->front());
}

// The failure text of a call, empty when it succeeded.
std::string error_of(const std::expected<Json, std::string>& result) {
  return result ? std::string() : result.error();
}

// GoogleTest builds a new fixture for each test, so no file, trusted certificate or clock setting
// carries over. The folder is declared before the session: it exists when the constructor reads
// its path, and it is destroyed after the session.
struct DigitalIdTools : ::testing::Test {
  fixtures::ScratchFolder folder{"digital-ids"};
  ToolSession session;

  DigitalIdTools() {
    // Relative paths in the calls resolve against this root, and a path such as ../a.p12 that
    // leaves it is refused.
    session.root = folder.path();
    // With the clock fixed, validity dates and serials can be compared with exact values. A test
    // may assign another clock later, as the serial test does.
    session.engine.clock = [] { return kFixedNow; };
  }

  Json create(const Json& args) {
    // EXPECT is used because the ASSERT macros need a function returning void. The streamed
    // error() is evaluated just when the check fails, which matters because error() must not be
    // called on a result holding a value. After a failure the caller gets a null Json.
    auto created = call(session, "sign_id_create", args);
    EXPECT_TRUE(created) << created.error();
    return created.value_or(Json());
  }

  // A P-256 ID (quick to make) named `name`, written to `file` under `password`.
  Json create_id(const std::string& name, const std::string& file, const std::string& password = "secret1") {
    // Leaves out overwrite, so a second call with the same file name is refused. Tests that need
    // several IDs give them different names.
    return create(Json{{"name", name}, {"password", password}, {"path", file}, {"key", "p256"}});
  }

  [[nodiscard]] std::vector<std::uint8_t> bytes_of(const std::string& file) const {
    return quirelet::testing::read_file(folder.path() / file);
  }
};

// Works out the serial independently of the tool: SHA-256 over the name's bytes followed by the
// seconds, cut to the first eight digest bytes. The name must already be trimmed, since it is
// hashed as given.
std::string expected_serial(std::string_view name, std::uint64_t seconds) {
  std::vector<std::uint8_t> message(name.begin(), name.end());
  // Appends the seconds as eight bytes, highest first. 1'700'000'000 is 0x6553F100, which gives 00
  // 00 00 00 65 53 F1 00. The counter must be signed for the loop to end, at -8.
  for (int shift = 56; shift >= 0; shift -= 8) message.push_back(static_cast<std::uint8_t>(seconds >> shift));
  const auto digest = sign::compute_digest(sign::DigestAlgorithm::Sha256, message);
  // As a DER INTEGER holds it: no leading zero bytes, one zero byte before a high first bit.
  std::vector<std::uint8_t> content(digest.begin(), digest.begin() + 8);
  while (content.size() > 1 && content.front() == 0) content.erase(content.begin());
  // Stripping comes before padding. Content starting 00 9A loses its zero and gets one back, 00 1F
  // shrinks to seven bytes, and 9A grows to nine. Without the padding, a high first bit would make
  // the DER integer negative.
  if (content.front() >= 0x80) content.insert(content.begin(), 0);
  return sign::hex_upper(content);
}

// Messages are compared in full, so a change of wording in the tool has to be made here too.
TEST_F(DigitalIdTools, ArgumentsFailWithTheirMessagesAndWriteNothing) {
  struct Case {
    const char* args;
    const char* message;
  };
  // The rows sit on the edges of the rules. U+3000 counts as blank when the name is trimmed. Three
  // é are six UTF-8 bytes but three characters, so the password length must be counted in
  // characters. RSA2048 fails because key names are case-sensitive, and the quote and line break
  // in a bad key come back escaped.
  const Case cases[] = {
      {R"({"name": "  ", "password": "secret1", "path": "a.p12"})", "name must not be empty"},
      {R"({"name": "\u3000\t", "password": "secret1", "path": "a.p12"})", "name must not be empty"},
      {R"({"name": 3, "password": "secret1", "path": "a.p12"})", "name must be a string"},
      {R"({"name": "Ann", "password": "abcde", "path": "a.p12"})", "the password must have at least 6 characters"},
      {R"({"name": "Ann", "password": "\u00e9\u00e9\u00e9", "path": "a.p12"})",
       "the password must have at least 6 characters"},
      {R"({"name": "Ann", "password": "secret1", "path": 1})", "path must be a string"},
      {R"({"name": "Ann", "password": "secret1", "path": "a.p12", "key": "RSA2048"})",
       R"(unknown key "RSA2048" (rsa2048, rsa3072, rsa4096, p256))"},
      {R"({"name": "Ann", "password": "secret1", "path": "a.p12", "key": "ed\"25519\n"})",
       R"(unknown key "ed\"25519\n" (rsa2048, rsa3072, rsa4096, p256))"},
      {R"({"name": "Ann", "password": "secret1", "path": "a.p12", "key": 256})", "key must be a string"},
      {R"({"name": "Ann", "password": "secret1", "path": "a.p12", "key": "p256", "country": 1})",
       "country must be a string"},
      {R"({"name": "Ann", "password": "secret1", "path": "a.p12", "key": "p256", "years": 2.5})",
       "years must be an integer"},
      {R"({"name": "Ann", "password": "secret1", "path": "a.p12", "key": "p256", "unit": true})",
       "unit must be a string"},
  };
  for (const Case& c : cases) {
    const auto result = call(session, "sign_id_create", Json::parse(c.args));
    EXPECT_EQ(error_of(result), c.message) << c.args;
  }
  // Apart from its path this call is valid, so the refusal can come from nothing else. The message
  // repeats the path as it was given, not resolved.
  const auto outside = call(session, "sign_id_create",
                            Json{{"name", "Ann"}, {"password", "secret1"}, {"path", "../a.p12"}, {"key", "p256"}});
  EXPECT_EQ(error_of(outside), "../a.p12 is outside the allowed directory " + folder.path().string());
  // Checked once after the whole series: a file left in the folder by one of the refused calls
  // would show up here.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(DigitalIdTools, CreatedIdCarriesTheTrimmedNameSubjectSerialAndValidity) {
  // The password has six characters, exactly the minimum, and is not plain ASCII, so reading the
  // file back also tests how it is encoded. Name and country carry blanks to be trimmed, and the
  // country is upper-cased as well: " de " becomes DE.
  const Json created = create(Json{{"name", " Field Office "},
                                   {"password", "\u00e9t\u00e9\u00e9t\u00e9"},
                                   {"path", "office.p12"},
                                   {"key", "p256"},
                                   {"organization", "Acme"},
                                   {"unit", "Ops"},
                                   {"email", "fo@example.com"},
                                   {"country", " de "}});
  EXPECT_EQ(created["path"], (folder.path() / "office.p12").string());
  const Json& record = created["certificate"];
  EXPECT_EQ(record["name"], "Field Office");
  EXPECT_EQ(record["subject"], "C=DE, O=Acme, OU=Ops, CN=Field Office, E=fo@example.com");
  // A self-signed certificate is its own issuer, which is also why the chain read back below is
  // empty.
  EXPECT_EQ(record["issuer"], record["subject"]);
  EXPECT_EQ(record["email"], "fo@example.com");
  EXPECT_EQ(record["self_signed"], true);
  EXPECT_EQ(record["valid_from"], "2023.11.14 22:13:20 UTC");
  // No years argument was given, so the default of five applies, ending at the same time of day as
  // it starts.
  EXPECT_EQ(record["valid_to"], "2028.11.14 22:13:20 UTC");
  // The serial comes from the trimmed name. Hashing " Field Office " with its blanks would give
  // another value.
  EXPECT_EQ(record["serial"], expected_serial("Field Office", kFixedNow));
  // 32 bytes at two hex digits and a separator each, less the separator after the last: 95
  // characters.
  EXPECT_EQ(record["sha256"].get<std::string>().size(), 32u * 3 - 1);

  // Opens the written file with the signing code, so the test covers what is on disk and not just
  // the tool's answer.
  const auto id = sign::read_digital_id(bytes_of("office.p12"), "\u00e9t\u00e9\u00e9t\u00e9");
  ASSERT_TRUE(id) << id.error().fmt();
  EXPECT_EQ(id->name, "Field Office");
  EXPECT_TRUE(id->chain.empty());
  EXPECT_EQ(id->certificate.serial_hex(), record["serial"]);
  EXPECT_EQ(sign::read_digital_id(bytes_of("office.p12"), "wrong!").error().fmt(), "the password is incorrect");
}

TEST_F(DigitalIdTools, YearsAreClampedAndDefaultToFive) {
  struct Case {
    Json years;
    const char* valid_to;
  };
  // The range is 1 to 50 years: 0 and -4 are raised to 1 (2024), 80 is lowered to 50 (2073), and
  // 50 itself passes unchanged. A null counts as not given and yields 5 (2028).
  const Case cases[] = {{nullptr, "2028.11.14 22:13:20 UTC"}, {0, "2024.11.14 22:13:20 UTC"},
                        {-4, "2024.11.14 22:13:20 UTC"},      {7, "2030.11.14 22:13:20 UTC"},
                        {80, "2073.11.14 22:13:20 UTC"},      {50, "2073.11.14 22:13:20 UTC"}};
  for (const Case& c : cases) {
    // Each row writes the same file, so from the second row on the call would be refused without
    // overwrite.
    const Json created = create(Json{{"name", "Ann"},
                                     {"password", "secret1"},
                                     {"path", "ann.p12"},
                                     {"key", "p256"},
                                     {"years", c.years},
                                     {"overwrite", true}});
    EXPECT_EQ(created["certificate"]["valid_to"], c.valid_to) << c.years;
  }
}

TEST_F(DigitalIdTools, KeyKindsGiveTheirKeys) {
  struct Case {
    const char* key;
    const char* display;
  };
  // RSA 3072 and 4096 take seconds to generate; the openssl check in the command-line tests
  // covers the table's sizes end to end.
  const Case cases[] = {{nullptr, "RSA 2048-bit"}, {"rsa2048", "RSA 2048-bit"}, {"p256", "ECDSA P-256"}};
  for (const Case& c : cases) {
    Json args{{"name", "Ann"}, {"password", "secret1"}, {"path", "k.p12"}, {"overwrite", true}};
    // A null row leaves the argument out altogether, which tests the default for a missing key.
    if (c.key != nullptr) args["key"] = c.key;
    EXPECT_EQ(create(args)["certificate"]["key"], c.display) << (c.key ? c.key : "default");
  }
}

// The file holds a private key: owner-only whatever the umask allows, and an ID already at the
// path (or any other file) is kept unless the call says to replace it.
TEST_F(DigitalIdTools, IdFileIsOwnerOnlyAndReplacedOnlyWhenAsked) {
  namespace fs = std::filesystem;
  // The mask drops whatever is not a permission bit. The results are then compared for equality,
  // so one extra bit for group or others fails the test.
  const auto mode_of = [&](const std::string& file) {
    return fs::status(folder.path() / file).permissions() & fs::perms::mask;
  };
  const Json first = create_id("Ann", "ann.p12");
  EXPECT_EQ(mode_of("ann.p12"), fs::perms::owner_read | fs::perms::owner_write);
  // Kept to prove that a refused call leaves the existing file unchanged byte for byte.
  const auto original = bytes_of("ann.p12");

  const Json args{{"name", "Bob"}, {"password", "secret1"}, {"path", "ann.p12"}, {"key", "p256"}};
  // The null entry stands for leaving overwrite out, the other passes false explicitly. Both must
  // be refused alike.
  for (const Json& overwrite : {Json(), Json(false)}) {
    Json call_args = args;
    if (!overwrite.is_null()) call_args["overwrite"] = overwrite;
    EXPECT_EQ(error_of(call(session, "sign_id_create", call_args)),
              (folder.path() / "ann.p12").string() + " already exists");
    EXPECT_EQ(bytes_of("ann.p12"), original);
  }
  // Nothing is left behind by a refused write.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
  // A string is not taken as a yes: overwrite has to be a JSON boolean.
  EXPECT_EQ(error_of(call(session, "sign_id_create",
                          Json{{"name", "Bob"}, {"password", "secret1"}, {"path", "ann.p12"}, {"overwrite", "yes"}})),
            "overwrite must be true or false");

  // A world-readable file that is replaced on request becomes owner-only too.
  fs::permissions(folder.path() / "ann.p12", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  // The file's mode is 0744 at this point, so the 0600 found below must come from the replacing
  // write.
  Json replace = args;
  replace["overwrite"] = true;
  EXPECT_EQ(create(replace)["certificate"]["name"], "Bob");
  EXPECT_EQ(mode_of("ann.p12"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(sign::read_digital_id(bytes_of("ann.p12"), "secret1")->name, "Bob");
  EXPECT_NE(first["certificate"]["sha256"], "");
}

// The serial depends on the trimmed name and the clock's second, not on the key. "  Ann" therefore
// repeats Ann's serial, while the fingerprints differ because each call makes a new key.
TEST_F(DigitalIdTools, SerialDependsOnNameAndSecond) {
  const Json first = create_id("Ann", "a.p12");
  const Json again = create_id("  Ann", "b.p12");
  EXPECT_EQ(first["certificate"]["serial"], again["certificate"]["serial"]);
  EXPECT_NE(first["certificate"]["sha256"], again["certificate"]["sha256"]);
  EXPECT_NE(create_id("Bob", "c.p12")["certificate"]["serial"], first["certificate"]["serial"]);
  // One second later is enough to change the serial for the same name.
  session.engine.clock = [] { return kFixedNow + 1; };
  EXPECT_NE(create_id("Ann", "d.p12")["certificate"]["serial"], first["certificate"]["serial"]);
}

// The answer is an empty list and not an error, unlike the Windows tool when no store is set.
TEST_F(DigitalIdTools, KeychainHasNoIdentities) {
  EXPECT_EQ(call(session, "sign_keychain_ids", Json::object())->dump(), R"({"count":0,"ids":[]})");
}

TEST_F(DigitalIdTools, WindowsStoreListsItsIdentitiesOrSaysItCannotBeOpened) {
  const auto unconfigured = call(session, "sign_windows_ids", Json::object());
  // rfind with position 0 tests for a prefix. The reason after the colon is left open.
  EXPECT_EQ(error_of(unconfigured).rfind("the Windows Current User Personal store couldn't be opened: ", 0), 0u)
      << error_of(unconfigured);

  // The store is stood in for by a folder of ID files, so the folder must exist before the ID is
  // written into it.
  std::filesystem::create_directory(folder.path() / "store");
  const Json created = create_id("Store Person", "store/person.p12", "storepass");
  // The password given here has to be the one the ID was created with, or the file could not be
  // opened.
  session.certificate_store = {folder.path() / "store", "storepass"};
  const auto listed = call(session, "sign_windows_ids", Json::object());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ((*listed)["count"], 1);
  ASSERT_EQ((*listed)["ids"].size(), 1u);
  EXPECT_EQ((*listed)["ids"][0]["certificate"], created["certificate"]);
  std::string fingerprint = created["certificate"]["sha256"];
  // The id holds the certificate's SHA-256 in lower case without separators, so a record reading
  // "AB 0F" appears as "ab0f". Removing the blanks turns the 95 characters into 64.
  std::erase(fingerprint, ' ');
  std::ranges::transform(fingerprint, fingerprint.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  EXPECT_EQ((*listed)["ids"][0]["id"], "windows:" + fingerprint);
}

TEST_F(DigitalIdTools, TrustArgumentsAreCheckedBeforeAnyFileIsRead) {
  // The password rows need a real ID to fail on. They do reach the file, unlike the type errors.
  create_id("Ann", "ann.p12");
  struct Case {
    const char* args;
    const char* message;
  };
  // In the third row a missing file comes before the number, yet the type error is reported, so
  // the entries' types are checked before the first file is opened. A missing password gives the
  // same message as a wrong one.
  const Case cases[] = {
      {R"({"clear": "yes"})", "clear must be true or false"},
      {R"({"paths": "ann.p12"})", "paths must be an array"},
      {R"({"paths": ["missing.pem", 3]})", "paths must be strings"},
      {R"({"paths": ["ann.p12"], "password": 5})", "password must be a string"},
      {R"({"paths": ["ann.p12"], "password": "nope!!"})", "the password is incorrect"},
      {R"({"paths": ["ann.p12"]})", "the password is incorrect"},
      {R"({"paths": ["../x.pem"]})", "../x.pem is outside the allowed directory "},
  };
  for (const Case& c : cases) {
    const auto result = call(session, "sign_trust", Json::parse(c.args));
    // Compared as a prefix because the last row's message goes on with the scratch folder's path,
    // which differs between runs.
    EXPECT_EQ(error_of(result).rfind(c.message, 0), 0u) << c.args << " gave " << error_of(result);
  }
  const auto missing = call(session, "sign_trust", Json{{"paths", {"missing.pem"}}});
  EXPECT_EQ(error_of(missing), "missing.pem: No such file or directory");
  // This file exists and can be read but holds no certificate. The test requires a failure without
  // fixing its text.
  folder.write("junk.pem", "not a certificate");
  EXPECT_FALSE(call(session, "sign_trust", Json{{"paths", {"junk.pem"}}}));
  // None of the failed calls above may have added anything to the list.
  EXPECT_TRUE(session.engine.trusted_certificates().empty());
}

TEST_F(DigitalIdTools, TrustAddsEachCertificateOnceAndKeepsTheListOnFailure) {
  const Json ann = create_id("Ann", "ann.p12");
  const Json bob = create_id("Bob", "BOB.PFX");
  // Takes the certificate out of the ID so that it can also be written as PEM and DER, giving one
  // certificate in three file forms.
  const auto bob_id = sign::read_digital_id(bytes_of("BOB.PFX"), "secret1").value();
  folder.write("bob.pem", bob_id.certificate.to_pem());
  folder.write("bob.der", std::string(bob_id.certificate.der.begin(), bob_id.certificate.der.end()));

  // The same file is named twice in one call, and its certificate must be listed once.
  const auto first = call(session, "sign_trust", Json{{"paths", {"ann.p12", "ann.p12"}}, {"password", "secret1"}});
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->dump(), Json({{"trusted", {ann["certificate"]}}}).dump());

  // Three files hold Bob's certificate, so the list grows by one. Ann's entry from the earlier
  // call stays first: a call adds to the list unless it asks for clear.
  const auto more =
      call(session, "sign_trust", Json{{"paths", {"BOB.PFX", "bob.pem", "bob.der"}}, {"password", "secret1"}});
  ASSERT_TRUE(more) << more.error();
  EXPECT_EQ((*more)["trusted"], Json::array({ann["certificate"], bob["certificate"]}));

  // One bad file in the call: nothing of the call is taken.
  EXPECT_FALSE(call(session, "sign_trust", Json{{"clear", true}, {"paths", {"bob.pem", "ann.p12"}}}));
  EXPECT_EQ(session.engine.trusted_certificates().size(), 2u);

  // Without paths and with clear false nothing changes, so the call simply returns the current
  // list.
  EXPECT_EQ(call(session, "sign_trust", Json{{"clear", false}})->dump(), more->dump());
  // A null paths counts as not given, which leaves a plain clear.
  const auto cleared = call(session, "sign_trust", Json{{"clear", true}, {"paths", nullptr}});
  EXPECT_EQ(cleared->dump(), R"({"trusted":[]})");
  EXPECT_TRUE(session.engine.trusted_certificates().empty());
}

TEST_F(DigitalIdTools, TrustedListReachesEveryOpenDocument) {
  std::vector<std::size_t> seen;
  // Puts a recorder in place of this stage. It notes the size of the list the document holds at
  // each run, with 99 marking a document that has no list at all.
  session.engine.stages.derive_features = [&seen](engine::DocumentSession& document) {
    seen.push_back(document.trusted_certificates ? document.trusted_certificates->size() : 99);
  };
  fixtures::open_in(session, fixtures::letter_pages(1));
  fixtures::open_in(session, fixtures::letter_pages(2), "b.pdf");
  // One run for each opened document. The zeros show that a document already holds an empty list
  // on opening, not a null pointer.
  ASSERT_EQ(seen, (std::vector<std::size_t>{0, 0}));
  create_id("Ann", "ann.pem.p12");
  ASSERT_TRUE(call(session, "sign_trust", Json{{"paths", {"ann.pem.p12"}}, {"password", "secret1"}}));
  // A single trust call runs the stage again for both documents, and both see the new certificate
  // by then.
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 0, 1, 1}));
  for (const engine::DocumentSession& document : session.engine.sessions) {
    // Compares addresses, not contents: the documents must share the engine's one list and not
    // hold copies of it.
    EXPECT_EQ(document.trusted_certificates.get(), &*session.engine.shared_trusted_certificates());
  }
}

}  // namespace
}  // namespace quirelet::automation
