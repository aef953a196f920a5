#pragma once
// Running content through the interpreter onto a recording device, either bare (no document)
// or as the first page of a small PDF written by the test.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/testing/testing.hpp"
#include "recording_device.hpp"

namespace quirelet::pdf_interpret::testing {

inline constexpr Rect kPageBox{0, 0, 100, 100};

inline InterpreterContext bare_context(const Matrix& ctm = kIdentityMatrix, const Rect& clip = kPageBox) {
  return InterpreterContext(ctm, clip, InterpreterCache::create(), nullptr, InterpreterSettings::make_default());
}

// Runs the operators of `content` on the context's states themselves, without the copy and
// restore around a stream, so their effect stays visible.
inline void run_in_place(InterpreterContext& context, RecordingDevice& device, std::string_view content) {
  const pdf_syntax::SyntaxResources none;
  pdf_syntax::ContentOpIter ops(quirelet::testing::bytes(content));
  detail::OperatorDispatch<RecordingDevice> dispatch{context, device, none};
  while (const auto op = ops.next_op()) std::visit(dispatch, *op);
}

// Content run without resources or document.
struct BareRun {
  InterpreterContext context = bare_context();
  RecordingDevice device;

  explicit BareRun(std::string_view content, bool record_state = false) {
    device.record_state = record_state;
    interpret_content(quirelet::testing::bytes(content), pdf_syntax::SyntaxResources(), context, device);
  }
};

// A one-page document: `resources` is the page's /Resources dictionary text, `content` its
// content stream, `extra` further objects numbered from 4 on (1 catalog, 2 pages, 3 page).
struct PageRun {
  std::optional<pdf_syntax::SyntaxDocument> document;
  std::optional<InterpreterContext> context;
  RecordingDevice device;

  PageRun(std::string_view resources, std::string_view content, const std::vector<std::string>& extra = {},
          InterpreterSettings settings = InterpreterSettings::make_default(), std::string_view catalog_extra = "") {
    quirelet::testing::PdfBuilder builder;
    builder.add("<< /Type /Catalog /Pages 2 0 R " + std::string(catalog_extra) + " >>");
    builder.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    const int contents = 4 + static_cast<int>(extra.size());
    builder.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources " + std::string(resources) +
                " /Contents " + std::to_string(contents) + " 0 R >>");
    for (const std::string& body : extra) {
      if (body.starts_with("stream:")) {
        const auto split = body.find('|');
        builder.add_stream(body.substr(7, split - 7), body.substr(split + 1));
      } else {
        builder.add(body);
      }
    }
    builder.add_stream("", content);
    const std::string file = builder.build("/Root 1 0 R");
    auto opened = pdf_syntax::SyntaxDocument::open(base::SharedBytes(quirelet::testing::byte_vector(file)), {});
    if (!opened) return;
    document.emplace(std::move(*opened));
    context.emplace(kIdentityMatrix, kPageBox, InterpreterCache::create(), document->xref(), std::move(settings));
    const auto& page = document->pages().front();
    if (const auto bytes = page.content()) interpret_content(*bytes, page.resources(), *context, device);
  }
};

}  // namespace quirelet::pdf_interpret::testing
