/*
 * Checks the box file of the message store from its bytes up to the list in memory. The archive
 * tests fix how texts are prefixed with their length; the store tests then write or read
 * Messages/box1.txt in a temporary folder and compare it with what a store holds. Many of them
 * open a second store on the same folder, since only a fresh load proves what reached the disc. A
 * recording host stands in for the user interface and collects message boxes, notices and
 * refreshes. Load comes before other calls on a store in these tests.
 */
#include "pexton/core/message_store.h"
#include "pexton/tests/test_support.h"
#include "testing/support/file_size_limit.h"
#include "platform/win/text_codec.h"
#include "platform/win/user_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pexton {
namespace {

namespace fs = std::filesystem;

// Takes ints so that values such as 0xFF need no cast at the call, and appends one by one so that
// zero bytes are kept.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

// Lowest byte first: Le32(3) gives 03 00 00 00.
std::string Le32(uint32_t v) {
    return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// The lengths sit on both sides of each change of form. Up to 254 units the length is one byte;
// from 255 on, FF announces a 16-bit length; from 0xFFFE on, FF FF announces a 32-bit one. 0xFFFE
// itself cannot be a 16-bit length, because FF FE there is the mark of a UTF-16 text.
TEST(Archive, StringForms) {
    const struct {
        size_t length;
        std::string prefix;
    } cases[] = {
        {0, Bytes({0xFF, 0xFE, 0xFF, 0x00})},
        {254, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {255, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::u16string text(c.length, u'\u00E9');
        CArchive out;
        out.WriteString(text);
        std::string bytes(out.Bytes().begin(), out.Bytes().end());
        // Each unit takes two bytes whatever the form of the prefix: 254 units give 4 + 508 = 512
        // bytes.
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
        CArchive in(bytes);
        std::u16string back;
        ASSERT_TRUE(in.ReadString(&back));
        EXPECT_EQ(back, text);
        // Nothing may be left over, or the next field of a record would be read from the wrong
        // place.
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
}

TEST(Archive, DamagedLengthsFailWithoutAllocating) {
    const std::string cases[] = {
        Bytes({0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00}),                          // 5 units, 1 present
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),  // 2^31 units
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),                    // 8-bit, 4 G
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}),                    // mark twice
        Bytes({0xFF, 0xFE}),                                                  // cut inside the prefix
        Bytes({0x03, 'a'}),                                                   // 8-bit, cut
        std::string(),
    };
    for (const std::string& c : cases) {
        CArchive in(c);
        std::u16string s = u"unchanged";
        EXPECT_FALSE(in.ReadString(&s));
        EXPECT_TRUE(in.Failed());
        int64_t v = 0;
        EXPECT_FALSE(in.ReadI64(&v));  // failure is sticky
    }
}

// Gives each test a folder and a host of its own. The host is shared by all stores within one
// test, so its boxes and notices add up over them.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempFolder("store"); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string BoxPath() const { return dir_ + "/Messages/box1.txt"; }
    std::string ReadBox() const {
        std::ifstream in(BoxPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes the Messages folder itself, because it runs before a store has been loaded. The
    // temporary stream closes at the end of its statement, so the bytes are in the file when the
    // store opens it.
    void WriteBox(const std::string& bytes) const {
        fs::create_directories(dir_ + "/Messages");
        std::ofstream(BoxPath(), std::ios::binary | std::ios::trunc) << bytes;
    }

    // Builds the record through Parse, so its fields are filled from a report's text and not set
    // by hand.
    static CEventMessage Record(const std::u16string& subject) {
        CEventMessage m;
        EXPECT_EQ(m.Parse(u"Subject: " + subject + u"\nFrom: DVR\nbody " + subject), 1);
        m.m_status = 1;
        return m;
    }

    std::string dir_;
    test::RecordingHost host_;
};

TEST_F(StoreTest, MissingFileIsCreatedEmpty) {
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    // An empty box is a count of zero in four bytes. A file of no bytes at all counts as damaged,
    // as a later test shows.
    EXPECT_EQ(ReadBox(), Le32(0));
    EXPECT_TRUE(store.GetCopy().empty());
}

TEST_F(StoreTest, UncreatableFileFailsLoad) {
    // A folder under the file's name makes opening the box fail without any change of access
    // rights.
    fs::create_directories(dir_ + "/Messages/box1.txt");  // a folder in its place
    CMessageStore store(dir_);
    EXPECT_EQ(store.Load(&host_), 0);
    ASSERT_EQ(host_.boxes.size(), 1u);
    // No CREATION text is set here, so the built-in English one appears. Searching backwards from
    // position 0 tests that the message starts with this text; the cause may follow it.
    EXPECT_EQ(host_.boxes[0].rfind(u"File creation error\n\"" + win::Utf8ToUtf16(BoxPath()) + u"\"", 0), 0u)
        << win::Utf16ToUtf8(host_.boxes[0]);
    EXPECT_TRUE(fs::is_directory(BoxPath()));
}

TEST_F(StoreTest, AddSavesAndNotifiesAndRoundTrips) {
    host_.texts.Set("MESSAGEBOXDLG", "MOTION", u"Bewegung");
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    CEventMessage a = Record(u"Motion Detected"), b = Record(u"Video loss");
    EXPECT_EQ(store.Add(a), 1);
    EXPECT_EQ(store.Add(b), 1);
    ASSERT_EQ(host_.notices.size(), 2u);
    // The notice carries the translated phrase in both subject and body.
    EXPECT_EQ(host_.notices[0], u"\n Bewegung\n DVR\n body Bewegung");
    EXPECT_EQ(host_.refreshes, 2);

    CMessageStore again(dir_);
    ASSERT_EQ(again.Load(&host_), 1);
    auto list = again.GetCopy();
    ASSERT_EQ(list.size(), 2u);
    const CEventMessage& r = list.front();
    EXPECT_EQ(r.m_status, 1u);
    EXPECT_EQ(r.m_kind, 2u);
    EXPECT_EQ(r.m_subject, a.m_subject);
    // The file has no field for the display subject, so a load fills it from the stored subject.
    EXPECT_EQ(r.m_displaySubject, a.m_subject);
    EXPECT_EQ(r.m_from, a.m_from);
    EXPECT_EQ(r.m_body, a.m_body);
    EXPECT_EQ(r.m_time, a.m_time);
    EXPECT_EQ(r.m_timeText, a.m_timeText);
    EXPECT_EQ(list.back().m_subject, u"Video loss");
}

// A new record is appended to the same file (no whole write), and the file
// reads byte for byte as a whole write of the list would.
TEST_F(StoreTest, RecordsAreAppendedInTheFilesOwnFormat) {
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    // The inode tells the two ways of saving apart: a whole write puts a new file in place of the
    // old one, while an append keeps the file and its inode.
    struct stat first {};
    ASSERT_EQ(::stat(BoxPath().c_str(), &first), 0);
    std::vector<CEventMessage> added;
    for (const char16_t* subject : {u"Motion Detected", u"Video loss", u"Sensor On"}) {
        added.push_back(Record(subject));
        ASSERT_EQ(store.Append(added.back()), 1);
        struct stat now {};
        ASSERT_EQ(::stat(BoxPath().c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, first.st_ino) << "the file was replaced, not appended to";
    }
    CArchive whole;
    whole.WriteI32(static_cast<int32_t>(added.size()));
    // Serialize works in both directions: an archive made without bytes collects what is written,
    // one made from bytes fills the record.
    for (CEventMessage& m : added) m.Serialize(whole);
    EXPECT_EQ(ReadBox(), std::string(whole.Bytes().begin(), whole.Bytes().end()));
    EXPECT_TRUE(host_.notices.empty());  // Append alone announces nothing
}

// Beyond the cap the file keeps trimmed records for a while and is written
// whole now and then; whatever it holds loads as the newest `cap` records.
TEST_F(StoreTest, TrimmedRecordsLeaveTheFileInBatches) {
    const size_t cap = 8;
    CMessageStore store(dir_, cap);
    ASSERT_EQ(store.Load(&host_), 1);
    size_t wholeWrites = 0;
    struct stat last {};
    ::stat(BoxPath().c_str(), &last);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(store.Append(Record(u"n" + win::Utf8ToUtf16(std::to_string(i)))), 1);
        struct stat now {};
        ASSERT_EQ(::stat(BoxPath().c_str(), &now), 0);
        // Compared with the round before, not with the first file, so each replacement is counted
        // once.
        if (now.st_ino != last.st_ino) ++wholeWrites;
        last = now;
        // A new reader in each round checks every state in between, including those where the file
        // still holds more than `cap` records.
        CMessageStore reader(dir_, cap);
        ASSERT_EQ(reader.Load(nullptr), 1);
        const auto list = reader.GetCopy();
        ASSERT_EQ(list.size(), std::min<size_t>(cap, i + 1));
        EXPECT_EQ(list.back().m_subject, u"n" + win::Utf8ToUtf16(std::to_string(i)));
    }
    EXPECT_GT(wholeWrites, 0u);
    // Of the 100 appends, the last 92 push an old record out. Writing the whole file each time
    // would give about 92 replacements, so fewer than ten proves that trimming is done in batches.
    EXPECT_LT(wholeWrites, 10u);
}

// A disc that refuses the box's growth: each record that does not fit is
// reported (the user told once until a write succeeds again), the file keeps
// every record written before, whole and counted.
TEST_F(StoreTest, AppendsThatTheDiscRefusesAreToldOnceAndLoseNothingStored) {
    host_.texts.Set("MESSAGE", "CREATION", u"cannot create");
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    ASSERT_EQ(store.Append(Record(u"fits")), 1);
    const std::string before = ReadBox();
    {
        // Eight bytes are less than any record needs, since status and kind alone take them up. A
        // write may therefore stop midway, and the count in the file must still be 1 afterwards.
        testutil::FileSizeLimit limit(before.size() + 8);
        EXPECT_EQ(store.Append(Record(u"too much")), 0);
        EXPECT_EQ(store.Append(Record(u"too much again")), 0);
    }
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].rfind(u"cannot create\n", 0), 0u) << win::Utf16ToUtf8(host_.boxes[0]);
    // Read as a reader of the format reads it (a second store would mend
    // the file under the first one).
    const std::string after = ReadBox();
    CArchive ar(after);
    int32_t count = 0;
    ASSERT_TRUE(ar.ReadI32(&count));
    ASSERT_EQ(count, 1);
    CEventMessage first;
    ASSERT_TRUE(first.Serialize(ar));
    EXPECT_EQ(first.m_subject, u"fits");
    // Room again: the next record brings the whole list to the file.
    ASSERT_EQ(store.Append(Record(u"later")), 1);
    CMessageStore again(dir_);
    ASSERT_EQ(again.Load(nullptr), 1);
    // "fits", the two refused records and "later": a refused record stays in memory and reaches
    // the file with the next write that succeeds.
    EXPECT_EQ(again.GetCopy().size(), 4u);
}

TEST_F(StoreTest, NoNoticeWhileStopping) {
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    host_.stopping = true;
    store.Add(Record(u"Text"));
    EXPECT_TRUE(host_.notices.empty());
    // Stopping silences the notice but not the storing; the record must not be lost.
    EXPECT_EQ(store.GetCopy().size(), 1u);
}

TEST_F(StoreTest, RecordCapDropsOldestFirst) {
    CMessageStore store(dir_, 3);
    ASSERT_EQ(store.Load(&host_), 1);
    // The digit is made from a character, so this naming holds for one-digit numbers. The five
    // records are n0 to n4, and a cap of 3 leaves n2, n3 and n4.
    for (int i = 0; i < 5; ++i) store.Add(Record(std::u16string{u'n', char16_t(u'0' + i)}));
    auto list = store.GetCopy();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().m_subject, u"n2");
    EXPECT_EQ(list.back().m_subject, u"n4");
    // The cap applies on loading as well: of the three stored records a cap of 2 keeps n3 and n4.
    CMessageStore small(dir_, 2);
    ASSERT_EQ(small.Load(&host_), 1);
    EXPECT_EQ(small.GetCopy().front().m_subject, u"n3");
}

// One stored record written by hand: status, kind, five texts, time.
std::string RawRecord(const std::string& subjectField, int64_t time = 1700000000) {
    std::string r = Le32(1) + Le32(2);
    r += Bytes({0xFF, 0xFE, 0xFF, 0x00});  // path
    // Comes ready encoded with its prefix, so a caller can choose the 8-bit or the UTF-16 form.
    r += subjectField;
    r += Bytes({0xFF, 0xFE, 0xFF, 0x01, 'D', 0x00});  // from
    r += Bytes({0x00});                               // body: empty 8-bit text
    r += Bytes({0xFF, 0xFE, 0xFF, 0x00});             // time text
    // The time is 64 bits wide, low half first. 1700000000 fits in the low half, so the high half
    // is zero.
    r += Le32(static_cast<uint32_t>(time)) + Le32(static_cast<uint32_t>(time >> 32));
    return r;
}

TEST_F(StoreTest, LegacyEightBitTexts) {
    // The code page is a setting of the whole process, so it is put back once the 8-bit texts have
    // been decoded.
    const std::string saved = win::AnsiCodePage();
    ASSERT_TRUE(win::SetAnsiCodePage("CP1252"));
    // The first byte is the length: five bytes, of which 0xE9 and 0x80 are é and the euro sign in
    // CP1252.
    WriteBox(Le32(2) + RawRecord(Bytes({0x05, 'C', 'a', 'f', 0xE9, 0x80})) + RawRecord(Bytes({0x02, 'O', 'K'})));
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    win::SetAnsiCodePage(saved);
    auto list = store.GetCopy();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().m_subject, u"Caf\u00E9\u20AC");
    EXPECT_EQ(list.front().m_from, u"D");
    EXPECT_EQ(list.front().m_body, u"");
    EXPECT_EQ(list.front().m_time, 1700000000);
    EXPECT_EQ(list.back().m_subject, u"OK");
    // Saved again, every text is in the UTF-16 form.
    ASSERT_EQ(store.Save(), 1);
    CMessageStore again(dir_);
    ASSERT_EQ(again.Load(&host_), 1);
    EXPECT_EQ(again.GetCopy().front().m_subject, u"Caf\u00E9\u20AC");
    EXPECT_NE(ReadBox().find(Bytes({0xFF, 0xFE, 0xFF, 0x05, 'C', 0x00})), std::string::npos);
}

TEST_F(StoreTest, DamagedFilesKeepWhatIsWhole) {
    const std::string one = RawRecord(Bytes({0x01, 'A'}));
    const std::string two = RawRecord(Bytes({0x01, 'B'}));
    // A zero or negative count is taken as an empty box, whatever follows it. A count larger than
    // the whole records present is damage, and so is a file too short to hold a count; the records
    // before the break are kept.
    const struct {
        const char* name;
        std::string file;
        size_t records;
        bool damaged;
    } cases[] = {
        {"zero count", Le32(0) + one, 0, false},
        {"negative count", Le32(0xFFFFFFFF) + one, 0, false},
        {"huge count", Le32(0x7FFFFFFF) + one + two, 2, true},
        {"count above records", Le32(3) + one + two, 2, true},
        {"truncated record", Le32(2) + one + two.substr(0, two.size() - 3), 1, true},
        {"truncated count", Bytes({0x01, 0x00}), 0, true},
        {"empty file", std::string(), 0, true},
        {"huge text length",
         Le32(1) + Le32(1) + Le32(2) + Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own: a damaged file is kept once per path and run.
        dir_ = test::MakeTempFolder("store");
        WriteBox(c.file);
        // The host outlives the round, and each damaged case expects exactly one box.
        host_.boxes.clear();
        CMessageStore store(dir_);
        // Damage does not make Load fail; the store goes on with what could be read.
        ASSERT_EQ(store.Load(&host_), 1);
        auto list = store.GetCopy();
        ASSERT_EQ(list.size(), c.records);
        if (c.records) {
            EXPECT_EQ(list.front().m_subject, u"A");
        }
        ASSERT_EQ(fs::exists(BoxPath() + ".damaged"), c.damaged);
        if (c.damaged) {
            // Its bytes as they were, the user told where, the box whole again.
            std::ifstream in(BoxPath() + ".damaged", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.file);
            ASSERT_EQ(host_.boxes.size(), 1u);
            EXPECT_NE(host_.boxes[0].find(win::Utf8ToUtf16(BoxPath() + ".damaged")), std::u16string::npos);
        }
        CArchive whole;
        whole.WriteI32(static_cast<int32_t>(list.size()));
        for (CEventMessage& m : list) m.Serialize(whole);
        // The bytes are compared only after damage, when the box has been written anew. The zero
        // and negative counts have a record behind them that a whole write of the empty list would
        // not contain.
        if (c.damaged) {
            EXPECT_EQ(ReadBox(), std::string(whole.Bytes().begin(), whole.Bytes().end()));
        }
        // What loads is what the box holds from now on, and new records follow it.
        store.Append(Record(u"next"));
        CMessageStore again(dir_);
        ASSERT_EQ(again.Load(&host_), 1);
        // For "zero count" this means one record: the one left behind the old count must not come
        // back beside the new one.
        EXPECT_EQ(again.GetCopy().size(), c.records + 1);
        fs::remove_all(dir_);
    }
}

TEST_F(StoreTest, ReplaceAndSaveAndSaveAndClear) {
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    store.Add(Record(u"a"));
    store.Add(Record(u"b"));
    std::list<CEventMessage> list;
    store.CopyTo(list);
    list.pop_front();
    ASSERT_EQ(store.ReplaceAndSave(list), 1);
    // The list must be written before memory is emptied; in the other order the load below would
    // find no record.
    ASSERT_EQ(store.SaveAndClear(), 1);
    EXPECT_TRUE(store.GetCopy().empty());
    CMessageStore again(dir_);
    ASSERT_EQ(again.Load(&host_), 1);
    ASSERT_EQ(again.GetCopy().size(), 1u);
    EXPECT_EQ(again.GetCopy().front().m_subject, u"b");
}

TEST_F(StoreTest, IdsNameOneOfEqualRecordsForDeletionAndStatus) {
    // The two records are equal byte for byte, and the file has no field for an id. Ids are given
    // on loading, and nothing else tells these two apart.
    WriteBox(Le32(2) + RawRecord(Bytes({0x01, 'A'})) + RawRecord(Bytes({0x01, 'A'})));
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    std::list<CEventMessage> copy = store.GetCopy();  // a window's copy
    ASSERT_EQ(copy.size(), 2u);
    const uint64_t first = copy.front().m_id, second = copy.back().m_id;
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    CEventMessage later = Record(u"later");
    store.Add(later);  // stored after the copy was taken
    const uint64_t added = store.GetCopy().back().m_id;
    EXPECT_NE(added, first);
    EXPECT_NE(added, second);

    // Status by id: only the named record changes, and the file follows.
    EXPECT_EQ(store.MarkStatusById({second}, 0), 1u);
    // The result counts records that really changed, so marking the same status again gives 0.
    EXPECT_EQ(store.MarkStatusById({second}, 0), 0u);  // already so
    EXPECT_EQ(store.MarkStatusById({12345}, 0), 0u);
    ASSERT_EQ(store.DeleteById(first), 1);
    EXPECT_EQ(store.DeleteById(first), 0);  // gone already
    // An id of 0 means "none given" and matches no record.
    EXPECT_EQ(store.DeleteById(0), 0);

    CMessageStore again(dir_);
    ASSERT_EQ(again.Load(&host_), 1);
    const std::list<CEventMessage> left = again.GetCopy();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left.front().m_subject, u"A");
    EXPECT_EQ(left.front().m_status, 0u);  // the second A, marked 0 above
    EXPECT_EQ(left.back().m_subject, u"later");
}

TEST_F(StoreTest, HandedBackListsKeepTheirIdsAndGetNewOnesWhereMissing) {
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    store.Add(Record(u"a"));
    std::list<CEventMessage> list = store.GetCopy();
    const uint64_t kept = list.front().m_id;
    // The first holder of an id keeps it, and a later duplicate gets a new one. Otherwise a
    // deletion by id could not tell which of the two is meant.
    list.push_back(list.front());    // the same id twice
    list.push_back(Record(u"new"));  // none yet
    ASSERT_EQ(store.ReplaceAndSave(list), 1);
    const std::list<CEventMessage> now = store.GetCopy();
    ASSERT_EQ(now.size(), 3u);
    auto it = now.begin();
    EXPECT_EQ((it++)->m_id, kept);
    const uint64_t b = (it++)->m_id, c = it->m_id;
    EXPECT_TRUE(b != kept && c != kept && b != c && b != 0 && c != 0);
}

TEST_F(StoreTest, FailedSaveKeepsListAndFileAndShowsCreationText) {
    host_.texts.Set("MESSAGE", "CREATION", u"cannot create");
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    store.Add(Record(u"a"));
    store.Add(Record(u"b"));
    const std::string before = ReadBox();
    // The fault applies to every path and to all stores until an empty function replaces it, so it
    // is cleared before the checks.
    win::SetUserFileFault([](const std::string&) { return ENOSPC; });
    std::list<CEventMessage> list = store.GetCopy();
    list.pop_front();
    EXPECT_EQ(store.ReplaceAndSave(list), 0);
    EXPECT_EQ(store.SaveAndClear(), 0);
    win::SetUserFileFault({});
    // The one record is "b": the replaced list stays in memory though it could not be written, and
    // SaveAndClear clears nothing when its save fails. The file still holds both "a" and "b".
    EXPECT_EQ(store.GetCopy().size(), 1u);
    EXPECT_EQ(ReadBox(), before);
    // Each of the user's saves is told, naming the file and the cause.
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes.back().rfind(u"cannot create\n\"" + win::Utf8ToUtf16(BoxPath()) + u"\"", 0), 0u)
        << win::Utf16ToUtf8(host_.boxes.back());
    EXPECT_NE(host_.boxes.back().find(u"No space left on device"), std::u16string::npos);
}

}  // namespace
}  // namespace pexton
