// Turning an untyped operation into its TypedOp: the operator picks the variant, the variant
// picks its operands from the top of the stack.
#include "quirelet/pdf-syntax/content_ops.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Reads the operands of one operation for a variant that takes `k` fixed operands: the top `k`
// entries of the stack, extra ones below them ignored.
class OperandPicker {
 public:
  // With 8 operands and k = 6 the base is 2, so slots 2 to 7 are read. With fewer than k operands
  // the base is 0 and the read of the last wanted slot runs past the count, which gives the empty
  // result the callers test for.
  OperandPicker(const ContentOpIter& iter, std::size_t count, std::size_t k) noexcept
      : iter_(iter), base_(count >= k ? count - k : 0) {}

  // All or nothing: one slot that is absent or not a number empties the whole result, so no caller
  // sees a partly filled array.
  template <std::size_t N>
  std::optional<std::array<SyntaxNumber, N>> numbers(std::size_t first = 0) const noexcept {
    std::array<SyntaxNumber, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
      const std::optional<SyntaxNumber> number = iter_.number_at(base_ + first + i);
      if (!number) return std::nullopt;
      out[i] = *number;
    }
    return out;
  }
  std::optional<SyntaxNumber> number(std::size_t i = 0) const noexcept { return iter_.number_at(base_ + i); }
  const SyntaxName* name(std::size_t i = 0) const noexcept { return iter_.name_at(base_ + i); }
  const SyntaxString* string(std::size_t i = 0) const noexcept { return iter_.string_at(base_ + i); }
  const SyntaxArray* array(std::size_t i = 0) const noexcept { return iter_.array_at(base_ + i); }
  // Accepts an operand of whatever type, so null here means just that the stack is too short. The
  // pointer leads into the iterator's own stack, whose slots the next operation reuses.
  const SyntaxObject* any(std::size_t i) const noexcept {
    const std::span<const SyntaxObject> operands = iter_.operands();
    return base_ + i < operands.size() ? &operands[base_ + i] : nullptr;
  }

 private:
  // A reference, not a copy: the picker is good only while the iterator lives and still stands on
  // the same operation.
  const ContentOpIter& iter_;
  std::size_t base_;
};

// An operation without operands cannot fail to convert; whatever was left on the stack before it
// is ignored.
template <typename Op>
std::optional<TypedOp> bare() noexcept {
  return TypedOp(std::in_place_type<Op>);
}

// An operation of one name operand.
template <typename Op>
std::optional<TypedOp> with_name(const OperandPicker& pick) noexcept {
  const SyntaxName* name = pick.name();
  if (name == nullptr) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{name});
}

// An operation of one number operand.
template <typename Op>
std::optional<TypedOp> with_number(const OperandPicker& pick) noexcept {
  const std::optional<SyntaxNumber> n = pick.number();
  if (!n) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{*n});
}

// An operation whose operands are N numbers, all kept in one array member.
template <typename Op, std::size_t N>
std::optional<TypedOp> with_number_array(const OperandPicker& pick) noexcept {
  const auto n = pick.numbers<N>();
  if (!n) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{*n});
}

// This and the next two spread the numbers over separate members, the deepest operand first, so
// the order of members in Op must match the order in which the operands are written.
template <typename Op>
std::optional<TypedOp> with_two(const OperandPicker& pick) noexcept {
  const auto n = pick.numbers<2>();
  if (!n) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{(*n)[0], (*n)[1]});
}
template <typename Op>
std::optional<TypedOp> with_three(const OperandPicker& pick) noexcept {
  const auto n = pick.numbers<3>();
  if (!n) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{(*n)[0], (*n)[1], (*n)[2]});
}
template <typename Op>
std::optional<TypedOp> with_four(const OperandPicker& pick) noexcept {
  const auto n = pick.numbers<4>();
  if (!n) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{(*n)[0], (*n)[1], (*n)[2], (*n)[3]});
}

// Op keeps a pointer to the string operand rather than its bytes, so the operation has to be used
// before the iterator moves on.
template <typename Op>
std::optional<TypedOp> with_string(const OperandPicker& pick) noexcept {
  const SyntaxString* text = pick.string();
  if (text == nullptr) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{text});
}

// The tag lies below the properties. With a single operand the base is 0 and slot 1 is absent, so
// the conversion fails even though the tag itself was found.
template <typename Op>
std::optional<TypedOp> with_name_and_any(const OperandPicker& pick) noexcept {
  const SyntaxName* tag = pick.name(0);
  const SyntaxObject* properties = pick.any(1);
  if (tag == nullptr || properties == nullptr) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{tag, properties});
}

// Takes the whole stack instead of a fixed top part, as the number of colour components varies.
// One operand that is not a number, or more numbers than the list holds, fails the conversion; an
// empty stack succeeds with an empty list.
template <typename Op>
std::optional<TypedOp> with_number_list(std::span<const SyntaxObject> operands) noexcept {
  const std::optional<NumberList> list = collect_numbers(operands);
  if (!list) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{*list});
}

// Like the number list, but names are accepted too: the last one becomes the pattern, and numbers
// are collected wherever they stand. Any other type of operand fails the conversion.
template <typename Op>
std::optional<TypedOp> with_color_operands(std::span<const SyntaxObject> operands) noexcept {
  const std::optional<ColorOperands> collected = collect_scn_operands(operands);
  if (!collected) return std::nullopt;
  return TypedOp(std::in_place_type<Op>, Op{*collected});
}

}  // namespace

// The index is the one typed_op_index gave for the keyword, and op must be the operation this
// iterator has just returned, because the pickers read the iterator's stack and not op. An empty
// result makes next_op hand out Fallback, except for the path-construction indexes, where it ends
// the walk.
std::optional<TypedOp> ContentOpIter::convert(const UntypedOp& op, std::size_t index) const noexcept {
  const std::size_t count = op.operands.size();
  // Each case states how many operands it needs, and the picker counts down from the top: for RGB
  // with 9 1 0 0 on the stack, the base is 1 and the colour is 1 0 0.
  const auto pick = [&](std::size_t k) { return OperandPicker(*this, count, k); };
  switch (index) {
    case 0: return bare<ops::BeginCompatibility>();
    case 1: return bare<ops::EndCompatibility>();
    case 2: return bare<ops::SaveState>();
    case 3: return bare<ops::RestoreState>();
    case 4: return with_number_array<ops::Transform, 6>(pick(6));
    case 5: return with_number<ops::LineWidth>(pick(1));
    case 6: return with_number<ops::LineCap>(pick(1));
    case 7: return with_number<ops::LineJoin>(pick(1));
    case 8: return with_number<ops::MiterLimit>(pick(1));
    // The array lies below the phase, and both are read from one picker so that they share a base.
    // The array's elements are not checked here.
    case 9: {
      const OperandPicker p = pick(2);
      const SyntaxArray* array = p.array(0);
      const std::optional<SyntaxNumber> phase = p.number(1);
      if (array == nullptr || !phase) return std::nullopt;
      return TypedOp(std::in_place_type<ops::DashPattern>, ops::DashPattern{array, *phase});
    }
    case 10: return with_name<ops::RenderingIntent>(pick(1));
    case 11: return with_number<ops::Flatness>(pick(1));
    case 12: return with_name<ops::SetExtGState>(pick(1));
    // Cases 13 to 19 are the range is_path_construction tests by number, so moving an operator
    // into or out of it changes whether bad operands stop the whole content stream.
    case 13: return with_two<ops::MoveTo>(pick(2));
    case 14: return with_two<ops::LineTo>(pick(2));
    case 15: return with_number_array<ops::CurveTo, 6>(pick(6));
    case 16: return with_number_array<ops::CurveToV, 4>(pick(4));
    case 17: return with_number_array<ops::CurveToY, 4>(pick(4));
    case 18: return bare<ops::ClosePath>();
    case 19: return with_four<ops::Rectangle>(pick(4));
    case 20: return bare<ops::Stroke>();
    case 21: return bare<ops::CloseStroke>();
    case 22: return bare<ops::Fill>();
    case 23: return bare<ops::FillObsolete>();
    case 24: return bare<ops::FillEvenOdd>();
    case 25: return bare<ops::FillStroke>();
    case 26: return bare<ops::FillStrokeEvenOdd>();
    case 27: return bare<ops::CloseFillStroke>();
    case 28: return bare<ops::CloseFillStrokeEvenOdd>();
    case 29: return bare<ops::EndPath>();
    case 30: return bare<ops::Clip>();
    case 31: return bare<ops::ClipEvenOdd>();
    case 32: return with_name<ops::StrokeColorSpace>(pick(1));
    case 33: return with_name<ops::FillColorSpace>(pick(1));
    // The colour cases pass op.operands directly, so no extra operands are dropped: a stray string
    // below the components fails the conversion instead of being ignored.
    case 34: return with_number_list<ops::StrokeColor>(op.operands);
    case 35: return with_color_operands<ops::StrokeColorNamed>(op.operands);
    case 36: return with_number_list<ops::FillColor>(op.operands);
    case 37: return with_color_operands<ops::FillColorNamed>(op.operands);
    case 38: return with_number<ops::StrokeGray>(pick(1));
    case 39: return with_number<ops::FillGray>(pick(1));
    case 40: return with_three<ops::StrokeRgb>(pick(3));
    case 41: return with_three<ops::FillRgb>(pick(3));
    case 42: return with_four<ops::StrokeCmyk>(pick(4));
    case 43: return with_four<ops::FillCmyk>(pick(4));
    case 44: return with_name<ops::PaintShading>(pick(1));
    case 45: return with_name<ops::PaintXObject>(pick(1));
    // The image is the stream that inline_image pushed last, hence the topmost slot. When no end
    // of the image data was accepted nothing was pushed, so this finds no stream and the operator
    // goes out as Fallback. The count test keeps count - 1 from wrapping on an empty stack.
    case 46: {
      const SyntaxStream* image = count > 0 ? stream_at(count - 1) : nullptr;
      if (image == nullptr) return std::nullopt;
      return TypedOp(std::in_place_type<ops::PaintInlineImage>, ops::PaintInlineImage{image});
    }
    case 47: return with_number<ops::CharSpacing>(pick(1));
    case 48: return with_number<ops::WordSpacing>(pick(1));
    case 49: return with_number<ops::HorizontalScaling>(pick(1));
    case 50: return with_number<ops::TextLeading>(pick(1));
    // The name must lie below the size; with the two swapped, slot 0 is a number, name(0) is null
    // and the conversion fails.
    case 51: {
      const OperandPicker p = pick(2);
      const SyntaxName* font = p.name(0);
      const std::optional<SyntaxNumber> size = p.number(1);
      if (font == nullptr || !size) return std::nullopt;
      return TypedOp(std::in_place_type<ops::TextFont>, ops::TextFont{font, *size});
    }
    case 52: return with_number<ops::TextRenderMode>(pick(1));
    case 53: return with_number<ops::TextRise>(pick(1));
    case 54: return bare<ops::BeginText>();
    case 55: return bare<ops::EndText>();
    case 56: return with_two<ops::TextMove>(pick(2));
    case 57: return with_two<ops::TextMoveSetLeading>(pick(2));
    case 58: return with_number_array<ops::TextMatrix, 6>(pick(6));
    case 59: return bare<ops::TextNextLine>();
    case 60: return with_string<ops::ShowText>(pick(1));
    case 61: return with_string<ops::NextLineShowText>(pick(1));
    // Two numbers with the string on top, read from one base of count - 3, so a fourth operand at
    // the bottom is ignored.
    case 62: {
      const OperandPicker p = pick(3);
      const auto spacing = p.numbers<2>();
      const SyntaxString* text = p.string(2);
      if (!spacing || text == nullptr) return std::nullopt;
      return TypedOp(std::in_place_type<ops::NextLineShowTextSpaced>,
                     ops::NextLineShowTextSpaced{(*spacing)[0], (*spacing)[1], text});
    }
    // Only the operand's type is tested; which elements the array holds is left to the user of the
    // operation.
    case 63: {
      const SyntaxArray* array = pick(1).array();
      if (array == nullptr) return std::nullopt;
      return TypedOp(std::in_place_type<ops::ShowTextArray>, ops::ShowTextArray{array});
    }
    case 64: return with_two<ops::Type3Width>(pick(2));
    case 65: return with_number_array<ops::Type3WidthAndBox, 6>(pick(6));
    case 66: return with_name<ops::MarkedPoint>(pick(1));
    case 67: return with_name_and_any<ops::MarkedPointProperties>(pick(2));
    case 68: return with_name<ops::BeginMarked>(pick(1));
    case 69: return with_name_and_any<ops::BeginMarkedProperties>(pick(2));
    case 70: return bare<ops::EndMarked>();
    // An index beyond the cases above converts to nothing, just like bad operands.
    default: return std::nullopt;
  }
}

}  // namespace quirelet::pdf_syntax
