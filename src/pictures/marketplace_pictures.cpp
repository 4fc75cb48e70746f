/*
 * Uploads, downloads and locates marketplace listing pictures. An upload wraps the JPEG bytes in a
 * multipart body and posts it through app.xmlhttp with the API token, while the event pump keeps
 * running. Downloaded files are named from the item number and a hash of the address, so
 * fetch_listing_picture, fetch_listing_picture_ahead and kuvanhaku all skip a picture whose file
 * already exists. download_missing_pictures walks the marked queue rows and fetches the slots that
 * hold only an address. Because the pump can change the grid during downloads, it finds the
 * listing's row again before writing the file names back.
 */
#include "pictures/marketplace_pictures.h"

#include <cstdint>
#include <cstdio>

#include "app/app.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "listing/listing_row.h"
#include "net/download.h"
#include "net/http.h"
#include "net/transport.h"
#include "pictures/decode.h"
#include "pictures/picture_files.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
bool all_digits(const std::string& text) {
  // Empty text is refused, so an empty item number never becomes part of a file name.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A listing picture is kept only when it decodes.
bool decodes_as_jpeg(const std::string& bytes) {
  // Only the result is used: the decoded bitmap is thrown away and serves as the download's
  // acceptance test.
  Bitmap b;
  return decode_picture(PictureFormat::jpeg, bytes, b);
}

// The row of the listing after the pump ran: the same row when it still holds the listing,
// else the row that does; 0 when none does.
int row_of_listing(const Grid& sg, const std::string& number, const std::string& title, int hint) {
  auto holds = [&](int r) {
    return sg.cell(col::Kohde, r) == number && sg.cell(col::Title, r) == title;
  };
  // The hint is tried first because the row usually has not moved; row 0 is the header, so 0 can
  // safely mean that no row was found.
  if (hint >= 1 && hint < sg.row_count() && holds(hint)) return hint;
  for (int r = 1; r < sg.row_count(); ++r)
    if (holds(r)) return r;
  return 0;
}
}  // namespace

std::string picture_upload_body(const std::string& jpeg_bytes) {
  const std::string_view b = picture_boundary;
  constexpr std::string_view head =
      "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"file\"\r\n"
      "Content-Type: image/jpeg\r\n\r\n";
  // One allocation: the picture is most of the body.
  std::string body;
  // The fixed dashes and line breaks add a few bytes beyond the two boundaries, the header and the
  // picture.
  body.reserve(2 * b.size() + head.size() + jpeg_bytes.size() + 12);
  body.append("--").append(b).append(head).append(jpeg_bytes);
  body.append("\r\n--").append(b).append("--\r\n");
  return body;
}

std::string UploadFile2(App& app, const std::string& address, const std::string& file) {
  return upload_picture(app, address, file, picture_upload_timeout_ms);
}

std::string upload_picture(App& app, const std::string& address, const std::string& file,
                           int timeout_ms) {
  // The token is checked before the file is read, so without a token no file is touched.
  if (!app.form1().check_api_token()) return {};
  std::string bytes;
  if (!read_file(file, bytes)) {
    app.virhelogi("Kuvatiedostoa ei voitu lukea: " + file);
    return {};
  }
  return upload_picture_bytes(app, address, bytes, timeout_ms);
}

std::string upload_picture_bytes(App& app, const std::string& address, const std::string& bytes,
                                 int timeout_ms) {
  if (!app.form1().check_api_token()) return {};
  // Without a transport there is nothing to send with, and the result is empty with nothing
  // logged.
  if (!app.xmlhttp) return {};
  HttpRequest rq;
  rq.method = "POST";
  rq.url = address;
  rq.names = {"Content-Type", "X-TuvoraApiToken"};
  rq.values = {std::string("multipart/form-data; boundary=") + picture_boundary, app.api_token};
  rq.body = picture_upload_body(bytes);
  rq.timeout_ms = timeout_ms;
  rq.follow_redirects = false;
  // The stop button does not end this wait: a picture half sent would leave the listing
  // without it and the run would not know.
  const bool never_stop = false;
  const HttpAnswer a = app.xmlhttp->send(rq, app.pump(), never_stop);
  switch (a.end) {
    case HttpAnswer::End::Complete:
      // Any finished exchange counts as complete whatever its HTTP status; the caller reads the
      // body text to judge the result.
      return decode_response_text(a.body, a.content_type);
    case HttpAnswer::End::TimedOut:
      app.virhelogi("Url: " + address + "\r\n" + "Timeout " + std::to_string(timeout_ms));
      return {};
    default:
      app.virhelogi("Url: " + address + "\r\n" + a.error);
      return {};
  }
}

std::string listing_picture_file(const App& app, const std::string& item_number,
                                 const std::string& address) {
  if (!all_digits(item_number) || address.empty()) return {};
  // FNV-1a of the address: short, stable between runs and the same on every machine.
  std::uint64_t h = 14695981039346656037ull;
  // Each byte is XORed in and then multiplied; the product wraps modulo 2^64.
  for (unsigned char c : address) h = (h ^ c) * 1099511628211ull;
  char key[17];
  // Sixteen zero-padded hex digits plus the terminator fill the 17 bytes exactly.
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(h));
  // For example, item "123" gives "vki123_" followed by the 16 hex digits and ".jpg" in the
  // pictures folder.
  return listing_picture_folder(app) + "vki" + item_number + "_" + key + ".jpg";
}

bool fetch_listing_picture(App& app, const std::string& item_number, const std::string& address,
                           std::string& file) {
  file.clear();
  // Returns true with an empty file; kuvanhaku and download_missing_pictures treat an empty name
  // as nothing to take.
  if (address.empty()) return true;
  file = listing_picture_file(app, item_number, address);
  if (file.empty()) {
    app.virhelogi("Kuvaa ei haettu, koska kohteen numero ei kelpaa: " + item_number);
    return false;
  }
  // An existing file counts as fetched without being read again, since its name is tied to this
  // address.
  if (file_exists(file)) return true;
  // The address is downloaded as given: https stays https, redirects included.
  DownloadOptions options;
  options.accept = decodes_as_jpeg;
  std::string error;
  DownloadInfo info;
  if (download_to_file(app, address, file, options, error, &info)) return true;
  // A stop is not logged and gives false, like a failure.
  if (info.stopped) return false;  // the user stopped it: nothing failed
  app.virhelogi("Kuvan haku ep\xe4onnistui. Lasterror: " + error);
  app.virhelogi("Url: " + address);
  app.virhelogi("Kohde: " + file);
  return false;
}

void fetch_listing_picture_ahead(App& app, const std::string& item_number,
                                 const std::string& address) {
  if (address.empty()) return;
  const std::string file = listing_picture_file(app, item_number, address);
  // The same checks as fetch_listing_picture, so nothing is sent ahead for a file that exists or
  // cannot be named.
  if (file.empty() || file_exists(file)) return;
  download_ahead(app, address, DownloadOptions());
}

bool kuvanhaku(App& app, const std::string& item_number, const std::string& address, int n) {
  if (n < 1 || n > 5) return false;
  TForm2& editor = app.form2();
  // Slot 1 starts a new set of pictures, so the editor's picture text and preview are cleared
  // first.
  if (n == 1) {
    editor.image.text.clear();
    editor.clear_preview();
  }
  std::string file;
  if (!fetch_listing_picture(app, item_number, address, file)) return false;
  if (file.empty()) return true;  // no address: nothing to take
  editor.take_picture_file(n, file);
  return true;
}

void download_missing_pictures(App& app) {
  // Cleared at the start so an earlier stop does not end this run.
  app.stop_flag = false;
  TForm1& main = app.form1();
  Grid& sg = main.sg;
  const int marked = valittujakohteita(sg, col::Valitse);
  main.naytapaneeli1("", marked, true);
  const std::string folder = app.data_folder + "ilmoitustenkuvat";
  int fetched = 0;
  int not_fetched = 0;
  for (int r = 1; r < sg.row_count(); ++r) {
    if (sg.cell(col::Valitse, r) != "x") continue;
    ++main.prog.position;
    main.progresstitle.caption =
        "Haetaan kuvia " + std::to_string(main.prog.position) + "/" + std::to_string(marked);
    // The pump may add, remove or reorder rows, so the grid is checked again before row r is read.
    app.pump().run();
    if (r >= sg.row_count()) break;
    const std::string number = sg.cell(col::Kohde, r);
    const std::string title = sg.cell(col::Title, r);
    PictureSlots names = split_slots(sg.cell(col::Image, r));
    const PictureSlots urls = split_slots(sg.cell(col::Imageurl, r));
    bool changed = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Slots for which palautakuvatiedosto returns a name are skipped.
      if (!palautakuvatiedosto(folder, names[i], app.data_folder).empty()) continue;
      // The title is required because row_of_listing uses it to find the row again.
      if (urls[i].find("http") == std::string::npos || title.empty()) continue;
      // A stop ends this row's slots; each later row meets the same check before fetching.
      if (app.stop_flag) break;
      // A list file's addresses are outside text: only the marketplace's picture hosts.
      if (!item_picture_address_allowed(urls[i], app.deployment().tuvorakuva_base,
                                        app.deployment().api_base)) {
        app.virhelogi("Kuvaa ei haettu, osoite ei ole kauppapaikan: " + urls[i]);
        ++not_fetched;
        continue;
      }
      std::string file;
      if (fetch_listing_picture(app, number, urls[i], file) && !file.empty()) {
        names[i] = file;
        changed = true;
        ++fetched;
      } else {
        ++not_fetched;
      }
    }
    if (!changed) continue;
    // The pump ran during the downloads: write to the row that holds the listing now.
    const int at = row_of_listing(sg, number, title, r);
    // The listing has left the grid, so the names fetched for it are not written anywhere.
    if (at == 0) continue;
    sg.set_cell(col::Image, at, merge_slots(names));
    main.list_modified = true;
  }
  main.piilotapaneeli();
  app.save_errorlog();
  app.dialogs().show_message("Haettiin " + std::to_string(fetched) + " kuvaa." + "\r\n\r\n" +
                             "Kuvat, joita ei voitu hakea: " + std::to_string(not_fetched) + "kpl" +
                             "\r\n\r\n" + "Voit yritt\xe4\xe4 kohteiden ilmoittamista uudelleen.");
}

std::string palautakokourl(const std::string& www_base, const std::string& text) {
  const std::string lower = lower_cp1252(text);
  // The position is found in a lowercased copy so any letter case matches, and then applied to the
  // original text; 9 is the length of "/kohteet/".
  const std::size_t at = lower.find("/kohteet/");
  if (at == std::string::npos) return {};
  const std::string rest = text.substr(at + 9);
  const std::size_t slash = rest.find('/');
  const std::string a = slash == std::string::npos ? std::string() : rest.substr(0, slash);
  std::string b = slash == std::string::npos ? rest : rest.substr(slash + 1);
  // Each end character cuts b at its first occurrence. For example, "x/kohteet/12/photo.jpg\">"
  // gives a "12" and b "photo.jpg", so the result is www_base + "kohteet/12/photo.jpg".
  for (char end : {'/', '"', '>'})
    if (const std::size_t p = b.find(end); p != std::string::npos) b.erase(p);
  return www_base + "kohteet/" + a + "/" + b;
}

std::string palautakokourl(App& app, const std::string& text) {
  return palautakokourl(app.deployment().www_base, text);
}
