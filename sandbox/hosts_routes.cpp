#include "common.h"

// The picture hosts for extra pictures: aijaa, imgur, the branded host and a user's own
// upload script. Uploaded pictures are then served at the addresses the answers name.

namespace tuvora_sandbox {

namespace {
// The branded host's account in the sandbox.
constexpr const char* host_user = "myyja";
constexpr const char* host_password = "kuva123";

// The file parts of a name in the order they came; empty parts are left out.
std::vector<std::string> parts_named(const httplib::Request& req, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& [key, part] : req.files)
    if (key == name && !part.content.empty()) out.push_back(part.content);
  return out;
}

std::string field(const httplib::Request& req, const std::string& name) {
  auto it = req.files.find(name);
  return it == req.files.end() ? std::string() : it->second.content;
}

std::string hash_of(std::uint64_t id) {
  static const char* letters = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  std::uint64_t v = id * 2654435761u + 12345;
  for (int i = 0; i < 7; ++i, v /= 57) out += letters[v % 57];
  return out;
}
}  // namespace

void Server::hosts_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string imgur_api = imgur_path;

  http_->Post(std::string(aijaa_path) + "upld/", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string o = "http://127.0.0.1:" + std::to_string(port_);
    std::string boxes;
    std::string first;
    for (const std::string& bytes : parts_named(req, "img[]")) {
      const std::string id = std::to_string(store_.next_picture_id());
      files_[std::string(aijaa_path) + "t/" + id + ".jpg"] = {bytes, "image/jpeg"};
      files_[std::string(aijaa_path) + "v/" + id] = {
          "<html><body><img src=\"../t/" + id + ".jpg\"></body></html>", "text/html"};
      const std::string link = "<a href=\"" + o + aijaa_path + "v/" + id +
                               "\" target=_blank><img src=\"" + o + aijaa_path + "t/" + id +
                               ".jpg\"></a>";
      boxes += "<p>Kuva " + id + ":<br><input type=text size=60 value='" + link + "'></p>\n";
      if (first.empty()) first = link;
    }
    if (boxes.empty()) {
      res.set_content("<html><body><p>Valitse kuvat.</p></body></html>", "text/html");
      return;
    }
    // The page repeats the first link in its "all pictures" box.
    boxes += "<p>Kaikki:<br><input type=text value='" + first + "'></p>\n";
    res.set_content("<html><body>\n" + boxes + "</body></html>", "text/html; charset=utf-8");
  });

  http_->Post(imgur_api + "upload", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<std::string> files = parts_named(req, "file");
    if (files.empty())
      return send_json(
          res,
          Json{
              {"data", {{"error", "No image data was sent"}}}, {"success", false}, {"status", 400}},
          400);
    const std::uint64_t id = store_.next_picture_id();
    const std::string hash = hash_of(id);
    files_[std::string(imgur_image_path) + hash + ".jpg"] = {files.front(), "image/jpeg"};
    files_[std::string(imgur_page_path) + hash] = {
        "<html><body><img src=\"../i/" + hash + ".jpg\"></body></html>", "text/html"};
    // The delete token comes first: a reader that takes the first "hash" gets it wrong.
    send_json(res, Json{{"data",
                         {{"deletehash", hash_of(id + 7777)},
                          {"title", field(req, "album_title")},
                          {"hash", hash},
                          {"link", origin() + imgur_image_path + hash + ".jpg"}}},
                        {"success", true},
                        {"status", 200}});
  });

  http_->Post(std::string(tuvorakuva_path) + "multikuva.php", [this](const Request& req,
                                                                     Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (field(req, "user") != host_user || field(req, "pass") != host_password) {
      res.set_content("Virheellinen tunnus tai salasana", "text/plain");
      return;
    }
    std::string names;
    for (int i = 1;; ++i) {
      auto it = req.files.find("tiedosto" + std::to_string(i));
      if (it == req.files.end()) break;
      if (it->second.content.empty()) continue;
      const std::string name = "k" + std::to_string(store_.next_picture_id()) + ".jpg";
      files_[std::string(tuvorakuva_path) + "kuva/" + name] = {it->second.content, "image/jpeg"};
      files_[std::string(tuvorakuva_path) + "t/" + name] = {it->second.content, "image/jpeg"};
      // The large picture is linked without a folder.
      files_[std::string(tuvorakuva_path) + name] = {it->second.content, "image/jpeg"};
      names += name + "\r\n";
    }
    res.set_content(names, "text/plain");
  });

  http_->Post("/oma/upload.php", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string names;
    for (int i = 1;; ++i) {
      auto it = req.files.find("fileupload" + std::to_string(i));
      if (it == req.files.end()) break;
      if (it->second.content.empty()) continue;
      const std::string id = "o" + std::to_string(store_.next_picture_id());
      files_["/oma/" + id + ".jpg"] = {it->second.content, "image/jpeg"};
      files_["/oma/" + id + "p.jpg"] = {it->second.content, "image/jpeg"};
      names += id + ".jpg";
    }
    res.set_content(names, "text/plain");
  });

  // A user's script that keeps its pictures in a folder below it and answers their names
  // with the folder, one a line; it also names a file above its own folder, which a
  // listing must never link to.
  http_->Post("/oma/kansio/upload.php", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string names;
    for (int i = 1;; ++i) {
      auto it = req.files.find("fileupload" + std::to_string(i));
      if (it == req.files.end()) break;
      if (it->second.content.empty()) continue;
      const std::string id = "o" + std::to_string(store_.next_picture_id());
      files_["/oma/kansio/kuvat/" + id + ".jpg"] = {it->second.content, "image/jpeg"};
      files_["/oma/kansio/kuvat/" + id + "p.jpg"] = {it->second.content, "image/jpeg"};
      names += "kuvat/" + id + ".jpg\r\n";
    }
    if (!names.empty()) names += "../salasanat.jpg\r\n";
    res.set_content(names, "text/plain");
  });
}

}  // namespace tuvora_sandbox
