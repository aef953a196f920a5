#include "handlers.hpp"

namespace quirelet::automation {

std::span<const HandlerRow> handler_table() {
  static constexpr HandlerRow kRows[] = {
      {"doc_open", handle_doc_open},   {"doc_list", handle_doc_list},       {"doc_info", handle_doc_info},
      {"doc_close", handle_doc_close}, {"page_render", handle_page_render}, {"text_extract", handle_text_extract},
      {"text_find", handle_text_find}, {"doc_inspect", handle_doc_inspect}, {"render_preview", handle_render_preview},
  };
  return kRows;
}

}  // namespace quirelet::automation
