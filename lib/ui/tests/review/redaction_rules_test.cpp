// The redaction dialogs' rules: the page range of Mark Page Range, what Find text and redact
// finds on a page, the count line, and the marks built from the redaction properties.
#include "review/redaction_rules.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

using engine::EditOperation;

TEST(RedactionRules, ThePageRangeStaysInsideTheDocumentAndRunsForwards) {
  struct Case {
    MarkPageRangeState form;
    std::uint64_t count;
    std::uint64_t from, to;
  };
  const Case cases[] = {
      {{5, 3, false}, 10, 5, 5},    // a start past the end raises the end to it
      {{2, 7, false}, 10, 2, 7},    // a forward range stays
      {{0, 0, false}, 10, 1, 1},    // nothing below page 1
      {{4, 40, false}, 10, 4, 10},  // nothing past the last page
      {{3, 9, false}, 1, 1, 1},     // one page: both ends are 1
      {{3, 9, false}, 0, 1, 1},     // no document reads as one page
  };
  for (const Case& c : cases) {
    MarkPageRangeState form = c.form;
    keep_redact_range(form, c.count);
    EXPECT_EQ(form.redact_from, c.from) << c.form.redact_from << "-" << c.form.redact_to << " of " << c.count;
    EXPECT_EQ(form.redact_to, c.to) << c.form.redact_from << "-" << c.form.redact_to << " of " << c.count;
  }
  // Opening starts at the current page, runs to the last and chooses the current page alone.
  const MarkPageRangeState opened = redact_pages_opening(3, 8);
  EXPECT_EQ(opened.redact_from, 4u);
  EXPECT_EQ(opened.redact_to, 8u);
  EXPECT_TRUE(opened.redact_current_page);
  EXPECT_EQ(redact_pages_opening(0, 0).redact_to, 1u);
}

TEST(RedactionRules, ThePagesMarkedAreTheCurrentOneOrTheRange) {
  EXPECT_EQ(pages_to_redact({2, 5, true}, 6, 10), (std::vector<std::uint64_t>{6}));
  EXPECT_EQ(pages_to_redact({2, 5, false}, 6, 10), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  // The end is limited to the page count; a backwards range marks nothing.
  EXPECT_EQ(pages_to_redact({9, 20, false}, 0, 10), (std::vector<std::uint64_t>{8, 9}));
  EXPECT_TRUE(pages_to_redact({5, 4, false}, 0, 10).empty());
  EXPECT_TRUE(pages_to_redact({1, 1, true}, 0, 0).empty());
  EXPECT_TRUE(pages_to_redact({1, 1, true}, 3, 3).empty());
}

TEST(RedactionRules, TheCountLineSaysHowManyWereMarked) {
  EXPECT_EQ(match_count_text(std::nullopt), "");
  EXPECT_EQ(match_count_text(0), "No matches.");
  EXPECT_EQ(match_count_text(1), "1 match(es) marked for redaction.");
  EXPECT_EQ(match_count_text(12), "12 match(es) marked for redaction.");
}

// One line of text, one character a point wide each, with word spaces flagged.
render::PageText line_of(std::u32string_view words) {
  render::PageText text;
  float x = 0;
  bool space = false;
  for (const char32_t c : words) {
    if (c == U' ') {
      space = true;
      continue;
    }
    text.chars.push_back({std::string(1, static_cast<char>(c)), x, 0, x + 1, 1});
    text.line_ids.push_back(0);
    text.space_before.push_back(space);
    space = false;
    x += 1;
  }
  return text;
}

TEST(RedactionRules, TheSearchFindsTheQueryOrThePattern) {
  const render::PageText text = line_of(U"Call Anna at 555-123-4567 or anna@example.org");
  struct Case {
    const char* what;
    RedactSearchForm form;
    std::size_t matches;
  };
  const auto query = [](const char* q) {
    RedactSearchForm form;
    form.redact_query = q;
    return form;
  };
  const auto pattern = [](redact::RedactionPattern p, const char* kept_query) {
    RedactSearchForm form;
    form.redact_use_patterns = true;
    form.redact_pattern = p;
    form.redact_query = kept_query;
    return form;
  };
  const Case cases[] = {
      {"case is ignored, every occurrence counts", query("ANNA"), 2},
      {"surrounding and repeated white space is ignored", query("  call   anna  "), 1},
      {"no whole-word test", query("nn"), 2},
      {"empty query", query(""), 0},
      {"blank query", query(" \t "), 0},
      {"absent text", query("Bob"), 0},
      {"e-mail pattern, the query kept aside", pattern(redact::RedactionPattern::EmailAddresses, "Anna"), 1},
      {"phone pattern", pattern(redact::RedactionPattern::PhoneNumbers, ""), 1},
      {"no date on the line", pattern(redact::RedactionPattern::Dates, ""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(redaction_matches(text, c.form).size(), c.matches) << c.what;
  // The e-mail match covers the address itself.
  const auto email = redaction_matches(text, pattern(redact::RedactionPattern::EmailAddresses, ""));
  ASSERT_EQ(email.size(), 1u);
  std::string found;
  for (std::size_t i = email[0].first; i < email[0].second; ++i) found += text.chars[i].text;
  EXPECT_EQ(found, "anna@example.org");
}

// The patterns read the characters as they stand, a space wherever a word or a line ends.
TEST(RedactionRules, PatternsReadTheTextWithItsBreaksAsSpaces) {
  RedactSearchForm phone;
  phone.redact_use_patterns = true;
  phone.redact_pattern = redact::RedactionPattern::PhoneNumbers;
  // Full-width digits are not the digits a phone number is written with: nothing folds them.
  render::PageText wide;
  for (const char* c :
       {"\uFF15", "\uFF15", "\uFF15", "-", "\uFF11", "\uFF12", "\uFF13", "-", "\uFF14", "\uFF15", "\uFF16", "\uFF17"}) {
    wide.chars.push_back({c, 0, 0, 1, 1});
    wide.line_ids.push_back(0);
    wide.space_before.push_back(false);
  }
  EXPECT_TRUE(redaction_matches(wide, phone).empty());
  // A number on the line after "Call", with nothing between them but the line change.
  render::PageText text = line_of(U"Call555-123-4567");
  for (std::size_t i = 4; i < text.line_ids.size(); ++i) text.line_ids[i] = 1;
  const auto found = redaction_matches(text, phone);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (std::pair<std::size_t, std::size_t>{4, text.chars.size()}));
}

const annot::RedactionMark& mark_of(const EditOperation& op, const annot::NewComment** comment = nullptr) {
  const auto* add = op.get_if<EditOperation::AddComment>();
  EXPECT_NE(add, nullptr);
  if (comment != nullptr) *comment = &add->comment;
  return std::get<annot::RedactionMark>(add->comment.kind);
}

TEST(RedactionRules, MarksTakeTheLookOfTheProperties) {
  // The defaults: black fill, no overlay text, Helvetica at automatic size, red, centred.
  const annot::NewComment* comment = nullptr;
  const EditOperation plain = redaction_mark_operation({}, 2, {{1, 2, 3, 4, 5, 6, 7, 8}}, "Ann");
  const annot::RedactionMark& mark = mark_of(plain, &comment);
  EXPECT_EQ(comment->interior_color, (annot::RgbColor{0, 0, 0}));
  EXPECT_EQ(comment->color, (annot::RgbColor{0.89, 0.13, 0.13}));
  EXPECT_EQ(comment->author, "Ann");
  EXPECT_EQ(comment->page, 2u);
  EXPECT_EQ(mark.overlay_text, "");
  EXPECT_EQ(mark.font_size, 0);
  EXPECT_EQ(mark.text_color, (annot::RgbColor{1, 0, 0}));
  EXPECT_EQ(mark.alignment, 1);
  EXPECT_EQ(mark.font, 0);
  EXPECT_EQ(mark.repeat, 0);
  EXPECT_EQ(mark.quads.size(), 1u);

  RedactionToolSettings settings;
  settings.overlay_text = "SECRET";
  // The text waits until "Use overlay text" is ticked; the style travels either way.
  settings.overlay_font = 2;
  settings.repeat_overlay_text = true;
  EXPECT_EQ(mark_of(redaction_mark_operation(settings, 0, {}, "")).overlay_text, "");
  EXPECT_EQ(mark_of(redaction_mark_operation(settings, 0, {}, "")).font, 2);
  EXPECT_EQ(mark_of(redaction_mark_operation(settings, 0, {}, "")).repeat, 1);
  settings.use_overlay_text = true;
  EXPECT_EQ(mark_of(redaction_mark_operation(settings, 0, {}, "")).overlay_text, "SECRET");

  // No colour leaves the area unfilled; unticking it starts from black whatever came before.
  settings.fill = annot::RgbColor{0, 0.47, 0.84};
  set_no_fill(settings, true);
  const EditOperation unfilled = redaction_mark_operation(settings, 0, {}, "");
  (void)mark_of(unfilled, &comment);
  EXPECT_FALSE(comment->interior_color.has_value());
  set_no_fill(settings, false);
  EXPECT_EQ(settings.fill, (annot::RgbColor{0, 0, 0}));

  // Unticking automatic size starts at 10 points; ticking it again stores 0.
  set_auto_font_size(settings, false);
  EXPECT_EQ(settings.overlay_font_size, 10);
  EXPECT_EQ(mark_of(redaction_mark_operation(settings, 0, {}, "")).font_size, 10);
  set_auto_font_size(settings, true);
  EXPECT_EQ(settings.overlay_font_size, 0);
}

TEST(RedactionRules, MarksAreOneStepUnderTheirLabel) {
  EXPECT_FALSE(marks_step({}, "Mark for redaction").has_value());
  std::vector<EditOperation> marks;
  marks.push_back(redaction_mark_operation({}, 0, {}, ""));
  const auto one = marks_step(std::move(marks), "Mark pages for redaction");
  ASSERT_TRUE(one.has_value());
  const auto* batch = one->get_if<EditOperation::Batch>();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->label, "Mark pages for redaction");
  EXPECT_EQ(batch->operations.size(), 1u);
}

}  // namespace
}  // namespace quirelet::gui
