// Template nodes: one owned record per node, copied deeply.
#include <variant>

#include "quirelet/xfa/template.hpp"

namespace quirelet::xfa {

// Kept behind a pointer because the types are recursive: a subform or area holds a vector of
// nodes, and each node holds one of these records.
struct XfaNode::Record {
  std::variant<XfaSubform, XfaArea, XfaField, XfaDraw, XfaExclGroup> value;
};

// Each constructor sets the kind and the matching variant type together. Code that switches on
// kind() and then dereferences subform() or field() without a null check depends on the two
// agreeing.
XfaNode::XfaNode(XfaSubform record)
    : kind_(XfaNode::Subform), record_(std::make_unique<Record>(Record{std::move(record)})) {}
XfaNode::XfaNode(XfaArea record) : kind_(XfaNode::Area), record_(std::make_unique<Record>(Record{std::move(record)})) {}
XfaNode::XfaNode(XfaField record)
    : kind_(XfaNode::Field), record_(std::make_unique<Record>(Record{std::move(record)})) {}
XfaNode::XfaNode(XfaDraw record) : kind_(XfaNode::Draw), record_(std::make_unique<Record>(Record{std::move(record)})) {}
XfaNode::XfaNode(XfaExclGroup record)
    : kind_(XfaNode::ExclGroup), record_(std::make_unique<Record>(Record{std::move(record)})) {}
// Copies the record, and the children in it copy themselves through this same constructor, so the
// whole subtree is duplicated. The other node must still own a record; a moved-from node has none.
XfaNode::XfaNode(const XfaNode& other) : kind_(other.kind_), record_(std::make_unique<Record>(*other.record_)) {}
// Only the pointer changes hands. The source is left without a record and may then only be
// destroyed or assigned to, as the accessors would dereference null.
XfaNode::XfaNode(XfaNode&&) noexcept = default;
XfaNode& XfaNode::operator=(const XfaNode& other) {
  if (this != &other) {
    // The copy is made before anything changes, so if it throws, this node keeps its old record
    // and kind.
    record_ = std::make_unique<Record>(*other.record_);
    kind_ = other.kind_;
  }
  return *this;
}
XfaNode& XfaNode::operator=(XfaNode&&) noexcept = default;
// Defaulted here and not in the class, because deleting the record needs its complete type.
XfaNode::~XfaNode() = default;

// This and the accessors below give null when the node is of another kind. The pointer is borrowed
// and ends with the node's record.
const XfaSubform* XfaNode::subform() const noexcept {
  return std::get_if<XfaSubform>(&record_->value);
}
const XfaArea* XfaNode::area() const noexcept {
  return std::get_if<XfaArea>(&record_->value);
}
const XfaField* XfaNode::field() const noexcept {
  return std::get_if<XfaField>(&record_->value);
}
const XfaDraw* XfaNode::draw() const noexcept {
  return std::get_if<XfaDraw>(&record_->value);
}
const XfaExclGroup* XfaNode::excl_group() const noexcept {
  return std::get_if<XfaExclGroup>(&record_->value);
}
XfaSubform* XfaNode::subform() noexcept {
  return std::get_if<XfaSubform>(&record_->value);
}
XfaArea* XfaNode::area() noexcept {
  return std::get_if<XfaArea>(&record_->value);
}
XfaField* XfaNode::field() noexcept {
  return std::get_if<XfaField>(&record_->value);
}
XfaDraw* XfaNode::draw() noexcept {
  return std::get_if<XfaDraw>(&record_->value);
}
XfaExclGroup* XfaNode::excl_group() noexcept {
  return std::get_if<XfaExclGroup>(&record_->value);
}

const XfaNodeCommon& XfaNode::common() const noexcept {
  // Works for every kind because each record type has a member called common; a new type without
  // one won't compile. The spelled-out return type matters, since a deduced one would return a
  // copy and leave the caller with a dangling reference.
  return std::visit([](const auto& record) -> const XfaNodeCommon& { return record.common; }, record_->value);
}
XfaNodeCommon& XfaNode::common() noexcept {
  return std::visit([](auto& record) -> XfaNodeCommon& { return record.common; }, record_->value);
}

// Compares contents, not pointers, and descends through the children's own comparisons.
bool operator==(const XfaNode& a, const XfaNode& b) {
  return a.kind_ == b.kind_ && a.record_->value == b.record_->value;
}

bool operator==(const XfaPageArea& a, const XfaPageArea& b) {
  return a.name == b.name && a.width == b.width && a.height == b.height && a.content_areas == b.content_areas &&
         a.nodes == b.nodes && a.max_occur == b.max_occur;
}

// Members are listed by hand here and in the operators around it, so a new member counts towards
// equality only once it is added.
bool operator==(const XfaSubform& a, const XfaSubform& b) {
  return a.common == b.common && a.occur == b.occur && a.children == b.children && a.events == b.events &&
         a.column_widths == b.column_widths && a.page_set == b.page_set && a.overflow_leader == b.overflow_leader &&
         a.break_before == b.break_before && a.break_after == b.break_after && a.layout_kind == b.layout_kind;
}

bool operator==(const XfaArea& a, const XfaArea& b) {
  return a.common == b.common && a.children == b.children;
}

// An ordinary copy is already deep, as the child nodes duplicate their records. The same holds for
// the clone functions below.
XfaSubform XfaSubform::clone() const {
  return *this;
}

std::vector<XfaNode> clone_xfa_nodes(const std::vector<XfaNode>& nodes) {
  return nodes;
}
std::vector<XfaScript> clone_xfa_events(const std::vector<XfaScript>& events) {
  return events;
}
std::vector<XfaPageArea> clone_page_areas(const std::vector<XfaPageArea>& areas) {
  return areas;
}
std::vector<XfaRichParagraph> clone_xfa_paragraphs(const std::vector<XfaRichParagraph>& paragraphs) {
  return paragraphs;
}

}  // namespace quirelet::xfa
