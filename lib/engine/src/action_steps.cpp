// The step runner of the action wizard. Each step is an engine operation that exists on its
// own; what is fixed here is which one, with which settings, what the run's log says and which
// failures stop the run: edit steps only log theirs, the others end the run.
#include "quirelet/engine/action_steps.hpp"

#include <array>

#include "quirelet/engine/field_detection.hpp"
#include "quirelet/engine/optimize_request.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/engine/text_recognition.hpp"

namespace quirelet::engine {
namespace {

using Kind = ActionStepKind;

struct KindRow {
  std::string_view id;
  std::string_view label;
  bool takes_text;
};

// Rows stand in the order of the enum's values, since row() indexes by the value and
// action_step_from_id() turns an index back into a kind. A new kind needs its row at the matching
// place.
constexpr std::array<KindRow, kActionStepKindCount> kKinds{{
    {"recognize_text", "Recognize text", false},
    {"reduce_file_size", "Reduce file size", false},
    {"remove_hidden_information", "Remove hidden information", false},
    {"sanitize", "Sanitize document", false},
    {"flatten_comments", "Flatten comments", false},
    {"flatten_fields", "Flatten form fields", false},
    {"add_watermark", "Add watermark", true},
    {"add_footer", "Add footer", true},
    {"add_header", "Add header", true},
    {"set_title", "Set document title", true},
    {"detect_form_fields", "Detect form fields", false},
    {"run_javascript", "Run a JavaScript", true},
}};

const KindRow& row(Kind kind) {
  return kKinds[static_cast<std::size_t>(kind)];
}

// Zero-based indexes of the document's pages; empty when no session has this id, so the edit that
// follows is the one to report the missing document.
std::vector<std::uint64_t> all_pages(const Engine& engine, std::uint64_t id) {
  std::vector<std::uint64_t> pages;
  if (const DocumentSession* session = engine.find(id)) {
    for (std::uint64_t i = 0; i < session->inspection.pages.size(); ++i) pages.push_back(i);
  }
  return pages;
}

// The operation for the steps that are plain edits. Text recognition, size reduction, field
// detection and scripts give none here, because run_action_step() handles them through calls of
// their own before it gets this far.
std::optional<EditOperation> edit_of(const ActionStep& step, const std::vector<std::uint64_t>& pages) {
  switch (step.kind) {
    case Kind::RemoveHiddenInformation:
      return EditOperation::RemoveHiddenInformation{
          {HiddenInfoCategory::Metadata, HiddenInfoCategory::Attachments, HiddenInfoCategory::Comments,
           HiddenInfoCategory::FormFields, HiddenInfoCategory::HiddenText, HiddenInfoCategory::HiddenLayers,
           HiddenInfoCategory::Bookmarks, HiddenInfoCategory::LinksActionsScripts, HiddenInfoCategory::PrivateData}};
    case Kind::Sanitize: return EditOperation::SanitizeDocument{};
    case Kind::FlattenComments: return EditOperation::Flatten{true, false};
    case Kind::FlattenFields: return EditOperation::Flatten{false, true};
    case Kind::AddWatermark: {
      WatermarkOptions options;
      options.text = step.text;
      return EditOperation::SetWatermark{pages, options, std::nullopt, false};
    }
    // Both kinds share one operation; the kind only decides whether the text goes into the centre
    // of the footer or of the header.
    case Kind::AddFooter:
    case Kind::AddHeader: {
      HeaderFooterOptions options;
      (step.kind == Kind::AddFooter ? options.center_footer : options.center_header) = step.text;
      return EditOperation::SetHeaderFooter{pages, options, false};
    }
    case Kind::SetTitle: return EditOperation::SetInfoEntry{"Title", step.text};
    default: return std::nullopt;
  }
}

// Replaces the open document with its optimized bytes. The result is opened as a new document, so
// the id passed in ends here and the caller must go on with the returned one.
std::expected<std::optional<std::uint64_t>, EngineError> reduce_file_size(Engine& engine, std::uint64_t id,
                                                                          std::vector<std::string>& log) {
  const auto outcome = engine.optimize_document_now(id, optimize::OptimizeOptions{}, {});
  if (!outcome) return std::unexpected(outcome.error());
  const DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  // The size before is read from the session, so this line has to come before the close. With 5000
  // bytes in and 3000 out it logs "Reduce file size: 5000 → 3000 bytes".
  log.push_back("Reduce file size: " + std::to_string(session->file_bytes.size()) + " \u2192 " +
                std::to_string(outcome->bytes.size()) + " bytes");
  // Copied because the session that owns the name goes away with close().
  std::string name = session->display_name;
  engine.close(id);
  const auto reopened = engine.open_bytes(std::move(name), outcome->bytes, std::nullopt);
  if (!reopened) return std::unexpected(EngineError::ReopenFailed{reopened.error().describe()});
  return *reopened;
}

}  // namespace

std::string_view action_step_id(ActionStepKind kind) noexcept {
  return row(kind).id;
}
std::string_view action_step_label(ActionStepKind kind) noexcept {
  return row(kind).label;
}
bool action_step_takes_text(ActionStepKind kind) noexcept {
  return row(kind).takes_text;
}

// One step of each kind with an empty text, in an order of its own: the header comes before the
// footer here, while the table has them the other way round. Nothing indexes by this order, so it
// can change freely.
std::vector<ActionStep> default_action_steps() {
  static constexpr Kind kOrder[] = {
      Kind::RecognizeText, Kind::ReduceFileSize,   Kind::RemoveHiddenInformation,
      Kind::Sanitize,      Kind::FlattenComments,  Kind::FlattenFields,
      Kind::AddWatermark,  Kind::AddHeader,        Kind::AddFooter,
      Kind::SetTitle,      Kind::DetectFormFields, Kind::RunJavascript,
  };
  std::vector<ActionStep> steps;
  for (const Kind kind : kOrder) steps.push_back({kind, {}});
  return steps;
}

// The inverse of action_step_id(). An unknown id gives none, and a text passed for a kind that
// takes none is dropped, so such a step has an empty text.
std::optional<ActionStep> action_step_from_id(std::string_view id, std::string text) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].id != id) continue;
    ActionStep step{static_cast<Kind>(i), {}};
    if (kKinds[i].takes_text) step.text = std::move(text);
    return step;
  }
  return std::nullopt;
}

// Steps run in the order written, which matters for the scan preset: recognition comes first, so
// the size reduction works on the document with its recognized text, and the new id it returns is
// needed by no later step.
std::vector<ActionPreset> builtin_action_presets() {
  return {
      {"Prepare for Distribution",
       "Remove hidden information and flatten comments and form fields, so recipients see only the pages.",
       {{Kind::RemoveHiddenInformation, {}}, {Kind::FlattenComments, {}}, {Kind::FlattenFields, {}}},
       true},
      {"Optimize Scanned Documents",
       "Make scans searchable, then make them smaller.",
       {{Kind::RecognizeText, {}}, {Kind::ReduceFileSize, {}}},
       true},
      {"Add Page Numbers", "Number every page in the footer.", {{Kind::AddFooter, "Page <<1>> of <<n>>"}}, true},
      {"Mark as Confidential",
       "A diagonal CONFIDENTIAL watermark on every page.",
       {{Kind::AddWatermark, "CONFIDENTIAL"}},
       true},
      {"Sanitize Documents",
       "Remove hidden information, metadata, scripts and embedded content, and rewrite the files.",
       {{Kind::Sanitize, {}}},
       true},
  };
}

// The returned value is the id the document has from now on: none means `id` still holds, and a
// value, which only the size reduction gives, must replace it before the next step runs. An error
// means the run should stop; a failed plain edit is no error here and shows only in the log.
std::expected<std::optional<std::uint64_t>, EngineError> run_action_step(Engine& engine, std::uint64_t id,
                                                                         const ActionStep& step,
                                                                         std::vector<std::string>& log) {
  const std::vector<std::uint64_t> pages = all_pages(engine, id);
  switch (step.kind) {
    case Kind::RecognizeText: {
      const auto results = recognize_document_text(engine, id, {}, OcrOptions{"en", 300, true});
      if (!results) return std::unexpected(EngineError::Script{results.error()});
      std::uint64_t words = 0;
      // Adds up the words over the page results, so two pages with 120 and 80 words log "Recognize
      // text: 200 words".
      for (const OcrPageResult& result : *results) words += result.words.size();
      log.push_back("Recognize text: " + std::to_string(words) + " words");
      return std::nullopt;
    }
    case Kind::ReduceFileSize: return reduce_file_size(engine, id, log);
    case Kind::DetectFormFields: {
      const auto names = detect_form_fields_edit(engine, id, {});
      if (!names) return std::unexpected(names.error());
      log.push_back("Detect form fields: " + std::to_string(names->size()));
      return std::nullopt;
    }
    case Kind::RunJavascript: {
      const auto outcome = run_document_javascript(engine, id, step.text, std::nullopt);
      if (!outcome) return std::unexpected(outcome.error());
      // A script that ran but reported an error is logged and the run goes on; only a failure to
      // run it at all, caught above, ends the run.
      log.push_back(outcome->error ? "Run a JavaScript: " + *outcome->error : "Run a JavaScript");
      return std::nullopt;
    }
    default: break;
  }
  const std::string label(action_step_label(step.kind));
  const auto operation = edit_of(step, pages);
  // A kind without an operation is given an error of the same type as a failed edit, so the one
  // log line below covers both cases.
  const auto applied = operation ? apply_session_edit(engine, id, *operation)
                                 : std::expected<void, EngineError>(std::unexpected(EngineError::NoSuchDocument{}));
  // Success logs the bare label, failure the label with the reason, as in "Add footer: ...".
  log.push_back(applied ? label : label + ": " + applied.error().describe());
  return std::nullopt;
}

}  // namespace quirelet::engine
