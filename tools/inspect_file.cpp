// quirelet-inspect: inspects PDF files and prints what was found as JSON, one object per file.
// Used by bench/inspection_bench.sh to time inspection against other tools, and handy by hand.
//
//   quirelet-inspect [--password=PW] FILE...
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/render/inspection.hpp"

namespace {

using nlohmann::json;
using namespace quirelet::render;

// No value means the file could not be opened. A file that opens but holds nothing gives an empty
// vector, which main hands to inspection like other contents.
std::optional<std::vector<std::uint8_t>> read_all(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An absent entry becomes null, so a reader can tell it from one that is present but empty, which
// becomes "".
json optional_text(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Calls itself for the children, so the JSON nests as the outline does. An item "A" without a
// destination that holds "B" with page_index 4 gives A a "children" array but no "page", and B
// "page": 4 but no "children". Readers must test for both keys.
json outline_json(const std::vector<OutlineItem>& items) {
  json out = json::array();
  for (const OutlineItem& item : items) {
    json entry{{"title", item.title}, {"open", item.open}};
    if (item.destination) entry["page"] = item.destination->page_index;
    if (!item.children.empty()) entry["children"] = outline_json(item.children);
    out.push_back(std::move(entry));
  }
  return out;
}

json inspection_json(const DocumentInspection& inspection) {
  json out;
  out["version"] = inspection.pdf_version;
  out["file_size"] = inspection.file_size;
  out["encrypted"] = inspection.encrypted;
  out["tagged"] = inspection.tagged;
  out["has_javascript"] = inspection.has_javascript;
  out["xfa"] = inspection.xfa ? json(*inspection.xfa) : json(nullptr);
  // Each inner pair starts with a string, which is what makes the JSON library build an object
  // here and not an array of arrays.
  out["info"] = {{"title", optional_text(inspection.title)},     {"author", optional_text(inspection.author)},
                 {"subject", optional_text(inspection.subject)}, {"keywords", optional_text(inspection.keywords)},
                 {"creator", optional_text(inspection.creator)}, {"producer", optional_text(inspection.producer)}};
  // Starting from json::array() makes a document without labels print [], where a default json
  // value would print null. The lists below start the same way.
  json labels = json::array();
  for (const PageInfo& page : inspection.pages) labels.push_back(page.label);
  out["pages"] = inspection.pages.size();
  out["labels"] = std::move(labels);
  out["outline"] = outline_json(inspection.outline);
  out["comments"] = inspection.annotations.size();
  out["links"] = inspection.links.size();
  json fields = json::array();
  for (const FieldSummary& field : inspection.fields) fields.push_back(field.name);
  out["fields"] = std::move(fields);
  json fonts = json::array();
  for (const FontSummary& font : inspection.fonts)
    fonts.push_back(
        {{"name", font.name}, {"type", font.subtype}, {"embedded", font.embedded}, {"subset", font.subset}});
  out["fonts"] = std::move(fonts);
  json attachments = json::array();
  for (const AttachmentSummary& attachment : inspection.attachments) attachments.push_back(attachment.name);
  out["attachments"] = std::move(attachments);
  json layers = json::array();
  for (const LayerState& layer : inspection.layers)
    layers.push_back({{"name", layer.name}, {"visible", layer.visible}});
  out["layers"] = std::move(layers);
  out["warnings"] = inspection.warnings;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Filled in as the arguments are walked, so a password applies to the files named after it,
  // until another one replaces it.
  std::optional<std::string> password;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--password=")) {
      // The prefix is 11 characters long, so "--password=abc" leaves "abc".
      password = std::string(arg.substr(11));
      continue;
    }
    auto bytes = read_all(argv[i]);
    json out{{"file", arg}};
    if (!bytes) {
      out["error"] = "cannot read the file";
      // One failure decides the exit status, but the loop goes on and the remaining files still
      // get their line.
      status = 1;
    } else {
      std::optional<std::span<const std::uint8_t>> password_bytes;
      if (password)
        password_bytes = std::span(reinterpret_cast<const std::uint8_t*>(password->data()), password->size());
      const auto inspection = inspect_document(quirelet::base::SharedBytes(std::move(*bytes)), password_bytes);
      if (inspection) {
        // Merges into the object that already holds "file". Keys print in alphabetical order, not
        // in the order they were set, because json keeps its objects in a sorted map.
        out.update(inspection_json(*inspection));
      } else {
        out["error"] = inspection.error().describe();
        status = 1;
      }
    }
    // Invalid UTF-8 cannot come out of inspection, but a file name might carry it.
    std::cout << out.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  }
  return status;
}
