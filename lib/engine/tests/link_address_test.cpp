// The gate for addresses a document asks to open: which pass, why the others are refused, and
// what the host of a web address says about the alphabets it uses.
#include "quirelet/engine/link_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quirelet::engine {
namespace {

using E = LinkAddressError;

struct Case {
  std::string address;
  std::expected<std::string, LinkAddressError> expected;
};

TEST(LinkAddress, AcceptsCompleteWebAndEmailAddressesOnly) {
  const std::string long_tail(2048 - std::string("https://a.example/").size(), 'x');
  const std::vector<Case> cases = {
      {"  https://example.org/a?b#c \n", "https://example.org/a?b#c"},
      {"HTTP://EXAMPLE.ORG/Path", "HTTP://EXAMPLE.ORG/Path"},
      {"http://user:pw@example.org:8080/", "http://user:pw@example.org:8080/"},
      {"http://[::1]/", "http://[::1]/"},
      {"http://ab--cd.com/", "http://ab--cd.com/"},
      {"https://a.example/" + long_tail, "https://a.example/" + long_tail},
      {"https://a.example/" + long_tail + "y", std::unexpected(E::TooLong{2049})},
      {"mailto:someone@example.org?subject=Hello", "mailto:someone@example.org?subject=Hello"},
      {"mailto:a@example.org?body=reattach=yes", "mailto:a@example.org?body=reattach=yes"},
      {"http://example.org/a b", "http://example.org/a b"},
      {" \t ", std::unexpected(E::Empty{})},
      {"https://exa\u200Bmple.org", std::unexpected(E::InvisibleCharacters{})},
      {"https://example.org/\u202Etxt", std::unexpected(E::InvisibleCharacters{})},
      {"https://example.org/a\u00A0b", std::unexpected(E::InvisibleCharacters{})},
      {"https://example.org/\ta", std::unexpected(E::InvisibleCharacters{})},
      {"javascript:alert(1)", std::unexpected(E::UnsupportedScheme{"javascript"})},
      {"FILE:///etc/passwd", std::unexpected(E::UnsupportedScheme{"file"})},
      {":example.org", std::unexpected(E::Incomplete{})},
      {"example.org", std::unexpected(E::Incomplete{})},
      {"1http://example.org", std::unexpected(E::Incomplete{})},
      {"http:example.org", std::unexpected(E::Incomplete{})},
      {"http://", std::unexpected(E::Incomplete{})},
      {"http://exa mple.org/", std::unexpected(E::Incomplete{})},
      {"http://example.org:99999/", std::unexpected(E::Incomplete{})},
      {"http://example.org:8o/", std::unexpected(E::Incomplete{})},
      {"http://exa<mple.org/", std::unexpected(E::Incomplete{})},
      {"http://[::1/", std::unexpected(E::Incomplete{})},
      {"http://xn--a.example/", std::unexpected(E::Incomplete{})},
      {"http://1.2.3.256/", std::unexpected(E::Incomplete{})},
      {"mailto:", std::unexpected(E::Incomplete{})},
      {"mailto:a@example.org?attach=/etc/passwd", std::unexpected(E::AttachesFile{})},
      {"mailto:a@example.org?Attachment = x", std::unexpected(E::AttachesFile{})},
      {"mailto:a@example.org?insert+=x", std::unexpected(E::AttachesFile{})},
      {"mailto:a@example.org?%61ttach=x", std::unexpected(E::AttachesFile{})},
      {"mailto:a@example.org?%2561ttach=x", std::unexpected(E::AttachesFile{})},
      {"mailto:a@example.org?subject==?utf-8?B?SGk=?=", std::unexpected(E::EncodedInstructions{})},
      {"mailto:a@example.org?body=\\x41", std::unexpected(E::EncodedInstructions{})},
      {"mailto:a@example.org?body=\\9", std::unexpected(E::EncodedInstructions{})},
  };
  for (const Case& c : cases) {
    const auto got = check_link_address(c.address);
    EXPECT_EQ(got, c.expected) << c.address.substr(0, 60) << " -> " << (got ? *got : got.error().describe());
  }
}

TEST(LinkAddress, RefusalsReadAsSentences) {
  EXPECT_EQ(LinkAddressError(E::TooLong{2049}).describe(), "the address is 2049 characters long");
  EXPECT_EQ(LinkAddressError(E::UnsupportedScheme{"javascript"}).describe(), "it is a \u201cjavascript:\u201d address");
  EXPECT_EQ(LinkAddressError(E::Incomplete{}).describe(), "the address isn't a complete web or email address");
}

TEST(LinkAddress, HostsAsTheUrlParserWritesThem) {
  struct HostCase {
    std::string address;
    std::optional<LinkHost> expected;
  };
  const std::vector<HostCase> cases = {
      {"https://Example.ORG/x", LinkHost{"example.org", false, false}},
      {"http://0x7f.1/", LinkHost{"127.0.0.1", false, false}},
      {"http://[2001:DB8:0:0:0:0:0:1]/", LinkHost{"[2001:db8::1]", false, false}},
      {"http://[::ffff:192.168.0.1]:80/", LinkHost{"[::ffff:c0a8:1]", false, false}},
      {"http://b\u00FCcher.example/", LinkHost{"xn--bcher-kva.example", true, false}},
      // Cyrillic only, a Latin-Cyrillic mix, Latin with Han and Hiragana.
      {"http://\u043F\u0440\u0438\u043C\u0435\u0440.example/", LinkHost{"xn--e1afmkfd.example", true, false}},
      {"http://p\u0430ypal.example/", LinkHost{"xn--pypal-4ve.example", true, true}},
      {"http://abc\u6F22\u3072.example/", LinkHost{"xn--abc-3c4bo323a.example", true, false}},
      {"mailto:a@example.org", std::nullopt},
      {"http://user@/", std::nullopt},
  };
  for (const HostCase& c : cases) {
    const auto got = analyse_link_host(c.address);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.address << " " << (got ? got->host : "");
    if (got) {
      EXPECT_EQ(got->host, c.expected->host) << c.address;
      EXPECT_EQ(got->internationalized, c.expected->internationalized) << c.address;
      EXPECT_EQ(got->mixed_scripts, c.expected->mixed_scripts) << c.address;
    }
  }
}

}  // namespace
}  // namespace quirelet::engine
