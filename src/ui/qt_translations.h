#pragma once
// Qt's own texts (standard buttons, file dialogs, the context menus of text fields) in
// Finnish, from the translations Qt installs beside itself.
class QCoreApplication;

// Installs Qt's Finnish translations into the application; false when they are missing
// (Qt's texts then stay English and the program goes on).
bool install_qt_finnish(QCoreApplication& app);
