// Which banner stands over a document: the first rule that holds decides, a signature outranks a
// dismissal, and only the notices about forms offer the field highlight toggle.
#include "banners/banner_choice.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

// Runs choose_banner and banner_secured over tables of inputs, each row carrying the result it
// must give. The first table pairs a BannerInputs with the expected notice and a flag for the
// signature banner, so a row without either expects no banner at all. Several rows set more than
// one condition at once, and these pin down the order of the rules. The second table checks how
// permission bits and owner access combine into the secured flag.
sign::SignatureReport signed_report() {
  sign::SignatureReport r;
  r.is_signed = true;
  r.status = sign::SignatureStatus::Valid;
  return r;
}

TEST(BannerChoice, TheFirstRuleThatHoldsDecides) {
  const std::vector<sign::SignatureReport> signature{signed_report()};
  std::vector<sign::SignatureReport> unsigned_field(1);
  unsigned_field[0].is_signed = false;
  // Holds no warnings, two pages and one field, so the expected text must say "2 pages" but "1
  // field". The rows pass its address, so it has to outlive the table.
  const xfa::XfaLayoutRecord laid_out{{}, 2, 1};
  // One page and three fields reverse the plurals. Its two warnings must come out joined by "; "
  // and closed with a full stop.
  const xfa::XfaLayoutRecord with_warnings{{"a subform overflows", "an image is missing"}, 1, 3};
  // Two entries, so the last row can show that only the first one is told.
  const std::vector<std::string> warnings{"first warning", "second warning"};
  struct Case {
    const char* name;
    BannerInputs in;
    // When empty, `signature` tells the two remaining outcomes apart: true for the signature
    // banner, false for no banner.
    std::optional<NoticeBanner> notice;  // none: no notice (a signature banner or nothing)
    bool signature = false;
  };
  // Shared by two rows that must give the same notice. The final false means no highlight toggle.
  const NoticeBanner secured{"This document is secured. Some changes are restricted by its security settings.", "lock",
                             false};
  const Case cases[] = {
      {"nothing to say", {}, std::nullopt, false},
      {"a signature outranks the dismissal and the security notice",
       {.signatures = signature, .dismissed = true, .secured = true},
       std::nullopt,
       true},
      {"an unsigned signature field does not count", {.signatures = unsigned_field, .secured = true}, secured, false},
      {"dismissed",
       {.dismissed = true, .secured = true, .field_count = 2, .has_fillable_field = true},
       std::nullopt,
       false},
      {"secured before a laid-out form", {.secured = true, .xfa_layout = &laid_out}, secured, false},
      {"a laid-out form counts pages and fields",
       {.xfa = true, .xfa_layout = &laid_out},
       NoticeBanner{"Dynamic XFA form laid out from its template: 2 pages, 1 field.", "text-cursor-input", true},
       false},
      {"the layout's warnings follow, untranslated",
       {.xfa_layout = &with_warnings},
       NoticeBanner{"Dynamic XFA form laid out from its template: 1 page, 3 fields. a subform overflows; an image is "
                    "missing.",
                    "text-cursor-input", true},
       false},
      {"a dynamic form not laid out",
       {.xfa = true, .field_count = 4, .has_fillable_field = true},
       NoticeBanner{"This is a dynamic XFA form, which Vellumor can't display yet. What you see is the file's "
                    "placeholder page.",
                    "triangle-alert", false},
       false},
      {"a static form",
       {.xfa = false, .field_count = 4, .has_fillable_field = true},
       NoticeBanner{"XFA form: its fields and its XFA data are kept in step, so other viewers show what you fill in.",
                    "text-cursor-input", true},
       false},
      {"fields, push buttons counted too",
       {.repaired = true, .field_count = 3, .has_fillable_field = true},
       NoticeBanner{"This document contains 3 interactive form fields.", "text-cursor-input", true},
       false},
      {"only push buttons: the repair is told",
       {.repaired = true, .field_count = 2, .has_fillable_field = false, .warnings = warnings},
       NoticeBanner{"This file was damaged and has been repaired. Saving keeps the repaired version.", "bandage",
                    false},
       false},
      {"the first warning as it stands",
       {.warnings = warnings},
       NoticeBanner{"first warning", "triangle-alert", false},
       false},
  };
  for (const Case& c : cases) {
    const DocumentBanner got = choose_banner(c.in);
    EXPECT_EQ(std::holds_alternative<SignatureBanner>(got), c.signature) << c.name;
    const auto* notice = std::get_if<NoticeBanner>(&got);
    // Both sides must agree on whether there is a notice. A mismatch ends the test here, so the
    // expected value is not dereferenced while empty.
    ASSERT_EQ(notice != nullptr, c.notice.has_value()) << c.name;
    if (notice != nullptr) {
      EXPECT_EQ(*notice, *c.notice) << c.name;
    }
  }
}

TEST(BannerChoice, SecuredMeansContentChangesWithheldWithoutTheOwnerPassword) {
  struct Case {
    std::optional<std::int32_t> permissions;
    bool owner;
    bool secured;
  };
  // In two's complement -4 has every bit set but the lowest two. Clearing 8 gives -12, which
  // counts as secured unless the owner flag is set; clearing 16 gives -20, which does not.
  const Case cases[] = {
      {std::nullopt, false, false},  // not encrypted
      {-4, false, false},            // every permission granted
      {-4 & ~8, false, true},        // modifying the contents withheld
      {-4 & ~8, true, false},        // opened with the owner password
      {-4 & ~16, false, false},      // another permission withheld
  };
  for (const Case& c : cases) {
    // Absent permissions are printed as 0 in the failure message only; the call itself receives
    // the empty optional.
    EXPECT_EQ(banner_secured(c.permissions, c.owner), c.secured)
        << (c.permissions ? *c.permissions : 0) << " owner " << c.owner;
  }
}

}  // namespace
}  // namespace quirelet::gui
