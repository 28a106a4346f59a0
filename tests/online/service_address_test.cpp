// Values reach request addresses only checked or percent-encoded; the token is the game's derivation.
#include <gtest/gtest.h>

#include "online/service_address.hpp"
#include "platform/md5.hpp"

namespace ok::testing {
namespace {

using Kind = AddressPart::Kind;

// Sends each case through gameAddress as the sole parameter. A null url marks a refusal, and
// badParameter must then name the parameter at fault.
TEST(ServiceAddress, ValuesAreCheckedOrEncoded) {
    struct Case {
        AddressPart part;
        const char* url; // nullptr: refused
    };
    const Case cases[] = {
        {{"user_id", "42", Kind::Digits}, "B/games/Orvand_Kettle/import/e&user_id=42"},
        {{"user_id", "42&hash=x", Kind::Digits}, nullptr},
        {{"user_id", "", Kind::Digits}, nullptr},
        {{"phone_id", "12345", Kind::Device}, nullptr},
        {{"phone_id", "7_123456", Kind::AccountKey}, "B/games/Orvand_Kettle/import/e&phone_id=7_123456"},
        {{"phone_id", "_123456", Kind::AccountKey}, nullptr},
        {{"hash", std::string(32, 'A'), Kind::Token}, nullptr},
        {{"user_ids", "5,12", Kind::DigitPair}, "B/games/Orvand_Kettle/import/e&user_ids=5,12"},
        {{"user_ids", "5,", Kind::DigitPair}, nullptr},
        {{"username", "Kettle & Co", Kind::Encoded},
         "B/games/Orvand_Kettle/import/e&username=Kettle%20%26%20Co"},
    };
    for (const Case& c : cases) {
        GameAddress a = gameAddress("B", "e", {c.part});
        if (c.url) {
            EXPECT_EQ(a.url.value_or("<refused>"), c.url);
        } else {
            // The streamed url value is evaluated just when the expectation fails, that is when
            // url holds something, so an empty optional is not dereferenced here.
            EXPECT_FALSE(a.url) << *a.url;
            EXPECT_EQ(a.badParameter, c.part.name);
        }
    }
}

TEST(ServiceAddress, TokenIsTheTailOfTheKeysDigestThenTheHeadOfTheReversedKeys) {
    const std::string token = requestToken("17_123456");
    // An MD5 digest has 32 hex digits, so substr(16) is its last 16. Joined with the first 16 of
    // the digest of the key written backwards (17_123456 becomes 654321_71), the token is 32
    // digits long again.
    EXPECT_EQ(token, md5Hex("17_123456").substr(16) + md5Hex("654321_71").substr(0, 16));
    EXPECT_TRUE(isToken(token));
    EXPECT_TRUE(isCountryCode("TUR"));
    EXPECT_FALSE(isCountryCode("tur"));
    EXPECT_FALSE(isCountryCode("TU"));
}

} // namespace
} // namespace ok::testing
