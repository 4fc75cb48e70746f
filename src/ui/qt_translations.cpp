#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
