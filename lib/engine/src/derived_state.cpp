// Rebuilding what a session derives from its document after every change, keeping its passwords
// in step, and going back to the saved state.
#include <algorithm>
#include <memory>

#include "checked_save.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "shown_pages.hpp"

namespace quirelet::engine {
namespace {

constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// The bytes the derived state is read from: the source itself while nothing changed, so an
// unchanged document is never written again; otherwise what a save would write, page tree
// repairs included, so that what is shown is what will be saved.
std::expected<base::SharedBytes, EngineError> written_bytes(const cos::CosDocument& document,
                                                            const std::optional<std::string>& password) {
  if (unchanged_since_loading(document)) return document.source();
  return checked_save(document, cos::SaveOptions{.modification_date = {}, .object_streams = true},
                      SaveWay::AsTheObjectLayerChooses, password);
}

}  // namespace

void DocumentSession::sync_passwords() {
  if (!document) return;
  reload_password = passwords.open;
  render_options.password = passwords.open ? std::make_shared<const std::string>(*passwords.open) : nullptr;
}

std::expected<void, EngineError> DocumentSession::rebuild_derived_state(const OpeningStages& stages) {
  if (!document) return {};
  auto bytes = written_bytes(*document, passwords.owner);
  if (!bytes) return std::unexpected(bytes.error());
  auto fresh = render::inspect_document(*bytes, base::optional_byte_view(reload_password));
  if (!fresh) return std::unexpected(EngineError::ReopenFailed{fresh.error().describe()});

  for (render::LayerState& layer : fresh->layers) {
    const auto old = std::ranges::find(inspection.layers, layer.id, &render::LayerState::id);
    if (old != inspection.layers.end()) layer.visible = old->visible;
  }
  add_unique_messages(fresh->warnings, notices);
  inspection = std::move(*fresh);
  if (stages.derive_features) stages.derive_features(*this);
  render_source = build_render_source(stages, document, *bytes);
  restart_render_service(*this);
  file_bytes = std::move(*bytes);
  validate_session_signatures(*this);
  return {};
}

std::expected<void, EngineError> refresh_session_state(DocumentSession& session, EditKind,
                                                       const OpeningStages& stages) {
  return session.rebuild_derived_state(stages);
}

std::expected<void, EngineError> Engine::revert_to_saved(std::uint64_t id) {
  DocumentSession* session = find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});

  // A protection step may have changed the passwords since the file was loaded: the older
  // states of the history know the ones that open it.
  std::vector<DocumentPasswords> candidates{session->passwords};
  for (auto entry = session->undo.rbegin(); entry != session->undo.rend(); ++entry) {
    candidates.push_back(entry->passwords);
  }
  candidates.emplace_back();
  const base::SharedBytes source = session->document->source();
  for (const DocumentPasswords& candidate : candidates) {
    auto loaded = cos::load_document(source, base::optional_byte_view(candidate.owner), kDecodeLimit);
    if (!loaded) continue;
    // As when it was opened: the pages edited are the pages the file shows.
    if (auto taken = take_shown_pages(*loaded, rendered_pages(source, candidate.owner)); !taken) {
      return std::unexpected(EngineError::ReopenFailed{taken.error()});
    }
    session->document = std::move(*loaded);
    session->passwords = candidate;
    session->undo.clear();
    session->redo.clear();
    session->sync_passwords();
    session->modified = false;
    ++session->revision;
    return session->rebuild_derived_state(stages);
  }
  return std::unexpected(EngineError::ReopenFailed{"the saved file can't be opened"});
}

}  // namespace quirelet::engine
