#include "libs/sorrel/im_control.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "libs/sorrel/burn_glue.h"
#include "platform/win/install_settings.h"
#include "platform/win/log_category.h"
#include "platform/win/text_codec.h"

namespace sorrel {

std::atomic<CIMControl*> CIMControl::m_pIMcontroler{nullptr};

namespace {

constexpr int kSectorBytes = 2048;

// libburn allows one party to scan and grab drives at a time.
std::mutex& DriveLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::string> AddressesUnlocked() {
    std::vector<std::string> all = win::DiscDriveAddresses();
    if (sorrel_burn_init())
        sorrel_scan_optical(
            [](const char* adr, void* ctx) {
                auto* list = static_cast<std::vector<std::string>*>(ctx);
                if (std::find(list->begin(), list->end(), adr) == list->end()) list->emplace_back(adr);
            },
            &all);
    return all;
}

std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    return s;
}

// A drive held for one operation.
class HeldDrive {
public:
    ~HeldDrive() {
        if (m_drive) sorrel_drive_close(m_drive, m_eject);
    }
    // `beforeOpen` learns the drive's address before it is opened.
    bool Open(int index, const std::function<void(const std::string&)>& beforeOpen = {}) {
        const auto all = AddressesUnlocked();
        if (index < 0 || size_t(index) >= all.size()) return false;
        m_address = all[size_t(index)];
        if (beforeOpen) beforeOpen(m_address);
        m_drive = sorrel_drive_open(m_address.c_str());
        return m_drive != nullptr;
    }
    sorrel_drive* Drive() const { return m_drive; }
    const std::string& Address() const { return m_address; }
    void EjectOnRelease(bool eject) { m_eject = eject ? 1 : 0; }

private:
    sorrel_drive* m_drive = nullptr;
    std::string m_address;
    int m_eject = 0;
};

// Free bytes of the medium; a pseudo drive stands for a disc of the size
// the installation sets, when it sets one.
bool FreeBytes(HeldDrive& drive, int64_t* bytes) {
    const int state = sorrel_drive_state(drive.Drive());
    if (state == 2) {
        *bytes = 0;
        return true;
    }
    if (state != 0 && state != 1) return false;
    int64_t free = sorrel_drive_free_bytes(drive.Drive());
    const uint64_t size = win::CurrentInstallSettings().pseudoDiscBytes;
    if (size > 0 && drive.Address().rfind("stdio:", 0) == 0) {
        struct stat st {};
        const int64_t used = ::stat(drive.Address().c_str() + 6, &st) == 0 ? int64_t(st.st_size) : 0;
        free = std::min<int64_t>(free, std::max<int64_t>(0, int64_t(size) - used));
    }
    *bytes = free < 0 ? 0 : free;
    return true;
}

}  // namespace

bool WriteProgressPercent(int32_t startLba, int32_t sectors, int32_t lastWritten, int32_t* percent) {
    const int64_t written = int64_t(lastWritten) - startLba;
    if (sectors <= 0 || written < 0 || written >= sectors) return false;
    *percent = int32_t(written * 100 / sectors);
    return true;
}

CIMControl::CIMControl() = default;

CIMControl::~CIMControl() {
    CIMControl* self = this;
    m_pIMcontroler.compare_exchange_strong(self, nullptr);
}

CIMControl::CIMControl(const CIMControl& other) : m_update(other.m_update), m_cancel(other.m_cancel.load()) {}

CIMControl& CIMControl::operator=(const CIMControl& other) {
    m_update = other.m_update;
    m_cancel = other.m_cancel.load();
    return *this;
}

std::vector<std::string> CIMControl::DriveAddresses() {
    std::lock_guard<std::mutex> g(DriveLock());
    return AddressesUnlocked();
}

unsigned long CIMControl::GetWriterIndex(const char16_t* drive, int* index) {
    if (!drive || !index) return IMC_NO_DRIVE;
    const std::string wanted = WithoutTrailingSlash(win::Utf16ToUtf8(drive));
    const auto all = DriveAddresses();
    for (size_t i = 0; i < all.size(); ++i)
        if (WithoutTrailingSlash(all[i]) == wanted) {
            *index = int(i);
            return IMC_OK;
        }
    return IMC_OK;
}

unsigned long CIMControl::IsAvaiableWriterIndex(int index, int* available) {
    if (available) *available = 0;
    std::lock_guard<std::mutex> g(DriveLock());
    if (!sorrel_burn_init()) return IMC_NO_FORMAT;
    HeldDrive drive;
    if (!drive.Open(index)) return IMC_OPEN_RECORDER;
    if (!sorrel_drive_writable(drive.Drive())) return IMC_SET_RECORDER;
    if (available) *available = 1;
    return IMC_OK;
}

unsigned long CIMControl::GetMediaType(int index, int* type) {
    std::lock_guard<std::mutex> g(DriveLock());
    HeldDrive drive;
    // A drive that does not open, or a medium whose type cannot be read,
    // leaves the type as it was and is no failure.
    if (!sorrel_burn_init() || !drive.Open(index)) return IMC_OK;
    if (!sorrel_drive_writable(drive.Drive())) return IMC_SET_RECORDER;
    int profile = 0;
    if (sorrel_drive_profile(drive.Drive(), &profile) && type) *type = profile;
    return IMC_OK;
}

unsigned long CIMControl::GetMediaFreeSpace(int index, unsigned long* freeSpace) {
    std::lock_guard<std::mutex> g(DriveLock());
    HeldDrive drive;
    int64_t bytes = 0;
    if (sorrel_burn_init() && drive.Open(index) && FreeBytes(drive, &bytes) && freeSpace)
        *freeSpace = (unsigned long)(bytes / kSectorBytes * 2);
    return IMC_OK;
}

unsigned long CIMControl::WriteDirToMedia(int index, const char16_t* folder) {
    _PROGRAM_OPTIONS o{0, 1, 0, 0, 0, 1, folder, nullptr, 0, uint32_t(index)};
    return DataWriter(o);
}

unsigned long CIMControl::WriteFileToMedia(int index, const char16_t* file) {
    _PROGRAM_OPTIONS o{0, 1, 0, 0, 0, 0, file, nullptr, 0, uint32_t(index)};
    DataWriter(o);
    return IMC_OK;
}

unsigned long CIMControl::SetUpdateStatus(UpdateStatusProc proc) {
    m_update = proc;
    return IMC_OK;
}

unsigned long CIMControl::CancelWrite() {
    m_cancel.store(1);
    return IMC_OK;
}

int CIMControl::GetCancelStatus() {
    CIMControl* writer = m_pIMcontroler.load();
    return writer ? writer->m_cancel.load() : 0;
}

void CIMControl::SetCancelStatus(int status) {
    if (CIMControl* writer = m_pIMcontroler.load()) writer->m_cancel.store(status);
}

namespace {

// The image file behind a stdio: pseudo drive as it was before a write, so
// that a write that fails or is cancelled leaves it as it was: a new image
// goes, an earlier one gets back its old length (the session that was
// added in part is cut off; its earlier sessions stay as they were).
class ImageGuard {
public:
    explicit ImageGuard(const std::string& address) {
        if (address.rfind("stdio:", 0) != 0) return;
        m_path = address.substr(6);
        struct stat st {};
        if (::stat(m_path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                m_path.clear();  // a device: nothing of ours to take back
                return;
            }
            m_existed = true;
            m_size = st.st_size;
        }
    }
    // A write that says it ended well on an image must have reached the
    // session's end in the file.
    bool Reached(long long end) const {
        struct stat st {};
        return m_path.empty() || end < 0 || (::stat(m_path.c_str(), &st) == 0 && st.st_size >= end);
    }
    void Restore(unsigned long result) const {
        if (m_path.empty()) return;
        struct stat st {};
        if (::stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
        std::error_code ec;
        if (!m_existed) {
            std::filesystem::remove(m_path, ec);
        } else if (st.st_size != m_size) {
            std::filesystem::resize_file(m_path, uintmax_t(m_size), ec);
        }
        ZR_LOG(win::kLogExport, "disc write to %s ended with %lu: %s", m_path.c_str(), result,
               ec          ? ec.message().c_str()
               : m_existed ? "image cut back to its earlier sessions"
                           : "image removed");
    }

private:
    std::string m_path;
    bool m_existed = false;
    off_t m_size = 0;
};

}  // namespace

unsigned long CIMControl::DataWriter(_PROGRAM_OPTIONS options) {
    unsigned long result = IMC_OK;
    std::unique_ptr<ImageGuard> image;
    {
        std::lock_guard<std::mutex> g(DriveLock());
        if (!sorrel_burn_init()) {
            result = IMC_NO_FORMAT;
        } else if (!options.path) {
            result = IMC_ADD_TREE;
        } else {
            HeldDrive drive;
            const auto beforeOpen = [&](const std::string& address) { image = std::make_unique<ImageGuard>(address); };
            if (!drive.Open(int(options.recorderIndex), beforeOpen)) {
                result = IMC_OPEN_RECORDER;
            } else {
                drive.EjectOnRelease(options.eject != 0);
                const std::string path = win::Utf16ToUtf8(options.path);
                const std::string volume = options.volumeName ? win::Utf16ToUtf8(options.volumeName) : std::string();
                sorrel_write_request q{int(options.closeDisc),
                                       int(options.multisession),
                                       int(options.iso9660),
                                       int(options.joliet),
                                       int(options.udf),
                                       int(options.directory),
                                       path.c_str(),
                                       options.volumeName ? volume.c_str() : nullptr,
                                       -1};
                m_pIMcontroler.store(this);
                result = sorrel_write(
                    drive.Drive(), &q,
                    [](int state, int sectors, int sector, void* ctx) {
                        auto* self = static_cast<CIMControl*>(ctx);
                        int32_t percent = 0;
                        if (self->m_update && WriteProgressPercent(0, sectors, sector, &percent))
                            self->m_update(state, percent);
                    },
                    [](void*) { return GetCancelStatus(); }, this);
                if (result == IMC_OK && image && !image->Reached(q.session_end)) {
                    ZR_LOG(win::kLogExport, "disc write to %s said it ended well, but the image stops short",
                           drive.Address().c_str());
                    result = IMC_WRITE_FAILED;
                }
            }
        }
    }
    // A cancel asked for at any point makes the write's end a cancel.
    if (m_cancel.exchange(0)) result = IMC_CANCELLED;
    // The drive is given back by now: a write that did not end well takes
    // back what it wrote to an image.
    if (result != IMC_OK && image) image->Restore(result);
    CIMControl* self = this;
    m_pIMcontroler.compare_exchange_strong(self, nullptr);
    return result;
}

}  // namespace sorrel
