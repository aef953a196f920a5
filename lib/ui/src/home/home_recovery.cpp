// Recovery copies of unsaved documents: written at most once per interval while a document has
// changes it has not been copied with, removed once the changes were saved or dropped, and
// offered back at the next start after a run that ended without removing them.
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "home/home_area.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

std::uint64_t seconds_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

void HomeArea::init_recovery(const std::filesystem::path& folder) {
  state_.recovery_store.emplace(folder);
  state_.pending_recovery = state_.recovery_store->list();
  if (!state_.pending_recovery.empty()) app_.open_dialog(ModalDialog::of(ModalDialog::Kind::Recovery));
}

void HomeArea::keep_recovery_copies(double now) {
  if (!state_.recovery_store) return;
  const RecoveryStore& store = *state_.recovery_store;
  // A copy whose document was saved (no longer modified) or closed has done its job.
  for (auto it = state_.recovery_keys.begin(); it != state_.recovery_keys.end();) {
    const engine::DocumentSession* session = app_.engine().find(it->first);
    if (session != nullptr && session->modified) {
      ++it;
      continue;
    }
    store.remove(it->second);
    state_.copied_revision.erase(it->first);
    it = state_.recovery_keys.erase(it);
  }
  bool waiting = false;
  for (const engine::DocumentSession& session : app_.engine().sessions) {
    const auto copied = state_.copied_revision.find(session.id);
    waiting =
        waiting || (session.modified && (copied == state_.copied_revision.end() || copied->second != session.revision));
  }
  // The steps keep their own pace, copies waiting or not, so that a document first changed long
  // after the last step is copied at the next one rather than at once.
  const double due = state_.last_recovery_snapshot + state_.autosave_interval;
  if (now < due) {
    // The copy must be written even when nothing else asks for a frame.
    if (waiting) app_.ui_handle()->request_repaint_after(due - now);
    return;
  }
  state_.last_recovery_snapshot = now;
  if (waiting) autosave_recovery_copies();
}

void HomeArea::autosave_recovery_copies() {
  const RecoveryStore& store = *state_.recovery_store;
  engine::Engine& engine = app_.engine();
  for (const engine::DocumentSession& session : engine.sessions) {
    if (!session.modified) continue;
    auto [copied, fresh] = state_.copied_revision.try_emplace(session.id, session.revision);
    if (!fresh && copied->second == session.revision) continue;
    // Taken whether or not the write succeeds: a failed copy is tried after the next change.
    copied->second = session.revision;
    auto [key, made] = state_.recovery_keys.try_emplace(session.id);
    if (made)
      key->second = std::to_string(seconds_now()) + "-" + std::to_string(::getpid()) + "-" + std::to_string(session.id);
    auto bytes = engine.document_bytes(session.id);
    if (!bytes) {
      base::log(base::LogLevel::Warn, "Quirelet_ui::recovery", "autosave failed: " + bytes.error().describe());
      continue;
    }
    const RecoveryMeta meta{key->second, session.display_name,
                            session.path ? std::optional<std::string>(session.path->string()) : std::nullopt,
                            seconds_now(), session.inspection.encrypted};
    if (auto written = store.write(meta, bytes->span()); !written) {
      base::log(base::LogLevel::Warn, "Quirelet_ui::recovery", "autosave failed: " + written.error());
    }
  }
}

std::vector<std::string> HomeArea::pending_recovery_keys() const {
  std::vector<std::string> keys;
  for (const RecoveryMeta& record : state_.pending_recovery) keys.push_back(record.key);
  return keys;
}

// The records of `keys` leave the offer, in the order of the keys: each key takes the first
// record it names.
std::vector<RecoveryMeta> HomeArea::take_pending_records(const std::vector<std::string>& keys) {
  std::vector<RecoveryMeta> records;
  for (const std::string& key : keys) {
    const auto found = std::ranges::find(state_.pending_recovery, key, &RecoveryMeta::key);
    if (found != state_.pending_recovery.end()) records.push_back(*found);
  }
  std::erase_if(state_.pending_recovery,
                [&](const RecoveryMeta& record) { return std::ranges::find(keys, record.key) != keys.end(); });
  return records;
}

void HomeArea::recover_documents(const std::vector<std::string>& keys) {
  if (!state_.recovery_store) return;
  std::vector<RecoveryMeta> records = take_pending_records(keys);
  // One password prompt is shown at a time and opening any other document takes it away, so the
  // password-protected copies come last.
  std::ranges::stable_partition(records, [](const RecoveryMeta& record) { return !record.encrypted; });
  for (const RecoveryMeta& record : records) {
    const auto notice = [&](const std::string& error) {
      app_.set_status(
          ui::fill_placeholders(ui::tr("Couldn't recover {name}: {e}"), {{"name", record.name}, {"e", error}}));
    };
    auto bytes = state_.recovery_store->read_copy(record.key);
    if (!bytes) {
      notice(bytes.error());
      continue;
    }
    state_.pending_restored.reset();
    if (record.encrypted) state_.pending_restored = record;
    // Opened as bytes, not from its file: a recovered document is not a recent file.
    if (auto opened = app_.open_file(record.name, std::nullopt, base::SharedBytes(std::move(*bytes)), true); !opened) {
      state_.pending_restored.reset();
      notice(opened.error());
      continue;
    }
    // A copy that asks for its password is adopted once the password opened it.
    if (app_.password_prompt_waiting()) continue;
    state_.pending_restored.reset();
    adopt_recovered_document(record);
  }
}

void HomeArea::adopt_recovered_document(const RecoveryMeta& record) {
  const DocumentTab* tab = app_.active_tab();
  engine::DocumentSession* session = tab != nullptr ? app_.engine().find(tab->document_id) : nullptr;
  if (session == nullptr) return;
  if (record.path) session->path = std::filesystem::path(*record.path);
  // A new revision: what was bound to the document as opened no longer holds for the recovered
  // one, while the copy on disk already is this revision, so the next step does not write it again.
  session->modified = true;
  ++session->revision;
  session->snapshot_revision = session->revision;
  state_.copied_revision[session->id] = session->revision;
  state_.recovery_keys[session->id] = record.key;
}

void HomeArea::discard_recovered(const std::vector<std::string>& keys) {
  for (const RecoveryMeta& record : take_pending_records(keys)) {
    if (state_.recovery_store) state_.recovery_store->remove(record.key);
  }
}

void HomeArea::remove_recovery_copies() {
  if (state_.recovery_store) {
    for (const auto& [document, key] : state_.recovery_keys) state_.recovery_store->remove(key);
  }
  state_.recovery_keys.clear();
}

void HomeArea::forget_recovery_copy(std::uint64_t document_id) {
  const auto entry = state_.recovery_keys.find(document_id);
  if (entry == state_.recovery_keys.end()) return;
  if (state_.recovery_store) state_.recovery_store->remove(entry->second);
  state_.copied_revision.erase(document_id);
  state_.recovery_keys.erase(entry);
}

std::vector<std::string> HomeArea::recovered_paths() const {
  std::vector<std::string> paths;
  for (const RecoveryMeta& record : state_.pending_recovery) {
    if (record.path) paths.push_back(*record.path);
  }
  return paths;
}

}  // namespace quirelet::gui
