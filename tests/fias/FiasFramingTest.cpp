#include "fias/FiasFraming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TFrame = TFiasFramer::TFrame;

const std::string kStx(1, kFiasStx);
const std::string kEtx(1, kFiasEtx);

std::string Framed(const std::string& bytes) {
    return kStx + bytes + kEtx;
}

std::string Repeated(std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The frames as "record text" for a record and "! error: text" for a malformed one, so a
// failure shows the whole stream.
std::vector<std::string> Shown(const std::vector<TFrame>& frames) {
    std::vector<std::string> shown;
    for (const TFrame& frame : frames) {
        if (frame.record) {
            EXPECT_TRUE(frame.error.empty()) << frame.error;
            shown.push_back(FormatFiasRecord(*frame.record));
        } else {
            EXPECT_FALSE(frame.error.empty()) << frame.text;
            shown.push_back("! " + frame.error + ": " + frame.text);
        }
    }
    return shown;
}

std::vector<TFrame> FeedByteByByte(TFiasFramer& framer, std::string_view bytes) {
    std::vector<TFrame> frames;
    for (char byte : bytes) {
        for (TFrame& frame : framer.Feed(std::string_view(&byte, 1))) {
            frames.push_back(std::move(frame));
        }
    }
    return frames;
}

TEST(FiasFramingTest, SeveralRecordsInOneRead) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    const std::vector<TFrame> frames =
        framer.Feed(Framed("LS|DA260101|TI120000|") + Framed("KR|RN0101|KTN|KC1|"));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].text, "LS|DA260101|TI120000|");
    EXPECT_EQ(frames[0].record->Value("TI"), "120000");
    EXPECT_EQ(frames[1].text, "KR|RN0101|KTN|KC1|");
    EXPECT_EQ(frames[1].record->Value("RN"), "0101");
}

TEST(FiasFramingTest, RecordSplitByteByByteComesWholeAtItsEtx) {
    const std::string bytes = Framed("KR|RN0101|GN王億|KTN|") + Framed("LS|");
    const std::vector<std::string> records{"KR|RN0101|GN王億|KTN|", "LS|"};

    TFiasFramer bytewise(TFiasEncoding::Utf8);
    EXPECT_EQ(Shown(FeedByteByByte(bytewise, bytes)), records);

    for (size_t split = 0; split <= bytes.size(); ++split) {
        TFiasFramer framer(TFiasEncoding::Utf8);
        std::vector<TFrame> frames = framer.Feed(bytes.substr(0, split));
        for (TFrame& frame : framer.Feed(bytes.substr(split))) {
            frames.push_back(std::move(frame));
        }
        EXPECT_EQ(Shown(frames), records) << "split at " << split;
    }
}

TEST(FiasFramingTest, BytesOutsideFramesAreIgnored) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    const std::string bytes = "noise|KR|" + kEtx + "\r\n" + Framed("LS|") + "\x06\x15" +
                              Framed("LA|") + "KR|RN1|" + kEtx + "tail";
    EXPECT_EQ(Shown(framer.Feed(bytes)), (std::vector<std::string>{"LS|", "LA|"}));
    EXPECT_EQ(Shown(framer.Feed(Framed("LE|"))), (std::vector<std::string>{"LE|"}));
}

TEST(FiasFramingTest, GbkNameWithASeparatorTrailByteStaysWhole) {
    // 王億 in GBK is CD F5 83 7C: its last byte is '|'.
    const std::string bytes = Framed("KR|RN0101|GN\xCD\xF5\x83\x7C|KTN|");
    TFiasFramer framer(TFiasEncoding::Gbk);
    const std::vector<TFrame> frames = framer.Feed(bytes);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].record) << frames[0].error;
    EXPECT_EQ(frames[0].record->Value("GN"), "王億");
    EXPECT_EQ(frames[0].record->Value("KT"), "N");
    EXPECT_EQ(frames[0].record->Fields().size(), 3u);
    EXPECT_EQ(frames[0].text, "KR|RN0101|GN王億|KTN|");

    TFiasFramer bytewise(TFiasEncoding::Gbk);
    EXPECT_EQ(Shown(FeedByteByByte(bytewise, bytes)),
              (std::vector<std::string>{"KR|RN0101|GN王億|KTN|"}));
}

TEST(FiasFramingTest, Utf8NameKept) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    const std::vector<TFrame> frames = framer.Feed(Framed("KR|RN0101|GN张三 Müller|"));
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].record) << frames[0].error;
    EXPECT_EQ(frames[0].record->Value("GN"), "张三 Müller");
}

TEST(FiasFramingTest, BytesThatAreNotUtf8BecomeQuestionMarksAndTheRecordStays) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    EXPECT_EQ(Shown(framer.Feed(Framed("KR|GNM\xFCller|RN0101|"))),
              (std::vector<std::string>{"KR|GNM?ller|RN0101|"}));
}

TEST(FiasFramingTest, LengthLimitIs2000CharactersOnBothEncodings) {
    struct Case {
        TFiasEncoding encoding;
        std::string wide;  // 张 in the encoding
    };
    const Case cases[] = {{TFiasEncoding::Utf8, "张"}, {TFiasEncoding::Gbk, "\xD5\xC5"}};
    for (const Case& c : cases) {
        const std::string name = Repeated(c.wide, kMaxFiasRecordChars - 5);
        TFiasFramer framer(c.encoding);
        const std::vector<TFrame> frames =
            framer.Feed(Framed("KR|GN" + name) + Framed("KR|GN" + name + "x") + Framed("LS|"));
        const char* encoding = FiasEncodingName(c.encoding);
        ASSERT_EQ(frames.size(), 3u) << encoding;
        ASSERT_TRUE(frames[0].record) << encoding << ": " << frames[0].error;
        EXPECT_EQ(frames[0].record->Value("GN"), Repeated("张", kMaxFiasRecordChars - 5));
        EXPECT_FALSE(frames[1].record) << encoding;
        EXPECT_EQ(frames[1].error, "记录有 2001 个字符, 超过 2000") << encoding;
        EXPECT_TRUE(frames[2].record) << encoding;
    }
}

TEST(FiasFramingTest, RecordWithoutEtxIsDroppedOnceItPassesTheByteBound) {
    struct Case {
        TFiasEncoding encoding;
        size_t maxBytes;
    };
    for (const Case& c : {Case{TFiasEncoding::Utf8, 8000}, Case{TFiasEncoding::Gbk, 4000}}) {
        const char* encoding = FiasEncodingName(c.encoding);
        TFiasFramer framer(c.encoding);
        EXPECT_TRUE(framer.Feed(kStx + "KR|GN" + std::string(c.maxBytes - 5, 'x')).empty())
            << encoding;
        const std::vector<TFrame> frames = framer.Feed("yz" + kEtx + "KR|" + kEtx + Framed("LS|"));
        ASSERT_EQ(frames.size(), 2u) << encoding;
        EXPECT_FALSE(frames[0].record) << encoding;
        EXPECT_EQ(frames[0].error, "超过 " + std::to_string(c.maxBytes) +
                                       " 字节仍无 ETX, 其后到下一个 STX 的字节被丢弃")
            << encoding;
        EXPECT_EQ(frames[0].text, "KR|GN" + std::string(kMaxLoggedFiasText - 5, 'x') + "...")
            << encoding;
        EXPECT_EQ(Shown({frames[1]}), (std::vector<std::string>{"LS|"})) << encoding;
    }
}

TEST(FiasFramingTest, WidestRecordOfTheLimitFitsTheByteBound) {
    // 1995 four-byte characters: the most bytes 2000 UTF-8 characters after "KR|GN" can take.
    const std::string name = Repeated("\xF0\x9F\x98\x80", kMaxFiasRecordChars - 5);
    TFiasFramer framer(TFiasEncoding::Utf8);
    const std::vector<TFrame> frames = framer.Feed(Framed("KR|GN" + name));
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].record) << frames[0].error;
    EXPECT_EQ(frames[0].record->Value("GN"), name);
}

TEST(FiasFramingTest, StxBeforeEtxDropsTheUnfinishedRecordAndStartsANewOne) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    EXPECT_EQ(Shown(framer.Feed(kStx + "KR|RN0101|GN张" + Framed("LS|"))),
              (std::vector<std::string>{"! ETX 之前又收到 STX: KR|RN0101|GN张", "LS|"}));
    EXPECT_EQ(Shown(framer.Feed(kStx + kStx + "LA|" + kEtx)),
              (std::vector<std::string>{"! ETX 之前又收到 STX: ", "LA|"}));
}

TEST(FiasFramingTest, MalformedRecordIsReportedAndTheNextOneDelivered) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    const std::string bytes = Framed("KR||RN0101|") + Framed("") + Framed("kr|RN1|") +
                              Framed("KR|RN0101|K|") + Framed("KR|RN0102|KTN|");
    EXPECT_EQ(Shown(framer.Feed(bytes)), (std::vector<std::string>{
                                             "! 第 1 个字段短于两个字符的字段标识: KR||RN0101|",
                                             "! 记录不以两个大写字母的记录标识和 '|' 开头: ",
                                             "! 记录不以两个大写字母的记录标识和 '|' 开头: kr|RN1|",
                                             "! 第 2 个字段短于两个字符的字段标识: KR|RN0101|K|",
                                             "KR|RN0102|KTN|",
                                         }));
}

TEST(FiasFramingTest, TextForTheLogHasNoControlsAndIsBounded) {
    TFiasFramer framer(TFiasEncoding::Utf8);
    const std::vector<TFrame> frames = framer.Feed(Framed("KR|GNa\r\nb|" + std::string(3000, 'x')));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].error, "记录有 3010 个字符, 超过 2000");
    EXPECT_EQ(frames[0].text, "KR|GNa??b|" + std::string(kMaxLoggedFiasText - 10, 'x') + "...");
}

TEST(FiasFramingTest, FramedRecordIsReadBackOnBothEncodings) {
    TFiasRecord record("KR");
    record.Add("RN", "0101").Add("GN", "王億").Add("G#", "").Add("DT", "12:00");
    EXPECT_EQ(FrameFiasRecord(record, TFiasEncoding::Gbk),
              Framed("KR|RN0101|GN\xCD\xF5\x83\x7C|G#|DT12:00|"));
    EXPECT_EQ(FrameFiasRecord(record, TFiasEncoding::Utf8), Framed("KR|RN0101|GN王億|G#|DT12:00|"));
    for (TFiasEncoding encoding : {TFiasEncoding::Utf8, TFiasEncoding::Gbk}) {
        TFiasFramer framer(encoding);
        const std::vector<TFrame> frames = framer.Feed(FrameFiasRecord(record, encoding));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].record, record) << FiasEncodingName(encoding);
    }
}

}  // namespace
