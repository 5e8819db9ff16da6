#include "pexton/core/message_store.h"
#include "pexton/tests/test_support.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pexton {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

std::string Le32(uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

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
        ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length);
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);
        CArchive in(bytes);
        std::u16string back;
        ASSERT_TRUE(in.ReadString(&back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(in.BytesLeft(), 0u);
    }
}

TEST(Archive, DamagedLengthsFailWithoutAllocating) {
    const std::string cases[] = {
        Bytes({0xFF, 0xFE, 0xFF, 0x05, 0x41, 0x00}),                    // 5 units, 1 present
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),  // 2^31 units
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),              // 8-bit, 4 G
        Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00}),              // mark twice
        Bytes({0xFF, 0xFE}),                                            // cut inside the prefix
        Bytes({0x03, 'a'}),                                             // 8-bit, cut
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

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempFolder("store"); }
    void TearDown() override { fs::remove_all(dir_); }

    std::string BoxPath() const { return dir_ + "/Messages/box1.txt"; }
    std::string ReadBox() const {
        std::ifstream in(BoxPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteBox(const std::string& bytes) const {
        fs::create_directories(dir_ + "/Messages");
        std::ofstream(BoxPath(), std::ios::binary | std::ios::trunc) << bytes;
    }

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
    EXPECT_EQ(ReadBox(), Le32(0));
    EXPECT_TRUE(store.GetCopy().empty());
}

TEST_F(StoreTest, UncreatableFileFailsLoad) {
    fs::create_directories(dir_ + "/Messages/box1.txt");  // a folder in its place
    CMessageStore store(dir_);
    EXPECT_EQ(store.Load(&host_), 0);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0], u"File creation error");
}

TEST_F(StoreTest, AddSavesAndNotifiesAndRoundTrips) {
    host_.texts.Set("MESSAGEBOXDLG", "MOTION", u"Bewegung");
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    CEventMessage a = Record(u"Motion Detected"), b = Record(u"Video loss");
    EXPECT_EQ(store.Add(a), 1);
    EXPECT_EQ(store.Add(b), 1);
    ASSERT_EQ(host_.notices.size(), 2u);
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
    EXPECT_EQ(r.m_displaySubject, a.m_subject);
    EXPECT_EQ(r.m_from, a.m_from);
    EXPECT_EQ(r.m_body, a.m_body);
    EXPECT_EQ(r.m_time, a.m_time);
    EXPECT_EQ(r.m_timeText, a.m_timeText);
    EXPECT_EQ(list.back().m_subject, u"Video loss");
}

TEST_F(StoreTest, NoNoticeWhileStopping) {
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    host_.stopping = true;
    store.Add(Record(u"Text"));
    EXPECT_TRUE(host_.notices.empty());
    EXPECT_EQ(store.GetCopy().size(), 1u);
}

TEST_F(StoreTest, RecordCapDropsOldestFirst) {
    CMessageStore store(dir_, 3);
    ASSERT_EQ(store.Load(&host_), 1);
    for (int i = 0; i < 5; ++i) store.Add(Record(std::u16string{u'n', char16_t(u'0' + i)}));
    auto list = store.GetCopy();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().m_subject, u"n2");
    EXPECT_EQ(list.back().m_subject, u"n4");
    CMessageStore small(dir_, 2);
    ASSERT_EQ(small.Load(&host_), 1);
    EXPECT_EQ(small.GetCopy().front().m_subject, u"n3");
}

// One stored record written by hand: status, kind, five texts, time.
std::string RawRecord(const std::string& subjectField, int64_t time = 1700000000) {
    std::string r = Le32(1) + Le32(2);
    r += Bytes({0xFF, 0xFE, 0xFF, 0x00});  // path
    r += subjectField;
    r += Bytes({0xFF, 0xFE, 0xFF, 0x01, 'D', 0x00});  // from
    r += Bytes({0x00});                               // body: empty 8-bit text
    r += Bytes({0xFF, 0xFE, 0xFF, 0x00});             // time text
    r += Le32(static_cast<uint32_t>(time)) + Le32(static_cast<uint32_t>(time >> 32));
    return r;
}

TEST_F(StoreTest, LegacyEightBitTexts) {
    const std::string saved = win::AnsiCodePage();
    ASSERT_TRUE(win::SetAnsiCodePage("CP1252"));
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
        {"huge text length", Le32(1) + Le32(1) + Le32(2) + Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(BoxPath() + ".damaged");
        WriteBox(c.file);
        CMessageStore store(dir_);
        ASSERT_EQ(store.Load(&host_), 1);
        auto list = store.GetCopy();
        ASSERT_EQ(list.size(), c.records);
        if (c.records) {
            EXPECT_EQ(list.front().m_subject, u"A");
        }
        EXPECT_EQ(fs::exists(BoxPath() + ".damaged"), c.damaged);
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
    ASSERT_EQ(store.SaveAndClear(), 1);
    EXPECT_TRUE(store.GetCopy().empty());
    CMessageStore again(dir_);
    ASSERT_EQ(again.Load(&host_), 1);
    ASSERT_EQ(again.GetCopy().size(), 1u);
    EXPECT_EQ(again.GetCopy().front().m_subject, u"b");
}

TEST_F(StoreTest, IdsNameOneOfEqualRecordsForDeletionAndStatus) {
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
    EXPECT_EQ(store.MarkStatusById({second}, 0), 0u);  // already so
    EXPECT_EQ(store.MarkStatusById({12345}, 0), 0u);
    ASSERT_EQ(store.DeleteById(first), 1);
    EXPECT_EQ(store.DeleteById(first), 0);  // gone already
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
    list.push_back(list.front());  // the same id twice
    list.push_back(Record(u"new"));  // none yet
    ASSERT_EQ(store.ReplaceAndSave(list), 1);
    const std::list<CEventMessage> now = store.GetCopy();
    ASSERT_EQ(now.size(), 3u);
    auto it = now.begin();
    EXPECT_EQ((it++)->m_id, kept);
    const uint64_t b = (it++)->m_id, c = it->m_id;
    EXPECT_TRUE(b != kept && c != kept && b != c && b != 0 && c != 0);
}

TEST_F(StoreTest, FailedSaveKeepsListAndShowsCreationText) {
    host_.texts.Set("MESSAGE", "CREATION", u"cannot create");
    CMessageStore store(dir_);
    ASSERT_EQ(store.Load(&host_), 1);
    store.Add(Record(u"a"));
    fs::remove_all(dir_ + "/Messages");
    fs::create_directories(dir_ + "/Messages/box1.txt.new/x");  // blocks the write
    EXPECT_EQ(store.SaveAndClear(), 0);
    EXPECT_EQ(store.GetCopy().size(), 1u);
    ASSERT_FALSE(host_.boxes.empty());
    EXPECT_EQ(host_.boxes.back(), u"cannot create");
}

}  // namespace
}  // namespace pexton
