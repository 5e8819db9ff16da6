// Deciphering a "201" message body of 16 KB in place: our CBC against
// OpenSSL's BF_cbc_encrypt with the same key schedule, the two alternated
// within each iteration. The reported time is ours, "vs_openssl" its ratio.
#include <benchmark/benchmark.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "common/blowfish/blowfish_cipher.h"

namespace {

// Both sizes are fixed by the cipher: SetKey copies KEY_SIZE and VECTOR_SIZE bytes from these
// arrays.
const uint8_t kKey[16] = {'b', 'e', 'n', 'c', 'h', '-', 'k', 'e', 'y', 0, 0, 0, 0, 0, 0, 0};
const uint8_t kVector[8] = {'B', 'E', 'N', 'C', 'H', 0, 0, 0};

void DecryptMessage(benchmark::State& state) {
    const int size = int(state.range(0));
    common::CBlowfishCipher cipher;
    cipher.SetKey(kKey, kVector);
    // Padding adds a full 8-byte block to a multiple of 8, so 16376 plain bytes encrypt to exactly
    // 16384.
    std::vector<uint8_t> plain(size_t(size) - 8);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 131 + 7);
    std::vector<uint8_t> message(size_t(common::CBlowfishCipher::EncryptedSize(int(plain.size()))));
    cipher.Encrypt(plain.data(), int(plain.size()), message.data());
    BF_KEY key;
    BF_set_key(&key, 16, kKey);

    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> ours(message.size()), theirs(message.size());
    double oursSeconds = 0, theirSeconds = 0;
    for (auto _ : state) {
        // Both decryptions overwrite their buffer, so each iteration restores the cipher text,
        // before the clock starts.
        std::memcpy(ours.data(), message.data(), message.size());
        std::memcpy(theirs.data(), message.data(), message.size());
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(cipher.Decrypt(ours.data(), int(ours.size())));
        const auto t1 = Clock::now();
        unsigned char iv[8];
        // BF_cbc_encrypt writes the chaining value back into iv; without a new copy the next
        // iteration would decrypt its first block wrongly.
        std::memcpy(iv, kVector, 8);
        BF_cbc_encrypt(theirs.data(), theirs.data(), long(theirs.size()), &key, iv, BF_DECRYPT);
        benchmark::DoNotOptimize(theirs.data());
        const auto t2 = Clock::now();
        const double mine = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(mine);
        oursSeconds += mine;
        theirSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Only the plain bytes are compared: Decrypt sets the first padding byte to 0, where OpenSSL
    // leaves it at 8.
    if (std::memcmp(ours.data(), theirs.data(), plain.size()) != 0) state.SkipWithError("plain texts differ");
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
    // Below 1 means our code took less time; 0.5 is half of OpenSSL's.
    state.counters["vs_openssl"] = theirSeconds > 0 ? oursSeconds / theirSeconds : 0;
}

}  // namespace

// Sizes must be multiples of 8 above 8, or Decrypt refuses the message. UseManualTime makes the
// reported time the one given to SetIterationTime, leaving out the copies and OpenSSL's run.
BENCHMARK(DecryptMessage)->Arg(16384)->Arg(256)->UseManualTime();

BENCHMARK_MAIN();
