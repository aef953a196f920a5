// The method shown for a document's protection, from the values of its encryption dictionary.
#include "quirelet/engine/encryption_description.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quirelet::engine {
namespace {

using crypt::CryptMethod;

// Below version 4 the filters have no say: the V 3 row names an AES filter and still expects RC4.
// From version 4 on, StmF is looked up by name among the filters, not by position, so "Mine" finds
// the second entry and gives AES-256.
TEST(EncryptionMethodText, FollowsTheKeyLengthBeforeVersionFourAndTheStreamFilterFromIt) {
  struct Case {
    std::int64_t v;
    std::int64_t length;
    std::string stm_f;
    std::vector<crypt::CryptFilterEntry> filters;
    std::string expected;
  };
  const std::vector<crypt::CryptFilterEntry> aes128 = {{"StdCF", CryptMethod::AesV2}};
  // "Attachments only" is the answer whenever streams get no cipher: the named filter has method
  // None, the name is not in the list, or it is Identity, even with an AES filter present.
  const Case cases[] = {
      {1, 40, "Identity", {}, "RC4, 40-bit"},
      {2, 64, "Identity", {}, "RC4, 128-bit"},
      {3, 128, "StdCF", aes128, "RC4, 128-bit"},
      {4, 128, "StdCF", {{"StdCF", CryptMethod::Rc4}}, "RC4, 128-bit"},
      {4, 128, "StdCF", aes128, "AES, 128-bit"},
      {4, 128, "Mine", {{"Other", CryptMethod::AesV2}, {"Mine", CryptMethod::AesV3}}, "AES, 256-bit"},
      {4, 128, "StdCF", {{"StdCF", CryptMethod::None}}, "Attachments only"},
      {4, 128, "Missing", aes128, "Attachments only"},
      {4, 128, "Identity", aes128, "Attachments only"},
      {5, 256, "Identity", {{"StdCF", CryptMethod::AesV3}}, "Attachments only"},
      {5, 256, "StdCF", {{"StdCF", CryptMethod::AesV3}}, "AES, 256-bit"},
  };
  for (const Case& c : cases) {
    crypt::EncryptionDict dict;
    dict.v = c.v;
    dict.length = c.length;
    dict.stm_f = c.stm_f;
    dict.crypt_filters = c.filters;
    EXPECT_EQ(encryption_method_text(dict), c.expected) << "V " << c.v << " StmF " << c.stm_f;
  }
}

}  // namespace
}  // namespace quirelet::engine
