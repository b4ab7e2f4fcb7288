#pragma once
// setting.ini in the program folder, in the Windows profile format.
// Sections and keys compare without regard to case; a read returns at most
// 254 characters; an empty value is written as "key=" and never deletes the
// key. Every write rewrites the file atomically (temporary file, rename).
// Files come from Windows in its code page (Windows-1252) or are UTF-8: a
// line reads as UTF-8 when its bytes are UTF-8, else as Windows-1252. A
// write changes only the lines of the keys it writes (and adds lines); every
// other byte stays. Written values take the file's encoding: UTF-8 when the
// whole file is UTF-8 or new, else Windows-1252 (UTF-8 only for a value with
// a character Windows-1252 lacks).

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace lumadex {

QString iniPath();

// Reads key in section. A missing file, section or key gives the default
// converted to text (numbers in their shortest form with a decimal point); a
// key present with an empty value gives "".
QString readIni(const QString& section, const QString& key, const QVariant& def = QString());

// Writes value under key in section, creating file, section and key as
// needed. Returns false when the file could not be written.
bool writeIni(const QString& section, const QString& key, const QVariant& value);

// Same, on an explicit file (used by tests and by the path-based helpers).
QString readIniFile(const QString& file, const QString& section, const QString& key, const QVariant& def);
bool writeIniFile(const QString& file, const QString& section, const QString& key, const QVariant& value);

// Writes several keys of one section, each as writeIniFile writes it and in
// this order, in one rewrite of the file: either every key is written or the
// file stays as it was; then *error, when given, holds the file system's reason.
bool writeIniKeys(const QString& file, const QString& section, const QList<QPair<QString, QVariant>>& keys,
                  QString* error = nullptr);

// Text of a value as the settings file stores it: a number in its shortest
// decimal form with a point, whatever the locale.
QString iniText(const QVariant& value);

// A settings text read as a number: accepts a point or a comma as the
// decimal separator and blanks around. ok=false for empty or not a number.
double iniNumber(const QString& text, bool* ok);

} // namespace lumadex
