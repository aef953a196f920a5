// The folder-backed personal store with identities made by the openssl command: what it lists,
// what its keys report, and raw signatures that openssl verifies.
#include "quirelet/platform/certificate_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "quirelet/testing/testing.hpp"

namespace quirelet::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A scratch directory that lives as long as the object and is removed with everything in it.
// Copying is deleted because two owners would both remove the same directory.
class Folder {
 public:
  Folder() {
    // mkdtemp replaces the six X characters in place and returns a pointer into this same buffer,
    // so the string must be writable and the name is copied into dir_ before it goes.
    std::string pattern = (std::filesystem::temp_directory_path() / "quirelet-store-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  ~Folder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
  // Runs inside the folder, so commands can use bare file names, and folds standard error into the
  // output shown on failure. ASSERT_EQ returns only from this function: the calling test is marked
  // failed but carries on with its next line.
  void must(const std::string& command) const {
    const auto result = testing::run_shell("cd '" + dir_.string() + "' && (" + command + ") 2>&1");
    ASSERT_EQ(result.exit_code, 0) << command << "\n" << result.output;
  }
  void write(const std::string& name, std::span<const std::uint8_t> data) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  [[nodiscard]] Bytes read(const std::string& name) const { return testing::read_file(dir_ / name); }

 private:
  std::filesystem::path dir_;
};

// A minimal DER INTEGER of an unsigned big-endian value, for turning r||s into what openssl reads.
Bytes der_integer(std::span<const std::uint8_t> value) {
  // Leading zeros are dropped because DER wants the shortest form, but the last byte stays, so a
  // zero value becomes a single 0 byte. The value must not be empty, since content[0] is read
  // below.
  std::size_t start = 0;
  while (start + 1 < value.size() && value[start] == 0) ++start;
  Bytes content(value.begin() + static_cast<std::ptrdiff_t>(start), value.end());
  // DER integers are signed, so a set top bit would read as negative. A 32-byte value starting
  // with 0x90 gets a 0 in front: content 33 bytes, 35 with tag and length. The one-byte length
  // holds for content up to 127 bytes.
  if (content[0] & 0x80) content.insert(content.begin(), 0);
  Bytes out{0x02, static_cast<std::uint8_t>(content.size())};
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

// Builds a new store for each test. The file names fix the order the tests index by: 0 is the RSA
// identity, 1 the P-256 one, 2 a certificate without a private key.
class FolderStore : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.must("mkdir store");
    folder_.must(
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout a.key -subj /CN=a -days 2 -out a.pem"
        " && openssl pkcs12 -export -inkey a.key -in a.pem -passout pass: -out store/a-rsa.p12");
    folder_.must(
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout b.key -subj /CN=b"
        " -days 2 -out b.pem && openssl pkcs12 -export -inkey b.key -in b.pem -passout pass:"
        " -out store/b-p256.p12");
    // Reuses certificate b without its key, which is why certificates 1 and 2 compare equal in the
    // listing test.
    folder_.must("openssl pkcs12 -export -nokeys -in b.pem -passout pass: -out store/c-nokey.p12");
    // Sorts ahead of the good files, so counting it as an identity would shift the indexes the
    // tests rely on.
    folder_.write("store/0-broken.p12", testing::bytes("\x30\x03\x02\x01"));
    folder_.must("mkdir store/subfolder");
  }
  [[nodiscard]] CertificateStoreSettings settings() const { return {folder_.dir() / "store", ""}; }

  Folder folder_;
};

TEST_F(FolderStore, MissingFolderCannotBeOpened) {
  // Three ways not to be a folder: a path that does not exist, a regular file and an empty path.
  for (const auto& path : {folder_.dir() / "absent", folder_.dir() / "a.pem", std::filesystem::path()}) {
    auto store = open_personal_store({path, ""});
    ASSERT_FALSE(store) << path;
    EXPECT_EQ(store.error(), kStoreNotFound);
  }
}

TEST_F(FolderStore, ListsCertificatesInFileOrderAndReportsKeys) {
  auto store = open_personal_store(settings());
  ASSERT_TRUE(store);
  ASSERT_EQ((*store)->certificate_count(), 3U);  // the broken file and the subfolder are not identities
  // The store hands out DER bytes, so the PEM files are converted before comparing. The results
  // land beside the store folder, not in it.
  folder_.must("openssl x509 -in a.pem -outform DER -out a.der && openssl x509 -in b.pem -outform DER -out b.der");
  const Bytes a = folder_.read("a.der"), b = folder_.read("b.der");
  EXPECT_EQ(Bytes((*store)->certificate(0).begin(), (*store)->certificate(0).end()), a);
  EXPECT_EQ(Bytes((*store)->certificate(1).begin(), (*store)->certificate(1).end()), b);
  EXPECT_EQ(Bytes((*store)->certificate(2).begin(), (*store)->certificate(2).end()), b);

  struct Case {
    std::size_t index;
    const char* group;
    std::uint32_t length;
  };
  for (const Case& c : {Case{0, "RSA", 2048}, Case{1, "ECDSA", 256}}) {
    auto key = (*store)->acquire_key(c.index);
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)->algorithm_group(), c.group);
    EXPECT_EQ((*key)->length(), c.length);
  }
  // Index 2 exists but has no key, while 3 is the first index past the end; the two must stay
  // distinguishable.
  EXPECT_EQ((*store)->acquire_key(2).error(), kStoreNoKey);
  EXPECT_EQ((*store)->acquire_key(3).error(), kStoreInvalidParameter);
}

// RSA answers PKCS #1 v1.5 bytes, ECDSA raw r||s; both verify with openssl once shaped for it,
// after the store that handed out the keys is closed.
TEST_F(FolderStore, SignaturesVerifyWithOpenssl) {
  // Declared outside the block so that the keys outlive the store, which is destroyed at its
  // closing brace.
  std::unique_ptr<StoreKey> rsa, ec;
  {
    auto store = open_personal_store(settings());
    ASSERT_TRUE(store);
    rsa = std::move(*(*store)->acquire_key(0));
    ec = std::move(*(*store)->acquire_key(1));
  }
  folder_.must("printf 'data' > data.bin && openssl dgst -sha384 -binary data.bin > hash.bin");
  const Bytes hash = folder_.read("hash.bin");
  ASSERT_EQ(hash.size(), 48U);

  // An empty output span asks only for the size: a 2048-bit RSA signature takes 2048 / 8 = 256
  // bytes.
  EXPECT_EQ(rsa->sign_hash(hash, "SHA384", StorePadding::Pkcs1, {}), 256U);
  Bytes signature(256);
  ASSERT_EQ(rsa->sign_hash(hash, "SHA384", StorePadding::Pkcs1, signature), 256U);
  folder_.write("rsa.sig", signature);
  folder_.must(
      "openssl x509 -in a.pem -pubkey -noout > a.pub && "
      "openssl dgst -sha384 -verify a.pub -signature rsa.sig data.bin");

  // For P-256, r and s take 32 bytes each, so the size is 64 whatever the hash length, here 48.
  EXPECT_EQ(ec->sign_hash(hash, "SHA384", StorePadding::None, {}), 64U);
  Bytes raw(64);
  ASSERT_EQ(ec->sign_hash(hash, "SHA384", StorePadding::None, raw), 64U);
  // openssl expects a SEQUENCE of two INTEGERs. Each takes at most 35 bytes, so the body stays
  // within 70 and its length fits in one byte.
  Bytes body = der_integer(std::span(raw).first(32));
  const Bytes s = der_integer(std::span(raw).subspan(32));
  body.insert(body.end(), s.begin(), s.end());
  Bytes der{0x30, static_cast<std::uint8_t>(body.size())};
  der.insert(der.end(), body.begin(), body.end());
  folder_.write("ec.sig", der);
  folder_.must(
      "openssl x509 -in b.pem -pubkey -noout > b.pub && "
      "openssl dgst -sha384 -verify b.pub -signature ec.sig data.bin");
}

TEST_F(FolderStore, SignRefusesBadRequests) {
  auto store = open_personal_store(settings());
  ASSERT_TRUE(store);
  auto rsa = std::move(*(*store)->acquire_key(0));
  auto ec = std::move(*(*store)->acquire_key(1));
  Bytes small(10);
  struct Case {
    const StoreKey* key;
    std::size_t hash_size;
    const char* name;
    StorePadding padding;
    Bytes* out;
    StoreStatus expected;
  };
  // Each row breaks one rule: a 32-byte hash named SHA384, which needs 48; SHA1 even at its proper
  // 20 bytes; RSA without padding; ECDSA with padding; and a valid ECDSA request whose 10-byte
  // buffer cannot hold 64.
  const Case cases[] = {
      {rsa.get(), 32, "SHA384", StorePadding::Pkcs1, nullptr, kStoreInvalidParameter},
      {rsa.get(), 20, "SHA1", StorePadding::Pkcs1, nullptr, kStoreInvalidParameter},
      {rsa.get(), 32, "SHA256", StorePadding::None, nullptr, kStoreInvalidParameter},
      {ec.get(), 32, "SHA256", StorePadding::Pkcs1, nullptr, kStoreInvalidParameter},
      {ec.get(), 32, "SHA256", StorePadding::None, &small, kStoreBufferTooSmall},
  };
  for (const Case& c : cases) {
    const Bytes hash(c.hash_size, 7);
    // A null out becomes an empty span, which for a valid request would be a size query. Those
    // rows therefore also show that bad parameters are refused when only the size is asked for.
    auto result = c.key->sign_hash(hash, c.name, c.padding, c.out ? std::span(*c.out) : std::span<std::uint8_t>());
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace quirelet::platform
