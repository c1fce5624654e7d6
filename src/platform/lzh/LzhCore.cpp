/*
 * Implements the LZH format on byte spans and callbacks: a table-driven CRC-16/ARC, parsing of
 * level 0, 1 and 2 headers, a streaming decoder for -lh0-, -lh5-, -lh6- and -lh7-, and an -lh5-
 * encoder with a level 2 header builder. Decoding pulls packed bytes from a Source in blocks into
 * BitReader. Huffman tables are rebuilt for each block, and output is written through a 64 KiB
 * ring to a Sink, with the CRC taken as bytes leave the ring. Encoding finds matches with hash
 * chains and buffers up to 16384 codes per block. BlockWriter then builds lengths with
 * MakeCodeLengths and writes the tables and codes through BitWriter. ParseHeader takes a span and
 * an offset, so callers can pass a whole archive or only a window of it.
 */
#include "platform/lzh/LzhCore.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <queue>

namespace lzh {

// These are texts for messages; "unknown" covers values outside the listed enumerators.
const char* StatusName(Status status)
{
    switch (status) {
    case Status::Ok: return "ok";
    case Status::CannotOpen: return "cannot open";
    case Status::NotAnArchive: return "not an LZH archive";
    case Status::Damaged: return "damaged archive";
    case Status::CrcError: return "CRC error";
    case Status::UnsupportedMethod: return "unsupported method";
    case Status::NoSuchMember: return "no such member";
    case Status::TooLarge: return "too large";
    case Status::WriteError: return "write error";
    case Status::BadCommand: return "bad command";
    }
    return "unknown";
}

namespace core {

// ---------------------------------------------------------------- CRC-16/ARC

namespace {
// The table of the byte-wise CRC, t[0], and t[k][i], the CRC of byte i
// followed by k zero bytes, with which eight bytes are taken at a time.
struct CrcTable {
    std::array<std::array<uint16_t, 256>, 8> t{};
    CrcTable()
    {
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            // This is the reflected polynomial 0xA001, processed one bit at a time, lowest bit
            // first.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
            t[0][i] = static_cast<uint16_t>(c);
        }
        // Each further table advances an entry of the previous table by one zero byte: its low
        // byte is folded through t[0] and the rest is shifted down.
        for (size_t k = 1; k < t.size(); ++k)
            for (unsigned i = 0; i < 256; ++i)
                t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
};
// The table is built once, during static initialization.
const CrcTable kCrc;
}  // namespace

// Passing a previous result as `crc` continues the sum over the following bytes, which is how the
// decoders sum output one block at a time.
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc)
{
    const auto& t = kCrc.t;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const uint8_t* p = data + i;
        // The first two bytes are XORed into the 16-bit CRC and need the tables for seven and six
        // zero bytes after them; each later byte needs one table fewer, down to t[0] for the
        // eighth.
        const unsigned c = crc ^ (p[0] | (unsigned{p[1]} << 8));
        crc = static_cast<uint16_t>(t[7][c & 0xFF] ^ t[6][c >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
                                    t[1][p[6]] ^ t[0][p[7]]);
    }
    // Up to seven remaining bytes go through the byte-wise step.
    for (; i < size; ++i) crc = static_cast<uint16_t>(t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

// ------------------------------------------------------------------ headers

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// This checks the five-byte shape -xxx- with printable ASCII in the middle; the caller must supply
// five readable bytes.
bool LooksLikeMethod(const uint8_t* p)
{
    if (p[0] != '-' || p[4] != '-') return false;
    for (int i = 1; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E) return false;
    return true;
}

// Directory names of extended headers use 0xFF (or either slash) between parts.
std::string FolderFromExtended(const uint8_t* p, size_t n)
{
    std::string s(reinterpret_cast<const char*>(p), n);
    for (char& c : s)
        if (static_cast<uint8_t>(c) == 0xFF || c == '\\') c = '/';
    return s;
}

// Walks a chain of extended headers: `size` is the size of the first one,
// `pos` where it begins, `limit` the end of the area they may occupy.
// Returns false on any inconsistency; `total` receives their combined size.
bool WalkExtended(std::span<const uint8_t> a, size_t pos, size_t limit, uint16_t size, Header& h,
                  size_t& total, size_t& end, size_t& commonCrcAt)
{
    total = 0;
    commonCrcAt = 0;
    // Each extended header is a type byte, its payload, and then the 16-bit size of the next
    // header, with zero ending the chain. A size of N therefore leaves N-3 payload bytes; the
    // common header's size 5 gives 2 bytes, its CRC.
    while (size != 0) {
        // A size under 3 cannot hold the type and next-size fields. The other tests keep the
        // record inside the limit, and `limit - pos` is evaluated only once pos <= limit.
        if (size < 3 || pos > limit || limit - pos < size) return false;
        const uint8_t* e = a.data() + pos;
        const uint8_t type = e[0];
        const uint8_t* payload = e + 1;
        const size_t n = size - 3u;
        switch (type) {
        case 0x00:  // common: CRC of the whole header
            // Only the position is recorded here; level 2 parsing verifies the CRC.
            if (n >= 2) commonCrcAt = pos + 1;
            break;
        case 0x01:  // file name
            h.name.assign(reinterpret_cast<const char*>(payload), n);
            break;
        case 0x02:  // folder
            h.folder = FolderFromExtended(payload, n);
            break;
        // Unknown types are skipped, but they still count toward the total.
        default:
            break;
        }
        total += size;
        pos += size;
        // The next size is read from the last two bytes of this record.
        size = Le16(e + size - 2);
    }
    end = pos;
    return true;
}

}  // namespace

Status ParseHeader(std::span<const uint8_t> a, size_t off, Header& h, bool& atEnd, size_t archiveSize)
{
    // The header is reset, so no field from an earlier parse carries over.
    h = Header{};
    atEnd = false;
    // A zero first byte, or running off the data, is the end mark.
    if (off >= a.size() || a[off] == 0) {
        atEnd = true;
        return Status::Ok;
    }
    const size_t avail = a.size() - off;
    const uint8_t* p = a.data() + off;
    // The method shape is checked before the length, so short foreign data of 7 or more bytes is
    // NotAnArchive rather than Damaged.
    if (avail >= 7 && !LooksLikeMethod(p + 2)) return Status::NotAnArchive;
    // 22 bytes cover the fixed part shared by all levels, up to the level byte and the name
    // length.
    if (avail < 22) return Status::Damaged;
    h.level = p[20];
    h.headerStart = off;
    h.method.assign(reinterpret_cast<const char*>(p + 2), 5);
    h.unpackedSize = Le32(p + 11);
    h.timestamp = Le32(p + 15);
    // At level 1 this field counts the extended headers as well as the data; they are subtracted
    // below.
    uint64_t packedOrSkip = Le32(p + 7);

    if (h.level == 0 || h.level == 1) {
        // Byte 0 is the header size without the first two bytes (the size and the checksum).
        const size_t total = static_cast<size_t>(p[0]) + 2;
        if (total > avail) return Status::Damaged;
        unsigned sum = 0;
        // Byte 1 must equal the low byte of the sum of all header bytes after it.
        for (size_t i = 2; i < total; ++i) sum += p[i];
        if ((sum & 0xFF) != p[1]) return Status::Damaged;
        const size_t nameLen = p[21];
        // The fixed part is 22 bytes, the name and a 16-bit CRC; level 1 adds the OS byte and the
        // first extended size.
        const size_t fixed = 22 + nameLen + 2 + (h.level == 1 ? 3 : 0);
        if (fixed > total) return Status::Damaged;
        h.name.assign(reinterpret_cast<const char*>(p + 22), nameLen);
        h.crc = Le16(p + 22 + nameLen);
        if (h.level == 0) {
            // osId is read only when the header is long enough to hold the OS byte, and is 0
            // otherwise.
            h.osId = total >= 22 + nameLen + 3 ? p[22 + nameLen + 2] : 0;
            h.packedSize = packedOrSkip;
            h.dataStart = off + total;
        } else {
            h.osId = p[22 + nameLen + 2];
            size_t extTotal = 0, end = 0, crcAt = 0;
            // Level 1 extended headers follow the base header and may run to the end of the span;
            // the first size is the last two bytes of the base header.
            if (!WalkExtended(a, off + total, a.size(), Le16(p + total - 2), h, extTotal, end, crcAt))
                return Status::Damaged;
            // For example, a stored 1000 with 40 bytes of extended headers leaves 960 packed
            // bytes.
            if (extTotal > packedOrSkip) return Status::Damaged;
            h.packedSize = packedOrSkip - extTotal;
            h.dataStart = end;
        }
    } else if (h.level == 2) {
        // At level 2 the first two bytes give the whole header size, extended headers included; 26
        // bytes run up to and including the first extended size at offset 24.
        const size_t total = Le16(p);
        if (total < 26 || total > avail) return Status::Damaged;
        h.packedSize = packedOrSkip;
        h.crc = Le16(p + 21);
        h.osId = p[23];
        size_t extTotal = 0, end = 0, crcAt = 0;
        // Level 2 extended headers must end within the header's stated total.
        if (!WalkExtended(a, off + 26, off + total, Le16(p + 24), h, extTotal, end, crcAt))
            return Status::Damaged;
        // The CRC over the whole header, with its own field zeroed, must equal the stored value;
        // MakeLevel2Header writes it the same way.
        if (crcAt != 0) {
            std::vector<uint8_t> copy(p, p + total);
            const size_t at = crcAt - off;
            const uint16_t stored = Le16(copy.data() + at);
            copy[at] = copy[at + 1] = 0;
            if (Crc16(copy.data(), copy.size()) != stored) return Status::Damaged;
        }
        h.dataStart = off + total;
    } else {
        // Any level other than 0, 1 or 2 is refused as NotAnArchive.
        return Status::NotAnArchive;
    }
    // SIZE_MAX means the span is the whole archive; a windowed caller passes the real remaining
    // size.
    const size_t whole = archiveSize == SIZE_MAX ? a.size() : archiveSize;
    // Written as a subtraction, the test cannot overflow: the packed data must fit between
    // dataStart and the end.
    if (h.dataStart > whole || whole - h.dataStart < h.packedSize) return Status::Damaged;
    h.dataEnd = h.dataStart + static_cast<size_t>(h.packedSize);
    // Levels 0 and 1 may keep the folder inside the name.
    const std::string base = BaseName(h.name);
    // This applies only when no folder header set one. For example, the name "dir\a.txt" gives the
    // folder "dir/" and the base "a.txt".
    if (base.size() != h.name.size() && h.folder.empty()) {
        h.folder = h.name.substr(0, h.name.size() - base.size());
        for (char& c : h.folder)
            if (c == '\\' || static_cast<uint8_t>(c) == 0xFF) c = '/';
    }
    return Status::Ok;
}

Status ParseArchive(std::span<const uint8_t> a, std::vector<Header>& headers)
{
    headers.clear();
    size_t off = 0;
    for (;;) {
        Header h;
        bool atEnd = false;
        const Status s = ParseHeader(a, off, h, atEnd);
        // Only the first header may fail with its own status; any later failure means the archive
        // is damaged.
        if (s != Status::Ok) return headers.empty() ? s : Status::Damaged;
        if (atEnd) return Status::Ok;
        if (h.dataEnd <= off) return Status::Damaged;  // cannot happen; guards the loop
        off = h.dataEnd;
        headers.push_back(std::move(h));
    }
}

std::string BaseName(const std::string& raw)
{
    size_t start = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(raw[i]);
        // These are the Shift-JIS lead-byte ranges 0x81-0x9F and 0xE0-0xFC. The trail byte can be
        // 0x5C ('\\'), and that must not be taken for a separator.
        if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
            ++i;  // Shift-JIS lead byte: the next byte belongs to the character
            continue;
        }
        // A start past the last byte yields an empty base name.
        if (c == '\\' || c == '/' || c == 0xFF) start = i + 1;
    }
    return raw.substr(std::min(start, raw.size()));
}

// Matches raw name bytes, folding only ASCII letters, whereas the archive layer's lookup compares
// decoded text.
bool NameMatches(const Header& h, const std::string& name)
{
    if (h.method == "-lhd-") return false;
    const std::string base = BaseName(h.name);
    if (base.size() != name.size()) return false;
    for (size_t i = 0; i < base.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(base[i]), y = static_cast<unsigned char>(name[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// These are exactly the methods DecodeMember accepts.
bool IsSupportedMethod(const std::string& m)
{
    return m == "-lh0-" || m == "-lh5-" || m == "-lh6-" || m == "-lh7-";
}

// ------------------------------------------------------------------ decoder

namespace {

constexpr int kNC = 510;       // 256 literals and lengths 3..256
// The code-length code has 19 symbols: 0-2 code runs of zeros, and 3-18 code lengths 1-16.
constexpr int kNT = 19;
constexpr int kTBit = 5;
// Nine bits are enough to hold any count up to kNC (510).
constexpr int kCBit = 9;
constexpr int kMaxBits = 16;
// Codes of up to 10 bits decode with one lookup in a 1024-entry table.
constexpr int kFastBits = 10;

// Bits are read most significant first. The top have_ bits of buf_ are valid, and the rest are
// zero.
class BitReader {
public:
    // `size` is the packed size in bytes. `source` is held by reference and must outlive the
    // reader.
    BitReader(uint64_t size, const Source& source) : size_(size), source_(source) {}
    // The next n bits (n <= 16) without consuming them; zeros past the end.
    unsigned Peek(int n)
    {
        Fill();
        return static_cast<unsigned>(buf_ >> (64 - n));
    }
    // After a Peek of at least n bits, which filled the buffer.
    void Skip(int n)
    {
        buf_ <<= n;
        have_ -= n;
        used_ += static_cast<uint64_t>(n);
    }
    unsigned Get(int n)
    {
        // n == 0 is handled here because Peek(0) would shift a 64-bit value by 64, which C++
        // leaves undefined.
        if (n == 0) return 0;
        unsigned v = Peek(n);
        Skip(n);
        return v;
    }
    // True once more bits were consumed than the data holds.
    bool Overrun() const { return used_ > size_ * 8; }

private:
    static constexpr size_t kBlock = size_t{256} * 1024;

    void Fill()
    {
        // Whole bytes are added while at least 8 bits are free, leaving 57 to 64 valid bits, so
        // any Peek of up to 16 is satisfied.
        while (have_ <= 56) {
            // New bytes are requested only while packed bytes remain; after that, zeros are
            // shifted in.
            if (pos_ == block_.size() && taken_ < size_) Refill();
            const uint64_t b = pos_ < block_.size() ? block_[pos_++] : 0;
            buf_ |= b << (56 - have_);
            have_ += 8;
        }
    }
    // The next block of the data; a source that gives nothing more leaves
    // zeros, as past the end.
    void Refill()
    {
        // A request never exceeds the remaining packed size, so nothing past the member's data is
        // read.
        block_.resize(static_cast<size_t>(std::min<uint64_t>(kBlock, size_ - taken_)));
        const size_t got = std::min(source_(block_.data(), block_.size()), block_.size());
        block_.resize(got);
        pos_ = 0;
        // A source that returns 0 marks all data as taken, so later Fill calls add zeros instead
        // of calling it again.
        taken_ = got ? taken_ + got : size_;
    }

    const uint64_t size_;
    const Source& source_;
    std::vector<uint8_t> block_;
    size_t pos_ = 0;
    uint64_t taken_ = 0;
    uint64_t buf_ = 0;
    int have_ = 0;
    uint64_t used_ = 0;
};

// A canonical Huffman code: shorter codes first, equal lengths by symbol.
class HuffmanDecoder {
public:
    // Builds the code from lengths (0 = unused). Over-subscribed lengths are
    // refused; an incomplete code is accepted and its gaps fail when hit.
    bool Build(const uint8_t* lengths, int n)
    {
        // Any single-symbol mode from a previous block is cleared.
        single_ = -1;
        count_.fill(0);
        for (int i = 0; i < n; ++i) {
            if (lengths[i] > kMaxBits) return false;
            ++count_[lengths[i]];
        }
        // Unused symbols (length 0) take no codes.
        count_[0] = 0;
        // `left` counts the codes still free at each length, and going negative means too many
        // codes. For example, lengths {1,1,1} give 2 - 3 = -1 at length 1 and are refused.
        int left = 1;
        for (int len = 1; len <= kMaxBits; ++len) {
            left <<= 1;
            left -= count_[len];
            if (left < 0) return false;
        }
        std::array<int, kMaxBits + 2> offs{};
        // offs[len] is where symbols of length len begin in symbols_.
        for (int len = 1; len <= kMaxBits; ++len) offs[len + 1] = offs[len] + count_[len];
        symbols_.assign(static_cast<size_t>(offs[kMaxBits + 1]), 0);
        // Symbols end up sorted by length and then by symbol number, which is the canonical order.
        for (int i = 0; i < n; ++i)
            if (lengths[i]) symbols_[static_cast<size_t>(offs[lengths[i]]++)] = static_cast<uint16_t>(i);
        // Fast table for codes of up to kFastBits bits.
        fast_.fill(0);
        unsigned code = 0;
        size_t index = 0;
        for (int len = 1; len <= kFastBits; ++len) {
            for (int k = 0; k < count_[len]; ++k) {
                // A code of len bits fills 2^(10-len) consecutive entries with symbol << 8 | len.
                // An entry with a zero low byte therefore has no short code.
                const unsigned first = code << (kFastBits - len);
                const unsigned span = 1u << (kFastBits - len);
                for (unsigned j = 0; j < span; ++j)
                    fast_[first + j] = static_cast<uint32_t>((symbols_[index] << 8) | len);
                ++code;
                ++index;
            }
            code <<= 1;
        }
        return true;
    }
    void BuildSingle(int symbol) { single_ = symbol; }

    // The next symbol, or -1 when the bits form no code.
    int Decode(BitReader& br)
    {
        // A single-symbol code consumes no bits.
        if (single_ >= 0) return single_;
        const uint32_t e = fast_[br.Peek(kFastBits)];
        if (e & 0xFF) {
            br.Skip(static_cast<int>(e & 0xFF));
            return static_cast<int>(e >> 8);
        }
        // Slow path for long codes (and gaps), bit by bit.
        int code = 0, first = 0, index = 0;
        // Sixteen bits are peeked once, and the slow path walks them one length at a time.
        const unsigned bits = br.Peek(kMaxBits);
        for (int len = 1; len <= kMaxBits; ++len) {
            code |= static_cast<int>((bits >> (kMaxBits - len)) & 1u);
            const int count = count_[len];
            // `first` is the first canonical code of this length, and the code is valid when it
            // lies within `count` codes of it.
            if (code - first < count) {
                br.Skip(len);
                return symbols_[static_cast<size_t>(index + code - first)];
            }
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        // Bits in a gap of an incomplete code give -1, which callers report as Damaged.
        return -1;
    }

private:
    std::array<int, kMaxBits + 1> count_{};
    std::vector<uint16_t> symbols_;
    std::array<uint32_t, 1u << kFastBits> fast_{};
    int single_ = -1;
};

class Lh5Decoder {
public:
    Lh5Decoder(int dicBits, uint64_t packedSize, const Source& source) : br_(packedSize, source)
    {
        // The position alphabet has dicBits+1 symbols: 14 for -lh5-, 16 for -lh6- and 17 for
        // -lh7-. Its count is written in 4 bits for -lh5- and in 5 bits otherwise.
        np_ = dicBits + 1;
        pbit_ = dicBits <= 13 ? 4 : 5;
        ring_.assign(kRing, ' ');  // the window starts filled with blanks
    }

    Status Run(uint64_t unpackedSize, uint16_t expectedCrc, const Sink& sink)
    {
        uint64_t out = 0;
        size_t pos = 0;          // position in the ring
        size_t flushed = 0;      // ring position up to which bytes went to the sink
        uint16_t crc = 0;
        unsigned blockLeft = 0;
        // This hands ring bytes [flushed, upto) to the CRC and the sink, so the CRC covers exactly
        // the bytes passed on.
        auto flush = [&](size_t upto) {
            if (upto > flushed) {
                crc = Crc16(ring_.data() + flushed, upto - flushed, crc);
                if (!sink(ring_.data() + flushed, upto - flushed)) return false;
            }
            flushed = upto;
            return true;
        };
        auto put = [&](uint8_t b) {
            ring_[pos++] = b;
            // When the ring fills, it is flushed in full and writing wraps to position 0.
            if (pos == kRing) {
                if (!flush(kRing)) return false;
                pos = 0;
                flushed = 0;
            }
            return true;
        };
        while (out < unpackedSize) {
            if (blockLeft == 0) {
                // Each block starts with a 16-bit count of codes; a count of 0 is refused.
                blockLeft = br_.Get(16);
                if (blockLeft == 0) return Status::Damaged;
                // Three tables are read in order: the code-length code (with its zero run after
                // index 3), the literal/length lengths coded by it, and the position code.
                if (!ReadPtLen(kNT, kTBit, 3) || !ReadCLen() || !ReadPtLen(np_, pbit_, -1))
                    return Status::Damaged;
                if (br_.Overrun()) return Status::Damaged;
            }
            --blockLeft;
            const int c = cCode_.Decode(br_);
            if (c < 0) return Status::Damaged;
            if (c < 256) {
                if (!put(static_cast<uint8_t>(c))) return Status::WriteError;
                ++out;
            } else {
                // Symbols 256-509 stand for match lengths 3-256, as c - 253.
                uint64_t len = static_cast<uint64_t>(c) - 253;
                const int pc = pCode_.Decode(br_);
                if (pc < 0) return Status::Damaged;
                // Position code 0 or 1 is the offset itself; otherwise the offset is 2^(pc-1) plus
                // pc-1 extra bits. For example, pc 5 with extra bits 0011 gives 16+3 = 19, and so
                // a distance of 20.
                size_t dist = pc <= 1 ? static_cast<size_t>(pc)
                                      : (size_t{1} << (pc - 1)) + br_.Get(pc - 1);
                dist += 1;
                // A match longer than the output still due is cut, so `out` never passes
                // unpackedSize.
                if (len > unpackedSize - out) len = unpackedSize - out;
                // kRing is a power of two, so the mask wraps positions.
                size_t from = (pos + kRing - dist) & (kRing - 1);
                for (uint64_t left = len; left > 0;) {
                    // As far as neither end passes the ring's end, byte by
                    // byte forwards: a match nearer than its length repeats
                    // what it has just written, as it must.
                    const size_t run = static_cast<size_t>(std::min<uint64_t>(left, std::min(kRing - pos, kRing - from)));
                    uint8_t* const ring = ring_.data();
                    for (size_t k = 0; k < run; ++k) ring[pos + k] = ring[from + k];
                    pos += run;
                    from = (from + run) & (kRing - 1);
                    left -= run;
                    if (pos == kRing) {
                        if (!flush(kRing)) return Status::WriteError;
                        pos = 0;
                        flushed = 0;
                    }
                }
                out += len;
            }
            // The position and extra bits may have run past the data, so the overrun is checked
            // after every code.
            if (br_.Overrun()) return Status::Damaged;
        }
        // The bytes left in the partly filled ring are flushed before the CRC is compared.
        if (!flush(pos)) return Status::WriteError;
        return crc == expectedCrc ? Status::Ok : Status::CrcError;
    }

private:
    // The ring holds the largest dictionary among the supported methods, 2^16 bytes for -lh7-.
    static constexpr size_t kRing = size_t{1} << 16;

    // Reads lengths for either the code-length code (nn == kNT) or the position code. `special` is
    // the index after which a 2-bit count of zero lengths follows: 3 for the code-length code and
    // -1 for none.
    bool ReadPtLen(int nn, int nbit, int special)
    {
        const int n = static_cast<int>(br_.Get(nbit));
        // A count of 0 means a single symbol, stored in nbit bits.
        if (n == 0) {
            const int c = static_cast<int>(br_.Get(nbit));
            if (c >= nn) return false;
            pCodeOrT(nn == kNT).BuildSingle(c);
            return true;
        }
        if (n > nn) return false;
        std::array<uint8_t, 32> len{};
        int i = 0;
        while (i < n) {
            int c = static_cast<int>(br_.Peek(3));
            br_.Skip(3);
            // Lengths 0-6 take three bits. A 7 continues in unary, each 1 adding one and a 0
            // stopping, so 111 110 gives 9.
            if (c == 7) {
                while (br_.Get(1) == 1) {
                    if (++c > kMaxBits) return false;
                }
            }
            len[static_cast<size_t>(i++)] = static_cast<uint8_t>(c);
            if (i == special) {
                const int zeros = static_cast<int>(br_.Get(2));
                if (i + zeros > nn) return false;
                i += zeros;   // `len` holds zeros where nothing was read
            }
        }
        // All nn entries are used to build the code; symbols beyond the count read stay at length
        // 0.
        return pCodeOrT(nn == kNT).Build(len.data(), nn);
    }

    bool ReadCLen()
    {
        const int n = static_cast<int>(br_.Get(kCBit));
        if (n == 0) {
            const int c = static_cast<int>(br_.Get(kCBit));
            if (c >= kNC) return false;
            cCode_.BuildSingle(c);
            return true;
        }
        if (n > kNC) return false;
        std::array<uint8_t, kNC> len{};
        int i = 0;
        while (i < n) {
            int c = tCode_.Decode(br_);
            if (c < 0) return false;
            // Code-length symbols 0, 1 and 2 are zero runs: one zero, 3-18 zeros (4 extra bits),
            // or 20-531 zeros (9 extra bits). Any other symbol c is a length of c-2.
            if (c <= 2) {
                int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(br_.Get(4)) + 3
                                               : static_cast<int>(br_.Get(kCBit)) + 20;
                // A run may not pass kNC, which bounds the 531 that 9 bits allow.
                if (i + zeros > kNC) return false;
                while (zeros-- > 0) len[static_cast<size_t>(i++)] = 0;
            } else {
                len[static_cast<size_t>(i++)] = static_cast<uint8_t>(c - 2);
            }
            if (br_.Overrun()) return false;
        }
        return cCode_.Build(len.data(), kNC);
    }

    // ReadPtLen serves both tables; the code-length code is the one whose alphabet has kNT
    // symbols.
    HuffmanDecoder& pCodeOrT(bool t) { return t ? tCode_ : pCode_; }

    BitReader br_;
    int np_ = 14;
    int pbit_ = 4;
    std::vector<uint8_t> ring_;
    HuffmanDecoder tCode_, cCode_, pCode_;
};

}  // namespace

Status DecodeMember(const std::string& method, uint64_t packedSize, const Source& source, uint64_t unpackedSize,
                    uint16_t expectedCrc, const Sink& sink)
{
    if (method == "-lh0-") {
        // Stored data must have equal packed and unpacked sizes.
        if (packedSize != unpackedSize) return Status::Damaged;
        // A zero-size member gets an empty buffer, the loop does not run, and the CRC stays 0.
        std::vector<uint8_t> block(static_cast<size_t>(std::min<uint64_t>(packedSize, 256 * 1024)));
        uint16_t crc = 0;
        for (uint64_t left = packedSize; left > 0;) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
            const size_t got = std::min(source(block.data(), want), want);
            // Data that ends before packedSize bytes means the archive is damaged.
            if (got == 0) return Status::Damaged;
            crc = Crc16(block.data(), got, crc);
            if (!sink(block.data(), got)) return Status::WriteError;
            left -= got;
        }
        return crc == expectedCrc ? Status::Ok : Status::CrcError;
    }
    int dicBits = 0;
    if (method == "-lh5-") dicBits = 13;
    else if (method == "-lh6-") dicBits = 15;
    else if (method == "-lh7-") dicBits = 16;
    else return Status::UnsupportedMethod;
    Lh5Decoder decoder(dicBits, packedSize, source);
    return decoder.Run(unpackedSize, expectedCrc, sink);
}

// Feeds the span through a Source, so both entry points share one decoder.
Status DecodeMember(const std::string& method, std::span<const uint8_t> packed, uint64_t unpackedSize,
                    uint16_t expectedCrc, const Sink& sink)
{
    size_t at = 0;
    const Source source = [&](uint8_t* buffer, size_t size) {
        const size_t n = std::min(size, packed.size() - at);
        if (n) std::memcpy(buffer, packed.data() + at, n);
        at += n;
        return n;
    };
    return DecodeMember(method, packed.size(), source, unpackedSize, expectedCrc, sink);
}

// ------------------------------------------------------------------ encoder

namespace {

// The -lh5- position alphabet is 13+1 symbols, and its count takes 4 bits.
constexpr int kNP5 = 14;
constexpr int kPBit5 = 4;
constexpr size_t kMaxDistance = 8191;   // stays inside the 8 KiB window
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 256;
// The block size keeps the code count within the block's 16-bit count field.
constexpr size_t kBlockCodes = 16384;
constexpr int kHashBits = 15;
// At most 48 earlier candidates are examined per position.
constexpr int kMaxChain = 48;

// Bits are written most significant first, the order BitReader reads them in.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    void Put(int n, unsigned value)
    {
        if (n == 0) return;
        acc_ = (acc_ << n) | (value & ((1u << n) - 1u));
        bits_ += n;
        while (bits_ >= 8) {
            bits_ -= 8;
            // The oldest complete byte is emitted; bits above it stay in acc_ but are shifted past
            // and never read again.
            out_.push_back(static_cast<uint8_t>(acc_ >> bits_));
        }
    }
    void Finish()
    {
        // The last partial byte is padded with zero bits, which the decoder never reads as codes
        // because every block gives its code count.
        if (bits_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - bits_)));
        bits_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

}  // namespace

// Returns the number of used symbols. With fewer than two, every length and code stays zero and
// the caller writes a single-symbol table instead.
int MakeCodeLengths(const uint32_t* freq, int n, uint8_t* len, uint16_t* code)
{
    std::fill(len, len + n, 0);
    std::fill(code, code + n, 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i)
        if (freq[i]) used.push_back(i);
    if (used.size() < 2) return static_cast<int>(used.size());

    // Plain Huffman depths.
    struct Node { uint64_t f; int left, right; };
    std::vector<Node> nodes;
    using Item = std::pair<uint64_t, int>;
    // A min-heap of (frequency, node), so the two rarest nodes merge first.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (int s : used) {
        nodes.push_back({freq[s], -1, -1});
        heap.push({freq[s], static_cast<int>(nodes.size()) - 1});
    }
    while (heap.size() > 1) {
        auto a = heap.top(); heap.pop();
        auto b = heap.top(); heap.pop();
        nodes.push_back({a.first + b.first, a.second, b.second});
        heap.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
    }
    std::array<int, kMaxBits + 1> blCount{};
    // Leaf depths are counted with an explicit stack, starting from the root left in the heap.
    std::vector<std::pair<int, int>> stack{{heap.top().second, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (nodes[static_cast<size_t>(node)].left < 0) {
            // Depths over 16 are counted as 16, which can oversubscribe the code.
            ++blCount[static_cast<size_t>(std::min(depth, kMaxBits))];
        } else {
            stack.push_back({nodes[static_cast<size_t>(node)].left, depth + 1});
            stack.push_back({nodes[static_cast<size_t>(node)].right, depth + 1});
        }
    }
    // Depths beyond 16 were clamped; restore the Kraft sum to exactly 1.
    uint64_t total = 0;
    // This is the Kraft sum scaled by 2^16, where a code of length i uses 2^(16-i).
    for (int i = 1; i <= kMaxBits; ++i) total += static_cast<uint64_t>(blCount[static_cast<size_t>(i)]) << (kMaxBits - i);
    // Each pass drops one 16-bit code and moves one shorter leaf a level deeper beside it, keeping
    // the leaf count and lowering the sum by exactly one. For example, a sum of 2^16+2 takes two
    // passes.
    while (total > (uint64_t{1} << kMaxBits)) {
        --blCount[kMaxBits];
        for (int i = kMaxBits - 1; i > 0; --i) {
            if (blCount[static_cast<size_t>(i)]) {
                --blCount[static_cast<size_t>(i)];
                blCount[static_cast<size_t>(i + 1)] += 2;
                break;
            }
        }
        --total;
    }
    // Most frequent symbols get the shortest codes.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] > freq[b]; });
    size_t k = 0;
    for (int l = 1; l <= kMaxBits; ++l)
        for (int c = 0; c < blCount[static_cast<size_t>(l)]; ++c) len[used[k++]] = static_cast<uint8_t>(l);
    // Canonical codes.
    std::array<unsigned, kMaxBits + 2> next{};
    // next[l] is the first canonical code of length l, matching HuffmanDecoder::Build.
    for (int l = 1; l <= kMaxBits; ++l)
        next[static_cast<size_t>(l + 1)] = (next[static_cast<size_t>(l)] + static_cast<unsigned>(blCount[static_cast<size_t>(l)])) << 1;
    for (int i = 0; i < n; ++i)
        if (len[i]) code[i] = static_cast<uint16_t>(next[len[i]]++);
    return static_cast<int>(used.size());
}

namespace {

int MakeLengths(const uint32_t* freq, int n, uint8_t* len, uint16_t* code)
{
    return MakeCodeLengths(freq, n, len, code);
}

struct Code {
    uint16_t c;       // literal byte or 256 + length - 3
    uint16_t offset;  // distance - 1 (matches only)
};

// For example, offset 19 (distance 20) has bit length 5, so it is code 5 with extra bits 19-16 = 3
// in 4 bits, the inverse of the decoder.
int PositionCode(unsigned offset)
{
    int p = 0;
    while (offset) { ++p; offset >>= 1; }
    return p;  // 0 for offset 0, 1 for 1, bit length otherwise
}

class BlockWriter {
public:
    explicit BlockWriter(BitWriter& bw) : bw_(bw) {}

    void Send(const std::vector<Code>& codes)
    {
        std::array<uint32_t, kNC> cFreq{};
        std::array<uint32_t, kNP5> pFreq{};
        for (const Code& k : codes) {
            ++cFreq[k.c];
            if (k.c >= 256) ++pFreq[static_cast<size_t>(PositionCode(k.offset))];
        }
        // The code count comes first; kBlockCodes keeps it within 16 bits.
        bw_.Put(16, static_cast<unsigned>(codes.size()));
        const int cUsed = MakeLengths(cFreq.data(), kNC, cLen_.data(), cCode_.data());
        // With two or more literal/length symbols, the code-length table and the C lengths are
        // written. Otherwise an empty code-length table (count 0, symbol 0) is followed by a C
        // count of 0 and the single symbol, as ReadPtLen and ReadCLen expect.
        if (cUsed >= 2) {
            std::array<uint32_t, kNT> tFreq{};
            CountTFreq(tFreq);
            const int tUsed = MakeLengths(tFreq.data(), kNT, tLen_.data(), tCode_.data());
            if (tUsed >= 2) {
                WritePtLen(tLen_.data(), kNT, kTBit, 3);
            } else {
                bw_.Put(kTBit, 0);
                bw_.Put(kTBit, static_cast<unsigned>(FirstUsed(tFreq.data(), kNT)));
            }
            WriteCLen();
        } else {
            bw_.Put(kTBit, 0);
            bw_.Put(kTBit, 0);
            bw_.Put(kCBit, 0);
            bw_.Put(kCBit, static_cast<unsigned>(FirstUsed(cFreq.data(), kNC)));
        }
        // The position table is written even in blocks without matches; FirstUsed then gives 0.
        const int pUsed = MakeLengths(pFreq.data(), kNP5, pLen_.data(), pCode_.data());
        if (pUsed >= 2) {
            WritePtLen(pLen_.data(), kNP5, kPBit5, -1);
        } else {
            bw_.Put(kPBit5, 0);
            bw_.Put(kPBit5, static_cast<unsigned>(FirstUsed(pFreq.data(), kNP5)));
        }
        for (const Code& k : codes) {
            bw_.Put(cLen_[k.c], cCode_[k.c]);
            if (k.c >= 256) {
                const int p = PositionCode(k.offset);
                bw_.Put(pLen_[static_cast<size_t>(p)], pCode_[static_cast<size_t>(p)]);
                // The extra bits are the low p-1 bits of the offset, whose top bit is implied by
                // p.
                if (p > 1) bw_.Put(p - 1, k.offset & ((1u << (p - 1)) - 1u));
            }
        }
    }

private:
    static int FirstUsed(const uint32_t* f, int n)
    {
        for (int i = 0; i < n; ++i)
            if (f[i]) return i;
        // Returns 0 when no symbol is used.
        return 0;
    }

    // Trailing zero lengths are not sent; the decoder leaves the remaining entries at zero.
    int CLenCount() const
    {
        int n = kNC;
        while (n > 0 && cLen_[static_cast<size_t>(n - 1)] == 0) --n;
        return n;
    }

    // Runs of zero lengths: 1-2 as single zeros, 3-18 with 4 bits, 19 as a
    // single zero and a run of 18, 20 and more with 9 bits.
    template <class Fn>
    void ForEachCLenItem(Fn fn) const
    {
        const int n = CLenCount();
        int i = 0;
        while (i < n) {
            int k = cLen_[static_cast<size_t>(i++)];
            if (k == 0) {
                int count = 1;
                while (i < n && cLen_[static_cast<size_t>(i)] == 0) { ++i; ++count; }
                if (count <= 2) {
                    for (int j = 0; j < count; ++j) fn(0, 0, 0);
                } else if (count <= 18) {
                    fn(1, 4, count - 3);
                } else if (count == 19) {
                    fn(0, 0, 0);
                    fn(1, 4, 15);
                } else {
                    // count - 20 fits 9 bits because count is at most kNC.
                    fn(2, kCBit, count - 20);
                }
            } else {
                // A length k is code-length symbol k+2.
                fn(k + 2, 0, 0);
            }
        }
    }

    void CountTFreq(std::array<uint32_t, kNT>& tFreq) const
    {
        ForEachCLenItem([&](int t, int, int) { ++tFreq[static_cast<size_t>(t)]; });
    }

    // The count of C lengths is written first, then each item's code-length code and its extra
    // bits.
    void WriteCLen()
    {
        bw_.Put(kCBit, static_cast<unsigned>(CLenCount()));
        ForEachCLenItem([&](int t, int extraBits, int extra) {
            bw_.Put(tLen_[static_cast<size_t>(t)], tCode_[static_cast<size_t>(t)]);
            if (extraBits) bw_.Put(extraBits, static_cast<unsigned>(extra));
        });
    }

    void WritePtLen(const uint8_t* len, int nn, int nbit, int special)
    {
        int n = nn;
        while (n > 0 && len[n - 1] == 0) --n;
        bw_.Put(nbit, static_cast<unsigned>(n));
        int i = 0;
        while (i < n) {
            const int k = len[i++];
            if (k <= 6) bw_.Put(3, static_cast<unsigned>(k));
            else bw_.Put(k - 3, (1u << (k - 3)) - 2u);  // 111, k-7 ones, then 0
            if (i == special) {
                int z = i;
                while (z < std::min(6, n) && len[z] == 0) ++z;
                bw_.Put(2, static_cast<unsigned>(z - i));
                i = z;
            }
        }
    }

    BitWriter& bw_;
    std::array<uint8_t, kNC> cLen_{};
    std::array<uint16_t, kNC> cCode_{};
    std::array<uint8_t, kNT> tLen_{};
    std::array<uint16_t, kNT> tCode_{};
    std::array<uint8_t, kNP5> pLen_{};
    std::array<uint16_t, kNP5> pCode_{};
};

// Hash chains over 3-byte prefixes: head_ holds the latest position for each hash, and prev_,
// indexed by position mod 8192, links to the previous position with the same hash.
class MatchFinder {
public:
    explicit MatchFinder(std::span<const uint8_t> d)
        : d_(d), head_(size_t{1} << kHashBits, -1), prev_(kWindow, -1) {}

    // Adds position i to the hash chains (needs 3 bytes from i).
    void Insert(size_t i)
    {
        if (i + kMinMatch > d_.size()) return;
        const unsigned h = Hash(i);
        prev_[i & (kWindow - 1)] = head_[h];
        head_[h] = static_cast<int64_t>(i);
    }

    // Longest match for position i among earlier positions (i not yet inserted).
    size_t Longest(size_t i, size_t& distance) const
    {
        distance = 0;
        if (i + kMinMatch > d_.size()) return 0;
        const size_t maxLen = std::min(kMaxMatch, d_.size() - i);
        // `best` starts at 2, so only matches of 3 or more bytes are reported.
        size_t best = kMinMatch - 1;
        int64_t cand = head_[Hash(i)];
        int chain = kMaxChain;
        const uint8_t* cur = d_.data() + i;
        while (cand >= 0 && chain-- > 0) {
            const size_t c = static_cast<size_t>(cand);
            // Candidates come newest first, so the first one too far away ends the search.
            if (i - c > kMaxDistance) break;
            const uint8_t* ref = d_.data() + c;
            // The byte at the current best length is compared first, which rejects most candidates
            // that could not beat it.
            if (ref[best] == cur[best] && ref[0] == cur[0] && ref[1] == cur[1]) {
                size_t len = 2;
                while (len < maxLen && ref[len] == cur[len]) ++len;
                if (len > best) {
                    best = len;
                    distance = i - c;
                    if (len == maxLen) break;
                }
            }
            const int64_t next = prev_[c & (kWindow - 1)];
            if (next >= cand) break;  // the slot was reused by a newer position
            cand = next;
        }
        return best >= kMinMatch ? best : 0;
    }

private:
    static constexpr size_t kWindow = 8192;
    unsigned Hash(size_t i) const
    {
        const uint32_t v = (uint32_t{d_[i]} << 16) | (uint32_t{d_[i + 1]} << 8) | d_[i + 2];
        // A multiplicative hash whose top 15 bits index head_.
        return (v * 2654435761u) >> (32 - kHashBits);
    }
    std::span<const uint8_t> d_;
    std::vector<int64_t> head_;
    std::vector<int64_t> prev_;
};

}  // namespace

std::vector<uint8_t> EncodeLh5(std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    out.reserve(data.size() / 2 + 64);
    BitWriter bw(out);
    BlockWriter blocks(bw);
    MatchFinder mf(data);
    std::vector<Code> codes;
    codes.reserve(kBlockCodes);
    auto emit = [&](Code c) {
        codes.push_back(c);
        if (codes.size() == kBlockCodes) {
            blocks.Send(codes);
            codes.clear();
        }
    };
    size_t i = 0;
    size_t dist = 0;
    // The first match is looked up before the loop; each pass then looks up the next position's
    // match at its end.
    size_t len = mf.Longest(0, dist);
    while (i < data.size()) {
        if (len >= kMinMatch) {
            // One step of lazy evaluation: a longer match at the next byte wins.
            mf.Insert(i);
            size_t nextDist = 0;
            // Only matches shorter than 32 check the following position.
            const size_t nextLen = len < 32 ? mf.Longest(i + 1, nextDist) : 0;
            if (nextLen > len) {
                // The current byte goes out as a literal, and the next position's longer match is
                // taken up.
                emit({data[i], 0});
                ++i;
                len = nextLen;
                dist = nextDist;
                continue;
            }
            // The code is 256 + len - 3 with offset dist - 1, as Lh5Decoder reads them back.
            emit({static_cast<uint16_t>(256 + len - kMinMatch), static_cast<uint16_t>(dist - 1)});
            // Every covered position joins the chains, so later matches can refer into this one.
            for (size_t k = 1; k < len; ++k) mf.Insert(i + k);
            i += len;
        } else {
            mf.Insert(i);
            emit({data[i], 0});
            ++i;
        }
        len = i < data.size() ? mf.Longest(i, dist) : 0;
    }
    // The final block may hold fewer than kBlockCodes codes.
    if (!codes.empty()) blocks.Send(codes);
    bw.Finish();
    return out;
}

std::vector<uint8_t> MakeLevel2Header(const std::string& name, uint64_t packedSize, uint64_t unpackedSize,
                                      uint16_t crc, uint32_t unixTime)
{
    std::vector<uint8_t> h;
    auto put8 = [&](unsigned v) { h.push_back(static_cast<uint8_t>(v)); };
    auto put16 = [&](unsigned v) { put8(v & 0xFF); put8((v >> 8) & 0xFF); };
    auto put32 = [&](uint64_t v) { put16(static_cast<unsigned>(v & 0xFFFF)); put16(static_cast<unsigned>((v >> 16) & 0xFFFF)); };
    put16(0);  // total size, filled in below
    for (char c : std::string("-lh5-")) put8(static_cast<uint8_t>(c));
    put32(packedSize);
    put32(unpackedSize);
    put32(unixTime);
    // Byte 19 is not read by ParseHeader.
    put8(0x20);
    put8(2);
    put16(crc);
    // Byte 23 is the OS id.
    put8('U');
    put16(5);                       // size of the common extended header
    put8(0x00);
    const size_t crcAt = h.size();
    put16(0);                       // header CRC, filled in below
    // The name extended header: size 3 + name length, then type 1.
    put16(static_cast<unsigned>(3 + name.size()));
    put8(0x01);
    for (char c : name) put8(static_cast<uint8_t>(c));
    put16(0);                       // no further extended header
    // A level 2 header whose size has a zero low byte would read as the end
    // mark to older tools; such headers carry one padding byte.
    if ((h.size() & 0xFF) == 0) put8(0);
    // The header is 34 bytes plus the name. For example, a 10-byte name gives 44, and a 222-byte
    // name would give 256 and so 257 with padding.
    h[0] = static_cast<uint8_t>(h.size() & 0xFF);
    h[1] = static_cast<uint8_t>(h.size() >> 8);
    // The CRC is taken over the full header while its field is still zero, as ParseHeader checks
    // it.
    const uint16_t hc = Crc16(h.data(), h.size());
    h[crcAt] = static_cast<uint8_t>(hc & 0xFF);
    h[crcAt + 1] = static_cast<uint8_t>(hc >> 8);
    return h;
}

}  // namespace core
}  // namespace lzh
