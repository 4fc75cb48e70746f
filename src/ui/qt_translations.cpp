#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <string_view>

bool install_qt_finnish(QCoreApplication& app) {
  // "qt_fi" loads qtbase_fi and the other modules' files it names.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Finnish, QLocale::Finland), "qt", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      !translator->load(QLocale(QLocale::Finnish, QLocale::Finland), "qtbase", "_",
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

namespace {
// LC_ALL would override the others, so it is put aside while the application starts.
constexpr const char* kFormatVariables[] = {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MONETARY",
                                            "LC_MEASUREMENT"};
}  // namespace

FinnishFormats::FinnishFormats() {
  for (const char* name : kFormatVariables) {
    std::optional<QByteArray> value;
    if (qEnvironmentVariableIsSet(name)) value = qgetenv(name);
    saved_.emplace_back(name, value);
    if (std::string_view(name) == "LC_ALL")
      qunsetenv(name);
    else
      qputenv(name, "fi_FI.UTF-8");
  }
}

void FinnishFormats::restore() {
  if (saved_.empty()) return;
  // Qt has read its formats by now; make sure of it before the variables change back.
  (void)QLocale::system();
  for (const auto& [name, value] : saved_) {
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  saved_.clear();
  // The application object set the C library's locale from the borrowed variables.
  std::setlocale(LC_ALL, "");
}
