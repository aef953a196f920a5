#include <vector>

#include "handlers.hpp"

namespace quirelet::automation {

std::span<const HandlerRow> handler_table() {
  static const std::vector<HandlerRow> rows = [] {
    std::vector<HandlerRow> all;
    for (const std::span<const HandlerRow> feature : {
             document_handler_rows(),
             page_handler_rows(),
             extract_handler_rows(),
             insert_handler_rows(),
             split_handler_rows(),
             combine_handler_rows(),
             create_handler_rows(),
         }) {
      all.insert(all.end(), feature.begin(), feature.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace quirelet::automation
