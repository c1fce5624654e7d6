/*
 * Checks whether a path's bytes are text and shows any bytes in a message, reading them one UTF-8
 * character at a time through CharacterAt. IsText stops at the first byte where no character
 * begins. ShownName escapes that one byte and carries on. The current folder comes from getcwd as
 * bytes and is given as text only when IsText accepts them.
 */
#include "platform/PathText.h"

#include <cstdlib>
#include <unistd.h>

namespace files {

namespace {

unsigned char ByteAt(QByteArrayView bytes, qsizetype at) { return static_cast<unsigned char>(bytes[at]); }

// The length of the UTF-8 sequence of one character that begins at `at`,
// and the character; a length of 0 where none begins there.
qsizetype CharacterAt(QByteArrayView bytes, qsizetype at, char32_t& character)
{
    const unsigned char lead = ByteAt(bytes, at);
    qsizetype length = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    // A lead of 0xC0 or 0xC1 is refused here, since it could only begin an overlong two-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        character = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the bytes begins no character.
    if (bytes.size() - at < length) return 0;
    for (qsizetype i = 1; i < length; ++i) {
        const unsigned char next = ByteAt(bytes, at + i);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds its low six bits. For E2 82 AC, the lead gives 0x2, then
        // 0x82, then 0x20AC.
        character = (character << 6) | (next & 0x3F);
    }
    // The least character each length is for: a longer form of a smaller one
    // is no character.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < kLeast[length] || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) return 0;
    return length;
}

void AppendEscaped(QString& shown, QByteArrayView bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        shown += QLatin1String("\\x");
        shown += QLatin1Char(kDigits[byte >> 4]);
        shown += QLatin1Char(kDigits[byte & 0x0F]);
    }
}

}  // namespace

bool IsText(QByteArrayView bytes)
{
    char32_t character = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = CharacterAt(bytes, at, character);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

QString ShownName(QByteArrayView bytes)
{
    QString shown;
    char32_t character = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = CharacterAt(bytes, at, character);
        // Where no character begins, one byte is taken so the walk always advances. `character`
        // then keeps the previous value, but a length of 0 escapes the byte anyway.
        const QByteArrayView piece = bytes.sliced(at, length == 0 ? 1 : length);
        // Control characters would break or hide the line they stand in.
        const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
        if (length == 0 || control || character == u'\\') AppendEscaped(shown, piece);
        else shown += QString::fromUtf8(piece);
        at += piece.size();
    }
    return shown;
}

std::optional<QByteArray> CurrentFolderBytes()
{
    // getcwd with a null buffer and a size of 0 allocates the path itself, so the path must be
    // given back with free.
    char* path = ::getcwd(nullptr, 0);
    if (!path) return std::nullopt;
    QByteArray bytes(path);
    std::free(path);
    return bytes;
}

std::optional<QString> WorkingFolderPath()
{
    const std::optional<QByteArray> bytes = CurrentFolderBytes();
    if (!bytes || !IsText(*bytes)) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool IsReadableChosenName(const QString& name) { return !name.contains(QChar::ReplacementCharacter); }

}  // namespace files
