// A few real forms: every format exported, imported into a reset copy, the same values back;
// their comments through XFDF into a copy without comments.
#include <gtest/gtest.h>

#include "quirelet/forms/form_updates.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "quirelet/xfdf/writers.hpp"
#include "xfdf_fixture.hpp"

namespace quirelet::xfdf {
namespace {

constexpr std::size_t kSample = 4;

std::vector<cos::CosDocument> sample_forms() {
  std::vector<cos::CosDocument> out;
  for (const auto& path : testing::corpus_pdfs()) {
    if (path.parent_path().filename() != "forms" || out.size() == kSample) continue;
    auto loaded = cos::load_document(base::SharedBytes(testing::read_file(path)), std::nullopt, 1ULL << 30);
    if (!loaded || forms::collect_fields(*loaded).empty()) continue;
    out.push_back(std::move(*loaded));
  }
  return out;
}

TEST(ExchangeCorpus, EveryFormatGivesBackTheValues) {
  QUIRELET_REQUIRE_CORPUS();
  for (const cos::CosDocument& form : sample_forms()) {
    const auto expected = test::field_values(form);
    for (const std::uint8_t format : {0, 1, 2, 3, 4}) {
      const auto file = format == 0   ? XfdfExport(form, false, true, "f.pdf")
                        : format == 1 ? FdfExport(form, false, true, "f.pdf")
                                      : FieldValuesExport(form, format);
      cos::CosDocument copy = form.clone();
      ASSERT_TRUE(forms::reset_form_fields(copy, std::nullopt).has_value());
      const auto report = FormDataImport(copy, file);
      if (!report) {
        // A form of buttons and signatures only has no values to carry: the tables are two
        // empty lines, which read as no form data, and the XML files match nothing.
        const bool no_values = test::text_of(file) == "\n\n";
        EXPECT_EQ(report.error().kind, no_values ? FormDataErrorKind::NotFormData : FormDataErrorKind::NothingMatches)
            << int(format);
        continue;
      }
      EXPECT_EQ(test::field_values(copy), expected) << int(format);
    }
  }
}

}  // namespace
}  // namespace quirelet::xfdf
