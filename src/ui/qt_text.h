#pragma once
// The edge between the core's Windows-1252 texts and Qt's strings.
#include <QColor>
#include <QString>
#include <string>

#include "util/controls.h"
#include "util/text.h"

inline QString qs(const std::string& cp1252) {
  return QString::fromStdString(cp1252_to_utf8(cp1252));
}
inline std::string cs(const QString& text) { return utf8_to_cp1252(text.toStdString()); }
inline QColor qcolor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
