/*
 * Checks how a selection of field widgets becomes one delete operation and which page indices the
 * duplicate dialog yields. The selection is a leading widget plus a list of extras; taking it
 * empties both, so a second call would find nothing. The dialog form is opened with a page count
 * first, then its choices are edited and read back.
 */
#include "forms/field_copies.hpp"

#include <gtest/gtest.h>

namespace quirelet::gui {
namespace {

using Op = engine::EditOperation;

TEST(FieldCopies, DeletingTheSelectionNamesEachFieldOnceLeadingFieldFirstAndTakesIt) {
  std::optional<FieldWidgetRef> primary;
  std::vector<FieldWidgetRef> extra = {{"A", 0}};
  EXPECT_FALSE(take_field_selection(primary, extra).has_value());
  EXPECT_EQ(extra.size(), 1u) << "without a leading field the rest of the selection stays";

  primary = FieldWidgetRef{"Name", 1};
  extra = {{"Name", 0}};
  const auto one = take_field_selection(primary, extra);
  ASSERT_TRUE(one.has_value());
  ASSERT_TRUE(std::holds_alternative<Op::DeleteField>(one->kind));
  EXPECT_EQ(std::get<Op::DeleteField>(one->kind).name, "Name");
  EXPECT_FALSE(primary.has_value());
  EXPECT_TRUE(extra.empty());

  primary = FieldWidgetRef{"C", 0};
  // Five widgets but three names: C leads, then A and B in the order of the extras, with repeats
  // skipped so that no field is deleted twice.
  extra = {{"A", 0}, {"C", 1}, {"B", 2}, {"A", 1}};
  const auto three = take_field_selection(primary, extra);
  ASSERT_TRUE(three.has_value());
  ASSERT_TRUE(std::holds_alternative<Op::Batch>(three->kind));
  const auto& batch = std::get<Op::Batch>(three->kind);
  EXPECT_EQ(batch.label, "Delete 3 fields");
  std::vector<std::string> names;
  for (const Op& step : batch.operations) names.push_back(std::get<Op::DeleteField>(step.kind).name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
}

TEST(FieldCopies, TheDuplicateDialogChoosesEveryPageOrItsRange) {
  DuplicateFieldForm form;
  form.open_for("Name", 5);
  EXPECT_EQ(form.duplicate_to_page, 5u);
  EXPECT_EQ(form.pages(5), (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
  form.duplicate_all_pages = false;
  // The range is entered from 1 and the result counts from 0: 2-9 of five pages is cut to 2-5,
  // giving 1 to 4. A start of 0, as below, reads as page 1.
  form.duplicate_from_page = 2;
  form.duplicate_to_page = 9;
  EXPECT_EQ(form.pages(5), (std::vector<std::uint64_t>{1, 2, 3, 4}));
  form.duplicate_from_page = 0;
  form.duplicate_to_page = 1;
  EXPECT_EQ(form.pages(5), (std::vector<std::uint64_t>{0}));
  form.open_for("Other", 0);
  EXPECT_EQ(form.duplicate_to_page, 1u);
  EXPECT_TRUE(form.pages(0).empty());
}

}  // namespace
}  // namespace quirelet::gui
