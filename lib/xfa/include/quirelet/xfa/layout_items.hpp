#pragma once
// What a layout run produces and the PDF writer consumes: the placed items of each laid-out
// page (filled boxes, lines, text lines, pictures and interactive widgets) and the whole form.
// Lengths are points measured from the page's top-left corner, y growing downwards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/xfa/style.hpp"

namespace quirelet::xfa {

// The three typefaces every estimate and every written page uses; any other stored value is
// treated like Times.
enum class StandardTypeface : std::uint8_t { Helvetica = 0, Courier = 1, Times = 2 };

struct PlacedFont {
  double size = 10;
  XfaColor colour;
  StandardTypeface typeface = StandardTypeface::Helvetica;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const PlacedFont&, const PlacedFont&) = default;
};

// What a button's click script asks for. In their fixed order: ResetForm, Print, SaveAs, Uri,
// Script; named through ButtonAction as ButtonAction::ResetForm and so on.
struct ButtonActionAlternatives {
  struct ResetForm {
    friend bool operator==(const ResetForm&, const ResetForm&) = default;
  };
  struct Print {
    friend bool operator==(const Print&, const Print&) = default;
  };
  struct SaveAs {
    friend bool operator==(const SaveAs&, const SaveAs&) = default;
  };
  struct Uri {
    std::string url;
    friend bool operator==(const Uri&, const Uri&) = default;
  };
  struct Script {
    std::string script;
    friend bool operator==(const Script&, const Script&) = default;
  };
  using Variant = std::variant<ResetForm, Print, SaveAs, Uri, Script>;
};
struct ButtonAction : ButtonActionAlternatives, ButtonActionAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// The kinds of widget, in their fixed order: Text (text and numeric fields), Password, Choice,
// Signature, Date, CheckBox, Radio, Button; named through WidgetKind as WidgetKind::Text and so on.
struct WidgetKindAlternatives {
  struct Text {
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Password {
    friend bool operator==(const Password&, const Password&) = default;
  };
  struct Choice {
    std::vector<std::pair<std::string, std::string>> options;  // (export text, display text)
    bool list_box = false;
    bool multiple_selection = false;
    bool editable = false;
    friend bool operator==(const Choice&, const Choice&) = default;
  };
  struct Signature {
    friend bool operator==(const Signature&, const Signature&) = default;
  };
  struct Date {
    std::string date_picture;
    friend bool operator==(const Date&, const Date&) = default;
  };
  struct CheckBox {
    std::string on_value;
    friend bool operator==(const CheckBox&, const CheckBox&) = default;
  };
  struct Radio {
    std::string group_key;
    std::string on_value;
    friend bool operator==(const Radio&, const Radio&) = default;
  };
  struct Button {
    std::string caption;
    friend bool operator==(const Button&, const Button&) = default;
  };
  using Variant = std::variant<Text, Password, Choice, Signature, Date, CheckBox, Radio, Button>;
};
struct WidgetKind : WidgetKindAlternatives, WidgetKindAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

enum class EdgeMode : std::uint8_t { None = 0, Solid = 1, Underline = 2 };

// One interactive field and its widget, complete when it is placed.
struct PlacedWidget {
  std::optional<std::uint64_t> max_length;
  std::optional<XfaColor> border_colour;
  std::optional<XfaColor> background_colour;
  double border_width = 0;
  EdgeMode border_style = EdgeMode::None;
  std::optional<ButtonAction> click_action;
  std::string name;  // the unique partial name
  std::string som;
  // A check box: its on value and its off value; a radio button: its on value; else empty.
  std::vector<std::string> items;
  std::optional<std::string> tooltip;
  std::optional<std::string> value;
  std::optional<std::string> default_value;
  WidgetKind kind;
  PlacedFont font;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool multiline = false;
  bool read_only = false;
  XfaHAlign text_align = XfaHAlign::Left;
  friend bool operator==(const PlacedWidget&, const PlacedWidget&) = default;
};

// The placed items, in their fixed order: FillRect, Line, Text, Image, Widget; named through
// PlacedItem as PlacedItem::FillRect and so on.
struct PlacedItemAlternatives {
  struct FillRect {
    double x = 0;
    double y = 0;  // top edge
    double width = 0;
    double height = 0;
    XfaColor colour;
    friend bool operator==(const FillRect&, const FillRect&) = default;
  };
  struct Line {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double line_width = 0;
    XfaColor colour;
    bool dashed = false;
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Text {
    std::string text;  // one line
    PlacedFont font;
    double x = 0;
    double baseline_y = 0;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Image {
    std::string content_type;  // may be empty
    base::SharedBytes bytes;   // several items may share one buffer
    double x = 0;
    double y = 0;  // top edge
    double width = 0;
    double height = 0;
  };
  struct Widget {
    PlacedWidget widget;
    friend bool operator==(const Widget&, const Widget&) = default;
  };
  using Variant = std::variant<FillRect, Line, Text, Image, Widget>;
};
struct PlacedItem : PlacedItemAlternatives, PlacedItemAlternatives::Variant {
  using Variant::Variant;
  using Variant::operator=;
};

// One page: its items in placing order, which is also the order they are drawn in.
struct LaidOutPage {
  std::vector<PlacedItem> items;
  double width = 612;
  double height = 792;
};

struct LaidOutForm {
  std::vector<LaidOutPage> pages;
  std::vector<std::string> notes;
  std::uint64_t widget_count = 0;
};

// The character that stands for the page count until the layout knows it.
inline constexpr std::string_view kPageCountPlaceholder = "\xEE\x80\x80";  // U+E000

}  // namespace quirelet::xfa
