#pragma once
// The JBIG2 streams of the corpus, for the corpus test and the benchmark: every JBIG2Decode
// stream of the PDF files the manifest tags `jbig2` (read with the renderer's own reader,
// globals included), and the raw streams under images/streams/. Header only, so that the
// benchmark can share it without a library of test helpers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/jbig2/segment.hpp"
#include "quirelet/pdf-syntax/document.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::jbig2::corpus {

struct CorpusStream {
  std::string name;  // file, plus the object number for PDF streams
  std::vector<std::uint8_t> data;
  std::optional<std::vector<std::uint8_t>> globals;
};

// A stream that cannot be compared, and why.
struct SkippedStream {
  std::string name;
  std::string reason;
};

struct CorpusStreams {
  std::vector<CorpusStream> streams;
  std::vector<SkippedStream> skipped;
};

namespace detail {

// Reads a whole file in one go (byte-wise stream iterators crawl under the sanitizers).
inline std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return {};
  return bytes;
}

struct ManifestRow {
  std::string path;
  std::vector<std::string> tags;
  std::string notes;
};

inline std::vector<ManifestRow> manifest_rows(const std::filesystem::path& corpus) {
  std::vector<ManifestRow> rows;
  std::ifstream manifest(corpus / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() < 8) continue;
    ManifestRow row{fields[0], {}, fields[7]};
    std::size_t at = 0;
    const std::string& themes = fields[5];
    for (std::size_t comma; (comma = themes.find(',', at)) != std::string::npos; at = comma + 1) {
      row.tags.push_back(themes.substr(at, comma - at));
    }
    row.tags.push_back(themes.substr(at));
    rows.push_back(std::move(row));
  }
  return rows;
}

inline bool has_tag(const ManifestRow& row, std::string_view tag) {
  return std::find(row.tags.begin(), row.tags.end(), tag) != row.tags.end();
}

// Whether the stream's filter is JBIG2Decode alone (a name, or an array of that one name).
// Streams with filters before JBIG2Decode would need the chain's earlier steps.
enum class FilterShape { None, JbigOnly, JbigAfterOthers };

inline FilterShape filter_shape(const pdf_syntax::SyntaxDict& dict) {
  if (const auto name = dict.get_name("Filter"))
    return *name == "JBIG2Decode" ? FilterShape::JbigOnly : FilterShape::None;
  const auto array = dict.get_array("Filter");
  if (!array) return FilterShape::None;
  std::vector<std::string> names;
  auto it = array->iter();
  while (const auto name = it.next_name()) names.emplace_back(name->bytes().begin(), name->bytes().end());
  if (names.empty() || names.back() != "JBIG2Decode") return FilterShape::None;
  return names.size() == 1 ? FilterShape::JbigOnly : FilterShape::JbigAfterOthers;
}

inline void add_pdf_streams(const std::filesystem::path& path, const std::string& name, const std::string& password,
                            CorpusStreams& out) {
  base::SharedBytes file(read_all(path));
  const std::span<const std::uint8_t> pw = base::byte_view(password);
  auto document = pdf_syntax::SyntaxDocument::open(file, pw);
  if (!document) {
    out.skipped.push_back({name, "our reader cannot open the file"});
    return;
  }
  auto entries = document->xref()->map->entries();
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const pdf_syntax::SyntaxContext context = document->context();
  for (const auto& [id, entry] : entries) {
    const auto stream = context.resolve_stream(id);
    if (!stream) continue;
    const FilterShape shape = filter_shape(stream->dict);
    const std::string stream_name = name + " obj " + std::to_string(id.num);
    if (shape == FilterShape::None) continue;
    if (shape == FilterShape::JbigAfterOthers) {
      out.skipped.push_back({stream_name, "filters before JBIG2Decode"});
      continue;
    }
    CorpusStream item{stream_name, std::move(stream->raw_data()).into_vector(), std::nullopt};
    std::optional<pdf_syntax::SyntaxDict> params = stream->dict.get_dict("DecodeParms");
    if (params) {
      if (const auto globals = params->get_stream("JBIG2Globals")) {
        if (auto bytes = globals->decoded_bytes()) item.globals = std::move(*bytes).into_vector();
      }
    }
    out.streams.push_back(std::move(item));
  }
}

// A standalone file with the sequential organisation is the embedded form after its header.
inline std::optional<std::vector<std::uint8_t>> strip_file_header(const std::vector<std::uint8_t>& file) {
  static constexpr std::uint8_t kId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 9 || !std::equal(std::begin(kId), std::end(kId), file.begin())) return std::nullopt;
  const std::uint8_t flags = file[8];
  if ((flags & 1) == 0) return std::nullopt;  // random-access organisation
  const std::size_t start = (flags & 2) != 0 ? 9 : 13;
  if (file.size() < start) return std::nullopt;
  std::vector<std::uint8_t> body(file.begin() + static_cast<std::ptrdiff_t>(start), file.end());
  // A file may hold several pages; an embedded stream holds one and no end of page. Keep the
  // segments before the first end of page, so that every decoder draws the same (first) page.
  // (The pdfbox files number their end-of-page segments 0, which sorting would put first.)
  Jbig2Reader reader(body);
  std::vector<Jbig2Segment> segments;
  if (parse_segment_headers(reader, segments)) {
    std::size_t end = 0;  // where the segment before the current one ends
    for (const Jbig2Segment& segment : segments) {
      if (segment.type == SegmentType::EndOfPage) {
        body.resize(end);
        break;
      }
      end = static_cast<std::size_t>(segment.data.data() + segment.data.size() - body.data());
    }
  }
  return body;
}

}  // namespace detail

inline CorpusStreams collect(const std::filesystem::path& corpus) {
  CorpusStreams out;
  const std::regex password(R"(password that opens it: "([^"]*)\")");
  const std::regex globals_note(R"(global segments in ([^ ;]+))");
  for (const detail::ManifestRow& row : detail::manifest_rows(corpus)) {
    const std::filesystem::path path = corpus / row.path;
    if (detail::has_tag(row, "jbig2") && row.path.ends_with(".pdf")) {
      std::smatch match;
      const std::string pw = std::regex_search(row.notes, match, password) ? match[1].str() : std::string();
      detail::add_pdf_streams(path, row.path, pw, out);
    } else if (detail::has_tag(row, "jbig2-file")) {
      auto body = detail::strip_file_header(detail::read_all(path));
      if (!body) {
        out.skipped.push_back({row.path, "standalone file in random-access organisation"});
        continue;
      }
      out.streams.push_back({row.path, std::move(*body), std::nullopt});
    } else if (detail::has_tag(row, "jbig2-embedded")) {
      std::smatch match;
      CorpusStream item{row.path, detail::read_all(path), std::nullopt};
      if (std::regex_search(row.notes, match, globals_note)) {
        item.globals = detail::read_all(path.parent_path() / match[1].str());
      }
      out.streams.push_back(std::move(item));
    }
  }
  return out;
}

}  // namespace quirelet::jbig2::corpus
