/*
 * Adds replies, review states and marks to comments, names unnamed ones, and builds a text
 * replacement out of a strike-out and a caret. Each reply is an annotation of its own:
 * reply_entries makes the common entries, the caller adds those of its kind, and append_reply
 * stores the object and lists it on the page. Stored comments are edited through a copy that goes
 * back under the same id, so an error before that step leaves them as they were. Comments come in
 * as page and list position, and locate_comment turns these into object ids.
 */
#include "quirelet/annot/review.hpp"

#include <algorithm>
#include <array>

#include "object_store.hpp"
#include "quirelet/annot/edit.hpp"
#include "quirelet/annot/new_comment.hpp"
#include "quirelet/annot/page_annots.hpp"
#include "quirelet/annot/summaries.hpp"

namespace quirelet::annot {
namespace {

// Looked up by the numeric value of ReviewStatus, so the order must match the enum.
constexpr std::array<std::string_view, 5> kStatusNames{"None", "Accepted", "Rejected", "Cancelled", "Completed"};

std::string who(std::string_view author) {
  return author.empty() ? "unknown" : std::string(author);
}

// The base of a reply: the common entries, the answered comment's /Rect and /IRT.
std::expected<cos::CosDictionary, AnnotError> reply_entries(cos::CosDocument& doc, const LocatedComment& located,
                                                            std::string_view contents, std::string_view author,
                                                            const CommentContext& context,
                                                            std::string_view popup_message) {
  const cos::ObjectRef object = doc.get_object(located.comment.number);
  const cos::CosDictionary* target = object->dictionary_of();
  // Popup is the one subtype refused. The message comes from the caller because replying and
  // marking word it differently.
  if (target != nullptr && target->get_name("Subtype") == std::optional<std::string_view>("Popup"))
    return std::unexpected(AnnotError::message(std::string(popup_message)));
  cos::CosDictionary reply = new_annotation_entries("Text", {0, 0, 0, 0}, located.page, contents, author, context);
  const cos::CosObject* rect = target != nullptr ? target->get("Rect") : nullptr;
  // The zero rectangle given above is only a placeholder. The answered comment's /Rect is copied
  // as it stands, and four zeros remain if it has none.
  reply.set("Rect", rect != nullptr ? *rect
                                    : cos::CosObject(cos::CosArray{cos::CosObject(0.0), cos::CosObject(0.0),
                                                                   cos::CosObject(0.0), cos::CosObject(0.0)}));
  reply.set("IRT", cos::CosObject(located.comment));
  return reply;
}

std::expected<std::size_t, AnnotError> append_reply(cos::CosDocument& doc, cos::ObjectId page,
                                                    cos::CosDictionary reply) {
  const std::uint32_t number = detail::add_object(doc, cos::CosObject(std::move(reply)));
  auto annots = read_page_annots(doc, page);
  // The reply goes last, so its index is the old length and the comments before it keep theirs: on
  // a page with three entries it gets 3.
  const std::size_t index = annots.size();
  annots.emplace_back(cos::ObjectId{number, 0});
  if (auto written = write_page_annots(doc, page, std::move(annots)); !written) return std::unexpected(written.error());
  return index;
}

NewComment styled(const CommentStyle& style, NewCommentKind kind, std::size_t page, std::string_view contents,
                  std::string_view author) {
  // The braces fill NewComment by position, so this order has to follow its fields.
  return NewComment{style.interior_color,  style.color,         style.opacity,   style.width,
                    std::string(contents), std::string(author), std::move(kind), page};
}

}  // namespace

std::string_view review_status_name(ReviewStatus status) noexcept {
  const auto index = static_cast<std::size_t>(status);
  // A value outside the table, possible through a cast, reads as "None" instead of indexing past
  // the end.
  return index < kStatusNames.size() ? kStatusNames[index] : "None";
}

std::expected<std::size_t, AnnotError> reply_to_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                        std::string_view contents, std::string_view author,
                                                        const CommentContext& context,
                                                        std::optional<ReviewStatus> state) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  auto reply = reply_entries(doc, *located, contents, author, context, "pop-ups can't be replied to");
  if (!reply) return std::unexpected(reply.error());
  // 28 is 4 + 8 + 16, the PDF flags Print, NoZoom and NoRotate.
  reply->set("F", cos::CosObject(28));
  reply->set("Name", detail::name("Comment"));
  if (const cos::CosDictionary* target = doc.get_object(located->comment.number)->dictionary_of())
    if (const cos::CosObject* color = target->get("C")) reply->set("C", *color);
  // /State has a meaning only within its /StateModel, so the two are set together. A plain reply
  // has neither.
  if (state) {
    reply->set("State", detail::text_string(review_status_name(*state)));
    reply->set("StateModel", detail::text_string("Review"));
    reply->set("Subj", detail::text_string("Status"));
  }
  // An empty form with a zero /BBox paints nothing, yet it gives the reply a normal appearance, so
  // comments_with_appearances passes over it instead of drawing one.
  cos::CosDictionary form;
  form.set("Type", detail::name("XObject"));
  form.set("Subtype", detail::name("Form"));
  form.set("BBox",
           cos::CosObject(cos::CosArray{cos::CosObject(0), cos::CosObject(0), cos::CosObject(0), cos::CosObject(0)}));
  const std::uint32_t empty_form = detail::add_object(doc, cos::CosObject(cos::CosStream::make(std::move(form), {})));
  cos::CosDictionary appearance;
  appearance.set("N", cos::CosObject(cos::ObjectId{empty_form, 0}));
  reply->set("AP", cos::CosObject(std::move(appearance)));
  return append_reply(doc, located->page, std::move(*reply));
}

std::expected<std::size_t, AnnotError> set_review_status(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                         ReviewStatus status, std::string_view author,
                                                         const CommentContext& context) {
  // The readable form of the state, such as "Accepted set by unknown" when no author is given.
  const std::string contents = std::string(review_status_name(status)) + " set by " + who(author);
  // A status is added as a further reply; those set earlier are neither changed nor removed.
  return reply_to_comment(doc, page, comment, contents, author, context, status);
}

std::expected<std::size_t, AnnotError> set_comment_marked(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                          bool marked, std::string_view author,
                                                          const CommentContext& context) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  const std::string_view state = marked ? "Marked" : "Unmarked";
  const std::string contents = std::string(state) + " set by " + who(author);
  auto reply = reply_entries(doc, *located, contents, author, context, "pop-ups can't be marked");
  if (!reply) return std::unexpected(reply.error());
  // 28 plus 2, the Hidden flag: a mark is a record in the file and is not shown on the page, so it
  // gets no appearance here.
  reply->set("F", cos::CosObject(30));
  reply->set("State", detail::text_string(state));
  reply->set("StateModel", detail::text_string("Marked"));
  return append_reply(doc, located->page, std::move(*reply));
}

std::expected<bool, AnnotError> name_unnamed_comment(cos::CosDocument& doc, std::size_t page, std::size_t comment,
                                                     std::string_view name) {
  const auto located = locate_comment(doc, page, comment);
  if (!located) return std::unexpected(located.error());
  auto copy = detail::copy_dictionary_object(doc, located->comment);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  const auto current = read_text_entry(doc, dict, "NM");
  // An empty /NM counts as unnamed. Returning false means nothing was written: the copy is
  // dropped, and a name already there is never replaced, since other code may address the comment
  // by it.
  if ((current && !current->empty()) || name.empty()) return false;
  dict.set("NM", detail::text_string(name));
  detail::set_object(doc, located->comment, std::move(*copy));
  return true;
}

std::expected<void, AnnotError> link_replacement_caret(cos::CosDocument& doc, cos::ObjectId caret,
                                                       cos::ObjectId strike_out) {
  auto copy = detail::copy_dictionary_object(doc, caret);
  if (!copy) return std::unexpected(copy.error());
  cos::CosDictionary& dict = *detail::dictionary_of(*copy);
  dict.set("IRT", cos::CosObject(strike_out));
  // /RT /Group makes the caret part of the strike-out it points to; without it PDF reads an /IRT
  // as a reply.
  dict.set("RT", detail::name("Group"));
  dict.set("Subj", detail::text_string("Replace Text"));
  detail::set_object(doc, caret, std::move(*copy));
  return {};
}

std::expected<std::size_t, AnnotError> replace_text_comment(cos::CosDocument& doc, std::size_t page,
                                                            const std::vector<Quad>& quads,
                                                            std::string_view replacement, std::string_view author,
                                                            const CommentStyle& strike_style,
                                                            const CommentStyle& caret_style,
                                                            const CommentContext& context) {
  if (quads.empty()) return std::unexpected(AnnotError::message("select the text to replace first"));
  const auto strike = create_comment(doc, styled(strike_style, TextMarkup{2, quads}, page, "", author), context);
  if (!strike) return std::unexpected(strike.error());
  // create_comment returns a position in the list, while storing and linking need the object id.
  const auto strike_located = locate_comment(doc, page, *strike);
  if (!strike_located) return std::unexpected(strike_located.error());
  auto strike_copy = detail::copy_dictionary_object(doc, strike_located->comment);
  if (!strike_copy) return std::unexpected(strike_copy.error());
  detail::dictionary_of(*strike_copy)->set("IT", detail::name("StrikeOutTextEdit"));
  detail::set_object(doc, strike_located->comment, std::move(*strike_copy));
  // The caret marks the end of the replaced text, so only the last quad counts. Taking the
  // extremes makes the result independent of the order of its corners.
  const Quad& last = quads.back();
  const double xmax = std::max({last[0], last[2], last[4], last[6]});
  const double ymin = std::min({last[1], last[3], last[5], last[7]});
  const double ymax = std::max({last[1], last[3], last[5], last[7]});
  // The caret's size follows the line height: 12 gives 7.2, while 5 gives 3, raised to 4, and 50
  // gives 30, cut to 24.
  const double h = std::clamp(0.6 * (ymax - ymin), 4.0, 24.0);
  // A square centred on the right edge of the text, mostly below its bottom. With xmax 200, ymin
  // 100 and h 7.2 it runs from 196.4, 95.68 to 203.6, 102.88.
  const InsertedText caret{{xmax - h / 2, ymin - 0.6 * h}, {xmax + h / 2, ymin + 0.4 * h}};
  // The two are separate annotations, and /NM must tell annotations of a page apart (a comment
  // is addressed by it), so the caret's name is derived from the strike-out's.
  CommentContext caret_context = context;
  // An empty name stays empty; with the suffix alone, every such caret would get the same name.
  if (!caret_context.unique_name.empty()) caret_context.unique_name += "-caret";
  const auto caret_index = create_comment(doc, styled(caret_style, caret, page, replacement, author), caret_context);
  if (!caret_index) return std::unexpected(caret_index.error());
  const auto caret_located = locate_comment(doc, page, *caret_index);
  if (!caret_located) return std::unexpected(caret_located.error());
  // Linking comes last because it needs the ids of both stored annotations.
  if (auto linked = link_replacement_caret(doc, caret_located->comment, strike_located->comment); !linked)
    return std::unexpected(linked.error());
  // The strike-out stands for the pair; the caret is found through its /IRT.
  return *strike;
}

}  // namespace quirelet::annot
