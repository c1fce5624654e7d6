// The archive layer: our writer's archives as other LZH tools read them,
// archives of another tool, and ones built here in shapes our writer never
// makes, as we read them, and damaged or hostile archives.
#include "platform/lzh/LzhArchive.h"
#include "platform/lzh/LzhCore.h"
#include "common/TestEnv.h"
#include "platform/LzhTestTools.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace lzhtest;
using testenv::ReadFile;
using testenv::WriteFile;
using lzh::Status;

namespace {

using testenv::FilesIn;

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
    // Used unchanged as the gtest test name suffix, so it may hold only letters, digits and
    // underscores.
    const char* label;
    // Captureless lambdas convert to this plain function pointer, so each case builds its payload
    // only when its test runs.
    QByteArray (*make)();
};

// Sizes sit on either side of 8192 and 65536, plus an empty input and a single byte.
const RoundTripCase kRoundTrips[] = {
    {"empty", [] { return QByteArray(); }},
    {"one_byte", [] { return QByteArray("Z"); }},
    {"random_8191", [] { return RandomBytes(8191, 1); }},
    {"random_8192", [] { return RandomBytes(8192, 2); }},
    {"random_65537", [] { return RandomBytes(65537, 3); }},
    {"random_1MiB", [] { return RandomBytes(1 << 20, 4); }},
    // Long matches at every distance, one-symbol trees, skewed Huffman codes.
    {"mixed_700k", [] { return MixedBytes(700000, 5); }},
    {"zeros_200k", [] { return QByteArray(200000, '\0'); }},
    {"skewed", [] {
         // Symbol sym appears F(sym+1) times (1, 1, 2, 3, 5, … 6765), so 20 symbols give 17710
         // bytes with very uneven frequencies.
         QByteArray b;
         uint32_t f1 = 1, f2 = 1;
         std::mt19937 gen(6);
         for (int sym = 0; sym < 20; ++sym) {
             // Byte values are 0, 11, … 209; the cast to char wraps those above 127, which leaves
             // the bytes themselves unchanged.
             for (uint32_t k = 0; k < f1; ++k) b += static_cast<char>(sym * 11);
             const uint32_t f = f1 + f2;
             f1 = f2;
             f2 = f;
         }
         // The fixed seed makes the shuffle the same on every run and breaks up the runs of equal
         // bytes that the loop built.
         std::shuffle(b.begin(), b.end(), gen);
         return b;
     }},
};

class LzhRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Each case runs three checks in turn: the listing our reader gives of the archive just written,
// extraction back through our reader, and then, if lhasa is installed, lhasa's test, its member
// list and its extraction.
TEST_P(LzhRoundTrip, WrittenArchiveReadsBackHereAndInLhasa)
{
    const QByteArray data = GetParam().make();
    ASSERT_TRUE(WriteFile("Zelkova.mdb", data));
    ASSERT_EQ(lzh::AddMember("p.lzh", "Zelkova.mdb"), Status::Ok);

    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers("p.lzh", members), Status::Ok);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "Zelkova.mdb");
    EXPECT_EQ(members[0].folder, "");
    EXPECT_EQ(members[0].method, "-lh5-");
    EXPECT_EQ(members[0].headerLevel, 2);
    EXPECT_EQ(members[0].unpackedSize, static_cast<quint64>(data.size()));

    ASSERT_EQ(lzh::ExtractMember("p.lzh", "back.mdb"), Status::Ok);
    EXPECT_EQ(ReadFile("back.mdb"), data);

    // The skip comes after our own checks, so they still run where lhasa is absent.
    if (Lhasa().isEmpty()) GTEST_SKIP() << "lhasa is not installed";
    const RunResult t = RunLhasa({"t", "p.lzh"});
    EXPECT_EQ(t.exitCode, 0) << t.output.constData();
    EXPECT_TRUE(t.output.contains("Tested")) << t.output.constData();
    // "rror" catches both "Error" and "error" in lhasa's output.
    EXPECT_FALSE(t.output.contains("rror")) << t.output.constData();
    EXPECT_EQ(LhasaNames("p.lzh"), QStringList{"Zelkova.mdb"});
    QDir().mkpath("x");
    // lhasa runs inside "x", so the archive is passed as an absolute path; the check below reads
    // the result back from x/.
    const RunResult e = RunLhasa({"e", QFileInfo("p.lzh").absoluteFilePath()}, "x");
    EXPECT_EQ(e.exitCode, 0) << e.output.constData();
    EXPECT_EQ(ReadFile("x/Zelkova.mdb"), data);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LzhRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LzhWriter, ReplacesTheProjectMemberAndKeepsOthers)
{
    // An archive of another tool with a Shift-JIS text member and the
    // database as "データ\ZELKOVA.MDB".
    ASSERT_TRUE(QFile::copy(FixturePath("sjis_lv1.lzh"), "p.lzh"));
    // The copied fixture may keep a read-only mode, and AddMember must be able to rewrite it.
    QFile::setPermissions("p.lzh", QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray fresh = MixedBytes(30000, 9);
    ASSERT_TRUE(WriteFile("Zelkova.mdb", fresh));
    ASSERT_EQ(lzh::AddMember("p.lzh", "Zelkova.mdb"), Status::Ok);
    // The second save must replace the member written by the first, not add a second copy.
    ASSERT_EQ(lzh::AddMember("p.lzh", "Zelkova.mdb"), Status::Ok);  // a second save

    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers("p.lzh", members), Status::Ok);
    // The database member, first stored as "データ\ZELKOVA.MDB", is replaced by a root-level
    // "Zelkova.mdb" in the same place, so the count stays at two and the text member stays first.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].name, QStringLiteral("メモ.txt"));
    EXPECT_EQ(members[1].name, "Zelkova.mdb");
    EXPECT_EQ(members[1].folder, "");
    ASSERT_EQ(lzh::ExtractMember("p.lzh", "back.mdb"), Status::Ok);
    EXPECT_EQ(ReadFile("back.mdb"), fresh);
    // The third argument picks a member by name; without it, the database member is taken, as the
    // extraction just above shows.
    ASSERT_EQ(lzh::ExtractMember("p.lzh", "memo.txt", QStringLiteral("メモ.txt")), Status::Ok);
    EXPECT_EQ(ReadFile("memo.txt"), QStringLiteral("メモです\n").toUtf8());

    if (Lhasa().isEmpty()) GTEST_SKIP() << "lhasa is not installed";
    const RunResult t = RunLhasa({"t", "p.lzh"});
    // Both members must pass lhasa's test, the untouched text member as well as the rewritten one.
    EXPECT_EQ(t.output.count("Tested"), 2) << t.output.constData();
}

TEST(LzhWriter, RefusesToOverwriteAFileThatIsNotAnArchive)
{
    const QByteArray text = "Meeting notes, not an archive.\n";
    ASSERT_TRUE(WriteFile("notes.lzh", text));
    ASSERT_TRUE(WriteFile("Zelkova.mdb", RandomBytes(1000, 1)));
    EXPECT_EQ(lzh::AddMember("notes.lzh", "Zelkova.mdb"), Status::NotAnArchive);
    // After the refusal, the text file must be byte for byte what it was.
    EXPECT_EQ(ReadFile("notes.lzh"), text);

    // A damaged archive is not rewritten either.
    ASSERT_TRUE(QFile::copy(FixturePath("sjis_lv0.lzh"), "cut.lzh"));
    QFile::setPermissions("cut.lzh", QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray whole = ReadFile("cut.lzh");
    // Cutting 100 bytes off the end leaves a file that still begins like an archive.
    ASSERT_TRUE(WriteFile("cut.lzh", whole.left(whole.size() - 100)));
    EXPECT_EQ(lzh::AddMember("cut.lzh", "Zelkova.mdb"), Status::Damaged);
    EXPECT_EQ(ReadFile("cut.lzh"), whole.left(whole.size() - 100));

    // A missing source file fails before anything is written: no new archive appears and no other
    // file is left behind.
    EXPECT_EQ(lzh::AddMember("new.lzh", "missing.mdb"), Status::CannotOpen);
    EXPECT_FALSE(QFileInfo::exists("new.lzh"));
    EXPECT_EQ(FilesIn("."), (QStringList{"Zelkova.mdb", "cut.lzh", "notes.lzh"}));
}

TEST(LzhWriter, AFullDiskLeavesTheArchiveAndTheExtractedFileAsTheyWere)
{
    ASSERT_TRUE(WriteFile("Zelkova.mdb", MixedBytes(200000, 11)));
    ASSERT_EQ(lzh::AddMember("p.lzh", "Zelkova.mdb"), Status::Ok);
    const QByteArray old = ReadFile("p.lzh");
    const QByteArray next = MixedBytes(300000, 12);
    ASSERT_TRUE(WriteFile("Zelkova.mdb", next));
    // size.lzh is written only to learn how large an archive holding `next` is, then removed so it
    // is not part of the snapshot of files.
    ASSERT_EQ(lzh::AddMember("size.lzh", "Zelkova.mdb"), Status::Ok);
    const qint64 archiveSize = QFileInfo("size.lzh").size();
    ASSERT_TRUE(QFile::remove("size.lzh"));
    ASSERT_TRUE(WriteFile("out.mdb", "the file before"));
    const QStringList files = FilesIn(".");

    // The disk fills at the first byte, in the middle, or at the very last byte.
    for (const qint64 room : {qint64{0}, archiveSize / 2, archiveSize - 1}) {
        SCOPED_TRACE(room);
        Status replaced, created;
        {
            // The limit covers only this block, so the checks below it run without it.
            FileSizeLimit full(room);
            replaced = lzh::AddMember("p.lzh", "Zelkova.mdb");
            created = lzh::AddMember("new.lzh", "Zelkova.mdb");
        }
        EXPECT_EQ(replaced, Status::WriteError);
        EXPECT_EQ(created, Status::WriteError);
        // A failed replace must leave the old archive in place, and a failed create must leave no
        // new.lzh and no temporary file.
        EXPECT_EQ(ReadFile("p.lzh"), old);
        EXPECT_EQ(FilesIn("."), files);
    }
    // These limits come from the unpacked size of `next`, which is what extraction writes.
    for (const qint64 room : {qint64{0}, qint64{next.size() / 2}, qint64{next.size() - 1}}) {
        SCOPED_TRACE(room);
        // In the first pass this replaces the 200000-byte member with `next`; in the later passes
        // it rewrites the same content.
        ASSERT_EQ(lzh::AddMember("p.lzh", "Zelkova.mdb"), Status::Ok);
        Status extracted;
        {
            FileSizeLimit full(room);
            extracted = lzh::ExtractMember("p.lzh", "out.mdb");
        }
        EXPECT_EQ(extracted, Status::WriteError);
        // A failed extraction keeps the earlier out.mdb contents rather than leaving a partial
        // file.
        EXPECT_EQ(ReadFile("out.mdb"), QByteArray("the file before"));
        EXPECT_EQ(FilesIn("."), files);
    }
}

// ------------------------------------------------------ another tool's archives

class LzhFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(LzhFixture, ExtractsByteIdentical)
{
    const QString archive = FixturePath(GetParam());
    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers(archive, members), Status::Ok);
    ASSERT_FALSE(members.empty());
    ASSERT_EQ(lzh::ExtractMember(archive, "out.mdb"), Status::Ok);
    // Every fixture holds the same database, so each extraction is compared with one reference
    // file; for the Shift-JIS fixtures, this means the unnamed extraction finds ZELKOVA.MDB inside
    // its folder even though it is the second member.
    EXPECT_EQ(ReadFile("out.mdb"), ReadFile(FixturePath("Zelkova.mdb")));
}

INSTANTIATE_TEST_SUITE_P(Jlha, LzhFixture,
                         ::testing::Values("lv0_lh5.lzh", "lv0_lh6.lzh", "lv0_lh7.lzh", "lv1_lh0.lzh",
                                           "lv1_lh5.lzh", "lv1_lh6.lzh", "lv1_lh7.lzh", "lv2_lh5.lzh",
                                           "lv2_lh6.lzh", "lv2_lh7.lzh",
                                           "sjis_lv0.lzh", "sjis_lv1.lzh"),
                         [](const auto& info) {
                             std::string s = info.param;
                             // Drops the extension, so "lv2_lh5.lzh" becomes the test name
                             // "lv2_lh5".
                             return s.substr(0, s.find('.'));
                         });

// ------------------------------------------------------- archives built here

using Extended = std::vector<std::pair<uint8_t, QByteArray>>;

// A stored member of `size` bytes.
BuiltMember Stored(qsizetype size, uint32_t seed)
{
    BuiltMember m;
    // Only the data is set; every other field keeps its BuiltMember default.
    m.data = RandomBytes(size, seed);
    return m;
}

// A member with a header of level `level` whose extended headers
// `extended` come before its name.
BuiltMember WithHeaders(int level, Extended extended)
{
    BuiltMember m;
    // Every header case carries the same 30000-byte payload, so only the header differs from case
    // to case.
    m.data = MixedBytes(30000, 8);
    m.level = level;
    m.extended = std::move(extended);
    return m;
}

// `count` comments of `each` bytes.
Extended Comments(qsizetype each, int count = 1)
{
    Extended e;
    // Each comment is filled with a different letter ('a', 'b', …), so two comments of equal size
    // can still be told apart.
    for (int i = 0; i < count; ++i) e.push_back({0x3F, QByteArray(each, static_cast<char>('a' + i))});
    return e;
}

// A folder of at least `size` bytes, its parts 0xFF apart as the extended
// header keeps them.
Extended Folder(qsizetype size)
{
    QByteArray folder;
    while (folder.size() < size) folder += "a_project_folder\xFF";
    // The folder goes in an extended header of type 0x02; the name itself stays bare.
    return {{0x02, folder}};
}

struct BuiltCase {
    const char* label;
    BuiltMember (*make)();
    // Checked against the built archive, so a case that misses the shape its label names fails
    // before it is read.
    qsizetype headerSize;   // the whole header, extended ones included
};

// Shapes our writer never makes: stored members around the block in which
// the reader takes them (256 KiB), and first headers around the first read
// of an archive's beginning (4 KiB), up to the largest of level 2 and a
// level 1 one past it.
const BuiltCase kBuilt[] = {
    {"stored_256KiB_less_1", [] { return Stored(262143, 31); }, 45},
    {"stored_256KiB", [] { return Stored(262144, 32); }, 45},
    {"stored_256KiB_and_1", [] { return Stored(262145, 33); }, 45},
    {"stored_700k", [] { return Stored(700000, 34); }, 45},
    {"level2_header_4095", [] { return WithHeaders(2, Comments(4047)); }, 4095},
    {"level2_header_4097", [] { return WithHeaders(2, Comments(4049)); }, 4097},
    {"level2_folder_6k", [] { return WithHeaders(2, Folder(6000)); }, 6049},
    {"level2_header_65535", [] { return WithHeaders(2, Comments(65487)); }, 65535},
    {"level1_header_5k", [] { return WithHeaders(1, Comments(5000)); }, 5044},
    {"level1_header_80k", [] { return WithHeaders(1, Comments(40000, 2)); }, 80047},
};

// Found by gtest through argument-dependent lookup, so failure messages show the label and not the
// struct's raw bytes.
void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.label; }

class LzhBuilt : public ::testing::TestWithParam<BuiltCase> {};

TEST_P(LzhBuilt, ReadsWholeHereAndInLhasa)
{
    const BuiltMember m = GetParam().make();
    const QByteArray archive = BuildArchive({m});
    // Header, data and one closing byte; for example, stored_256KiB needs 45 + 262144 + 1 = 262190
    // bytes.
    ASSERT_EQ(archive.size(), GetParam().headerSize + m.data.size() + 1) << "the case is not the shape it names";
    ASSERT_TRUE(WriteFile("p.lzh", archive));

    std::vector<lzh::MemberInfo> members;
    ASSERT_EQ(lzh::ListMembers("p.lzh", members), Status::Ok);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "Zelkova.mdb");
    // The reader must report the level the header was built with, 1 or 2.
    EXPECT_EQ(members[0].headerLevel, m.level);
    EXPECT_EQ(members[0].unpackedSize, static_cast<quint64>(m.data.size()));
    ASSERT_EQ(lzh::ExtractMember("p.lzh", "out.mdb"), Status::Ok);
    EXPECT_EQ(ReadFile("out.mdb"), m.data);

    // The archive is sound to another reader too.
    if (Lhasa().isEmpty()) GTEST_SKIP() << "lhasa is not installed";
    const RunResult t = RunLhasa({"t", "p.lzh"});
    EXPECT_EQ(t.exitCode, 0) << t.output.constData();
    EXPECT_TRUE(t.output.contains("Tested")) << t.output.constData();
    EXPECT_FALSE(t.output.contains("rror")) << t.output.constData();
}

INSTANTIATE_TEST_SUITE_P(Shapes, LzhBuilt, ::testing::ValuesIn(kBuilt),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LzhReader, ListsHeaderLevelsMethodsAndShiftJisNames)
{
    struct Expect { const char* file; int level; const char* method; };
    for (const Expect& e : {Expect{"lv0_lh6.lzh", 0, "-lh6-"}, Expect{"lv1_lh7.lzh", 1, "-lh7-"},
                            Expect{"lv2_lh6.lzh", 2, "-lh6-"},
                            Expect{"lv1_lh0.lzh", 1, "-lh0-"}}) {
        std::vector<lzh::MemberInfo> m;
        ASSERT_EQ(lzh::ListMembers(FixturePath(e.file), m), Status::Ok) << e.file;
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].name, "Zelkova.mdb");
        EXPECT_EQ(m[0].headerLevel, e.level);
        EXPECT_EQ(m[0].method, e.method);
        // All four fixtures hold the same 26624-byte database.
        EXPECT_EQ(m[0].unpackedSize, 26624u);
    }
    for (const char* file : {"sjis_lv0.lzh", "sjis_lv1.lzh"}) {
        std::vector<lzh::MemberInfo> m;
        ASSERT_EQ(lzh::ListMembers(FixturePath(file), m), Status::Ok) << file;
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].name, QStringLiteral("メモ.txt"));
        EXPECT_EQ(m[1].name, QStringLiteral("ZELKOVA.MDB"));
        // The folder is decoded from Shift-JIS separately from the name and is not part of it.
        EXPECT_EQ(m[1].folder, QStringLiteral("データ"));
    }
}

// ------------------------------------------------------- damaged and hostile

TEST(LzhReader, DamagedArchivesGiveAnErrorAndLeaveTheDestination)
{
    const QByteArray keep = "the database that was there before";
    const QByteArray lh0 = ReadFile(FixturePath("lv1_lh0.lzh"));
    const QByteArray lh5 = ReadFile(FixturePath("lv2_lh5.lzh"));
    ASSERT_FALSE(lh0.isEmpty());
    ASSERT_FALSE(lh5.isEmpty());
    // b is taken by value, so each case flips a byte in its own copy and the source stays intact.
    auto flip = [](QByteArray b, qsizetype at) { b[at] = static_cast<char>(b[at] ^ 0x5A); return b; };

    struct Case { const char* label; QByteArray data; Status expected; };
    // An empty file counts as an archive with no members, hence NoSuchMember rather than
    // NotAnArchive.
    const Case cases[] = {
        {"flipped stored byte", flip(lh0, 3000), Status::CrcError},
        {"flipped stored byte past the first 256 KiB", flip(BuildArchive({Stored(600000, 35)}), 400000), Status::CrcError},
        {"flipped header byte (level 1 checksum)", flip(lh0, 9), Status::Damaged},
        {"flipped header byte (level 2 header CRC)", flip(lh5, 12), Status::Damaged},
        {"truncated in the data", lh5.left(lh5.size() - 40), Status::Damaged},
        {"truncated in the header", lh5.left(15), Status::Damaged},
        {"text file", "ZELKOVA project notes\r\n", Status::NotAnArchive},
        {"garbage", RandomBytes(4096, 77), Status::NotAnArchive},
        {"empty file", QByteArray(), Status::NoSuchMember},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(WriteFile("a.lzh", c.data));
        ASSERT_TRUE(WriteFile("dest.mdb", keep));
        EXPECT_EQ(lzh::ExtractMember("a.lzh", "dest.mdb"), c.expected);
        EXPECT_EQ(ReadFile("dest.mdb"), keep);
        // FilesIn lists files only, so a temporary left behind by a failed extraction would show
        // up here.
        EXPECT_EQ(FilesIn("."), (QStringList{"a.lzh", "dest.mdb"}));  // no temporary left
    }
    // Every flipped byte of compressed data is caught (CRC or a broken code).
    for (qsizetype at = lh5.size() - 1150; at < lh5.size() - 1; at += 97) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(WriteFile("a.lzh", flip(lh5, at)));
        const Status s = lzh::ExtractMember("a.lzh", "dest.mdb");
        // A flip may break a Huffman code before the CRC is ever checked, so either status counts
        // as caught.
        EXPECT_TRUE(s == Status::CrcError || s == Status::Damaged) << lzh::StatusName(s);
    }
    EXPECT_EQ(lzh::ExtractMember("missing.lzh", "dest.mdb"), Status::CannotOpen);
    // lv2_lh5.lzh has no member named other.mdb, so this must fail with NoSuchMember.
    EXPECT_EQ(lzh::ExtractMember(FixturePath("lv2_lh5.lzh"), "dest.mdb", "other.mdb"), Status::NoSuchMember);
}

TEST(LzhReader, StoredPathsNeverChooseWhereDataIsWritten)
{
    // A member whose stored name climbs out of any folder.
    const QByteArray payload = "hostile";
    const auto* p = reinterpret_cast<const uint8_t*>(payload.constData());
    // The payload is packed with the library's own lh5 encoder, and its CRC is computed the same
    // way, so only the name in the header is hostile.
    const std::vector<uint8_t> packed = lzh::core::EncodeLh5({p, static_cast<size_t>(payload.size())});
    const uint16_t crc = lzh::core::Crc16(p, static_cast<size_t>(payload.size()));
    for (const std::string name : {"../../Zelkova.mdb", "/tmp/Zelkova.mdb", "..\\..\\ZELKOVA.MDB"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> a = lzh::core::MakeLevel2Header(name, packed.size(), payload.size(), crc, 0);
        a.insert(a.end(), packed.begin(), packed.end());
        // The single zero byte that ends the archive, as in the +1 of the built cases.
        a.push_back(0);
        // The archive sits one folder down, so a name that climbs with ".." would land in "." if
        // it were honoured.
        QDir().mkpath("inner");
        ASSERT_TRUE(WriteFile("inner/a.lzh", QByteArray(reinterpret_cast<const char*>(a.data()), static_cast<qsizetype>(a.size()))));
        ASSERT_EQ(lzh::ExtractMember("inner/a.lzh", "inner/out.mdb"), Status::Ok);
        EXPECT_EQ(ReadFile("inner/out.mdb"), payload);
        EXPECT_EQ(FilesIn("inner"), (QStringList{"a.lzh", "out.mdb"}));
        // "." must hold no file, even though the folder "inner" is there.
        EXPECT_EQ(FilesIn("."), QStringList{});
        // Removed so the next name's check of "inner" again expects only a.lzh and out.mdb.
        QFile::remove("inner/out.mdb");
    }
}

TEST(LzhReader, UnsupportedMethodIsReported)
{
    QByteArray a = ReadFile(FixturePath("lv2_lh5.lzh"));
    ASSERT_GT(a.size(), 30);
    a[5] = '1';  // "-lh1-": the header CRC then fails first
    ASSERT_TRUE(WriteFile("a.lzh", a));
    // Only a failure is required here, since the broken header CRC is reported first.
    EXPECT_NE(lzh::ExtractMember("a.lzh", "out.mdb"), Status::Ok);
    // A consistent header with a method we do not decode.
    QByteArray b = ReadFile(FixturePath("lv0_lh5.lzh"));
    const int oldByte = static_cast<uint8_t>(b[5]);
    b[5] = '1';
    // In a level 0 header, byte 1 is a sum modulo 256 over the header bytes, and byte 5 is among
    // them. Subtracting the old byte and adding '1' keeps the sum correct; for example, '5' to '1'
    // lowers it by 4.
    b[1] = static_cast<char>((static_cast<uint8_t>(b[1]) - oldByte + '1') & 0xFF);  // header checksum
    ASSERT_TRUE(WriteFile("b.lzh", b));
    EXPECT_EQ(lzh::ExtractMember("b.lzh", "out.mdb"), Status::UnsupportedMethod);
    // An unsupported method must be found before the destination file is created.
    EXPECT_FALSE(QFileInfo::exists("out.mdb"));
}

TEST(LzhCore, BaseNameKnowsShiftJisTrailBytes)
{
    // "ソ" is 0x83 0x5C in Shift-JIS: its trail byte is not a separator.
    EXPECT_EQ(lzh::core::BaseName("\x83\x5C.mdb"), "\x83\x5C.mdb");
    EXPECT_EQ(lzh::core::BaseName("\x83\x5C\\Zelkova.mdb"), "Zelkova.mdb");
    // '/' and 0xFF also count as separators, and the last one wins.
    EXPECT_EQ(lzh::core::BaseName("a/b\xFFZelkova.mdb"), "Zelkova.mdb");
    // A name that ends in a separator has no base name.
    EXPECT_EQ(lzh::core::BaseName("dir/"), "");
    EXPECT_EQ(lzh::DecodeName("\x83\x5C\x81\x5B\x83\x58"), QStringLiteral("ソース"));
}

}  // namespace

namespace {

TEST(LzhCore, CodeLengthsStayWithinSixteenBitsAndComplete)
{
    // Fibonacci frequencies give a plain Huffman tree far deeper than 16.
    std::vector<uint32_t> freq(30);
    // The frequencies run 1, 1, 2, … up to 832040 at index 29, which would give an unlimited tree
    // 29 levels deep.
    freq[0] = freq[1] = 1;
    for (size_t i = 2; i < freq.size(); ++i) freq[i] = freq[i - 1] + freq[i - 2];
    freq.push_back(0);  // an unused symbol gets no code
    std::vector<uint8_t> len(freq.size());
    std::vector<uint16_t> code(freq.size());
    // The expected 30 matches the number of symbols with a nonzero frequency.
    ASSERT_EQ(lzh::core::MakeCodeLengths(freq.data(), static_cast<int>(freq.size()), len.data(), code.data()), 30);
    uint64_t kraft = 0;
    for (size_t i = 0; i < 30; ++i) {
        ASSERT_GE(len[i], 1) << i;
        ASSERT_LE(len[i], 16) << i;
        // A code of length L takes up 2^(16-L) of the 2^16 slots; a complete code fills every slot
        // exactly once.
        kraft += uint64_t{1} << (16 - len[i]);
        if (i > 0) {
            // Frequencies rise with the index, so code lengths must never rise with it.
            EXPECT_LE(len[i], len[i - 1]) << "a more frequent symbol got a longer code";
        }
    }
    EXPECT_EQ(kraft, uint64_t{1} << 16);
    EXPECT_EQ(len.back(), 0);
    // Canonical codes are prefix-free.
    for (size_t i = 0; i < 30; ++i)
        for (size_t j = 0; j < 30; ++j)
            if (i != j && len[i] <= len[j]) {
                // Shifting code j right by the difference in length leaves its first len[i] bits.
                // If these equal code i, then code i is a prefix of code j; when the lengths are
                // equal, this compares the two whole codes.
                EXPECT_NE(code[j] >> (len[j] - len[i]), code[i]) << i << " is a prefix of " << j;
            }
}

}  // namespace
