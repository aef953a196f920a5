#pragma once
// What the dialog host keeps for the whole run: the open dialog and how long it has been drawn,
// and the record one frame's dialog hands to the hub. The dialogs' forms are their areas' own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/dialog_kinds.hpp"
#include "dialogs/page_file_rules.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// What the recovery offer's buttons decided in a frame.
enum class RecoveryChoice : std::uint8_t { Discard, Recover, Undecided };

struct DialogState {
  // Empty when no dialog is open; written by openers and by the hub's close decision only.
  std::optional<ModalDialog> open_dialog;
  // The dialog drawn last and how many frames it has been drawn: a window that just appeared
  // takes a few frames to fit its contents, and an idle window would not draw them.
  std::optional<ModalDialog> drawn;
  int drawn_frames = 0;
  // Counts the changes of the open dialog, so that a file picked for one dialog is not taken
  // by another that opened while the picker was up.
  std::uint64_t dialog_generation = 0;
};

// One frame's results of the open dialog; nothing in it survives the frame.
struct DialogOutcome {
  explicit DialogOutcome(ModalDialog shown_dialog) : shown(shown_dialog), next(shown_dialog) {}
  ModalDialog shown;
  ModalDialog next;
  bool close = false;
  std::optional<std::string> command;
  bool protect = false;
  // The page-label edit confirming would apply, rebuilt every frame.
  std::optional<engine::EditOperation> number_pages_edit;
  bool number_pages = false;
  bool properties = false;
  bool page_boxes = false;
  bool rotate = false;
  bool extract = false;
  // The request the Split dialog would start if confirmed now, drafted every frame; the footer's
  // "Split" moves it into `split`.
  std::optional<SplitRequest> split_draft;
  std::optional<SplitRequest> split;
  bool replace_pages = false;
  // The Duplicate Field dialog's OK: this edit copies the field onto the chosen pages.
  std::optional<engine::EditOperation> duplicate_field;
  bool revert = false;
  // A "View revision" button of the Properties dialog: that saved revision opens in a new tab.
  std::optional<std::uint64_t> open_revision;
  // The field properties were confirmed: their differences are applied.
  bool field_props = false;
  // The link dialog was confirmed: this edit is applied.
  std::optional<engine::EditOperation> link_edit;
  // The optimizer's OK: the optimisation starts with its options.
  bool optimize = false;
  // The page-mark dialog's OK: its stamp is applied.
  bool marks = false;
  // The export dialog's "Export": a folder is asked for and the export job starts.
  bool start_export = false;
  // The Print dialog's primary button: the print-ready PDF is built and saved.
  bool print = false;
  // "Start Checking": the checker runs with the options, skipped rules forgotten.
  bool check_accessibility = false;
  // "Save & Close" of the alternate-text dialog: the drafts become one edit.
  bool alt_text = false;
  // "Recognize text": the page run starts with the dialog's choices.
  bool recognize = false;
  // "Compare": the chosen older document is compared with the active one.
  bool compare = false;
  // "Create" of the create-from-images dialog: the waiting images become one new PDF.
  bool create_images = false;
  // "Create PDF Comment Summary": the summary opens as a new document.
  bool summarize = false;
  // OK of the comment properties dialog: what changed is applied.
  bool comment_props = false;
  // OK of Create Custom Stamp: the pending stamp joins the list and is armed.
  bool create_stamp = false;
  // "Recover" or "Discard" of the offer to recover unsaved documents.
  RecoveryChoice recovery = RecoveryChoice::Undecided;
  // Set by the redaction and clean-up dialogs to their own value when confirmed.
  std::optional<ModalDialog> confirmed;
};

// Whether the dialog ends with this frame: asked by its body, by the frame (backdrop or Escape),
// or by a security command that opens a dialog of its own.
[[nodiscard]] bool dialog_closes(const DialogOutcome& outcome, bool frame_closed) noexcept;

// What the hub does with a frame's outcome, one step per kind of answer, declared in the order
// the steps run: an answer that changes the document before one that reads it, every edit before
// the close decision, and after it what may open a dialog of its own or work on a new tab.
enum class OutcomeStep : std::uint8_t {
  Recovery,
  ReplacePages,
  Print,
  Revert,
  Summarize,
  Optimize,
  DuplicateField,
  Extract,
  LinkProperties,
  Rotate,
  Confirmed,
  FieldProps,
  CommentProps,
  Export,
  Marks,
  PageBoxes,
  Protect,
  NumberPages,
  Split,
  Properties,
  Close,
  Command,
  OpenRevision,
  AltText,
  CreateStamp,
  CreateImages,
  ForgetImages,
  Recognize,
  Compare,
  CheckAccessibility,
};

// The steps `outcome` asks for, in the order they run; the close decision is always among them.
// ForgetImages is asked for whenever the create-from-images dialog was shown and not confirmed:
// it forgets the images only when the dialog is no longer open after the close decision.
[[nodiscard]] std::vector<OutcomeStep> outcome_steps(const DialogOutcome& outcome);

}  // namespace quirelet::gui
