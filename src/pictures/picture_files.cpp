/*
 * Turns decoded or scanned pictures into JPEG files: each is fitted by a size rule, given the logo
 * text when the logo page asks for it, encoded and written atomically. The entry points share
 * write_or_report and prepare_or_report, which show a message through app.dialogs() and return an
 * empty name on failure. copy_into_pictures_folder differs: it names the file by a hash of its
 * JPEG bytes and shows nothing. lataakuva only loads a stored picture into the preview.
 */
#include "pictures/picture_files.h"

#include <cstdint>
#include <cstdio>

#include "app/app.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/logo_page.h"
#include "pictures/resample_stream.h"
#include "util/files.h"
#include "util/helpers.h"

std::string rndfilename(Random& random, const std::string& prefix, const std::string& extension) {
  std::string name;
  // The name is drawn again as long as a file of that name exists; the two numbers are joined
  // without a separator.
  do {
    name = prefix + std::to_string(random.next(30000)) + std::to_string(random.next(30000)) +
           extension;
  } while (file_exists(name));
  return name;
}

std::string listing_picture_folder(const App& app) {
  if (folder_exists(app.data_folder + "ilmoitustenkuvat"))
    return app.data_folder + "ilmoitustenkuvat/";
  return app.temp_folder;
}

PictureSize upload_limit(int upload_mode, const Edit& Edit4, const Edit& Edit5) {
  // Mode 1 and any unknown mode share 800 x 600. A field value of 0 or less makes a box that
  // fit_within leaves the picture unchanged by.
  switch (upload_mode) {
    case 0:
      return {max_listing_width, max_listing_height};
    case 1:
      return {800, 600};
    case 2:
      return {600, 600};
    case 3:
    case 6:
    case 7:
      return {kokonaisluvuksi(Edit4.text), kokonaisluvuksi(Edit5.text)};
    default:
      return {800, 600};
  }
}

namespace {

void fit(App& app, Bitmap& b, PictureSize size) {
  // A failed resize logs its message and leaves the bitmap as it was.
  muuta_kuvan_kokoa(size.width, size.height, b, [&](const std::string& m) { app.virhelogi(m); });
}

// Writes the finished picture; a folder that cannot be written stops the operation with
// the framework's message and no name. A picture the encoder cannot take is no fault of
// the folder.
std::string write_or_report(App& app, const Bitmap& b, const std::string& name) {
  std::string jpeg;
  // Encoding is tried before the file is written, so a failed encode creates no file.
  if (!encode_jpeg(b, jpeg_quality, jpeg)) {
    app.dialogs().show_message(too_large_message({b.width, b.height}));
    return {};
  }
  if (write_file_atomic(name, jpeg)) return name;
  app.dialogs().show_message("Cannot create file \"" + name + "\".");
  return {};
}

// Decodes and fits a picture file; on failure shows `unreadable`, or the size of a
// picture too large to prepare, and gives false.
bool prepare_or_report(App& app, const std::string& file, const FitRule& fit,
                       const std::string& unreadable, Bitmap& out) {
  PreparedPicture p = prepare_picture(file, fit);
  if (p.status == DecodeStatus::ok) {
    out = std::move(p.bitmap);
    return true;
  }
  // Every status other than ok and too_large gets the caller's `unreadable` text.
  app.dialogs().show_message(p.status == DecodeStatus::too_large ? too_large_message(p.source)
                                                                 : unreadable);
  return false;
}

}  // namespace

std::string pienennabitmap(App& app, Bitmap& bitmap, LogoPage& logo) {
  const PictureSize size{bitmap.width, bitmap.height};
  const PictureSize target = fit_within(size, {max_listing_width, max_listing_height});
  // The picture is resampled only when it exceeds the listing limit.
  if (!(target == size)) fit(app, bitmap, target);
  const std::string name = rndfilename(app.random(), listing_picture_folder(app) + "vki", ".jpg");
  // The logo is blended after fitting, so its text size is relative to the final picture.
  if (logo.lisaalogo.checked) logo.blend(bitmap);
  app.pump().run();
  return write_or_report(app, bitmap, name);
}

std::string pienennakuva2(App& app, const std::string& file, int upload_mode, const Edit& Edit4,
                          const Edit& Edit5, LogoPage& logo) {
  if (!file_exists(file)) return {};
  const PictureSize limit = upload_limit(upload_mode, Edit4, Edit5);
  Bitmap b;
  if (!prepare_or_report(
          app, file, [&](PictureSize size) { return fit_within(size, limit); },
          "Kuva tiedosto on v\xe4\xe4r\xe4n tyyppinen!", b))
    return {};
  const std::string name = rndfilename(app.random(), app.temp_folder + "Vks", ".jpg");
  if (logo.lisaalogo.checked) logo.blend(b);
  app.pump().run();
  return write_or_report(app, b, name);
}

std::string raahauskuva(App& app, const std::string& file, LogoPage& logo) {
  Bitmap b;
  // fit_clamped also enlarges small pictures to at least 300 high or 400 wide.
  if (!prepare_or_report(app, file, fit_clamped, "Kuva virhe!", b)) return {};
  if (logo.lisaalogo.checked) logo.blend(b);
  const std::string name = rndfilename(app.random(), listing_picture_folder(app) + "vki", ".jpg");
  return write_or_report(app, b, name);
}

std::string copy_into_pictures_folder(App& app, const std::string& file) {
  PreparedPicture p = prepare_picture(file, [](PictureSize size) {
    return fit_within(size, {max_listing_width, max_listing_height});
  });
  std::string jpeg;
  if (p.status != DecodeStatus::ok || !encode_jpeg(p.bitmap, jpeg_quality, jpeg)) return {};
  // Named by its bytes: the same picture gets the same copy every time the list is opened,
  // so the run journal still knows its rows after an interruption.
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  // The hash covers the encoded bytes, so equal input gives the same name on every run.
  for (unsigned char c : jpeg) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  const std::string name = app.data_folder + "ilmoitustenkuvat/vki" + text + ".jpg";
  std::string existing;
  // An identical existing copy is returned without writing; a file of the same name with other
  // bytes is replaced.
  if (read_file(name, existing) && existing == jpeg) return name;
  return write_file_atomic(name, jpeg) ? name : std::string();
}

std::string lataakuva(const App& app, const std::string& name, PreviewPicture& preview) {
  const std::string file =
      palautakuvatiedosto(app.data_folder + "ilmoitustenkuvat", name, app.data_folder);
  if (file.empty()) return {};
  PreparedPicture p = prepare_picture(file, fit_preview, 1);
  // Failures return before `preview` is assigned, so it keeps its previous picture.
  if (p.status != DecodeStatus::ok) return {};
  preview.place = preview_place({p.bitmap.width, p.bitmap.height});
  preview.bitmap = std::move(p.bitmap);
  return file;
}
