#pragma once
// Comments carried by XFDF and FDF: the shared vocabulary, placing an imported comment on its
// page, and the two importers.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/xfa/xml.hpp"
#include "quirelet/xfdf/records.hpp"

namespace quirelet::xfdf {

struct AnnotationKind {
  std::string_view subtype;
  std::string_view element;
};

inline constexpr std::array<AnnotationKind, 17> XfdfAnnotationKinds{{
    {"Text", "text"},
    {"FreeText", "freetext"},
    {"Line", "line"},
    {"Square", "square"},
    {"Circle", "circle"},
    {"Polygon", "polygon"},
    {"PolyLine", "polyline"},
    {"Highlight", "highlight"},
    {"Underline", "underline"},
    {"Squiggly", "squiggly"},
    {"StrikeOut", "strikeout"},
    {"Stamp", "stamp"},
    {"Caret", "caret"},
    {"Ink", "ink"},
    {"FileAttachment", "fileattachment"},
    {"Sound", "sound"},
    {"Redact", "redact"},
}};

struct FlagName {
  std::uint32_t bit;
  std::string_view name;
};

inline constexpr std::array<FlagName, 9> AnnotationFlagNames{{
    {1, "invisible"},
    {2, "hidden"},
    {4, "print"},
    {8, "nozoom"},
    {16, "norotate"},
    {32, "noview"},
    {64, "readonly"},
    {128, "locked"},
    {256, "togglenoview"},
}};

// The row of a PDF Subtype name, compared exactly.
[[nodiscard]] const AnnotationKind* kind_of_subtype(std::string_view subtype) noexcept;

// The NM of an annotation as text; none for anything but a string or a name.
[[nodiscard]] std::optional<std::string> annotation_name_text(const cos::CosDocument& document,
                                                              const cos::CosDictionary& annotation);
// Stores the comment, draws its appearance and lists it on the page, unlinking an earlier
// comment with the same NM.
[[nodiscard]] FormDataResult<cos::ObjectId> add_annotation_to_page(cos::CosDocument& document, cos::ObjectId page,
                                                                   cos::CosDictionary annotation);
// The first comment listed by reference on any page whose NM is this text.
[[nodiscard]] std::optional<cos::ObjectId> find_annotation_by_name(const cos::CosDocument& document,
                                                                   std::string_view name);
// Sets IRT on the reply's object; fails when that object is no dictionary.
[[nodiscard]] FormDataResult<void> link_reply(cos::CosDocument& document, cos::ObjectId reply, cos::ObjectId target);

[[nodiscard]] FormDataResult<void> import_xfdf_comments(cos::CosDocument& document, pugi::xml_node annots,
                                                        FormDataImportReport& report);
[[nodiscard]] FormDataResult<void> import_fdf_comments(cos::CosDocument& document, const cos::CosDocument& source,
                                                       const cos::CosDictionary& fdf, FormDataImportReport& report);

// Appends one XFDF element per comment of the document, page by page.
void write_xfdf_annotations(const cos::CosDocument& document, std::string& out);

}  // namespace quirelet::xfdf
