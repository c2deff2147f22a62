#include "host/net/ClientFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(ClientFilterTest, AddressesAndNetworksOfBothFamilies) {
    std::vector<std::string> rejected;
    const TClientFilter filter = TClientFilter::Parse(
        " 10.0.0.0/8, 192.168.1.5 ,,::1,2001:db8::/32, pms-host, 300.1.1.1, 10.0.0.0/33", rejected);
    EXPECT_EQ(rejected, (std::vector<std::string>{"pms-host", "300.1.1.1", "10.0.0.0/33"}));
    const std::pair<const char*, bool> cases[] = {
        {"10.1.2.3", true},        {"10.255.255.255", true},   {"11.0.0.1", false},
        {"192.168.1.5", true},     {"192.168.1.6", false},     {"::1", true},
        {"2001:db8::7", true},     {"2001:db9::7", false},     {"127.0.0.1", false},
        {"::ffff:10.0.0.1", true}, {"::ffff:11.0.0.1", false},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(filter.Allows(asio::ip::make_address(address)), allowed) << address;
    }
}

TEST(ClientFilterTest, EmptyListServesAnyoneAndAListOfTyposNoOne) {
    std::vector<std::string> rejected;
    for (const char* anyone : {"", " , ,\t"}) {
        const TClientFilter filter = TClientFilter::Parse(anyone, rejected);
        EXPECT_TRUE(filter.AllowsAny()) << anyone;
        EXPECT_TRUE(filter.Allows(asio::ip::make_address("203.0.113.9")));
    }
    EXPECT_TRUE(rejected.empty());
    const TClientFilter typos = TClientFilter::Parse("10.0.0.0/88, pms", rejected);
    EXPECT_TRUE(typos.AllowsNone());
    EXPECT_FALSE(typos.Allows(asio::ip::make_address("10.0.0.1")));
}

}  // namespace
