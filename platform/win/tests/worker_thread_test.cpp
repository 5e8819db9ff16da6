#include "platform/win/last_error.h"
#include "platform/win/sync.h"
#include "platform/win/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

using namespace win;

namespace {

struct CountingWorker : CWorkerThread {
    std::atomic<bool> initRan{false};
    std::atomic<bool> exitRan{false};
    std::atomic<void*> owner{nullptr};
    std::atomic<void*> ownerSeenAtInit{nullptr};
    BOOL InitInstance() override {
        initRan = true;
        ownerSeenAtInit = owner.load();
        return TRUE;
    }
    int ExitInstance() override {
        exitRan = true;
        return CWorkerThread::ExitInstance();
    }
};

TEST(WorkerThread, SuspendedThreadRunsOnlyAfterResumeWithItsOwnerSet) {
    CountingWorker worker;
    ASSERT_TRUE(worker.CreateThread(CREATE_SUSPENDED, THREAD_PRIORITY_BELOW_NORMAL));
    Sleep(20);
    EXPECT_FALSE(worker.initRan.load());
    int owner = 0;
    worker.owner = &owner;
    EXPECT_EQ(worker.ResumeThread(), 1u);
    EXPECT_EQ(worker.ResumeThread(), 0u);
    ASSERT_TRUE(worker.QuitAndJoin(10000));
    EXPECT_TRUE(worker.initRan.load());
    EXPECT_TRUE(worker.exitRan.load());
    EXPECT_EQ(worker.ownerSeenAtInit.load(), &owner);
    EXPECT_EQ(worker.GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
}

TEST(WorkerThread, NeverResumedThreadIsReleasedByItsDestructor) {
    auto* worker = new CountingWorker;
    ASSERT_TRUE(worker->CreateThread(CREATE_SUSPENDED));
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(worker->m_hThread, &copy));
    delete worker;
    EXPECT_EQ(WaitForSingleObject(copy, 10000), WAIT_OBJECT_0);
    CloseHandle(copy);
}

TEST(WorkerThread, PrioritiesAreCheckedAndKept) {
    CountingWorker worker;
    EXPECT_EQ(worker.ResumeThread(), static_cast<DWORD>(-1));  // nothing created yet
    ASSERT_TRUE(worker.CreateThread());
    for (int p : {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_IDLE, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_HIGHEST}) {
        EXPECT_TRUE(worker.SetThreadPriority(p));
        EXPECT_EQ(worker.GetThreadPriority(), p);
    }
    EXPECT_FALSE(worker.SetThreadPriority(7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(worker.CreateThread());  // one thread per object
    ASSERT_TRUE(worker.QuitAndJoin(10000));
}

TEST(WorkerThread, JoinOfABlockedHandlerGivesUpAtItsTimeOut) {
    struct Stuck : CWorkerThread {
        HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        void OnThreadMessage(UINT, WPARAM, LPARAM) override { WaitForSingleObject(release, INFINITE); }
    } worker;
    ASSERT_TRUE(worker.CreateThread());
    worker.PostThreadMessage(WM_APP, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(worker.QuitAndJoin(100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(worker.IsStillActive());
    SetEvent(worker.release);
    EXPECT_TRUE(worker.Join(10000));
    CloseHandle(worker.release);
}

TEST(WorkerThread, AutoDeleteWorkerCanBeAwaitedThroughADuplicatedHandle) {
    static std::atomic<bool> destroyed{false};
    struct SelfDeleting : CWorkerThread {
        ~SelfDeleting() override { destroyed = true; }
        int ExitInstance() override { return 17; }
    };
    auto* worker = new SelfDeleting;
    worker->m_bAutoDelete = TRUE;
    ASSERT_TRUE(worker->CreateThread(CREATE_SUSPENDED));
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(worker->m_hThread, &copy));
    worker->PostThreadMessage(WM_QUIT, 0, 0);
    worker->ResumeThread();  // from here on the thread owns the object
    ASSERT_EQ(WaitForSingleObject(copy, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(copy, &code));
    EXPECT_EQ(code, 17u);
    EXPECT_TRUE(destroyed.load());
    CloseHandle(copy);
}

}  // namespace
