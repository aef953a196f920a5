// Catalogue entries 1 to 46, in catalogue order: documents, text, pages, bookmarks, page labels, forms, redaction,
// printing and added text. Every text here is what clients are shown; keep them exact.
#include "catalogue_entries.hpp"
#include "quirelet/automation/catalogue/schema_fragments.hpp"

namespace quirelet::automation {

// clang-format off
void append_documents_entries(std::vector<ToolSpec>& list, const SharedResultPair& shared) {
  // Appending order is the order of the list, so moving a block moves its tool. This tool takes no
  // `doc`, because it yields the id that other tools expect there. ToolFlags::None makes entry()
  // set both the read-only and the destructive marker to false; a tool can never carry both, since
  // one flag value is compared with each.
  list.push_back(entry(
        "doc_open",
        "Open a PDF",
        "Open a PDF file and return its document id, page count and whether it can be edited.",
        make_object_schema(Json{
        {"path", Json{{"type", "string"}}},
        {"password", Json{{"type", "string"}, {"description", "User or owner password for encrypted files."}}}}, {"path"}),
        "file.open",
        ToolFlags::None));
  // The empty property set is Json::object() on purpose: a default-constructed Json is null, not
  // {}. The empty second argument means that no property is required. nullopt in the command
  // position leaves this tool without an associated command.
  list.push_back(entry(
        "doc_list",
        "List open documents",
        "List the open documents with their ids, page counts and unsaved state.",
        make_object_schema(Json::object(), {}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // Keep both pairs of braces even for a single property. An outer list holding one {"doc",
  // schema} pair becomes an object, whereas Json{"doc", schema} would become a two-item array and
  // no longer describe properties.
  list.push_back(entry(
        "doc_info",
        "Inspect a document",
        "Metadata, page sizes and labels, bookmarks, annotations, form fields, links, layers, attachments, fonts, security and repair notes.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "file.properties",
        ToolFlags::ReadOnly));
  // Losing edits takes an explicit discard_changes: true, since leaving it out makes the call fail
  // on unsaved changes. That default is told in the description alone and is not a "default" in
  // the schema.
  list.push_back(entry(
        "doc_close",
        "Close a document",
        "Close a document. Fails if it has unsaved changes unless discard_changes is true.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"discard_changes", Json{{"type", "boolean"}}}}, {"doc"}),
        "file.close",
        ToolFlags::None));
  // `full` has three states: true forces a rewrite, false forces an incremental update, and
  // leaving it out lets the target decide, incremental in place and full for a new path. Treating
  // absence as false would therefore change what saving to a new path does. The tool is marked
  // Destructive, as it writes over file content.
  list.push_back(entry(
        "doc_save",
        "Save a document",
        "Save to its own file (an incremental update, which keeps signatures valid) or to a new path (a full rewrite). The write is atomic. flatten_fill_sign bakes Fill & Sign text, marks and signatures into the page first and removes those annotations; other comments and form fields stay. Omit it, or pass false, to leave them editable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}, {"description", "Save as this file. Omit to save in place."}}},
        {"full", Json{
          {"type", "boolean"},
          {"description", "Force a full rewrite (or, with false, an incremental update)."}}},
        {"flatten_fill_sign", Json{
          {"type", "boolean"},
          {"description", "Bake Fill & Sign marks into the page before writing. Default false."}}}}, {"doc"}),
        "file.save",
        ToolFlags::Destructive));
  // `key` is an open string, not an enum, because the names in the description are examples. All
  // three properties are required, so there is no call form that merely reads an entry; doc_info
  // does that.
  list.push_back(entry(
        "doc_set_info",
        "Set document metadata",
        "Set a document information entry such as Title, Author, Subject or Keywords. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"key", Json{{"type", "string"}}},
        {"value", Json{{"type", "string"}}}}, {"doc", "key", "value"}),
        std::nullopt,
        ToolFlags::None));
  // The range 1 to 600 is in the schema, but the default of 96 is told only in the description, so
  // keep the two texts in step when changing either. The schema can bound `page` from below alone;
  // the upper limit depends on the document, which is what resolve_page checks.
  list.push_back(entry(
        "page_render",
        "Render a page",
        "Render one page to a PNG image (default 96 dpi, at most 600).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"dpi", Json{{"type", "number"}, {"minimum", 1}, {"maximum", 600}}}}, {"doc", "page"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // `pages` is optional and its absence means the whole document. The argument of
  // make_page_numbers_property_schema is the tail of a phrase, starting in lower case, so new
  // wording has to read on from a noun such as "pages".
  list.push_back(entry(
        "text_extract",
        "Extract text",
        "Extract the text of some or all pages, in reading order.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to extract (default: all)")}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // minLength 1 keeps out the empty query, which could match anywhere. A query of one space still
  // meets it, since the length counts characters. `limit` has a lower bound and no upper one, and
  // its default of 500 stands in the description only.
  list.push_back(entry(
        "text_find",
        "Find text",
        "Find a phrase (case-insensitive, whitespace-normalised) and return each match with its page and line rectangles in points (origin top-left).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"query", Json{{"type", "string"}, {"minLength", 1}}},
        {"limit", Json{{"type", "integer"}, {"minimum", 1}, {"description", "Maximum matches (default 500)."}}}}, {"doc", "query"}),
        "edit.find",
        ToolFlags::ReadOnly));
  // The three selectors narrow each other. With pages 1 to 6 listed and subset "even", pages 2, 4
  // and 6 remain, and orientation then filters those. `degrees` may be negative for a
  // counterclockwise turn. The multiple-of-90 rule is in the description; the schema itself says
  // just integer.
  list.push_back(entry(
        "page_rotate",
        "Rotate pages",
        "Rotate pages by a multiple of 90 degrees (positive is clockwise): the listed pages (default all), filtered by subset (all, even, odd page numbers) and orientation (all, landscape, portrait). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to rotate (default: all)")},
        {"degrees", Json{{"type", "integer"}}},
        {"subset", Json{{"type", "string"}, {"enum", Json::array({"all", "even", "odd"})}}},
        {"orientation", Json{{"type", "string"}, {"enum", Json::array({"all", "landscape", "portrait"})}}}}, {"doc", "degrees"}),
        "page.rotate",
        ToolFlags::None));
  // `pages` is required here, while page_rotate and text_extract read its absence as all pages.
  // That keeps a forgotten argument from selecting the whole document for deletion. The tool is
  // marked Destructive even though the step can be undone until the document is saved.
  list.push_back(entry(
        "page_delete",
        "Delete pages",
        "Delete pages. Undoable until saved.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to delete")}}, {"doc", "pages"}),
        "page.delete",
        ToolFlags::Destructive));
  // `to` refers to the numbering before the move, so a client can use the page numbers it
  // currently sees without allowing for the pages being lifted out. The largest valid value
  // depends on the document, so the schema states only the minimum.
  list.push_back(entry(
        "page_move",
        "Move pages",
        "Move pages so the first of them lands at position `to` (1-based, counted before the move). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to move")},
        {"to", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "pages", "to"}),
        std::nullopt,
        ToolFlags::None));
  // `at` is the number the new page will have, so in a 3-page document 4 puts it at the end.
  // read_insert_position accepts the same range, 1 to page count plus 1. Width and height are
  // independent options, each in points.
  list.push_back(entry(
        "page_insert_blank",
        "Insert a blank page",
        "Insert a blank page so it becomes page `at`. Size defaults to the neighbouring page. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"at", Json{{"type", "integer"}, {"minimum", 1}}},
        {"width", Json{{"type", "number"}, {"description", "Points."}}},
        {"height", Json{{"type", "number"}, {"description", "Points."}}}}, {"doc", "at"}),
        "page.insert_blank",
        ToolFlags::None));
  // Two documents are involved: `at` is a position in `doc`, while `pages` counts pages of the
  // file at `path`. Checking `pages` against the page count of `doc`, as resolve_page_list does,
  // would apply the wrong limit.
  list.push_back(entry(
        "page_insert_file",
        "Insert pages from a file",
        "Insert pages of another PDF so the first becomes page `at`. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}},
        {"at", Json{{"type", "integer"}, {"minimum", 1}}},
        {"pages", make_page_numbers_property_schema("of the source file (default: all)")}}, {"doc", "path", "at"}),
        "page.insert",
        ToolFlags::None));
  // Two output styles share one schema: a single new PDF through `out` and `open`, or one file per
  // page through `separate` and `out_dir`. The schema does not tie these together, so the
  // description has to. `delete` also changes the source document, which is why this is not marked
  // ReadOnly.
  list.push_back(entry(
        "page_extract",
        "Extract pages",
        "Copy pages into a new PDF (links, bookmarks, fields and layers that belong to them come along). separate: true writes each page as its own file into out_dir; delete: true removes the pages from this document afterwards (undoable).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to extract")},
        {"out", shared.out},
        {"open", shared.open},
        {"separate", Json{{"type", "boolean"}}},
        {"out_dir", Json{{"type", "string"}}},
        {"delete", Json{{"type", "boolean"}}}}, {"doc", "pages"}),
        "page.extract",
        ToolFlags::None));
  // The arrays `pages` and `passwords` are matched to `paths` by index, so their items allow null
  // as a placeholder. For three files, [null, "2-4", null] limits the second file alone. Each
  // `pages` item is a range in text form, not the list of integers that the page tools take.
  list.push_back(entry(
        "doc_combine",
        "Combine files",
        "Combine PDFs, in order, into one (bookmarks are kept under one entry per file). pages optionally chooses each file's pages, in step with paths: a range such as \"1-3, 6\" or null for all pages. passwords, also in step with paths, opens encrypted files (the open password, or the permissions password where a file's security doesn't allow copying pages; null for none). The result is not encrypted. Passwords are never echoed back.",
        make_object_schema(Json{
        {"paths", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"minItems", 2}}},
        {"pages", Json{{"type", "array"}, {"items", Json{{"type", Json::array({"string", "null"})}}}}},
        {"passwords", Json{{"type", "array"}, {"items", Json{{"type", Json::array({"string", "null"})}}}}},
        {"out", shared.out},
        {"open", shared.open}}, {"paths"}),
        "page.combine",
        ToolFlags::None));
  // One input file is enough here, whereas doc_combine needs two, because converting a single file
  // is already useful. With `mode` left out the files are combined; `out_dir` belongs to
  // "separate". The limit of 1000 files is in the schema and not in the description.
  list.push_back(entry(
        "doc_create_multiple",
        "Create PDF from multiple files",
        "Convert several files (PDFs, PNG/JPEG/JPEG 2000/TIFF/GIF/BMP images, .txt files) to PDF in one run. mode \"combine\" (default) joins them, in order, into one PDF with a bookmark per file; pages optionally chooses each file's pages, in step with paths (a range such as \"1-3, 6\" or null). mode \"separate\" writes one PDF per file into out_dir (files that are already PDFs are skipped; existing files are never overwritten) and reports each file's result.",
        make_object_schema(Json{
        {"paths", Json{
          {"type", "array"},
          {"items", Json{{"type", "string"}}},
          {"minItems", 1},
          {"maxItems", 1000}}},
        {"mode", Json{{"type", "string"}, {"enum", Json::array({"combine", "separate"})}}},
        {"pages", Json{{"type", "array"}, {"items", Json{{"type", Json::array({"string", "null"})}}}}},
        {"out", shared.out},
        {"open", shared.open},
        {"out_dir", Json{{"type", "string"}, {"description", "Folder for mode \"separate\"."}}}}, {"paths"}),
        "create.multiple",
        ToolFlags::None));
  // The ways to split are all optional in the schema, so the description alone tells clients to
  // choose one. For a 10-page document, `before` [4, 8] yields pages 1-3, 4-7 and 8-10. The
  // exclusive minimum lets max_mb be a fraction such as 0.5 but not 0.
  list.push_back(entry(
        "doc_split",
        "Split a document",
        "Split into several files written to out_dir: every N pages, before given pages, at top-level bookmarks (bookmarks: true; files named after them), or by file size (max_mb). Files are <name>-partK.pdf.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"every", Json{{"type", "integer"}, {"minimum", 1}}},
        {"before", make_page_numbers_property_schema("that start a new part")},
        {"bookmarks", Json{{"type", "boolean"}}},
        {"max_mb", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"out_dir", Json{{"type", "string"}}}}, {"doc", "out_dir"}),
        "page.split",
        ToolFlags::None));
  // This is where clients get the paths that the other bookmark tools take. A path is made of
  // positions, so adding, moving or deleting a bookmark can shift the paths of its neighbours, and
  // a list fetched earlier may then point elsewhere.
  list.push_back(entry(
        "bookmark_list",
        "List bookmarks",
        "The bookmark tree with each bookmark's path, title, target page and open state.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // The new bookmark has no path yet, so its place is given by `parent` and `position`. Leaving
  // out the first means the top level and leaving out the second means last, so title and page
  // suffice for the simplest call.
  list.push_back(entry(
        "bookmark_add",
        "Add a bookmark",
        "Add a bookmark that goes to a page, under a parent bookmark (or at the top level), at a position. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"title", Json{{"type", "string"}, {"minLength", 1}}},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"parent", make_bookmark_path_property_schema("Parent bookmark (omit for the top level)")},
        {"position", Json{
          {"type", "integer"},
          {"minimum", 1},
          {"description", "1-based position among the parent's children (default: last)."}}}}, {"doc", "title", "page"}),
        std::nullopt,
        ToolFlags::None));
  // `path` is a list of positions in the bookmark tools but a file name in tools such as doc_open,
  // so the two need different readers: require_bookmark_path_arg for the former. Addressing by
  // position also works when several bookmarks have the same title.
  list.push_back(entry(
        "bookmark_rename",
        "Rename a bookmark",
        "Change a bookmark's title. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", make_bookmark_path_property_schema("The bookmark")},
        {"title", Json{{"type", "string"}, {"minLength", 1}}}}, {"doc", "path", "title"}),
        std::nullopt,
        ToolFlags::None));
  // The whole subtree goes, so a path to a parent covers its children. Later siblings move up
  // afterwards: once [2] is deleted, the former [3] is [2]. Deleting several siblings by known
  // paths therefore works from the last to the first.
  list.push_back(entry(
        "bookmark_delete",
        "Delete a bookmark",
        "Delete a bookmark and the bookmarks under it. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", make_bookmark_path_property_schema("The bookmark")}}, {"doc", "path"}),
        std::nullopt,
        ToolFlags::Destructive));
  // `position` counts after the bookmark has been taken out. With siblings A, B, C, moving A to
  // position 2 gives B, A, C. An absent `parent` means the top level, so reordering inside a
  // nested level requires naming that level's parent again.
  list.push_back(entry(
        "bookmark_move",
        "Move a bookmark",
        "Move a bookmark (with its children) under another parent, or within its level. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", make_bookmark_path_property_schema("The bookmark to move")},
        {"parent", make_bookmark_path_property_schema("New parent (omit for the top level)")},
        {"position", Json{
          {"type", "integer"},
          {"minimum", 1},
          {"description", "1-based position among the new parent's children, counted after the bookmark is removed (default: last)."}}}}, {"doc", "path"}),
        std::nullopt,
        ToolFlags::None));
  // `path` and `page` both count from 1 but in different spaces: positions in the bookmark tree
  // and pages of the document. This changes the target alone, so the bookmark's own path stays
  // valid afterwards.
  list.push_back(entry(
        "bookmark_set_page",
        "Set a bookmark's page",
        "Point a bookmark at another page. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", make_bookmark_path_property_schema("The bookmark")},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "path", "page"}),
        std::nullopt,
        ToolFlags::None));
  // This changes page labels, not page order. `start` numbers the first page of the range, so
  // style "lower-roman" with start 5 gives v, vi, vii. Prefix "A-" with the default style gives
  // A-1, A-2, and style "none" leaves the prefix alone. Both ends of the range are required.
  list.push_back(entry(
        "page_number",
        "Number pages",
        "Label a range of pages (e.g. i, ii, iii for front matter, or A-1, A-2 for an appendix). Later pages keep their labels. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"from", Json{{"type", "integer"}, {"minimum", 1}}},
        {"to", Json{{"type", "integer"}, {"minimum", 1}}},
        {"style", Json{
          {"type", "string"},
          {"enum", Json::array({"decimal", "upper-roman", "lower-roman", "upper-alpha", "lower-alpha", "none"})},
          {"description", "Numbering style (default decimal; none = prefix only)."}}},
        {"prefix", Json{{"type", "string"}}},
        {"start", Json{
          {"type", "integer"},
          {"minimum", 1},
          {"description", "Number of the first page in the range (default 1)."}}}}, {"doc", "from", "to"}),
        std::nullopt,
        ToolFlags::None));
  // The names returned here are the keys that form_fill expects and the `field` values of the
  // other form tools. Rotation is counterclockwise, the opposite of page_rotate, where positive is
  // clockwise, so a value can't be carried from one to the other unchanged.
  list.push_back(entry(
        "form_fields",
        "List form fields",
        "Every interactive form field: name, type (text, checkbox, radio, combo, list, button, signature), value, options, page, rect (top-left-origin points) and rotation (0, 90, 180 or 270 degrees counterclockwise), read-only and required flags.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // The schema leaves the member types of `values` open because they depend on each field:
  // {"Text1": "abc", "Check Box1": true} is one valid mix. A type restriction such as the one on
  // `flags` in form_set_props would shut out some kinds of field.
  list.push_back(entry(
        "form_fill",
        "Fill in form fields",
        "Set several fields at once (one undo step). values maps field names (from form_fields) to: a string for text fields, combo boxes and radio groups (an option), true/false for check boxes, an array of strings for multi-select lists. Appearances are regenerated so every viewer shows the values.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"values", Json{{"type", "object"}, {"description", "Field name → value."}}}}, {"doc", "values"}),
        std::nullopt,
        ToolFlags::None));
  // Leaving out `fields` resets the entire form, so the widest effect needs the fewest arguments.
  // It goes back to each field's default value, which form_set_props can set, and that is not
  // necessarily empty.
  list.push_back(entry(
        "form_reset",
        "Clear form",
        "Reset fields to their default values: all of them, or only those listed. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"fields", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::Destructive));
  // One flat schema serves all field types, so options that suit a single type, such as `group`
  // for radio buttons or `caption` for buttons, are not tied to it by the schema. "date" and
  // "image" can be created here but are not among the types form_fields reports. minItems and
  // maxItems together fix rect at four numbers, the length get_rect_arg demands.
  list.push_back(entry(
        "form_add_field",
        "Prepare form: add a field",
        "Add a form field on a page. type: text, date, checkbox, radio, combo, list, button, image (a picture placeholder; fill it with form_set_image), signature. rect in points from the top-left of the displayed page [x0, y0, x1, y1]. name defaults to the next free name (Text1, Check Box1, Group1, Dropdown1, List Box1, Button1, Image1, Signature1, Date1). Radio buttons join the radio group named by group (a new group otherwise) with the export value export. Returns the field's name. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"type", Json{
          {"type", "string"},
          {"enum", Json::array({"text", "date", "checkbox", "radio", "combo", "list", "button", "image", "signature"})}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"name", Json{{"type", "string"}}},
        {"multiline", Json{{"type", "boolean"}}},
        {"group", Json{{"type", "string"}, {"description", "Radio group to join."}}},
        {"export", Json{{"type", "string"}, {"description", "Radio button export value (default Choice1)."}}},
        {"options", Json{
          {"type", "array"},
          {"items", Json{{"type", "string"}}},
          {"description", "Combo box / list box items."}}},
        {"editable", Json{{"type", "boolean"}, {"description", "Combo box accepts typed text."}}},
        {"multi_select", Json{{"type", "boolean"}}},
        {"caption", Json{{"type", "string"}, {"description", "Button label."}}}}, {"doc", "page", "type", "rect"}),
        std::nullopt,
        ToolFlags::None));
  // `page` is the page that receives the stamp, and `file_page` picks a page inside the picture's
  // own file. `at` marks the centre of the stamp, whereas in page_add_text it marks the top-left
  // corner, so the same point places the two differently.
  list.push_back(entry(
        "stamp_custom",
        "Add a custom stamp",
        "Stamp a picture: a PDF page (file_page, default 1) or an image file, centred at at [x, y] (points from the top-left of the displayed page) at its natural size, at most 200 pt. name labels it (default: the file name). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"path", Json{{"type", "string"}}},
        {"at", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 2},
          {"maxItems", 2}}},
        {"file_page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"name", Json{{"type", "string"}}},
        {"author", Json{{"type", "string"}}}}, {"doc", "page", "path", "at"}),
        "comment.stamp",
        ToolFlags::None));
  // The field must exist already; form_add_field with type "image" makes one. The formats listed
  // are fewer than those of doc_create_multiple, which also names JPEG 2000, so keep the two lists
  // separate when editing.
  list.push_back(entry(
        "form_set_image",
        "Set an image field's picture",
        "Show an image file (PNG, JPEG, TIFF, GIF or BMP) in an image field or button, scaled to fit and centred (what clicking an image field does). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"field", Json{{"type", "string"}}},
        {"path", Json{{"type", "string"}}}}, {"doc", "field", "path"}),
        std::nullopt,
        ToolFlags::None));
  // `field` finds the field by its current name and `name` gives the new one, so later calls after
  // a rename must use the new name. `format`, `validate` and `calculate` have no "type" in their
  // schemas because each takes an object or the string "none"; their shape is checked by
  // parse_format_property, parse_validate_property and parse_calculate_property. The ranges 0-4
  // and 0-3 in the format text match the caps in number_format, which lowers larger values to the
  // cap, so change both together. Properties left out stay as they are.
  list.push_back(entry(
        "form_set_props",
        "Field properties",
        "Change a field's properties (General and Options tabs): name (renames it), tooltip, read_only, required, multiline, max_length (0 = no limit), options (combo/list items), font_size (0 = auto), rect (position), rotation (0, 90, 180 or 270 degrees counterclockwise; changing between horizontal and vertical swaps width and height around the center), format, validate, calculate (the Format/Validate/Calculate tabs, run natively: values are checked, formatted and recalculated). Options tab: align (left, center, right), default (the value Reset form restores; for check boxes and radio buttons their on state, \"\" for off), flags { scroll, rich_text, password, file_select, spell_check, comb (needs max_length), sort, editable, multi_select, commit_immediately }, check_style (check boxes and radio buttons: check, circle, cross, diamond, square, star). Only the given ones change. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"field", Json{{"type", "string"}, {"description", "The field's current name."}}},
        {"name", Json{{"type", "string"}}},
        {"tooltip", Json{{"type", "string"}}},
        {"read_only", Json{{"type", "boolean"}}},
        {"required", Json{{"type", "boolean"}}},
        {"multiline", Json{{"type", "boolean"}}},
        {"max_length", Json{{"type", "integer"}, {"minimum", 0}}},
        {"options", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
        {"align", Json{{"type", "string"}, {"enum", Json::array({"left", "center", "right"})}}},
        {"locked", Json{
          {"type", "boolean"},
          {"description", "Lock the field's properties (only unlocking is accepted while locked)."}}},
        {"default", Json{{"type", "string"}}},
        {"check_style", Json{
          {"type", "string"},
          {"enum", Json::array({"check", "circle", "cross", "diamond", "square", "star"})},
          {"description", "Check boxes and radio buttons: the mark shown when on."}}},
        {"flags", Json{{"type", "object"}, {"additionalProperties", Json{{"type", "boolean"}}}}},
        {"font_size", Json{{"type", "number"}, {"minimum", 0}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4},
          {"description", "Move/resize: points from the top-left of the displayed page."}}},
        {"rotation", Json{
          {"type", "integer"},
          {"enum", Json::array({0, 90, 180, 270})},
          {"description", "Widget rotation in degrees, counterclockwise. Changing between horizontal and vertical swaps the rectangle around its center."}}},
        {"appearance", Json{
          {"type", "object"},
          {"description", "Appearance tab: border, fill, text_color (#RRGGBB, a name or \"none\"), width (1 thin, 2 medium, 3 thick), style (solid, dashed, beveled, inset, underline), font (helvetica, times, courier)."}}},
        {"format", Json{
          {"description", "Format tab: {\"type\": \"number\", \"decimals\": 2, \"currency\": \"$\", \"separator\": 0-4, \"negative\": 0-3}, {\"type\": \"percent\"}, {\"type\": \"date\"|\"time\", \"pattern\": \"mm/dd/yyyy\"}, {\"type\": \"zip\"|\"zip4\"|\"phone\"|\"ssn\"}, {\"type\": \"mask\", \"mask\": \"AA-9999\"}, or \"none\"."}}},
        {"validate", Json{
          {"description", "Validate tab: {\"min\": 0, \"max\": 100} (either may be left out) or \"none\"."}}},
        {"calculate", Json{
          {"description", "Calculate tab: {\"op\": \"sum\"|\"product\"|\"average\"|\"min\"|\"max\", \"fields\": [\"a\", \"b\"]}, {\"notation\": \"Price * Qty\"} (simplified field notation), or \"none\"."}}}}, {"doc", "field"}),
        std::nullopt,
        ToolFlags::None));
  // Two uses share this entry: `order` with optional `pages` sets a rule for whole pages, and
  // `field` with `move` shifts one field by one place. Only `doc` is required, since neither pair
  // applies to both uses. Moving a field by three places takes three calls.
  list.push_back(entry(
        "form_tab_order",
        "Set the tab order",
        "Set the tab order of pages (default all): row (top to bottom, left to right), column, structure, or annotations (unspecified). Or order tabs manually: `field` with `move` earlier|later moves that field one place on its page. Returns the resulting order of fields. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"order", Json{
          {"type", "string"},
          {"enum", Json::array({"row", "column", "structure", "annotations"})}}},
        {"pages", make_page_numbers_property_schema("to set (default: all)")},
        {"field", Json{{"type", "string"}}},
        {"move", Json{{"type", "string"}, {"enum", Json::array({"earlier", "later"})}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // The format follows from the extension of `path`, and it limits the content: .xml, .csv and
  // .txt carry form data, while .xfdf and .fdf can hold comments as well. The document itself is
  // not changed; the Destructive flag goes with writing to a path the client names.
  list.push_back(entry(
        "doc_export_data",
        "Export comments or form data",
        "Write comments and/or form data to path; the extension picks the format: .xfdf or .fdf (comments and/or fields), .xml, .csv or .txt (form data). what: all (default), comments, fields.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}},
        {"what", Json{{"type", "string"}, {"enum", Json::array({"all", "comments", "fields"})}}}}, {"doc", "path"}),
        std::nullopt,
        ToolFlags::Destructive));
  // Here the format is detected from the content, not the extension as in doc_export_data, so a
  // file with an unusual name can still be read. Comments are matched by name and replaced, so
  // importing the same file twice does not double them.
  list.push_back(entry(
        "doc_import_data",
        "Import comments or form data",
        "Import comments and/or field values from an XFDF, FDF, XML, CSV or tab-delimited text file (detected from its content). Comments with the same name are replaced; values go through the form's formats and validation. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"path", Json{{"type", "string"}}}}, {"doc", "path"}),
        std::nullopt,
        ToolFlags::None));
  // A field can have several widgets, as a radio group does, and all of them go with it. There is
  // no argument for removing just one. The field is addressed by name, so a renamed field needs
  // its new name.
  list.push_back(entry(
        "form_delete_field",
        "Delete a field",
        "Delete a form field and all its widgets. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"field", Json{{"type", "string"}}}}, {"doc", "field"}),
        std::nullopt,
        ToolFlags::Destructive));
  // The four ways to select content exclude each other, but the schema requires just `doc` and
  // leaves that rule to the description. `page` goes with `rect`, while `pages` goes with the
  // other three. Marking removes nothing, so the flag is None; the removal is declared Destructive
  // at redact_apply.
  list.push_back(entry(
        "redact_mark",
        "Mark for redaction",
        "Mark content for redaction (nothing is removed until redact_apply). One of: rect [x0, y0, x1, y1] (points from the top-left of the displayed page) with page; find (text, every match); pattern (phone, email, credit-card, ssn, date: every match); whole_pages: true. find, pattern and whole_pages work on pages (default all). overlay: text shown on the box once applied; fill: box colour (default black). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"find", Json{{"type", "string"}, {"minLength", 1}}},
        {"pattern", Json{
          {"type", "string"},
          {"enum", Json::array({"phone", "email", "credit-card", "ssn", "date"})}}},
        {"whole_pages", Json{{"type", "boolean"}}},
        {"pages", make_page_numbers_property_schema("to search or mark (default: all)")},
        {"overlay", Json{{"type", "string"}}},
        {"fill", Json{{"type", "string"}, {"description", "#RRGGBB or a colour name."}}},
        {"author", Json{{"type", "string"}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // This is the second step after redact_mark. `pages` chooses marks by the page they are on, and
  // there is no way to name a single mark. Leaving it out applies all marks, so a client that
  // wants to keep some for later has to list pages.
  list.push_back(entry(
        "redact_apply",
        "Apply redactions",
        "Apply the redaction marks (all, or those on pages): text, images, vectors, comments and form fields under them are removed for good and boxes are drawn in their place. A verification pass fails the operation if anything readable remains. Undoable until saved; the saved file no longer contains the content.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("whose marks to apply (default: all)")}}, {"doc"}),
        std::nullopt,
        ToolFlags::Destructive));
  // There is no `pages` argument, so this clears the marks of the whole document. The page content
  // stays as it is; what is lost are the marks, and the entry is flagged Destructive for that.
  list.push_back(entry(
        "redact_clear",
        "Remove redaction marks",
        "Remove every redaction mark without applying it. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::Destructive));
  // This reports what doc_remove_hidden would take away, without changing the document. The nine
  // category names are written out here and again in that entry's enum, so a new or renamed
  // category has to be changed in both places for clients to pass the names on.
  list.push_back(entry(
        "doc_hidden_info",
        "Find hidden information",
        "What Remove Hidden Information would remove, by category (metadata, attachments, comments, form-fields, hidden-text, hidden-layers, bookmarks, links-actions-scripts, private-data) with counts.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // Leaving out `categories` removes every category, so the shortest call has the widest effect.
  // The enum sits inside `items`, so it restricts each element of the array and not the array as a
  // whole. A client can call doc_hidden_info first to see the counts.
  list.push_back(entry(
        "doc_remove_hidden",
        "Remove hidden information / Sanitize",
        "Remove the listed categories (see doc_hidden_info), or every category when none are listed (Sanitize Document). Form fields are flattened so their values stay visible. The next save rewrites the whole file. Undoable until saved.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"categories", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "string"},
              {"enum", Json::array({"metadata", "attachments", "comments", "form-fields", "hidden-text", "hidden-layers", "bookmarks", "links-actions-scripts", "private-data"})}}}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::Destructive));
  // Printers belong to the system and not to a document, so there is no `doc` argument and none
  // has to be open. The names listed are the ones that printer_options and doc_print take as
  // `printer`.
  list.push_back(entry(
        "printers",
        "List printers",
        "The printers the system's print spooler knows (CUPS on macOS and Linux), with the default marked.",
        make_object_schema(Json::object(), {}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // The keys and choices returned here are what doc_print takes in its `options` object. An empty
  // result on Windows is normal and not a failure, so clients should not read it as an unknown
  // printer.
  list.push_back(entry(
        "printer_options",
        "List printer options",
        "A printer driver's own job options (CUPS: from its PPD), such as the paper tray, paper type or finishing: key, label, group, default and choices. Pass chosen values to doc_print as options. Empty on Windows, where the driver's preferences window holds them.",
        make_object_schema(Json{
        {"printer", Json{{"type", "string"}}}}, {"printer"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // `pages` is text here, not an integer list, because it allows page labels and open ranges: in a
  // 10-page document "1-3, 6, 9-" means 1, 2, 3, 6, 9 and 10. get_int_list_arg would refuse it.
  // The schema requires `doc` alone, so the choice between `path` and `printer` is told only in
  // the description, as is which options belong to which layout; `scale`, for example, serves
  // custom and poster. Values in `options` must be strings, even those that look like numbers.
  list.push_back(entry(
        "doc_print",
        "Print",
        "Print with the Print dialog options, or save the print-ready PDF. pages: a range such as \"1-3, 6, 9-\" (page labels allowed; default all); subset odd/even; reverse. layout: fit (default), actual, shrink, custom (scale %), multiple (per_sheet 2/4/6/9/16, order, border, auto_rotate; cut-stack order arranges single-sided sheets for cutting into piles and stacking left to right, top to bottom, keeping sheet order within each pile; duplex must be off), booklet (booklet_subset both/front/back, binding left/right), poster (scale %, overlap pt, cut_marks). orientation auto/portrait/landscape; comments_forms document / document-and-markups (default) / document-and-stamps / form-fields-only; paper Letter/Legal/Tabloid/A3/A4/A5. Then path (save) or printer (a name or \"default\") with copies, collate, duplex off/long-edge/short-edge, grayscale, and options (driver options from printer_options, CUPS).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", Json{{"type", "string"}}},
        {"subset", Json{{"type", "string"}, {"enum", Json::array({"all", "odd", "even"})}}},
        {"reverse", Json{{"type", "boolean"}}},
        {"layout", Json{
          {"type", "string"},
          {"enum", Json::array({"fit", "actual", "shrink", "custom", "multiple", "booklet", "poster"})}}},
        {"scale", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"per_sheet", Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 256}}},
        {"order", Json{
          {"type", "string"},
          {"enum", Json::array({"horizontal", "horizontal-reversed", "vertical", "vertical-reversed", "cut-stack"})}}},
        {"border", Json{{"type", "boolean"}}},
        {"auto_rotate", Json{{"type", "boolean"}}},
        {"booklet_subset", Json{{"type", "string"}, {"enum", Json::array({"both", "front", "back"})}}},
        {"binding", Json{{"type", "string"}, {"enum", Json::array({"left", "right"})}}},
        {"overlap", Json{{"type", "number"}, {"minimum", 0}}},
        {"cut_marks", Json{{"type", "boolean"}}},
        {"orientation", Json{{"type", "string"}, {"enum", Json::array({"auto", "portrait", "landscape"})}}},
        {"comments_forms", Json{
          {"type", "string"},
          {"enum", Json::array({"document", "document-and-markups", "document-and-stamps", "form-fields-only"})}}},
        {"paper", Json{{"type", "string"}}},
        {"path", Json{{"type", "string"}}},
        {"printer", Json{{"type", "string"}}},
        {"copies", Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 999}}},
        {"collate", Json{{"type", "boolean"}}},
        {"duplex", Json{{"type", "string"}, {"enum", Json::array({"off", "long-edge", "short-edge"})}}},
        {"grayscale", Json{{"type", "boolean"}}},
        {"options", Json{
          {"type", "object"},
          {"additionalProperties", Json{{"type", "string"}}},
          {"description", "Printer driver options from printer_options: key → choice value."}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // The index starts again at 1 on each page, so an item is identified by page and index together.
  // It lists content placed by the add tools, so text that was part of the page from the start is
  // found with text_extract instead.
  list.push_back(entry(
        "content_list",
        "List added content",
        "Text and images added with page_add_text/page_add_image (or Edit a PDF ▸ Add content), per page with a 1-based index, rect (points from the top-left of the page), and text style.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // Placement is either `at` with an optional `width`, or `rect`, and the schema requires neither,
  // so the description carries that rule. With `at` [72, 72] and no width, lines wrap between x 72
  // and x 272, as the default width is 200. The exclusive minimum rules out a zero width, in which
  // no text could be laid out. minLength 1 keeps out empty text.
  list.push_back(entry(
        "page_add_text",
        "Add text to a page",
        "Add text as page content (not a comment). Place it with at [x, y] (top-left, points from the top-left of the displayed page) and width (wrap width, default 200), or rect. Newlines start new lines; long lines wrap. Style: font helvetica/times/courier, size, bold, italic, color (#RRGGBB or a name), align left/center/right. It stays editable with content_update. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"text", Json{{"type", "string"}, {"minLength", 1}}},
        {"at", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 2},
          {"maxItems", 2}}},
        {"width", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"font", Json{{"type", "string"}, {"enum", Json::array({"helvetica", "times", "courier"})}}},
        {"size", Json{{"type", "number"}, {"minimum", 1}, {"maximum", 500}}},
        {"bold", Json{{"type", "boolean"}}},
        {"italic", Json{{"type", "boolean"}}},
        {"color", Json{{"type", "string"}}},
        {"align", Json{{"type", "string"}, {"enum", Json::array({"left", "center", "right", "justify"})}}}}, {"doc", "page", "text"}),
        "edit.text",
        ToolFlags::None));
}
// clang-format on

}  // namespace quirelet::automation
