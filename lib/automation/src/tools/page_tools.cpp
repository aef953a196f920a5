// Page images and page text: page_render, render_preview, text_extract and text_find.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/records/page_texts.hpp"
#include "quirelet/engine/page_image_encoding.hpp"
#include "quirelet/render/page_text_on_page.hpp"
#include "quirelet/render/page_text_queries.hpp"

namespace quirelet::automation {
namespace {

// Caps the matches of one text_find call over the whole document, not for each page.
constexpr std::int64_t kDefaultTextFindLimit = 500;

// Renders one page to a PNG image. The scale is relative to 72 dots per inch, so 1 gives one pixel
// per point. name_the_page affects only the wording of a render error: page_render asks for the
// page number in the message, render_preview passes the renderer's text on unchanged.
ToolResult draw_page(ToolSession& session, std::uint64_t id, std::size_t page_index, float scale, bool name_the_page) {
  const auto opened = session.render_document(id);
  if (!opened) return std::unexpected(opened.error());
  render::RenderRequest request;
  request.page = page_index;
  request.scale = scale;
  const render::RenderResult drawn = (*opened)->run_job(request);
  if (drawn.error) {
    if (!name_the_page) return std::unexpected(ToolError::from_string(*drawn.error));
    return std::unexpected(
        ToolError::failure("page " + std::to_string(page_index + 1) + " could not be rendered: " + *drawn.error));
  }
  // Each pixel element is taken to be four bytes wide, and its bytes are copied in the order they
  // have in memory: 100 by 50 pixels give 5000 elements and 20000 bytes. If the renderer's pixel
  // type changed size, this buffer size would be wrong.
  std::vector<std::uint8_t> rgba(drawn.pixels.size() * 4);
  std::memcpy(rgba.data(), drawn.pixels.data(), rgba.size());
  auto png = engine::encode_page_png(drawn.width, drawn.height, rgba);
  if (!png) return std::unexpected(ToolError::from_png_error(png.error()));
  return ToolOutputs{ToolImage{std::move(*png), drawn.width, drawn.height}};
}

// An optional integer that must fit a signed 64-bit value.
std::expected<std::optional<std::int64_t>, ToolError> optional_integer(const Json& args, std::string_view key) {
  // Only a missing key counts as not given. A JSON null is a present value here and goes through
  // json_int like any other.
  const Json* value = find_arg(args, key);
  if (value == nullptr) return std::nullopt;
  if (const auto number = json_int(*value)) return number;
  return std::unexpected(ToolError::invalid_argument(std::string(key) + " must be an integer"));
}

}  // namespace

ToolResult handle_page_render(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto dpi = get_number_arg(args, "dpi");
  if (!dpi) return std::unexpected(dpi.error());
  const double resolution = dpi->value_or(96.0);
  // Both limits are allowed. The upper one bounds the image size, which grows with the square of
  // the resolution.
  if (resolution < 1 || resolution > 600)
    return std::unexpected(ToolError::invalid_argument("dpi must be between 1 and 600"));
  // Page sizes are in points, 72 to the inch, so dividing by 72 turns the resolution into a scale:
  // 144 dpi gives 2 and the default 96 gives about 1.33.
  return draw_page(session, (*document)->id, *page, static_cast<float>(resolution / 72.0), true);
}

// Draws a page so that its longer side fits within max_side pixels. Unlike page_render it can do
// without a document or page argument: it takes the only open document and page 1.
ToolResult handle_render_preview(ToolSession& session, const Json& args) {
  const auto doc = optional_integer(args, "doc");
  if (!doc) return std::unexpected(doc.error());
  std::uint64_t id = 0;
  if (*doc) {
    const auto document = resolve_document(session.engine.sessions, args);
    if (!document) return std::unexpected(document.error());
    id = (*document)->id;
  } else if (session.engine.sessions.size() == 1) {
    id = session.engine.sessions.front().id;
  } else {
    return std::unexpected(
        ToolError::failure("give doc from doc_list (a single open document is selected automatically)"));
  }
  const auto page = optional_integer(args, "page");
  if (!page) return std::unexpected(page.error());
  const auto max_side = optional_integer(args, "max_side");
  if (!max_side) return std::unexpected(max_side.error());
  const std::int64_t side_limit = max_side->value_or(1024);
  if (side_limit < 1 || side_limit > 4096) {
    return std::unexpected(ToolError::invalid_argument("max_side must be between 1 and 4096"));
  }
  const std::int64_t page_number = page->value_or(1);
  // This has to precede the unsigned comparison below, where a negative number would turn into a
  // huge one, and the subtraction that makes the index.
  if (page_number < 1) return std::unexpected(ToolError::failure("page must be at least 1"));
  const engine::DocumentSession* document = session.engine.find(id);
  if (document == nullptr) return std::unexpected(ToolError::failure("no such document"));
  if (static_cast<std::uint64_t>(page_number) > document->inspection.pages.size()) {
    return std::unexpected(ToolError::failure("page is out of range"));
  }
  const render::PageInfo& info = document->inspection.pages[static_cast<std::size_t>(page_number - 1)];
  // If one side is not a number the other is used, because std::max gives unreliable answers with
  // NaN. If both are NaN the result is NaN too, and the next check refuses it.
  const float side = std::isnan(info.width)    ? info.height
                     : std::isnan(info.height) ? info.width
                                               : std::max(info.width, info.height);
  // A zero, negative or infinite side would make the division below meaningless.
  if (!std::isfinite(side) || side <= 0) return std::unexpected(ToolError::failure("page has invalid dimensions"));
  // Pages are shrunk but never enlarged: with a limit of 1024, a side of 2048 gives 0.5, while a
  // side of 842 would give about 1.22 and is held at 1.
  const float scale = std::min(static_cast<float>(side_limit) / side, 1.0f);
  return draw_page(session, id, static_cast<std::size_t>(page_number - 1), scale, false);
}

// Returns one record per requested page, in the order requested. The extracted texts run parallel
// to the indices, so entry i of one belongs to entry i of the other.
ToolResult handle_text_extract(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  auto listed = resolve_listed_or_all_pages(session.engine.sessions, args);
  if (!listed) return std::unexpected(listed.error());
  std::vector<std::size_t> indices = std::move(*listed);
  const auto texts = extract_page_texts_parallel(session, (*document)->id, indices);
  if (!texts) return std::unexpected(texts.error());
  Json pages = Json::array();
  const std::vector<render::PageInfo>& sizes = (*document)->inspection.pages;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // As `text` prints a page: text parked wholly off it (hidden overlay steps) is not its text.
    const render::PageInfo& size = sizes.at(indices[i]);
    const render::PageText on_page = render::text_on_page(*(*texts)[i], size.width, size.height);
    pages.push_back(Json{{"page", indices[i] + 1}, {"text", page_text_string(on_page)}});
  }
  return ToolOutputs{Json{{"pages", std::move(pages)}}};
}

// Searches page by page from the start, so matches come in page order and a limit keeps the
// earliest ones. The text of every page is extracted first; the limit shortens the search, not the
// extraction.
ToolResult handle_text_find(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto query = require_str_arg(args, "query");
  if (!query) return std::unexpected(query.error());
  const auto limit = get_int_arg(args, "limit");
  if (!limit) return std::unexpected(limit.error());
  // The lower bound is applied before the cast, so a limit of 0 or -5 becomes 1 instead of a huge
  // unsigned number.
  const std::size_t most = static_cast<std::size_t>(std::max<std::int64_t>(limit->value_or(kDefaultTextFindLimit), 1));
  std::vector<std::size_t> indices(page_count(**document));
  // Every page is listed in order, which makes the position in texts equal to the page index. The
  // page number reported below depends on that.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  const auto texts = extract_page_texts_parallel(session, (*document)->id, indices);
  if (!texts) return std::unexpected(texts.error());
  Json matches = Json::array();
  for (std::size_t page = 0; page < texts->size() && matches.size() < most; ++page) {
    const render::PageText& text = *(*texts)[page];
    for (const render::TextMatch& match : text.find(*query, false, false)) {
      // The loop over pages tests the limit only between pages, so this test is needed to stop in
      // the middle of a page that has many matches.
      if (matches.size() >= most) break;
      Json rects = Json::array();
      // A match can cover several rectangles, so each one is kept as its own group of four
      // numbers.
      for (const render::TextRect& rect : text.selection_rects(match.start, match.end)) {
        rects.push_back(
            Json::array({json_number(rect[0]), json_number(rect[1]), json_number(rect[2]), json_number(rect[3])}));
      }
      matches.push_back(Json{{"page", page + 1},
                             {"rects", std::move(rects)},
                             {"text", render::selected_text(text, match.start, match.end)}});
    }
  }
  // Read before the list is moved into the result. Once the limit is reached this equals the
  // limit, so it does not tell how many matches the document holds in total.
  const std::size_t count = matches.size();
  return ToolOutputs{Json{{"count", count}, {"matches", std::move(matches)}, {"query", *query}}};
}

// Handlers are found through this table, and its storage is static because the caller receives
// only a view of it.
std::span<const HandlerRow> page_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"page_render", handle_page_render},
      {"render_preview", handle_render_preview},
      {"text_extract", handle_text_extract},
      {"text_find", handle_text_find},
  };
  return kRows;
}

}  // namespace quirelet::automation
