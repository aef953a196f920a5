/*
 * Joins the rows of the separate features into one table that maps a tool's name to its handler.
 * The first call to handler_table() builds the table, and later calls return a view of the same
 * rows. A feature's tools appear in it only if its row function is in the list below.
 */
#include <vector>

#include "handlers.hpp"

namespace quirelet::automation {

std::span<const HandlerRow> handler_table() {
  // A local static is initialized once, even when threads race to the first call. The vector is
  // const and never grows afterwards, so spans handed out stay valid.
  static const std::vector<HandlerRow> rows = [] {
    std::vector<HandlerRow> all;
    // The table keeps the order of this list. Nothing here checks for repeated names, so two rows
    // with the same name would both be kept.
    for (const std::span<const HandlerRow> feature : {
             document_handler_rows(),
             page_handler_rows(),
             comment_handler_rows(),
             comment_review_handler_rows(),
             comment_summary_handler_rows(),
             stamp_handler_rows(),
             save_handler_rows(),
             history_handler_rows(),
             organize_handler_rows(),
             bookmark_handler_rows(),
             box_handler_rows(),
             protection_handler_rows(),
             view_handler_rows(),
             revision_handler_rows(),
             extract_handler_rows(),
             insert_handler_rows(),
             split_handler_rows(),
             combine_handler_rows(),
             create_handler_rows(),
             form_handler_rows(),
             field_action_handler_rows(),
             digital_id_handler_rows(),
             redact_handler_rows(),
             hidden_info_handler_rows(),
             form_data_handler_rows(),
             signature_handler_rows(),
             page_stamp_handler_rows(),
             optimize_handler_rows(),
             link_handler_rows(),
             command_handler_rows(),
             export_handler_rows(),
             js_handler_rows(),
             a11y_handler_rows(),
             text_handler_rows(),
             image_handler_rows(),
             pdfa_handler_rows(),
             print_handler_rows(),
             compare_handler_rows(),
             ocr_handler_rows(),
             action_handler_rows(),
             measure_handler_rows(),
             image_save_handler_rows(),
             added_item_handler_rows(),
             fill_sign_handler_rows(),
         }) {
      all.insert(all.end(), feature.begin(), feature.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace quirelet::automation
