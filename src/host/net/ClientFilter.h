#pragma once

#include <asio/ip/address.hpp>
#include <asio/ip/network_v4.hpp>
#include <asio/ip/network_v6.hpp>

#include <string>
#include <string_view>
#include <vector>

// The addresses and networks whose connections are served: "AllowedClients", a comma-separated
// list of IPv4 and IPv6 addresses and CIDR networks; blanks are ignored.
class TClientFilter {
public:
    // Any client is served.
    TClientFilter() = default;

    // Entries that are no address or network are left out and named in rejected. A list that
    // asked for a filter but holds no usable entry serves no one rather than everyone.
    static TClientFilter Parse(std::string_view list, std::vector<std::string>& rejected);

    bool Allows(const asio::ip::address& client) const;
    bool AllowsAny() const { return !restricted_; }
    bool AllowsNone() const { return restricted_ && v4_.empty() && v6_.empty(); }

private:
    bool restricted_ = false;
    std::vector<asio::ip::network_v4> v4_;
    std::vector<asio::ip::network_v6> v6_;
};
