/*
 * Exercises the police mode, where any request, even one that is not XML, is answered with the
 * current guest from a FakePolice. Tests check the exact PoliceResponse text. It copies most guest
 * fields as they are, but writes IdCardTypeID as 11 and SalutationID as GenderID plus one. Tests
 * also check the log, which records the request and then either the reply or a single reason for
 * giving none. The fake is changed only inside OnQueue before each send.
 */
#include "modes/PoliceMessageHandler.h"

#include "FakeProviders.h"
#include "support/ServiceFixture.h"

namespace {

using Lines = std::vector<std::string>;

class PoliceMessageHandlerTest : public ServiceFixture {
protected:
    void StartWith(bool provider = true) {
        StartMode(smPolice, "", [&](TServiceApplication& app) {
            if (provider) {
                auto fake = std::make_unique<FakePolice>();
                police = fake.get();
                app.InstallPoliceProvider(std::move(fake));
            }
        });
    }

    // The expected guest element in reply order. Gender and salutation vary per test, IdCardTypeID
    // is fixed at 11, and the address comes back escaped.
    std::string Guest(const std::string& gender, const std::string& salutation) {
        return "<Guest><RoomNo>0101</RoomNo><EnterTime>2008-12-01 "
               "14:00</EnterTime><IdCardTypeID>11</IdCardTypeID>"
               "<IdCardNo>110101199001011234</IdCardNo><Name>张三</Name><Nationality>汉</"
               "Nationality><GenderID>" +
               gender + "</GenderID><SalutationID>" + salutation +
               "</SalutationID><CountryCode>CHN</CountryCode><ProvinceCode>11</ProvinceCode>"
               "<Address>北京&lt;东城&gt;&amp;</Address><Birthday>1990-01-01</Birthday></Guest>";
    }

    FakePolice* police = nullptr;
};

TEST_F(PoliceMessageHandlerTest, AnyRequestGetsTheCurrentGuest) {
    StartWith();
    const std::string reply = "<PoliceResponse>" + Guest("1", "2") + "</PoliceResponse>";
    EXPECT_EQ(Send(""), reply);  // the NUL byte alone
    EXPECT_EQ(Send("not xml at all"), reply);
    EXPECT_EQ(Log(), (Lines{"初始化成功: COM1", "收到消息: \r\n", "返回结果: \r\n" + reply,
                            "收到消息: \r\nnot xml at all", "返回结果: \r\n" + reply}));
    // Chinese goes out as UTF-8 and into the log as GBK.
    const std::string log = folder.ReadFile(LogName());
    EXPECT_NE(log.find("<Name>\xD5\xC5\xC8\xFD</Name>"), std::string::npos);
}

// A missing guest gives an empty response element rather than no reply.
TEST_F(PoliceMessageHandlerTest, NoCurrentGuestIsAnEmptyResponse) {
    StartWith();
    OnQueue([&] { police->hasGuest = false; });
    EXPECT_EQ(Send("<q/>"), "<PoliceResponse></PoliceResponse>");
    EXPECT_EQ(Log().back(), "返回结果: \r\n<PoliceResponse></PoliceResponse>");
}

// GenderID is read as a signed integer that may have leading blanks and a plus sign, and the
// salutation is that value plus one; for example, -1 gives 0. Trailing blanks, hex, letters and
// empty text are not integers. Such a value gets no reply and no result line in the log.
TEST_F(PoliceMessageHandlerTest, SalutationIsGenderPlusOne) {
    StartWith();
    const std::pair<const char*, const char*> cases[] = {
        {"1", "2"}, {"0", "1"}, {"-1", "0"}, {" 2", "3"}, {"+4", "5"}};
    for (const auto& [gender, salutation] : cases) {
        OnQueue([&, gender = gender] { police->guest.GenderID = gender; });
        EXPECT_EQ(Send("q"), "<PoliceResponse>" + Guest(gender, salutation) + "</PoliceResponse>")
            << gender;
    }
    for (const char* gender : {"", "a", "2 ", "0x1"}) {
        OnQueue([&] { police->guest.GenderID = gender; });
        EXPECT_EQ(Send("q"), "(none)") << gender;
        EXPECT_EQ(Log().rbegin()[1], "收到消息: \r\nq");  // no result line either
        EXPECT_EQ(Log().back(),
                  "客人数据的 GenderID '" + std::string(gender) + "' 不是整数, 不作应答");
    }
}

// Whatever the source gives for IdCardTypeID and SalutationID, the reply writes 11 and GenderID
// plus one.
TEST_F(PoliceMessageHandlerTest, IdCardTypeIsAlwaysEleven) {
    StartWith();
    OnQueue([&] {
        police->guest.IdCardTypeID = "3";
        police->guest.SalutationID = "9";
    });
    EXPECT_EQ(Send("q"), "<PoliceResponse>" + Guest("1", "2") + "</PoliceResponse>");
}

// A query that gets no reply leaves one line that says why: a guest record the reply cannot be
// made of (GenderID no whole number), or a source that fails.
TEST_F(PoliceMessageHandlerTest, NoReplyLogsWhyInOneLine) {
    StartWith();
    const std::pair<std::string, std::string> cases[] = {
        {"", "客人数据的 GenderID '' 不是整数, 不作应答"},
        {"male", "客人数据的 GenderID 'male' 不是整数, 不作应答"},
        {"1\r\n", "客人数据的 GenderID '1?\?' 不是整数, 不作应答"},
        {std::string(70, '9'),
         "客人数据的 GenderID '" + std::string(64, '9') + "...' 不是整数, 不作应答"},
    };
    // Only the log lines added by this send are compared, so earlier cases cannot affect the
    // check. A long value is cut to 64 characters followed by ..., as the 70 nines show.
    for (const auto& [gender, line] : cases) {
        OnQueue([&, gender = gender] { police->guest.GenderID = gender; });
        const size_t before = Log().size();
        EXPECT_EQ(Send("<q/>"), "(none)") << gender;
        const Lines log = Log();
        EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
                  (Lines{"收到消息: \r\n<q/>", line}));
    }
}

// A guest-data source that fails with an error of its own.
class ThrowingPolice final : public TBasePolice {
public:
    void ShowOptions() override {}
    const TGuestInfo* GetCurrentGuest() override { throw std::runtime_error("source offline"); }
};

// An exception from the source is logged with its message, and no reply goes out.
TEST_F(PoliceMessageHandlerTest, SourceErrorLogsWhyInOneLine) {
    StartMode(smPolice, "", [](TServiceApplication& app) {
        app.InstallPoliceProvider(std::make_unique<ThrowingPolice>());
    });
    EXPECT_EQ(Send("<q/>"), "(none)");
    EXPECT_EQ(Log().back(), "处理请求出错 (source offline), 不作应答");
}

// With no source installed, the reason is logged right after the request.
TEST_F(PoliceMessageHandlerTest, WithoutAProviderNothingIsAnswered) {
    StartWith(false);
    EXPECT_EQ(Send("q"), "(none)");
    EXPECT_EQ(Log(),
              (Lines{"初始化成功: COM1", "收到消息: \r\nq", "未安装客人数据来源, 不作应答"}));
}

}  // namespace
