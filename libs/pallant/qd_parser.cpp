#include "libs/pallant/qd_parser.h"

#include "libs/pallant/load_conversion.h"
#include "libs/pallant/profile_file.h"
#include "libs/pallant/kind_tables.h"
#include "libs/pallant/save_conversion.h"

#include "imports/yarrik/common_api.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace pallant {

std::string NativeSetupPath(const char16_t* path) {
    std::string native;
    if (!path || !*path || !win::Utf16ToUtf8Strict(path, native)) return {};
    if (native.size() >= PATH_MAX) return {};
    return native;
}

namespace {

// The setup file holds the recorder's passwords in the clear, as its format
// requires: a file made here is readable by its owner only.
bool EnsurePrivateFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return ::close(fd) == 0;
    return errno == EEXIST;
}

}  // namespace

CQDParser::CQDParser(int32_t parserKind) : CParser(parserKind), document(std::make_unique<CSetupDocument>()) {}

CQDParser::~CQDParser() = default;

int CQDParser::Load(const char16_t* path, QD_SETUP_DATA* data) {
    const std::string native = NativeSetupPath(path);
    if (native.empty() || !data) return 0;
    if (CCommonAPI::GetFileSize(path) <= 0) return 0;
    const ProfileFile file(path);
    if (!file.Exists()) return 0;
    document->Read(file);
    // A file in which the document found none of its keys is no setup file;
    // as every read keeps the value of a missing key, the document is as it was.
    if (!file.KeyFound()) return 0;
    ConvertDocumentToBlock(*this, *document, *data);
    return 1;
}

int CQDParser::Save(const char16_t* path, QD_SETUP_DATA* data) {
    const std::string native = NativeSetupPath(path);
    if (native.empty() || !data) return 0;
    if (!EnsurePrivateFile(win::ResolvePath(native))) return 0;
    ConvertBlockToDocument(*this, *data, *document);
    ProfileFile file(path);
    document->Write(file);
    return file.Save() ? 1 : 0;
}

int CQDParser::GetType() {
    switch (modelVariant) {
    case 1: return 13;
    case 2: return 11;
    default: return 12;
    }
}

uint32_t CQDParser::StreamFpsBudget() const { return ntsc ? 120 : 100; }
int32_t CQDParser::LanguageIndexOf(int32_t languageCode) const { return LanguageIndexOfCode(languageCode); }
int32_t CQDParser::LanguageCodeOf(int32_t languageIndex) const { return LanguageCodeAt(languageIndex); }

}  // namespace pallant
