// Free-text annotations' text: their Contents, and the strings their normal appearance shows,
// which a viewer draws and other readers extract even where the Contents says something else
// or nothing. Appearance strings are read as text strings: the standard fonts such appearances
// use agree with that on the letters and digits a search is for.
#include "quirelet/redact/annotation_text.hpp"

#include <span>

#include "quirelet/content/content.hpp"

namespace quirelet::redact {
namespace {

constexpr std::uint64_t kAppearanceLimit = 16ULL << 20;
constexpr double kWordSpaceShift = 200;  // thousandths of an em

void append_line(std::string& text, std::string line) {
  if (line.empty()) return;
  if (!text.empty()) text += '\n';
  text += line;
}

void append_shown_strings(const cos::CosDocument& document, const cos::CosObject& operand, std::string& line) {
  const cos::ObjectRef held = document.resolve(operand);
  if (held == nullptr) return;
  if (const cos::CosString* string = held->as_string()) {
    line += cos::decode_text_string(*string);
  } else if (const cos::CosArray* array = held->as_array()) {
    for (const cos::CosObject& item : *array) {
      if (const cos::CosString* part = item.as_string()) {
        line += cos::decode_text_string(*part);
        continue;
      }
      // A move of more than a fifth of an em to the right is a word space set by hand.
      const std::int64_t* whole = item.as_integer();
      const double* real = item.as_real();
      const double shift = whole != nullptr ? static_cast<double>(*whole) : real != nullptr ? *real : 0;
      if (shift < -kWordSpaceShift && !line.empty() && line.back() != ' ') line += ' ';
    }
  }
}

// One line per text object, as a viewer lays the appearance out.
std::string appearance_text(const cos::CosDocument& document, const cos::CosDictionary& annot) {
  const cos::CosObject* ap = annot.get("AP");
  const cos::ObjectRef appearances = ap != nullptr ? document.resolve(*ap) : nullptr;
  if (appearances == nullptr || appearances->as_dictionary() == nullptr) return {};
  const cos::CosObject* normal = appearances->as_dictionary()->get("N");
  const cos::ObjectRef stream = normal != nullptr ? document.resolve(*normal) : nullptr;
  if (stream == nullptr || stream->as_stream() == nullptr) return {};
  const auto data = stream->as_stream()->decode(kAppearanceLimit);
  if (!data) return {};
  std::string text;
  std::string line;
  for (const content::ContentOperation& operation : content::parse_content(*data)) {
    const std::string& op = operation.op;
    if (op == "Tj" || op == "'" || op == "\"" || op == "TJ") {
      if (!operation.operands.empty()) append_shown_strings(document, operation.operands.back(), line);
    } else if (op == "ET" || op == "T*" || op == "Td" || op == "TD" || op == "Tm") {
      append_line(text, std::move(line));
      line.clear();
    }
  }
  append_line(text, std::move(line));
  return text;
}

std::optional<AnnotationText> read_free_text(const cos::CosDocument& document, const cos::CosObject& item,
                                             std::uint64_t page_index) {
  const cos::ObjectId* ref = item.as_reference();
  if (ref == nullptr) return std::nullopt;
  const auto loaded = document.load_object(ref->number);
  if (!loaded || *loaded == nullptr) return std::nullopt;
  const cos::CosDictionary* annot = (*loaded)->dictionary_of();
  if (annot == nullptr || annot->get_name("Subtype") != "FreeText") return std::nullopt;
  const auto rect = rect_from_value(document, annot->get("Rect"));
  if (!rect) return std::nullopt;
  AnnotationText found{page_index, *ref, *rect, {}};
  if (const cos::CosObject* contents = annot->get("Contents")) {
    const cos::ObjectRef held = document.resolve(*contents);
    if (held != nullptr && held->as_string() != nullptr)
      append_line(found.text, cos::decode_text_string(*held->as_string()));
  }
  append_line(found.text, appearance_text(document, *annot));
  if (found.text.empty()) return std::nullopt;
  return found;
}

}  // namespace

std::vector<AnnotationText> read_free_text_annotations(const cos::CosDocument& document) {
  std::vector<AnnotationText> found;
  for_each_page_annotation(document, [&](std::size_t index, const cos::CosObject& item) {
    if (auto text = read_free_text(document, item, index)) found.push_back(std::move(*text));
  });
  return found;
}

}  // namespace quirelet::redact
