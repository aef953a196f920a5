#pragma once
// The stages of opening a document that belong to feature subsystems: form processing (XFA
// layout and opening scripts), comment appearances for the renderer, and the per-document state
// the features derive (form fields, stamps, added items, links, signatures). Each is a hook the
// feature fills in; an absent hook means the stage did not run and its state stays empty.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/annot/page_annots.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/error.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/script_effects.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/sign/signature_report.hpp"
#include "quirelet/xfa/layout_driver.hpp"

namespace quirelet::engine {

struct DocumentSession;

// What the object layer made of the file: the document, its refusal, or a crash while loading.
struct LoadCrashed {};
using LoadOutcome = std::variant<cos::CosDocument, cos::CosError, LoadCrashed>;

// The current state of an open: an inspection, the load outcome and the bytes both were read
// from. Form processing may replace all three together.
struct OpenState {
  render::DocumentInspection inspection;
  LoadOutcome document;
  base::SharedBytes bytes;
};

// What form processing works on and reports back.
struct FormProcessing {
  OpenState& state;
  // The modification date for saves that hand the processed document on; none without a clock.
  std::optional<std::string> modification_date;
  const std::optional<std::string>& view_password;
  const std::optional<std::string>& given_password;
  bool javascript_off = false;
  // Filled by the stage: what the form's scripts produced (their messages for the user in the
  // fourth list, `notices`), and whether a script ran too long and was abandoned.
  PendingScriptEffects script_outcome;
  bool script_abandoned = false;
  // What the layout of a dynamic XFA form produced, now or when it was laid out before.
  std::optional<xfa::XfaLayoutRecord> xfa_layout;
  // The laid-out form's template when it holds scripts.
  std::shared_ptr<const xfa::XfaTemplate> script_state;

  // How a changed copy is saved before it is read back.
  [[nodiscard]] cos::SaveOptions save_options() const;
};

// The stage every engine starts with: lays out a dynamic XFA form that was never laid out, on a
// copy of the document that replaces the open's state once it has been saved and read again.
void process_forms_on_open(FormProcessing& forms);

// State derived from the document by the feature subsystems. It grows as they arrive.
struct FeatureState {
  // The validation of every signature and document time-stamp, shared read-only with the tools.
  std::shared_ptr<const std::vector<sign::SignatureReport>> signatures =
      std::make_shared<const std::vector<sign::SignatureReport>>();
};

struct OpeningStages {
  // Brings XFA forms up to date and runs their opening scripts; problems become warnings or
  // script messages, never failures.
  std::function<void(FormProcessing&)> process_forms = process_forms_on_open;
  // A copy of the document in which comments lacking an appearance get one; none when nothing
  // needs one.
  std::function<std::optional<cos::CosDocument>(const cos::CosDocument&)> with_comment_appearances =
      annot::comments_with_appearances;
  // Fills the session's FeatureState from its document.
  std::function<void(DocumentSession&)> derive_features;
};

}  // namespace quirelet::engine
