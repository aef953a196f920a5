// The personal certificate store as a real folder of PKCS #12 identities made with the openssl
// command: listing, identifiers, finding, and signatures checked by our verifier and openssl.
#include "quirelet/sign/windows_store.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "oracle.hpp"
#include "quirelet/sign/verify.hpp"

namespace quirelet::sign {
namespace {

using test::Scratch;

// Makes `file` in the store folder: a self-signed certificate with common name `cn` for a new
// key of `key_spec` (an `openssl req -newkey` argument), exported without a password.
void add_identity(Scratch& scratch, const std::string& file, const std::string& key_spec, const std::string& cn) {
  // `-nodes` leaves the key unencrypted, so the export below can read it without a prompt.
  // `key_spec` is not quoted and may therefore carry further options such as `-pkeyopt`; `cn`
  // stands between single quotes and must not contain one.
  scratch.must("openssl req -x509 -newkey " + key_spec + " -nodes -keyout " + file + ".key -subj '/CN=" + cn +
               "' -days 2 -out " + file + ".pem");
  // Only the .p12 file goes into store/. The .key and .pem files stay beside that folder, where
  // tests pick them up again to build other stores or to check results with openssl.
  scratch.must("openssl pkcs12 -export -inkey " + file + ".key -in " + file + ".pem -passout pass: -out store/" + file +
               ".p12");
}

// The store is built once for the whole suite and shared, so no test may change its folder. Tests
// that need other contents or remove a file make a Scratch of their own; files written to the
// shared one stay outside store/.
class WindowsStore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new Scratch();
    Scratch& s = *scratch_;
    s.must("mkdir store");
    // The number in front of each file name fixes the store order that the tests index by: usable
    // entries 0 to 3 are files 01, 02, 03 and 09.
    add_identity(s, "01-rsa", "rsa:2048", "Alice RSA");
    add_identity(s, "02-p256", "ec -pkeyopt ec_paramgen_curve:P-256", "Bob");
    add_identity(s, "03-p384", "ec -pkeyopt ec_paramgen_curve:P-384", "Carol");
    add_identity(s, "04-p521", "ec -pkeyopt ec_paramgen_curve:P-521", "Dave");
    add_identity(s, "05-ed25519", "ed25519", "Erin");
    add_identity(s, "06-brainpool", "ec -pkeyopt ec_paramgen_curve:brainpoolP256r1", "Frank");
    // A file that cannot be read as PKCS #12 must be passed over without failing the listing or
    // hiding the files after it.
    s.write("store/07-broken.p12", test::view("this is not a PKCS #12 file"));
    // Exported with `-nokeys`: the file is well formed but has a certificate and no private key,
    // so it cannot sign and must not be listed.
    s.must(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout 08.key -subj '/CN=Grace'"
        " -days 2 -out 08-nokey.pem && openssl pkcs12 -export -nokeys -in 08-nokey.pem -passout pass:"
        " -out store/08-nokey.p12");
    // The same common name as 02-p256 with a new key and certificate. Finding by name has two
    // candidates here, while the identifiers still differ.
    add_identity(s, "09-p256", "ec -pkeyopt ec_paramgen_curve:P-256", "Bob");
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }

  static platform::CertificateStoreSettings settings() { return {scratch_->dir() / "store", ""}; }
  // On failure this records the error and returns an empty list, because a fatal gtest assertion
  // cannot be used in a function that returns a value. Callers that index the result have to check
  // its size first.
  static std::vector<WindowsStoreIdentity> listed() {
    auto ids = list_windows_store_ids(settings());
    EXPECT_TRUE(ids) << ids.error().fmt();
    return ids ? std::move(*ids) : std::vector<WindowsStoreIdentity>{};
  }

  static Scratch* scratch_;
};
Scratch* WindowsStore::scratch_ = nullptr;

TEST_F(WindowsStore, ListsUsableIdentitiesInStoreOrder) {
  const auto ids = listed();
  std::vector<std::string> names;
  for (const auto& id : ids) names.push_back(id.name.value_or("?"));
  // Nine files give four entries. The P-521, Ed25519 and Brainpool identities are left out, as are
  // the broken file and the one without a key.
  EXPECT_EQ(names, (std::vector<std::string>{"Alice RSA", "Bob", "Carol", "Bob"}));
  for (const auto& id : ids) {
    // The key is a shared handle to the store's signer and its `encoding` is empty, so code that
    // uses such an identity must sign through the handle and cannot expect private key bytes.
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const StoreSigner>>(id.key.secret));
    EXPECT_EQ(id.key.public_key, id.certificate.public_key);
    EXPECT_TRUE(id.key.encoding.empty());
    EXPECT_TRUE(id.chain.empty());
  }
}

TEST_F(WindowsStore, IdentifierIsTheSha256OfTheCertificate) {
  const auto ids = listed();
  ASSERT_EQ(ids.size(), 4U);
  // With `-r` openssl prints the hash before the file name, so the first 64 characters are the
  // SHA-256 in hexadecimal. Hashing the DER form matters: the PEM text would give another value.
  scratch_->must("openssl x509 -in 02-p256.pem -outform DER | openssl dgst -sha256 -r | cut -c1-64");
  const std::string expected = "windows:" + scratch_->last_output.substr(0, 64);
  EXPECT_EQ(windows_store_id(ids[1].certificate), expected);
  EXPECT_EQ(windows_store_id(ids[1].certificate), windows_store_id(ids[1].certificate));
  for (const auto& id : ids) {
    const std::string text = windows_store_id(id.certificate);
    // The prefix "windows:" has 8 characters and the hash 64, so an identifier has 72. The search
    // below starts at index 8 and accepts lower-case digits only, which fixes the one spelling of
    // an identifier.
    ASSERT_EQ(text.size(), 8U + 64U);
    EXPECT_TRUE(text.starts_with("windows:"));
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef", 8), std::string::npos) << text;
  }
}

TEST_F(WindowsStore, FindsByIdentifierOrCommonName) {
  const auto ids = listed();
  ASSERT_EQ(ids.size(), 4U);
  struct Case {
    std::string identifier;
    std::size_t expected;  // index into the listing
  };
  // The prefix may stand before a hash or a common name, and a common name also works without it.
  const Case cases[] = {
      {windows_store_id(ids[2].certificate), 2},
      {windows_store_id(ids[3].certificate), 3},  // the second "Bob", by its own identifier
      {"windows:Bob", 1},                         // two share the name: the first in store order
      {"Bob", 1},
      {"Alice RSA", 0},
      {"windows:Carol", 2},
  };
  for (const auto& c : cases) {
    auto found = find_windows_store_id(settings(), c.identifier);
    ASSERT_TRUE(found) << c.identifier << ": " << found.error().fmt();
    // Compares whole certificates, since a name check could not tell the two entries that share a
    // common name apart.
    EXPECT_EQ(found->certificate.der, ids[c.expected].certificate.der) << c.identifier;
  }
}

TEST_F(WindowsStore, NoMatchNamesTheIdentifier) {
  // Names are compared with their case, so "bob" fails. "Dave" is in the folder as a P-521
  // identity, but what the listing leaves out cannot be found either.
  for (const std::string identifier : {"windows:nobody", "bob", "Dave", "windows:", ""}) {
    auto found = find_windows_store_id(settings(), identifier);
    ASSERT_FALSE(found) << identifier;
    EXPECT_TRUE(found.error().is<SignError::Crypto>());
    EXPECT_EQ(found.error().fmt(), "no Windows certificate store identity " + identifier);
  }
}

TEST_F(WindowsStore, IdentityThatLeftTheStoreIsNotFound) {
  Scratch scratch;
  // Copies one identity into a separate folder, so that removing it below leaves the shared store
  // whole.
  scratch.must("mkdir store && cp '" + (scratch_->dir() / "store" / "03-p384.p12").string() + "' store/");
  const platform::CertificateStoreSettings store{scratch.dir() / "store", ""};
  auto ids = list_windows_store_ids(store);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->size(), 1U);
  const std::string identifier = windows_store_id((*ids)[0].certificate);
  // Has to succeed before the file is removed; otherwise the failure afterwards would prove
  // nothing about the removal.
  ASSERT_TRUE(find_windows_store_id(store, identifier));
  scratch.must("rm store/03-p384.p12");
  auto found = find_windows_store_id(store, identifier);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().fmt(), "no Windows certificate store identity " + identifier);
  // The key listed before the removal still signs: it does not depend on the store.
  EXPECT_TRUE(sign_digest((*ids)[0].key, DigestAlgorithm::Sha256, test::view("still here")));
  // A folder without identities is a successful, empty listing, unlike a folder that does not
  // exist, which is an error.
  auto empty = list_windows_store_ids(store);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(WindowsStore, StoreThatCannotBeOpened) {
  const platform::CertificateStoreSettings missing{scratch_->dir() / "no-such-folder", ""};
  // Listing and finding must report the same error. A find that fails to open the store must not
  // claim that the identity is missing.
  for (const auto& error : {list_windows_store_ids(missing).error(), find_windows_store_id(missing, "Bob").error()}) {
    EXPECT_TRUE(error.is<SignError::Crypto>());
    EXPECT_EQ(error.fmt(), "the Windows Current User Personal store couldn't be opened: Error code 00000002");
  }
}

TEST_F(WindowsStore, PasswordProtectedFolderUsesTheConfiguredPassword) {
  Scratch scratch;
  scratch.must("mkdir store && openssl pkcs12 -export -inkey '" + (scratch_->dir() / "02-p256.key").string() +
               "' -in '" + (scratch_->dir() / "02-p256.pem").string() + "' -passout pass:letmein -out store/id.p12");
  // A password that does not fit is no error of the listing: the file is left out, just like one
  // that cannot be read, and the result is empty.
  auto wrong = list_windows_store_ids({scratch.dir() / "store", "other"});
  ASSERT_TRUE(wrong);
  EXPECT_TRUE(wrong->empty());
  auto right = list_windows_store_ids({scratch.dir() / "store", "letmein"});
  ASSERT_TRUE(right);
  ASSERT_EQ(right->size(), 1U);
  EXPECT_EQ((*right)[0].name, "Bob");
}

// A store whose key does not fit its certificate leaves that certificate out: an RSA
// certificate with an ECDSA key, and a P-256 certificate with a 384-bit key.
TEST_F(WindowsStore, KeysThatDoNotFitTheirCertificateAreLeftOut) {
  Scratch scratch;
  scratch.must("mkdir store");
  const auto der_of = [&](const std::string& command) {
    // Each call overwrites out.der, so the bytes are read back before the next command runs.
    scratch.must(command + " -outform DER -out out.der");
    return scratch.read("out.der");
  };
  // Opens a single quote that each command below closes after the file name, which keeps a folder
  // path with spaces in one piece.
  const std::string base = "'" + scratch_->dir().string() + "/";
  auto p384_key = parse_private_key(der_of("openssl pkcs8 -topk8 -nocrypt -in " + base + "03-p384.key'"));
  auto rsa_certificate = parse_certificate(der_of("openssl x509 -in " + base + "01-rsa.pem'"));
  auto p256_certificate = parse_certificate(der_of("openssl x509 -in " + base + "02-p256.pem'"));
  ASSERT_TRUE(p384_key && rsa_certificate && p256_certificate);
  int n = 0;
  for (const Certificate* certificate : {&*rsa_certificate, &*p256_certificate}) {
    // Pairs the P-384 key with a certificate that belongs to another key. The file itself is
    // written without error, so it is the listing that has to notice the mismatch.
    auto file = write_digital_id(DigitalId{*p384_key, *certificate, {}, std::nullopt}, "pw");
    ASSERT_TRUE(file) << file.error().fmt();
    scratch.write("store/" + std::to_string(++n) + ".p12", *file);
  }
  auto ids = list_windows_store_ids({scratch.dir() / "store", "pw"});
  ASSERT_TRUE(ids);
  EXPECT_TRUE(ids->empty());
  // The key with its own certificate (Carol's) is listed, so the store did read these files.
  auto fitting = write_digital_id(DigitalId{*p384_key, listed()[2].certificate, {}, std::nullopt}, "pw");
  ASSERT_TRUE(fitting);
  scratch.write("store/3.p12", *fitting);
  auto with_fitting = list_windows_store_ids({scratch.dir() / "store", "pw"});
  ASSERT_TRUE(with_fitting);
  // Three files are in the folder now, and the two mismatched ones are still left out.
  EXPECT_EQ(with_fitting->size(), 1U);
}

// Every signature made through the store verifies with our verifier and with openssl, and ECDSA
// values are minimal DER within the curve's size bound.
TEST_F(WindowsStore, SignaturesVerifyWithOurVerifierAndOpenssl) {
  const auto ids = listed();
  ASSERT_EQ(ids.size(), 4U);
  // The order must match the listing, because `k` indexes both. The fourth identity is a second
  // P-256 key and is not repeated here.
  const std::string files[] = {"01-rsa", "02-p256", "03-p384"};
  const ByteView message = test::view("the signed byte ranges of a document");
  scratch_->write("message.bin", message);
  for (std::size_t k = 0; k < 3; ++k) {
    // Digest and key size are mixed on purpose: SHA-512 gives 64 bytes, more than a P-256 key
    // signs, and ECDSA then uses the leftmost bits. Signer and verifiers must shorten it the same
    // way.
    for (const DigestAlgorithm digest : {DigestAlgorithm::Sha256, DigestAlgorithm::Sha384, DigestAlgorithm::Sha512}) {
      SCOPED_TRACE(files[k] + " " + std::string(digest.name()));
      auto signature = sign_digest(ids[k].key, digest, message);
      ASSERT_TRUE(signature) << signature.error().fmt();

      const bool rsa = k == 0;
      SignatureAlgorithm algorithm;
      algorithm.scheme = rsa ? SignatureScheme::RsaPkcs1v15 : SignatureScheme::Ecdsa;
      algorithm.digest = digest;
      Notes notes;
      const Bytes hash = compute_digest(digest, message);
      EXPECT_EQ(verify_signature_value(ids[k].certificate.public_key, algorithm, digest, hash, *signature, notes),
                true);
      EXPECT_TRUE(notes.empty());
      if (!rsa) {
        const std::size_t size = k == 1 ? 32 : 48;
        // Upper bound of the DER form. For P-256 each of the two integers takes up to 32 bytes, a
        // leading zero and a 2-byte header, so 2 * 35 + 2 = 72; for P-384 it is 2 * 51 + 2 = 104.
        // Small values encode shorter, hence "at most".
        EXPECT_LE(signature->size(), k == 1 ? 72U : 104U);
        Notes der_notes;
        EXPECT_TRUE(read_ecdsa_signature(*signature, size, der_notes));
        EXPECT_TRUE(der_notes.empty()) << "not minimal DER";
      }

      scratch_->write("signature.bin", *signature);
      std::string md(digest.name());
      // Openssl names its digest options without a hyphen, so a name such as "SHA-256" becomes
      // "SHA256".
      md.erase(std::remove(md.begin(), md.end(), '-'), md.end());
      // The public key comes from the certificate file, not from the store, so this check does not
      // rely on what the listing returned.
      scratch_->must("openssl x509 -in " + files[k] + ".pem -pubkey -noout > pub.pem && openssl dgst -" + md +
                     " -verify pub.pem -signature signature.bin message.bin");
    }
  }
}

TEST_F(WindowsStore, KeyHandleIsSharedAcrossCopiesAndThreads) {
  SigningKey key;
  {
    auto ids = listed();
    ASSERT_FALSE(ids.empty());
    key = ids[1].key;  // the listing, and the other copies of the key, go away here
  }
  // Starts as an error, so the test fails if the thread never assigns a result.
  Result<Bytes> signature = std::unexpected(SignError::crypto("not run"));
  // The key is moved into the thread's callable, while `signature` is written through a reference.
  // The join must come before the check below, both to keep that reference valid and to make the
  // write visible.
  std::thread([&, moved = std::move(key)] {
    signature = sign_digest(moved, DigestAlgorithm::Sha256, test::view("on another thread"));
  }).join();
  EXPECT_TRUE(signature) << signature.error().fmt();
}

TEST_F(WindowsStore, RefusesHashesWithoutAStoreNameAndUnsupportedKeys) {
  const auto ids = listed();
  ASSERT_EQ(ids.size(), 4U);
  // Takes the signer out of the RSA identity in order to call the store function directly, with
  // combinations that the listing itself would not offer.
  const auto& signer = *std::get<std::shared_ptr<const StoreSigner>>(ids[0].key.secret);
  for (const DigestAlgorithm digest : {DigestAlgorithm::Sha1, DigestAlgorithm::Sha3_256, DigestAlgorithm::Ripemd160}) {
    auto signature = sign_with_windows_store(signer, digest, test::view("x"));
    ASSERT_FALSE(signature);
    EXPECT_TRUE(signature.error().is<SignError::Crypto>());
    EXPECT_EQ(signature.error().fmt(),
              "the Windows certificate store didn't sign (key use may have been cancelled): Invalid hash length");
  }
  // No Ed25519 identity is ever listed, so one is put together from that algorithm and the RSA key
  // handle. SHA-256 works with this handle elsewhere, so the refusal comes from the algorithm
  // alone.
  const StoreSigner ed25519{KeyAlgorithm{KeyAlgorithm::Ed25519{}}, signer.key};
  auto refused = sign_with_windows_store(ed25519, DigestAlgorithm::Sha256, test::view("x"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().fmt(),
            "not supported: this public-key algorithm is not supported by Windows certificate-store signing");
}

}  // namespace
}  // namespace quirelet::sign
