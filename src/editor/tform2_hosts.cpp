// The listing editor's extra pictures: shrunk, posted to a picture host, and the host's
// pictures linked into the description.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/app.h"
#include "app/tform7.h"
#include "editor/tform2.h"
#include "net/http.h"
#include "net/transport.h"
#include "pictures/picture_files.h"
#include "pictures/picture_hosts.h"
#include "util/files.h"
#include "util/helpers.h"

namespace {
constexpr const char* picture_filter =
    "All (*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.png;*.gif)|"
    "*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.png;*.gif;|Any File (*.*)|*.*";
constexpr const char* failed = "Virhe!";
constexpr const char* bad_settings = "Asetukset ei ole kunnossa!";
constexpr int notice_seconds = 3;

// `name` is the multipart field name and `file` is a local file path. post_pictures deletes that
// file after sending.
struct Part {
  std::string name;
  std::string file;
};

// The shrunk files of a run and the chosen files that could not be used.
struct Shrunk {
  std::vector<std::string> files;
  std::vector<std::string> skipped;
  // Set when the stop flag ended the run. The already-shrunk files have then been deleted and
  // `files` is empty.
  bool stopped = false;
};

// Shrinks the chosen files one by one while the send panel shows progress. A missing file or a
// failed shrink is recorded in `skipped` by file name only, and the run goes on. A stop throws
// away the whole run.
Shrunk shrink_all(TForm2& editor, App& app, const std::vector<std::string>& chosen) {
  Shrunk out;
  TForm7& settings = app.form7();
  // A new run: a stop pressed before it does not count.
  app.stop_flag = false;
  editor.lahetys.visible = true;
  editor.lahetysstop.enabled = true;
  editor.lahetysprogress.min = 0;
  // The bar counts files: before file i it stands at i, so with 4 files it moves 0, 1, 2, 3.
  editor.lahetysprogress.max = static_cast<int>(chosen.size());
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const std::string& file = chosen[i];
    editor.lahetysotsikko.caption = "Pienennet\xe4\xe4n kuvaa " + std::to_string(i + 1) + "/" +
                                    std::to_string(chosen.size()) + "..";
    editor.lahetysprogress.position = static_cast<int>(i);
    // The event pump lets a click on the stop button get through. The flag is tested before each
    // file, so a stop takes effect before the next file starts.
    app.pump().run();
    if (app.stop_flag) break;
    if (!file_exists(file)) {
      out.skipped.push_back(file_name_of(file));
      continue;
    }
    // The shrink follows the editor's upload_mode and the settings' Edit4, Edit5 and logo page; an
    // empty name means it failed.
    const std::string shrunk = pienennakuva2(app, file, editor.upload_mode, settings.Edit4,
                                             settings.Edit5, settings.logo_page);
    if (shrunk.empty())
      out.skipped.push_back(file_name_of(file));
    else
      out.files.push_back(shrunk);
  }
  // After a stop, the files already shrunk are deleted, so callers see an empty list and nothing
  // is left on disk.
  if (app.stop_flag) {
    for (const std::string& f : out.files) delete_file(f);
    out.files.clear();
    out.stopped = true;
  }
  return out;
}

// Builds 27 dashes followed by 12 hex digits, 39 characters in all. Each digit is chosen by
// next(16) as an index into "0123456789abcdef".
std::string random_boundary(App& app) {
  char digits[13];
  for (int i = 0; i < 12; ++i) digits[i] = "0123456789abcdef"[app.random().next(16)];
  digits[12] = 0;
  return std::string("---------------------------") + digits;
}

// A multipart post of the fields and the files. The boundary never occurs in the bytes
// sent, the parts carry only the files' own names, and the time limit grows with the size.
// No redirect is followed: the branded host's form carries the seller's password.
std::string post_pictures(App& app, const std::string& url, const std::string& referer,
                          const FormFields& fields, const std::vector<Part>& parts) {
  // All file contents are read first, so the boundary can be checked against them and the total
  // size is known for the time limit.
  std::vector<std::string> contents;
  std::size_t total = 0;
  for (const Part& p : parts) {
    std::string bytes;
    read_file(p.file, bytes);
    total += bytes.size();
    contents.push_back(std::move(bytes));
  }
  std::string boundary;
  std::string body;
  // A new boundary is drawn until none of the file contents contains it, with at most 8 draws.
  for (int attempt = 0; attempt < 8; ++attempt) {
    boundary = random_boundary(app);
    bool clash = false;
    // Once a clash is found in any file, it stays found for this draw.
    for (const std::string& c : contents) clash = clash || c.find(boundary) != std::string::npos;
    if (!clash) break;
  }
  const std::string delimiter = "--" + boundary + "\r\n";
  // kentat and arvot are parallel lists, so field i's name and value are taken at the same index.
  for (std::size_t i = 0; i < fields.kentat.size(); ++i)
    body += delimiter + "Content-Disposition: form-data; name=\"" + fields.kentat[i] +
            "\"\r\n\r\n" + fields.arvot[i] + "\r\n";
  // contents[i] belongs to parts[i] because both were filled in the same order. Every file part is
  // declared image/jpeg.
  for (std::size_t i = 0; i < parts.size(); ++i)
    body += delimiter + "Content-Disposition: form-data; name=\"" + parts[i].name +
            "\"; filename=\"" + file_name_of(parts[i].file) +
            "\"\r\nContent-Type: image/jpeg\r\n\r\n" + contents[i] + "\r\n";
  // The closing delimiter carries the trailing "--" that ends the multipart body.
  body += "--" + boundary + "--\r\n";
  // 60 s, and a second more for every 32 KB: a slow uplink still finishes.
  const int timeout_ms = 60000 + static_cast<int>(std::min<std::size_t>(total / 32, 3'000'000));
  TForm2& editor = app.form2();
  editor.lahetysprogress.min = 0;
  editor.lahetysprogress.max = 100;
  editor.lahetysprogress.position = 0;
  // The callback shows kilobytes sent and a percentage. A size of 0 leaves the bar at 0 instead of
  // dividing by zero.
  if (app.xmlhttp)
    app.xmlhttp->on_progress = [&editor](std::int64_t sent, std::int64_t size) {
      editor.lahetysotsikko.caption =
          "Odota.. " + std::to_string(sent / 1024) + " / " + std::to_string(size / 1024) + " kt";
      editor.lahetysprogress.position = size > 0 ? static_cast<int>(sent * 100 / size) : 0;
    };
  std::string answer =
      http_send(app, "POST", url, {"Referer", "Content-Type"},
                {referer, "multipart/form-data; boundary=" + boundary}, timeout_ms, body, false);
  // The callback captures the editor by reference, so it is removed at once and later requests do
  // not drive this panel.
  if (app.xmlhttp) app.xmlhttp->on_progress = nullptr;
  // The shrunk files are deleted whether or not the post succeeded.
  for (const Part& p : parts) delete_file(p.file);
  return answer;
}

// Gives " Ohitettiin: a.jpg, b.jpg" with a leading space, so it can be appended to a notice. It is
// empty when nothing was skipped.
std::string skipped_note(const std::vector<std::string>& skipped) {
  if (skipped.empty()) return {};
  std::string note = " Ohitettiin: ";
  for (std::size_t i = 0; i < skipped.size(); ++i) note += (i ? ", " : "") + skipped[i];
  return note;
}

// With several set, the multi-file dialog's list is returned (empty on cancel). Otherwise the
// result holds one name, or none if the dialog was not accepted.
std::vector<std::string> choose_pictures(App& app, bool several) {
  FileDialogRequest request;
  request.filter = picture_filter;
  if (several) return app.dialogs().open_files(request);
  const FileDialogAnswer a = app.dialogs().open_file(request);
  if (!a.accepted) return {};
  return {a.file_name};
}

// Loopback may go without TLS (the sandbox); elsewhere a password goes over https only.
bool safe_for_password(const std::string& base) {
  const std::string origin = address_origin(base);
  if (origin.starts_with("https://")) return true;
  for (const char* local : {"http://127.0.0.1", "http://localhost", "http://[::1]"})
    if (origin == local || origin.starts_with(std::string(local) + ":")) return true;
  return false;
}
}  // namespace

namespace {
// Every upload ends here. The send panel is hidden; a cancel leaves the editor alone; a stop or an
// empty piece list only shows a notice. Otherwise the joined pieces go into the description.
void finish(TForm2& editor, App& app, bool cancelled, const std::vector<std::string>& pieces,
            int break_every, const std::string& failure, const std::vector<std::string>& skipped,
            int tag_mode) {
  editor.lahetys.visible = false;
  // Closing the editor stopped the run: the pictures belong to no listing now.
  if (cancelled) return;
  if (app.stop_flag) {
    editor.naytapaneeli("Keskeytetty, kuvia ei lis\xe4tty.", notice_seconds);
    return;
  }
  if (pieces.empty()) {
    // Without pieces, the caller's failure text is shown together with the names of the skipped
    // files.
    editor.naytapaneeli(failure + skipped_note(skipped), notice_seconds);
    return;
  }
  editor.insert_into_description(join_pieces(pieces, tag_mode, break_every));
  editor.naytapaneeli("Lis\xe4tty!" + skipped_note(skipped), notice_seconds);
  editor.ensure_html_breaks();
  // upload_mode is reset only after a successful insert; every other exit leaves it as the upload
  // set it.
  editor.upload_mode = 0;
}

// Shows a waiting caption and runs the event pump so the caption is drawn before the post blocks.
void wait_notice(TForm2& editor, App& app) {
  editor.lahetysotsikko.caption = "Odota..";
  editor.lahetysprogress.position = 0;
  app.pump().run();
}
}  // namespace

// upload_mode is set before the dialog because shrink_all passes it on to pienennakuva2.
void TForm2::Lisakuvaaijaa() {
  if (transfer_running()) return;
  App& a = app();
  upload_mode = 3;
  const std::vector<std::string> chosen = choose_pictures(a, true);
  if (chosen.empty()) return;
  // More than 50 files are refused before any shrinking starts.
  if (chosen.size() > 50) {
    a.dialogs().show_message(a.deployment().aijaa_host +
                             " -palvelu ottaa vastaan enint\xe4\xe4n 50 kuvaa kerrallaan.\r"
                             "Valitse enint\xe4\xe4n 50 kuvaa.");
    return;
  }
  const Transfer transfer(*this);
  const Shrunk shrunk = shrink_all(*this, a, chosen);
  // With no shrunk files, finish still decides between cancel, stop and failure; the skipped names
  // go into the failure notice.
  if (shrunk.files.empty())
    return finish(*this, a, transfer.cancelled(), {}, 0, failed, shrunk.skipped, 0);
  FormFields fields;
  fields.kentatadd("from", "etu");
  fields.kentatadd("title", "");
  fields.kentatadd("fselectos", "-");
  fields.kentatadd("autmPoisto", "0");
  std::vector<Part> parts;
  // All files go in one post under the repeated field name "img[]".
  for (const std::string& f : shrunk.files) parts.push_back({"img[]", f});
  wait_notice(*this, a);
  const std::string base = a.deployment().aijaa_base;
  const std::string origin = address_origin(base);
  // The referer is the host's origin followed by a slash.
  const std::string answer = post_pictures(a, base + "upld/", origin + "/", fields, parts);
  const bool new_window = a.form7().aui.checked;
  finish(*this, a, transfer.cancelled(),
         read_aijaa_answer(answer, origin, a.deployment().aijaa_host, new_window), 0, failed,
         shrunk.skipped, a.form7().tagit.item_index);
}

// Posts a single picture: only the first shrunk file is sent. upload_mode is 2 for a large picture
// and 1 otherwise.
void TForm2::Lisakuva(bool large) {
  if (transfer_running()) return;
  App& a = app();
  upload_mode = large ? 2 : 1;
  const std::vector<std::string> chosen = choose_pictures(a, false);
  if (chosen.empty()) return;
  const Transfer transfer(*this);
  const Shrunk shrunk = shrink_all(*this, a, chosen);
  if (shrunk.files.empty())
    return finish(*this, a, transfer.cancelled(), {}, 0, failed, shrunk.skipped, 0);
  FormFields fields;
  fields.kentatadd("album_title", "Optional Album Title");
  fields.kentatadd("layout", "b");
  wait_notice(*this, a);
  const Deployment& d = a.deployment();
  const std::string answer =
      post_pictures(a, d.imgur_base + "upload", address_origin(d.imgur_base) + "/", fields,
                    {{"file", shrunk.files.front()}});
  const std::string hash = read_imgur_hash(answer);
  std::vector<std::string> pieces;
  // Without a hash in the answer, the piece list stays empty and finish shows the failure notice.
  if (!hash.empty())
    pieces.push_back(imgur_piece(d.imgur_page_base, d.imgur_image_base, hash, !large));
  finish(*this, a, transfer.cancelled(), pieces, 0, failed, shrunk.skipped,
         a.form7().tagit.item_index);
}

namespace {
// The pieces of a host that answers picture names; the notice for an answer without them.
// Names that may not go into a listing are dropped and named in `skipped`.
std::vector<std::string> name_pieces(const std::string& answer, std::string& failure,
                                     std::vector<std::string>& skipped, bool folders,
                                     const std::function<std::string(const std::string&)>& piece) {
  std::vector<std::string> pieces;
  // An empty answer, such as a failed post, gives "Virhe!".
  if (answer.empty()) {
    failure = failed;
    return pieces;
  }
  // The lowercase copy is used only for the ".jpg" test (ASCII letters only); the names are read
  // from the original answer.
  std::string low = answer;
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // An answer with no ".jpg" anywhere is reported as a settings problem instead of a plain
  // failure.
  if (low.find(".jpg") == std::string::npos) {
    failure = bad_settings;
    return pieces;
  }
  failure = failed;  // names there, but none that may go into a listing
  int rejected = 0;
  // read_jpg_names counts the names it refuses in `rejected`; `folders` is passed through to it.
  for (const std::string& name : read_jpg_names(answer, &rejected, folders))
    pieces.push_back(piece(name));
  // Finnish singular or plural: 1 gives "1 nimi palvelimen vastauksesta", 3 gives "3 nimeä
  // palvelimen vastauksesta".
  if (rejected > 0)
    skipped.push_back(std::to_string(rejected) + (rejected == 1 ? " nimi" : " nime\xe4") +
                      " palvelimen vastauksesta");
  return pieces;
}
}  // namespace

// upload_mode is 9 for large pictures and 8 otherwise.
void TForm2::tuvorakuva2(bool large) {
  if (transfer_running()) return;
  App& a = app();
  upload_mode = large ? 9 : 8;
  const Deployment& d = a.deployment();
  const std::string base = d.tuvorakuva_base;
  // The address is checked before any file is chosen, so the user name and password are never
  // built into a post to an address that fails the test.
  if (!safe_for_password(base)) {
    a.virhelogi("Kuvapalvelun osoite ei ole https-osoite: " + base);
    naytapaneeli(bad_settings, notice_seconds);
    return;
  }
  const std::vector<std::string> chosen = choose_pictures(a, true);
  if (chosen.empty()) return;
  const Transfer transfer(*this);
  const Shrunk shrunk = shrink_all(*this, a, chosen);
  if (shrunk.files.empty())
    return finish(*this, a, transfer.cancelled(), {}, 0, failed, shrunk.skipped, 0);
  TForm7& settings = a.form7();
  FormFields fields;
  // The user name and password are HTTP-encoded before they go into the multipart fields.
  fields.kentatadd("user", HTTPEncode(settings.hktunnus.text));
  fields.kentatadd("pass", HTTPEncode(settings.hksalasana.text));
  std::vector<Part> parts;
  for (std::size_t i = 0; i < shrunk.files.size(); ++i)
    parts.push_back({"tiedosto" + std::to_string(i + 1), shrunk.files[i]});
  wait_notice(*this, a);
  const std::string url = base + "multikuva.php";
  // This host gets the script address itself as the referer.
  const std::string answer = post_pictures(a, url, url, fields, parts);
  const bool new_window = settings.aui.checked;
  std::string failure;
  std::vector<std::string> skipped = shrunk.skipped;
  const auto pieces = name_pieces(answer, failure, skipped, false, [&](const std::string& name) {
    return tuvorakuva_piece(base, name, d.tuvorakuva_name, !large, new_window);
  });
  // The value given to join_pieces for breaks is 4 for small pictures and 0 for large ones.
  finish(*this, a, transfer.cancelled(), pieces, large ? 0 : 4, failure, skipped,
         settings.tagit.item_index);
}

void TForm2::kotisivu(bool large) {
  if (transfer_running()) return;
  App& a = app();
  // upload_mode is 7 for large pictures and 6 otherwise.
  upload_mode = large ? 7 : 6;
  TForm7& settings = a.form7();
  const std::string script = settings.omapalvelin.text;
  // An empty script address shows the instructions message instead of a settings notice.
  if (script.empty()) {
    a.dialogs().show_message("Lue ohjeet miten voi lis\xe4t\xe4 kuvia omille kotisivuille");
    return;
  }
  // An address without an origin is not absolute and counts as bad settings.
  if (address_origin(script).empty()) {
    naytapaneeli(bad_settings, notice_seconds);
    return;
  }
  const std::vector<std::string> chosen = choose_pictures(a, true);
  if (chosen.empty()) return;
  const Transfer transfer(*this);
  const Shrunk shrunk = shrink_all(*this, a, chosen);
  if (shrunk.files.empty())
    return finish(*this, a, transfer.cancelled(), {}, 0, failed, shrunk.skipped, 0);
  FormFields fields;
  // The requested width, 600 or 150, is sent as the field "w".
  fields.kentatadd("w", large ? "600" : "150");
  std::vector<Part> parts;
  for (std::size_t i = 0; i < shrunk.files.size(); ++i)
    parts.push_back({"fileupload" + std::to_string(i + 1), shrunk.files[i]});
  wait_notice(*this, a);
  // The base is the script's folder up to and including the last slash: ".../kuvat/upload.php"
  // gives ".../kuvat/". The origin check above ensures a slash exists.
  const std::string base = script.substr(0, script.rfind('/') + 1);
  const std::string answer = post_pictures(a, script, base, fields, parts);
  const bool new_window = settings.aui.checked;
  std::string failure;
  std::vector<std::string> skipped = shrunk.skipped;
  // The own script may answer names in folders below its own; never above it.
  const auto pieces = name_pieces(answer, failure, skipped, true, [&](const std::string& name) {
    return own_server_piece(base, name, new_window);
  });
  // Small pictures pass 3 to join_pieces and large ones pass 0.
  finish(*this, a, transfer.cancelled(), pieces, large ? 0 : 3, failure, skipped,
         settings.tagit.item_index);
}

void TForm2::tunnuksetClick() { app().form7().show_page(3); }

void TForm2::init_host_progress() {
  lahetys.visible = false;
  lahetysotsikko.caption = "Odota..";
  lahetysstop = make_button("Pys\xe4yt\xe4");
}

// Sets the shared stop flag. shrink_all and finish read it here, and the scanner's cancel test
// reads it as well.
void TForm2::lahetysstopClick() { app().stop_flag = true; }
