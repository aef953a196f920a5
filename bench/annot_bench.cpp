// Comment creation at scale: 1,000 highlights added to a 500-page document and the document
// saved, as a reviewer marking up a long report would. bench/annot_bench.sh times the same edit
// done through qpdf's JSON round trip (--json-output, then --update-from-json) as the peer.
#include <benchmark/benchmark.h>

#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/summaries.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/writer.hpp"

namespace {

using namespace quirelet;

constexpr int kPages = 500;
constexpr int kHighlights = 1000;

// A saved document of blank pages, read back as an editor would have it.
cos::CosDocument long_document() {
  cos::CosDocument doc = cos::CosDocument::create();
  cos::CosArray kids;
  for (int i = 0; i < kPages; ++i) {
    cos::CosDictionary page;
    page.set("Type", cos::CosObject::new_name("Page"));
    page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
    page.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(612),
                                                      cos::CosObject(792)}));
    kids.emplace_back(cos::ObjectId{doc.add_object(std::move(page)), 0});
  }
  cos::CosDictionary pages;
  pages.set("Type", cos::CosObject::new_name("Pages"));
  pages.set("Kids", cos::CosObject(std::move(kids)));
  pages.set("Count", cos::CosObject(kPages));
  doc.replace_object(1, cos::CosObject(std::move(pages)));
  auto bytes = cos::save(doc, cos::SaveOptions{});
  return *cos::load_document(base::SharedBytes(std::move(*bytes)), std::nullopt, cos::kMaxDocumentDecodeLimit);
}

void AddHighlightsAndSave(benchmark::State& state) {
  const cos::CosDocument original = long_document();
  const annot::CommentContext context{"bench", "D:20251218000000Z"};
  for (auto _ : state) {
    cos::CosDocument doc = original.clone();
    for (int i = 0; i < kHighlights; ++i) {
      annot::NewComment comment;
      comment.color = {1, 0.9, 0};
      const double y = 100 + (i % 20) * 30;
      comment.kind = annot::TextMarkup{0, {{72, y + 12, 400, y + 12, 72, y, 400, y}}};
      comment.page = static_cast<std::size_t>(i % kPages);
      if (!annot::create_comment(doc, comment, context)) state.SkipWithError("a highlight was refused");
    }
    auto saved = cos::save(doc, cos::SaveOptions{});
    benchmark::DoNotOptimize(saved);
  }
  state.SetItemsProcessed(state.iterations() * kHighlights);
}
BENCHMARK(AddHighlightsAndSave)->Unit(benchmark::kMillisecond);

// The comment list the engine rebuilds after every edit, over the marked-up document.
void ListThousandComments(benchmark::State& state) {
  cos::CosDocument doc = long_document();
  const annot::CommentContext context{"bench", "D:20251218000000Z"};
  for (int i = 0; i < kHighlights; ++i) {
    annot::NewComment comment;
    comment.color = {1, 0.9, 0};
    comment.kind = annot::TextMarkup{0, {{72, 112, 400, 112, 72, 100, 400, 100}}};
    comment.page = static_cast<std::size_t>(i % kPages);
    (void)annot::create_comment(doc, comment, context);
  }
  for (auto _ : state) benchmark::DoNotOptimize(annot::collect_comment_summaries(doc));
}
BENCHMARK(ListThousandComments)->Unit(benchmark::kMillisecond);

}  // namespace
