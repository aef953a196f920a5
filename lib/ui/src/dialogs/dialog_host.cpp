// The dialog outcome hub: routes the commands that open a dialog to the areas that own them,
// draws the open dialog in its modal frame each frame, then applies what the dialog handed back
// in a fixed order and decides whether it stays open.
#include <imgui.h>

#include "app/app.hpp"
#include "dialogs/dialog_buttons.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using Kind = ModalDialog::Kind;

// The theme the toolkit was set up with: dark when its window background is dark.
ui::Palette toolkit_palette() {
  const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  // Weighs red, green and blue by their share in perceived brightness; the weights add up to 1. A
  // grey background of 0.2 in each channel gives 0.2, below 0.5, and so the dark palette, while
  // 0.9 gives the light one.
  return ui::palette_for(0.299F * bg.x + 0.587F * bg.y + 0.114F * bg.z < 0.5F);
}

// Gives the English title, which `draw_dialogs` translates. Kinds without a case fall back to
// `dialog_name`, the name that `dialog_report` also uses. Marks does not come through here, as its
// title is asked of its own area.
std::string dialog_title(ModalDialog dialog) {
  switch (dialog.kind) {
    case Kind::CreateImages: return "Create PDF from images";
    case Kind::About: return "About Vellumor";
    case Kind::Recovery: return "Recover unsaved documents?";
    case Kind::Preferences: return "Preferences";
    case Kind::Protect: return "Protect Using Password";
    case Kind::NumberPages: return "Number pages";
    case Kind::Properties: return "Document Properties";
    case Kind::PageBoxes: return "Set Page Boxes";
    case Kind::RotatePages: return "Rotate Pages";
    case Kind::Shortcuts: return "Keyboard shortcuts";
    case Kind::RemoveHidden: return "Remove hidden information";
    case Kind::Sanitize: return "Sanitize document";
    case Kind::RedactApply: return "Apply redactions";
    case Kind::RedactPages: return "Mark Page Range";
    case Kind::RedactSearch: return "Find text and redact";
    case Kind::RedactProps: return "Redaction Tool Properties";
    case Kind::Extract: return "Extract pages";
    case Kind::Split: return "Split document";
    case Kind::ReplacePages: return "Replace Pages";
    case Kind::DuplicateField: return "Duplicate Field";
    case Kind::Revert: return "Revert";
    case Kind::FieldProps: return "Field properties";
    case Kind::LinkProps: return "Link properties";
    case Kind::CommentProps: return "Comment properties";
    case Kind::SummarizeComments: return "Summarize comments";
    case Kind::JsConsole: return "JavaScript Console";
    case Kind::DocumentJs: return "Document JavaScripts";
    case Kind::CreateStamp: return "Create Custom Stamp";
    case Kind::Optimize: return "PDF Optimizer";
    case Kind::AuditSpace: return "Space Audit";
    case Kind::PdfA: return "PDF/A";
    // For an export the payload holds the `ExportKind`, so one dialog kind has a title for each
    // kind of export. `apply_dialog_outcome` reads the payload the same way when the export
    // starts.
    case Kind::Export: return std::string(export_dialog_title(static_cast<ExportKind>(dialog.payload)));
    case Kind::Print: return "Print";
    case Kind::AccessibilityOptions: return "Accessibility Checker Options";
    case Kind::AltText: return "Set Alternate Text";
    case Kind::RecognizeText: return "Recognize Text";
    case Kind::CompareFiles: return "Compare Files";
    case Kind::ActionWizard: return "Action Wizard";
    case Kind::Sign: return "Digitally sign";
    case Kind::CertificateViewer: return "Certificate Viewer";
    default: return dialog_name(dialog);
  }
}

// The kinds whose bodies head themselves, with a title that follows what they show (the kind of
// comment, create or edit, the step of a signing) or with a heading of their own design.
bool body_draws_heading(Kind kind) noexcept {
  // A kind listed here still hands its title to the modal frame; only the heading line and the gap
  // below it are left out. A kind whose body draws a heading has to be listed, or two headings
  // appear.
  switch (kind) {
    case Kind::About:
    case Kind::Recovery:
    case Kind::NumberPages:
    case Kind::Marks:
    case Kind::Signature:
    case Kind::CommentProps:
    case Kind::SummarizeComments:
    case Kind::FieldProps:
    case Kind::LinkProps:
    case Kind::JsConsole:
    case Kind::DocumentJs:
    case Kind::CreateStamp:
    case Kind::ActionWizard:
    case Kind::Sign:
    case Kind::CertificateViewer: return true;
    default: return false;
  }
}

// The space under the frame's title: most kinds keep 8 points, a few sit their first line closer.
float title_gap(Kind kind) noexcept {
  switch (kind) {
    case Kind::RemoveHidden: return 4;
    case Kind::Optimize:
    case Kind::PdfA: return 6;
    default: return 8;
  }
}

}  // namespace

// Decides the close from the finished outcome. Of the commands a dialog can ask for, only those
// starting with "protect." close it by themselves: "protect.remove" does, while "page.boxes"
// leaves the decision to the other conditions.
bool dialog_closes(const DialogOutcome& outcome, bool frame_closed) noexcept {
  return frame_closed || outcome.close || outcome.open_revision ||
         (outcome.command && outcome.command->starts_with("protect."));
}

// Lists the steps this outcome asks for, in the order of the table below, which is the order they
// run in. It only reads the outcome, so the order can be checked without running a step. Moving an
// entry changes behaviour, above all moving it across `Close`.
std::vector<OutcomeStep> outcome_steps(const DialogOutcome& outcome) {
  using Step = OutcomeStep;
  // `start_export` counts only while the Export dialog is shown. When it does count, it also
  // suppresses the `Marks` step, so one outcome never runs both.
  const bool exported = outcome.start_export && outcome.shown.kind == Kind::Export;
  // `Close` is wanted in every outcome, because that step also stores the dialog for the next
  // frame. Steps that read an optional value are listed only when it is set, which is what lets
  // `apply_dialog_outcome` dereference it without a test. `NumberPages` needs both its flag and
  // its edit. `ForgetImages` is listed in each frame that shows the image dialog without creating,
  // and makes its own decision when it runs.
  const std::pair<Step, bool> asked[] = {
      {Step::Recovery, outcome.recovery != RecoveryChoice::Undecided},
      {Step::ReplacePages, outcome.replace_pages},
      {Step::Print, outcome.print},
      {Step::Revert, outcome.revert},
      {Step::Summarize, outcome.summarize},
      {Step::Optimize, outcome.optimize},
      {Step::DuplicateField, outcome.duplicate_field.has_value()},
      {Step::Extract, outcome.extract},
      {Step::LinkProperties, outcome.link_edit.has_value()},
      {Step::Rotate, outcome.rotate},
      {Step::Confirmed, outcome.confirmed.has_value()},
      {Step::FieldProps, outcome.field_props},
      {Step::CommentProps, outcome.comment_props},
      {Step::Export, exported},
      {Step::Marks, !exported && outcome.marks},
      {Step::PageBoxes, outcome.page_boxes},
      {Step::Protect, outcome.protect},
      {Step::NumberPages, outcome.number_pages && outcome.number_pages_edit.has_value()},
      {Step::Split, outcome.split.has_value()},
      {Step::Properties, outcome.properties},
      {Step::Close, true},
      {Step::Command, outcome.command.has_value()},
      {Step::OpenRevision, outcome.open_revision.has_value()},
      {Step::AltText, outcome.alt_text},
      {Step::CreateStamp, outcome.create_stamp},
      {Step::CreateImages, outcome.create_images},
      {Step::ForgetImages, !outcome.create_images && outcome.shown.kind == Kind::CreateImages},
      {Step::Recognize, outcome.recognize},
      {Step::Compare, outcome.compare},
      {Step::CheckAccessibility, outcome.check_accessibility},
  };
  std::vector<Step> steps;
  for (const auto& [step, wanted] : asked) {
    if (wanted) steps.push_back(step);
  }
  return steps;
}

bool App::run_dialog_command(const engine::CommandSpec& command) {
  const std::string_view id = command.id;
  // The areas are asked in turn and the first to return true ends the search, so an id known to
  // two of them would go to the earlier one.
  return page_files_.run_command(id) || page_marks_.run_command(id) || document_dialogs_.run_command(id);
}

nlohmann::json App::dialog_report() const {
  // With no dialog open the report is a JSON null, not an empty string.
  if (!dialogs_.open_dialog) return nullptr;
  return dialog_name(*dialogs_.open_dialog);
}

void App::draw_dialogs() {
  // Comes before the early return below, so it runs in every frame, also while no dialog is open.
  document_dialogs_.load_properties_drafts();
  // Counted where the dialog is drawn rather than in the update step: a dialog that this frame's
  // drawing opened starts from fresh widget state in the same frame.
  if (dialogs_.drawn != dialogs_.open_dialog) {
    // This also runs when a dialog closes, as `drawn` then becomes empty. Opening the same dialog
    // again in a later frame is therefore seen as a change and gets a new generation.
    dialogs_.drawn = dialogs_.open_dialog;
    dialogs_.drawn_frames = 0;
    ++dialogs_.dialog_generation;
  }
  if (!dialogs_.open_dialog) return;
  // The count starts at 0 and is raised before the test, so the first three frames of a dialog
  // each ask for another one. From the fourth on, drawing waits for some other cause.
  if (++dialogs_.drawn_frames <= 3) ui_.context().request_repaint();
  // The outcome is built anew each frame, so a request set by a button lasts for that frame only.
  // What has to survive between frames lives in the areas' forms.
  DialogOutcome outcome(*dialogs_.open_dialog);
  const ui::Palette palette = toolkit_palette();
  // Starts as true each frame. The modal frame receives it, and its opposite reaches
  // `dialog_closes` as `frame_closed`.
  bool open = true;
  {
    const std::string title =
        outcome.shown.kind == Kind::Marks ? page_marks_.title() : std::string(ui::tr(dialog_title(outcome.shown)));
    const ui::kit::ModalScope modal(ui_, "dialog_host", title, open);
    const float width = dialog_width(outcome.shown.kind);
    // The content is exactly the kind's width: text wraps at it and rows end at its right edge.
    ImGui::Dummy(ImVec2(width, 0));
    // The wrap position is measured from the window's left edge, not from the cursor, so the
    // cursor's x is added: at x 16 and a width of 400, text wraps at 416. The matching pop follows
    // once the body is drawn.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    {
      // These guards live to the end of the inner block, so the body and the shared footer are
      // drawn with them and the styles are restored before the modal frame ends.
      const ui::kit::StyleColorGuard frame(ImGuiCol_FrameBg, ui::kit::to_color(palette.field));
      const ui::kit::StyleColorGuard hovered(ImGuiCol_FrameBgHovered, ui::kit::to_color(palette.hover));
      // The field outlines and the separators are the two strokes, 1 point wide.
      const ui::kit::StyleColorGuard border(ImGuiCol_Border, ui::kit::to_color(palette.border));
      const ui::kit::StyleColorGuard separator(ImGuiCol_Separator, ui::kit::to_color(palette.separator));
      const ui::kit::StyleVarGuard outline(ImGuiStyleVar_FrameBorderSize, 1.0F);
      // The frame has no title bar: the title heads the body, once.
      if (!body_draws_heading(outcome.shown.kind)) {
        {
          const ui::kit::FontScope heading(ui_, ui::kSemiboldFamily, 18);
          (void)ui::kit::label(ui_, title);
        }
        ui::kit::space_between(title_gap(outcome.shown.kind));
      }
      DialogHost(outcome, palette, width);
    }
    ImGui::PopTextWrapPos();
  }
  // Called after the block above has ended the modal frame, so edits, closing and newly opened
  // dialogs do not happen in the middle of drawing it.
  apply_dialog_outcome(outcome, !open);
}

// Sends the open dialog to the area that owns its body, then adds the shared footer for the kinds
// that have one. Bodies and footer leave their requests in `outcome`, and `apply_dialog_outcome`
// acts on them after drawing. The recovery body gets no outcome because its choice is made in the
// footer. A new kind needs a case here, or it closes in the first frame it is shown.
void App::DialogHost(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  switch (outcome.shown.kind) {
    case Kind::CreateImages: create_documents_.draw_images_dialog(outcome, palette, width); break;
    case Kind::About: home_.draw_about_dialog(outcome, palette, width); break;
    case Kind::Recovery: home_.draw_recovery_dialog(palette); break;
    case Kind::Preferences: home_.draw_preferences_dialog(outcome, palette, width); break;
    case Kind::Protect: document_dialogs_.draw_protect_dialog(outcome, palette, width); break;
    case Kind::NumberPages: document_dialogs_.draw_number_pages_dialog(outcome, palette); break;
    case Kind::Properties: document_dialogs_.draw_properties_dialog(outcome, palette, width); break;
    case Kind::PageBoxes: document_dialogs_.draw_page_boxes_dialog(outcome, palette, width); break;
    case Kind::RotatePages: document_dialogs_.draw_rotate_dialog(outcome, palette, width); break;
    case Kind::Shortcuts: document_dialogs_.draw_shortcuts_dialog(width); break;
    case Kind::RemoveHidden: document_dialogs_.draw_remove_hidden_dialog(outcome, palette, width); break;
    case Kind::Sanitize: document_dialogs_.draw_sanitize_dialog(outcome, palette, width); break;
    case Kind::RedactApply: redaction_.draw_apply_dialog(outcome, palette, width); break;
    case Kind::RedactPages: redaction_.draw_pages_dialog(outcome, palette, width); break;
    case Kind::RedactSearch: redaction_.draw_search_dialog(outcome, palette, width); break;
    case Kind::RedactProps: redaction_.draw_props_dialog(outcome, palette, width); break;
    case Kind::Extract: page_files_.draw_extract_dialog(outcome, palette, width); break;
    case Kind::Split: page_files_.draw_split_dialog(outcome, palette); break;
    case Kind::ReplacePages: page_files_.draw_replace_pages_dialog(outcome, palette, width); break;
    case Kind::DuplicateField: page_files_.draw_duplicate_field_dialog(outcome, palette, width); break;
    case Kind::Revert: page_files_.draw_revert_dialog(outcome, palette, width); break;
    case Kind::Signature: fill_sign_.draw_pad_dialog(outcome, palette, width); break;
    case Kind::FieldProps: form_data_.draw_field_properties_dialog(outcome, palette, width); break;
    case Kind::LinkProps: document_dialogs_.link_properties_dialog(outcome, palette, width); break;
    case Kind::CommentProps: comments_.draw_properties_dialog(outcome, palette, width); break;
    case Kind::SummarizeComments: comments_.draw_summarize_dialog(outcome, palette, width); break;
    case Kind::JsConsole: scripts_.draw_console_dialog(outcome, palette, width); break;
    case Kind::DocumentJs: scripts_.draw_document_scripts_dialog(outcome, palette, width); break;
    case Kind::CreateStamp: scripts_.draw_create_stamp_dialog(outcome, palette, width); break;
    case Kind::Optimize: optimize_.draw_optimize_dialog(outcome, palette, width); break;
    case Kind::AuditSpace: optimize_.draw_audit_space_dialog(outcome, palette, width); break;
    case Kind::PdfA: pdfa_.draw_dialog(outcome, palette, width); break;
    case Kind::Marks: page_marks_.draw_dialog(outcome, palette, width); break;
    case Kind::Export: export_.draw_dialog(outcome, palette, width); break;
    case Kind::Print: print_.print_dialog(outcome, palette, width); break;
    case Kind::AccessibilityOptions: a11y_.draw_options_dialog(outcome, palette, width); break;
    case Kind::AltText: a11y_.draw_alt_text_dialog(outcome, palette, width); break;
    case Kind::RecognizeText: ocr_.draw_dialog(outcome, palette, width); break;
    case Kind::CompareFiles: compare_.draw_dialog(outcome, palette, width); break;
    case Kind::ActionWizard: combine_.draw_wizard_dialog(outcome, palette, width); break;
    case Kind::Sign: signing_.show_sign_dialog(outcome, palette, width); break;
    case Kind::CertificateViewer: signing_.certificate_viewer(outcome, palette, width); break;
    default:
      // Only the kinds above have openers; anything else closes rather than showing nothing.
      outcome.close = true;
      return;
  }
  // The other kinds draw their own closing row inside the body, as the Sanitize dialog does.
  // Listing such a kind as having a footer would give it two rows.
  if (!has_dialog_footer(outcome.shown.kind)) return;
  // Split and Number pages without a document draw nothing under their heading, not even their
  // buttons: there is nothing for them to act on, and Escape or the backdrop still closes them.
  if ((outcome.shown.kind == Kind::Split || outcome.shown.kind == Kind::NumberPages) &&
      workspace_.active_tab() == nullptr) {
    return;
  }
  // The kind is tested first, so the property edits are built only while Document Properties is
  // open. There they are compared each frame, and the footer offers "Close" alone when the list is
  // empty.
  const bool properties_differ =
      outcome.shown.kind == Kind::Properties && !document_dialogs_.build_properties_edits().empty();
  ui::kit::space_before_end_row(12);
  // The braces fill `DialogFooterPlaces` by position with references, so the footer writes
  // straight into the outcome. The order must follow the struct: the three flags share a type, as
  // do the two split requests, and a swapped pair would still compile.
  draw_dialog_footer(
      ui_, outcome.shown.kind,
      {outcome.recovery, outcome.close, outcome.number_pages, outcome.split_draft, outcome.split, outcome.properties},
      properties_differ, width, palette);
}

// Carries out the frame's requests one after another. Steps before `Close` still find the dialog
// in `dialogs_.open_dialog`; those after it find it cleared or replaced.
void App::apply_dialog_outcome(DialogOutcome& outcome, bool frame_closed) {
  using Step = OutcomeStep;
  // The list is made once, before the first step runs. A step that changes the outcome cannot add
  // or drop later steps, but those steps do read the changed values.
  for (const Step step : outcome_steps(outcome)) {
    switch (step) {
      case Step::Recovery: settle_recovery(outcome.recovery); break;
      case Step::ReplacePages: page_files_.replace_pages_from_dialog(); break;
      // This has to come before `Close`, which reads `outcome.close` only when its turn comes.
      // Clearing the flag does not hold the dialog open if the frame itself was closed.
      case Step::Print:
        // A print that could not be made keeps the dialog open with its settings.
        if (!print_from_dialog()) outcome.close = false;
        break;
      case Step::Revert: revert_to_saved(); break;
      case Step::Summarize: summarize_comments(); break;
      case Step::Optimize: start_optimize_from_dialog(); break;
      case Step::DuplicateField: page_files_.apply_duplicate_field(*outcome.duplicate_field); break;
      case Step::Extract: page_files_.extract_pages(); break;
      case Step::LinkProperties: document_dialogs_.apply_link_properties(*outcome.link_edit); break;
      case Step::Rotate: apply_rotate_dialog(); break;
      case Step::Confirmed:
        // The kind stored at confirming decides who acts. The search dialog marks its results and
        // shows the number; any other kind is offered to the redaction area first, and what that
        // does not take goes to the clean-up edits.
        if (outcome.confirmed->kind == Kind::RedactSearch) {
          redaction_.show_search_match_count(mark_search_results_for_redaction());
        } else if (!redaction_.apply_confirmed(outcome.confirmed->kind)) {
          document_dialogs_.apply_confirmed_cleanup(*outcome.confirmed);
        }
        break;
      case Step::FieldProps: form_data_.apply_field_properties(); break;
      case Step::CommentProps: comments_.apply_comment_properties(); break;
      case Step::Export: export_.start_folder_export(static_cast<ExportKind>(outcome.shown.payload)); break;
      case Step::Marks: page_marks_.apply_dialog(); break;
      case Step::PageBoxes: document_dialogs_.apply_page_boxes(); break;
      case Step::Protect: document_dialogs_.apply_protection(); break;
      case Step::NumberPages: (void)workspace_.apply_edit(*outcome.number_pages_edit); break;
      case Step::Split: page_files_.split_document(*outcome.split); break;
      case Step::Properties: document_dialogs_.apply_properties(); break;
      case Step::Close:
        // Both branches write `open_dialog`, so a dialog set there by an earlier step would be
        // lost. A step that opens a dialog therefore belongs after this one.
        if (dialog_closes(outcome, frame_closed)) {
          // Tested against the dialog that was shown, and only on a real close, so the signing
          // state lasts through the frames in which the dialog stays open.
          if (outcome.shown.kind == Kind::Sign) signing_.forget_dialog();
          dialogs_.open_dialog.reset();
          document_dialogs_.forget_properties_drafts();
        } else {
          // `next` is the dialog for the following frame. If a body has put a different one there,
          // `draw_dialogs` notices the change and starts it as a new generation.
          dialogs_.open_dialog = outcome.next;
        }
        break;
      // After the close decision: a command or a revision may open a dialog of its own.
      case Step::Command: (void)run_command(*outcome.command); break;
      case Step::OpenRevision: signing_.open_revision(*outcome.open_revision); break;
      case Step::AltText: a11y_.save_alt_text(); break;
      case Step::CreateStamp: scripts_.add_pending_custom_stamp(); break;
      case Step::CreateImages: create_documents_.create_from_waiting_images(); break;
      case Step::ForgetImages:
        // By now the close decision is made and a command may have opened something. The waiting
        // images are dropped only if the image dialog is no longer the open one, so they survive
        // the frames in which it merely stays open.
        if (!(dialogs_.open_dialog && dialogs_.open_dialog->kind == Kind::CreateImages))
          create_documents_.forget_waiting_images();
        break;
      case Step::Recognize: start_page_recognition(); break;
      case Step::Compare: run_comparison(); break;
      case Step::CheckAccessibility: a11y_.start_check_from_options(); break;
    }
  }
}

}  // namespace quirelet::gui
