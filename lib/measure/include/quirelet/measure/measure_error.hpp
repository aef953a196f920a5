#pragma once
// The one error of the measurement operations. Its text is what the user reads: a plain message,
// or the text of a comment operation that a measurement was built on.
#include <string>
#include <variant>

#include "quirelet/annot/annot_error.hpp"
#include "quirelet/cos/error.hpp"

namespace quirelet::measure {

struct MeasureError {
  struct Message {
    std::string text;
    friend bool operator==(const Message&, const Message&) = default;
  };
  struct Annot {
    annot::AnnotError error;
    friend bool operator==(const Annot&, const Annot&) = default;
  };
  std::variant<Message, Annot> kind;

  [[nodiscard]] static MeasureError message(std::string text) { return {Message{std::move(text)}}; }
  [[nodiscard]] static MeasureError annot(annot::AnnotError error) { return {Annot{std::move(error)}}; }
  // The object layer's text as a plain message, nothing added.
  [[nodiscard]] static MeasureError from_cos_error(const cos::CosError& error);

  [[nodiscard]] std::string describe() const;

  friend bool operator==(const MeasureError&, const MeasureError&) = default;
};

// The message shared by every check of coordinates and vertex counts.
inline constexpr const char* kGeometryMessage =
    "measurement geometry must be finite, within 1e9 user units, and have at most 2048 vertices";

}  // namespace quirelet::measure
