// Catalogue entries 47 to 88, in catalogue order: added content, links, measurements, comments, signing, security, page
// boxes and page marks. Every text here is what clients are shown; keep them exact.
#include "catalogue_entries.hpp"
#include "quirelet/automation/catalogue/schema_fragments.hpp"

namespace quirelet::automation {

// clang-format off
void append_markup_entries(std::vector<ToolSpec>& list, const SharedResultPair& shared) {
  // The push order is the list order, so inserting an entry between others moves each later one
  // down a place. Each call passes a name, a title, a client text, an input schema, an optional
  // dotted identifier and a flag. Here the second argument of make_object_schema leaves out rect,
  // and that is what permits the two placements: with rect the image fills the given box, without
  // it the image is centred at its natural size or shrunk to fit.
  list.push_back(entry(
        "page_add_image",
        "Add an image to a page",
        "Add an image file (PNG, JPEG, TIFF, GIF, BMP) as page content: in rect (points from the top-left of the page), or centred at its natural size (shrunk to fit). Undoable; movable with content_update.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"path", Json{{"type", "string"}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}}}, {"doc", "page", "path"}),
        "edit.image",
        ToolFlags::None));
  // One tool serves both text items and images, so the schema lists the fields of both kinds and
  // requires just the three that locate the item. A field left out means that property isn't being
  // changed. Each crop fraction stops at 0.49 so that opposite sides can't meet: 0.49 from the
  // left and 0.49 from the right trim 0.98 of the width and still leave 0.02. The flips are
  // toggles, so sending flip_h: true twice brings the picture back to where it began.
  list.push_back(entry(
        "content_update",
        "Edit added content",
        "Move/resize (rect), retype (text) or restyle (font, size, bold, italic, color, align) an added item (page, index from content_list). Images: rotate (degrees, multiple of 90, counter-clockwise), flip_h / flip_v (toggle), crop [left, bottom, right, top] as fractions trimmed, image (a file that replaces the picture). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"index", Json{{"type", "integer"}, {"minimum", 1}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"text", Json{{"type", "string"}}},
        {"font", Json{{"type", "string"}, {"enum", Json::array({"helvetica", "times", "courier"})}}},
        {"size", Json{{"type", "number"}, {"minimum", 1}, {"maximum", 500}}},
        {"bold", Json{{"type", "boolean"}}},
        {"italic", Json{{"type", "boolean"}}},
        {"color", Json{{"type", "string"}}},
        {"align", Json{{"type", "string"}, {"enum", Json::array({"left", "center", "right", "justify"})}}},
        {"rotate", Json{{"type", "integer"}}},
        {"flip_h", Json{{"type", "boolean"}}},
        {"flip_v", Json{{"type", "boolean"}}},
        {"crop", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}, {"minimum", 0}, {"maximum", 0.49}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"image", Json{{"type", "string"}, {"description", "Replace the picture with this file."}}}}, {"doc", "page", "index"}),
        std::nullopt,
        ToolFlags::None));
  // Marked Destructive even though it can be undone: the flag follows what the call does to the
  // document, not whether it can be taken back. It needs the same page and index pair as
  // content_update, both counted from 1.
  list.push_back(entry(
        "content_delete",
        "Delete added content",
        "Delete an added item (page, index from content_list). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"index", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "page", "index"}),
        std::nullopt,
        ToolFlags::Destructive));
  // This is the source of the page and index pair that link_edit and link_delete require, so a
  // client calls it before either of them. It takes no page filter and reports the whole document.
  // An index read before links were added or removed may no longer name the same link, so it
  // should be read again after such a change.
  list.push_back(entry(
        "link_list",
        "List links",
        "Every link: page, 1-based index (for link_edit/link_delete), rect (points from the top-left of the page), and where it goes (url or to_page).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // A link needs a place but can have either of two destinations, so rect is required while url
  // and to_page are both optional. The schema can't say "one of these" in its required list; that
  // rule is carried by the description. to_page counts from 1 like page, so a link to the first
  // page sends 1, not 0.
  list.push_back(entry(
        "link_add",
        "Add a link",
        "Add a link over rect on page that opens url or goes to to_page. Appearance: visible (rectangle), color, width 1-3, highlight none/invert/outline/inset. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"url", Json{{"type", "string"}}},
        {"to_page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"visible", Json{{"type", "boolean"}}},
        {"color", Json{{"type", "string"}}},
        {"width", Json{{"type", "number"}}},
        {"highlight", Json{{"type", "string"}, {"enum", Json::array({"none", "invert", "outline", "inset"})}}}}, {"doc", "page", "rect"}),
        "edit.link",
        ToolFlags::None));
  // The properties repeat those of link_add with index added, and the required list swaps rect for
  // index: an existing link already has a rectangle, so leaving rect out keeps it. A new
  // appearance option has to be added to both schemas to be available when creating and when
  // editing.
  list.push_back(entry(
        "link_edit",
        "Edit a link",
        "Change a link's rect, destination (url or to_page) or appearance. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"index", Json{{"type", "integer"}, {"minimum", 1}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"url", Json{{"type", "string"}}},
        {"to_page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"visible", Json{{"type", "boolean"}}},
        {"color", Json{{"type", "string"}}},
        {"width", Json{{"type", "number"}}},
        {"highlight", Json{{"type", "string"}, {"enum", Json::array({"none", "invert", "outline", "inset"})}}}}, {"doc", "page", "index"}),
        std::nullopt,
        ToolFlags::None));
  // Both page and index are required because an index means something only within the numbering
  // link_list gives. Removing the whole set at once is a separate tool, links_remove, so
  // forgetting the index here can't turn into a wider deletion.
  list.push_back(entry(
        "link_delete",
        "Delete a link",
        "Delete one link (page, index from link_list). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"index", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc", "page", "index"}),
        std::nullopt,
        ToolFlags::Destructive));
  list.push_back(entry(
        "links_from_urls",
        "Create links from URLs",
        "Find web addresses (http://, https://, www.) in the text of every page and make them clickable links. Returns the URLs. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "edit.links_from_urls",
        ToolFlags::None));
  // This isn't the exact reverse of links_from_urls: it takes away links that were added by hand
  // or came with the document too, not just those made from text. That reach, with no page or
  // index to narrow it, is why the flag is Destructive.
  list.push_back(entry(
        "links_remove",
        "Remove all links",
        "Remove every link in the document. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "edit.remove_links",
        ToolFlags::Destructive));
  // The three tools that add a measurement share one input schema, so a change to
  // make_measurement_input_schema reaches distance, perimeter and area together. Pages can hold
  // several viewports with different scales, and the first point decides which applies: a line
  // that starts in one viewport and ends in another is still measured by the first one's scale.
  list.push_back(entry(
        "measure_distance",
        "Measure distance",
        "Add an undoable two-point distance annotation using the scale of the first point's viewport.",
        make_measurement_input_schema(),
        "measure.distance",
        ToolFlags::None));
  // The path is left open unless the caller closes it. For a square of side 10 at one unit per
  // point, the corners (0,0), (10,0), (10,10), (0,10) give 30; repeating (0,0) as a fifth point
  // adds the last side and gives 40.
  list.push_back(entry(
        "measure_perimeter",
        "Measure perimeter",
        "Add an undoable connected-line length annotation. To include a closing edge, repeat the first point at the end.",
        make_measurement_input_schema(),
        "measure.perimeter",
        ToolFlags::None));
  // Here the closing edge is implied, unlike in measure_perimeter, so the same four corners of a
  // 10 by 10 square give 100 with no repeated point. The polygon has to be simple, meaning that
  // its edges don't cross, because a crossing outline has no single plain area.
  list.push_back(entry(
        "measure_area",
        "Measure area",
        "Add an undoable area annotation from a simple polygon. The last edge closes automatically.",
        make_measurement_input_schema(),
        "measure.area",
        ToolFlags::None));
  // Meant for showing figures while points are still being placed, which is why incomplete paths
  // are accepted and the flag is ReadOnly. It has its own schema rather than the shared one
  // because it needs a type field: the adding tools carry the type in their names, and this one
  // covers the three kinds.
  list.push_back(entry(
        "measure_info",
        "Read a measurement",
        "Calculate a live distance, perimeter or area, deltas, angle and scale without adding an annotation. Incomplete paths are allowed.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"points", make_points_property_schema()},
        {"type", Json{{"type", "string"}, {"enum", Json::array({"distance", "perimeter", "area"})}}}}, {"doc", "page", "points"}),
        "measure.info",
        ToolFlags::ReadOnly));
  // Leaving page out lists the whole document. Measurements that can't be calculated are reported
  // apart, with a reason, instead of being dropped, so a client can tell "none here" from "some
  // here that can't be read". measure_export leaves out the unsupported ones and returns their
  // count.
  list.push_back(entry(
        "measure_list",
        "List measurements",
        "Saved measurement annotations with calculated values, scale and vertices in display coordinates. Measurements with unsupported imported formats (compound or fractional units, non-rectilinear scales) or invalid geometry are listed under unsupported with a reason.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // Reading and setting share one tool, so just doc and page are required and the other fields
  // choose the action. A scale can be given directly or by calibration: two points 72 apart with
  // distance 10 mean 10 / 72, about 0.139 units per point. The exclusive minimum of 0 on both
  // numbers keeps out a zero or negative scale, which would make lengths meaningless. Because it
  // can write, it isn't ReadOnly even when used just to read. Measurements made earlier keep their
  // scale, so order matters: set the scale first, then measure.
  list.push_back(entry(
        "measure_scale",
        "Set or read a measurement scale",
        "Read the scale at a point, or add a rectangular viewport using units_per_point or two calibration points and their real-world distance. Existing measurements retain their original scales. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"at", make_point_property_schema()},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"name", Json{{"type", "string"}}},
        {"unit", Json{{"type", "string"}}},
        {"precision", Json{{"type", "integer"}, {"minimum", 0}, {"maximum", 6}}},
        {"units_per_point", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"points", make_points_property_schema()},
        {"distance", Json{{"type", "number"}, {"exclusiveMinimum", 0}}}}, {"doc", "page"}),
        "measure.scale",
        ToolFlags::None));
  // Finds a better position for a point and leaves the document alone, so the result has to be
  // passed on to a measuring tool to have an effect. Tolerance is a distance in display points:
  // with at [100, 100] and tolerance 5, an endpoint at [103, 103] is about 4.2 away and within
  // reach, while one at [104, 104] is about 5.7 away and is not. The four booleans choose which
  // kinds of target are considered.
  list.push_back(entry(
        "measure_snap",
        "Snap a measurement vertex",
        "Snap a point to vector paths, endpoints, midpoints or intersections. Coordinates and tolerance are in display points. Bounded extraction reports truncated geometry.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"at", make_point_property_schema()},
        {"tolerance", Json{{"type", "number"}, {"minimum", 0}, {"maximum", 10000}}},
        {"endpoints", Json{{"type", "boolean"}}},
        {"midpoints", Json{{"type", "boolean"}}},
        {"intersections", Json{{"type", "boolean"}}},
        {"paths", Json{{"type", "boolean"}}}}, {"doc", "page", "at"}),
        "measure.snap",
        ToolFlags::ReadOnly));
  // Not ReadOnly, although the document stays as it was, because it writes a file at out, which is
  // why out is required. The atomic write means that a failure part way doesn't leave a
  // half-written CSV there. The returned count of omitted measurements lets the caller see that
  // the file is incomplete; measure_list gives the reasons.
  list.push_back(entry(
        "measure_export",
        "Export measurements as CSV",
        "Atomically write saved measurement values, labels, authors and scale ratios as spreadsheet-safe CSV. Returns how many unsupported measurements were left out.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"out", make_path_property_schema()}}, {"doc", "out"}),
        "measure.export",
        ToolFlags::None));
  // Links, form widgets and pop-ups are annotations in a PDF as well, so they are named as
  // exclusions: links have their own list, and a pop-up belongs to its comment. The page, index
  // and id reported here are how a client finds the comment that the other comment tools should
  // act on.
  list.push_back(entry(
        "comment_list",
        "List comments",
        "Every comment (annotation other than links, form widgets and pop-ups) with its page, index, id, type, author, text, date, rectangle, colour, review status and replies.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}, {"description", "Only this page."}}}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // One flat schema covers 19 comment types, so the required list holds just what they share, and
  // type decides which other fields matter. A note needs at, a line needs from and to, and a
  // highlight needs find or quads. Each quad is eight numbers, four x, y corners, so text marked
  // over two lines takes two inner arrays. stamp has no enum because the accepted names depend on
  // dynamic: "received" is listed just for the dynamic kind. endings takes one or two names, such
  // as ["OpenArrow"] for a callout and ["None", "OpenArrow"] for a line.
  list.push_back(entry(
        "comment_add",
        "Add a comment",
        "Add a comment. Geometry is in points with the origin at the top-left of the displayed page, y down (as in page_render images at 72 dpi and text_find rects). note: `at` [x, y] (icon top-left). stamp: `at` [x, y] (its centre) and `stamp`: approved, completed, confidential, draft, final, for comment, for public release, information only, not approved, not for public release, preliminary results, void, accepted, initial here, rejected, sign here, witness; dynamic: true for the dynamic approved/confidential/received/reviewed/revised stamps with a By … at … line. highlight/underline/strikeout/squiggly: `find` (text on the page to mark; every match with all: true) or `quads`. rectangle/oval/textbox: `rect` [x0, y0, x1, y1]. line/arrow: `from`, `to`. Optional `endings` (two names: start, end) for a line, arrow or polyline, or one name for a callout: None, Square, Circle, Diamond, OpenArrow, ClosedArrow, Butt, ROpenArrow, RClosedArrow, Slash. An arrow without endings is None then OpenArrow. ink: `strokes` [[[x, y], …], …]. polygon/cloud/polyline (connected lines): `points` [[x, y], …]. callout: `rect` (its text box), `to` (the point the arrow touches), optional `knee`. caret (inserted text): `at`, the insertion point on the baseline. replace (Replace Text): `find` or `quads` like highlight, `contents` the replacement. attachment: `path` (the file), `at`, optional `icon` (PushPin, Paperclip, Graph, Tag). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"type", Json{
          {"type", "string"},
          {"enum", Json::array({"note", "highlight", "underline", "strikeout", "squiggly", "replace", "rectangle", "oval", "line", "arrow", "ink", "textbox", "stamp", "polygon", "cloud", "polyline", "callout", "caret", "attachment"})}}},
        {"path", Json{{"type", "string"}, {"description", "attachment: the file to attach."}}},
        {"points", Json{{"type", "array"}, {"items", make_point_property_schema()}, {"minItems", 2}}},
        {"knee", make_point_property_schema()},
        {"contents", Json{{"type", "string"}, {"description", "The comment text (what a text box shows)."}}},
        {"author", Json{{"type", "string"}}},
        {"at", make_point_property_schema()},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"from", make_point_property_schema()},
        {"to", make_point_property_schema()},
        {"find", Json{{"type", "string"}, {"description", "Text on the page to mark up (case-insensitive)."}}},
        {"all", Json{
          {"type", "boolean"},
          {"description", "Mark every match of `find` on the page, not just the first."}}},
        {"quads", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "array"},
              {"items", Json{{"type", "number"}}},
              {"minItems", 8},
              {"maxItems", 8}}}}},
        {"stamp", Json{{"type", "string"}}},
        {"dynamic", Json{{"type", "boolean"}}},
        {"strokes", Json{
          {"type", "array"},
          {"items", Json{{"type", "array"}, {"items", make_point_property_schema()}}}}},
        {"icon", Json{
          {"type", "string"},
          {"description", "note: Comment, Note, Help, Insert, Key, NewParagraph, Paragraph; attachment: PushPin, Paperclip, Graph, Tag."}}},
        {"color", make_colour_property_schema()},
        {"fill", make_colour_property_schema()},
        {"opacity", Json{{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
        {"width", Json{{"type", "number"}, {"minimum", 0}, {"description", "Line width in points."}}},
        {"endings", Json{
          {"type", "array"},
          {"items", Json{
              {"type", "string"},
              {"enum", Json::array({"None", "Square", "Circle", "Diamond", "OpenArrow", "ClosedArrow", "Butt", "ROpenArrow", "RClosedArrow", "Slash"})}}},
          {"minItems", 1},
          {"maxItems", 2},
          {"description", "Line endings. Two names (start, end) for a line, arrow or polyline; one name for a callout."}}},
        {"font_size", Json{{"type", "number"}, {"exclusiveMinimum", 0}}}}, {"doc", "page", "type"}),
        std::nullopt,
        ToolFlags::None));
  // The literal holds just the fields special to this tool; make_comment_ref_schema wraps it with
  // those that point at a comment, which is where the required doc comes from. The minimum length
  // of 1 rejects an empty reply, while spaces alone would still pass the schema.
  list.push_back(entry(
        "comment_reply",
        "Reply to a comment",
        "Add a reply to a comment's thread. Undoable.",
        make_object_schema(make_comment_ref_schema(Json{
        {"text", Json{{"type", "string"}, {"minLength", 1}}},
        {"author", Json{{"type", "string"}}}}), {"doc", "text"}),
        std::nullopt,
        ToolFlags::None));
  // A status is stored as a further reply and not as a field that gets overwritten, so setting one
  // adds to the comment's thread. "none" is therefore a value to send like the others, and status
  // is required: there is no default to fall back on.
  list.push_back(entry(
        "comment_set_status",
        "Set a comment's status",
        "Set a comment's review status, recorded as a status reply. Undoable.",
        make_object_schema(make_comment_ref_schema(Json{
        {"status", Json{
          {"type", "string"},
          {"enum", Json::array({"none", "accepted", "rejected", "cancelled", "completed"})}}},
        {"author", Json{{"type", "string"}}}}), {"doc", "status"}),
        std::nullopt,
        ToolFlags::None));
  // The two failure-like results must be kept apart: "unknown" means the signed bytes are intact
  // but the signer isn't trusted, while "invalid" means the signature itself doesn't hold. Trust
  // can change without the document changing, since sign_trust revalidates open documents, so a
  // client should list again after using it.
  list.push_back(entry(
        "sign_list",
        "List and validate signatures",
        "Every signature field with its validation: status (valid, unknown = intact but the signer isn't trusted, invalid, unsigned), signer and certificate, date, reason, location, certification level, page and rect, the revision it covers and changes made after signing (none, allowed, disallowed), with explanations.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // Needs no open document, so there is no doc field. The password must have at least 6 characters
  // because it is being chosen here; sign_document and sign_trust set no such minimum, since they
  // open files that already exist and may have shorter passwords. The "default" beside overwrite
  // describes the value for clients: in JSON Schema that keyword doesn't fill in a missing field.
  list.push_back(entry(
        "sign_id_create",
        "Create a digital ID",
        "Create a self-signed digital ID and save it as a password-protected .p12 file. Default key: 2048-bit RSA, valid 5 years.",
        make_object_schema(Json{
        {"name", Json{{"type", "string"}, {"minLength", 1}}},
        {"organization", Json{{"type", "string"}}},
        {"unit", Json{{"type", "string"}}},
        {"email", Json{{"type", "string"}}},
        {"country", Json{{"type", "string"}, {"description", "Two-letter country code."}}},
        {"key", Json{{"type", "string"}, {"enum", Json::array({"rsa2048", "rsa3072", "rsa4096", "p256"})}}},
        {"years", Json{{"type", "integer"}, {"minimum", 1}, {"maximum", 50}}},
        {"password", Json{{"type", "string"}, {"minLength", 6}}},
        // The file holds a private key: it is made owner-only, and an existing file at the path
        // (perhaps another ID, mistyped) is kept unless overwrite says otherwise.
        {"path", Json{{"type", "string"}, {"description", "The .p12 file to write, readable by its owner only."}}},
        {"overwrite", Json{{"type", "boolean"}, {"default", false}, {"description", "Replace a file already at path; without it an existing file is refused."}}}}, {"name", "password", "path"}),
        std::nullopt,
        ToolFlags::None));
  // Takes no arguments, and Json::object() says so as an empty set of properties. The reference it
  // returns goes into the id field of sign_document as it stands, with its windows: prefix. The
  // entry is added on each platform, as nothing here is conditional, so the description has to say
  // where it applies.
  list.push_back(entry(
        "sign_windows_ids",
        "List Windows store digital IDs",
        "Windows: signing identities in the Current User Personal certificate store (certificate details and the windows: reference sign_document takes). Private keys remain in CNG; Windows may ask permission to use them.",
        make_object_schema(Json::object(), {}),
        "sign.digital",
        ToolFlags::ReadOnly));
  // The macOS counterpart of sign_windows_ids, with the keychain: prefix in its references. Both
  // listing tools and sign_document carry the same "sign.digital" identifier, so that string can't
  // be used as a unique key for an entry; the first argument is the one that tells them apart.
  list.push_back(entry(
        "sign_keychain_ids",
        "List Keychain digital IDs",
        "macOS: the signing identities in the user's keychains (certificate details and the keychain: reference sign_document takes). The private keys stay in the Keychain, which may ask the user to allow their use.",
        make_object_schema(Json::object(), {}),
        "sign.digital",
        ToolFlags::ReadOnly));
  // The id string covers three sources, told apart by form: a file path, a keychain: reference or
  // a windows: reference. Hence password is optional, as a store identity has no file to unlock.
  // Placement has three cases as well: field signs an existing empty field, page with rect makes a
  // visible new one, and no rect makes an invisible one. out is required because a signature
  // covers the bytes of a saved file, so signing can't stay as an unsaved change. Leaving certify
  // out gives an ordinary signature rather than a certification.
  list.push_back(entry(
        "sign_document",
        "Sign a document",
        "Sign with a digital ID (a .p12/.pfx path, or on macOS a Keychain identity: \"keychain:<common name or fingerprint>\" from sign_keychain_ids, or on Windows a store identity: \"windows:<common name or fingerprint>\" from sign_windows_ids) and save the signed file to `out` (signing always saves; the document then shows the signed file). Sign an existing empty signature field (`field`), or a new one on `page` at `rect` (omit rect for an invisible signature). certify: no_changes, form_fill or comments makes a certification signature. PAdES B-B, SHA-256 (SHA-384 for P-384 keys).",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"id", Json{
          {"type", "string"},
          {"description", "Digital ID file (.p12 / .pfx), keychain: reference on macOS, or windows: reference on Windows."}}},
        {"password", Json{{"type", "string"}}},
        {"field", Json{{"type", "string"}}},
        {"page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"reason", Json{{"type", "string"}}},
        {"location", Json{{"type", "string"}}},
        {"contact", Json{{"type", "string"}}},
        {"certify", Json{{"type", "string"}, {"enum", Json::array({"no_changes", "form_fill", "comments"})}}},
        {"out", Json{{"type", "string"}, {"description", "Where to save the signed document."}}}}, {"doc", "id", "out"}),
        "sign.digital",
        ToolFlags::None));
  // The trusted list belongs to the program and not to one document, so there is no doc field and
  // a call affects the validation of each open document. None of the fields is required because
  // adding and clearing use different ones: paths to add, clear: true to empty the list. password
  // matters just for a .p12 among the paths.
  list.push_back(entry(
        "sign_trust",
        "Trust certificates",
        "Add certificates (.cer/.crt/.pem/.der, or the certificates in a .p12 with `password`) to the trusted certificates used to validate signatures, or clear the list (clear: true). Every open document is revalidated. Returns the trusted list.",
        make_object_schema(Json{
        {"paths", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}}},
        {"password", Json{{"type", "string"}}},
        {"clear", Json{{"type", "boolean"}}}}, {}),
        std::nullopt,
        ToolFlags::None));
  // Leaving marked out means true, so a call that just names the comment marks it, and removing
  // the mark takes an explicit marked: false. The mark is kept as a private reply, apart from the
  // review status that comment_set_status records.
  list.push_back(entry(
        "comment_mark",
        "Mark a comment with a checkmark",
        "Mark or unmark a comment with a checkmark, recorded as a private reply. Undoable.",
        make_object_schema(make_comment_ref_schema(Json{
        {"marked", Json{{"type", "boolean"}, {"description", "Default true."}}},
        {"author", Json{{"type", "string"}}}}), {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // The lock limits what comment_edit and comment_delete can do afterwards: colour, rect, move and
  // deletion are refused while contents can still change. To restyle a locked comment, send
  // locked: false, make the edit, then lock it again. As with comment_mark, an omitted flag means
  // true.
  list.push_back(entry(
        "comment_lock",
        "Lock a comment",
        "Lock or unlock a comment (Properties ▸ Locked). Locked comments can't be moved, resized, restyled or deleted; their text stays editable. Undoable.",
        make_object_schema(make_comment_ref_schema(Json{
        {"locked", Json{{"type", "boolean"}, {"description", "Default true."}}}}), {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // Changes how the document is shown and not what it holds, so the text offers no undo and saving
  // isn't needed. It still isn't ReadOnly, because the view differs after the call. Sending
  // hidden: false brings the comments back; leaving it out hides them.
  list.push_back(entry(
        "comments_hide",
        "Hide all comments",
        "Hide or show every comment on the page (fields and links still draw). A view setting: the file doesn't change.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"hidden", Json{{"type", "boolean"}, {"description", "Default true."}}}}, {"doc"}),
        "comment.hide_all",
        ToolFlags::None));
  // out and open come from the shared pair passed in by the caller of this function, so their
  // wording is changed where that pair is built and not here. Neither is required, which lets a
  // client ask for the summary with nothing but the document. The result is a separate PDF.
  list.push_back(entry(
        "comments_summarize",
        "Summarize comments",
        "Make a PDF summarising every comment (number, author, type, date, text, replies), sorted by page, author, date or type.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"sort", Json{{"type", "string"}, {"enum", Json::array({"page", "author", "date", "type"})}}},
        {"out", shared.out},
        {"open", shared.open}}, {"doc"}),
        "comment.summarize",
        ToolFlags::None));
  // Several properties sent in one call are undone together, so a client that wants a single undo
  // should group its changes. move reuses the point schema but holds an offset: [10, 0] shifts the
  // comment 10 points in x and doesn't place it at x = 10. Use rect to give an absolute rectangle.
  // The comment's type can't be changed, as there is no field for it.
  list.push_back(entry(
        "comment_edit",
        "Edit a comment",
        "Change a comment's text, colour, opacity, line width, rectangle (rectangle/oval/text box/stamp) or position (`move` [dx, dy] in points). Stamps keep their original appearance when resized. One undo step.",
        make_object_schema(make_comment_ref_schema(Json{
        {"contents", Json{{"type", "string"}}},
        {"color", make_colour_property_schema()},
        {"opacity", Json{{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
        {"width", Json{{"type", "number"}, {"minimum", 0}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"move", make_point_property_schema()}}), {"doc"}),
        std::nullopt,
        ToolFlags::None));
  // Splits a page into background and image so that a client can redraw a drag or resize itself,
  // without a call or an undo step for each movement. Order matters: fetch both layers, move the
  // image locally, then send one comment_edit at the end. dpi sets the pixel size, so a 612 by 792
  // point page is 816 by 1056 pixels at 96 dpi and 5100 by 6600 at the upper limit of 600.
  list.push_back(entry(
        "comment_image_preview",
        "Preview image signature layers",
        "Return a PNG of the page without the selected image signature/initials (layer=background, default), or its embedded image with alpha (layer=image). Includes the displayed rectangle, document rotation, image_rotation (how far clockwise the image is shown turned) and annotation opacity. Cache these layers for live placement/resizing; commit once with comment_edit. Does not change the document or undo history.",
        make_object_schema(make_comment_ref_schema(Json{
        {"layer", Json{
          {"type", "string"},
          {"enum", Json::array({"background", "image"})},
          {"default", "background"}}},
        {"dpi", Json{{"type", "number"}, {"minimum", 1}, {"maximum", 600}, {"default", 96}}}}), {"doc"}),
        std::nullopt,
        ToolFlags::ReadOnly));
  // The empty Json::object() means there is nothing to add to the fields that point at the
  // comment; it must be an object, as the helper is given a set of properties. Replies go with the
  // comment, and since statuses and checkmarks are stored as replies, they go too.
  list.push_back(entry(
        "comment_delete",
        "Delete a comment",
        "Delete a comment with its pop-up and replies. Undoable.",
        make_object_schema(make_comment_ref_schema(Json::object()), {"doc"}),
        std::nullopt,
        ToolFlags::Destructive));
  // The link between the two passwords is what to watch. Sending open_password with printing:
  // "low" is an error, because a restriction needs permissions_password to hold it. Add that
  // password and printing is limited, with changes none, copying off and screen reading on by
  // default. The minimum length of 1 means that an unwanted password must be left out, not sent as
  // "". The file on disk stays as it was until the next doc_save, so a client that stops after
  // this call hasn't protected it.
  list.push_back(entry(
        "doc_protect",
        "Protect with passwords",
        "Encrypt the document (applied by the next doc_save, a full rewrite). open_password is needed to open it. permissions_password is needed to change security and lifts the restrictions given by printing/changes/copy/accessibility; those restrictions (and their defaults) apply only when permissions_password is given. With open_password alone the document is encrypted and everything stays allowed, so passing a restriction without permissions_password is an error. Passwords are never echoed back. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"open_password", Json{
          {"type", "string"},
          {"minLength", 1},
          {"description", "Required to open the document. On its own it restricts nothing."}}},
        {"permissions_password", Json{
          {"type", "string"},
          {"minLength", 1},
          {"description", "Required to change security; enables printing/changes/copy/accessibility and their defaults."}}},
        {"printing", Json{
          {"type", "string"},
          {"enum", Json::array({"none", "low", "high"})},
          {"description", "Needs permissions_password. Default high."}}},
        {"changes", Json{
          {"type", "string"},
          {"enum", Json::array({"none", "pages", "fill-sign", "comment-fill-sign", "any-except-extract"})},
          {"description", "Needs permissions_password. Default none."}}},
        {"copy", Json{
          {"type", "boolean"},
          {"description", "Allow copying text and images (needs permissions_password; default false)."}}},
        {"accessibility", Json{
          {"type", "boolean"},
          {"description", "Allow screen readers to read the text (needs permissions_password; default true)."}}},
        {"compatibility", Json{
          {"type", "string"},
          {"enum", Json::array({"aes-256", "aes-128", "rc4-128", "rc4-40"})},
          {"description", "Default aes-256"}}},
        {"encrypt_metadata", Json{{"type", "boolean"}, {"description", "Default true."}}}}, {"doc"}),
        "protect.password",
        ToolFlags::None));
  // Removing security needs the right to change it, so having opened the file with its open
  // password isn't enough when a permissions password exists. Like doc_protect it waits for the
  // next doc_save, but it takes something away and so is marked Destructive.
  list.push_back(entry(
        "doc_unprotect",
        "Remove security",
        "Remove password security (the document must have been opened with its permissions password, or have none). Applied by the next doc_save. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()}}, {"doc"}),
        "protect.remove",
        ToolFlags::Destructive));
  // Pages are paired by position, so the two lists need the same length: pages 3 and 4 with
  // from_pages 7 and 8 put the other file's page 7 into 3 and 8 into 4. Without from_pages, its
  // pages 1 and 2 would be used. The helper is given just the end of a phrase, such as "to
  // replace", so new wording has to fit that form.
  list.push_back(entry(
        "page_replace",
        "Replace pages",
        "Replace the content of pages with pages of another PDF (same count). Links, comments, form fields and bookmarks on the original pages stay. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to replace")},
        {"path", make_path_property_schema()},
        {"from_pages", make_page_numbers_property_schema("of the other file, in order (default: its first pages)")}}, {"doc", "pages", "path"}),
        "page.replace",
        ToolFlags::None));
  // The copies go in as a block after the last page chosen, not each beside its original:
  // duplicating pages 2 and 4 puts the copies at 5 and 6, and the old page 5 becomes 7. Page
  // numbers a client holds for later pages are out of date after this call.
  list.push_back(entry(
        "page_duplicate",
        "Duplicate pages",
        "Insert copies of pages after the last of them (fonts and images are shared, not copied). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to duplicate")}}, {"doc", "pages"}),
        "page.duplicate",
        ToolFlags::None));
  // Margins run left, bottom, right, top, measured inwards from the media box: [36, 72, 36, 72] on
  // a 612 by 792 box gives x from 36 to 576 and y from 72 to 720. rect is measured from the
  // top-left of the displayed page instead, so the two aren't interchangeable. Sending neither is
  // a request too: a call with just doc resets the crop box on all pages.
  list.push_back(entry(
        "page_set_box",
        "Set page boxes / crop",
        "Set a page box (crop by default; also trim, bleed, art, media) on pages: either margins in points from the media box [left, bottom, right, top], or an absolute rect in points from the top-left of the displayed page. Omit both to reset the box to its default. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to change (default: all)")},
        {"box", Json{{"type", "string"}, {"enum", Json::array({"crop", "trim", "bleed", "art", "media"})}}},
        {"margins", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}, {"minimum", 0}}},
          {"minItems", 4},
          {"maxItems", 4}}},
        {"rect", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}}},
          {"minItems", 4},
          {"maxItems", 4}}}}, {"doc"}),
        "page.boxes",
        ToolFlags::None));
  // The margins here run top, bottom, left, right, a different order from page_set_box, so an
  // array can't be reused between the two. With the defaults, a page 612 points wide keeps 612 -
  // 72 - 72 = 468 points between the side margins. Correcting an earlier header takes replace:
  // true, which swaps out the existing ones. The six text fields are all optional, so a header or
  // a footer can be set alone.
  list.push_back(entry(
        "doc_header_footer",
        "Add header and footer",
        "Add a header and/or footer to pages. Text boxes: header_left/center/right, footer_left/center/right. Tokens: <<1>> page number, <<n>> page count, <<1 of n>>, <<Page 1 of n>>, <<1/n>>, dates <<m/d/yyyy>> <<yyyy-mm-dd>> <<mmmm d, yyyy>> (and more), Bates <<Bates Number#6#1#PREFIX#SUFFIX>>. replace: true swaps out existing ones (Update). Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to mark (default: all)")},
        {"header_left", Json{{"type", "string"}}},
        {"header_center", Json{{"type", "string"}}},
        {"header_right", Json{{"type", "string"}}},
        {"footer_left", Json{{"type", "string"}}},
        {"footer_center", Json{{"type", "string"}}},
        {"footer_right", Json{{"type", "string"}}},
        {"font_size", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"color", Json{{"type", "string"}, {"description", "#RRGGBB or a colour name."}}},
        {"margins", Json{
          {"type", "array"},
          {"items", Json{{"type", "number"}, {"minimum", 0}}},
          {"minItems", 4},
          {"maxItems", 4},
          {"description", "Top, bottom, left, right in points (default 36, 36, 72, 72)."}}},
        {"start_number", Json{{"type", "integer"}, {"minimum", 1}}},
        {"replace", Json{{"type", "boolean"}}}}, {"doc"}),
        "edit.header_footer",
        ToolFlags::None));
  // Text and file are alternatives, and neither can be required without ruling out the other, so
  // the required list holds just doc. An empty text is rejected by its minimum length. scale
  // excludes 0, as a picture of no size would show nothing, while opacity accepts both ends of its
  // range. Several defaults are given in the description alone, so a changed default must be
  // changed there as well.
  list.push_back(entry(
        "doc_watermark",
        "Add watermark",
        "Add a watermark to pages: text, or a picture from `file` (an image, or page `file_page` of a PDF) at `scale` of the page (default 0.5); rotated (degrees counter-clockwise, default 45), semi-transparent (opacity 0–1, default 0.5), text fitted to the page unless font_size is given, on top unless behind: true. replace: true swaps out existing ones. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to mark (default: all)")},
        {"text", Json{{"type", "string"}, {"minLength", 1}}},
        {"file", Json{{"type", "string"}}},
        {"file_page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"scale", Json{{"type", "number"}, {"exclusiveMinimum", 0}, {"maximum", 1}}},
        {"font_size", Json{{"type", "number"}, {"exclusiveMinimum", 0}}},
        {"color", Json{{"type", "string"}}},
        {"opacity", Json{{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
        {"rotation", Json{{"type", "number"}}},
        {"behind", Json{{"type", "boolean"}}},
        {"replace", Json{{"type", "boolean"}}}}, {"doc"}),
        "edit.watermark",
        ToolFlags::None));
  // Close to doc_watermark, with differences that are easy to miss when copying from one to the
  // other: scale defaults to 1 instead of 0.5, and there is no behind field because a background
  // is drawn behind the content in any case. Text and rotation have no place here either. Colour
  // and file are the two ways to fill, and file_page matters just when file is a PDF.
  list.push_back(entry(
        "doc_background",
        "Add background",
        "Fill page backgrounds with a colour, or a picture from `file` (an image, or page `file_page` of a PDF) fitted at `scale` (default 1), behind the content. Undoable.",
        make_object_schema(Json{
        {"doc", make_doc_property_schema()},
        {"pages", make_page_numbers_property_schema("to fill (default: all)")},
        {"color", Json{{"type", "string"}}},
        {"file", Json{{"type", "string"}}},
        {"file_page", Json{{"type", "integer"}, {"minimum", 1}}},
        {"scale", Json{{"type", "number"}, {"exclusiveMinimum", 0}, {"maximum", 1}}},
        {"opacity", Json{{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
        {"replace", Json{{"type", "boolean"}}}}, {"doc"}),
        "edit.background",
        ToolFlags::None));
}
// clang-format on

}  // namespace quirelet::automation
