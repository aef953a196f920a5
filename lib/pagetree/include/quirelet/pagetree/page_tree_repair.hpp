#pragma once
// A page tree that other readers read as this program does. The walker forgives much that
// strict readers do not (a node without a number for /Count, a node that is a stream, kids that
// loop back, a /Parent that names another node): a file written with such a tree opens with no
// pages elsewhere, however many this program shows. Before a document is written its tree is
// checked, and one that is not sound is replaced by one node holding every page.
#include <cstddef>

#include "quirelet/cos/document.hpp"

namespace quirelet::pagetree {

// Whether every node below the catalog's /Pages is a dictionary of /Type /Pages, reached once,
// with a /Kids array of references, an Integer /Count equal to the pages below it, and, below
// the top, a /Parent naming the node above; and every leaf is a dictionary of /Type /Page whose
// /Parent names its node. A catalog without a page tree has no sound one.
[[nodiscard]] bool page_tree_is_sound(const cos::CosDocument& doc);

// Leaves a sound tree as it is. Otherwise makes one: the pages `flatten_page_tree` finds (but a
// page /Kids list twice is two pages, the second a new copy of the first), or,
// when it finds none, every dictionary of /Type /Page in the file in the order of its bytes
// (as a renderer that cannot read the tree lists pages), each with what it inherited copied
// in, become the kids of one new node that the catalog's /Pages names. The changes go through
// the document's change map. Gives the number of pages the tree holds afterwards; 0 also when
// the document has no catalog dictionary to hang a tree on.
std::size_t make_page_tree_sound(cos::CosDocument& doc);

}  // namespace quirelet::pagetree
