// setup-host --lib NAME --device k=v,... [--user k=v,...] [--fixture DIR|NAME]
//            [--page N] [--picture bars|none|hostile] [--screenshot FILE]
//            [--close apply|discard] [--confirm yes|no] [--interactive]
// setup-host --lib NAME --qd-block FILE [--device k=v,...] [--page N] ...
// Runs one setup session of a setup-page plug-in in the test host, in the
// working folder: the files of DIR are copied in first (the exchange files
// the recorder would have sent), then create, show, the switch to page N,
// a screenshot of the host window, and delete. Prints the delete result and
// the files of the working folder that the run changed. A NAME that is not a
// folder is one of the test host's built fixtures (ex2555-m5, ex2555-m9-onvif, first-design-8,
// first-design-16, first-design-compact), which writes
// the files and gives the recorder description (--device then overrides it).
// --qd-block hands an in-memory plug-in the setup block of FILE (23,092
// bytes); when FILE does not exist and names a built block (qd-16.bin), the
// block is built and written there first. The run then also prints how many
// bytes of the block came back changed.
// A message box a page shows (the confirm box of a changed setup at delete
// among them) is printed and answered: --confirm yes (the default) accepts
// it, no refuses it. --interactive keeps the session open for a person: the
// boxes are theirs to answer unless --confirm is given, a small window
// switches pages, and the run ends with its "Apply and close" or "Discard
// and close", or with the host window closed (then as --close says).
#include "common/command_line/help_option.h"
#include "testing/setup_host/ex2555_fixture.h"
#include "testing/setup_host/first_design_fixture.h"
#include "testing/setup_host/qd_block_fixture.h"
#include "testing/setup_host/setup_session.h"
#include "tools/setup-host/answering_service.h"
#include "tools/setup-host/page_bar.h"

#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string lib;
    std::string device;
    std::string user;
    std::string fixture;
    std::string qdBlock;
    int page = -1;
    setup_host::ScriptedPicture picture = setup_host::ScriptedPicture::BarsTopDown;
    std::string screenshot;
    bool apply = true;
    bool interactive = false;
    int confirm = -1;  // -1 not given, 0 no, 1 yes
};

const char kUsage[] =
    "usage: setup-host --lib NAME --device k=v,... [--user k=v,...] [--fixture DIR] [--page N]\n"
    "                  [--picture bars|none|hostile] [--screenshot FILE] [--close apply|discard]\n"
    "                  [--confirm yes|no] [--interactive]\n"
    "       setup-host --lib NAME --qd-block FILE [--device k=v,...] [--page N] [--screenshot FILE] ...\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool ParseOptions(const QStringList& args, Options* o) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == "--interactive") {
            o->interactive = true;
            continue;
        }
        if (i + 1 >= args.size()) return false;
        const std::string v = args[++i].toStdString();
        if (a == "--lib") o->lib = v;
        else if (a == "--device") o->device = v;
        else if (a == "--user") o->user = v;
        else if (a == "--fixture") o->fixture = v;
        else if (a == "--qd-block") o->qdBlock = v;
        else if (a == "--screenshot") o->screenshot = v;
        else if (a == "--page") {
            bool ok = false;
            o->page = QString::fromStdString(v).toInt(&ok);
            if (!ok || o->page < 0) return false;
        } else if (a == "--picture") {
            if (v == "bars") o->picture = setup_host::ScriptedPicture::BarsTopDown;
            else if (v == "none") o->picture = setup_host::ScriptedPicture::None;
            else if (v == "hostile") o->picture = setup_host::ScriptedPicture::Hostile;
            else return false;
        } else if (a == "--close") {
            if (v != "apply" && v != "discard") return false;
            o->apply = v == "apply";
        } else if (a == "--confirm") {
            if (v != "yes" && v != "no") return false;
            o->confirm = v == "yes" ? 1 : 0;
        } else {
            return false;
        }
    }
    return !o->lib.empty();
}

// A bare name is the plug-in's name as the host binds it ("Name.dll").
std::string LibraryName(const std::string& lib) {
    const QString name = QString::fromStdString(lib);
    if (name.contains('/') || name.endsWith(".dll", Qt::CaseInsensitive) || name.endsWith(".so")) return lib;
    return lib + ".dll";
}

bool CopyFixture(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::copy(dir, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// The block of `path`, or the built block it names (written there first)
// with its recorder description; a block from a file is described by its
// own device counts.
bool LoadQdBlock(const std::string& path, std::vector<uint8_t>* block, setup_host::DeviceRecord* device,
                 std::string* error) {
    if (!std::filesystem::exists(path)) {
        const auto built = setup_host::MakeQdBlock(path, device);
        if (!built) {
            *error = "no block file " + path + " and no built block of that name (qd-16, qd-8, qd-kv57)";
            return false;
        }
        if (!setup_host::WriteQdBlockFile(path, built.get())) {
            *error = "cannot write " + path;
            return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(built.get());
        block->assign(bytes, bytes + kQdSetupDataSize);
        return true;
    }
    if (!setup_host::ReadQdBlockFile(path, block, error)) return false;
    QD_SETUP_DATA counts;
    std::memcpy(&counts, block->data(), sizeof counts);
    *device = setup_host::DeviceRecord{};
    device->info.wChannelCount = static_cast<uint16_t>(std::min<uint32_t>(counts.channelCount, 0xFFFF));
    device->info.wAudioCount = static_cast<uint16_t>(std::min<uint32_t>(counts.audioCount, 0xFFFF));
    device->info.dwModelIndex = counts.alarmOutCount == 1 ? 11 : 12;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line out at once, for scripts reading it
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName("setup-host");
    ui::InitGuiThread();
    Options o;
    if (!ParseOptions(app.arguments(), &o)) return Usage();
    const bool builtFixture = !o.fixture.empty() && !std::filesystem::is_directory(o.fixture);
    setup_host::DeviceRecord fixtureDevice;
    if (builtFixture ? !setup_host::WriteEx2555Fixture(o.fixture, ".", &fixtureDevice) &&
                           !setup_host::WriteFirstDesignFixture(o.fixture, ".", &fixtureDevice)
                     : !o.fixture.empty() && !CopyFixture(o.fixture)) {
        std::fprintf(stderr, "setup-host: cannot copy the fixture %s\n", o.fixture.c_str());
        return 1;
    }
    std::vector<uint8_t> qdBlock;
    bool describedByBlock = false;
    if (!o.qdBlock.empty()) {
        std::string error;
        if (!LoadQdBlock(o.qdBlock, &qdBlock, &fixtureDevice, &error)) {
            std::fprintf(stderr, "setup-host: %s\n", error.c_str());
            return 1;
        }
        describedByBlock = true;
    }
    // Without a person every box is answered; with one, only when asked.
    std::optional<setup_host_tool::CAnsweringModalService> answering;
    if (!o.interactive || o.confirm >= 0) answering.emplace(o.confirm != 0);
    int rc = 0;
    {
        setup_host::CSetupSession session;
        std::string error;
        session.device = fixtureDevice;
        if (!((builtFixture || describedByBlock) && o.device.empty()) &&
            !setup_host::BuildDeviceRecord(o.device, &session.device, &error)) {
            std::fprintf(stderr, "setup-host: %s\n", error.c_str());
            return 2;
        }
        if (!setup_host::BuildSetupUserInfo(o.user, &session.user, &error)) {
            std::fprintf(stderr, "setup-host: %s\n", error.c_str());
            return 2;
        }
        if (!session.Open(LibraryName(o.lib))) {
            std::fprintf(stderr, "setup-host: %s\n", session.Error().c_str());
            return 1;
        }
        session.Notify().picture = o.picture;
        if (!qdBlock.empty()) session.QdBlock() = qdBlock;
        const int32_t created = session.Create();
        std::printf("create result: %d\n", created);
        if (created == 0) return 1;
        session.Show();
        if (o.page >= 0) session.Switch(o.page);
        // Until the host's worker has written the picture and the page has
        // taken the report and repainted.
        session.Notify().JoinWorker();
        ui::GuiWaitFor([] { return false; }, 300);
        if (!o.screenshot.empty() && !ui::Grab(session.Host().GetSafeHwnd(), QString::fromStdString(o.screenshot))) {
            std::fprintf(stderr, "setup-host: cannot write %s\n", o.screenshot.c_str());
            rc = 1;
        }
        bool apply = o.apply;
        if (o.interactive) {
            setup_host_tool::CPageBar bar(o.page, [&session](int page) { session.Switch(page); });
            bar.show();
            ui::GuiWaitFor([&] { return bar.End() != setup_host_tool::RunEnd::Open || session.Host().HasEnded(); },
                           win::INFINITE);
            if (bar.End() != setup_host_tool::RunEnd::Open) apply = bar.End() == setup_host_tool::RunEnd::Apply;
        }
        std::printf("delete result: %d\n", session.Delete(apply));
        if (!qdBlock.empty()) {
            // The call header was filled at create; the rest is the block as given.
            std::memcpy(qdBlock.data(), session.QdBlock().data(), sizeof(SETUP_CALL_HEADER));
            std::printf("block bytes changed: %zu\n",
                        setup_host::CountDifferentBytes(qdBlock.data(), session.QdBlock().data()));
        }
        for (const std::string& name : session.ChangedFiles()) std::printf("changed: %s\n", name.c_str());
    }
    ui::ShutdownGuiThread();
    return rc;
}
