// Every argument message of the saving, history, organisation, bookmark, box, protection and
// initial-view tools, each from a call that leaves the document untouched.
#include <gtest/gtest.h>

#include "fixtures.hpp"

namespace quirelet::automation {
namespace {

// A table of tool calls that must all be refused, run in sequence against one open three-page
// document. Each row holds a tool name, its arguments as JSON text and the exact message expected,
// or a null message where any refusal text will do. The loop sends each row through
// fixtures::call, which hands back an error as a string starting with "error: ". Because the
// session is shared, a call that wrongly succeeded could upset later rows, and the checks after
// the loop look for an undo step or a dirty flag left behind.
struct ErrorCase {
  const char* tool;
  const char* args;
  const char* message;
};

// Rows differ on purpose in the document id they use. Id 9 isn't open, so a row with id 9 that
// expects an argument message proves the argument is checked before the document is looked up:
// page_rotate with 45 degrees reports the degrees, not the id. The doc_protect row with id 9 and
// valid arguments then expects "no open document", which shows where the lookup comes. When adding
// a row, choose the id by which of the two checks should win.
TEST(DocumentToolErrors, EveryArgumentMessage) {
  ToolSession session;
  // The document gets id 1 and has three pages, which the range messages quote. It comes from
  // memory and has no file path, so doc_save without a path has to refuse; it also starts without
  // edits, so undo and redo have nothing to act on.
  fixtures::open_in(session, fixtures::letter_pages(3));
  // Some rows contain two faults to pin which one is reported first. With "copy": false and
  // "printing": 5 the answer is about printing, and it asks for permissions_password before it
  // looks at the type of 5. With valid margins and a rect of two numbers, the length of rect is
  // reported before the clash between the two. For page_move the upper limit is 4 in a document of
  // three pages, one past the last, so pages can go to the end. Names are matched by exact case:
  // "Even", "Roman", "Pages" and "Right" are all unknown.
  const ErrorCase cases[] = {
      {"doc_save", R"({"doc": 1})", "the document has never been saved: pass a path"},
      {"doc_save", R"({"doc": 1, "path": 4})", "path must be a string"},
      {"doc_save", R"({"doc": 1, "path": "x.pdf", "full": "yes", "flatten_fill_sign": true})",
       "full must be true or false"},
      {"doc_save", R"({"doc": 1, "path": "x.pdf", "flatten_fill_sign": 1})", "flatten_fill_sign must be true or false"},
      {"doc_save", R"({"doc": 2})", "no open document with id 2 (see doc_list)"},
      {"doc_close", R"({"doc": 1, "discard_changes": "yes"})", "discard_changes must be true or false"},
      {"doc_set_info", R"({"doc": 9, "key": "Title"})", "doc_set_info: missing argument value"},
      {"doc_set_info", R"({"doc": 9, "key": 1, "value": 2})", "key must be a string"},
      {"doc_set_info", R"({"doc": 1, "key": "Title", "value": 3})", "value must be a string"},
      {"edit_undo", R"({"doc": 1})", "nothing to undo"},
      {"edit_redo", R"({"doc": 1})", "nothing to redo"},
      {"doc_open_revision", R"({"doc": 1})", "doc_open_revision: missing argument revision"},
      {"doc_open_revision", R"({"doc": 1, "revision": 1.5})", "revision must be an integer"},
      {"doc_flatten", R"({"doc": 1, "comments": false, "fields": false})", "nothing to flatten"},
      {"doc_flatten", R"({"doc": 1, "comments": "no"})", "comments must be true or false"},
      {"page_rotate", R"({"doc": 9, "degrees": 45})", "degrees must be a multiple of 90"},
      {"page_rotate", R"({"doc": 1, "degrees": 90, "subset": "Even"})", "unknown subset Even (all, even, odd)"},
      {"page_rotate", R"({"doc": 1, "degrees": 90, "orientation": "wide"})",
       "unknown orientation wide (all, landscape, portrait)"},
      {"page_rotate", R"({"doc": 1, "degrees": 90, "orientation": "landscape"})", "no pages match the filters"},
      {"page_rotate", R"({"doc": 1, "degrees": 90, "pages": [4]})", "page 4 is out of range: the document has 3 pages"},
      {"page_delete", R"({"doc": 1, "pages": []})", "pages must list at least one page"},
      {"page_move", R"({"doc": 1, "pages": [1], "to": 0})", "to must be between 1 and 4 (the document has 3 pages)"},
      {"page_move", R"({"doc": 1, "pages": [1], "to": 1.5})", "to must be an integer"},
      {"page_replace", R"({"doc": 1, "pages": [1], "path": "/nonexistent/q.pdf"})",
       "/nonexistent/q.pdf: No such file or directory"},
      {"page_number", R"({"doc": 1, "from": 3, "to": 2})", "from and to must satisfy 1 ≤ from ≤ to ≤ 3"},
      {"page_number", R"({"doc": 1, "from": 1, "to": 4})", "from and to must satisfy 1 ≤ from ≤ to ≤ 3"},
      {"page_number", R"({"doc": 1, "from": 1, "to": 2, "style": "Roman"})", "unknown style Roman"},
      {"bookmark_rename", R"({"doc": 1, "path": [], "title": "x"})", "path must not be empty"},
      {"bookmark_rename", R"({"doc": 1, "path": [0, 1], "title": "x"})", "path must be 1-based positions"},
      {"bookmark_move", R"({"doc": 1, "path": [1], "parent": [0]})", "parent must be 1-based positions"},
      {"bookmark_add", R"({"doc": 1, "page": 1})", "bookmark_add: missing argument title"},
      {"bookmark_add", R"({"doc": 1, "page": 1, "title": ""})", "the title must not be empty"},
      {"bookmark_set_page", R"({"doc": 1, "path": [1], "page": 4})",
       "page 4 is out of range: the document has 3 pages"},
      {"bookmark_delete", R"({"doc": 1, "path": [1]})", nullptr},
      {"page_set_box", R"({"doc": 1, "box": "trimbox"})", "unknown box trimbox"},
      {"page_set_box", R"({"doc": 1, "box": 2})", "box must be a string"},
      {"page_set_box", R"({"doc": 1, "margins": [36, 36, 36]})", "margins must be 4 numbers"},
      {"page_set_box", R"({"doc": 1, "margins": [1, 1, 1, 1], "rect": [1, 2]})", "rect must be 4 numbers"},
      {"page_set_box", R"({"doc": 1, "margins": [1, 1, 1, 1], "rect": [1, 2, 3, 4]})",
       "pass margins or rect, not both"},
      {"page_set_box", R"({"doc": 1, "pages": [1, 2], "rect": [1, 2, 3, 4]})",
       "rect applies to a single page; use margins for several"},
      {"page_set_box", R"({"doc": 1, "box": "media"})", "the media box can't be removed"},
      {"doc_protect", R"({"doc": 9, "permissions_password": 5})", "permissions_password must be a string"},
      {"doc_protect", R"({"doc": 9, "open_password": "a", "printing": "low"})",
       "`printing` needs `permissions_password`: with open_password alone the document is encrypted but nothing is "
       "restricted"},
      {"doc_protect", R"({"doc": 9, "copy": false, "printing": 5})",
       "`printing` needs `permissions_password`: with open_password alone the document is encrypted but nothing is "
       "restricted"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "open_password": 1})",
       "open_password must be a string"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "printing": 5})", "printing must be a string"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "printing": "all"})", "unknown printing all"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "changes": 1})", "changes must be a string"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "changes": "Pages"})", "unknown changes Pages"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "copy": 1})", "copy must be true or false"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "accessibility": 1})",
       "accessibility must be true or false"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "compatibility": 1})",
       "compatibility must be a string"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "compatibility": "aes"})",
       "unknown compatibility aes"},
      {"doc_protect", R"({"doc": 9, "permissions_password": "p", "encrypt_metadata": "no"})",
       "encrypt_metadata must be true or false"},
      {"doc_protect", R"({"doc": 9, "open_password": "a"})", "no open document with id 9 (see doc_list)"},
      {"doc_protect", R"({"doc": 1})", "enter a password to open the document, a permissions password, or both"},
      {"doc_protect", R"({"doc": 1, "open_password": "same", "permissions_password": "same"})",
       "the open password and the permissions password must be different"},
      {"doc_protect", R"({"doc": 1, "open_password": "é", "compatibility": "rc4-40"})",
       "this compatibility level supports only plain ASCII passwords; use AES-256 (Acrobat X and later)"},
      {"doc_protect", R"({"doc": 1, "open_password": ""})", "passwords can't be empty"},
      {"doc_unprotect", R"({"doc": 1})", "the document isn't protected"},
      {"doc_initial_view", R"({"doc": 1, "navigation": "Page"})", "unknown navigation Page"},
      {"doc_initial_view", R"({"doc": 1, "navigation": 1})", "navigation must be a string"},
      {"doc_initial_view", R"({"doc": 1, "layout": "two-up"})", "unknown layout two-up"},
      {"doc_initial_view", R"({"doc": 1, "layout": true})", "layout must be a string"},
      {"doc_initial_view", R"({"doc": 1, "magnification": "150%"})", "unknown magnification 150%"},
      {"doc_initial_view", R"({"doc": 1, "magnification": [1]})", "magnification is a name or a percentage"},
      {"doc_initial_view", R"({"doc": 1, "page": "2"})", "page must be an integer"},
      {"doc_initial_view", R"({"doc": 1, "hide_toolbar": 1})", "hide_toolbar must be true or false"},
      {"doc_initial_view", R"({"doc": 1, "language": 1})", "language must be a string"},
      {"doc_initial_view", R"({"doc": 1, "binding": 1})", "binding must be a string"},
      {"doc_initial_view", R"({"doc": 1, "binding": "Right"})", "binding is left or right, not Right"},
      {"doc_revisions", R"({"doc": 7})", "no open document with id 7 (see doc_list)"},
  };
  // Rows run in table order against the same document. The edit_undo and edit_redo rows expect
  // empty history, so they also depend on the rows before them having changed nothing.
  for (const ErrorCase& c : cases) {
    // The arguments are passed as JSON text, so a row can carry a wrong type or leave a member out
    // just as a caller might.
    const Json answer = fixtures::call(session, c.tool, c.args);
    // Just the bookmark_delete row has no message: its path is well formed, but the document has
    // no bookmark at position 1. This test must come before the comparison below, since building a
    // std::string from a null pointer is undefined behaviour.
    if (c.message == nullptr) {
      // A path naming no bookmark is the organiser's to report; only its kind matters here.
      EXPECT_TRUE(answer.is_string()) << c.tool << c.args;
      continue;
    }
    // The whole string is compared, so a change of wording in a tool needs the same change in the
    // table. The tool and its arguments are printed on failure, because the loop gives no other
    // sign of which row failed.
    EXPECT_EQ(answer, "error: " + std::string(c.message)) << c.tool << c.args;
  }
  // Reads the state back through doc_list after all rows have run. The document must still be
  // first in the list, so this also relies on the doc_close row having been refused.
  const Json summary = fixtures::call(session, "doc_list", "{}")["documents"][0];
  // The undo member is null while there is no step to take back; an edit that slipped through
  // would put a value here.
  EXPECT_EQ(summary["undo"], nullptr) << "a refused call changed the document";
  // Checked apart from undo, so that a call which marks the document as changed without recording
  // an undo step is still caught.
  EXPECT_EQ(summary["dirty"], false);
}

}  // namespace
}  // namespace quirelet::automation
