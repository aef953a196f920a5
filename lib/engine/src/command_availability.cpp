// Which commands apply to the active document, and the titles of Undo and Redo. Menus ask this
// every frame, so each question reads only what its class needs.
#include <algorithm>

#include "permission_bits.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {
namespace {

using namespace permission_bits;

// The permissions of the handler the document was loaded with: a protection change made since
// applies to the saved file, not to what this user may do now.
struct Permissions {
  // While this is false the bits are not looked at, so a default-constructed value permits
  // everything.
  bool restricted = false;
  std::uint32_t bits = 0;

  // One shared bit is enough here, while allow_all() wants the full mask. With bits 0x8 and mask
  // 0x408, this one says yes and allow_all() says no.
  [[nodiscard]] bool allow_any(std::uint32_t mask) const noexcept { return !restricted || (bits & mask) != 0; }
  [[nodiscard]] bool allow_all(std::uint32_t mask) const noexcept { return !restricted || (bits & mask) == mask; }
};

// No encryption, or an opening that was not at user level, gives the unrestricted default;
// otherwise the signed /P value is taken as a bit pattern.
Permissions permissions_of(const cos::CosDocument& document) {
  if (!document.security() || !document.security()->opened_as_user) return {};
  return {true, static_cast<std::uint32_t>(document.security()->dict.p)};
}

// Unlike the permissions, this follows a pending change: once protection was changed the new
// handler decides, and none there means the document will be saved unencrypted.
bool encrypted(const cos::CosDocument& document) {
  return document.encryption_changed() ? document.new_security() != nullptr : document.security() != nullptr;
}

bool has_redaction_mark(const DocumentSession& session) {
  return std::ranges::any_of(session.inspection.annotations,
                             [](const render::CommentSummary& comment) { return comment.subtype == "Redact"; });
}

// Expects `session.document` to be set; command_available() checks that first. Commands that work
// on something present need both the permission and the thing itself.
bool loaded_class_available(const DocumentSession& session, CommandEnablement enablement) {
  const cos::CosDocument& document = *session.document;
  const Permissions permissions = permissions_of(document);
  const bool may_modify = permissions.allow_any(kModify);
  const bool has_fields = !session.inspection.fields.empty();
  switch (enablement) {
    case CommandEnablement::PageEditing: return permissions.allow_any(kAssemble | kModify);
    case CommandEnablement::ContentEditing: return may_modify;
    case CommandEnablement::Commenting: return permissions.allow_any(kAnnotate);
    // Filling is allowed by either the annotation or the form-filling bit, but not by the modify
    // bit alone.
    case CommandEnablement::FormFilling: return permissions.allow_any(kAnnotate | kFillForms) && has_fields;
    case CommandEnablement::CommentsPresent: return may_modify && !session.inspection.annotations.empty();
    case CommandEnablement::FieldsPresent: return may_modify && has_fields;
    case CommandEnablement::RedactionMarksPresent: return may_modify && has_redaction_mark(session);
    case CommandEnablement::HeaderFooterPresent:
    case CommandEnablement::WatermarkPresent:
    case CommandEnablement::BackgroundPresent: {
      if (!may_modify) return false;
      // The dereference holds because required_page_mark() has a value for exactly the three cases
      // that lead here; a mark kind added to these labels must be added there too.
      return std::ranges::find(session.stamps, *required_page_mark(enablement)) != session.stamps.end();
    }
    // Every bit of the mask is needed, so a user-level opening that lacks a single one cannot
    // change the protection.
    case CommandEnablement::SecurityChangeable: return permissions.allow_all(kEverything);
    case CommandEnablement::SecurityRemovable: return permissions.allow_all(kEverything) && encrypted(document);
    case CommandEnablement::CanUndo: return !session.undo.empty();
    case CommandEnablement::CanRedo: return !session.redo.empty();
    case CommandEnablement::Always:
    case CommandEnablement::Document:
    case CommandEnablement::TwoPageView: return true;
  }
  return false;
}

}  // namespace

// None means the command does not depend on a page mark.
std::optional<edit::StampKind> required_page_mark(CommandEnablement kind) {
  switch (kind) {
    case CommandEnablement::HeaderFooterPresent: return edit::StampKind::HeaderFooter;
    case CommandEnablement::WatermarkPresent: return edit::StampKind::Watermark;
    case CommandEnablement::BackgroundPresent: return edit::StampKind::Background;
    default: return std::nullopt;
  }
}

// The questions go from cheap to costly: commands that are always available need no session, the
// next group needs only an open one, and the rest need its object-layer document.
bool Engine::command_available(const CommandSpec& command, std::optional<std::uint64_t> active) const {
  const CommandEnablement kind = command.enablement;
  if (kind == CommandEnablement::Always) return true;
  const DocumentSession* session = active ? find(*active) : nullptr;
  if (session == nullptr) return false;
  // The cover-page rule of the two-page layout is the window's; the engine needs only a document.
  if (kind == CommandEnablement::Document || kind == CommandEnablement::TwoPageView) return true;
  // Without a loaded document the permissions cannot be known, so everything left is unavailable,
  // undo and redo included.
  if (!session->document) return false;
  return loaded_class_available(*session, command.enablement);
}

// The back of each stack is the step that would be undone or redone next. With an empty stack, or
// without a loaded document, the command's fixed label is used.
std::string Engine::command_title(const CommandSpec& command, std::optional<std::uint64_t> active) const {
  const DocumentSession* session = active ? find(*active) : nullptr;
  if (session != nullptr && session->document) {
    if (command.id == "edit.undo" && !session->undo.empty()) return "Undo " + session->undo.back().label;
    if (command.id == "edit.redo" && !session->redo.empty()) return "Redo " + session->redo.back().label;
  }
  return std::string(command.label);
}

}  // namespace quirelet::engine
