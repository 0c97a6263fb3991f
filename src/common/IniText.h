#pragma once
// The text of a settings file: flat keys ("section/key", or "key" for the general section) and their
// text values, read from and written as the INI files the Qt settings class reads and writes.
#include <QByteArray>
#include <QString>
#include <map>

namespace amb {

using IniValues = std::map<QString, QString>;

// The values of a file's text. A value the Qt settings class wrote for a type other than text is kept
// as its text; a list written without quotes reads as its items joined by ", ".
// A text that is not a settings file's gives no values and says why in `fault`, with the line: bytes
// that are not UTF-8, a NUL character, a line that is neither a section, a key nor a comment, and a
// last line without its end (the file was cut short; every file written ends its lines).
IniValues ParseIniText(const QByteArray& text, QString* fault = nullptr);

// The file's text for the values, in UTF-8 with "\n" line ends.
QByteArray IniText(const IniValues& values);

}  // namespace amb
