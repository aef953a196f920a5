/*
 * Turns a form's bounding box into a clip path and tells whether an image's dictionary carries a
 * mask entry.
 */
#include "quirelet/pdf-interpret/xobject_drawing.hpp"

namespace quirelet::pdf_interpret {

Path form_bbox_clip(const FormXObject& form, const Matrix& ctm) {
  Path clip;
  clip.reserve(5);
  append_rect_path(clip, Rect{form.bbox[0], form.bbox[1], form.bbox[2], form.bbox[3]});
  // Transforming the path, not the Rect, keeps a rotated box rotated.
  transform_path(clip, ctm);
  return clip;
}

bool image_has_own_mask(const ImageXObject& image) {
  const SyntaxDict& dict = image.stream.dict;
  return dict.contains_key("SMaskInData") || dict.contains_key("SMask") || dict.contains_key("Mask");
}

}  // namespace quirelet::pdf_interpret
