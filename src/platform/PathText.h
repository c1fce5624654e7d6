// File names are bytes; the program names files by text. A path whose bytes
// are not text cannot be named by the program, shown in a file dialog or
// kept in the settings: it is refused, never decoded into another name.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace files {

// True when `bytes` are text: valid UTF-8 throughout, without a stray or
// cut-short sequence, a sequence longer than its character needs, a
// surrogate or a character above U+10FFFF. A character U+FFFD written in
// UTF-8 is text like any other.
bool IsText(QByteArrayView bytes);

// `bytes` as far as they can be shown, for a message: the text as it is,
// and each byte that is not part of a readable character as \xHH (two
// upper-case hexadecimal digits), as are control characters and the
// backslash itself, so that the form reads back one way only. Shift-JIS
// 構造 (8D 5C 91 A2) shows as "\x8D\x5C\x91\xA2".
QString ShownName(QByteArrayView bytes);

// The path of the current folder as the system gives it, bytes; none when it
// cannot (the folder was removed).
std::optional<QByteArray> CurrentFolderBytes();
// The same as text (a rename under the running program gives the new name);
// none when the folder has none, as when it was removed, or when its path is
// not text.
std::optional<QString> WorkingFolderPath();

// False for a name a file dialog gave that holds U+FFFD: what a desktop's
// file dialog gives for a name it could not read, which names another
// file than the one the user chose, or none.
bool IsReadableChosenName(const QString& name);

}  // namespace files
