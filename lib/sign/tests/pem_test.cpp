#include <gtest/gtest.h>

#include "oracle.hpp"
#include "quirelet/sign/pkcs12.hpp"

namespace quirelet::sign {
namespace {

using test::hex;
using test::view;

std::string unarmor_text(std::string_view input) {
  auto out = unarmor_digital_id(view(input));
  if (!out) return "error: " + out.error().fmt();
  return test::to_hex(out->view());
}

TEST(Pem, UnarmorTable) {
  // "MAMCAQU=" is the DER 30 03 02 01 05.
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::string p = "error: malformed data: PKCS #12: ";
  const Case cases[] = {
      {"-----BEGIN PKCS12-----\nMAMCAQU=\n-----END PKCS12-----\n", "3003020105"},
      {"-----BEGIN ENCRYPTED PRIVATE KEY-----\r\nMAMC\r\nAQU=\r\n-----END OTHER-----\r\n", "3003020105"},
      {"  \n-----BEGIN X-----\nMAMCAQU=\n-----END X-----\n-----BEGIN Y-----\nAAAA\n-----END Y-----", "3003020105"},
      {"-----BEGIN X-----\rMAMCAQU=\r-----END X-----\r", p + "PEM file has no END marker"},
      {"-----BEGIN-----\nMAMCAQU=\n-----END X-----\n", p + "PEM file has no BEGIN marker"},
      {"-----BEGIN X-----\n-----END X-----\nMAMCAQU=\n-----END X-----\n", p + "PEM file has an empty body"},
      {"-----BEGIN X-----\n\n \n-----END X-----\n", p + "PEM file has an empty body"},
      {"-----BEGIN X-----\n-----END X-----\n", p + "PEM file has an empty body"},
      {"-----BEGIN X-----\nMAMCAQU\n-----END X-----\n", p + "base64: Invalid padding"},
      {"-----BEGIN X-----\nMAM*AQU=\n-----END X-----\n", p + "base64: Invalid symbol 42, offset 3."},
      {"MAMC\n\tAQU=  ", "3003020105"},
      {"MAMCAQU", p + "base64: Invalid padding"},
      {"MAMCA", p + "base64: Invalid input length: 5"},
      {"MAMCAQV=", p + "base64: Invalid last symbol 86, offset 6."},
      {"  \n ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(unarmor_text(c.input), c.expected) << c.input;
  // The END marker is searched from the start: one before BEGIN hides the proper one.
  EXPECT_EQ(unarmor_text("-----BEGIN-----\n-----END X-----\n-----BEGIN X-----\nMAMCAQU=\n-----END X-----\n"),
            p + "PEM file has no END marker");
  // Not UTF-8.
  EXPECT_EQ(unarmor_text("-----BEGIN X-----\n\xff\n-----END X-----\n"), p + "PEM file is not valid text");
  // A vertical tab is not whitespace: the text is not Base64 and goes on as if DER.
  EXPECT_EQ(unarmor_text("MAMC\vAQU="), test::to_hex(view("MAMC\vAQU=")));
}

TEST(Pem, DerIsHandedOnWhole) {
  // A DER file whose last content byte has the value of a space keeps that byte.
  const Bytes der = hex("30 03 02 01 20");
  auto plain = unarmor_digital_id(der);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->to_vector(), der);
  // Whitespace around a DER file is dropped.
  const Bytes with_space = hex("0A 20 30 03 02 01 20 0A 0D");
  auto surrounded = unarmor_digital_id(with_space);
  ASSERT_TRUE(surrounded);
  EXPECT_EQ(surrounded->to_vector(), der);
}

TEST(Pem, HexUpper) {
  EXPECT_EQ(hex_upper(hex("00AB0F")), "00AB0F");
  EXPECT_EQ(hex_upper({}), "");
}

TEST(Pem, Base64Strictness) {
  EXPECT_EQ(decode_base64_text(view("")).value(), Bytes{});
  EXPECT_EQ(decode_base64_text(view("QQ==")).value(), hex("41"));
  EXPECT_EQ(decode_base64_text(view("QUI=")).value(), hex("4142"));
  EXPECT_FALSE(decode_base64_text(view("QR==")));  // unused bits set
  EXPECT_FALSE(decode_base64_text(view("Q===")));
  EXPECT_FALSE(decode_base64_text(view("QQ==QUI=")));  // padding inside
}

}  // namespace
}  // namespace quirelet::sign
