/*
 * Turns the allowed-client list into IPv4 and IPv6 networks and matches peers against them. Parse
 * splits at commas, trims each entry, and stores single addresses as /32 or /128 networks. Any
 * non-empty entry marks the filter restricted, even one that is rejected. Allows turns an
 * IPv4-mapped IPv6 peer back into IPv4 before matching, so one IPv4 entry also covers clients
 * reaching a dual-stack socket.
 */
#include "host/net/ClientFilter.h"

#include "host/text/TextTrim.h"

namespace {

// Empty pieces are kept: "a,,b" gives "a", "", "b", and Parse skips the empty one after trimming.
std::vector<std::string_view> SplitAtCommas(std::string_view list) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t comma = list.find(',', start);
        parts.push_back(
            list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) {
            return parts;
        }
        start = comma + 1;
    }
}

}  // namespace

TClientFilter TClientFilter::Parse(std::string_view list, std::vector<std::string>& rejected) {
    TClientFilter filter;
    for (std::string_view part : SplitAtCommas(list)) {
        const std::string entry = TrimBlanksAndControls(part);
        if (entry.empty()) {
            continue;
        }
        // This is set before the entry is checked, so a list holding only bad entries ends up
        // restricted with no networks (AllowsNone) and admits no one.
        filter.restricted_ = true;
        asio::error_code error;
        if (entry.find('/') != std::string::npos) {
            if (const auto v4 = asio::ip::make_network_v4(entry, error); !error) {
                filter.v4_.push_back(v4);
            } else if (const auto v6 = asio::ip::make_network_v6(entry, error); !error) {
                filter.v6_.push_back(v6);
            } else {
                rejected.push_back(entry);
            }
            continue;
        }
        const asio::ip::address address = asio::ip::make_address(entry, error);
        if (error) {
            rejected.push_back(entry);
        } else if (address.is_v4()) {
            filter.v4_.emplace_back(address.to_v4(), 32);
        } else {
            filter.v6_.emplace_back(address.to_v6(), 128);
        }
    }
    return filter;
}

bool TClientFilter::Allows(const asio::ip::address& client) const {
    if (!restricted_) {
        return true;
    }
    asio::ip::address address = client;
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    if (address.is_v4()) {
        for (const auto& network : v4_) {
            if (asio::ip::network_v4(address.to_v4(), network.prefix_length()).canonical() ==
                network.canonical()) {
                return true;
            }
        }
        return false;
    }
    for (const auto& network : v6_) {
        if (asio::ip::network_v6(address.to_v6(), network.prefix_length()).canonical() ==
            network.canonical()) {
            return true;
        }
    }
    return false;
}
