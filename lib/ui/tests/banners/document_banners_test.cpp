// Which signature banner a document's signature reports give, and whom it names as certifier.
#include "banners/document_banners.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

using sign::SignatureStatus;

// Builds certificates and signature reports by hand and checks the message and certifier text that
// signature_banner derives from them. Certificates go into reports, reports into table rows, and
// one loop compares each banner with its row. Rows mixing several reports show which status wins,
// and that unsigned fields are passed over.
sign::Certificate certificate(std::vector<std::pair<std::string, std::string>> subject,
                              std::vector<std::pair<std::string, std::string>> issuer) {
  sign::Certificate c;
  c.subject.attributes = std::move(subject);
  c.issuer.attributes = std::move(issuer);
  return c;
}

// Without a signer the report has no certificate; a valid certification then still gives its
// message, but with an empty `by`.
sign::SignatureReport report(bool is_signed, bool certified, SignatureStatus status,
                             std::optional<sign::Certificate> signer = std::nullopt) {
  sign::SignatureReport r;
  r.is_signed = is_signed;
  r.certified = certified;
  r.status = status;
  r.signer_certificate = std::move(signer);
  return r;
}

TEST(SignatureBanner, TheFirstRuleThatHoldsPicksTheMessage) {
  const sign::Certificate ada = certificate({{"2.5.4.3", "Ada Lovelace"}, {"2.5.4.10", "Analytical Engines Ltd"}},
                                            {{"2.5.4.10", "Example Trust"}, {"2.5.4.3", "Example CA"}});
  // The issuer has an organisation but no common name. The expected text says "an unknown issuer",
  // so the organisation does not stand in for it.
  const sign::Certificate bare = certificate({{"2.5.4.3", "Ada"}}, {{"2.5.4.10", "Example Trust"}});
  struct Case {
    std::string name;
    std::vector<sign::SignatureReport> reports;
    // Holds the message with its {by} placeholder unfilled; the text for it is compared separately
    // through `by`.
    std::optional<std::string_view> message;
    std::string by;
  };
  const Case cases[] = {
      {"no signatures", {}, std::nullopt, ""},
      {"only an empty field", {report(false, false, SignatureStatus::Unknown)}, std::nullopt, ""},
      {"valid certification",
       {report(true, false, SignatureStatus::Invalid), report(true, true, SignatureStatus::Valid, ada)},
       "Certified by {by}",
       "Ada Lovelace, Analytical Engines Ltd, certificate issued by Example CA."},
      {"certifier without organisation or issuer name",
       {report(true, true, SignatureStatus::Valid, bare)},
       "Certified by {by}",
       "Ada, certificate issued by an unknown issuer."},
      {"certification without a certificate", {report(true, true, SignatureStatus::Valid)}, "Certified by {by}", ""},
      {"invalid certification falls back",
       {report(true, true, SignatureStatus::Invalid, ada)},
       "At least one signature is invalid.",
       ""},
      {"a problem among valid ones",
       {report(true, false, SignatureStatus::Valid), report(true, false, SignatureStatus::Unknown)},
       "At least one signature has problems.",
       ""},
      {"invalid wins over problems",
       {report(true, false, SignatureStatus::Unknown), report(true, false, SignatureStatus::Invalid)},
       "At least one signature is invalid.",
       ""},
      {"all valid",
       {report(true, false, SignatureStatus::Valid), report(false, false, SignatureStatus::Invalid)},
       "Signed and all signatures are valid.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto banner = signature_banner(c.reports);
    ASSERT_EQ(banner.has_value(), c.message.has_value());
    // Past the check above, an empty banner means that the row expects none, so there are no texts
    // to compare.
    if (!banner) continue;
    EXPECT_EQ(banner->message, *c.message);
    EXPECT_EQ(banner->by, c.by);
  }
}

}  // namespace
}  // namespace quirelet::gui
