// The dialogs' pure rules: password strength and problems, the protection edit a form becomes,
// the page-label form's range, preview and edit, and the names the window reports for dialogs.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/dialog_cleanup_logic.hpp"
#include "dialogs/dialog_kinds.hpp"
#include "dialogs/dialog_page_boxes.hpp"
#include "dialogs/dialog_page_labels.hpp"
#include "dialogs/dialog_password.hpp"
#include "dialogs/dialog_rotate.hpp"
#include "dialogs/dialog_shortcuts.hpp"
#include "dialogs/dialog_state.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::gui {
namespace {

// The rows agree with a rule of two thresholds: eight characters of two classes reach Medium,
// twelve of three reach Strong. Both conditions must hold, so a long password of few classes stays
// below Strong and a short one of many classes stays Weak.
TEST(PasswordRules, StrengthCountsCharacterClassesAndCharactersNotBytes) {
  struct Case {
    const char* password;
    PasswordStrength strength;
  };
  // "Abcdef1" has three classes but only 7 characters, so it is Weak. "abcdefghijk1" has 12
  // characters but only two classes, so it stops at Medium; a capital in its first place makes the
  // third class and gives Strong.
  const Case cases[] = {
      {"abc", PasswordStrength::Weak},
      {"abcdefgh1", PasswordStrength::Medium},
      {"abcdefghijk1", PasswordStrength::Medium},
      {"Abcdefghijk1", PasswordStrength::Strong},
      {"Abcdef1", PasswordStrength::Weak},
      {"abc def ghi1", PasswordStrength::Strong},  // the spaces are symbols
      // Eight two-byte letters of two classes: 8 characters, 16 bytes.
      {"\u00e9\u00e9\u00e9\u00e9\u00c9\u00c9\u00c9\u00c9", PasswordStrength::Medium},
      // A digit of another script is neither a digit nor a symbol.
      {"abcdefg\u0663", PasswordStrength::Weak},
      {"abcdefg!", PasswordStrength::Medium},
      {"\u00c9bcdefghijk1", PasswordStrength::Strong},  // an accented capital is uppercase
  };
  for (const Case& c : cases) {
    EXPECT_EQ(password_strength(c.password), c.strength) << c.password;
  }
  EXPECT_STREQ(strength_look(PasswordStrength::Weak).word, "Weak");
  EXPECT_EQ(strength_look(PasswordStrength::Strong).g, 157);
}

// Only one problem is reported at a time, and the rows fix the order: an empty password first,
// then a mismatch, then characters the level can't take. With "" and "x" the texts differ too, yet
// the answer is still to type a password.
TEST(PasswordRules, TheFirstProblemNamesWhatKeepsApplyDisabled) {
  struct Case {
    const char* password;
    const char* again;
    std::uint8_t compatibility;
    std::optional<std::string> problem;
  };
  const std::string ascii = "This compatibility level supports only plain ASCII passwords.";
  // The ASCII rows mark the edges of what levels 0 to 2 accept: a space and "~" (0x7e) pass, while
  // a tab and 0x7f are refused although both are ASCII codes. Level 3 takes the accented text that
  // level 2 refuses.
  const Case cases[] = {
      {"", "", 3, "Type a password."},
      {"", "x", 3, "Type a password."},
      {"a", "", 3, "The passwords don't match."},
      {"secret", "secreT", 0, "The passwords don't match."},
      {"caf\u00e9", "caf\u00e9", 2, ascii},
      {"caf\u00e9", "caf\u00e9", 3, std::nullopt},
      {"tab\there", "tab\there", 1, ascii},
      {"del\x7f", "del\x7f", 0, ascii},
      {"plain ~ascii", "plain ~ascii", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    PasswordProtectionForm form;
    form.password = c.password;
    form.password_again = c.again;
    form.compatibility = c.compatibility;
    EXPECT_EQ(password_problem(form), c.problem) << c.password << " / " << c.again;
  }
}

// The fields are set away from their opening values, so that the checks after reset() can't pass
// on a field that reset() left alone.
TEST(PasswordRules, TheFormBecomesOneProtectionEditAndResetsToItsOpeningValues) {
  PasswordProtectionForm form;
  form.password = form.password_again = "pw";
  form.printing = 1;
  form.changes = 4;
  form.allow_copying = true;
  form.compatibility = 2;
  form.encrypt_metadata = false;
  // std::get throws when the operation holds another kind of edit, which fails the test. The
  // settings are taken by value because the operation they come from is a temporary that is gone
  // after this statement.
  const auto viewing = std::get<engine::EditOperation::ProtectWithPassword>(form.to_operation().kind).settings;
  EXPECT_EQ(viewing.open_password, "pw");
  EXPECT_EQ(viewing.permissions_password, std::nullopt);
  // This flag decides which slot gets the one typed password: the open password when viewing needs
  // it, the permissions password otherwise. The other slot stays nullopt, not an empty string.
  form.require_for_viewing = false;
  const auto editing = std::get<engine::EditOperation::ProtectWithPassword>(form.to_operation().kind).settings;
  EXPECT_EQ(editing.open_password, std::nullopt);
  EXPECT_EQ(editing.permissions_password, "pw");
  // The form holds its choices as plain numbers, and to_operation() turns them into the engine's
  // enums: printing 1 becomes Low, changes 4 becomes AnyExceptExtract and compatibility 2 becomes
  // Aes128. Reordering the choices in the form would change what these numbers mean.
  EXPECT_EQ(editing.printing, engine::PrintingPermission::Low);
  EXPECT_EQ(editing.changes, engine::ChangesPermission::AnyExceptExtract);
  EXPECT_TRUE(editing.copying);
  // The test sets no accessibility choice on the form, yet the edit carries the permission as
  // granted.
  EXPECT_TRUE(editing.accessibility);
  EXPECT_EQ(editing.compatibility, engine::EncryptionLevel::Aes128);
  EXPECT_FALSE(editing.encrypt_metadata) << "metadata left readable";
  EXPECT_EQ(form.password, "pw") << "the form keeps its texts";

  // The RC4 levels always encrypt the metadata; going back to AES does not restore the choice.
  form.compatibility = 1;
  keep_metadata_rule(form);
  EXPECT_TRUE(form.encrypt_metadata);
  form.compatibility = 2;
  keep_metadata_rule(form);
  EXPECT_TRUE(form.encrypt_metadata);

  // Just before this call both passwords hold "pw", viewing is off, compatibility is 2, printing
  // 1, changes 4 and copying on, so each check below sees a real change. The metadata choice is
  // not checked, as the rule above has already turned it back on.
  form.reset();
  EXPECT_TRUE(form.password.empty());
  EXPECT_TRUE(form.password_again.empty());
  EXPECT_TRUE(form.require_for_viewing);
  EXPECT_EQ(form.compatibility, 3);
  EXPECT_EQ(form.printing, 2);
  EXPECT_EQ(form.changes, 0);
  EXPECT_FALSE(form.allow_copying);
}

// The numbers of the labels run from the start value, not from the page number: page 3 alone with
// start 7 previews as "7". A range of several pages shows its first two labels and its last, and a
// single page shows one label without the ellipsis.
TEST(PageLabelsDialogState, RangeIsClampedOrderedAndPreviewedFromTheStyle) {
  struct Case {
    std::uint64_t first, last, pages;
    organize::PageLabelStyle style;
    std::string prefix;
    std::uint32_t start;
    std::uint64_t want_first, want_last;
    std::string preview;
    std::uint8_t want_style;  // the style's byte in the page-label edit
  };
  using enum organize::PageLabelStyle;
  // In the row for pages 8 to 9 of a 4-page document both ends are clamped to 4, which leaves one
  // page and the preview "p1". In the last row both ends are 0 and rise to 1, because the form
  // counts pages from 1.
  const Case cases[] = {
      {1, 4, 10, LowerRoman, "A-", 1, 1, 4, "A-i, A-ii \u2026 A-iv", 2},
      {3, 3, 10, Decimal, "", 7, 3, 3, "7", 0},
      {2, 3, 10, UpperLetters, "", 1, 2, 3, "A, B \u2026 B", 3},  // two pages show the second label twice
      {1, 5, 10, None, "", 1, 1, 5, ",  \u2026 ", 5},             // no number and no prefix: empty labels
      {8, 9, 4, Decimal, "p", 1, 4, 4, "p1", 0},                  // a document that shrank
      {0, 0, 4, Decimal, "", 1, 1, 1, "1", 0},
  };
  for (const Case& c : cases) {
    PageLabelsDialogState form{c.prefix, c.first, c.last, c.start, static_cast<organize::PageLabelStyle>(c.style)};
    // The range is first brought inside the document and then put in order; preview() and
    // to_operation() are called only after both steps, so they work on a valid range.
    form.clamp(c.pages);
    form.keep_order();
    EXPECT_EQ(form.label_first_page, c.want_first) << c.preview;
    EXPECT_EQ(form.label_last_page, c.want_last) << c.preview;
    EXPECT_EQ(form.preview(), c.preview);
    const auto op = form.to_operation();
    // The form counts pages from 1 and the edit from 0, so pages 1 to 4 become 0 to 3. The
    // subtraction can't wrap below zero because clamping leaves no page under 1.
    EXPECT_EQ(op.first, c.want_first - 1);
    EXPECT_EQ(op.last, c.want_last - 1);
    EXPECT_EQ(op.style, c.want_style);
    EXPECT_EQ(op.prefix, c.prefix);
    EXPECT_EQ(op.start, c.start);
  }
  // Moving "from" past "to" leaves a one-page range at "from".
  PageLabelsDialogState form;
  // The end is raised to the start; the two are not swapped. From 6 and to 2 give 6 to 6, where a
  // swap would give 2 to 6.
  form.label_first_page = 6;
  form.label_last_page = 2;
  form.keep_order();
  EXPECT_EQ(form.label_last_page, 6u);
}

// A dialog with a payload writes it in parentheses as a word, not as its number: Properties with
// payload 2 is "Properties(Security)". Reading the name must give back an equal dialog, payload
// included, so names and payload numbers have to change together.
TEST(DialogKinds, NamesCarryThePayloadAndReadBack) {
  struct Case {
    ModalDialog dialog;
    const char* name;
    float width;
  };
  // The width is looked up by kind alone, so the payloads of one dialog share a width.
  const Case cases[] = {
      {ModalDialog::of(ModalDialog::Kind::CreateImages), "CreateImages", 520},
      {{ModalDialog::Kind::Properties, 2}, "Properties(Security)", 640},
      {{ModalDialog::Kind::Marks, 1}, "Marks(Watermark)", 720},
      {{ModalDialog::Kind::Export, 2}, "Export(AllImages)", 520},
      {ModalDialog::of(ModalDialog::Kind::Protect), "Protect", 520},
      {ModalDialog::of(ModalDialog::Kind::Print), "Print", 820},
      {ModalDialog::of(ModalDialog::Kind::LinkProps), "LinkProps", 460},
      {ModalDialog::of(ModalDialog::Kind::RemoveHidden), "RemoveHidden", 440},
      {ModalDialog::of(ModalDialog::Kind::CertificateViewer), "CertificateViewer", 700},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialog_name(c.dialog), c.name);
    EXPECT_EQ(dialog_from_name(c.name), c.dialog) << c.name;
    EXPECT_EQ(dialog_width(c.dialog.kind), c.width) << c.name;
  }
  // Each name breaks one rule: a payload is missing, a payload is given to a kind that has none,
  // the payload word is unknown, the case is wrong, and the closing parenthesis is absent. All
  // read as nullopt instead of falling back to a default.
  for (const char* bad : {"Properties", "Protect(Security)", "Marks(Nothing)", "protect", "Export(Text"}) {
    EXPECT_EQ(dialog_from_name(bad), std::nullopt) << bad;
  }
}

TEST(DialogKinds, TheDialogClosesWhenAskedByItsBodyTheFrameOrASecurityCommand) {
  DialogOutcome outcome(ModalDialog::of(ModalDialog::Kind::Protect));
  EXPECT_FALSE(dialog_closes(outcome, false));
  EXPECT_TRUE(dialog_closes(outcome, true));
  // A command alone does not close the dialog: "file.print" leaves it open, while
  // "protect.password" closes it.
  outcome.command = "file.print";
  EXPECT_FALSE(dialog_closes(outcome, false));
  outcome.command = "protect.password";
  EXPECT_TRUE(dialog_closes(outcome, false));
  // The command is cleared first, as it would close the dialog by itself and hide whether the
  // close flag works.
  outcome.command.reset();
  outcome.close = true;
  EXPECT_TRUE(dialog_closes(outcome, false));
}

// No single click hands back two answers, so the order is checked on outcomes made here: every
// answer at once runs in the hub's order, edits before the close decision and commands after it.
TEST(DialogKinds, TheHubCarriesOutTheAnswersOfOneFrameInItsOrder) {
  using Kind = ModalDialog::Kind;
  using Step = OutcomeStep;
  // Sets the same answers whatever the kind, so a difference between the step lists of two kinds
  // comes from the kind alone. Export and marks are both set on purpose: the kind decides which
  // one of them becomes a step.
  const auto everything = [](Kind kind) {
    DialogOutcome outcome(ModalDialog::of(kind));
    outcome.recovery = RecoveryChoice::Discard;
    outcome.replace_pages = outcome.print = outcome.revert = outcome.summarize = outcome.optimize = true;
    outcome.extract = outcome.rotate = true;
    outcome.duplicate_field = outcome.link_edit = engine::EditOperation{engine::EditOperation::Flatten{true, false}};
    outcome.confirmed = ModalDialog::of(Kind::Sanitize);
    outcome.field_props = outcome.comment_props = outcome.start_export = outcome.marks = true;
    outcome.page_boxes = outcome.protect = outcome.number_pages = outcome.properties = true;
    outcome.number_pages_edit = engine::EditOperation{engine::EditOperation::Flatten{true, false}};
    outcome.split = SplitRequest{};
    outcome.command = "file.print";
    outcome.open_revision = 2;
    outcome.alt_text = outcome.create_stamp = outcome.create_images = true;
    outcome.recognize = outcome.compare = outcome.check_accessibility = true;
    return outcome;
  };
  struct Case {
    const char* name;
    DialogOutcome outcome;
    std::vector<Step> steps;
  };
  DialogOutcome marks = everything(Kind::Marks);
  // The dialog asks to close without create_images being set. That pairing is what adds
  // ForgetImages; the outcomes with create_images set get the CreateImages step in its stead.
  DialogOutcome unconfirmed_images(ModalDialog::of(Kind::CreateImages));
  unconfirmed_images.close = true;
  // The number_pages answer is given but number_pages_edit is left empty, so no NumberPages step
  // may appear. The missing edit must not hold back the command either.
  DialogOutcome labels_without_edit(ModalDialog::of(Kind::NumberPages));
  labels_without_edit.number_pages = true;
  labels_without_edit.command = "protect.password";
  // Step::Close is the point where the close is decided, not a sign that the dialog closes: it
  // stands in every list, also where no close was asked for. The two long lists differ only in
  // their fourteenth step, Export or Marks. Comparing whole vectors catches an extra step as well
  // as a wrong order.
  const Case cases[] = {
      {"every answer of the export dialog",
       everything(Kind::Export),
       {Step::Recovery,       Step::ReplacePages, Step::Print,          Step::Revert,
        Step::Summarize,      Step::Optimize,     Step::DuplicateField, Step::Extract,
        Step::LinkProperties, Step::Rotate,       Step::Confirmed,      Step::FieldProps,
        Step::CommentProps,   Step::Export,       Step::PageBoxes,      Step::Protect,
        Step::NumberPages,    Step::Split,        Step::Properties,     Step::Close,
        Step::Command,        Step::OpenRevision, Step::AltText,        Step::CreateStamp,
        Step::CreateImages,   Step::Recognize,    Step::Compare,        Step::CheckAccessibility}},
      {"the page-mark dialog applies its marks in the export's place",
       marks,
       {Step::Recovery,       Step::ReplacePages, Step::Print,          Step::Revert,
        Step::Summarize,      Step::Optimize,     Step::DuplicateField, Step::Extract,
        Step::LinkProperties, Step::Rotate,       Step::Confirmed,      Step::FieldProps,
        Step::CommentProps,   Step::Marks,        Step::PageBoxes,      Step::Protect,
        Step::NumberPages,    Step::Split,        Step::Properties,     Step::Close,
        Step::Command,        Step::OpenRevision, Step::AltText,        Step::CreateStamp,
        Step::CreateImages,   Step::Recognize,    Step::Compare,        Step::CheckAccessibility}},
      {"images not confirmed are forgotten after the close", unconfirmed_images, {Step::Close, Step::ForgetImages}},
      {"no label edit to apply; the command after the close", labels_without_edit, {Step::Close, Step::Command}},
      {"nothing answered still decides the close", DialogOutcome(ModalDialog::of(Kind::About)), {Step::Close}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome_steps(c.outcome), c.steps);
  }
}

// Margins are the distances from the media box inward, in the order left, bottom, right, top, the
// same order as the corners of a rectangle.
TEST(PageBoxForm, MarginsLoadAsNonNegativeInsetsAndBecomeTheEdit) {
  using organize::PageBoxKind;
  organize::PageBoxRects page;
  page.media = {0, 0, 612, 792};
  page.crop = {-10, 20.004, 600.5, 800};  // sticks out on the left and at the top
  page.trim = {10, 10, 602, 782};
  page.bleed = page.art = page.media;
  struct Case {
    PageBoxKind kind;
    std::array<double, 4> margins;
  };
  // The crop box gives left -10 - 0, raised to 0; bottom 20.004, rounded to 20; right 612 - 600.5
  // = 11.5; top 792 - 800 = -8, raised to 0. The rounding matters here because the arrays are
  // compared exactly.
  const Case cases[] = {
      {PageBoxKind::CropBox, {0, 20, 11.5, 0}},
      {PageBoxKind::TrimBox, {10, 10, 10, 10}},
      {PageBoxKind::BleedBox, {0, 0, 0, 0}},
      {PageBoxKind::MediaBox, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(box_margins(page, c.kind), c.margins) << int(c.kind);

  // Loading happens once per page and box: typed margins stay until either changes.
  PageBoxForm form;
  const std::vector<organize::PageBoxRects> boxes = {page, page};
  form.load(0, boxes);
  // 99 stands for a typed margin. The second load for page 0 and the same box must keep it; the
  // switch to the trim box then replaces all four margins.
  form.page_box_margins[0] = 99;
  form.load(0, boxes);
  EXPECT_EQ(form.page_box_margins[0], 99);
  form.page_box_kind = PageBoxKind::TrimBox;
  form.load(0, boxes);
  EXPECT_EQ(form.page_box_margins, (std::array<double, 4>{10, 10, 10, 10}));
  form.load(5, boxes);
  EXPECT_EQ(form.page_box_loaded_page, 0u) << "no record for the page: nothing reloads";

  // Pages of each choice, and zero margins: no margins, except for the media box.
  form.page_box_pages = {PageBoxPages::Kind::Range, 0, 9};
  // pages() takes the current page and then the page count. The range 0 to 9 counts from 1 and is
  // cut to 1 to 4, which gives the indexes 0 to 3. A current page of 7 in a document of 4 falls
  // back to the last index, 3.
  EXPECT_EQ(form.page_box_pages.pages(0, 4), (std::vector<std::uint64_t>{0, 1, 2, 3}));
  form.page_box_pages = {PageBoxPages::Kind::CurrentPage};
  EXPECT_EQ(form.page_box_pages.pages(7, 4), (std::vector<std::uint64_t>{3}));
  form.page_box_pages = {PageBoxPages::Kind::All};
  form.page_box_margins = {};
  form.page_box_kind = PageBoxKind::CropBox;
  // The arguments are the page count and then the current page, the reverse of pages() above; both
  // are plain numbers, so the compiler would not notice a swap. With zero margins the crop box is
  // removed, but a PDF page needs its media box, so that one gets a Margins change.
  const auto removed = form.to_operation(2, 0);
  EXPECT_TRUE(removed.geometry.get_if<organize::BoxChange::Remove>() != nullptr);
  EXPECT_EQ(removed.pages, (engine::PageList{0, 1}));
  form.page_box_kind = PageBoxKind::MediaBox;
  const auto media = form.to_operation(2, 0);
  ASSERT_TRUE(media.geometry.get_if<organize::BoxChange::Margins>() != nullptr);
  EXPECT_EQ(media.box_kind, 0);
}

// The longer side is scaled to 180 and the other by the same factor: 842 wide gives 180, and 595
// high gives 595 * 180 / 842, about 127.2. Margins are scaled alike, so a left margin of 10 lands
// at about 2.14.
TEST(PageBoxForm, PreviewFitsTheLongerSideAndHidesACrossedBox) {
  organize::PageBoxRects landscape;
  landscape.media = {0, 0, 842, 595};
  const BoxPreview wide = box_preview(landscape, {10, 10, 10, 10});
  EXPECT_DOUBLE_EQ(wide.page_width, 180);
  EXPECT_NEAR(wide.page_height, 127.2, 0.1);
  ASSERT_TRUE(wide.box.has_value());
  EXPECT_NEAR((*wide.box)[0], 10 * 180.0 / 842, 1e-9);
  // 421 + 421 uses up the whole width of 842 and leaves a box of no width, which counts as no box.
  // Below, 400 + 300 is more than the height of 595.
  EXPECT_FALSE(box_preview(landscape, {421, 0, 421, 0}).box.has_value()) << "margins that meet";
  EXPECT_FALSE(box_preview(landscape, {0, 400, 0, 300}).box.has_value()) << "margins that cross";
}

TEST(RotateDialogState, PagesAreChosenThenFilteredByParityAndOrientation) {
  std::vector<render::PageInfo> pages(6);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const bool landscape = i == 0 || i == 3 || i == 4;  // pages 1, 4 and 5
    pages[i].width = landscape ? 800 : 600;
    pages[i].height = landscape ? 600 : 800;
  }
  struct Case {
    RotateScope scope;
    std::uint64_t from, to;
    std::uint8_t parity, orientation;
    std::vector<std::uint64_t> selection;
    std::vector<std::uint64_t> chosen;
  };
  // Parity 1 keeps even pages and 2 odd ones, by page number and not by index; orientation 1 keeps
  // landscape and 2 portrait. Range 2 to 5 in portrait drops pages 4 and 5 and leaves indexes 1
  // and 2. The selection holds indexes, which come out sorted and without 9, a page that doesn't
  // exist. An empty result is valid.
  const Case cases[] = {
      {RotateScope::All, 1, 1, 0, 0, {}, {0, 1, 2, 3, 4, 5}},
      {RotateScope::All, 1, 1, 1, 0, {}, {1, 3, 5}},
      {RotateScope::All, 1, 1, 2, 1, {}, {0, 4}},
      {RotateScope::Range, 2, 5, 0, 2, {}, {1, 2}},
      {RotateScope::Range, 0, 99, 1, 1, {}, {3}},
      {RotateScope::Selection, 1, 1, 0, 0, {4, 1, 9}, {1, 4}},
      {RotateScope::Range, 4, 4, 0, 2, {}, {}},
  };
  for (const Case& c : cases) {
    RotateDialogState form;
    form.rotate_page_choice = c.scope;
    form.rotate_from_page = c.from;
    form.rotate_to_page = c.to;
    form.rotate_parity = c.parity;
    form.rotate_orientation = c.orientation;
    EXPECT_EQ(form.pages(pages, c.selection), c.chosen) << int(c.scope) << " " << c.from << "-" << c.to;
  }
}

TEST(CleanupRules, RemovalNamesChosenCategoriesThatHoldSomethingAndCountsThem) {
  using redact::HiddenInfoCategory;
  const redact::HiddenInfoReport report = {
      {HiddenInfoCategory::Metadata, 1}, {HiddenInfoCategory::Attachments, 0}, {HiddenInfoCategory::Comments, 4}};
  // Every category of the report gets a row in the report's order, even one with a count of zero;
  // a row starts chosen only when its count is above zero.
  std::vector<HiddenInfoChoice> rows = hidden_info_choices(report);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].selected);
  EXPECT_FALSE(rows[1].selected) << "nothing found: not chosen";
  EXPECT_EQ(removal_categories(rows), (std::vector{HiddenInfoCategory::Metadata, HiddenInfoCategory::Comments}));
  // The notice adds up the items of the chosen rows, 1 + 4, and not the number of categories.
  EXPECT_EQ(removal_notice(rows), "Removed 5 hidden items. Save to remove them from the file.");
  rows[1].selected = true;  // a row without items never reaches the edit
  rows[2].selected = false;
  EXPECT_EQ(removal_categories(rows), (std::vector{HiddenInfoCategory::Metadata}));
  EXPECT_EQ(removal_notice(rows), "Removed 1 hidden item. Save to remove them from the file.");
  // The attachments row is still chosen here but holds nothing, so a tick alone does not allow a
  // removal. An empty list does not either.
  rows[0].selected = false;
  EXPECT_FALSE(removal_allowed(rows));
  EXPECT_FALSE(removal_allowed({}));

  struct Case {
    std::uint64_t marks;
    const char* notice;
  };
  const Case cases[] = {{0, "Applied 0 redaction marks. Save to remove the content from the file."},
                        {1, "Applied 1 redaction mark. Save to remove the content from the file."},
                        {3, "Applied 3 redaction marks. Save to remove the content from the file."}};
  for (const Case& c : cases) EXPECT_EQ(redaction_notice(c.marks), c.notice);
  EXPECT_TRUE(redaction_question(1).starts_with("You are about to apply 1 redaction mark. "));
  engine::DocumentSession session;
  // A reference, so the annotations filled in below belong to the session that does the counting.
  // The count goes by subtype: two of the three are "Redact".
  render::DocumentInspection& inspection = session.inspection;
  inspection.annotations.resize(3);
  inspection.annotations[0].subtype = "Redact";
  inspection.annotations[1].subtype = "Text";
  inspection.annotations[2].subtype = "Redact";
  EXPECT_EQ(session.redaction_mark_count(), 2u);
}

TEST(ShortcutRows, CommandShortcutsWithoutEllipsisThenTheFixedRows) {
  const auto rows = command_shortcut_rows(false);
  // Looks for keys and description together in one row, so the right keys beside another command's
  // text don't count.
  const auto has = [&](std::string_view keys, std::string_view description) {
    return std::ranges::find(rows, ShortcutRow{std::string(keys), std::string(description)}) != rows.end();
  };
  EXPECT_TRUE(has("Ctrl+D", "Document properties"));
  EXPECT_TRUE(has("Ctrl+O", "Open"));
  EXPECT_TRUE(has("Ctrl+Shift+S", "Save as"));
  // The macOS form writes the same rows with the symbols.
  const auto mac = command_shortcut_rows(true);
  ASSERT_EQ(mac.size(), rows.size());
  EXPECT_NE(std::ranges::find(mac, ShortcutRow{"\u21e7\u2318S", "Save as"}), mac.end());
  for (const ShortcutRow& row : rows) EXPECT_FALSE(row.description.ends_with("\u2026")) << row.description;
  EXPECT_TRUE(std::ranges::none_of(rows, [](const ShortcutRow& row) {
    return row.description == "Keyboard shortcuts";
  })) << "a command without a shortcut has no row";
  // The fixed rows are the last 16, after those of the commands. This must be an ASSERT: with
  // fewer rows the unsigned subtraction below would wrap and index far outside the vector. Adding
  // or removing a fixed row means changing 16 in both places.
  ASSERT_GE(rows.size(), 16u);
  EXPECT_EQ(rows[rows.size() - 16], (ShortcutRow{"\u2318G / \u21e7\u2318G", "Next / previous match"}));
  EXPECT_EQ(rows.back(), (ShortcutRow{"\u2318A", "Select all pages (Organize)"}));
}

}  // namespace
}  // namespace quirelet::gui
