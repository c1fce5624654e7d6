// A file layer ("VFS") of the database engine that reads and writes a
// database and its rollback journal in blocks: the engine's default layer,
// with its reads and writes of a page or less each gathered into blocks of
// 64 KiB. The engine rebuilds a database (VACUUM INTO) and copies one (the
// backup interface) a page at a time and in order, and journals each page
// in three writes; a system call for each costs more than the copying. The
// program takes this layer for the compaction: its rebuilt copy, read once
// and thrown away, and the write of that copy back into the working file,
// which the connection holds alone from the rebuild to the commit.
//
// Writes that follow one another in the file are held in the block and made
// together when it is full, and before anything that must see them: a read,
// a sync, any file control (the engine's commit asks for one, whether or not
// it syncs), a truncation, a size query, an unlock and the close; a write
// elsewhere makes them first too. So what reaches the file, and in which
// order before each sync, is what the default layer would have written; only
// what no sync has yet made lasting can be lost with the process, as it can
// with the power. A write the system refuses is reported by the call that
// made it and by every later one of the file, so that the engine's
// transaction fails rather than commit a file with a hole.
//
// Reads that follow one another are served from a block read at once. The
// block goes with any write to the file and whenever the engine lets go of
// its lock, so that it never outlives what the lock kept from changing.
// Other reads and writes, and every other file (a statement's journal, a
// super-journal), go straight through.
//
// The layer has no shared memory, so a database in it cannot be in WAL mode
// (SQLite refuses to open one in WAL mode there): what another connection's
// checkpoint writes could not be told from a block read before.
#pragma once

#include <QByteArray>
#include <QString>

namespace dao {

// The name SQLite knows the layer by; registered on the first call, never
// made the default.
const char* BlockVfsName();

// SQLite's URI of the file `path` in the layer: "file:" and the bytes of the
// path, every byte but letters, digits and "-._~/" percent-encoded, then
// "?vfs=" and the layer's name. A connection opened with SQLITE_OPEN_URI
// takes it wherever it takes the name of a file (ATTACH, VACUUM INTO).
QByteArray BlockVfsUri(const QString& path);

}  // namespace dao
