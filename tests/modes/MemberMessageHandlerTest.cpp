/*
 * Drives the member-card mode end to end through ServiceFixture. Each test starts the service with
 * a FakeMember, or with no provider, and sends ReadMemberCard or WriteMemberCard XML requests. It
 * then checks the exact DoorResponse text, the calls the device received, the log lines and the
 * traffic record. The helpers build requests and expected replies as plain strings, so one
 * comparison covers element order and escaping. Device state is read and changed only inside
 * OnQueue callbacks.
 */
#include "modes/MemberMessageHandler.h"

#include "FakeProviders.h"
#include "support/ServiceFixture.h"

#include <pugixml.hpp>

namespace {

using Lines = std::vector<std::string>;

// Elements appear in the order the handler writes them, with an empty RequestID. The optional
// fields default to empty, which is what a failed read or any write answers; for example,
// MemberReply("500", "读卡失败", "") is a failed read.
std::string MemberReply(const std::string& code, const std::string& message,
                        const std::string& cardNo, const std::string& expire = "",
                        const std::string& guest = "", const std::string& score = "",
                        const std::string& password = "") {
    return "<DoorResponse><RequestID></RequestID><ResultCode>" + code +
           "</ResultCode><ResultMessage>" + message + "</ResultMessage><CardNo>" + cardNo +
           "</CardNo><ExpireDate>" + expire + "</ExpireDate><GuestName>" + guest +
           "</GuestName><Score>" + score + "</Score><Password>" + password +
           "</Password></DoorResponse>";
}

// Turns < and > into entities, so text placed inside a request element reaches the handler as
// literal characters rather than markup.
std::string EscapedForRequest(const std::string& text) {
    return std::regex_replace(std::regex_replace(text, std::regex("<"), "&lt;"), std::regex(">"),
                              "&gt;");
}

// The empty Id element counts as the first child, so ReadRequest("") has one child while a read
// needs two.
std::string ReadRequest(const std::string& children, const std::string& type = "ReadMemberCard") {
    return "<Member type=\"" + type + "\"><Id/>" + children + "</Member>";
}

// A write needs five children: Id plus four write fields. An optional sixth child is the channel.
std::string WriteRequest(const std::string& children) {
    return "<Member type=\"WriteMemberCard\"><Id/>" + children + "</Member>";
}

class MemberMessageHandlerTest : public ServiceFixture {
protected:
    // The fake is installed in the start callback, before the server starts, and only a raw
    // pointer is kept because the application owns it. Without a provider, member stays null.
    void StartWith(bool provider = true) {
        StartMode(smMember, "", [&](TServiceApplication& app) {
            if (provider) {
                auto fake = std::make_unique<FakeMember>();
                member = fake.get();
                app.InstallMemberProvider(std::move(fake));
            }
        });
    }
    // The call list is copied inside OnQueue, the same way tests change the fake's state.
    std::vector<std::string> Calls() {
        return OnQueue([&] { return member->calls; });
    }

    FakeMember* member = nullptr;
};

// The card number comes back filtered to letters and digits. The password comes last, escaped as
// p&amp;w. With no channel element, the channel passed is -1.
TEST_F(MemberMessageHandlerTest, ReadAnswersWithTheFilteredCardNumberAndPasswordLast) {
    StartWith();
    const std::string request = ReadRequest("<Flag>1</Flag>");
    EXPECT_EQ(Send(request),
              MemberReply("200", "读卡成功", "1234AB", "2027-12-31", "张三", "120", "p&amp;w"));
    EXPECT_EQ(Calls(), Lines{"ReadCard(1,-1)"});
    EXPECT_EQ(Log(),
              (Lines{"初始化成功: COM1", "收到消息: \r\n" + request, "读卡成功，卡号为：1234AB"}));
}

// The traffic record keeps the real reply except for the password, which is masked as ***.
TEST_F(MemberMessageHandlerTest, TrafficShowsTheOutcomeButNoCardPassword) {
    StartWith();
    Send(ReadRequest("<Flag>1</Flag>"));
    const auto events = service->Host().Traffic.Recent();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].requestType, "ReadMemberCard");
    EXPECT_EQ(events[0].result, "200");
    EXPECT_EQ(events[0].cardNo, "1234AB");
    EXPECT_EQ(events[0].reply,
              MemberReply("200", "读卡成功", "1234AB", "2027-12-31", "张三", "120", "***"));
}

// Every non-ASCII character is dropped, so an all-Chinese number becomes empty while the read
// still answers 200.
TEST_F(MemberMessageHandlerTest, CardNumberOfChineseOnlyIsEmpty) {
    StartWith();
    OnQueue([&] { member->card.cardNo = "会员卡号"; });
    EXPECT_EQ(Send(ReadRequest("<Flag>0</Flag>")),
              MemberReply("200", "读卡成功", "", "2027-12-31", "张三", "120", "p&amp;w"));
}

// Children are taken by position, not by name: the second is the read flag and the third the
// channel. Only the value 1 reads as true; 2 gives 0, and " +1" with a blank and a sign gives 1. A
// channel that is empty or not a number falls back to -1. A flag that is empty, not a whole number
// or missing gets no reply, and the device is never called.
TEST_F(MemberMessageHandlerTest, ReadFlagAndChannelReadings) {
    StartWith();
    const std::pair<std::string, std::string> cases[] = {
        {"<F>1</F>", "ReadCard(1,-1)"},          {"<F>0</F>", "ReadCard(0,-1)"},
        {"<F>2</F>", "ReadCard(0,-1)"},          {"<F> +1</F>", "ReadCard(1,-1)"},
        {"<F>1</F><C>11</C>", "ReadCard(1,11)"}, {"<F>1</F><C>ab</C>", "ReadCard(1,-1)"},
        {"<F>1</F><C></C>", "ReadCard(1,-1)"},
    };
    for (const auto& [children, call] : cases) {
        OnQueue([&] { member->calls.clear(); });
        EXPECT_NE(Send(ReadRequest(children)), "(none)") << children;
        EXPECT_EQ(Calls(), Lines{call}) << children;
    }
    for (const char* children : {"<F></F>", "<F>ab</F>", "<F>1x</F>", ""}) {
        OnQueue([&] { member->calls.clear(); });
        EXPECT_EQ(Send(ReadRequest(children)), "(none)") << children;
        EXPECT_TRUE(Calls().empty());
    }
}

// A fifth child after the four write fields becomes the channel when it is a number and -1
// otherwise. A request with only four children is refused.
TEST_F(MemberMessageHandlerTest, WriteChannelAndChildren) {
    StartWith();
    const std::pair<std::string, std::string> cases[] = {
        {"<N>A-1</N><B>x</B><C>y</C><D>z</D>", "WriteCard(A-1,x,y,z,-1)"},
        {"<N>A-1</N><B>22</B><C>y</C><D>z</D><Ch>11</Ch>", "WriteCard(A-1,22,y,z,11)"},
        {"<N>A-1</N><B>x</B><C>y</C><D>z</D><Ch>ab</Ch>", "WriteCard(A-1,x,y,z,-1)"},
    };
    for (const auto& [children, call] : cases) {
        OnQueue([&] { member->calls.clear(); });
        EXPECT_EQ(Send(WriteRequest(children)), MemberReply("200", "写卡成功", "A-1")) << children;
        EXPECT_EQ(Calls(), Lines{call});
    }
    OnQueue([&] { member->calls.clear(); });
    EXPECT_EQ(Send(WriteRequest("<N>A-1</N><B>x</B><C>y</C>")), "(none)");
    EXPECT_TRUE(Calls().empty());
    // The second-to-last log line is the received request, so the reason for refusing is the last
    // entry.
    EXPECT_EQ(Log().rbegin()[1], "收到消息: \r\n" + WriteRequest("<N>A-1</N><B>x</B><C>y</C>"));
    EXPECT_EQ(Log().back(), "WriteMemberCard 请求只有 4 个子节点, 需要 5 个, 不作应答");
}

// Blanks and tabs around the type attribute are trimmed, but letter case must match exactly.
TEST_F(MemberMessageHandlerTest, TypeIsTrimmedButCaseSensitive) {
    StartWith();
    EXPECT_NE(Send(ReadRequest("<F>1</F>", "  ReadMemberCard\t")), "(none)");
    EXPECT_EQ(Send(ReadRequest("<F>1</F>", "readmembercard")), "(none)");
    EXPECT_EQ(Log().rbegin()[1], "收到消息: \r\n" + ReadRequest("<F>1</F>", "readmembercard"));
    EXPECT_EQ(Log().back(), "未知的请求类型 'readmembercard', 不作应答");
}

// A failed write echoes the number it was asked to write. A failed read answers with an empty
// number even though the fake filled its outputs.
TEST_F(MemberMessageHandlerTest, FailuresEchoTheWrittenNumberAndDropWhatWasRead) {
    StartWith();
    OnQueue([&] {
        member->writeResult = false;
        member->readResult = false;
    });
    EXPECT_EQ(Send(WriteRequest("<N>7 7</N><B/><C/><D/>")), MemberReply("500", "写卡失败", "7 7"));
    EXPECT_EQ(Log().back(), "写卡失败,卡号为:7 7");
    EXPECT_EQ(Send(ReadRequest("<F>1</F>")), MemberReply("500", "读卡失败", ""));
    EXPECT_EQ(Log().back(), "读卡失败");
}

// The forged text is escaped in the request, so the handler sees it as card-number text. The reply
// escapes it again, so parsing the reply yields ResultCode 500 and the forged string back as the
// CardNo value.
TEST_F(MemberMessageHandlerTest, RequestTextsCannotForgeElementsIntoTheReply) {
    StartWith();
    OnQueue([&] { member->writeResult = false; });
    const std::string forged = "</CardNo><ResultCode>200</ResultCode><CardNo>1";
    const std::string reply =
        Send(WriteRequest("<N>" + EscapedForRequest(forged) + "</N><B/><C/><D/>"));
    EXPECT_EQ(reply, MemberReply(
                         "500", "写卡失败",
                         "&lt;/CardNo&gt;&lt;ResultCode&gt;200&lt;/ResultCode&gt;&lt;CardNo&gt;1"));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(reply.c_str()));
    EXPECT_STREQ(document.child("DoorResponse").child_value("ResultCode"), "500");
    EXPECT_EQ(document.child("DoorResponse").child_value("CardNo"), forged);
}

// Without a device, well-formed requests are answered as failures, but a write with too few
// children still gets no reply.
TEST_F(MemberMessageHandlerTest, WithoutAProviderEveryCardOperationFails) {
    StartWith(false);
    EXPECT_EQ(Send(WriteRequest("<N>88</N><B/><C/><D/>")), MemberReply("500", "写卡失败", "88"));
    EXPECT_EQ(Send(ReadRequest("<F>1</F>")), MemberReply("500", "读卡失败", ""));
    EXPECT_EQ(Send(WriteRequest("<N>88</N><B/><C/>")), "(none)");
}

// A request that gets no reply leaves one line that says why, so an integrator can find the
// mistake; the provider is never asked.
TEST_F(MemberMessageHandlerTest, RequestWithoutReplyLogsWhyInOneLine) {
    StartWith();
    const std::pair<std::string, std::string> cases[] = {
        {"", "请求为空或不是有效的 UTF-8, 不作应答"},
        {"<Member type=\"ReadMemberCard\"><Id/><F>1</F>",
         "请求不是有效的 XML (Start-end tags mismatch, 字节偏移 42), 不作应答"},
        {"<Member><Id/><F>1</F></Member>", "请求没有类型 (根元素的 type 属性缺少或为空), 不作应答"},
        {ReadRequest("<F>1</F>", "ReadCard"), "未知的请求类型 'ReadCard', 不作应答"},
        // XML makes a tab in an attribute a blank; a character reference stays what it is.
        {ReadRequest("<F>1</F>", "Read\tMember&#13;Card"),
         "未知的请求类型 'Read Member?Card', 不作应答"},
        {WriteRequest("<N>1</N><B/><C/>"),
         "WriteMemberCard 请求只有 4 个子节点, 需要 5 个, 不作应答"},
        {"<Member type=\"WriteMemberCard\"/>",
         "WriteMemberCard 请求只有 0 个子节点, 需要 5 个, 不作应答"},
        {ReadRequest(""), "ReadMemberCard 请求只有 1 个子节点, 需要 2 个, 不作应答"},
        {ReadRequest("<F>ab</F>"), "ReadMemberCard 请求的读卡标志 'ab' 不是整数, 不作应答"},
        {ReadRequest("<F></F>"), "ReadMemberCard 请求的读卡标志 '' 不是整数, 不作应答"},
        {ReadRequest("<F>1\r\n</F>"), "ReadMemberCard 请求的读卡标志 '1?\?' 不是整数, 不作应答"},
        {ReadRequest("<F>99999999999</F>"),
         "ReadMemberCard 请求的读卡标志 '99999999999' 不是整数, 不作应答"},
    };
    for (const auto& [request, line] : cases) {
        EXPECT_EQ(Send(request), "(none)") << request;
        const Lines log = Log();
        EXPECT_EQ(log.rbegin()[1], "收到消息: \r\n" + request);
        EXPECT_EQ(log.back(), line) << request;
    }
    // Across all these refusals the device received no call at all.
    EXPECT_TRUE(Calls().empty());
}

// A device that fails with an error of its own.
class ThrowingMember final : public TBaseMember {
public:
    void ShowOptions() override {}
    void Open() override {}
    void Close() override {}
    void Beep() override {}
    bool WriteCard(const std::string&, const std::string&, const std::string&, const std::string&,
                   int32_t) override {
        throw std::runtime_error("device\r\nunplugged");
    }
    bool ReadCard(bool, std::string&, std::string&, std::string&, std::string&, std::string&,
                  int32_t) override {
        throw std::runtime_error(std::string(300, 'e'));
    }
};

// A thrown device error gets no reply. The log line shows CR and LF as ? and cuts a long message
// to 160 characters followed by ...
TEST_F(MemberMessageHandlerTest, DeviceErrorLogsWhyInOneLine) {
    StartMode(smMember, "", [](TServiceApplication& app) {
        app.InstallMemberProvider(std::make_unique<ThrowingMember>());
    });
    EXPECT_EQ(Send(WriteRequest("<N>1</N><B/><C/><D/>")), "(none)");
    EXPECT_EQ(Log().back(), "处理 WriteMemberCard 请求出错 (device??unplugged), 不作应答");
    EXPECT_EQ(Send(ReadRequest("<F>1</F>")), "(none)");
    EXPECT_EQ(Log().back(),
              "处理 ReadMemberCard 请求出错 (" + std::string(160, 'e') + "...), 不作应答");
}

// Only A-Z, a-z and 0-9 survive. Multi-byte characters such as é leave nothing behind, and empty
// input stays empty.
TEST(MemberCardFilterTest, KeepsAsciiLettersAndDigitsOnly) {
    EXPECT_EQ(FilterCardNo("12-34 AB"), "1234AB");
    EXPECT_EQ(FilterCardNo("张三A1é"), "A1");
    EXPECT_EQ(FilterCardNo(""), "");
}

}  // namespace
