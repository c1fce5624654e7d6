/*
 * Connects Qt file I/O to the byte-level LZH routines in core. Listing reads and parses the whole
 * archive in memory. Extraction reads headers through a growing window, then streams the chosen
 * member's packed data from the open file through the decoder into a SafeFile. Adding encodes the
 * content as -lh5- and decodes it back to check it, then writes a new archive: the first member
 * with the same decoded name is replaced in place, later ones are dropped, and all others are
 * copied byte for byte. Commit on the SafeFile is reached only after every earlier step has
 * succeeded.
 */
#include "platform/lzh/LzhArchive.h"

#include "platform/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <span>

namespace lzh {

namespace {

// The span views the array's storage without a copy, so it is valid only while `b` lives and is
// not modified.
std::span<const uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size())};
}

// Reads a whole file of at most kMaxFileSize bytes.
Status ReadWhole(const QString& path, QByteArray& out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Status::CannotOpen;
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (f.size() > kMaxFileSize) return Status::TooLarge;
    out = f.readAll();
    // A read failure after a successful open is reported as CannotOpen, the same as a failed open.
    if (f.error() != QFileDevice::NoError) return Status::CannotOpen;
    return Status::Ok;
}

MemberInfo Describe(const core::Header& h)
{
    MemberInfo m;
    // The name keeps only the part after the last separator; the folder comes from h.folder, which
    // ParseHeader fills from an extended folder header or from the leading part of a level 0/1
    // name.
    m.name = DecodeName(core::BaseName(h.name));
    m.folder = DecodeName(h.folder);
    while (m.folder.endsWith('/')) m.folder.chop(1);
    // The method is the five header bytes copied as Latin-1, for example "-lh5-".
    m.method = QString::fromLatin1(h.method.data(), static_cast<qsizetype>(h.method.size()));
    m.headerLevel = h.level;
    m.packedSize = h.packedSize;
    m.unpackedSize = h.unpackedSize;
    m.crc = h.crc;
    return m;
}

bool Matches(const core::Header& h, const QString& name)
{
    // Directory entries (-lhd-) never match, so a folder with the wanted name is not taken for the
    // member. The comparison is on decoded text, so Shift-JIS names compare as characters rather
    // than bytes.
    return h.method != "-lhd-" && DecodeName(core::BaseName(h.name)).compare(name, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString DecodeName(const std::string& raw)
{
    const QByteArray b(raw.data(), static_cast<qsizetype>(raw.size()));
    bool ascii = true;
    for (char c : raw)
        if (static_cast<uint8_t>(c) >= 0x80) ascii = false;
    // Names with no byte of 0x80 or above skip the codecs.
    if (ascii) return QString::fromLatin1(b);
    // Shift-JIS is tried first. A decoder that is not available (isValid false) or that reports an
    // error falls through to UTF-8, and then to Latin-1, which accepts any byte sequence, so a
    // string is always returned.
    QStringDecoder sjis("Shift_JIS");
    if (sjis.isValid()) {
        QString s = sjis(b);
        if (!sjis.hasError()) return s;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(b);
    if (!utf8.hasError()) return s;
    return QString::fromLatin1(b);
}

Status ListMembers(const QString& archivePath, std::vector<MemberInfo>& members)
{
    // The list is cleared first, so any failure returns with an empty list rather than stale
    // entries.
    members.clear();
    QByteArray data;
    Status s = ReadWhole(archivePath, data);
    if (s != Status::Ok) return s;
    std::vector<core::Header> headers;
    s = core::ParseArchive(Bytes(data), headers);
    if (s != Status::Ok) return s;
    for (const auto& h : headers) members.push_back(Describe(h));
    return Status::Ok;
}

Status ExtractMember(const QString& archivePath, const QString& destinationPath, const QString& memberName,
                     files::Durability durability)
{
    // The archive is read as far as it is needed, a block at a time: its
    // headers, then the member's data as the decoder takes it.
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadOnly)) return Status::CannotOpen;
    const qint64 size = f.size();
    if (size > kMaxFileSize) return Status::TooLarge;
    // The header at `off`, read from as much of the archive as it needs:
    // a window from there, made larger while the header runs past it.
    auto headerAt = [&](size_t off, core::Header& h, bool& atEnd) {
        // This is the number of bytes from `off` to the end of the file, and 0 when off is at or
        // past the end. For example, a 10000-byte archive with off 9000 gives rest 1000 and a
        // single 1000-byte window.
        const size_t rest = static_cast<size_t>(size) - std::min(off, static_cast<size_t>(size));
        // Windows grow 4096, 65536, 1048576 and so on, capped at rest. Once the window equals
        // rest, its result is final whatever it is.
        for (size_t window = std::min<size_t>(rest, 4096);; window = std::min(rest, window * 16)) {
            QByteArray bytes;
            // A zero window leaves `bytes` empty, which ParseHeader reports as the end mark.
            if (window > 0) {
                if (!f.seek(static_cast<qint64>(off))) return Status::CannotOpen;
                bytes = f.read(static_cast<qint64>(window));
                if (bytes.size() != static_cast<qsizetype>(window)) return Status::CannotOpen;
            }
            // The header is parsed at offset 0 of the window. Passing `rest` as the archive size
            // lets the packed-data bound see the whole remaining file, not just the window.
            const Status s = core::ParseHeader(Bytes(bytes), 0, h, atEnd, rest);
            // A failure with a smaller window may only mean the header was cut off, so only a
            // success or the full-size window ends the search.
            if (s == Status::Ok || window == rest) {
                // These offsets were relative to the window and are moved back to file offsets.
                h.headerStart += off;
                h.dataStart += off;
                h.dataEnd += off;
                return s;
            }
        }
    };
    // Walk the headers up to the member wanted; damage after it does not matter.
    size_t off = 0;
    core::Header h;
    bool found = false;
    Status s = Status::Ok;
    for (bool first = true;; first = false) {
        bool atEnd = false;
        s = headerAt(off, h, atEnd);
        if (s == Status::CannotOpen) return s;
        // A bad first header keeps its own status (NotAnArchive for a non-LZH file); a bad later
        // header means the archive is damaged.
        if (s != Status::Ok) return first ? s : Status::Damaged;
        if (atEnd) break;
        if (Matches(h, memberName)) {
            found = true;
            break;
        }
        // The loop jumps past this member's packed data to the next header.
        off = h.dataEnd;
    }
    if (!found) return Status::NoSuchMember;
    if (!core::IsSupportedMethod(h.method)) return Status::UnsupportedMethod;
    // The unpacked size is taken from the header and checked before any output is opened.
    if (h.unpackedSize > static_cast<quint64>(kMaxFileSize)) return Status::TooLarge;

    files::SafeFile out(destinationPath, files::Link::Follow, durability);
    if (!out.Open()) return Status::WriteError;
    // The header reads left the file position elsewhere, so it is set to the member's data.
    if (!f.seek(static_cast<qint64>(h.dataStart))) return Status::CannotOpen;
    bool readFailed = false;
    // A short read near the end returns fewer bytes. A failed read returns 0 and sets readFailed,
    // and the decoder sees this as data running out.
    const core::Source source = [&f, &readFailed](uint8_t* buffer, size_t n) -> size_t {
        const qint64 got = f.read(reinterpret_cast<char*>(buffer), static_cast<qint64>(n));
        if (got < 0) readFailed = true;
        return got > 0 ? static_cast<size_t>(got) : 0;
    };
    const core::Sink sink = [&out](const uint8_t* p, size_t n) { return out.Write(p, n); };
    s = core::DecodeMember(h.method, h.packedSize, source, h.unpackedSize, h.crc, sink);
    // A read error takes precedence over the decoder's status, which would otherwise show it as
    // Damaged or CrcError.
    if (readFailed || f.error() != QFileDevice::NoError) return Status::CannotOpen;
    if (s != Status::Ok) return s;  // the destination stays as it was
    return out.Commit() ? Status::Ok : Status::WriteError;
}

Status AddMember(const QString& archivePath, const QString& sourcePath, const QString& memberName)
{
    QByteArray source;
    const Status s = ReadWhole(sourcePath, source);
    if (s != Status::Ok) return s;
    // The source file's modification time becomes the member's header time stamp.
    return AddMemberBytes(archivePath, source, QFileInfo(sourcePath).lastModified(), memberName);
}

Status AddMemberBytes(const QString& archivePath, QByteArrayView bytes, const QDateTime& modified,
                      const QString& memberName)
{
    if (bytes.size() > kMaxFileSize) return Status::TooLarge;
    const std::span<const uint8_t> src(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<size_t>(bytes.size()));
    Status s = Status::Ok;

    // The archive as it stands; an existing file must be a readable archive.
    QByteArray old;
    std::vector<core::Header> headers;
    // A missing archive starts empty. A path that exists but is not a regular file, or that does
    // not parse, ends the call before any output is opened.
    if (QFileInfo::exists(archivePath)) {
        if (!QFileInfo(archivePath).isFile()) return Status::CannotOpen;
        s = ReadWhole(archivePath, old);
        if (s != Status::Ok) return s;
        s = core::ParseArchive(Bytes(old), headers);
        if (s != Status::Ok) return s;
    }

    // Stored names are Shift-JIS, as LZH tools on Japanese systems expect.
    QByteArray stored = memberName.toLatin1();
    // Without a Shift-JIS encoder, the name stays as its Latin-1 bytes.
    QStringEncoder sjis("Shift_JIS");
    if (sjis.isValid()) stored = sjis(memberName);
    const std::string name(stored.constData(), static_cast<size_t>(stored.size()));
    // The CRC is taken over the original bytes, and the round trip below checks against it.
    const uint16_t crc = core::Crc16(src.data(), src.size());
    std::vector<uint8_t> packed = core::EncodeLh5(src);
    // Never write an archive that would not give the file back: what it
    // decodes to is compared with the file as it comes.
    {
        size_t at = 0;
        const core::Sink sink = [&at, src](const uint8_t* p, size_t n) {
            // Each decoded chunk must fit in what is left of src and equal it byte for byte.
            // Returning false makes the decoder stop with WriteError.
            if (n > src.size() - at || !std::equal(p, p + n, src.begin() + static_cast<std::ptrdiff_t>(at))) return false;
            at += n;
            return true;
        };
        // The check `at != src.size()` catches output that stopped short of the whole file.
        if (core::DecodeMember("-lh5-", packed, src.size(), crc, sink) != Status::Ok || at != src.size())
            return Status::WriteError;
    }
    // Times before 1970 are stored as 0, since the header field is unsigned.
    const qint64 mtime = modified.toSecsSinceEpoch();
    const std::vector<uint8_t> header = core::MakeLevel2Header(
        name, packed.size(), src.size(), crc, static_cast<uint32_t>(std::max<qint64>(0, mtime)));

    files::SafeFile out(archivePath);
    if (!out.Open()) return Status::WriteError;
    auto write = [&out](const uint8_t* p, size_t n) { out.Write(p, n); };
    bool placed = false;
    // Old members are copied as raw header plus packed bytes from `old`, so their level, method
    // and names are kept exactly as they were.
    for (const auto& h : headers) {
        if (Matches(h, memberName)) {
            if (!placed) {
                write(header.data(), header.size());
                write(packed.data(), packed.size());
                placed = true;
            }
            continue;
        }
        write(reinterpret_cast<const uint8_t*>(old.constData()) + h.headerStart, h.dataEnd - h.headerStart);
    }
    // When no member had the name, the new one goes last.
    if (!placed) {
        write(header.data(), header.size());
        write(packed.data(), packed.size());
    }
    // A single zero byte is the end mark that ParseHeader looks for.
    const uint8_t endMark = 0;
    write(&endMark, 1);
    return out.Commit() ? Status::Ok : Status::WriteError;
}

}  // namespace lzh
