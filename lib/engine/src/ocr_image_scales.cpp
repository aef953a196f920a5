// A content walk with a CTM stack over the page and the forms it draws, looking only at where
// images land. Inline images count too.
#include "ocr_image_scales.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/content/content.hpp"
#include "quirelet/content/geometry.hpp"

namespace quirelet::engine {
namespace {

// The page is depth 0 and forms down to depth 12 are walked. The bound also ends a form that draws
// itself.
constexpr unsigned kMaxFormDepth = 12;
// 256 MiB for each stream, not for the page as a whole.
constexpr std::uint64_t kDecodeLimit = std::uint64_t{256} << 20;

// A stream that can't be decoded counts as empty, so the walk goes on with the rest of the page.
std::vector<std::uint8_t> decoded(const cos::CosStream& stream) {
  auto bytes = stream.decode(kDecodeLimit);
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// Contents may be one stream or an array of streams that read as one. Array items that aren't
// streams are passed over.
std::vector<std::uint8_t> content_bytes(const cos::CosDocument& document, const cos::CosObject& contents) {
  const cos::ObjectRef value = document.resolve(contents);
  if (const cos::CosStream* stream = value->as_stream()) return decoded(*stream);
  std::vector<std::uint8_t> bytes;
  if (const cos::CosArray* parts = value->as_array()) {
    for (const cos::CosObject& part : *parts) {
      const cos::ObjectRef item = document.resolve(part);
      if (const cos::CosStream* stream = item->as_stream()) {
        const auto data = decoded(*stream);
        bytes.insert(bytes.end(), data.begin(), data.end());
        // Keeps the last token of one stream apart from the first of the next: "Q" followed by "q"
        // would otherwise read as "Qq".
        bytes.push_back('\n');
      }
    }
  }
  return bytes;
}

// A missing entry or one of another type gives an empty dictionary, so callers need no test. The
// result is a copy and doesn't depend on the resolved object.
cos::CosDictionary dictionary_entry(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                    std::string_view key) {
  const cos::CosObject* entry = dict.get(key);
  if (entry == nullptr) return {};
  const cos::ObjectRef value = document.resolve(*entry);
  const cos::CosDictionary* found = value->dictionary_of();
  return found != nullptr ? found->clone() : cos::CosDictionary{};
}

// Carries the largest scale found so far through nested forms; best stays empty until an image
// counts.
struct Walk {
  const cos::CosDocument& document;
  std::optional<float> best;

  void image(double width, double height, const content::Matrix& ctm) {
    // Images less than two pixels wide or high are ignored, as are those whose size is missing and
    // so read as 0.
    if (!(width >= 2 && height >= 2)) return;
    // The matrix maps the unit square to the image's place, so the lengths of its two axes are the
    // drawn width and height, even when rotated. An image of 1700 by 2200 pixels drawn at 612 by
    // 792 has about 2.78 pixels per unit. The lower bound prevents division by zero for a
    // collapsed image.
    const double across = std::max(std::hypot(ctm.a, ctm.b), 0.000001);
    const double down = std::max(std::hypot(ctm.c, ctm.d), 0.000001);
    const double ratio = std::fmax(width / across, height / down);
    if (std::isfinite(ratio) && (!best || ratio > *best)) best = static_cast<float>(ratio);
  }

  void content(std::span<const std::uint8_t> bytes, const cos::CosDictionary& resources, const content::Matrix& matrix,
               unsigned depth) {
    if (depth > kMaxFormDepth) return;
    const cos::CosDictionary xobjects = dictionary_entry(document, resources, "XObject");
    // Each call has its own stack, so unbalanced q and Q operators in a form can't disturb the
    // content that draws it.
    std::vector<content::Matrix> stack{matrix};
    for (const content::ContentOperation& operation : content::parse_content(bytes)) {
      if (operation.op == "q") {
        stack.push_back(stack.back());
      } else if (operation.op == "Q") {
        // A Q without a matching q is ignored, since stack.back() needs at least one matrix.
        if (stack.size() >= 2) stack.pop_back();
      } else if (operation.op == "cm") {
        if (const auto m = content::matrix_from_six_operands(operation.operands)) {
          // The new matrix goes first, because cm applies to coordinates before the matrix already
          // in force.
          stack.back() = content::Matrix::concat(*m, stack.back());
        }
      } else if (operation.op == "BI" && operation.inline_image) {
        const cos::CosDictionary& dict = operation.inline_image->dict;
        // Inline images may use the short or the full key; the short one wins if both are present.
        const auto width = dict.get_integer("W").value_or(dict.get_integer("Width").value_or(0));
        const auto height = dict.get_integer("H").value_or(dict.get_integer("Height").value_or(0));
        image(static_cast<double>(width), static_cast<double>(height), stack.back());
      } else if (operation.op == "Do" && !operation.operands.empty()) {
        draw_xobject(xobjects, operation.operands.front(), resources, stack.back(), depth);
      }
    }
  }

  // Images are measured with the matrix in force, and forms are walked recursively. Names that
  // don't lead to a stream, and other subtypes, are skipped.
  void draw_xobject(const cos::CosDictionary& xobjects, const cos::CosObject& operand,
                    const cos::CosDictionary& resources, const content::Matrix& ctm, unsigned depth) {
    const auto name = operand.name();
    if (!name) return;
    const cos::CosObject* entry = xobjects.get(*name);
    if (entry == nullptr) return;
    const cos::ObjectRef object = document.resolve(*entry);
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr) return;
    const auto subtype = stream->dict.get_name("Subtype");
    if (subtype == "Image") {
      image(static_cast<double>(stream->dict.get_integer("Width").value_or(0)),
            static_cast<double>(stream->dict.get_integer("Height").value_or(0)), ctm);
    } else if (subtype == "Form") {
      // A missing or malformed Matrix leaves the default one, which is also what the page starts
      // with.
      content::Matrix form_matrix;
      if (const cos::CosObject* m = stream->dict.get("Matrix")) {
        const cos::ObjectRef value = document.resolve(*m);
        if (const cos::CosArray* numbers = value->as_array(); numbers != nullptr && numbers->size() == 6) {
          form_matrix = content::matrix_from_six_operands(*numbers).value_or(content::Matrix{});
        }
      }
      const cos::CosDictionary own = dictionary_entry(document, stream->dict, "Resources");
      const auto bytes = decoded(*stream);
      // A form without a Resources entry uses those of the content that draws it. If the entry
      // exists but isn't a dictionary, the form gets an empty one instead.
      content(bytes, stream->dict.get("Resources") != nullptr ? own : resources,
              content::Matrix::concat(form_matrix, ctm), depth + 1);
    }
  }
};

}  // namespace

// Returns the highest pixel density of the images drawn on the page, in pixels per unit of page
// space. There is no value if the page has no contents or no image counted.
std::optional<float> page_image_scale(const cos::CosDocument& document, const pagetree::PageEntry& page) {
  const cos::CosObject* contents = page.dict.get("Contents");
  if (contents == nullptr) return std::nullopt;
  Walk walk{document, std::nullopt};
  const auto bytes = content_bytes(document, *contents);
  walk.content(bytes, dictionary_entry(document, page.dict, "Resources"), content::Matrix{}, 0);
  return walk.best;
}

}  // namespace quirelet::engine
