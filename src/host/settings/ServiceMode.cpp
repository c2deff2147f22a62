/*
 * Maps each service mode to its fixed title, start line and the TSysOption member that holds its
 * port; callers reach the port as options.*InfoOf(mode).port.
 */
#include "host/settings/ServiceMode.h"

#include "host/settings/SysOption.h"

#include <stdexcept>
#include <string>

const ServiceModeInfo& InfoOf(TServiceMode mode) {
    static const ServiceModeInfo kDoorlock{"CorvaneHalvex门锁接口", "门锁接口监听服务器已经启动...",
                                           &TSysOption::DoorlockPortNo};
    static const ServiceModeInfo kPolice{"CorvaneHalvex公安接口", "公安接口监听服务器已经启动...",
                                         &TSysOption::PolicePortNo};
    static const ServiceModeInfo kMember{
        "CorvaneHalvex会员卡接口", "会员卡接口监听服务器已经启动...", &TSysOption::MemberPortNo};
    switch (mode) {
        case smDoorlock:
            return kDoorlock;
        case smPolice:
            return kPolice;
        case smMember:
            return kMember;
    }
    // Reached only for a value outside the three enumerators, such as a mode cast from 0, which
    // throws "Unknown service mode 0".
    throw std::invalid_argument("Unknown service mode " + std::to_string(static_cast<int>(mode)));
}
