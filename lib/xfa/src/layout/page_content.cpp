// One laid-out page written as a PDF page: its items drawn in order into one content stream,
// its pictures stored once each as image XObjects, its widgets handed to the field writer.
#include <map>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/crypt/primitives.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/xfa/image_decoding.hpp"
#include "quirelet/xfa/pdf_writer.hpp"

namespace quirelet::xfa {

namespace {

// Gathers what one page needs while its items are drawn: the overloads of draw append operators to
// content and record the fonts, pictures and widgets used. write_laid_out_page turns these into
// the page's dictionaries after the last item. The members are filled by position there, so their
// order matters.
struct PageWork {
  XfaPdfWriter& writer;
  double height;
  std::uint32_t number;
  std::string content;
  std::map<std::string, std::string> fonts;  // resource name to BaseFont, in byte order
  cos::CosDictionary xobjects;
  cos::CosArray annots;
};

std::string num(double value) {
  return xfa_pdf_number(value);
}

// Layout measures y downwards from the top of the page, PDF upwards from the bottom. A PDF
// rectangle starts at its lower edge, so on a page 792 high, a box at y 100 with height 20 is
// written at 792 - 120 = 672.
void draw(PageWork& work, const PlacedItem::FillRect& r, std::size_t) {
  work.content += xfa_rgb_text(r.colour) + " rg " + num(r.x) + " " + num(work.height - (r.y + r.height)) + " " +
                  num(r.width) + " " + num(r.height) + " re f\n";
}

void draw(PageWork& work, const PlacedItem::Line& l, std::size_t) {
  // The q and Q around the line restore the graphics state, so its width and dash pattern do not
  // carry over to whatever is drawn next.
  work.content += "q " + xfa_rgb_text(l.colour) + " RG " + num(l.line_width) + " w " + (l.dashed ? "[2 2] 0 d " : "") +
                  num(l.x1) + " " + num(work.height - l.y1) + " m " + num(l.x2) + " " + num(work.height - l.y2) +
                  " l S Q\n";
}

void draw(PageWork& work, const PlacedItem::Text& t, std::size_t) {
  const StandardFontResource& font = font_resource_for(t.font);
  // Records the font under its resource name; a second text in the same font changes nothing.
  // Without this entry the Tf operator below would name a font missing from the page's resources.
  work.fonts.emplace(font.resource, font.base_font);
  // Tm sets the text position outright instead of moving from the previous one, so each text
  // stands on its own. The baseline is flipped directly, with no height to subtract.
  work.content += "BT /" + std::string(font.resource) + " " + num(t.font.size) + " Tf " + xfa_rgb_text(t.font.colour) +
                  " rg 1 0 0 1 " + num(t.x) + " " + num(work.height - t.baseline_y) + " Tm ";
  const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(t.text));
  work.content.append(literal.begin(), literal.end());
  work.content += " Tj ET\n";
}

std::string image_kind(const PlacedItem::Image& image) {
  return image.content_type.empty() ? std::string("picture") : image.content_type;
}

bool is_image_stream(const cos::CosObject& object) {
  const cos::CosStream* stream = object.as_stream();
  return stream != nullptr && stream->dict.get_name("Subtype") == "Image";
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  // The cast matters for bytes above 0x7F: where char is signed, the first byte of the PNG
  // signature is negative and would never equal the unsigned byte from the data.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                     [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

bool is_png_or_gif(std::span<const std::uint8_t> bytes) {
  return (bytes.size() >= 8 && starts_with(bytes, "\x89PNG\r\n\x1a\n")) || starts_with(bytes, "GIF87a") ||
         starts_with(bytes, "GIF89a");
}

// The JPEG data itself becomes the stream, without decoding.
std::expected<cos::CosObject, std::string> jpeg_xobject(cos::CosDictionary dict, const PlacedItem::Image& image) {
  // The header supplies the dimensions and the number of components, which the image dictionary
  // has to state. If it cannot be read, the picture is refused with a text that ends up among the
  // warnings.
  const auto header = read_jpeg_header(image.bytes.span());
  if (!header) return std::unexpected("a " + image_kind(image) + " image is not a readable JPEG and is left out");
  dict.set("Width", cos::CosObject(static_cast<std::int64_t>(header->width)));
  dict.set("Height", cos::CosObject(static_cast<std::int64_t>(header->height)));
  const char* space = header->components == 4 ? "DeviceCMYK" : header->components == 1 ? "DeviceGray" : "DeviceRGB";
  dict.set("ColorSpace", cos::CosObject::new_name(space));
  // Adobe-marked CMYK JPEGs conventionally store their inks inverted. A Decode array of 1 0 for
  // each of the four components turns the values round when the page is shown; without it such a
  // picture would look like a negative.
  if (header->components == 4 && header->adobe) {
    cos::CosArray decode;
    for (int i = 0; i < 4; ++i) {
      decode.emplace_back(1);
      decode.emplace_back(0);
    }
    dict.set("Decode", cos::CosObject(std::move(decode)));
  }
  dict.set("Filter", cos::CosObject::new_name("DCTDecode"));
  const std::span<const std::uint8_t> bytes = image.bytes.span();
  return cos::CosObject(cos::CosStream::make(std::move(dict), cos::Bytes(bytes.begin(), bytes.end())));
}

std::expected<cos::CosObject, std::string> decoded_xobject(cos::CosDocument& document, cos::CosDictionary dict,
                                                           const PlacedItem::Image& image) {
  auto decoded = decode_image_samples(image.bytes.span());
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  const auto width = cos::CosObject(static_cast<std::int64_t>(decoded->width));
  const auto height = cos::CosObject(static_cast<std::int64_t>(decoded->height));
  dict.set("Width", width);
  dict.set("Height", height);
  dict.set("ColorSpace", cos::CosObject::new_name(decoded->colour_space));
  // A PDF image carries no alpha channel among its samples, so transparency goes into a separate
  // grey image of the same size. That mask is added to the document first, because the picture
  // refers to it by object number.
  if (decoded->alpha) {
    cos::CosDictionary mask;
    mask.set("Type", cos::CosObject::new_name("XObject"));
    mask.set("Subtype", cos::CosObject::new_name("Image"));
    mask.set("Width", width);
    mask.set("Height", height);
    mask.set("ColorSpace", cos::CosObject::new_name("DeviceGray"));
    mask.set("BitsPerComponent", cos::CosObject(8));
    const std::uint32_t mask_number =
        document.add_object(cos::CosObject(cos::CosStream::new_flate(std::move(mask), *decoded->alpha)));
    dict.set("SMask", cos::CosObject(cos::ObjectId{mask_number, 0}));
  }
  return cos::CosObject(cos::CosStream::new_flate(std::move(dict), decoded->samples));
}

// The image XObject showing the picture: one stored before for the same bytes, or a new one.
std::optional<cos::ObjectId> image_object(XfaPdfWriter& writer, const PlacedItem::Image& image) {
  const std::span<const std::uint8_t> bytes = image.bytes.span();
  // The digest covers the picture's bytes as supplied, so the same file drawn many times, on one
  // page or several, shares one stored object.
  const ImageDigest digest = crypt::sha256(bytes);
  if (const auto known = writer.images.find(digest)) {
    // A known number is reused only if it still leads to an image stream; otherwise the picture is
    // stored afresh below.
    if (is_image_stream(*writer.document.get_object(known->number))) return known;
  }
  cos::CosDictionary dict;
  // The digest is also written into the image dictionary, so the stored object itself tells which
  // source bytes it came from.
  dict.set("QZXfaSHA256", cos::CosObject::new_string(digest_hex(digest)));
  dict.set("Type", cos::CosObject::new_name("XObject"));
  dict.set("Subtype", cos::CosObject::new_name("Image"));
  dict.set("BitsPerComponent", cos::CosObject(8));
  // Starts out as the error for an unknown format, and a matching branch replaces it. The leading
  // bytes choose the branch; the declared content type appears just in the warning texts.
  std::expected<cos::CosObject, std::string> xobject =
      std::unexpected("a " + image_kind(image) + " image is not a JPEG, PNG or GIF and is left out");
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    xobject = jpeg_xobject(std::move(dict), image);
  } else if (is_png_or_gif(bytes)) {
    xobject = decoded_xobject(writer.document, std::move(dict), image);
  }
  // A picture that cannot be used costs a warning, not the page. It is not entered in
  // writer.images, so a second item with the same bytes is tried, and reported, again.
  if (!xobject) {
    writer.warnings.push_back(std::move(xobject.error()));
    return std::nullopt;
  }
  const cos::ObjectId id{writer.document.add_object(std::move(*xobject)), 0};
  writer.images.insert(digest, id);
  return id;
}

void draw(PageWork& work, const PlacedItem::Image& image, std::size_t index) {
  const auto id = image_object(work.writer, image);
  if (!id) return;
  // The item's index makes the name unique on the page. Numbers can have gaps, and one picture
  // placed twice has two names for the same object.
  const std::string name = "Im" + std::to_string(index);
  work.xobjects.set(name, cos::CosObject(*id));
  // An image fills a unit square, which the matrix stretches to the item's size and moves to its
  // lower left corner: height 50 at y 200 on a page 792 high gives 792 - 250 = 542.
  work.content += "q " + num(image.width) + " 0 0 " + num(image.height) + " " + num(image.x) + " " +
                  num(work.height - (image.y + image.height)) + " cm /" + name + " Do Q\n";
}

void draw(PageWork& work, const PlacedItem::Widget& item, std::size_t) {
  // A widget adds nothing to the content stream; it becomes an annotation that receives the page
  // height for its own flip and the page's number for its link back.
  work.annots.emplace_back(write_field_widget(work.writer, item.widget, work.height, work.number));
}

}  // namespace

cos::ObjectId write_laid_out_page(XfaPdfWriter& writer, const LaidOutPage& page, cos::ObjectId parent) {
  // The page's number exists before its dictionary, so widgets can point at their page.
  const std::uint32_t number = writer.document.add_object(cos::CosObject(cos::CosDictionary{}));
  PageWork work{writer, page.height, number, {}, {}, {}, {}};
  // Items are drawn in list order, so a later one covers an earlier one where they overlap.
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    std::visit([&](const auto& item) { draw(work, item, i); }, page.items[i]);
  }
  // The resources can be built only after the loop, since drawing is what fills the fonts and
  // XObjects.
  cos::CosDictionary font_resources;
  for (const auto& [resource, base_font] : work.fonts)
    font_resources.set(resource, standard_font_dictionary(base_font));
  cos::CosDictionary resources;
  resources.set("Font", cos::CosObject(std::move(font_resources)));
  if (!work.xobjects.empty()) resources.set("XObject", cos::CosObject(std::move(work.xobjects)));
  const auto& content = work.content;
  const std::uint32_t content_number =
      writer.document.add_object(cos::CosObject(cos::CosStream::new_flate({}, base::byte_view(content))));

  cos::CosDictionary dict;
  dict.set("Type", cos::CosObject::new_name("Page"));
  dict.set("Parent", cos::CosObject(parent));
  dict.set("MediaBox", cos::CosObject(cos::CosArray{cos::CosObject(0.0), cos::CosObject(0.0),
                                                    cos::CosObject(page.width), cos::CosObject(page.height)}));
  dict.set("Resources", cos::CosObject(std::move(resources)));
  dict.set("Contents", cos::CosObject(cos::ObjectId{content_number, 0}));
  if (!work.annots.empty()) dict.set("Annots", cos::CosObject(std::move(work.annots)));
  const cos::ObjectId id{number, 0};
  // Puts the finished dictionary in place of the empty one under the same number, so the
  // references the widgets already hold now lead to the real page. The parent's own list of pages
  // is not touched here.
  writer.document.set_object(id, cos::CosObject(std::move(dict)));
  return id;
}

}  // namespace quirelet::xfa
