// Applying one edit to an open document: checks, a private copy, the operation, one history step
// and the rebuilt derived state, with the session put back exactly as it was on any failure.
#include <bit>

#include "quirelet/annot/fill_sign.hpp"
#include "quirelet/base/exception_text.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/edit_dispatcher.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/platform/local_time.hpp"
#include "source_documents.hpp"
#include "xfa_data_write.hpp"
#include "xfa_script_glue.hpp"

namespace quirelet::engine {
namespace {

using Op = EditOperation;

constexpr std::uint64_t kSeedMix = 0x6A09E667F3BCC909ULL;

std::uint64_t edit_id_seed(std::uint64_t id, std::uint64_t revision, std::optional<std::uint64_t> now) {
  std::uint64_t seed = (id << 48) ^ revision ^ kSeedMix;
  if (now) {
    seed ^= std::rotl(*now, 17);
    // Two edits within one second still get different identifiers and key material.
    const platform::PreciseTime precise = platform::precise_utc_now();
    if (precise.seconds >= 0) seed ^= std::uint64_t{precise.nanoseconds} << 32;
  }
  return seed;
}

bool needs_full_rewrite(const cos::CosDocument& document) {
  return document.encryption_changed() || document.content_sanitized();
}

// Puts the state before a failed refresh back: the step just pushed is taken off again.
void roll_back(DocumentSession& session, const OpeningStages& stages) {
  if (!session.document || session.undo.empty()) return;
  HistoryEntry entry = std::move(session.undo.back());
  session.undo.pop_back();
  session.document = std::move(entry.document);
  session.passwords = std::move(entry.passwords);
  session.sync_passwords();
  try {
    (void)session.rebuild_derived_state(stages);
  } catch (...) {
    // The rebuild of the earlier state is best effort; its failure must not hide the first one.
  }
}

}  // namespace

std::expected<void, EngineError> apply_session_edit(Engine& engine, std::uint64_t id, const EditOperation& operation) {
  const std::optional<std::uint64_t> now = engine.current_time();
  const LocalDate today = current_local_date(engine);
  DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});

  EditContext context;
  if (now) context.now_date = cos::format_pdf_date(static_cast<std::int64_t>(*now));
  context.page_count = session->inspection.pages.size();
  context.today = today;
  context.id_seed = edit_id_seed(id, session->revision, now);

  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});
  const cos::CosDocument& current = *session->document;
  // Field scripts of this edit run against a snapshot of the document as it was before it.
  std::optional<SessionScriptHost> script_host;
  if (!engine.javascript_off && edit_runs_scripts(operation)) {
    script_host.emplace(gather_script_document_info(current, session->display_name));
    context.script_runner = &*script_host;
  }
  PendingScriptEffects xfa_effects;
  if (!engine.javascript_off) context.script_state = session->script_state;
  context.script_effects = &xfa_effects;
  if (current.security()) {
    const DocumentPermissions permissions{static_cast<std::uint32_t>(current.security()->dict.p),
                                          !current.security()->opened_as_user};
    if (auto allowed = check_edit_permission(operation, permissions); !allowed) return allowed;
    // Without the password a new attachment could not be encrypted as the file's others are.
    if (attachments_locked(current) && edit_adds_embedded_file(operation))
      return std::unexpected(EngineError::Security{std::string(kAttachmentsLocked)});
  }
  if (operation.get_if<Op::FlattenFillAndSign>() != nullptr && !annot::has_visible_fill_sign_mark(current)) {
    return {};
  }

  const std::string label = edit_operation_label(operation);
  cos::CosDocument work = clone_cos_document(current);
  try {
    if (auto applied = apply_edit_operation(work, operation, context); !applied) return applied;
    // The form's own scripts react to the fields this edit filled, within the same undo step.
    if (auto events = run_edit_form_events(work, operation, context); !events) return events;
  } catch (...) {
    return std::unexpected(EngineError::Script{label + " failed unexpectedly (" + base::current_exception_text() +
                                               "); the document was not changed"});
  }
  const EditKind kind = edit_kind(operation);
  // A viewer that reads only the XFA data must see the fields as this edit left them.
  std::vector<std::string> data_notices;
  if (session->inspection.xfa && kind != EditKind::Comments) {
    auto written = write_back_xfa_data(work, context.xfa_state);
    if (!written) return std::unexpected(std::move(written.error()));
    data_notices = std::move(*written);
  }
  // A signed document can only grow by incremental updates; a change that makes the object
  // layer rewrite the whole file would invalidate every signature.
  if (needs_full_rewrite(work) && !needs_full_rewrite(current) && document_is_signed(current)) {
    return std::unexpected(EngineError::SignedDocumentChange{label});
  }

  DocumentPasswords new_passwords = passwords_after_edit(operation).value_or(session->passwords);
  cos::CosDocument old_document = std::exchange(*session->document, std::move(work));
  DocumentPasswords old_passwords = std::exchange(session->passwords, std::move(new_passwords));
  push_history(*session, HistoryEntry{label, std::move(old_document), std::move(old_passwords), kind});
  session->sync_passwords();

  std::expected<void, EngineError> refreshed;
  try {
    refreshed = refresh_session_state(*session, kind, engine.stages);
  } catch (...) {
    refreshed = std::unexpected(EngineError::ReopenFailed{base::current_exception_text()});
  }
  if (!refreshed) {
    roll_back(*session, engine.stages);
    return refreshed;
  }
  session->modified = true;
  ++session->revision;
  if (script_host) merge_script_outcome(session->script_outcome, script_host->take_effects());
  merge_script_outcome(session->script_outcome, std::move(xfa_effects));
  // A script that had to be abandoned turns the form's scripts off for this document.
  if (context.timed_out) {
    session->script_state.reset();
    session->script_outcome.notices.emplace_back(kScriptsAbandonedNotice);
  }
  add_unique_messages(session->notices, data_notices);
  add_unique_messages(session->inspection.warnings, std::vector<std::string>(session->notices));
  return {};
}

void push_history(DocumentSession& session, HistoryEntry entry) {
  if (session.undo.size() >= kMaxHistorySteps) {
    session.undo.erase(session.undo.begin(),
                       session.undo.begin() + static_cast<std::ptrdiff_t>(session.undo.size() - kMaxHistorySteps + 1));
  }
  session.undo.push_back(std::move(entry));
  session.redo.clear();
}

namespace {

// One direction of the history: takes the newest entry of `from`, makes its state current and
// leaves the state it replaced on `to`.
std::expected<std::string, EngineError> step_history(Engine& engine, std::uint64_t id, bool undoing) {
  DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  auto nothing = [undoing]() -> EngineError {
    if (undoing) return EngineError::NothingToUndo{};
    return EngineError::NothingToRedo{};
  };
  std::vector<HistoryEntry>& from = undoing ? session->undo : session->redo;
  std::vector<HistoryEntry>& to = undoing ? session->redo : session->undo;
  if (!session->document || from.empty()) return std::unexpected(nothing());

  HistoryEntry entry = std::move(from.back());
  from.pop_back();
  std::swap(entry.document, *session->document);
  std::swap(entry.passwords, session->passwords);
  std::string label = entry.label;
  to.push_back(std::move(entry));
  session->sync_passwords();
  if (auto refreshed = refresh_session_state(*session, to.back().kind, engine.stages); !refreshed) {
    return std::unexpected(refreshed.error());
  }
  session->modified = true;
  ++session->revision;
  return label;
}

}  // namespace

std::expected<std::string, EngineError> Engine::undo(std::uint64_t id) {
  return step_history(*this, id, true);
}

std::expected<std::string, EngineError> Engine::redo(std::uint64_t id) {
  return step_history(*this, id, false);
}

}  // namespace quirelet::engine
