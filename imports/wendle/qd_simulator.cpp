#include "imports/wendle/qd_simulator.h"

#include <algorithm>
#include <cstring>

#include "platform/win/text_codec.h"

namespace wendle {

namespace {
bool ValidCamera(int camera) { return camera >= 0 && camera < WENDLE_CAMERAS; }
}  // namespace

CQdSimulator::CQdSimulator() : m_core(std::make_shared<CSimulatorCore>()) {}

CQdSimulator::~CQdSimulator() {
    UnregisterSimulator(m_core.get());
    m_core->Close();
}

bool CQdSimulator::Register(const std::string& address, int port) { return RegisterSimulator(address, port, m_core); }

void CQdSimulator::Unregister() { UnregisterSimulator(m_core.get()); }

void CQdSimulator::AddAccount(const std::string& user, const std::string& password) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().accounts.emplace_back(user, password);
}

void CQdSimulator::SetLoginAnswer(LoginAnswer answer, int refusalCode) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().loginAnswer = answer;
    m_core->State().refusalCode = refusalCode;
}

void CQdSimulator::SetVersion(const WENDLE_VERSION& version) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().version = version;
}

void CQdSimulator::SetHardwareProfile(const HWSPEC& profile) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().profile = profile;
}

void CQdSimulator::SetUser(const USER& user) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().user = user;
}

void CQdSimulator::SetCamera(int camera, const SimulatedCamera& facts) {
    if (!ValidCamera(camera)) return;
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().cameras[camera] = facts;
}

void CQdSimulator::SetAudioSupport(int supported) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().audioSupported = supported;
}

void CQdSimulator::SetAudioLink(int link, int camera) {
    if (link < 0 || link >= WENDLE_AUDIO_LINKS) return;
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().audioLinks[link] = camera;
}

void CQdSimulator::SetRemoteStatus(const REMOTESTATUS& status) {
    auto record = std::make_unique<REMOTESTATUS>(status);
    std::lock_guard<std::mutex> g(m_core->Lock());
    SimulatorState& s = m_core->State();
    s.status = record.get();
    s.statusRecords.push_back(std::move(record));
}

void CQdSimulator::ClearRemoteStatus() {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().status = nullptr;
}

void CQdSimulator::SetSystemTime(const win::SYSTEMTIME& time, int value1, int value2) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().systemTime = time;
    m_core->State().timeValue1 = value1;
    m_core->State().timeValue2 = value2;
}

void CQdSimulator::SetCameraPicture(int camera, int width, int height, const std::vector<uint8_t>& rgbTopDown) {
    if (!ValidCamera(camera) || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    const size_t row = size_t(width) * 3;
    if (rgbTopDown.size() < row * size_t(height)) return;
    auto picture = std::make_shared<SimulatedPicture>();
    picture->width = width;
    picture->height = height;
    picture->rows.resize(row * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(picture->rows.data() + size_t(height - 1 - y) * row, rgbTopDown.data() + size_t(y) * row, row);
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().pictures[camera] = std::move(picture);
}

void CQdSimulator::SetImageFormat(uint32_t format) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().imageFormat = format;
}

void CQdSimulator::SetResult(const std::string& call, int result) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().results[call] = result;
}

// ---- search, playback, setup, event log and export ----

void CQdSimulator::SetMonthInfo(std::vector<uint8_t> info) {
    info.resize(36, 0);
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().monthInfo = std::move(info);
}

void CQdSimulator::SetMinuteTable(std::vector<uint8_t> table) {
    table.resize(size_t(1440) * 72, 0);
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().minuteTable = std::move(table);
}

void CQdSimulator::SetStepAnswers(int answer) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().answerSteps = answer;
}

void CQdSimulator::SetPlayback(int pictures, int endNotice) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().playPictures = pictures;
    m_core->State().playEndNotice = endNotice;
}

void CQdSimulator::SendSetupFile(const std::string& text) {
    CSimulatorCore* core = m_core.get();
    core->Post([core, text] {
        const std::string path = win::Utf8ToAnsi(core->WriteSetupFile(text));
        if (!path.empty()) core->Deliver(0, QD_EVT_SETUP_DATA, reinterpret_cast<intptr_t>(path.c_str()));
    });
}

std::string CQdSimulator::UploadedSetup() {
    std::lock_guard<std::mutex> g(m_core->Lock());
    return m_core->State().uploadedSetup;
}

void CQdSimulator::SetLogDays(std::string text) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().logDays = std::move(text);
}

void CQdSimulator::SetLogFile(std::string text) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().logText = std::move(text);
}

void CQdSimulator::SetAviWriter(int frames, int stall) {
    std::lock_guard<std::mutex> g(m_core->Lock());
    m_core->State().aviFrames = frames;
    m_core->State().aviStall = stall;
}

std::string CQdSimulator::AviWritten() {
    std::lock_guard<std::mutex> g(m_core->Lock());
    return m_core->State().aviWritten;
}

std::string CQdSimulator::FileFolder() { return m_core->FileFolder(); }

// ---- what the recorder sends ----

void CQdSimulator::SendLivePictures() {
    uint32_t mask, format;
    {
        std::lock_guard<std::mutex> g(m_core->Lock());
        mask = m_core->State().selectedChannels;
        format = m_core->State().imageFormat;
    }
    CSimulatorCore* core = m_core.get();
    core->Post([core, mask, format] { core->DeliverPictures(QD_EVT_LIVE_FRAME, mask, format, nullptr); });
}

void CQdSimulator::SendPlayPicture(int camera, const win::SYSTEMTIME& time) {
    if (!ValidCamera(camera)) return;
    uint32_t format;
    {
        std::lock_guard<std::mutex> g(m_core->Lock());
        format = m_core->State().imageFormat;
    }
    CSimulatorCore* core = m_core.get();
    core->Post([core, camera, format, time] { core->DeliverPictures(QD_EVT_PLAY_FRAME, 1u << camera, format, &time); });
}

void CQdSimulator::SendEvent(int event, intptr_t value) {
    CSimulatorCore* core = m_core.get();
    core->Post([core, event, value] { core->Deliver(0, event, value); });
}

void CQdSimulator::SendEventData(int event, std::vector<uint8_t> data) {
    CSimulatorCore* core = m_core.get();
    auto kept = std::make_shared<std::vector<uint8_t>>(std::move(data));
    core->Post([core, event, kept] { core->Deliver(0, event, reinterpret_cast<intptr_t>(kept->data())); });
}

void CQdSimulator::SendEventText(int event, std::string text) {
    CSimulatorCore* core = m_core.get();
    auto kept = std::make_shared<std::string>(std::move(text));
    core->Post([core, event, kept] { core->Deliver(0, event, reinterpret_cast<intptr_t>(kept->c_str())); });
}

void CQdSimulator::SendLogDays(int count, std::string text) {
    CSimulatorCore* core = m_core.get();
    auto kept = std::make_shared<std::string>(std::move(text));
    core->Post([core, count, kept] {
        const WENDLE_LOG_DAYS days{count, kept->c_str()};
        core->Deliver(0, QD_EVT_LOG_RESULT, reinterpret_cast<intptr_t>(&days));
    });
}

void CQdSimulator::DropConnections() { m_core->DropSessions(); }

void CQdSimulator::OnCall(const std::string& call, std::function<void(const WendleCall&)> reaction) {
    m_core->AddReaction(call, std::move(reaction));
}

bool CQdSimulator::Flush(unsigned realMs) { return m_core->Flush(realMs); }

// ---- what the clients did ----

std::vector<WendleCall> CQdSimulator::Calls() { return m_core->Calls(); }

std::vector<std::string> CQdSimulator::ArgsOf(const std::string& call) {
    std::vector<std::string> out;
    for (const WendleCall& c : m_core->Calls())
        if (c.name == call) out.push_back(c.args);
    return out;
}

void CQdSimulator::ClearCalls() { m_core->ClearCalls(); }

bool CQdSimulator::WaitForCalls(const std::string& call, size_t count, unsigned realMs) {
    return m_core->WaitForCalls(call, count, realMs);
}

int CQdSimulator::SessionCount() { return m_core->SessionCount(); }

bool CQdSimulator::WaitForDetachWaiters(int count, unsigned realMs) {
    return m_core->WaitForDetachWaiters(count, realMs);
}

uint32_t CQdSimulator::SelectedChannels() {
    std::lock_guard<std::mutex> g(m_core->Lock());
    return m_core->State().selectedChannels;
}

uint32_t CQdSimulator::ImageFormat() {
    std::lock_guard<std::mutex> g(m_core->Lock());
    return m_core->State().imageFormat;
}

}  // namespace wendle
