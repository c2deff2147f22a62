/*
 * Looks up the core's fixed texts under one translation context, using the core's own strings as
 * keys, so a text missing from the loaded catalogue comes back unchanged; the password refusal
 * depends on whether a password is set.
 */
#include "gui/ShownText.h"

#include "admin/AdminPassword.h"
#include "host/settings/SysOption.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Must equal the context given to QT_TRANSLATE_NOOP below, or the catalogue's entries are never
// found at run time.
constexpr const char* kContext = "ShownText";

// The core's texts that reach the window, for lupdate; each must equal the core's constant byte
// for byte (ShownTextTest checks them).
[[maybe_unused]] constexpr const char* kCatalogue[] = {
    QT_TRANSLATE_NOOP("ShownText", "提示"),
    QT_TRANSLATE_NOOP("ShownText", "密码错误 ！"),
    QT_TRANSLATE_NOOP("ShownText", "您两次输入的密码不一致，请重新输入！"),
    QT_TRANSLATE_NOOP("ShownText", "管理员密码更改成功！"),
    QT_TRANSLATE_NOOP("ShownText", "请重新启动程序,以启用设置的参数！"),
    QT_TRANSLATE_NOOP("ShownText", "CorvaneHalvex门锁接口"),
    QT_TRANSLATE_NOOP("ShownText", "CorvaneHalvex公安接口"),
    QT_TRANSLATE_NOOP("ShownText", "CorvaneHalvex会员卡接口"),
    QT_TRANSLATE_NOOP("ShownText", "服务已停止"),
};

}  // namespace

QString ShownText(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

QString ShownText(const std::string& text) {
    return ShownText(text.c_str());
}

QString ShownPasswordRefusal(const TSysOption& sysOption) {
    if (sysOption.Password) {
        return ShownText(kWrongPasswordText);
    }
    // With no password, the refusal names the folder that holds the option file, from
    // QFileInfo::path, as the --dir argument.
    return QCoreApplication::translate("ShownText",
                                       "未设置管理员密码, 不接受任何密码。请在命令行运行 "
                                       "doorlockd --dir %1 --set-password 设置密码。")
        .arg(QFileInfo(QString::fromStdString(sysOption.FileName)).path());
}
