// The redaction error's texts, and the overlay, flattening and field errors it carries whole.
#include "quirelet/redact/redact_error.hpp"

#include <gtest/gtest.h>

namespace quirelet::redact {
namespace {

// The last three rows wrap errors of other libraries, and their texts are expected to come through
// with nothing put before or after them.
TEST(RedactError, TextsWordForWord) {
  const std::pair<RedactError, std::string> cases[] = {
      {RedactError::no_marks(), "there are no redaction marks to apply"},
      {RedactError::unreadable_content(3), "page 3 has content that can't be read, so it can't be redacted safely"},
      {RedactError::not_verified(2),
       "redaction could not be verified: 2 item(s) were still found under the marks, so nothing was changed"},
      {RedactError::edit(edit::EditError::message("the page has no content")), "the page has no content"},
      {RedactError::form(forms::FormError::no_such_field("total")), "there is no field named \"total\""},
      {RedactError::from_cos(cos::CosError::not_dictionary({7, 0})), "object 7 0 R is not a dictionary"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.describe(), text);
}

// The kind tells which member holds the wrapped error, so a caller can still branch on the
// original error instead of parsing its text.
TEST(RedactError, KeepsTheFailingLibrarysOwnError) {
  const RedactError form = RedactError::form(forms::FormError::no_such_field("total"));
  EXPECT_EQ(form.kind, RedactError::Kind::Form);
  EXPECT_EQ(form.form_error.kind, forms::FormErrorKind::NoSuchField);
  // Holds just the field name; the sentence around it is put together by describe().
  EXPECT_EQ(form.form_error.text, "total");

  const RedactError edit = RedactError::edit(edit::EditError::page_out_of_range(4));
  EXPECT_EQ(edit.kind, RedactError::Kind::Edit);
  // The edit error's kind is a variant, and get_if gives null when it holds another alternative,
  // hence the ASSERT before the index is read.
  const auto* page = std::get_if<edit::EditError::PageOutOfRange>(&edit.edit_error.kind);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->index, 4U);
}

}  // namespace
}  // namespace quirelet::redact
