/*
 * Builds the sample comments, and the picture object one of them needs, that tests hand to
 * create_comment. Each sample is wrapped by styled, so all share one colour, opacity, width and
 * author, and is paired with a label and the subtype name a test expects back. A caller runs
 * add_picture first and passes its result to every_kind, because the picture stamp sample stores
 * that object id and the id must exist in the document the comment is added to.
 */
#pragma once
// One new comment of each of the nineteen kinds, placed well inside a 612 by 792 page, for the
// round-trip and rendering tests.
#include <string>
#include <vector>

#include "quirelet/annot/new_comment.hpp"

namespace quirelet::annot::test {

// The subtype does not identify a case: drawing and ink signature both expect Ink, and text box,
// typewriter and callout all expect FreeText. That is why a failing case has to be traced by its
// name.
struct KindCase {
  std::string name;
  NewComment comment;
  std::string subtype;
};

// The page is not set here, so it stays at the default of NewComment. Tests elsewhere compare
// against these exact values, for example 0.8 0.1 0.1 in a written colour, so changing one breaks
// them.
inline NewComment styled(NewCommentKind kind, std::string contents = "note text") {
  NewComment c;
  c.color = {0.8, 0.1, 0.1};
  c.opacity = 1;
  c.width = 2;
  c.contents = std::move(contents);
  c.author = "Ann Example";
  c.kind = std::move(kind);
  return c;
}

// A picture object is needed by the picture stamp; `picture` is its id in the document.
inline std::vector<KindCase> every_kind(cos::ObjectId picture) {
  // Corners run upper left, upper right, lower left, lower right, not round the outline: x goes
  // from 100 to 300 and y from 500 to 520.
  const Quad quad{100, 520, 300, 520, 100, 500, 300, 500};
  std::vector<KindCase> cases;
  cases.push_back({"sticky note", styled(StickyNote{NoteIcon::Comment, {100, 700}}), "Text"});
  cases.push_back({"highlight", styled(TextMarkup{0, {quad}}), "Highlight"});
  cases.push_back({"underline", styled(TextMarkup{1, {quad}}), "Underline"});
  cases.push_back({"strike-out", styled(TextMarkup{2, {quad}}), "StrikeOut"});
  cases.push_back({"squiggly", styled(TextMarkup{3, {quad}}), "Squiggly"});
  cases.push_back({"rectangle", styled(Rectangle{{100, 100}, {250, 200}}), "Square"});
  cases.push_back({"oval", styled(Oval{{300, 100}, {450, 200}}), "Circle"});
  cases.push_back({"line", styled(Line{LineEnding::Circle, LineEnding::ClosedArrow, {100, 300}, {300, 380}}), "Line"});
  cases.push_back({"drawing", styled(Drawing{{{{100, 400}, {150, 450}, {200, 410}, {250, 460}}}}), "Ink"});
  cases.push_back(
      {"text box", styled(TextBox{14, {320, 400}, {520, 470}}, "Hello there, a free text box"), "FreeText"});
  cases.push_back({"typewriter", styled(Typewriter{12, {320, 300}, {520, 330}}, "Typed"), "FreeText"});
  cases.push_back({"mark", styled(Mark{0, {100, 600}, {130, 630}}), "Stamp"});
  cases.push_back({"ink signature", styled(InkSignature{{{{400, 600}, {420, 640}, {450, 590}, {480, 630}}}}), "Ink"});
  cases.push_back({"stamp", styled(Stamp{3, {150, 600}, {330, 650}, std::string("by Ann")}), "Stamp"});
  cases.push_back({"placed signature",
                   styled(PlacedSignature{{350, 650}, {450, 690}, {{{0.1, 0.1}, {0.9, 0.2}, {0.5, 0.9}}}}), "Stamp"});
  cases.push_back({"picture stamp",
                   styled(PointStamp{1, {460, 650}, {560, 700}, picture, 2, 2, "Signature", std::nullopt}), "Stamp"});
  cases.push_back({"redaction mark", styled(RedactionMark{10, {1, 1, 1}, 0, 0, 0, {quad}, "Withheld"}), "Redact"});
  cases.push_back({"polygon", styled(Polygon{0, {{350, 220}, {450, 220}, {400, 290}}}), "Polygon"});
  cases.push_back({"cloud", styled(Polygon{1, {{470, 220}, {570, 220}, {570, 290}, {470, 290}}}), "Polygon"});
  cases.push_back({"connected lines",
                   styled(ConnectedLines{LineEnding::None, LineEnding::OpenArrow, {{50, 50}, {150, 80}, {250, 40}}}),
                   "PolyLine"});
  cases.push_back(
      {"callout",
       styled(Callout{LineEnding::OpenArrow, {350, 520}, {550, 580}, {320, 500}, {280, 470}, 12}, "Callout text"),
       "FreeText"});
  cases.push_back({"inserted text", styled(InsertedText{{310, 500}, {320, 512}}), "Caret"});
  cases.push_back({"file attachment",
                   styled(FileAttachment{AttachmentIcon::Paperclip, {560, 760}, " notes.txt ", {'h', 'i', '\n'}}),
                   "FileAttachment"});
  return cases;
}

// A 2 by 2 RGB image object for the picture stamp.
inline cos::ObjectId add_picture(cos::CosDocument& doc) {
  cos::CosDictionary image;
  image.set("Type", cos::CosObject::new_name("XObject"));
  image.set("Subtype", cos::CosObject::new_name("Image"));
  image.set("Width", cos::CosObject(2));
  image.set("Height", cos::CosObject(2));
  image.set("ColorSpace", cos::CosObject::new_name("DeviceRGB"));
  image.set("BitsPerComponent", cos::CosObject(8));
  // The length has to agree with the dictionary above: 2 by 2 pixels with three components of one
  // byte each make 12 bytes.
  const std::vector<std::uint8_t> pixels{0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 200};
  // The new object gets generation 0. Two documents built the same way give it the same number,
  // which lets a test reuse an id across them.
  return {doc.add_object(cos::CosStream::make(std::move(image), pixels)), 0};
}

}  // namespace quirelet::annot::test
