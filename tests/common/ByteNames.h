// Files and folders by the bytes of their names, so that a test makes and
// sees a name that is not text, and one beside it that reads alike, as two
// names.
#pragma once

#include "common/QtPrint.h"
#include "platform/PathText.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>

namespace testenv {

// Writes `bytes` as the whole file `path`; false unless every byte was written.
inline bool WriteBytes(const QByteArray& path, const QByteArray& bytes)
{
    std::FILE* f = std::fopen(path.constData(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
    return std::fclose(f) == 0 && written;
}

// Makes the folder `path` and the folders above it that are missing.
inline bool MakeFolders(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1);; slash = path.indexOf('/', slash + 1)) {
        const QByteArray folder = slash < 0 ? path : path.left(slash);
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) return false;
        if (slash < 0) return true;
    }
}

// One line for each thing under `root` (its name shown as ShownName shows
// it), in name order: a folder, a file with the hash of its bytes, a link
// with what it says.
inline QStringList FolderTree(const QByteArray& root)
{
    namespace fs = std::filesystem;
    QStringList tree;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root.toStdString(), error), end; !error && it != end; it.increment(error)) {
        const std::string& path = it->path().native();
        const QByteArray name = QByteArray::fromStdString(path.substr(root.size()));
        QString line = files::ShownName(name);
        if (it->is_symlink()) {
            line += QStringLiteral(" -> ") + files::ShownName(QByteArray::fromStdString(fs::read_symlink(it->path()).native()));
        } else if (it->is_regular_file()) {
            QByteArray bytes;
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                char buffer[65536];
                for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, qsizetype(n));
                std::fclose(f);
            }
            line += QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        } else if (it->is_directory()) {
            line += QLatin1Char('/');
        }
        tree << line;
    }
    if (error) tree << QStringLiteral("<cannot list: %1>").arg(QString::fromStdString(error.message()));
    tree.sort();
    return tree;
}

}  // namespace testenv
