// Helpers of the archive tests: files, random contents, archives built byte
// by byte, and the independent `lhasa` command as a second reader of what our
// writer produced.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "common/FullDisk.h"
#include "platform/lzh/LzhCore.h"
#include <ostream>

namespace lzh {
inline void PrintTo(Status s, std::ostream* os) { *os << StatusName(s); }
}

namespace lzhtest {

inline QString FixturePath(const QString& name)
{
    return QStringLiteral(ZELKOVA_TEST_DATA "/lzh/") + name;
}

inline QByteArray RandomBytes(qsizetype n, uint32_t seed)
{
    std::mt19937 gen(seed);
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i) b[i] = static_cast<char>(gen() & 0xFF);
    return b;
}

// Text and binary records with repeats near and far, as a database file has.
inline QByteArray MixedBytes(qsizetype n, uint32_t seed)
{
    std::mt19937 gen(seed);
    QByteArray b;
    b.reserve(n);
    int row = 0;
    while (b.size() < n) {
        switch (gen() % 4) {
        case 0:
            b += QStringLiteral("節点%1 X=%2 Y=%3 荷重ケース%4;").arg(row++).arg(gen() % 3000).arg(gen() % 90).arg(gen() % 10).toUtf8();
            break;
        case 1:
            for (int k = 0; k < 24; ++k) b += static_cast<char>(gen() & 0xFF);
            break;
        case 2:
            b += QByteArray(static_cast<qsizetype>(gen() % 600), '\0');
            break;
        default:
            if (b.size() > 4096) {
                const qsizetype from = static_cast<qsizetype>(gen() % static_cast<uint32_t>(b.size() - 300));
                b += b.mid(from, 40 + static_cast<qsizetype>(gen() % 250));
            }
        }
    }
    b.truncate(n);
    return b;
}

using testenv::FileSizeLimit;

// CRC-16/ARC bit by bit, apart from the program's table-driven one.
inline uint16_t Crc16(const QByteArray& bytes, uint16_t crc = 0)
{
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// One member of an archive built here byte by byte, apart from the
// program's writer: stored (-lh0-), with a header of level 1 or 2 and any
// extended headers (type and contents) before the one of its name, such as
// a long comment (0x3F) or folder (0x02).
struct BuiltMember {
    QByteArray name = "Zelkova.mdb";
    QByteArray data;
    int level = 2;
    std::vector<std::pair<uint8_t, QByteArray>> extended;
};

// The archive of `members` in order, with its end mark.
inline QByteArray BuildArchive(const std::vector<BuiltMember>& members)
{
    QByteArray a;
    auto put16 = [](QByteArray& b, size_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](QByteArray& b, size_t v) {
        put16(b, v & 0xFFFF);
        put16(b, (v >> 16) & 0xFFFF);
    };
    for (const BuiltMember& m : members) {
        const size_t size = static_cast<size_t>(m.data.size());
        // The extended headers, each closed by the size of the next.
        std::vector<std::pair<uint8_t, QByteArray>> parts = m.extended;
        if (m.level == 2) parts.insert(parts.begin(), {0x00, QByteArray(2, '\0')});  // the header's CRC, set below
        parts.push_back({0x01, m.name});
        QByteArray ext;
        for (size_t i = 0; i < parts.size(); ++i) {
            ext += static_cast<char>(parts[i].first);
            ext += parts[i].second;
            put16(ext, i + 1 < parts.size() ? static_cast<size_t>(parts[i + 1].second.size()) + 3 : 0);
        }
        const size_t firstExt = static_cast<size_t>(parts.front().second.size()) + 3;
        QByteArray h;
        if (m.level == 2) {
            put16(h, 0);
            h += "-lh0-";
            put32(h, size);
            put32(h, size);
            put32(h, 1700000000);   // Unix time
            h += '\x20';
            h += '\x02';
            put16(h, Crc16(m.data));
            h += 'U';
            put16(h, firstExt);
            h += ext;
            // A size with a zero low byte would read as the end mark.
            if ((h.size() & 0xFF) == 0) h += '\0';
            h[0] = static_cast<char>(h.size() & 0xFF);
            h[1] = static_cast<char>(h.size() >> 8);
            const uint16_t crc = Crc16(h);
            h[27] = static_cast<char>(crc & 0xFF);
            h[28] = static_cast<char>(crc >> 8);
        } else {
            // Level 1: the base header (its size and checksum first), then
            // the extended ones, counted in the size to skip.
            h += '\0';
            h += '\0';
            h += "-lh0-";
            put32(h, size + static_cast<size_t>(ext.size()));
            put32(h, size);
            put32(h, 0x5A210000);   // MS-DOS time
            h += '\x20';
            h += '\x01';
            h += '\0';             // no name here: it is in an extended header
            put16(h, Crc16(m.data));
            h += 'U';
            put16(h, firstExt);
            h[0] = static_cast<char>(h.size() - 2);
            unsigned sum = 0;
            for (qsizetype i = 2; i < h.size(); ++i) sum += static_cast<uint8_t>(h[i]);
            h[1] = static_cast<char>(sum & 0xFF);
            h += ext;
        }
        a += h;
        a += m.data;
    }
    a += '\0';
    return a;
}

// The path of the lhasa command, empty when it is not installed.
inline QString Lhasa() { return QStandardPaths::findExecutable(QStringLiteral("lhasa")); }

struct RunResult {
    int exitCode = -1;
    QByteArray output;
};

inline RunResult RunLhasa(const QStringList& args, const QString& folder = QString())
{
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Lhasa(), args);
    RunResult r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAll();
    return r;
}

// Names listed by `lhasa l` (the lines between the two rulers, last column).
inline QStringList LhasaNames(const QString& archive)
{
    const RunResult r = RunLhasa({QStringLiteral("l"), archive});
    QStringList names;
    bool inside = false;
    for (const QByteArray& line : r.output.split('\n')) {
        if (line.startsWith("----------")) {
            if (inside) break;
            inside = true;
            continue;
        }
        if (inside && !line.trimmed().isEmpty())
            names << QString::fromLatin1(line.mid(line.lastIndexOf(' ') + 1)).trimmed();
    }
    return names;
}

}  // namespace lzhtest
