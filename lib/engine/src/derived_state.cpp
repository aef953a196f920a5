// Rebuilding what a session derives from its document after every change, keeping its passwords
// in step, and going back to the saved state.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "checked_save.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/cos/writer.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/xfa/layout_driver.hpp"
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

// Whether the bytes written from the document are encrypted: the handler a protection edit
// configured, or the loaded file's while nothing changed its encryption.
bool writes_encrypted(const cos::CosDocument& document) {
  return document.encryption_changed() ? document.new_security() != nullptr : document.security() != nullptr;
}

// The inspection's value of a field as the form now holds it. A signature's value is its
// signature dictionary, which a form fill never changes and which has no text.
std::optional<std::string> filled_value(const forms::FormField& field, const std::optional<std::string>& before) {
  switch (field.kind) {
    case forms::FieldKind::CheckBox:
    case forms::FieldKind::Radio: return field.values.empty() ? std::string("Off") : field.values.front();
    case forms::FieldKind::Signature: return before;
    default: break;
  }
  if (field.values.empty()) return std::nullopt;
  std::string joined = field.values.front();
  for (std::size_t i = 1; i < field.values.size(); ++i) joined += ", " + field.values[i];
  return joined;
}

void refresh_field_values(const std::vector<forms::FormField>& fields, std::vector<render::FieldSummary>& entries) {
  for (render::FieldSummary& entry : entries) {
    const auto field = std::ranges::find(fields, entry.name, &forms::FormField::name);
    if (field != fields.end()) entry.value = filled_value(*field, entry.value);
  }
}

// The comment list as the inspection lists it, read from the document's objects.
std::vector<render::CommentSummary> inspected_comments(const cos::CosDocument& document) {
  std::vector<render::CommentSummary> comments;
  for (annot::CommentSummary& read : annot::collect_comment_summaries(document)) {
    render::CommentSummary comment;
    comment.subtype = std::move(read.kind);
    comment.author = std::move(read.author);
    comment.contents = std::move(read.contents);
    if (read.modified) comment.modified = render::display_pdf_date(*read.modified);
    comment.name = std::move(read.name);
    comment.in_reply_to = std::move(read.reply_to);
    comment.state = std::move(read.state);
    comment.quad_points = std::move(read.quads);
    comment.intent = std::move(read.intent);
    comment.color = read.color;
    comment.page_index = read.page;
    comment.rect = read.rect;
    comment.annot_index = read.index;
    comment.locked = read.locked;
    comments.push_back(std::move(comment));
  }
  return comments;
}

// The inspection lists an attachment annotation among the attachments too, which only a new
// inspection reads again.
bool holds_attachment_annotations(const render::DocumentInspection& inspection,
                                  const std::vector<render::CommentSummary>& comments) {
  const auto annotation = [](const render::AttachmentSummary& attachment) {
    return std::holds_alternative<render::AnnotationOrigin>(attachment.origin);
  };
  return std::ranges::any_of(inspection.attachments, annotation) ||
         std::ranges::find(comments, std::string_view("FileAttachment"), &render::CommentSummary::subtype) !=
             comments.end();
}

// After a comment or form-filling change: the written bytes and what such a change can alter,
// without a new inspection. Returns false, changing nothing, where only the full rebuild serves.
std::expected<bool, EngineError> refresh_lightly(DocumentSession& session, EditKind kind, const OpeningStages& stages) {
  // Adding or removing encryption changes how the written bytes read.
  if (writes_encrypted(*session.document) != session.inspection.encrypted) return false;
  std::optional<std::vector<render::CommentSummary>> comments;
  if (kind == EditKind::Comments) {
    comments = inspected_comments(*session.document);
    if (holds_attachment_annotations(session.inspection, *comments)) return false;
  }
  auto bytes = written_bytes(*session.document, session.passwords.owner);
  if (!bytes) return std::unexpected(bytes.error());
  // One read of the form serves both the session's field list and the inspection's values.
  session.fields = read_session_fields(session);
  if (kind == EditKind::FormFill) refresh_field_values(*session.fields, session.inspection.fields);
  if (comments) session.inspection.annotations = std::move(*comments);
  session.inspection.file_size = bytes->size();
  session.render_source = build_render_source(stages, session.document, *bytes);
  recreate_render_service(session);
  session.file_bytes = std::move(*bytes);
  if (!session.features.signatures->empty()) validate_session_signatures(session);
  return true;
}

}  // namespace

std::shared_ptr<const std::vector<forms::FormField>> read_session_fields(const DocumentSession& session) {
  if (!session.document) return std::make_shared<const std::vector<forms::FormField>>();
  std::vector<forms::FormField> fields = forms::collect_fields(*session.document);
  mark_xfa_click_buttons(*session.document, fields);
  return std::make_shared<const std::vector<forms::FormField>>(std::move(fields));
}

void read_document_lists(DocumentSession& session) {
  session.fields = read_session_fields(session);
  session.stamps = session.document ? edit::find_existing_stamps(*session.document) : std::vector<edit::StampKind>{};
  session.added_items = session.document ? edit::read_added_items(*session.document) : std::vector<edit::AddedItem>{};
  session.links = session.document ? annot::list_links(*session.document) : std::vector<annot::LinkInfo>{};
}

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
  // A laid-out form keeps the record of its layout in the document: an edit or undo may bring
  // another one.
  if (xfa_layout) {
    if (auto record = xfa::read_xfa_layout_record(*document)) xfa_layout = std::move(*record);
  }
  read_document_lists(*this);
  if (stages.derive_features) stages.derive_features(*this);
  render_source = build_render_source(stages, document, *bytes);
  restart_render_service(*this);
  file_bytes = std::move(*bytes);
  validate_session_signatures(*this);
  return {};
}

std::expected<void, EngineError> refresh_session_state(DocumentSession& session, EditKind kind,
                                                       const OpeningStages& stages) {
  if (kind == EditKind::Other || !session.document) return session.rebuild_derived_state(stages);
  auto refreshed = refresh_lightly(session, kind, stages);
  if (!refreshed) return std::unexpected(refreshed.error());
  if (!*refreshed) return session.rebuild_derived_state(stages);
  return {};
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
