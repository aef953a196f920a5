#include "quirelet/automation/session/tool_session.hpp"

namespace quirelet::automation {

std::expected<render::RenderDocument*, ToolError> ToolSession::render_document(std::uint64_t id) {
  const engine::DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(ToolError::failure("no such document"));
  auto entry = render_cache.find(id);
  // Identity, not content, decides: every change of the document replaces its buffer. Hiding
  // comments leaves the buffer as it is, so the page pictures follow that view setting as well:
  // keyed by the buffer alone, they would go on showing the comments the user hid.
  const bool hide_comments = session->render_options.hide_comments;
  if (entry != render_cache.end() && entry->second.source.same_block(session->render_source) &&
      entry->second.hide_comments == hide_comments) {
    return &entry->second.document;
  }
  render::RenderOpenOptions options;
  if (session->reload_password) options.password = std::make_shared<const std::string>(*session->reload_password);
  options.hide_comments = hide_comments;
  RenderCacheEntry fresh{session->render_source, hide_comments,
                         render::RenderDocument::open(session->render_source, std::move(options))};
  entry = render_cache.insert_or_assign(id, std::move(fresh)).first;
  return &entry->second.document;
}

void ToolSession::forget_document(std::uint64_t id) {
  render_cache.erase(id);
  text_cache.erase(id);
}

}  // namespace quirelet::automation
