#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {

std::expected<render::RenderDocument*, ToolError> ToolSession::render_document(std::uint64_t id) {
  const engine::DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(ToolError::failure("no such document"));
  auto entry = render_cache.find(id);
  // Identity, not content, decides: every change of the document replaces its buffer.
  if (entry != render_cache.end() && entry->second.source.same_block(session->render_source)) {
    return &entry->second.document;
  }
  RenderCacheEntry fresh{session->render_source, engine::open_for_reading(*session)};
  entry = render_cache.insert_or_assign(id, std::move(fresh)).first;
  return &entry->second.document;
}

void ToolSession::forget_document(std::uint64_t id) {
  render_cache.erase(id);
  text_cache.erase(id);
}

}  // namespace quirelet::automation
