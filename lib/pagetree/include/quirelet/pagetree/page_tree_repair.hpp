#pragma once
// A page tree that other readers read as this program does. The walker forgives much that
// strict readers do not (a node without a number for /Count, a node that is a stream, kids that
// loop back, a /Parent that names another node): a file written with such a tree opens with no
// pages elsewhere, however many this program shows. Before a document is written its tree is
// checked, and one that is not sound is replaced by one node holding every page.
#include <cstddef>

#include "quirelet/cos/document.hpp"

namespace quirelet::pagetree {

// Whether the catalog's /Pages names a dictionary of /Type /Pages and every node below it is a
// dictionary of /Type /Pages, reached once, with a /Kids array of references, an Integer /Count
// equal to the pages below it, and, below the top, a /Parent naming the node above; and every
// leaf is a dictionary of /Type /Page whose /Parent names its node. A catalog without a page
// tree has no sound one.
[[nodiscard]] bool page_tree_is_sound(const cos::CosDocument& doc);

// Gives every page and node written directly inside a /Kids array (which `flatten_page_tree`
// cannot list, having no object to name) an object of its own, with /Parent naming the node
// whose /Kids held it; the array then refers to it. Gives how many were numbered; the changes go
// through the document's change map.
std::size_t number_direct_kids(cos::CosDocument& doc);

// Numbers the direct kids, then leaves a sound tree as it is. Otherwise makes one: the pages
// `flatten_page_tree` finds become, in that order, the kids of one new node that the catalog's
// /Pages names, each with what it inherited copied in. A page the tree lists twice is two
// pages, the second a new copy of the first; an object listed as a page that is something else
// (a font, the catalog, a stream) stays what it is, and the page is a new object holding the
// page entries it had; a /Contents that is neither a stream nor an array is left out, as it
// draws nothing. The changes go through the document's change map. Gives the number of
// pages the tree holds afterwards; 0 also when the document has no catalog dictionary to hang
// a tree on.
std::size_t make_page_tree_sound(cos::CosDocument& doc);

}  // namespace quirelet::pagetree
