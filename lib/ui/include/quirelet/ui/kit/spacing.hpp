#pragma once
// Stated spaces between a window's items. The toolkit leaves its own item spacing under every
// item; a space of N points is the whole distance from one item's bottom to the next one's top,
// so that spacing is part of it, never added to it.

namespace quirelet::ui::kit {

// `points` from the bottom of the item above to the top of the next item.
void space_between(float points);

// `points` from the bottom of the item above to a dialog's closing row (`dialog_end_row`, or the
// dialog host's shared footer), which the modal frame sets one item spacing under the body's end.
void space_before_end_row(float points);

}  // namespace quirelet::ui::kit
