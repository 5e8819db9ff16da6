#include "bclib/squeue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace brask;

std::string Get(squeue& q) {
    squeue_lock(&q);
    SQUEUE_PIECES pc{};
    std::string out;
    if (squeue_get(&q, &pc) == SQUEUE_OK) {
        out.assign(reinterpret_cast<const char*>(pc.p1), pc.len1);
        if (pc.len2) out.append(reinterpret_cast<const char*>(pc.p2), pc.len2);
    }
    squeue_unlock(&q);
    return out;
}

void Release(squeue& q) {
    squeue_lock(&q);
    EXPECT_EQ(squeue_release(&q), SQUEUE_OK);
    squeue_unlock(&q);
}

std::string Bytes(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 13);
    return s;
}

TEST(Squeue, DataAreaArithmetic) {
    struct Case {
        uint32_t storage;
        uint32_t area;
    } const cases[] = {{409600, 409536}, {16384, 16320}, {1024, 960}, {61, 0}, {40, 0}};
    for (const auto& c : cases) EXPECT_EQ(squeue_data_size(c.storage), c.area) << c.storage;

    squeue allocated;
    ASSERT_EQ(squeue_create(&allocated, 4093, nullptr), 0);
    EXPECT_EQ(allocated.size, 4096u);
    squeue_destroy(&allocated);

    std::vector<uint8_t> tiny(100);
    squeue q;
    EXPECT_EQ(squeue_create(&q, static_cast<uint32_t>(tiny.size()), tiny.data()), -1);  // 36-byte area
}

TEST(Squeue, SmallestCaseTakesOneRecordAtATime) {
    std::vector<uint8_t> storage(1024);
    squeue q;
    ASSERT_EQ(squeue_create(&q, 1024, storage.data()), 0);
    ASSERT_EQ(q.size, 960u);
    const std::string a = Bytes(900, 'a');
    EXPECT_EQ(squeue_put(&q, a.data(), 900), SQUEUE_OK);
    EXPECT_EQ(squeue_put(&q, a.data(), 900), SQUEUE_FULL);
    EXPECT_EQ(squeue_put(&q, a.data(), 1), SQUEUE_FULL);
    EXPECT_EQ(Get(q), a);
    Release(q);
    EXPECT_EQ(squeue_put(&q, a.data(), 900), SQUEUE_OK);
    EXPECT_EQ(Get(q), a);
    squeue_destroy(&q);
}

TEST(Squeue, RefusesInvalidPuts) {
    squeue q;
    ASSERT_EQ(squeue_create(&q, 256, nullptr), 0);
    const char b[4] = {};
    EXPECT_EQ(squeue_put(&q, b, 0), SQUEUE_INVALID);
    EXPECT_EQ(squeue_put(&q, b, -5), SQUEUE_INVALID);
    EXPECT_EQ(squeue_put(&q, nullptr, 4), SQUEUE_INVALID);
    EXPECT_EQ(squeue_put(&q, b, 217), SQUEUE_FULL);  // record of 260 bytes in 256
    squeue_lock(&q);
    SQUEUE_PIECES pc;
    EXPECT_EQ(squeue_get(&q, &pc), SQUEUE_EMPTY);
    EXPECT_EQ(squeue_release(&q), SQUEUE_EMPTY);
    squeue_unlock(&q);
    squeue_destroy(&q);
    EXPECT_EQ(squeue_put(&q, b, 4), SQUEUE_INVALID);  // destroyed
}

// Records laid out so the ring wraps in each way the put can meet.
TEST(Squeue, WrapsAndSplitsRecords) {
    struct Step {
        const char* what;
        int put;         // payload length to put, 0 = release the oldest
        int expect;      // put result
        uint32_t write;  // write offset after the step
    };
    // Area of 256 bytes.
    const Step steps[] = {
        {"first record", 100, SQUEUE_OK, 140},
        {"second record: 16 bytes left at the end are absorbed", 60, SQUEUE_OK, 0},
        {"after absorb the write wrapped", 0, 0, 0},
        {"into the gap before read", 60, SQUEUE_OK, 100},
        {"gap too small", 60, SQUEUE_FULL, 100},
        {"release", 0, 0, 100},
        {"release", 0, 0, 100},
        {"split: room 156, record 180", 140, SQUEUE_OK, 24},
        {"release the split record", 0, 0, 24},
        {"fill to 40 bytes before the end", 152, SQUEUE_OK, 216},
        {"release", 0, 0, 216},
        {"header alone at the end: first space 0", 30, SQUEUE_OK, 32},
    };
    squeue q;
    ASSERT_EQ(squeue_create(&q, 256, nullptr), 0);
    std::deque<std::string> model;
    char seed = 'A';
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.put == 0) {
            ASSERT_FALSE(model.empty());
            EXPECT_EQ(Get(q), model.front());
            Release(q);
            model.pop_front();
        } else {
            const std::string rec = Bytes(static_cast<size_t>(s.put), seed++);
            EXPECT_EQ(squeue_put(&q, rec.data(), s.put), s.expect);
            if (s.expect == SQUEUE_OK) model.push_back(rec);
        }
        EXPECT_EQ(q.write, s.write);
        EXPECT_EQ(q.count, model.size());
    }
    // Everything left reads back whole, in order.
    while (!model.empty()) {
        EXPECT_EQ(Get(q), model.front());
        Release(q);
        model.pop_front();
    }
    EXPECT_EQ(q.count, 0u);
    EXPECT_EQ(q.newest, 0u);
    squeue_destroy(&q);
}

TEST(Squeue, RecordEndingAtTheEndOfTheAreaReadsBackWhole) {
    std::vector<uint8_t> storage(1024);
    squeue q;
    ASSERT_EQ(squeue_create(&q, 1024, storage.data()), 0);
    const std::string a = Bytes(500, 'x');  // record of 540
    const std::string b = Bytes(380, 'y');  // record of 420: ends exactly at 960
    ASSERT_EQ(squeue_put(&q, a.data(), 500), SQUEUE_OK);
    ASSERT_EQ(squeue_put(&q, b.data(), 380), SQUEUE_OK);
    EXPECT_EQ(q.write, 0u);
    Release(q);
    EXPECT_EQ(Get(q), b);
    squeue_destroy(&q);
}

TEST(Squeue, TwoPiecePutIsOneRecord) {
    squeue q;
    ASSERT_EQ(squeue_create(&q, 256, nullptr), 0);
    ASSERT_EQ(squeue_put2(&q, "head", 4, "payload", 7), SQUEUE_OK);
    EXPECT_EQ(Get(q), "headpayload");
    squeue_destroy(&q);
}

TEST(Squeue, ManglingATagIsDetected) {
    squeue q;
    ASSERT_EQ(squeue_create(&q, 256, nullptr), 0);
    ASSERT_EQ(squeue_put(&q, "abc", 3), SQUEUE_OK);
    q.data[0] ^= 0xFF;
    squeue_lock(&q);
    SQUEUE_PIECES pc;
    EXPECT_EQ(squeue_get(&q, &pc), SQUEUE_CORRUPT);
    EXPECT_EQ(squeue_release(&q), SQUEUE_CORRUPT);
    squeue_unlock(&q);
    squeue_destroy(&q);
}

// Random puts and releases against a plain queue of strings: every record
// that is taken comes back intact and in order, whatever the wrap.
TEST(Squeue, MatchesAPlainQueueUnderRandomTraffic) {
    for (uint32_t area : {256u, 960u, 4096u}) {
        squeue q;
        ASSERT_EQ(squeue_create(&q, area, nullptr), 0);
        std::mt19937 rng(area);
        std::deque<std::string> model;
        for (int i = 0; i < 20000; ++i) {
            if (rng() % 2) {
                const int len = 1 + static_cast<int>(rng() % (area / 3));
                const std::string rec = Bytes(static_cast<size_t>(len), static_cast<char>(i));
                const int r = squeue_put(&q, rec.data(), len);
                ASSERT_TRUE(r == SQUEUE_OK || r == SQUEUE_FULL);
                if (r == SQUEUE_OK) model.push_back(rec);
                // An empty queue always takes a record that fits.
                if (model.empty()) {
                    ASSERT_EQ(r, SQUEUE_OK);
                }
            } else if (!model.empty()) {
                ASSERT_EQ(Get(q), model.front()) << "step " << i;
                Release(q);
                model.pop_front();
            }
            ASSERT_EQ(q.count, model.size());
        }
        squeue_destroy(&q);
    }
}

}  // namespace
