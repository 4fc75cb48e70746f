// The listing editor's scanner: the device list, the scan dialog, and one scanned picture
// into the next picture slot.
#include <algorithm>
#include <iterator>

#include "app/app.h"
#include "app/tform7.h"
#include "editor/tform2.h"
#include "pictures/picture_files.h"
#include "pictures/scan.h"

namespace {
constexpr const char* no_more = "Ei voi lis\xe4t\xe4 enemp\xe4\xe4 kuvia!";
constexpr const char* no_scanner =
    "Skanneria ei l\xf6ytynyt.\r\rTarkista, ett\xe4 skanneri on kytketty ja p\xe4\xe4ll\xe4.";
constexpr const char* transfer_error = "Virhe kuvan siirrossa";
// Index 4 of dpi_values, which is 300 dpi.
constexpr int default_dpi_index = 4;
const int dpi_values[] = {75, 100, 150, 200, 300, 600};

// Whole kilobytes, rounded down: 1500 bytes give "1 kt".
std::string kilobytes(std::int64_t bytes) { return std::to_string(bytes / 1024) + " kt"; }
}  // namespace

void TForm2::init_scanner_controls() {
  skannaus.visible = false;
  skannaus.caption = "Skanneri";
  skannerit_label.caption = "Skanneri:";
  vari_label.caption = "V\xe4ritila:";
  tarkkuus_label.caption = "Tarkkuus (dpi):";
  vari.items = {"V\xe4rit", "Harmaas\xe4vy", "Mustavalko"};
  vari.item_index = 0;
  // The list is built from dpi_values, so an item's index matches its index in dpi_values.
  for (int dpi : dpi_values) tarkkuus.items.push_back(std::to_string(dpi));
  tarkkuus.item_index = default_dpi_index;
  skannaa = make_button("Skannaa");
  peruutaskannaus = make_button("Peruuta");
  skannausprogress.visible = false;
}

void TForm2::twClick() {
  if (transfer_running()) return;
  if (scanning) return;
  if (picture_count >= 5) {
    app().dialogs().show_message(no_more);
    return;
  }
  // The button stays off during the search, and the 30-second notice is hidden as soon as the
  // search returns.
  tw.enabled = false;
  // The library searches for devices only now, the first time; that can take a moment.
  naytapaneeli("Haetaan skannereita..", 30);
  app().pump().run();
  std::vector<ScannerDevice> devices;
  std::string error;
  Scanner* scanner = app().scanner();
  // Without a scanner object, `listed` is false and no devices are found.
  const bool listed = scanner && scanner->list_devices(devices, error);
  paneeli.visible = false;
  tw.enabled = true;
  // The error is logged only when listing failed with a message; an empty device list still ends
  // in the no-scanner message.
  if (!listed && !error.empty()) app().virhelogi("Skanneri: " + error);
  if (devices.empty()) {
    app().dialogs().show_message(no_scanner);
    return;
  }
  // The device chosen last time stays chosen while it is there.
  const std::string chosen =
      skannerit.item_index >= 0 && skannerit.item_index < static_cast<int>(scanner_devices.size())
          ? scanner_devices[static_cast<std::size_t>(skannerit.item_index)].name
          : std::string();
  scanner_devices = std::move(devices);
  skannerit.items.clear();
  skannerit.item_index = 0;
  for (std::size_t i = 0; i < scanner_devices.size(); ++i) {
    skannerit.items.push_back(scanner_devices[i].label);
    if (scanner_devices[i].name == chosen) skannerit.item_index = static_cast<int>(i);
  }
  skannaustila.caption.clear();
  skannausprogress.visible = false;
  skannaus.visible = true;
}

void TForm2::skannaaClick() {
  if (transfer_running()) return;
  if (scanning || !skannaus.visible) return;
  Scanner* scanner = app().scanner();
  const int device = skannerit.item_index;
  // Without a scanner or a valid device, the click does nothing.
  if (!scanner || device < 0 || device >= static_cast<int>(scanner_devices.size())) return;
  if (picture_count >= 5) {
    app().dialogs().show_message(no_more);
    return;
  }
  ScanRequest request;
  request.device = scanner_devices[static_cast<std::size_t>(device)].name;
  // Index 1 is gray and 2 is line art; any other index means color.
  request.mode = vari.item_index == 1   ? ScanMode::gray
                 : vari.item_index == 2 ? ScanMode::lineart
                                        : ScanMode::color;
  const int dpi = tarkkuus.item_index;
  // An index outside the table falls back to 300 dpi.
  request.dpi = dpi >= 0 && dpi < static_cast<int>(std::size(dpi_values))
                    ? dpi_values[dpi]
                    : dpi_values[default_dpi_index];

  // `scanning` blocks twClick and a second skannaaClick while the pump runs events during the
  // scan.
  scanning = true;
  scan_cancel_ = false;
  App& a = app();
  // A stop pressed before this scan is cleared, so it cannot cancel it.
  a.stop_flag = false;
  // The same five controls are disabled here and enabled again once the scan ends.
  for (Control* c :
       {static_cast<Control*>(&skannaa), static_cast<Control*>(&skannerit),
        static_cast<Control*>(&vari), static_cast<Control*>(&tarkkuus), static_cast<Control*>(&tw)})
    c->enabled = false;
  skannaustila.caption = "Skannataan..";
  skannausprogress.visible = true;
  skannausprogress.min = 0;
  skannausprogress.max = 100;
  skannausprogress.position = 0;
  // The percentage is capped at 100. An unknown total sets max 0, and the next known total sets
  // 100 again.
  auto progress = [&](std::int64_t done, std::int64_t total) {
    if (total > 0) {
      skannausprogress.max = 100;
      skannausprogress.position = static_cast<int>(std::min<std::int64_t>(done * 100 / total, 100));
      skannaustila.caption = "Skannataan.. " + kilobytes(done) + " / " + kilobytes(total);
    } else {
      skannausprogress.max = 0;  // unknown length: a busy bar
      skannaustila.caption = "Skannataan.. " + kilobytes(done);
    }
  };
  // The program's stop (closing the main window) ends a scan as the cancel button does.
  ScanResult result = scan_picture(
      *scanner, a.pump(), request, [&] { return scan_cancel_ || a.stop_flag; }, progress);
  // The controls come back for every result before the result is examined.
  scanning = false;
  for (Control* c :
       {static_cast<Control*>(&skannaa), static_cast<Control*>(&skannerit),
        static_cast<Control*>(&vari), static_cast<Control*>(&tarkkuus), static_cast<Control*>(&tw)})
    c->enabled = true;
  skannausprogress.visible = false;

  if (result.end == ScanResult::End::cancelled) {
    skannaustila.caption = "Skannaus peruttiin, kuvaa ei lis\xe4tty.";
    return;
  }
  if (result.end == ScanResult::End::failed) {
    a.virhelogi("Skanneri " + request.device + ": " + result.error);
    skannaustila.caption = result.error;
    a.dialogs().show_message(std::string(transfer_error) + ":\r\r" + result.error);
    return;
  }
  skannaustila.caption = "Pienennet\xe4\xe4n kuvaa..";
  a.pump().run();
  // The shrunk bitmap is saved with the logo setting; an empty name means it was not saved.
  const std::string file = pienennabitmap(a, result.bitmap, a.form7().logo_page);
  if (file.empty()) {  // the reason was shown
    skannaustila.caption = "Kuvaa ei voitu tallentaa, kuvaa ei lis\xe4tty.";
    return;
  }
  image.text = file;
  lataakuva(file);
  XiPanel3.caption = "Ei kuvaa";
  // The picture becomes the next slot and the scan panel closes.
  kuvalisatty();
  tarkistapainikkeet();
  skannaus.visible = false;
}

// During a scan the click only requests cancellation through the scan's cancel test; otherwise it
// closes the panel.
void TForm2::peruutaskannausClick() {
  if (scanning)
    scan_cancel_ = true;
  else
    skannaus.visible = false;
}
