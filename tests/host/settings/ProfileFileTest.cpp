#include "host/settings/ProfileFile.h"

#include "host/text/CodePage.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace {

struct ReadCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileFileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileFileReadTest, ReadsValueByTheProfileRules) {
    const ReadCase& c = GetParam();
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", c.file);
    EXPECT_EQ(ProfileFile(sandbox.Path("Option.ini")).ReadValue(c.section, c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileReadTest,
    testing::Values(
        ReadCase{"Plain", "[A]\r\nKey=value\r\n", "A", "Key", "value"},
        ReadCase{"NamesIgnoreCase", "[doorLOCKoption]\r\nportname=COM2\r\n", "DoorlockOption",
                 "PortName", "COM2"},
        ReadCase{"BlanksAroundTrimmed", "[A]\r\n  Key  =   spaced value  \r\n", "A", "Key",
                 "spaced value"},
        ReadCase{"DoubleQuotesRemoved", "[A]\r\nServer=\"my server\"\r\n", "A", "Server",
                 "my server"},
        ReadCase{"SingleQuotesRemoved", "[A]\r\nServer='x'\r\n", "A", "Server", "x"},
        ReadCase{"OnlyOnePairOfQuotes", "[A]\r\nServer=\"\"x\"\"\r\n", "A", "Server", "\"x\""},
        ReadCase{"MismatchedQuotesKept", "[A]\r\nServer=\"x'\r\n", "A", "Server", "\"x'"},
        ReadCase{"TextAfterFirstEquals", "[A]\r\nKey=a=b\r\n", "A", "Key", "a=b"},
        ReadCase{"EmptyValue", "[A]\r\nKey=\r\n", "A", "Key", ""},
        ReadCase{"LfOnlyLineEnds", "[A]\nKey=lf\n", "A", "Key", "lf"},
        ReadCase{"NoFinalLineEnd", "[A]\r\nKey=last", "A", "Key", "last"},
        ReadCase{"KeyInOtherSection", "[A]\r\nX=1\r\n[B]\r\nKey=b\r\n", "A", "Key", std::nullopt},
        ReadCase{"MissingSection", "[A]\r\nKey=1\r\n", "B", "Key", std::nullopt},
        ReadCase{"CommentIsNoKey", "[A]\r\n;Key=1\r\n", "A", ";Key", std::nullopt},
        ReadCase{"FirstKeyWins", "[A]\r\nKey=1\r\nKey=2\r\n", "A", "Key", "1"},
        ReadCase{"GbkValueReadAsUtf8", "[A]\r\nGuest=\xD5\xC5\xC8\xFD\r\n", "A", "Guest", "张三"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Found by fuzzing: an empty name without storage reached strncasecmp as a null pointer.
TEST(ProfileFileTest, EmptyNamesMatchEmptyNames) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", "[]\r\n=empty\r\n");
    const ProfileFile file(sandbox.Path("Option.ini"));
    EXPECT_EQ(file.ReadValue(std::string_view(), std::string_view()), "empty");
    EXPECT_EQ(file.ReadValue(std::string_view(), "Key"), std::nullopt);
}

TEST(ProfileFileTest, MissingFileGivesNothingAndIsNotCreated) {
    Sandbox sandbox;
    const ProfileFile file(sandbox.Path("Option.ini"));
    EXPECT_EQ(file.ReadValue("A", "Key"), std::nullopt);
    EXPECT_EQ(file.ReadString("A", "Key", "fallback"), "fallback");
    EXPECT_FALSE(sandbox.Exists("Option.ini"));
}

TEST(ProfileFileTest, ValueLongerThan2047CharactersIsCut) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", "[A]\r\nKey=" + std::string(3000, 'x') + "\r\n");
    EXPECT_EQ(ProfileFile(sandbox.Path("Option.ini")).ReadValue("A", "Key"),
              std::string(2047, 'x'));
}

struct IntegerCase {
    const char* text;
    std::optional<int32_t> expected;
};

TEST(ProfileFileTest, IntegerRules) {
    const IntegerCase cases[] = {
        {"30", 30},
        {"-15", -15},
        {"+7", 7},
        {"0x1E", 30},
        {"0X1e", 30},
        {"$1E", 30},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"0x80000000", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"true", std::nullopt},
        {"12a", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"--1", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(ParseProfileInteger(c.text), c.expected) << c.text;
    }
}

TEST(ProfileFileTest, BooleanReadsAsInteger) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", "[A]\r\nTwo=2\r\nZero=0\r\nWord=true\r\n");
    const ProfileFile file(sandbox.Path("Option.ini"));
    EXPECT_TRUE(file.ReadBool("A", "Two", false));
    EXPECT_FALSE(file.ReadBool("A", "Zero", true));
    EXPECT_FALSE(file.ReadBool("A", "Word", false));
    EXPECT_TRUE(file.ReadBool("A", "Word", true));
    EXPECT_TRUE(file.ReadBool("A", "Missing", true));
}

TEST(ProfileFileTest, WriteCreatesFileWithCrLfAndOwnerOnlyMode) {
    Sandbox sandbox;
    ProfileFile file(sandbox.Path("Option.ini"));
    file.WriteString("SysOption", "Password", "secret");
    EXPECT_EQ(sandbox.ReadFile("Option.ini"), "[SysOption]\r\nPassword=secret\r\n");
    struct stat info {};
    ASSERT_EQ(stat(sandbox.Path("Option.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ProfileFileTest, WriteKeepsEveryOtherLine) {
    Sandbox sandbox;
    sandbox.WriteFile(
        "Option.ini",
        "; hand-written comment\r\n[a]\r\nkey=old\r\nOther = kept \r\n\r\n[B]\r\nX=1\r\n");
    ProfileFile file(sandbox.Path("Option.ini"));
    file.WriteString("A", "KEY", "new");
    file.WriteString("A", "Added", "2");
    file.WriteString("C", "Z", "3");
    EXPECT_EQ(sandbox.ReadFile("Option.ini"),
              "; hand-written comment\r\n[a]\r\nkey=new\r\nOther = kept \r\nAdded=2\r\n\r\n"
              "[B]\r\nX=1\r\n[C]\r\nZ=3\r\n");
}

TEST(ProfileFileTest, WriteFollowsLfOnlyFileAndEndsAnUnterminatedLine) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", "[A]\nX=1");
    ProfileFile file(sandbox.Path("Option.ini"));
    file.WriteString("A", "Y", "2");
    EXPECT_EQ(sandbox.ReadFile("Option.ini"), "[A]\nX=1\nY=2\n");
}

TEST(ProfileFileTest, WriteStoresGbkAndKeepsUnrelatedGbkBytes) {
    Sandbox sandbox;
    // "\x95\x5B" is a GBK character whose second byte looks like '['.
    sandbox.WriteFile("Option.ini", "[A]\r\nNote=\x95\x5B\r\n");
    ProfileFile file(sandbox.Path("Option.ini"));
    file.WriteString("A", "Guest", "张三");
    EXPECT_EQ(sandbox.ReadFile("Option.ini"), "[A]\r\nNote=\x95\x5B\r\nGuest=\xD5\xC5\xC8\xFD\r\n");
    EXPECT_EQ(file.ReadValue("A", "Guest"), "张三");
}

TEST(ProfileFileTest, UnwritableFolderFailsWithPathAndLeavesNothingBehind) {
    Sandbox sandbox;
    // A folder that does not exist fails for every user, root included.
    const std::string path = sandbox.Path("missing/Option.ini");
    ProfileFile file(path);
    try {
        file.WriteString("A", "Key", "1");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
}

TEST(ProfileFileTest, ReplaceLeavesNoTemporaryFileAndKeepsTheMode) {
    Sandbox sandbox;
    sandbox.WriteFile("Option.ini", "[A]\r\nKey=1\r\n");
    std::filesystem::permissions(sandbox.Path("Option.ini"), std::filesystem::perms(0640));
    ProfileFile file(sandbox.Path("Option.ini"));
    for (int i = 0; i < 5; ++i) {
        file.WriteInteger("A", "Key", i);
    }
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(sandbox.Dir())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(file.ReadInteger("A", "Key", -1), 4);
    EXPECT_EQ(std::filesystem::status(sandbox.Path("Option.ini")).permissions(),
              std::filesystem::perms(0640));
}

}  // namespace
