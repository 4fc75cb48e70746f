#pragma once
// The edge between the core's Windows-1252 texts and Qt's strings.
#include <QColor>
#include <QFile>
#include <QString>
#include <string>

#include "util/controls.h"
#include "util/text.h"

// Texts shown may hold paths: their characters outside Windows-1252 are shown as they are.
inline QString qs(const std::string& cp1252) { return QString::fromStdString(path_to_os(cp1252)); }
inline std::string cs(const QString& text) { return utf8_to_cp1252(text.toStdString()); }
// A path from a dialog: every character kept, so it reaches the file system unchanged.
inline std::string cs_path(const QString& path) {
  return path_from_os(QFile::encodeName(path).toStdString());
}
inline QColor qcolor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
