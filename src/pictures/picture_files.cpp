#include "pictures/picture_files.h"

#include "app/app.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/logo_page.h"
#include "util/files.h"
#include "util/helpers.h"

std::string rndfilename(Random& random, const std::string& prefix, const std::string& extension) {
  std::string name;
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
  muuta_kuvan_kokoa(size.width, size.height, b, [&](const std::string& m) { app.virhelogi(m); });
}

// Writes the finished picture; a folder that cannot be written stops the operation with
// the framework's message and no name.
std::string write_or_report(App& app, const Bitmap& b, const std::string& name) {
  if (write_jpeg(b, name)) return name;
  app.dialogs().show_message("Cannot create file \"" + name + "\".");
  return {};
}

}  // namespace

std::string pienennabitmap(App& app, Bitmap& bitmap, LogoPage& logo) {
  const PictureSize size{bitmap.width, bitmap.height};
  const PictureSize target = fit_within(size, {max_listing_width, max_listing_height});
  if (!(target == size)) fit(app, bitmap, target);
  const std::string name = rndfilename(app.random(), listing_picture_folder(app) + "vki", ".jpg");
  if (logo.lisaalogo.checked) logo.blend(bitmap);
  app.pump().run();
  return write_or_report(app, bitmap, name);
}

std::string pienennakuva2(App& app, const std::string& file, int upload_mode, const Edit& Edit4,
                          const Edit& Edit5, LogoPage& logo) {
  if (!file_exists(file)) return {};
  const PictureSize limit = upload_limit(upload_mode, Edit4, Edit5);
  Bitmap b;
  if (!openpicture(file, b)) {
    app.dialogs().show_message("Kuva tiedosto on v\xe4\xe4r\xe4n tyyppinen!");
    return {};
  }
  const PictureSize size{b.width, b.height};
  const PictureSize target = fit_within(size, limit);
  if (!(target == size)) fit(app, b, target);
  const std::string name = rndfilename(app.random(), app.temp_folder + "Vks", ".jpg");
  if (logo.lisaalogo.checked) logo.blend(b);
  app.pump().run();
  return write_or_report(app, b, name);
}

std::string raahauskuva(App& app, const std::string& file, LogoPage& logo) {
  Bitmap b;
  if (!openpicture(file, b)) {
    app.dialogs().show_message("Kuva virhe!");
    return {};
  }
  // Rule B resamples also when the size stays.
  fit(app, b, fit_clamped({b.width, b.height}));
  if (logo.lisaalogo.checked) logo.blend(b);
  const std::string name = rndfilename(app.random(), listing_picture_folder(app) + "vki", ".jpg");
  return write_or_report(app, b, name);
}

std::string lataakuva(const App& app, const std::string& name, PreviewPicture& preview) {
  const std::string file =
      palautakuvatiedosto(app.data_folder + "ilmoitustenkuvat", name, app.data_folder);
  if (file.empty()) return {};
  Bitmap b;
  if (!load_picture_file(file, b)) return {};
  const PictureSize scaled = fit_preview({b.width, b.height});
  if (resample_box(b, scaled.width, scaled.height)) {
    preview.bitmap = std::move(b);
    preview.place = preview_place(scaled);
  }
  return file;
}
