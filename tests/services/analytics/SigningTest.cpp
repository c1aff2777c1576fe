// Identifiers, the JSON writer and request signing: HMAC-SHA1 against
// RFC 2202, the identifier form deciphered back, the writer's spacing, the
// escaping rules, and both signatures against a reference computation.

#include "AnalyticsTestServer.h"
#include "analytics/DataChangeHelper.h"
#include "analytics/KVQBackendConnection.h"
#include "analytics/KVQBackendResponse.h"
#include "analytics/KVQJSON.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <regex>

namespace
{

using namespace Ondrel::Analytics;
using namespace Ondrel::Analytics::Testing;

// Sixteen characters make the 128 bits an AES-128 key needs. The same key goes into KVQChange and
// decipherEcb, so the two stay comparable.
const std::string kKey16 = "0123456789abcdef";

// The reference deciphering: AES-128-ECB, no padding.
std::string decipherEcb(const std::string& hex, const std::string& key)
{
    // The result is dereferenced unchecked, so the argument has to be valid hex; the one caller
    // checks its text first.
    const std::string bytes = *bytesFromHex(hex);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       nullptr);
    // With padding left on, the final step would look for PKCS#7 bytes in the last block and fail
    // on the zero bytes this form uses. Switched off, the zeros stay in the output, where the test
    // compares them.
    EVP_CIPHER_CTX_set_padding(context, 0);
    // OpenSSL may write up to one block more than it is given, hence the extra 16 bytes. For 64
    // hex digits the input is 32 bytes and the buffer 48.
    std::string out(bytes.size() + 16, '\0');
    int length = 0, last = 0;
    EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + length, &last);
    EVP_CIPHER_CTX_free(context);
    // Cuts the spare room off again, since the zero bytes left in the buffer would look like
    // padding to the caller.
    out.resize(static_cast<size_t>(length + last));
    return out;
}

TEST(AnalyticsCrypto, HmacSha1MatchesRfc2202)
{
    struct Case
    {
        std::string key;
        std::string data;
        const char* digest;
    };
    // The keys run from 4 to 80 bytes. SHA-1 works on 64-byte blocks, and HMAC hashes a longer key
    // first, which the last two cases reach; the last one also has data longer than a block.
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {*bytesFromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
    // The digests above are in lower case and compared as text, so hexText has to be asked for the
    // same case.
    for (const Case& c : cases)
        EXPECT_EQ(hexText(hmacSha1(c.key, c.data), false), c.digest) << c.data;
}

TEST(AnalyticsCrypto, IdentifierFormDeciphersToTheZeroPaddedText)
{
    struct Case
    {
        std::string text;
        size_t digits;
    };
    // The digit count is twice the byte length rounded up to a multiple of 16: 17 bytes become 32
    // and give 64 digits, 36 bytes become 48 and give 96. An empty text has no block at all and
    // gives an empty result, not a failure.
    const Case cases[] = {
        {"", 0},
        {"0123456789ABCDEF", 32},                     // one block, no padding block
        {"00:1A:2B:3C:4D:5E", 64},                    // 17 characters
        {"6F9619FF-8B86-D011-B42D-00CF4FC964FF", 96}, // a UUID
        {"\xc3\xa9t\xc3\xa9", 32},                    // UTF-8 bytes, not characters
    };
    for (const Case& c : cases)
    {
        const std::optional<std::string> enciphered = DataChangeHelper::KVQChange(c.text, kKey16);
        // Stops the test here, because the lines below dereference the result.
        ASSERT_TRUE(enciphered) << c.text;
        EXPECT_EQ(enciphered->size(), c.digits) << c.text;
        EXPECT_EQ(enciphered->find_first_not_of("0123456789abcdef"), std::string::npos);
        std::string padded = c.text;
        // The outer remainder keeps a whole number of blocks as it is: 16 bytes give (16 - 0) % 16
        // = 0 zeros, while 17 give 15. Without it a full text would be expected to carry a block
        // of zeros.
        padded.append((16 - padded.size() % 16) % 16, '\0');
        EXPECT_EQ(decipherEcb(*enciphered, kKey16), padded) << c.text;
    }
    // Nine characters are no AES-128 key. The answer is an empty optional, which differs from the
    // empty text a valid key gives for empty input.
    EXPECT_FALSE(DataChangeHelper::KVQChange("abc", "short key"));
}

TEST(AnalyticsCrypto, GeneralEncryptionRoundTripsAndRefusesBadInput)
{
    // These 27 characters match no AES key length, yet changeData has to accept them, unlike
    // KVQChange, which refuses a key of the wrong length.
    const std::string key = "a key shorter than 32 bytes";
    const std::string iv = "sixteen byte iv!";
    // The lengths sit around the block size: 0 and 1 byte give 16 bytes, 16 give 32 because a full
    // block gains a whole block of padding, and 100 give 112.
    for (const std::string& text : {std::string(), std::string("x"), std::string(16, 'y'), std::string(100, 'z')})
    {
        const std::optional<std::string> changed = DataChangeHelper::changeData(text, key, iv);
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->size(), (text.size() / 16 + 1) * 16); // PKCS#7 always pads
        EXPECT_EQ(DataChangeHelper::revertData(*changed, key, iv), text);
        // Holds whether revertData returns other bytes or nothing at all without the iv, as an
        // empty optional is unequal to a text, even to the empty one.
        EXPECT_NE(DataChangeHelper::revertData(*changed, key, std::nullopt), text);
    }
    const std::optional<std::string> base64 = DataChangeHelper::changeBase64String("hello, world", "secret");
    ASSERT_TRUE(base64);
    EXPECT_EQ(DataChangeHelper::revertBase64String(*base64, "secret"), "hello, world");
    // The space and the exclamation mark lie outside the Base64 alphabet, and the text has to be
    // refused rather than decoded in part.
    EXPECT_FALSE(DataChangeHelper::revertBase64String("not base64!", "secret"));
    EXPECT_FALSE(DataChangeHelper::revertData("fifteen bytes..", key)); // not a whole block
    // The length is passed because the first byte is zero; built from the bare literal, the string
    // would be empty and the check would prove nothing about binary data.
    EXPECT_EQ(base64Decode(base64Encode(std::string("\0\1\2\3\4", 5))), std::string("\0\1\2\3\4", 5));
}

TEST(AnalyticsJson, KeepsTheSpacingAndEscapesTexts)
{
    struct Case
    {
        nlohmann::json value;
        bool dictionary;
        const char* text;
    };
    // The expected texts fix the format to the space: filled containers have two spaces before the
    // closing bracket, and empty ones two between the brackets. A boolean is written as 1, a null
    // inside a container as null, but a null in place of the whole container gives an empty text.
    const Case cases[] = {
        {nullptr, true, ""},
        {nullptr, false, ""},
        {nlohmann::json::array(), false, "[  ]"},
        {nlohmann::json::array({1, 2}), false, "[ 1, 2  ]"},
        {nlohmann::json::object(), true, "{  }"},
        {{{"k", "v"}}, true, "{ \"k\" : \"v\"  }"},
        {{{"a", 1}, {"b", true}}, true, "{ \"a\" : 1, \"b\" : 1  }"},
        {{{"a", nullptr}, {"b", {{"c", nlohmann::json::array({"x"})}}}},
         true,
         "{ \"a\" : null, \"b\" : { \"c\" : [ \"x\"  ]  }  }"},
        {{{"q", "say \"hi\"\\\n"}}, true, "{ \"q\" : \"say \\\"hi\\\"\\\\\\n\"  }"},
        {{{"f", 1.5}, {"n", -3}}, true, "{ \"f\" : 1.5, \"n\" : -3  }"},
    };
    for (const Case& c : cases)
    {
        // The flag picks the writer, so that null can be put through both.
        const std::string text =
            c.dictionary ? KVQJSON::JSONStringFromDictionary(c.value) : KVQJSON::JSONStringFromArray(c.value);
        EXPECT_EQ(text, c.text) << c.value.dump();
        // The empty text for null is not JSON and would fail the parse, so it is left out. The
        // parser is told not to throw and reports bad input as a discarded value.
        if (!text.empty())
        {
            EXPECT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << text;
        }
    }
}

TEST(AnalyticsEscaping, KeepsOnlyTheirOwnMarks)
{
    // This form leaves marks such as ! * ( ) @ $ and the comma alone but escapes : / = ? & + and
    // %. Text beyond ASCII is escaped byte by byte, so the two-byte \xc3\xa9 becomes %C3%A9.
    EXPECT_EQ(KVQBackendConnection::urlEscape("aZ09-_.!~*'();@$,:/=?&+ %\xc3\xa9"),
              "aZ09-_.!~*'();@$,%3A%2F%3D%3F%26%2B%20%25%C3%A9");
    // The stricter form: besides letters and digits, just - _ . and ~ stay. The two differ on
    // marks like ! and @, so swapping them would change a signature whose values contain these.
    EXPECT_EQ(KVQBackendConnection::parameterEscape("aZ09-_.~!*'();@$,:/=?&+ "),
              "aZ09-_.~%21%2A%27%28%29%3B%40%24%2C%3A%2F%3D%3F%26%2B%20");
}

// Builds connections from fixed credentials and a clock the test sets, so that signatures and
// timestamps can be predicted. The tests look at the requests a connection prepares and never pump
// the queue.
class BackendSigning : public ::testing::Test
{
protected:
    std::shared_ptr<KVQBackendConnection> connection(const std::string& url)
    {
        BackendConnectionOptions options;
        options.url = url;
        options.appKey = "app key";
        options.appSecret = "s3cr3t";
        options.analyticsUser = "user-id";
        options.analyticsPassword = "PASSWORD";
        options.identity.macInfo = "m-token";
        options.identity.vendorID = "vendor";
        options.identity.bundleId = "org.example.ondrel";
        // Reads mNow through the fixture at each call, so a test can move the time of a connection
        // it has already made. The fixture has to outlive the connection.
        options.clock = [this] { return mNow; };
        return KVQBackendConnection::create(mTransport, options);
    }

    // Gives the reference computation its input: values as the text the connection itself makes of
    // them, with binary ones dropped because signatures leave them out.
    static Fields textFields(const Parameters& parameters)
    {
        Fields fields;
        for (const auto& [key, value] : parameters.items())
            if (!value.is_binary())
                fields[key] = KVQBackendConnection::valueText(value);
        return fields;
    }

    // Declared before mTransport, which is given its address; members are destroyed in reverse, so
    // the queue outlives its user.
    Kestovar::Host::MainThreadQueue mQueue;
    // The 2 returned by the last setting is what the analytics calls below are expected to carry
    // as "onlineflag".
    KVQConnectionQueueManager mTransport{TransportSettings{&mQueue, "", 60, [] { return 2; }}};
    // The fraction is deliberate input: the timestamp field is expected as "1360829103", without
    // it.
    double mNow = 1360829103.4;
};

TEST_F(BackendSigning, ParameterStringSortsEscapesAndLeavesOutBinaryValues)
{
    Parameters parameters = {{"b", "two words"}, {"a", 5}, {"B", "x+y"}, {"photo", nlohmann::json::binary({1, 2})}};
    // The order goes by byte value, so "B" comes before "a". A space first turns into "+" and is
    // then escaped, which makes "two words" into two%2Bwords; a real plus ends up as %2B too.
    EXPECT_EQ(KVQBackendConnection::parameterString(parameters), "B=x%2By&a=5&b=two%2Bwords");
    // What the signature leaves out still has to be sent: the binary value gets its own part with
    // a file name, and its bytes go in raw.
    const std::string body = KVQBackendResponse::multipartBody(parameters);
    EXPECT_NE(body.find("name=\"photo\"; filename=\"uplodedPhoto\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                        "\x01\x02\r\n"),
              std::string::npos);
}

TEST_F(BackendSigning, SignaturesMatchTheReferenceComputation)
{
    auto first = connection("https://api.example.org/kelvo/bi/v1");
    auto second = connection("https://other.example.org/misc/analytics/get_log_level");
    // Chosen to need conversion as well as sorting: a space, an ampersand and a number, which is
    // signed as the text "7".
    const Parameters parameters = {{"method", "get_log_level"}, {"text", "a b&c"}, {"n", 7}};
    const Fields fields = textFields(parameters);

    EXPECT_EQ(first->signatureFromArguments(parameters, "POST"),
              referenceGeneralSignature("s3cr3t", first->URL(), fields));
    // The arguments and the method are the same, so the difference can come from the URL alone.
    EXPECT_NE(first->signatureFromArguments(parameters, "POST"), second->signatureFromArguments(parameters, "POST"));
    // The analytics signature ignores the URL and the method.
    EXPECT_EQ(first->analyticsSignatureFromArguments(parameters, "POST"),
              referenceAnalyticsSignature("s3cr3t", fields));
    EXPECT_EQ(first->analyticsSignatureFromArguments(parameters, "POST"),
              second->analyticsSignatureFromArguments(parameters, "GET"));
    // Base64 of 20 bytes is 28 characters; escaped, "=" becomes "%3D".
    EXPECT_EQ(first->analyticsSignatureFromArguments(parameters, "POST").substr(27), "%3D");
}

TEST_F(BackendSigning, GeneralCallCarriesTheStandardFields)
{
    auto backend = connection("https://api.example.org/misc/analytics/get_log_level");
    auto response = backend->callRemoteMethod("get_log_level", nullptr);
    const Fields fields = textFields(response->params());
    EXPECT_EQ(fields.at("method"), "get_log_level");
    EXPECT_EQ(fields.at("format"), "plist");
    EXPECT_EQ(fields.at("api_key"), "app key");
    EXPECT_EQ(fields.at("m_token"), "m-token");
    EXPECT_EQ(fields.at("ios_vendor_id"), "vendor");
    EXPECT_EQ(fields.at("timestamp"), "1360829103");
    // A field without a value is left out rather than sent empty: this fixture sets no advertising
    // identifier, and no client identifier yet.
    EXPECT_EQ(fields.count("ios_advertising_id"), 0u);
    EXPECT_EQ(fields.count("client_id"), 0u);
    // The fields passed here already include "api_sig" itself, so the two can agree only because
    // the signature does not cover its own entry.
    EXPECT_EQ(fields.at("api_sig"), referenceGeneralSignature("s3cr3t", backend->URL(), fields));
    // The connection does have analytics credentials, but a general call must not carry them,
    // neither in the header nor for answering a challenge.
    EXPECT_TRUE(response->request().headers.count("Authorization") == 0);
    EXPECT_TRUE(response->authUsername().empty());

    // Set after the first call was built, the identifier shows up in the calls made from then on.
    backend->setClientIdentifier("client-1");
    EXPECT_EQ(textFields(backend->callRemoteMethod("x", nullptr)->params()).at("client_id"), "client-1");
}

TEST_F(BackendSigning, AnalyticsEventsCarryTrackingFieldsTagsAndCredentials)
{
    auto backend = connection("https://api.example.org/kelvo/bi/v1");
    struct Case
    {
        const char* event;
        Fields expected;
    };
    // An empty expectation stands for an event that gets no tag; the loop then checks that the
    // field is absent.
    const Case cases[] = {
        {"game_action", {{"tag", "game_action"}}},
        {"payment_action", {{"tag", "money"}, {"source", "CCBILL"}, {"subtype", "CCBILL"}}},
        {"app_foreground", {{"tag", "clicked_link"}, {"is_new_user", "0"}}},
        {"level_won", {}},
    };
    for (const Case& c : cases)
    {
        auto response = backend->callAnalyticsRemoteMethod(c.event, std::string("{  }"));
        const Fields fields = textFields(response->params());
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(fields.at(key), value) << c.event << " " << key;
        if (c.expected.empty())
        {
            EXPECT_EQ(fields.count("tag"), 0u);
        }
        EXPECT_EQ(fields.at("method"), c.event);
        EXPECT_EQ(fields.at("data"), "{  }");
        EXPECT_EQ(fields.at("session_hash"), backend->sessionID());
        EXPECT_EQ(fields.at("onlineflag"), "2");
        EXPECT_EQ(fields.at("bundle_id"), "org.example.ondrel");
        EXPECT_EQ(fields.at("api_sig"), referenceAnalyticsSignature("s3cr3t", fields));
        EXPECT_EQ(response->request().headers.at("Authorization"), "FD user-id:PASSWORD");
        EXPECT_EQ(response->authUsername(), "user-id");
    }
    // The caller's fields replace the tags; no context gives no "data".
    auto replaced = backend->callAnalyticsRemoteMethod("app_foreground", std::nullopt,
                                                       Parameters{{"tag", "mine"}, {"is_new_user", 1}});
    // The merge keeps the caller's types too: "is_new_user" is the number 1 here, where the
    // default is the text "0".
    EXPECT_EQ(replaced->params()["tag"], "mine");
    EXPECT_EQ(replaced->params()["is_new_user"], 1);
    EXPECT_FALSE(replaced->params().contains("data"));
}

TEST_F(BackendSigning, ReplaySendsTheStoredParametersUnchanged)
{
    auto backend = connection("https://api.example.org/kelvo/bi/v1");
    // Takes a copy, because the response is a temporary and may be gone after this statement.
    const Parameters stored = backend->callAnalyticsRemoteMethod("level_won", std::string("{  }"))->params();
    // An hour later a fresh call would get another timestamp and signature, so equal parameters
    // prove that the replay is neither stamped nor signed again.
    mNow += 3600;
    auto replay = backend->callAnalyticsRemoteMethodWithPOSTData(stored);
    EXPECT_EQ(replay->params(), stored);
    // The header is not among the stored parameters, so the connection has to add it anew from its
    // own credentials.
    EXPECT_EQ(replay->request().headers.at("Authorization"), "FD user-id:PASSWORD");
}

TEST_F(BackendSigning, LocalTimeText)
{
    // The time is 2013-02-14 08:05:03 in UTC, but just the shape is checked, so the result does
    // not depend on the zone the machine is set to.
    const std::string text = KVQBackendConnection::UTCTimeString(1360829103);
    // "YYYY-MM-DD hh:mm:ss <offset, five characters or more> (<zone>)"
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} -?\d{5,} \(.*\))"))) << text;
}

TEST(BackendResponseBody, OneTextPartThenTheClosingLine)
{
    const std::string boundary = KVQBackendResponse::kBoundary;
    EXPECT_EQ(KVQBackendResponse::multipartBody(Parameters{{"a", "1"}}),
              "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + boundary + "--\r\n");
    // Without parameters the closing line still has to be there, or the body would not be a
    // finished multipart message.
    EXPECT_EQ(KVQBackendResponse::multipartBody(Parameters::object()), "--" + boundary + "--\r\n");
}

} // namespace
