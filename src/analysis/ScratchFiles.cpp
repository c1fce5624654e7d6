/*
 * Gives the analysis fixed-length record files with few system calls. RecordFile holds up to eight
 * 64 KiB pages of its file in memory. When a ninth page is needed, it writes back the least
 * recently used page if it changed, then reuses it. Put and Get only copy bytes through these
 * pages. BandFile frames each band row in a RecordFile record: a 10-byte header, then the row's
 * doubles. A file must be opened before Put or Get; changed pages reach the disk only on eviction,
 * Flush or Close, and a failed open, stat, read, write or close raises ErrFileIO naming the file
 * and the step.
 */
#include "analysis/ScratchFiles.h"

#include "platform/Runtime.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Enough pages for the two streams of the elimination (rows entering and rows
// leaving the window, a band apart), each page a few dozen band rows.
constexpr size_t kPageBytes = 64 * 1024;
constexpr size_t kCachedPages = 8;
}

RecordFile::~RecordFile()
{
    // Every path that keeps its results closes the file itself and so sees
    // any write error; here a failure of the run is already on its way.
    if (fd_ >= 0) ::close(fd_);
}

void RecordFile::Fail(const char* step) const
{
    // Fail is called straight after the failing call, so errno still holds that call's code when
    // its message is built.
    rt::Raise(rt::ErrFileIO, QStringLiteral("%1 (%2): %3").arg(name_, QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno))));
}

void RecordFile::Open(const QString& name, int recordLength, bool fresh)
{
    // Reopening first writes out and closes any file still open, so cached pages of the old file
    // are neither lost nor taken as pages of the new one.
    Close();
    if (fresh) QFile::remove(name);
    name_ = name;
    const QByteArray path = QFile::encodeName(name);
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail("open");
    length_ = recordLength;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("stat");
    // size_ starts at the file's length so Get can tell which records exist; Put moves it past
    // each record it writes.
    size_ = static_cast<size_t>(st.st_size);
    pages_.clear();
    uses_ = 0;
}

void RecordFile::WritePage(Page& page)
{
    if (!page.dirty) return;
    const size_t start = static_cast<size_t>(page.index) * kPageBytes;
    // The last page is written only up to size_, so its zero padding does not lengthen the file.
    // For example, with size_ 100000, page 1 starts at 65536 and 34464 bytes are written.
    size_t left = std::min(kPageBytes, size_ - start);
    const char* p = page.bytes.get();
    off_t pos = static_cast<off_t>(start);
    while (left > 0) {
        const ssize_t n = ::pwrite(fd_, p, left, pos);
        if (n <= 0) {
            // An interrupted write is retried, while a write of 0 bytes, which would otherwise
            // loop forever, fails as EIO.
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) errno = EIO;
            Fail("write");
        }
        p += n; left -= static_cast<size_t>(n); pos += n;
    }
    page.dirty = false;
}

RecordFile::Page& RecordFile::PageAt(long index)
{
    // uses_ rises on every lookup, so lastUse orders the pages by recency; a hit only refreshes
    // it.
    ++uses_;
    for (Page& p : pages_)
        if (p.index == index) {
            p.lastUse = uses_;
            return p;
        }
    Page* page;
    // Below eight pages a new one is allocated; otherwise the page with the smallest lastUse is
    // written back and reused.
    if (pages_.size() < kCachedPages) {
        pages_.emplace_back();
        page = &pages_.back();
        page->bytes.reset(new char[kPageBytes]);
    } else {
        page = &*std::min_element(pages_.begin(), pages_.end(),
                                  [](const Page& a, const Page& b) { return a.lastUse < b.lastUse; });
        WritePage(*page);
    }
    page->index = index;
    page->lastUse = uses_;
    // Bytes beyond the end of the file read as zeros.
    size_t got = 0;
    const off_t start = static_cast<off_t>(static_cast<size_t>(index) * kPageBytes);
    while (got < kPageBytes) {
        const ssize_t n = ::pread(fd_, page->bytes.get() + got, kPageBytes - got, start + static_cast<off_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            // The slot drops its index so a half-read page is never found again as that page.
            page->index = -1;
            Fail("read");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    std::memset(page->bytes.get() + got, 0, kPageBytes - got);
    return *page;
}

void RecordFile::Flush()
{
    for (Page& p : pages_) WritePage(p);
}

void RecordFile::Close()
{
    if (fd_ < 0) return;
    // If flushing throws, the descriptor is still closed and the cache dropped before rethrowing,
    // so Close and the destructor do not retry the write.
    try {
        Flush();
    } catch (...) {
        ::close(fd_);
        fd_ = -1;
        pages_.clear();
        throw;
    }
    pages_.clear();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail("close");
}

void RecordFile::Put(long record, const void* data)
{
    // Record r of length L starts at byte (r − 1)·L; with L 1000, record 3 covers bytes 2000 to
    // 2999.
    size_t at = static_cast<size_t>(record - 1) * static_cast<size_t>(length_);
    const size_t end = at + static_cast<size_t>(length_);
    size_ = std::max(size_, end);
    const char* in = static_cast<const char*>(data);
    // A record may straddle pages. A record at bytes 65000 to 66000 puts 536 bytes at the end of
    // page 0 and the remaining 464 at the start of page 1.
    while (at < end) {
        Page& page = PageAt(static_cast<long>(at / kPageBytes));
        const size_t offset = at % kPageBytes, n = std::min(kPageBytes - offset, end - at);
        std::memcpy(page.bytes.get() + offset, in, n);
        page.dirty = true;
        in += n;
        at += n;
    }
}

void RecordFile::Get(long record, void* data)
{
    size_t at = static_cast<size_t>(record - 1) * static_cast<size_t>(length_);
    const size_t end = at + static_cast<size_t>(length_);
    char* out = static_cast<char*>(data);
    while (at < end) {
        const size_t offset = at % kPageBytes, n = std::min(kPageBytes - offset, end - at);
        // Past size_ the rest is zeros with no page read, so reading beyond the end neither loads
        // pages nor grows the file.
        if (at >= size_) {
            std::memset(out, 0, end - at);
            break;
        }
        const Page& page = PageAt(static_cast<long>(at / kPageBytes));
        std::memcpy(out, page.bytes.get() + offset, n);
        out += n;
        at += n;
    }
}

// 2 + 4 + 4 header bytes and RowWidth + 1 doubles; with RowWidth 30 that is 10 + 248 = 258.
int BandRecordLength(int rowWidth) { return 10 + 8 * (rowWidth + 1); }

void BandFile::Open(const QString& name, int rowWidth, bool fresh)
{
    rowWidth_ = rowWidth;
    buffer_.assign(static_cast<size_t>(BandRecordLength(rowWidth)), 0);
    const int16_t dims = 1;
    const int32_t count = rowWidth + 1, lower = 0;
    std::memcpy(buffer_.data(), &dims, 2);
    std::memcpy(buffer_.data() + 2, &count, 4);
    std::memcpy(buffer_.data() + 6, &lower, 4);
    file_.Open(name, BandRecordLength(rowWidth), fresh);
}

void BandFile::GetRow(long equation, double* row)
{
    file_.Get(equation, buffer_.data());
    std::memcpy(row, buffer_.data() + 10, sizeof(double) * static_cast<size_t>(rowWidth_ + 1));
    row[0] = 0;
}

void BandFile::PutRow(long equation, const double* row)
{
    // The header is written again on every put, because GetRow leaves the file's bytes in the
    // buffer, which are zeros beyond the end.
    const int16_t dims = 1;
    const int32_t count = rowWidth_ + 1, lower = 0;
    std::memcpy(buffer_.data(), &dims, 2);
    std::memcpy(buffer_.data() + 2, &count, 4);
    std::memcpy(buffer_.data() + 6, &lower, 4);
    std::memcpy(buffer_.data() + 10, row, sizeof(double) * static_cast<size_t>(rowWidth_ + 1));
    file_.Put(equation, buffer_.data());
}

void DeleteScratchFiles()
{
    // Only these names are removed; other files of the working folder are left as they are.
    for (const QString& name : kAnalysisScratchFiles) {
        if (QFile::exists(name)) QFile::remove(name);
    }
}
