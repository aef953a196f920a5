#pragma once
// The template model: a tree of owned nodes under one root subform, with page sets and the
// fields that show page numbers; and the reading of a document's template.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/error.hpp"
#include "quirelet/xfa/style.hpp"
#include "quirelet/xfa/value.hpp"

namespace quirelet::xfa {

// Most XML nodes a template text may have.
inline constexpr std::size_t kMaxTemplateXmlNodes = 2'000'000;
// Deepest node level read below the root subform.
inline constexpr std::size_t kMaxTemplateDepth = 64;

struct XfaScript {
  std::string activity;
  std::string code;
  bool is_formcalc = true;
  friend bool operator==(const XfaScript&, const XfaScript&) = default;
};

enum class XfaUiKind : std::uint8_t {
  TextEdit = 0,
  NumericEdit = 1,
  DateTimeEdit = 2,
  CheckButton = 3,
  ChoiceList = 4,
  Button = 5,
  Signature = 6,
  ImageEdit = 7,
  Barcode = 8,
  PasswordEdit = 9,
  Other = 10,
};

enum class XfaAccess : std::uint8_t { Open = 0, ReadOnly = 1, Protected = 2, NonInteractive = 3 };
enum class XfaCaptionPlacement : std::uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Inline = 4 };

struct XfaCaption {
  std::optional<double> reserve;
  XfaFont font;
  XfaPara para;
  XfaValue value;
  XfaPresence presence = XfaPresence::Visible;
  XfaCaptionPlacement placement = XfaCaptionPlacement::Left;
  friend bool operator==(const XfaCaption&, const XfaCaption&) = default;
};

struct XfaField {
  XfaNodeCommon common;
  XfaUiKind ui_kind = XfaUiKind::TextEdit;
  std::optional<XfaCaption> caption;
  XfaValue value;
  std::optional<std::uint64_t> max_chars;
  bool numeric = false;
  std::vector<std::string> display_items;
  std::vector<std::string> save_items;
  bool multi_line = false;
  bool open_list = false;
  bool multi_select = false;
  bool text_entry = false;
  std::optional<double> check_size;
  bool is_round = false;
  std::optional<XfaBorder> ui_border;
  XfaMargin ui_margin;
  XfaAccess access = XfaAccess::Open;
  std::optional<std::string> tool_tip;
  std::optional<std::string> edit_picture;
  std::vector<XfaScript> events;
  std::optional<XfaScript> calculate;
  std::optional<XfaScript> validate;
  std::optional<std::string> validate_message;

  [[nodiscard]] XfaField clone() const { return *this; }
  friend bool operator==(const XfaField&, const XfaField&) = default;
};

struct XfaDraw {
  XfaNodeCommon common;
  XfaValue value;
  friend bool operator==(const XfaDraw&, const XfaDraw&) = default;
};

struct XfaExclGroup {
  XfaNodeCommon common;
  std::vector<XfaField> fields;
  std::vector<XfaScript> events;
  std::optional<std::string> tool_tip;
  XfaLayoutKind layout_kind = XfaLayoutKind::Position;
  friend bool operator==(const XfaExclGroup&, const XfaExclGroup&) = default;
};

struct XfaOccur {
  std::uint64_t min = 1;
  std::optional<std::uint64_t> max = 1;
  std::uint64_t initial = 1;
  friend bool operator==(const XfaOccur&, const XfaOccur&) = default;
};

struct XfaContentArea {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const XfaContentArea&, const XfaContentArea&) = default;
};

class XfaNode;

struct XfaPageArea {
  std::optional<std::string> name;
  double width = 612;
  double height = 792;
  std::vector<XfaContentArea> content_areas;
  std::vector<XfaNode> nodes;
  std::optional<std::uint64_t> max_occur = 1;
  friend bool operator==(const XfaPageArea&, const XfaPageArea&);
};

struct XfaSubform {
  XfaNodeCommon common;
  XfaOccur occur;
  std::vector<XfaNode> children;
  std::vector<XfaScript> events;
  std::vector<double> column_widths;
  std::optional<std::vector<XfaPageArea>> page_set;
  std::optional<std::string> overflow_leader;
  bool break_before = false;
  bool break_after = false;
  XfaLayoutKind layout_kind = XfaLayoutKind::Position;

  [[nodiscard]] XfaSubform clone() const;
  friend bool operator==(const XfaSubform&, const XfaSubform&);
};

struct XfaArea {
  XfaNodeCommon common;
  std::vector<XfaNode> children;
  friend bool operator==(const XfaArea&, const XfaArea&);
};

// One template node owning exactly one record on the heap. Copying is deep.
class XfaNode {
 public:
  // The kinds, named through the node (XfaNode::Subform, ...), with the values they keep.
  enum Kind : std::uint8_t { Subform = 0, Area = 1, Field = 2, Draw = 3, ExclGroup = 4 };

  explicit XfaNode(XfaSubform record);
  explicit XfaNode(XfaArea record);
  explicit XfaNode(XfaField record);
  explicit XfaNode(XfaDraw record);
  explicit XfaNode(XfaExclGroup record);
  XfaNode(const XfaNode& other);
  XfaNode(XfaNode&&) noexcept;
  XfaNode& operator=(const XfaNode& other);
  XfaNode& operator=(XfaNode&&) noexcept;
  ~XfaNode();

  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  // The record of the node's kind, or nullptr for another kind.
  [[nodiscard]] const XfaSubform* subform() const noexcept;
  [[nodiscard]] const XfaArea* area() const noexcept;
  [[nodiscard]] const XfaField* field() const noexcept;
  [[nodiscard]] const XfaDraw* draw() const noexcept;
  [[nodiscard]] const XfaExclGroup* excl_group() const noexcept;
  [[nodiscard]] XfaSubform* subform() noexcept;
  [[nodiscard]] XfaArea* area() noexcept;
  [[nodiscard]] XfaField* field() noexcept;
  [[nodiscard]] XfaDraw* draw() noexcept;
  [[nodiscard]] XfaExclGroup* excl_group() noexcept;
  [[nodiscard]] const XfaNodeCommon& common() const noexcept;
  [[nodiscard]] XfaNodeCommon& common() noexcept;

  friend bool operator==(const XfaNode& a, const XfaNode& b);

 private:
  struct Record;
  Kind kind_;
  std::unique_ptr<Record> record_;
};

struct XfaPageNumberField {
  std::string id;
  bool is_page_count = false;
  friend bool operator==(const XfaPageNumberField&, const XfaPageNumberField&) = default;
};

struct XfaTemplate {
  XfaSubform root;
  std::vector<XfaPageNumberField> page_number_fields;

  [[nodiscard]] XfaTemplate clone() const { return {root.clone(), page_number_fields}; }
};

// A parsed template with what was left out while reading it.
struct ParsedXfaTemplate {
  XfaTemplate xfa_template;
  std::vector<std::string> notes;
};

[[nodiscard]] std::vector<XfaNode> clone_xfa_nodes(const std::vector<XfaNode>& nodes);
[[nodiscard]] std::vector<XfaScript> clone_xfa_events(const std::vector<XfaScript>& events);
[[nodiscard]] std::vector<XfaPageArea> clone_page_areas(const std::vector<XfaPageArea>& areas);
[[nodiscard]] std::vector<XfaRichParagraph> clone_xfa_paragraphs(const std::vector<XfaRichParagraph>& paragraphs);

// Parses the joined packet text; fails with XfaError::Template.
[[nodiscard]] std::expected<ParsedXfaTemplate, XfaError> parse_xfa_template(std::string_view text);
// The template of a document's XFA packets (notes dropped).
[[nodiscard]] std::expected<XfaTemplate, XfaError> read_xfa_template(const cos::CosDocument& document);
// Whether the node or a node below it, down to level 64 below the root subform, has a script.
[[nodiscard]] bool template_node_has_scripts(const XfaNode& node, std::size_t depth);
// The whole template: the root's events, its children and the nodes of its page areas.
[[nodiscard]] bool template_has_scripts(const XfaTemplate& xfa_template);

// The sequence of widths of a columnWidths text.
[[nodiscard]] std::vector<double> column_width_values(std::string_view text);

}  // namespace quirelet::xfa
