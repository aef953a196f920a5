#include <vector>

#include "handlers.hpp"

namespace quirelet::automation {

std::span<const HandlerRow> handler_table() {
  static const std::vector<HandlerRow> rows = [] {
    std::vector<HandlerRow> all;
    for (const std::span<const HandlerRow> feature : {
             document_handler_rows(),
             page_handler_rows(),
             digital_id_handler_rows(),
         }) {
      all.insert(all.end(), feature.begin(), feature.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace quirelet::automation
