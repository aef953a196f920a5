// The content interpreter over arbitrary content bytes, drawn with the resources of a small
// document (fonts, a self-drawing form, an image, graphics-state dictionaries, an optional-
// content group) on a device that draws nothing. Whatever the bytes, the run ends with the
// state stack, nesting depth and base transforms as it found them, and every layer the
// interpreter opened on the device closed in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pdf_file.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/interpret_content.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

using namespace quirelet::pdf_interpret;

// Stands in for a real renderer: the drawing calls discard their arguments, and just the clip and
// group calls keep state. The interpreter takes it as a plain object with no base class, so these
// signatures have to fit the calls it makes.
struct NullDevice {
  // Number of clips pushed and not yet popped. Being unsigned, it would wrap to a huge value if
  // lowered from zero, so pop_clip tests it first.
  std::size_t open_clips = 0;
  std::size_t open_groups = 0;

  void set_soft_mask(SharedSoftMask) {}
  void set_blend_mode(BlendMode) {}
  void fill_path(const Path&, const Matrix&, const Paint&, FillRule) {}
  void stroke_path(const Path&, const Matrix&, const Paint&, const StrokeProps&) {}
  void push_clip(const Path&, FillRule) { ++open_clips; }
  void pop_clip() {
    // A pop with nothing open traps here, at the faulty call, while the interpreter's stack still
    // shows which operator led to it.
    if (open_clips == 0) __builtin_trap();
    --open_clips;
  }
  void fill_glyph(const Glyph&, const Matrix&, const Matrix&, const Paint&) {}
  void stroke_glyph(const Glyph&, const Matrix&, const Matrix&, const StrokeProps&, const Paint&) {}
  void invisible_glyph(const Glyph&, const Matrix&, const Matrix&, const Paint&) {}
  void draw_image(const ImageXObject&, const Matrix&, const std::optional<Paint>&) {}
  // Counted apart from clips, so a clip pop cannot make up for a group left open.
  void push_group(float, SharedSoftMask, BlendMode) { ++open_groups; }
  void pop_group() {
    if (open_groups == 0) __builtin_trap();
    --open_groups;
  }
};

// Object bodies numbered from 1; the page (3) uses every resource kind the operators name.
const char* const kObjects[] = {
    "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [9 0 R] /D << /OFF [9 0 R] >> >> >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 8 0 R /Resources "
    "<< /Font << /F1 4 0 R /T3 5 0 R >> /XObject << /X 6 0 R /Im 7 0 R >> "
    "/ExtGState << /G << /LW 3 /ca 0.5 /BM /Multiply /D [[2 1] 0] >> /M << /SMask << /S /Luminosity /G 6 0 R >> >> >> "
    "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <ff000000ff00>] /Sep [/Separation /A /DeviceGray "
    "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] >> "
    "/Properties << /OC1 9 0 R >> >> >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
    "/CharProcs << /a 10 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [500] >>",
    "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> "
    "/Resources << /XObject << /X 6 0 R >> >> /Length 18 >>\nstream\n0 0 9 9 re f /X Do\nendstream",
    "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 4 >>"
    "\nstream\n\x01\x02\x03\x04\nendstream",
    "<< /Length 0 >>\nstream\n\nendstream",
    "<< /Type /OCG /Name (layer) >>",
    "<< /Length 16 >>\nstream\n0 0 500 500 re f\nendstream",
};

// Objects refer to each other by position in the table, so "6 0 R" means its sixth entry. Add new
// bodies at the end, or every later reference shifts.
std::string build_file() {
  return quirelet::fuzz::pdf_file({std::begin(kObjects), std::end(kObjects)});
}

const quirelet::pdf_syntax::SyntaxDocument& document() {
  // Built on the first call and kept for the life of the process, so later inputs skip the
  // parsing. It is const because all runs share it.
  static const quirelet::pdf_syntax::SyntaxDocument opened = [] {
    const std::string file = build_file();
    auto result = quirelet::pdf_syntax::SyntaxDocument::open(
        quirelet::base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), {});
    // The file is fixed, so a trap here points to the table or the PDF reader, not to the fuzz
    // input.
    if (!result || result->pages().empty()) __builtin_trap();
    return std::move(*result);
  }();
  return opened;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& doc = document();
  const auto& page = doc.pages().front();
  // The context and its cache are new for each input, so a crash can be reproduced from that input
  // alone. The rectangle matches the page's MediaBox.
  InterpreterContext context(kIdentityMatrix, Rect{0, 0, 200, 200}, InterpreterCache::create(), doc.xref(),
                             InterpreterSettings::make_default());
  NullDevice device;
  // The input takes the place of the page's own content stream, which is empty; the page supplies
  // only resources.
  interpret_content(std::span<const std::uint8_t>(data, size), page.resources(), context, device);
  // Unbalanced input must be unwound too: after "q q" with no Q, one state has to remain, not
  // three.
  if (context.states.size() != 1 || context.depth != 0 || context.base_transforms.size() != 1 ||
      !context.bbox_stack.empty())
    __builtin_trap();
  // Extra pops already trap in the device, so this catches groups never closed.
  if (device.open_groups != 0) __builtin_trap();
  return 0;
}
