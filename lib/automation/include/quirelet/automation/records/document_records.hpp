#pragma once
// The JSON records that describe one open document: the summary that opening and every edit
// answer with, the security summary, and the full report of doc_info and doc_inspect.
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/automation/json.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text.hpp"
#include "quirelet/xfa/layout_driver.hpp"

namespace quirelet::automation {

[[nodiscard]] Json summarize_document(const engine::DocumentSession& document);
// `protected` false alone for a document without encryption in force (or without an editable
// document); otherwise the method, pending state and permissions.
[[nodiscard]] Json summarize_security(const engine::DocumentSession& document);
[[nodiscard]] Json build_document_report(const engine::DocumentSession& document);
// {"fields", "pages", "warnings"} of what laying out a dynamic XFA form produced; null without
// such a layout.
[[nodiscard]] Json xfa_layout_json(const std::optional<xfa::XfaLayoutRecord>& layout);
// One level of the bookmark tree with each bookmark's 1-based path below `parent_path`.
[[nodiscard]] Json bookmark_tree_json(std::span<const render::OutlineItem> items,
                                      const std::vector<std::int64_t>& parent_path);

}  // namespace quirelet::automation
