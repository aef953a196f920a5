// The field records handed to scripts and the changes read back from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::engine {
namespace {

// Builds a one-page form with two fields. Object 4 is a text field merged with its widget, and
// `text_flags` is added to it as raw syntax. Its /Ff 3 is read-only (1) plus required (2).
cos::CosDocument form(const std::string& text_flags) {
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 6 0 R 7 0 R 8 0 R] >>");
  pdf.add("<< /FT /Tx /T (T) /Ff 3 /V (v) /DV (d) /MaxLen 5 /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R " +
          text_flags + " >>");
  // 49152 is 32768, the radio flag, plus 16384, which forbids switching all buttons off. The three
  // kids are separate widgets, and /V names the state of the second.
  pdf.add("<< /FT /Btn /Ff 49152 /T (R) /V /B /Kids [6 0 R 7 0 R 8 0 R] >>");
  pdf.add(
      "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R /AP << /N << /A 9 0 R /Off 9 0 R >> >> "
      ">>");
  pdf.add(
      "<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R /AP << /N << /B 9 0 R /Off 9 0 R >> >> "
      ">>");
  // This button has no appearance state besides /Off, so it has no on state to offer.
  pdf.add("<< /Parent 5 0 R /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R /AP << /N << /Off 9 0 R >> >> >>");
  pdf.add("<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Length 0 >>\nstream\n\nendstream");
  // /Info mixes a string in one-byte encoding, a number and a UTF-16 string, for the test of the
  // info entries.
  const std::string file = pdf.build("/Root 1 0 R /Info << /Title (T\\351) /Pages 3 /Author <FEFF00E9> >>");
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(file)), std::nullopt,
                                   cos::kMaxDocumentDecodeLimit);
  EXPECT_TRUE(loaded);
  return std::move(*loaded);
}

// In /F, 2 is hidden, 4 is print and 32 is no-view. So 6 gives 1 because hidden wins over print,
// 36 gives 3 because no-view does too, and 4 alone gives 0. Without the print bit the result is 2,
// yet a missing /F counts as 0.
TEST(ScriptFieldsTest, DisplayFollowsTheFirstWidgetsFlags) {
  struct Case {
    std::string flags;
    std::int32_t display;
  };
  // Whole reals inside the 64-bit range are read as they are (9.21e18 has no low bits set);
  // from 2^63 on they saturate to all bits set, hidden among them.
  for (const Case& c : {Case{"", 0}, Case{"/F 6", 1}, Case{"/F 32", 3}, Case{"/F 0", 2}, Case{"/F 4.0", 0},
                        Case{"/F 4.5", 0}, Case{"/F 36", 3}, Case{"/F 9210000000000000000.0", 2},
                        Case{"/F 9223372036854775808.0", 1}, Case{"/F -9223372036854775808.0", 2}}) {
    const cos::CosDocument document = form(c.flags);
    const auto fields = forms::collect_fields(document);
    // The text field is listed first in /Fields, so it is the first one collected; the radio group
    // follows at index 1.
    const js::ScriptField record = build_script_field(document, fields.front());
    EXPECT_EQ(record.display, c.display) << c.flags;
    EXPECT_EQ(record.name, "T");
    EXPECT_EQ(record.default_values, std::vector<std::string>{"d"});
    EXPECT_EQ(record.char_limit, 5u);
    EXPECT_TRUE(record.readonly && record.required);
  }
}

// Both on states are offered although only B is selected, and /Off is left out. The third button
// adds no item.
TEST(ScriptFieldsTest, RadioButtonsOfferTheirOnStates) {
  const cos::CosDocument document = form("");
  const auto fields = forms::collect_fields(document);
  const js::ScriptField record = build_script_field(document, fields.at(1));
  EXPECT_EQ(record.kind, js::ScriptFieldKind::Radio);
  EXPECT_EQ(record.items, (std::vector<js::ScriptFieldItem>{{"A", "A"}, {"B", "B"}}));
}

// The lists are matched by name. "a" is unchanged and "c" has no earlier record, so neither is
// reported, although "c" carries a value.
TEST(ScriptFieldsTest, ChangesListOnlyWhatDiffers) {
  js::ScriptField a;
  a.name = "a";
  a.values = {"1"};
  js::ScriptField b = a;
  b.name = "b";
  const std::vector<js::ScriptField> before{a, b};
  EXPECT_TRUE(collect_script_fields(before, before).empty());
  js::ScriptField read_only = b;
  read_only.readonly = true;
  js::ScriptField stranger = a;
  stranger.name = "c";
  stranger.values = {"x"};
  const std::vector<forms::FieldChange> changes = collect_script_fields(before, std::vector{a, read_only, stranger});
  ASSERT_EQ(changes.size(), 1u);
  // The change for "b" fills only the read-only member; the empty optionals stand for properties
  // that stay as they were.
  EXPECT_EQ(changes[0], (forms::FieldChange{"b", std::nullopt, std::nullopt, true, std::nullopt}));
}

// The number under /Pages is skipped, and both encodings come out as UTF-8: byte E9 in the title
// and 00E9 in the author give the same é.
TEST(ScriptFieldsTest, InfoEntriesOfferOnlyStringsDecoded) {
  const cos::CosDocument document = form("");
  const cos::ObjectRef held = document.resolve(*document.trailer().get("Info"));
  const cos::CosDictionary* info = held->dictionary_of();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(script_info_entries(document, *info),
            (std::vector<std::pair<std::string, std::string>>{{"Title", "T\u00e9"}, {"Author", "\u00e9"}}));
}

// The walk goes down into nested batches and appends names in the order met, after those already
// in the list. Clearing the form adds no name and only raises the flag; deleting pages does
// neither.
TEST(ScriptFieldsTest, FilledFieldsComeFromFillsAndBatchesAndClearingSetsTheFlag) {
  using Op = EditOperation;
  std::vector<Op> inner;
  inner.emplace_back(Op::FillField{"b", forms::FieldValue::Text{"2"}});
  inner.emplace_back(Op::ClearForm{std::nullopt});
  std::vector<Op> outer;
  outer.emplace_back(Op::FillField{"a", forms::FieldValue::Text{"1"}});
  outer.emplace_back(Op::Batch{"inner", std::move(inner)});
  outer.emplace_back(Op::DeletePages{{0}});
  std::vector<std::string> names{"kept"};
  bool clears = false;
  collect_filled_fields(Op::Batch{"outer", std::move(outer)}, names, clears);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "a", "b"}));
  EXPECT_TRUE(clears);
  // Both outputs are reset by hand, since the call adds to what it is given and the earlier
  // results would hide a wrong one.
  names.clear();
  clears = false;
  collect_filled_fields(Op::DeletePages{{0}}, names, clears);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(clears);
}

// Buttons whose field or widget carries the XFA layout's click mark get the click action; one
// that already has an action keeps it, and other kinds are left alone.
TEST(ScriptFieldsTest, XfaClickMarksGiveActionlessButtonsTheClickAction) {
  // The objects are numbered in the order added: fields 4 to 7 and 9, with 8 as the separate
  // widget of field 7. /Ff 65536 makes a button a push button.
  quirelet::testing::PdfBuilder pdf;
  pdf.add("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 9 0 R] >> >>");
  pdf.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 8 0 R 9 0 R] >>");
  const std::string widget = "/Type /Annot /Subtype /Widget /Rect [0 0 9 9] /P 3 0 R";
  pdf.add("<< /FT /Btn /Ff 65536 /T (marked) /QZXfaClick true " + widget + " >>");
  // Carries the mark as well as an action, so it shows that an existing action is not overwritten.
  pdf.add("<< /FT /Btn /Ff 65536 /T (acting) /QZXfaClick true /A << /S /ResetForm >> " + widget + " >>");
  pdf.add("<< /FT /Btn /Ff 65536 /T (plain) " + widget + " >>");
  // The mark sits on the field and not on its widget. Its value is 0 rather than true and the
  // button still gets the action.
  pdf.add("<< /FT /Btn /Ff 65536 /T (parent) /QZXfaClick 0 /Kids [8 0 R] >>");
  pdf.add("<< /Parent 7 0 R " + widget + " >>");
  pdf.add("<< /FT /Tx /T (text) /QZXfaClick true " + widget + " >>");
  auto loaded = cos::load_document(base::SharedBytes(quirelet::testing::byte_vector(pdf.build("/Root 1 0 R"))),
                                   std::nullopt, cos::kMaxDocumentDecodeLimit);
  ASSERT_TRUE(loaded);
  std::vector<forms::FormField> fields = forms::collect_fields(*loaded);
  // Works on the records collected just before and updates them in place, so the collecting has to
  // come first.
  mark_xfa_click_buttons(*loaded, fields);
  // A field that is not found also yields an empty optional, the same as a button without an
  // action. The expectation on `found` keeps the two apart, so a missing "plain" cannot pass
  // unnoticed.
  const auto action_of = [&](std::string_view name) {
    const auto found = std::ranges::find(fields, name, &forms::FormField::name);
    EXPECT_NE(found, fields.end()) << name;
    return found == fields.end() ? std::nullopt : found->button_action;
  };
  EXPECT_EQ(action_of("marked"), forms::ActivationAction{forms::XfaClickAction{}});
  EXPECT_EQ(action_of("parent"), forms::ActivationAction{forms::XfaClickAction{}});
  // The optional is tested first because looking into an empty one is not allowed.
  EXPECT_TRUE(action_of("acting") && std::holds_alternative<forms::ResetFormAction>(*action_of("acting")));
  EXPECT_EQ(action_of("plain"), std::nullopt);
  EXPECT_EQ(action_of("text"), std::nullopt);
}

}  // namespace
}  // namespace quirelet::engine
