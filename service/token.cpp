/*
 * Digests, tokens and random values leave here as lowercase hex built by to_hex. Hashing goes
 * through digest_hex with an algorithm fetched on first use and kept for the rest of the process.
 * A failing OpenSSL call throws std::runtime_error, so the caller gets no partial or predictable
 * string.
 */
#include "service/token.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace ok::service {
namespace {

std::string to_hex(const unsigned char* bytes, std::size_t n) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first: byte 0x3f becomes "3f".
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0xf];
    }
    return out;
}

std::string digest_hex(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out, &size, md, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return to_hex(out, size);
}

// Fetched once: looking a digest up by its legacy handle on every call costs more than hashing a
// short key.
const EVP_MD* fetched(const char* name) {
    const EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md) throw std::runtime_error(std::string("no digest ") + name);
    return md;
}

} // namespace

std::string md5_hex(std::string_view data) {
    // If the fetch throws, the static stays uninitialised and the next call tries again.
    static const EVP_MD* md5 = fetched("MD5");
    return digest_hex(md5, data);
}

std::string sha256_hex(std::string_view data) {
    static const EVP_MD* sha256 = fetched("SHA256");
    return digest_hex(sha256, data);
}

std::string request_token(std::string_view account_key) {
    std::string reversed(account_key.rbegin(), account_key.rend());
    // An MD5 is 32 hex digits, so each half is 16 and the token is 32 long.
    return md5_hex(account_key).substr(16) + md5_hex(reversed).substr(0, 16);
}

bool same_secret(std::string_view expected, std::string_view given) {
    // CRYPTO_memcmp reads the same number of bytes from both, so unequal lengths must be rejected
    // first.
    if (expected.size() != given.size()) return false;
    return CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) throw std::runtime_error("no randomness");
    return to_hex(buffer.data(), bytes);
}

} // namespace ok::service
