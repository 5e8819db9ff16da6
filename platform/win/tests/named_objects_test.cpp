#include "platform/win/last_error.h"
#include "platform/win/named_mutex.h"
#include "platform/win/object_name.h"
#include "platform/win/shared_memory.h"
#include "testing/support/scoped_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace win;

namespace {

std::string Unique(const char* base) { return std::string(base) + " " + std::to_string(getpid()); }

// A child process that makes an object and then waits to be killed, as a
// crash would end it; `made` tells whether making it succeeded. -1 when no
// child could be started.
pid_t StartHolder(const std::function<bool()>& make, bool& made) {
    made = false;
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        const char ok = make() ? '1' : '0';
        (void)!write(ready[1], &ok, 1);
        for (;;) pause();
    }
    close(ready[1]);
    char ok = 0;
    if (child > 0 && read(ready[0], &ok, 1) == 1) made = ok == '1';
    close(ready[0]);
    return child;
}

void KillHolder(pid_t child) {
    // -1 (no child was made) would signal every process there is.
    if (child <= 0) return;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
}

TEST(NamedMutex, SecondInstanceReportsAlreadyExists) {
    const std::string name = Unique("ZR Orvik test");
    HANDLE first = CreateMutex(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutex(nullptr, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE other = CreateMutex(nullptr, FALSE, (name + "x").c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(other);
    CloseHandle(second);
    CloseHandle(first);
    HANDLE again = CreateMutex(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST(NamedMutex, ReleasedWhenTheHoldingProcessDies) {
    const std::string name = Unique("crash holder");
    bool made = false;
    const pid_t child =
        StartHolder([&] { return CreateMutex(nullptr, FALSE, name.c_str()) && GetLastError() == ERROR_SUCCESS; }, made);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(made);
    HANDLE whileHeld = CreateMutex(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(whileHeld);
    KillHolder(child);
    HANDLE after = CreateMutex(nullptr, FALSE, name.c_str());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(after);
}

TEST(NamedMutex, BadNamesAreRefused) {
    struct Case {
        const char* name;
        DWORD error;
    };
    const std::string tooLong(300, 'a');
    for (const Case c : {Case{nullptr, ERROR_INVALID_PARAMETER}, Case{"", ERROR_INVALID_PARAMETER},
                         Case{tooLong.c_str(), ERROR_FILENAME_EXCED_RANGE}}) {
        SetLastError(0);
        EXPECT_EQ(CreateMutex(nullptr, FALSE, c.name), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(ObjectName, SafeNamesStayDistinctAndInsideTheFolder) {
    struct Case {
        const char* name;
        const char* safe;
    };
    for (const Case c :
         {Case{"ZRSetupMemMap", "ZRSetupMemMap"}, Case{"ZR Orvik", "ZR%20Orvik"},
          Case{"../etc/passwd", "%2E%2E%2Fetc%2Fpasswd"}, Case{"a_b", "a_b"}, Case{"a%20b", "a%2520b"}}) {
        std::string out;
        ASSERT_TRUE(naming::SafeObjectName(c.name, out));
        EXPECT_EQ(out, c.safe);
    }
    std::string out;
    EXPECT_FALSE(naming::SafeObjectName("", out));
}

TEST(SharedMemory, WrittenByTheCreatorReadByAReadOnlyOpener) {
    const std::string name = Unique("ZRSetupMemMap test");
    constexpr DWORD kSize = 64 * 1024 + 16;
    HANDLE writer = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSize, name.c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto* w = static_cast<unsigned char*>(MapViewOfFile(writer, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(w, nullptr);
    for (DWORD i = 0; i < kSize; ++i) w[i] = static_cast<unsigned char>(i * 7);
    EXPECT_TRUE(FlushViewOfFile(w, 0));
    EXPECT_TRUE(FlushViewOfFile(w + 100, 10));

    HANDLE reader = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(GetFileMappingSize(reader), kSize);
    EXPECT_EQ(MapViewOfFile(reader, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const auto* r = static_cast<const unsigned char*>(MapViewOfFile(reader, FILE_MAP_READ, 0, 0, kSize));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r, w, kSize), 0);

    // A second create of the name opens the same memory.
    HANDLE same = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileMappingSize(same), kSize);
    CloseHandle(same);

    // The creator's close removes the name; mapped views stay readable.
    CloseHandle(writer);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(r[kSize - 1], static_cast<unsigned char>((kSize - 1) * 7));
    EXPECT_TRUE(UnmapViewOfFile(r));
    EXPECT_TRUE(UnmapViewOfFile(w));
    EXPECT_FALSE(UnmapViewOfFile(w));
    CloseHandle(reader);
}

// A memory whose creator was killed is not found again, and its name is
// made afresh, as once the last handle of it had closed; while the creator
// lives the name is its memory.
TEST(SharedMemory, AMemoryForsakenByAKilledCreatorIsMadeAfresh) {
    const std::string name = Unique("forsaken");
    bool made = false;
    const pid_t child = StartHolder(
        [&] {
            HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
            auto* view = h ? static_cast<unsigned char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
            if (view) view[0] = 0xA5;
            return view != nullptr;
        },
        made);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(made);

    HANDLE whileAlive = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(whileAlive, nullptr);
    auto* seen = static_cast<const unsigned char*>(MapViewOfFile(whileAlive, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen[0], 0xA5);
    EXPECT_TRUE(UnmapViewOfFile(seen));
    CloseHandle(whileAlive);
    HANDLE second = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(GetFileMappingSize(second), 8192u);
    CloseHandle(second);

    KillHolder(child);
    for (bool openFirst : {true, false}) {
        if (openFirst) {
            EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
        }
        HANDLE fresh = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << openFirst;
        EXPECT_EQ(GetFileMappingSize(fresh), 4096u);
        auto* view = static_cast<const unsigned char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view[0], 0);
        EXPECT_TRUE(UnmapViewOfFile(view));
        CloseHandle(fresh);
        if (openFirst) {
            // Forsaken once more, by a process that ends without closing its
            // handle; this time the name is made again straight away.
            const pid_t again = fork();
            ASSERT_GE(again, 0);
            if (again == 0) {
                HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
                _exit(h && GetLastError() == ERROR_SUCCESS ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(again, &status, 0), again);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
}

// Processes that find one forsaken memory at once make exactly one new one
// between them, and every one of them holds that one.
TEST(SharedMemory, RacingCreatorsOfAForsakenNameShareOneNewMemory) {
    const std::string name = Unique("forsaken race");
    for (int round = 0; round < 20; ++round) {
        const pid_t first = fork();
        ASSERT_GE(first, 0);
        if (first == 0)
            _exit(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()) ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);

        constexpr int kRacers = 6;
        int results[2], release[2];
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(release), 0);
        pid_t racers[kRacers];
        for (pid_t& racer : racers) {
            racer = fork();
            ASSERT_GE(racer, 0);
            if (racer == 0) {
                close(results[0]);
                close(release[1]);
                HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
                auto* view = h ? static_cast<unsigned char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
                char report = 'x';
                if (view && GetLastError() == ERROR_SUCCESS) report = 'c';
                else if (view) report = 'o';
                if (view) __atomic_fetch_add(reinterpret_cast<int*>(view), 1, __ATOMIC_SEQ_CST);
                (void)!write(results[1], &report, 1);
                char done;
                (void)!read(release[0], &done, 1);  // holds the memory until every racer has reported
                const int count = view ? __atomic_load_n(reinterpret_cast<int*>(view), __ATOMIC_SEQ_CST) : 0;
                _exit(count);
            }
        }
        close(results[1]);
        close(release[0]);
        int made = 0, opened = 0;
        for (int i = 0; i < kRacers; ++i) {
            char report = 0;
            ASSERT_EQ(read(results[0], &report, 1), 1);
            made += report == 'c';
            opened += report == 'o';
        }
        close(release[1]);
        close(results[0]);
        for (pid_t racer : racers) {
            ASSERT_EQ(waitpid(racer, &status, 0), racer);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), kRacers) << "round " << round;
        }
        EXPECT_EQ(made, 1) << "round " << round;
        EXPECT_EQ(opened, kRacers - 1) << "round " << round;
    }
    // The last racers left their memory forsaken: made afresh and removed.
    CloseHandle(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()));
}

TEST(SharedMemory, AnObjectNamespaceKeepsEqualNamesApart) {
    const std::string name = Unique("ZRSetupMemMap ns");
    HANDLE plain = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(plain, nullptr);
    {
        testutil::ScopedEnv ns("ZR_OBJECT_NAMESPACE", "test-a");
        EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
        HANDLE spaced = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8192, name.c_str());
        ASSERT_NE(spaced, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        HANDLE again = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(GetFileMappingSize(again), 8192u);
        CloseHandle(again);
        CloseHandle(spaced);
    }
    HANDLE reopened = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(GetFileMappingSize(reopened), 4096u);
    CloseHandle(reopened);
    CloseHandle(plain);
}

TEST(SharedMemory, BadRequestsFailWithTheirErrors) {
    const std::string name = Unique("bounds");
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(h, nullptr);
    struct Case {
        DWORD offset;
        size_t bytes;
        DWORD error;
    };
    for (const Case c : {Case{0, 4097, ERROR_INVALID_PARAMETER}, Case{4096, 0, ERROR_INVALID_PARAMETER},
                         Case{100, 10, ERROR_MAPPED_ALIGNMENT}}) {
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(h, FILE_MAP_READ, 0, c.offset, c.bytes), nullptr) << c.offset;
        EXPECT_EQ(GetLastError(), c.error);
    }
    int local = 0;
    EXPECT_FALSE(FlushViewOfFile(&local, 4));
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x999), FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "zero size"), nullptr);
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, nullptr), nullptr);
    EXPECT_EQ(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 16, "file backed"), nullptr);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, Unique("never made").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Another kind of handle is not a mapping.
    HANDLE mutex = CreateMutex(nullptr, FALSE, Unique("not a mapping").c_str());
    EXPECT_EQ(MapViewOfFile(mutex, FILE_MAP_READ, 0, 0, 0), nullptr);
    CloseHandle(mutex);
    CloseHandle(h);
}

}  // namespace
