/*
 * Accepts a JPEG upload to a seller's listing through the API and records it as a Picture in the
 * store. The route checks the request in a fixed order: token, listing, ownership, multipart part,
 * size, type, and then picture count. It then gives the picture the next picture id and answers
 * 201 with a self link and an address under picture_base(). picture_base() falls back to the local
 * origin plus tuvorakuva_path until set_picture_base stores another base. It reads picture_base_
 * without locking, and the callers here already hold mutex_.
 */
#include "common.h"

// Listing pictures: the upload to a listing through the API. The pictures themselves are
// served by the picture host route at picture_base().

namespace tuvora_sandbox {

namespace {
constexpr std::size_t max_picture_bytes = 10 * 1024 * 1024;
constexpr std::size_t max_pictures = 5;

// Only the first three bytes are checked against the JPEG start marker FF D8 FF, and at least four
// bytes are required. The rest of the data is not examined.
bool looks_like_jpeg(const std::string& bytes) {
  return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8 &&
         static_cast<unsigned char>(bytes[2]) == 0xFF;
}
}  // namespace

std::string Server::picture_base() const {
  // An empty picture_base_ means no base was set.
  return picture_base_.empty() ? origin() + tuvorakuva_path : picture_base_;
}

void Server::set_picture_base(const std::string& base) {
  // Takes mutex_ so the write does not overlap a route that reads picture_base_ while holding the
  // lock.
  std::lock_guard<std::mutex> lock(mutex_);
  picture_base_ = base;
}

void Server::images_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string api = std::string(api_path);
  // Route patterns are regular expressions, so the version's dot is escaped here, while api keeps
  // the plain path for links written into answers.
  const std::string api_re = "/tuvora/api/1\\.1/";

  http_->Post(api_re + R"(items/(\d+)/images/?)", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = store_.user_by_token(req.get_header_value("X-TuvoraApiToken"));
    if (!me) return send_errors(res, 401, "unauthorized", "Virheellinen tai vanhentunut token");
    auto found = store_.items.find(std::stoll(req.matches[1]));
    if (found == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    Item& item = found->second;
    if (item.seller_id != me->id) return send_errors(res, 403, "forbidden", "Ei oikeutta");
    if (!req.is_multipart_form_data() || !req.has_file("image"))
      return send_errors(res, 400, "image_missing", "Kuva puuttuu");
    const httplib::MultipartFormData part = req.get_file_value("image");
    // Size is tested before type, so an oversized non-JPEG part answers 413.
    if (part.content.size() > max_picture_bytes)
      return send_errors(res, 413, "image_too_large", "Kuva on liian suuri");
    if (lower(part.content_type) != "image/jpeg" || !looks_like_jpeg(part.content))
      return send_errors(res, 400, "invalid_image", "Kuva ei ole JPEG-kuva");
    // The count is tested last, so a listing that already has five pictures still answers 413 or
    // invalid_image for a bad upload.
    if (item.pictures.size() >= max_pictures)
      return send_errors(res, 400, "too_many_images",
                         "Kohteella voi olla enint\u00e4\u00e4n 5 kuvaa");

    Picture p;
    p.id = store_.next_picture_id();
    p.item_id = item.id;
    p.bytes = part.content;
    store_.pictures[p.id] = p;
    item.pictures.push_back(p.id);

    const std::string id = std::to_string(p.id);
    const std::string self = origin() + api + "items/" + std::to_string(item.id) + "/images/" + id;
    Json j;
    j["links"] = Json::array({link("self", self)});
    j["id"] = p.id;
    // The bytes stay in store_.pictures; this address is built from the picture id with the
    // _orig.jpg suffix.
    j["original"] = picture_base() + "kuvat/" + id + "_orig.jpg";
    send_json(res, j, 201);
  });
}

}  // namespace tuvora_sandbox
