#pragma once
// The state every automation tool call of one `run` command or one MCP server shares: the
// engine with its open documents, the optional root folder paths are confined to, and the
// per-document render and page-text caches that page-image and page-text tools reuse.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/automation/session/tool_error.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/platform/certificate_store.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::automation {

// A render document opened from one render-source buffer; current while that very buffer is
// still the document's render source and its comments are still shown or hidden as they were.
struct RenderCacheEntry {
  base::SharedBytes source;
  bool hide_comments = false;
  render::RenderDocument document;
};

// Page texts extracted from one render-source buffer, one slot per page; current while that very
// buffer is still the document's render source.
struct TextCacheEntry {
  base::SharedBytes source;
  std::vector<render::SharedPageText> pages;
};

struct ToolSession {
  engine::Engine engine;
  // Canonical; set by the command line from --root.
  std::optional<std::filesystem::path> root;
  // Where the personal certificate store's identities are kept. Left empty, no store is
  // configured and listing it fails as a store that cannot be opened.
  platform::CertificateStoreSettings certificate_store;
  // Where a tool that works through many files tells how far it is, one line per file; the
  // command line writes them to standard error. Unset, nothing is told.
  std::function<void(std::string_view line)> progress;
  std::unordered_map<std::uint64_t, RenderCacheEntry> render_cache;
  std::unordered_map<std::uint64_t, TextCacheEntry> text_cache;

  // The current render document of an open document, opened again only after the document's
  // render source changed; "no such document" for an unknown id.
  [[nodiscard]] std::expected<render::RenderDocument*, ToolError> render_document(std::uint64_t id);
  // Closing a document drops its entries from both caches.
  void forget_document(std::uint64_t id);
};

}  // namespace quirelet::automation
