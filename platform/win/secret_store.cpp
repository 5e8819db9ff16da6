#include "platform/win/secret_store.h"

#include "platform/win/last_error.h"
#include "platform/win/user_dirs.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

constexpr size_t kKeySize = 32;
constexpr const char* kKeyFileName = "secret.key";
// Far above any password; keeps every length within what the cipher calls take.
constexpr size_t kMaxClearSize = 1 << 20;

// The key, wiped when it goes out of scope.
struct Key {
    uint8_t bytes[kKeySize];
    ~Key() { WipeMemory(bytes, sizeof bytes); }
};

void Complain(const std::string& path, const char* why) {
    std::fprintf(stderr, "secret store: key file %s %s; stored passwords cannot be read or written until it is fixed\n",
                 path.c_str(), why);
}

// Moves n bytes with read or write, through interruptions and short counts.
template <typename Io, typename Byte>
bool TransferAll(Io io, int fd, Byte* buf, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t r = io(fd, buf + done, n - done);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool ReadAll(int fd, uint8_t* out, size_t n) { return TransferAll(::read, fd, out, n); }
bool WriteAll(int fd, const uint8_t* in, size_t n) { return TransferAll(::write, fd, in, n); }

enum class LoadResult { Loaded, Missing, Refused };

LoadResult LoadKey(const std::string& path, Key* key, bool quietWhenMissing) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            if (!quietWhenMissing) Complain(path, "is missing");
            return LoadResult::Missing;
        }
        Complain(path, errno == ELOOP ? "is a symbolic link" : "cannot be opened");
        return LoadResult::Refused;
    }
    struct stat st {};
    LoadResult result = LoadResult::Refused;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Complain(path, "is not a regular file");
    } else if (st.st_uid != geteuid()) {
        Complain(path, "belongs to another user");
    } else if ((st.st_mode & 077) != 0) {
        Complain(path, "is readable or writable by other users (it must have mode 0600)");
    } else if (st.st_size != static_cast<off_t>(kKeySize)) {
        Complain(path, "has the wrong size (it must hold 32 bytes)");
    } else if (!ReadAll(fd, key->bytes, kKeySize)) {
        Complain(path, "cannot be read");
    } else {
        result = LoadResult::Loaded;
    }
    close(fd);
    return result;
}

// Writes a new key to a private temporary file and links it into place, so
// that the key file never exists half written; when another process got
// there first, its key is the one used.
bool CreateKey(const std::string& dir, const std::string& path, Key* key) {
    std::string tmp = dir + "/.secret.key.XXXXXX";
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        Complain(path, "cannot be created");
        return false;
    }
    Key fresh;
    bool ok = fchmod(fd, 0600) == 0 && RAND_bytes(fresh.bytes, kKeySize) == 1 && WriteAll(fd, fresh.bytes, kKeySize) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        unlink(tmp.c_str());
        Complain(path, "cannot be created");
        return false;
    }
    const int linked = link(tmp.c_str(), path.c_str());
    const int linkErr = errno;
    unlink(tmp.c_str());
    if (linked == 0) {
        std::memcpy(key->bytes, fresh.bytes, kKeySize);
        return true;
    }
    if (linkErr == EEXIST) return LoadKey(path, key, false) == LoadResult::Loaded;
    Complain(path, "cannot be created");
    return false;
}

bool GetKey(Key* key, bool create) {
    const std::string dir = UserConfigDir();
    if (dir.empty()) {
        std::fprintf(stderr, "secret store: the user's settings folder cannot be created\n");
        return false;
    }
    const std::string path = dir + "/" + kKeyFileName;
    switch (LoadKey(path, key, true)) {
    case LoadResult::Loaded: return true;
    case LoadResult::Missing: return create && CreateKey(dir, path, key);
    case LoadResult::Refused: return false;
    }
    return false;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void WipeMemory(void* p, size_t n) {
    if (p && n) OPENSSL_cleanse(p, n);
}

std::optional<std::vector<uint8_t>> ProtectSecret(std::span<const uint8_t> clear) {
    if (clear.size() > kMaxClearSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    Key key;
    if (!GetKey(&key, true)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    std::vector<uint8_t> blob(kSecretBlobOverhead + clear.size());
    blob[0] = kSecretBlobVersion;
    uint8_t* nonce = blob.data() + 1;
    uint8_t* body = nonce + kSecretNonceSize;
    uint8_t* tag = body + clear.size();
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    const bool ok = ctx && RAND_bytes(nonce, kSecretNonceSize) == 1 &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSecretNonceSize, nullptr) == 1 &&
                    EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
                    // The version byte is authenticated along with the text.
                    EVP_EncryptUpdate(ctx.get(), nullptr, &len, blob.data(), 1) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), body, &len, clear.data(), static_cast<int>(clear.size())) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), body + len, &fin) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kSecretTagSize, tag) == 1;
    if (!ok) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    return blob;
}

std::optional<std::vector<uint8_t>> ProtectSecret(std::string_view clear) {
    return ProtectSecret(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(clear.data()), clear.size()));
}

std::optional<SecretBytes> UnprotectSecret(std::span<const uint8_t> blob) {
    if (blob.size() < kSecretBlobOverhead || blob[0] != kSecretBlobVersion ||
        blob.size() - kSecretBlobOverhead > kMaxClearSize) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    Key key;
    if (!GetKey(&key, false)) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;
    }
    const size_t bodySize = blob.size() - kSecretBlobOverhead;
    const uint8_t* nonce = blob.data() + 1;
    const uint8_t* body = nonce + kSecretNonceSize;
    uint8_t tag[kSecretTagSize];
    std::memcpy(tag, body + bodySize, kSecretTagSize);
    // One spare byte so that an empty text still has a valid output pointer.
    SecretBytes clear(bodySize + 1);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0, fin = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kSecretNonceSize, nullptr) == 1 &&
                    EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), nullptr, &len, blob.data(), 1) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), clear.data(), &len, body, static_cast<int>(bodySize)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kSecretTagSize, tag) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), clear.data() + len, &fin) == 1;
    if (!ok) {
        SetLastError(ERROR_INVALID_DATA);
        return std::nullopt;  // the container wipes what was deciphered
    }
    clear.resize(bodySize);
    return clear;
}

std::string BytesToHexText(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
    }
    return out;
}

std::optional<std::vector<uint8_t>> HexTextToBytes(std::string_view text) {
    std::vector<uint8_t> out;
    if (text.empty()) return out;
    // Every number is two digits, every gap one blank: 3n - 1 characters.
    if ((text.size() + 1) % 3 != 0) return std::nullopt;
    out.reserve((text.size() + 1) / 3);
    for (size_t i = 0; i < text.size(); i += 3) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0 || (i + 2 < text.size() && text[i + 2] != ' ')) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

}  // namespace win
