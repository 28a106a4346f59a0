/*
 * Checks how JSON text is parsed and then read through JsonNode. Parsing yields either a document
 * or an error text, and member and at step from node to node, giving a node that does not exist
 * when there is nothing to find. The final readings, integer, text and count, return optionals, so
 * a whole chain can be written without checks and tested once at its end.
 */
#include "platform/json.hpp"

#include <gtest/gtest.h>

namespace ok {
namespace {

// For bodies expected to parse. A failure is recorded with its error text, and an empty node is
// returned so the test goes on with empty readings instead of reading an absent document.
JsonNode parsed(std::string_view body) {
    JsonParseResult result = parseJson(body);
    EXPECT_TRUE(result) << result.error;
    return result.document.value_or(JsonNode());
}

// The opponent search reads an entry by position whether it is an array or an object; an object's
// members must come in document order, not sorted by name.
TEST(JsonTest, PositionalAccessGivesObjectMembersInDocumentOrder) {
    // Sorted by name, the second entry would read a_name, m, z_id and give Ayşe first; document
    // order gives 42 first.
    JsonNode users =
        parsed(R"({"status":1,"users":[["17","Kaan","310"],{"z_id":"42","a_name":"Ayşe","m":"120"}]})")
            .member("users");
    ASSERT_EQ(users.count(), 2u);
    const std::string expected[2][3] = {{"17", "Kaan", "310"}, {"42", "Ayşe", "120"}};
    for (std::size_t entry = 0; entry < 2; ++entry)
        for (std::size_t field = 0; field < 3; ++field)
            EXPECT_EQ(users.at(entry).at(field).text(), expected[entry][field]) << entry << "," << field;
    EXPECT_FALSE(users.at(1).at(3).exists());
    EXPECT_FALSE(users.at(2).exists());
}

TEST(JsonTest, StrictIntegerTakesOnlyJsonIntegers) {
    struct Case {
        const char* body;
        std::optional<int> expected;
    };
    // No conversion is made: a quoted 1 is refused, and so are 1.0 and 1e2 although their values
    // are whole. 2147483648 is one more than a 32-bit int can hold and comes back empty rather
    // than wrapped.
    const Case cases[] = {
        {R"({"status":1})", 1},
        {R"({"status":-3})", -3},
        {R"({"status":0})", 0},
        {R"({"status":"1"})", std::nullopt},
        {R"({"status":1.0})", std::nullopt},
        {R"({"status":1e2})", std::nullopt},
        {R"({"status":true})", std::nullopt},
        {R"({"status":null})", std::nullopt},
        {R"({"status":[1]})", std::nullopt},
        {R"({"status":2147483648})", std::nullopt},
        {R"({"code":1})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.body).member("status").integer(), c.expected) << c.body;
}

TEST(JsonTest, TextGivesStringsAsTheyAreAndIntegersAsDigits) {
    struct Case {
        const char* body;
        std::optional<std::string> expected;
    };
    // An empty string is still a value; only the absent member gives no text. 18446744073709551615
    // is the largest unsigned 64-bit number, so its digits must not pass through a signed or
    // floating type. A nested object is written back compactly with b still ahead of a.
    const Case cases[] = {
        {R"({"v":"120"})", "120"},    {R"({"v":"Sayfa \"yüklendi\""})", "Sayfa \"yüklendi\""},
        {R"({"v":""})", ""},          {R"({"v":120})", "120"},
        {R"({"v":-7})", "-7"},        {R"({"v":18446744073709551615})", "18446744073709551615"},
        {R"({"v":true})", "true"},    {R"({"v":{"b":1,"a":[2]}})", R"({"b":1,"a":[2]})"},
        {R"({"w":1})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.body).member("v").text(), c.expected) << c.body;
}

TEST(JsonTest, CountIsForArraysOnly) {
    // Zero means an empty array, while no value means the node is not an array; callers can tell
    // the two apart.
    EXPECT_EQ(parsed("[]").count(), 0u);
    // The inner array counts as one element.
    EXPECT_EQ(parsed("[1,[2,3],4]").count(), 3u);
    EXPECT_EQ(parsed(R"({"a":1})").count(), std::nullopt);
    EXPECT_EQ(parsed(R"("abc")").count(), std::nullopt);
    EXPECT_EQ(JsonNode().count(), std::nullopt);
}

// A reply of the wrong shape must never crash a handler: every reading just comes back empty.
TEST(JsonTest, ReadingsThroughMissingOrWrongKindsAreEmpty) {
    EXPECT_FALSE(parsed("{}").member("status").integer());
    EXPECT_FALSE(parsed("[1,2]").member("status").exists()) << "a reply that is not an object";
    EXPECT_FALSE(parsed(R"("text")").at(0).exists());
    // The first step already fails on a number, and each later step starts from a node that does
    // not exist.
    EXPECT_FALSE(parsed("5").member("a").at(3).member("b").text());
    EXPECT_FALSE(parsed(R"({"users":null})").member("users").at(0).at(0).text());
    EXPECT_FALSE(JsonNode().member("a").at(0).integer());
}

TEST(JsonTest, MalformedBodiesGiveAnErrorValue) {
    // Parsing is strict: text after a complete value, a trailing comma, single quotes and bytes
    // that are not valid UTF-8 each fail the whole body.
    for (std::string_view body : {"", "Sayfa yüklendi", "{", R"({"status":1} trailing)", "<html></html>",
                                  "{\"a\":\"\xff\xfe\"}", "[1,]", "{'a':1}"}) {
        JsonParseResult result = parseJson(body);
        EXPECT_FALSE(result) << body;
        EXPECT_FALSE(result.error.empty()) << body;
    }
}

TEST(JsonTest, NodeKeepsItsDocumentAlive) {
    // The parse result is a temporary that is gone once this statement ends, so the node must
    // itself keep the data that the next line reads.
    JsonNode name = parseJson(R"({"users":[["1","Deniz","5"]]})").document->member("users").at(0).at(1);
    EXPECT_EQ(name.text(), "Deniz");
}

} // namespace
} // namespace ok
