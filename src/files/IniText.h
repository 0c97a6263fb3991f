#pragma once
// The text of a settings file: flat keys ("section/key", or "key" for the general section) and their
// text values, read from and written as the INI files the Qt settings class reads and writes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>

namespace amb {

using IniValues = std::map<QString, QString>;

// The values of a file's text. A value the Qt settings class wrote for a type other than text is kept
// as its text; a list written without quotes reads as its items joined by ", ".
// A text that is not a settings file's gives no values and says why in `fault`, with the line: bytes
// that are not UTF-8, a NUL character, a section line that is not closed, and a last line without its
// end that stops inside a quoted value (the file was cut short there). A last line without its end
// that is whole otherwise is read. A line that is neither a section, a key nor a comment (an edit by
// hand) is skipped and named in `skipped`, as "line <n> (<text>)".
IniValues ParseIniText(const QByteArray& text, QString* fault = nullptr, QStringList* skipped = nullptr);

// The file's text for the values, in UTF-8 with "\n" line ends.
QByteArray IniText(const IniValues& values);

}  // namespace amb
