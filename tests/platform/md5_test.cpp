#include "platform/md5.hpp"

#include <gtest/gtest.h>

namespace ok {
namespace {

TEST(Md5Test, Rfc1321Vectors) {
    struct Case {
        std::string_view input, digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5Hex(c.input), c.digest) << c.input;
}

// The digest is over bytes, so text with a NUL or non-ASCII bytes must not be cut or re-encoded.
TEST(Md5Test, HashesEveryByte) {
    EXPECT_EQ(md5Hex(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
    EXPECT_EQ(md5Hex("\xc3\xbc"), "c03410a5204b21cd8229ff754688d743");
}

} // namespace
} // namespace ok
