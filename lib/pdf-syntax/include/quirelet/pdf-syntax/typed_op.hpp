#pragma once
// One content-stream operation as the interpreter receives it. Every view in a TypedOp points
// into the ContentOpIter that produced it (its operand slots or its operator) and is valid only
// until the iterator's next call; numbers are copied because they are small.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "quirelet/pdf-syntax/number.hpp"

namespace quirelet::pdf_syntax {

class SyntaxName;
class SyntaxString;
class SyntaxArray;
class SyntaxObject;
struct SyntaxStream;

// Up to ten numbers kept inline: the colour operands of SC, sc, SCN and scn.
class NumberList {
 public:
  static constexpr std::size_t kCapacity = 10;

  // False, leaving the list unchanged, when ten numbers are already held.
  bool push_back(SyntaxNumber number) noexcept {
    if (size_ == kCapacity) return false;
    items_[size_++] = number;
    return true;
  }
  [[nodiscard]] std::span<const SyntaxNumber> items() const noexcept { return {items_.data(), size_}; }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] const SyntaxNumber& operator[](std::size_t i) const noexcept { return items_[i]; }

 private:
  std::array<SyntaxNumber, kCapacity> items_{};
  std::size_t size_ = 0;
};

// The operands of SCN and scn: the numbers in order and the last name, if any.
struct ColorOperands {
  NumberList numbers;
  const SyntaxName* pattern = nullptr;  // view into the operand stack; null when no name
};

// An operation whose operator is not typed or whose operands do not fit its operator.
struct UntypedOp {
  const SyntaxName* op = nullptr;          // the operator keyword
  std::span<const SyntaxObject> operands;  // the operand stack, in order of appearance
};

namespace ops {
// Variants in the order of the operator table; the index of each in TypedOp is its number.
struct BeginCompatibility {};
struct EndCompatibility {};
struct SaveState {};
struct RestoreState {};
struct Transform {
  std::array<SyntaxNumber, 6> m;
};
struct LineWidth {
  SyntaxNumber width;
};
struct LineCap {
  SyntaxNumber cap;
};
struct LineJoin {
  SyntaxNumber join;
};
struct MiterLimit {
  SyntaxNumber limit;
};
struct DashPattern {
  const SyntaxArray* array;
  SyntaxNumber phase;
};
struct RenderingIntent {
  const SyntaxName* intent;
};
struct Flatness {
  SyntaxNumber tolerance;
};
struct SetExtGState {
  const SyntaxName* name;
};
struct MoveTo {
  SyntaxNumber x, y;
};
struct LineTo {
  SyntaxNumber x, y;
};
struct CurveTo {
  std::array<SyntaxNumber, 6> points;
};
struct CurveToV {
  std::array<SyntaxNumber, 4> points;
};
struct CurveToY {
  std::array<SyntaxNumber, 4> points;
};
struct ClosePath {};
struct Rectangle {
  SyntaxNumber x, y, width, height;
};
struct Stroke {};
struct CloseStroke {};
struct Fill {};
struct FillObsolete {};
struct FillEvenOdd {};
struct FillStroke {};
struct FillStrokeEvenOdd {};
struct CloseFillStroke {};
struct CloseFillStrokeEvenOdd {};
struct EndPath {};
struct Clip {};
struct ClipEvenOdd {};
struct StrokeColorSpace {
  const SyntaxName* name;
};
struct FillColorSpace {
  const SyntaxName* name;
};
struct StrokeColor {
  NumberList components;
};
struct StrokeColorNamed {
  ColorOperands operands;
};
struct FillColor {
  NumberList components;
};
struct FillColorNamed {
  ColorOperands operands;
};
struct StrokeGray {
  SyntaxNumber gray;
};
struct FillGray {
  SyntaxNumber gray;
};
struct StrokeRgb {
  SyntaxNumber r, g, b;
};
struct FillRgb {
  SyntaxNumber r, g, b;
};
struct StrokeCmyk {
  SyntaxNumber c, m, y, k;
};
struct FillCmyk {
  SyntaxNumber c, m, y, k;
};
struct PaintShading {
  const SyntaxName* name;
};
struct PaintXObject {
  const SyntaxName* name;
};
struct PaintInlineImage {
  const SyntaxStream* image;
};
struct CharSpacing {
  SyntaxNumber spacing;
};
struct WordSpacing {
  SyntaxNumber spacing;
};
struct HorizontalScaling {
  SyntaxNumber scale;
};
struct TextLeading {
  SyntaxNumber leading;
};
struct TextFont {
  const SyntaxName* font;
  SyntaxNumber size;
};
struct TextRenderMode {
  SyntaxNumber mode;
};
struct TextRise {
  SyntaxNumber rise;
};
struct BeginText {};
struct EndText {};
struct TextMove {
  SyntaxNumber tx, ty;
};
struct TextMoveSetLeading {
  SyntaxNumber tx, ty;
};
struct TextMatrix {
  std::array<SyntaxNumber, 6> m;
};
struct TextNextLine {};
struct ShowText {
  const SyntaxString* text;
};
struct NextLineShowText {
  const SyntaxString* text;
};
struct NextLineShowTextSpaced {
  SyntaxNumber word_spacing, char_spacing;
  const SyntaxString* text;
};
struct ShowTextArray {
  const SyntaxArray* array;
};
struct Type3Width {
  SyntaxNumber wx, wy;
};
struct Type3WidthAndBox {
  std::array<SyntaxNumber, 6> values;
};
struct MarkedPoint {
  const SyntaxName* tag;
};
struct MarkedPointProperties {
  const SyntaxName* tag;
  const SyntaxObject* properties;
};
struct BeginMarked {
  const SyntaxName* tag;
};
struct BeginMarkedProperties {
  const SyntaxName* tag;
  const SyntaxObject* properties;
};
struct EndMarked {};
using Fallback = UntypedOp;
}  // namespace ops

using TypedOp = std::variant<
    ops::BeginCompatibility, ops::EndCompatibility, ops::SaveState, ops::RestoreState, ops::Transform, ops::LineWidth,
    ops::LineCap, ops::LineJoin, ops::MiterLimit, ops::DashPattern, ops::RenderingIntent, ops::Flatness,
    ops::SetExtGState, ops::MoveTo, ops::LineTo, ops::CurveTo, ops::CurveToV, ops::CurveToY, ops::ClosePath,
    ops::Rectangle, ops::Stroke, ops::CloseStroke, ops::Fill, ops::FillObsolete, ops::FillEvenOdd, ops::FillStroke,
    ops::FillStrokeEvenOdd, ops::CloseFillStroke, ops::CloseFillStrokeEvenOdd, ops::EndPath, ops::Clip,
    ops::ClipEvenOdd, ops::StrokeColorSpace, ops::FillColorSpace, ops::StrokeColor, ops::StrokeColorNamed,
    ops::FillColor, ops::FillColorNamed, ops::StrokeGray, ops::FillGray, ops::StrokeRgb, ops::FillRgb, ops::StrokeCmyk,
    ops::FillCmyk, ops::PaintShading, ops::PaintXObject, ops::PaintInlineImage, ops::CharSpacing, ops::WordSpacing,
    ops::HorizontalScaling, ops::TextLeading, ops::TextFont, ops::TextRenderMode, ops::TextRise, ops::BeginText,
    ops::EndText, ops::TextMove, ops::TextMoveSetLeading, ops::TextMatrix, ops::TextNextLine, ops::ShowText,
    ops::NextLineShowText, ops::NextLineShowTextSpaced, ops::ShowTextArray, ops::Type3Width, ops::Type3WidthAndBox,
    ops::MarkedPoint, ops::MarkedPointProperties, ops::BeginMarked, ops::BeginMarkedProperties, ops::EndMarked,
    ops::Fallback>;

static_assert(std::variant_size_v<TypedOp> == 72);

// The variant index an operator keyword selects, or none for a keyword outside the typed
// vocabulary (those become Fallback). Keywords are compared byte for byte.
[[nodiscard]] std::optional<std::size_t> typed_op_index(std::span<const std::uint8_t> keyword) noexcept;

}  // namespace quirelet::pdf_syntax
