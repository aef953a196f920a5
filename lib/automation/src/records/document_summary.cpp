/*
 * Produces two short JSON views of a session: its general state and its encryption with the
 * permissions in force. Both accept a session without a loaded document; the undo and redo labels
 * are then null and protection reads false.
 */
#include <string>

#include "quirelet/automation/records/document_records.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/engine/encryption_description.hpp"

namespace quirelet::automation {
namespace {

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The back of the stack is the newest entry, so this is the label of the step that would be undone
// or redone next.
Json last_label(const std::vector<engine::HistoryEntry>& stack, bool loaded) {
  if (!loaded || stack.empty()) return nullptr;
  return stack.back().label;
}

}  // namespace

Json summarize_document(const engine::DocumentSession& document) {
  const bool loaded = document.document.has_value();
  Json summary = Json::object();
  summary["dirty"] = document.modified;
  summary["doc"] = document.id;
  summary["editable"] = !document.read_only_reason.has_value();
  summary["encrypted"] = document.inspection.encrypted;
  summary["name"] = document.display_name;
  summary["pages"] = document.inspection.pages.size();
  summary["path"] = document.path ? Json(convert_path_to_text(*document.path)) : Json(nullptr);
  summary["read_only_reason"] = optional_text(document.read_only_reason);
  summary["redo"] = last_label(document.redo, loaded);
  summary["undo"] = last_label(document.undo, loaded);
  return summary;
}

Json summarize_security(const engine::DocumentSession& document) {
  Json security = Json::object();
  const cos::CosDocument* cos = document.document ? &*document.document : nullptr;
  // A pending change takes precedence over the security the file was opened with. If that change
  // leaves no new handler, the document is reported as unprotected.
  const auto& handler = cos == nullptr ? nullptr : (cos->encryption_changed() ? cos->new_security() : cos->security());
  if (handler == nullptr) {
    security["protected"] = false;
    return security;
  }
  const bool pending = cos->encryption_changed();
  // Owner access is not assumed while a change is pending, so the new permission flags are shown
  // as they are set.
  const bool owner = !pending && !handler->opened_as_user;
  // Unsigned, so the masks work on plain bits: a stored -4 becomes 0xFFFFFFFC and passes each test
  // below.
  const auto p = static_cast<std::uint32_t>(handler->dict.p);
  const auto bit = [&](std::uint32_t mask) { return owner || (p & mask) != 0; };
  const bool modify = bit(0x8);
  const bool annotate = bit(0x20);
  security["protected"] = true;
  security["method"] = engine::encryption_method_text(handler->dict);
  security["pending"] = pending;
  // Two bits decide this for a non-owner: 0x4 allows printing and 0x800 raises its quality. So 0x4
  // alone gives low, 0x804 gives high, and 0x800 without 0x4 still gives none.
  security["printing"] = owner ? "high" : ((p & 0x4) == 0 ? "none" : ((p & 0x800) != 0 ? "high" : "low"));
  security["modify"] = modify;
  // The wider right implies the narrower one, here and for fill_forms below. With only 0x20 set,
  // annotate and fill_forms are both true, while modify and assemble are false.
  security["assemble"] = bit(0x400) || modify;
  security["copy"] = bit(0x10);
  security["annotate"] = annotate;
  security["fill_forms"] = bit(0x100) || annotate;
  security["accessibility"] = bit(0x200);
  return security;
}

}  // namespace quirelet::automation
