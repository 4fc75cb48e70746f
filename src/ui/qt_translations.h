#pragma once
// Qt's own texts (standard buttons, file dialogs, the context menus of text fields) in
// Finnish, from the translations Qt installs beside itself, and Finnish dates and numbers
// in what Qt formats by itself.
#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

class QCoreApplication;

// Installs Qt's Finnish translations into the application; false when they are missing
// (Qt's texts then stay English and the program goes on).
bool install_qt_finnish(QCoreApplication& app);

// Qt formats the dates and sizes of its own dialogs (the file dialog's columns) by the
// locale the environment names, read once while the application object is made. Made
// before the QApplication, this names the Finnish formats for that moment; restore(),
// called after it, gives the user's own variables back, so that the programs opened from
// here and the C library keep the desktop's settings.
class FinnishFormats {
 public:
  FinnishFormats();
  ~FinnishFormats() { restore(); }
  FinnishFormats(const FinnishFormats&) = delete;
  FinnishFormats& operator=(const FinnishFormats&) = delete;
  void restore();

 private:
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};
