// Random lines of text, some drawn invisibly, off the page or in switched-off layers, on one
// page; the report must leave the document alone, and after removing hidden text and hidden
// layers no glyph may be shown that a reader could not see. The glyphs left are found by a small
// interpreter of its own that knows only the operators the input is built from, so it does not
// share the rewriter's mistakes. Inputs whose first byte has its top bit set are taken as raw
// page content instead and only have to come through without a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/redact/hidden_info.hpp"

namespace {

using namespace quirelet;

// Builds a one-page document with two layers, runs the hidden-information report, then the
// removal, and checks what the page still shows. The first byte holds flags: bit 7 asks for raw
// content, bits 0 and 1 switch off the groups G0 and G1. The rest is the raw content or the chunks
// for build_content. check_nothing_hidden_shown replays the remaining operators with the same two
// group flags, so group names, font size and page size have to agree between generator, document
// and checker.
constexpr std::size_t kMaxInput = 4096;
constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;

cos::CosObject name(std::string_view text) {
  return cos::CosObject::new_name(text);
}

cos::CosDictionary test_font() {
  cos::CosDictionary font;
  font.set("Type", name("Font"));
  font.set("Subtype", name("Type1"));
  font.set("BaseFont", name("Helvetica"));
  font.set("FirstChar", cos::CosObject(32));
  font.set("Widths", cos::CosObject(cos::CosArray(95, cos::CosObject(500))));
  return font;
}

// Chunks of four bytes (kind, x, y, extra), each one line of text drawn in one of several ways.
std::string build_content(std::span<const std::uint8_t> chunks) {
  std::string content;
  for (std::size_t i = 0; i + 4 <= chunks.size() && i < 4 * 12; i += 4) {
    const int extra = chunks[i + 3];
    // The string closes the text object that place opens, so the two are used as a pair. An extra
    // byte of 10 gives five times the letter k.
    const std::string text = "(" + std::string(1 + extra % 6, static_cast<char>('a' + extra % 26)) + ") Tj ET\n";
    // The factors reach past the page on purpose of the test: x goes up to 765 on a width of 612
    // and y up to 1020 on a height of 792.
    const std::string place =
        "BT /F1 10 Tf " + std::to_string(chunks[i + 1] * 3) + " " + std::to_string(chunks[i + 2] * 4) + " Td ";
    const std::string group = "/G" + std::to_string(extra % 2);
    switch (chunks[i] % 7) {
      case 0: content += place + text; break;
      // The render mode outlives its own text object, so it also governs later lines until another
      // Tr. Extra bytes 3 and 7 make those lines invisible.
      case 1: content += "BT " + std::to_string(extra % 8) + " Tr ET " + place + text; break;
      case 2: content += "/OC " + group + " BDC " + place + text + "EMC\n"; break;
      // The text sits in both groups and counts as hidden as soon as either is switched off.
      case 3: content += "/OC /G0 BDC /OC /G1 BDC " + place + text + "EMC EMC\n"; break;
      case 4: content += "/Span BMC " + place + text + "EMC\n"; break;
      // The other kinds close the sections they open, so this EMC has no partner and the rewriter
      // has to cope with it.
      case 5: content += "EMC\n"; break;
      // The doubling also moves the text: an x byte of 102 gives 306, which lands on 612, just off
      // the page.
      default: content += "q 2 0 0 2 0 0 cm " + place + text + "Q\n"; break;
    }
  }
  return content;
}

// Fails when the content shows a glyph in an invisible render mode, inside a section of a hidden
// group, or wholly off the page.
void check_nothing_hidden_shown(std::span<const std::uint8_t> bytes, const std::vector<bool>& hidden_group) {
  // What q saves and Q restores. Open marked-content sections are kept apart from it, since they
  // are not part of the graphics state.
  struct State {
    double scale = 1;
    std::int64_t render_mode = 0;
  };
  State state;
  std::vector<State> saved;
  // One entry for each open section, true when its group is hidden; a glyph is hidden if any entry
  // is true, however deep.
  std::vector<bool> sections;
  double tx = 0;
  double ty = 0;
  // Fixed because build_content selects size 10 for each line; Tf is not read here.
  const double size = 10;
  const auto show = [&](const cos::CosString& string) {
    for (std::size_t k = 0; k < string.bytes.size(); ++k) {
      const double s = state.scale;
      const double x0 = tx * s;
      const double x1 = (tx + 0.5 * size) * s;
      const double y0 = (ty - 0.25 * size) * s;
      const double y1 = (ty + 0.9 * size) * s;
      // A glyph partly on the page may stay. One that only touches the edge, such as x0 = 612,
      // counts as off the page.
      const bool on_page = x0 < kPageWidth && x1 > 0 && y0 < kPageHeight && y1 > 0;
      const bool in_hidden_section = std::ranges::find(sections, true) != sections.end();
      // Mode 3 paints nothing and mode 7 only adds to the clipping path, so neither shows the
      // glyph to a reader.
      if (!on_page || state.render_mode == 3 || state.render_mode == 7 || in_hidden_section) __builtin_trap();
      tx += 0.5 * size;
    }
  };
  for (const content::ContentOperation& op : content::parse_content(bytes)) {
    const auto number = [&](std::size_t i) { return op.operands.at(i).as_number().value_or(0); };
    if (op.op == "q") saved.push_back(state);
    if (op.op == "Q" && !saved.empty()) {
      state = saved.back();
      saved.pop_back();
    }
    if (op.op == "cm" && op.operands.size() == 6) state.scale *= number(0);
    if (op.op == "BT") tx = ty = 0;
    if (op.op == "Tr" && op.operands.size() == 1) state.render_mode = static_cast<std::int64_t>(number(0));
    if (op.op == "Td" && op.operands.size() == 2) {
      tx += number(0);
      ty += number(1);
    }
    // Pushed although it hides nothing, so that its EMC does not close an enclosing hidden
    // section.
    if (op.op == "BMC") sections.push_back(false);
    if (op.op == "BDC") {
      const auto group = op.operands.size() == 2 ? op.operands[1].name() : std::nullopt;
      // The digit in the name is the index: /G1 looks up hidden_group[1]. Other BDC operands push
      // false and still keep the nesting in step.
      sections.push_back(group && group->size() == 2 && hidden_group.at(static_cast<std::size_t>((*group)[1] - '0')));
    }
    if (op.op == "EMC" && !sections.empty()) sections.pop_back();
    if (op.op == "Tj" && op.operands.size() == 1 && op.operands[0].as_string()) show(*op.operands[0].as_string());
    if (op.op == "TJ" && op.operands.size() == 1 && op.operands[0].as_array()) {
      for (const cos::CosObject& item : *op.operands[0].as_array()) {
        if (const cos::CosString* s = item.as_string()) {
          show(*s);
        } else if (const auto n = item.as_number()) {
          tx -= *n / 1000.0 * size;
        }
      }
    }
  }
}

cos::CosArray rect(double x0, double y0, double x1, double y1) {
  return {cos::CosObject(x0), cos::CosObject(y0), cos::CosObject(x1), cos::CosObject(y1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  const bool raw = (data[0] & 0x80) != 0;
  const std::vector<bool> hidden_group = {(data[0] & 1) != 0, (data[0] & 2) != 0};
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  const std::string text = raw ? std::string(rest.begin(), rest.end()) : build_content(rest);

  cos::CosDocument document = cos::CosDocument::create();
  const std::uint32_t font = document.add_object(test_font());
  std::uint32_t groups[2];
  cos::CosArray off;
  cos::CosDictionary properties;
  for (std::size_t k = 0; k < 2; ++k) {
    cos::CosDictionary group;
    group.set("Type", name("OCG"));
    group.set("Name", cos::CosObject::new_string("layer"));
    groups[k] = document.add_object(std::move(group));
    if (hidden_group[k]) off.push_back(cos::CosObject(cos::ObjectId{groups[k], 0}));
    // These are the names the BDC operators use, so G0 and G1 must follow the order of
    // hidden_group.
    properties.set("G" + std::to_string(k), cos::CosObject(cos::ObjectId{groups[k], 0}));
  }
  const std::uint32_t stream_number = document.add_object(
      cos::CosObject(cos::CosStream::make({}, std::vector<std::uint8_t>(text.begin(), text.end()))));
  cos::CosDictionary fonts;
  fonts.set("F1", cos::CosObject(cos::ObjectId{font, 0}));
  cos::CosDictionary resources;
  resources.set("Font", cos::CosObject(std::move(fonts)));
  resources.set("Properties", cos::CosObject(std::move(properties)));
  cos::CosDictionary page;
  page.set("Type", name("Page"));
  page.set("Parent", cos::CosObject(cos::ObjectId{1, 0}));
  page.set("MediaBox", cos::CosObject(rect(0, 0, kPageWidth, kPageHeight)));
  page.set("Resources", cos::CosObject(std::move(resources)));
  page.set("Contents", cos::CosObject(cos::ObjectId{stream_number, 0}));
  const std::uint32_t page_number = document.add_object(std::move(page));
  cos::CosDictionary pages;
  pages.set("Type", name("Pages"));
  pages.set("Kids", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{page_number, 0})}));
  pages.set("Count", cos::CosObject(1));
  document.replace_object(1, cos::CosObject(std::move(pages)));
  // Object 2 is the catalog of a newly created document. It is copied, given the layer settings
  // and put back, which keeps its other entries.
  cos::CosObject catalog = *document.get_object(2);
  cos::CosDictionary config;
  config.set("OFF", cos::CosObject(std::move(off)));
  cos::CosDictionary oc;
  oc.set("OCGs", cos::CosObject(cos::CosArray{cos::CosObject(cos::ObjectId{groups[0], 0}),
                                              cos::CosObject(cos::ObjectId{groups[1], 0})}));
  oc.set("D", cos::CosObject(std::move(config)));
  catalog.as_dictionary()->set("OCProperties", cos::CosObject(std::move(oc)));
  document.replace_object(2, std::move(catalog));

  // Taken after the document is complete, so that a difference after the report can only come from
  // the report itself.
  const std::size_t changes = document.changes().size();
  const std::uint32_t next = document.next_number();
  static_cast<void>(redact::report_hidden_information(document));
  if (document.changes().size() != changes || document.next_number() != next) __builtin_trap();

  const redact::HiddenInfoCategory request[] = {redact::HiddenInfoCategory::HiddenText,
                                                redact::HiddenInfoCategory::HiddenLayers};
  const auto stripped = redact::strip_hidden_information(document, request);
  // Raw content ends here because the checker understands only the generated operators; a name
  // such as /G9 would make its at() throw.
  if (raw) return 0;
  // NoMarks is the one error accepted. The content is checked even then, so the refusal still
  // fails the test if something hidden is shown.
  if (!stripped && stripped.error().kind != redact::RedactError::Kind::NoMarks) __builtin_trap();
  if (stripped && !document.content_sanitized()) __builtin_trap();

  const auto entries = pagetree::flatten_page_tree(document);
  const auto contents = redact::read_page_contents(document, entries.at(0).dict, 0);
  if (!contents) __builtin_trap();
  std::vector<std::uint8_t> joined;
  for (const auto& part : contents->parts) {
    joined.insert(joined.end(), part.begin(), part.end());
    joined.push_back('\n');
  }
  // The configuration lost the hidden groups, so what was hidden is judged by the input's flags.
  check_nothing_hidden_shown(joined, hidden_group);
  return 0;
}
