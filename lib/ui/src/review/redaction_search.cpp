#include "review/redaction_search.hpp"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "quirelet/engine/engine.hpp"
#include "quirelet/render/inspection.hpp"
#include "quirelet/render/page_text_queries.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::gui {

std::vector<RedactionTarget> find_redaction_targets(const engine::DocumentSession& session,
                                                    const RedactSearchForm& form) {
  std::vector<RedactionTarget> targets;
  // A blank query finds nothing, so no page needs reading.
  if (!form.redact_use_patterns && form.redact_query.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
    return targets;
  const engine::RedactionQuery query = redaction_query(form);
  // The pages are searched as the window draws them, field values the form asks viewers to draw
  // included, as the text tools read them.
  render::RenderDocument opened = engine::open_for_reading(session);
  const auto& pages = session.inspection.pages;
  for (std::size_t index = 0; index < pages.size(); ++index) {
    render::RenderRequest request;
    request.page = index;
    request.scale = 1.0F;
    request.text = true;
    const render::RenderResult result = opened.run_job(request);
    if (result.error || !result.text || result.text->empty()) continue;
    std::ranges::move(engine::page_redaction_targets(index, *result.text, render::page_geometry(pages[index]), query),
                      std::back_inserter(targets));
  }
  // A free-text comment's words are drawn on the page too: a search that passed over them would
  // leave words the reader sees unmarked.
  if (session.document) {
    std::vector<std::size_t> all(pages.size());
    for (std::size_t index = 0; index < all.size(); ++index) all[index] = index;
    engine::add_annotation_redaction_targets(*session.document, all, query, targets);
  }
  return targets;
}

}  // namespace quirelet::gui
