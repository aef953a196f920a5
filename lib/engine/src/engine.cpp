// Session lookup, closing, the clock, and the small operations on one session's view state.
#include "quirelet/engine/engine.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

#include "quirelet/cos/writer.hpp"
#include "quirelet/forms/display_appearances.hpp"
#include "quirelet/platform/processor_count.hpp"

namespace quirelet::engine {

DocumentSession* Engine::find(std::uint64_t id) noexcept {
  const auto found = std::ranges::find(sessions, id, &DocumentSession::id);
  return found == sessions.end() ? nullptr : &*found;
}

const DocumentSession* Engine::find(std::uint64_t id) const noexcept {
  const auto found = std::ranges::find(sessions, id, &DocumentSession::id);
  return found == sessions.end() ? nullptr : &*found;
}

bool Engine::close(std::uint64_t id) {
  const auto found = std::ranges::find(sessions, id, &DocumentSession::id);
  if (found == sessions.end()) return false;
  sessions.erase(found);
  return true;
}

std::optional<std::uint64_t> Engine::current_time() const {
  if (clock) return clock();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  if (seconds < 0) return std::nullopt;
  return static_cast<std::uint64_t>(seconds);
}

bool Engine::set_layer_visible(std::uint64_t id, std::size_t layer_index, bool visible) {
  DocumentSession* session = find(id);
  if (session == nullptr || layer_index >= session->inspection.layers.size()) return false;
  render::LayerState& layer = session->inspection.layers[layer_index];
  if (layer.visible == visible) return false;
  layer.visible = visible;
  restart_render_service(*session);
  return true;
}

bool Engine::set_comments_hidden(std::uint64_t id, bool hidden) {
  DocumentSession* session = find(id);
  if (session == nullptr || session->render_options.hide_comments == hidden) return false;
  session->render_options.hide_comments = hidden;
  recreate_render_service(*session);
  ++session->revision;
  return true;
}

std::vector<std::pair<std::uint64_t, std::string>> DocumentSession::top_level_bookmarks(const Engine& engine,
                                                                                        std::uint64_t id) {
  std::vector<std::pair<std::uint64_t, std::string>> kept;
  const DocumentSession* session = engine.find(id);
  if (session == nullptr) return kept;
  for (const render::OutlineItem& item : session->inspection.outline) {
    if (item.destination) kept.emplace_back(item.destination->page_index, item.title);
  }
  // Stable, so items on one page keep their outline order and the first of them stays.
  std::ranges::stable_sort(kept, {}, &std::pair<std::uint64_t, std::string>::first);
  const auto duplicates = std::ranges::unique(kept, {}, &std::pair<std::uint64_t, std::string>::first);
  kept.erase(duplicates.begin(), duplicates.end());
  return kept;
}

std::size_t render_worker_count(std::uint32_t processors) noexcept {
  if (processors == 0) return 3;
  return std::min<std::size_t>(std::max<std::size_t>(processors, 2), 8) - 1;
}

std::size_t render_worker_count() noexcept {
  return render_worker_count(platform::logical_processor_count());
}

void recreate_render_service(DocumentSession& session) {
  auto service = render::create_render_state(session.render_source, static_cast<std::uint32_t>(render_worker_count()),
                                             session.render_options, false);
  // The new service is in place before the old one goes, so a session never lacks one.
  std::swap(session.render, service);
}

void restart_render_service(DocumentSession& session) {
  auto overrides = std::make_shared<render::LayerOverrides>();
  overrides->reserve(session.inspection.layers.size());
  for (const render::LayerState& layer : session.inspection.layers) {
    // The renderer sits below the engine and knows no ObjectId: its record holds the layer's
    // object number and generation as its interpreter settings list them, beside the visibility.
    overrides->push_back({layer.id.number, layer.id.generation, layer.visible});
  }
  session.render_options.layer_overrides = std::move(overrides);
  recreate_render_service(session);
}

base::SharedBytes build_render_source(const OpeningStages& stages, const std::optional<cos::CosDocument>& document,
                                      const base::SharedBytes& file_bytes) {
  if (!document) return file_bytes;
  std::optional<cos::CosDocument> with_appearances;
  if (stages.with_comment_appearances) with_appearances = stages.with_comment_appearances(*document);
  // A form that asks viewers to make its fields' appearances is drawn with them; being part of
  // the render source, they are made once per state of the document, not once per page drawn.
  if (auto fields = forms::with_display_appearances(with_appearances ? *with_appearances : *document))
    with_appearances = std::move(fields);
  if (!with_appearances) return file_bytes;
  // Only the renderer reads these bytes: no modification date goes in.
  auto saved = cos::save(*with_appearances, cos::SaveOptions{.modification_date = {}, .object_streams = true});
  if (!saved) return file_bytes;
  return base::SharedBytes(std::move(*saved));
}

render::RenderDocument open_for_reading(const DocumentSession& session) {
  render::RenderOpenOptions options;
  if (session.reload_password) options.password = std::make_shared<const std::string>(*session.reload_password);
  return render::RenderDocument::open(session.render_source, options);
}

void add_unique_messages(std::vector<std::string>& list, const std::vector<std::string>& messages) {
  constexpr std::size_t kMaxMessages = 50;
  for (const std::string& message : messages) {
    if (list.size() >= kMaxMessages) return;
    if (std::ranges::find(list, message) == list.end()) list.push_back(message);
  }
}

}  // namespace quirelet::engine
