<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ShownText</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>密码错误 ！</source>
        <translation>Wrong password!</translation>
    </message>
    <message>
        <source>您两次输入的密码不一致，请重新输入！</source>
        <translation>The two passwords you entered differ. Please enter them again.</translation>
    </message>
    <message>
        <source>管理员密码更改成功！</source>
        <translation>The administrator password has been changed.</translation>
    </message>
    <message>
        <source>请重新启动程序,以启用设置的参数！</source>
        <translation>Please restart the program to use the new settings.</translation>
    </message>
    <message>
        <source>CorvaneHalvex门锁接口</source>
        <translation>CorvaneHalvex Door Lock Interface</translation>
    </message>
    <message>
        <source>CorvaneHalvex公安接口</source>
        <translation>CorvaneHalvex Police Interface</translation>
    </message>
    <message>
        <source>CorvaneHalvex会员卡接口</source>
        <translation>CorvaneHalvex Member Card Interface</translation>
    </message>
    <message>
        <source>服务已停止</source>
        <translation>The service has stopped</translation>
    </message>
    <message>
        <source>未设置管理员密码, 不接受任何密码。请在命令行运行 doorlockd --dir %1 --set-password 设置密码。</source>
        <translation>No administrator password is set, so no password is accepted. Run doorlockd --dir %1 --set-password on the command line to set one.</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>TChangePasswordForm</name>
    <message>
        <source>更改管理员密码</source>
        <translation>Change Administrator Password</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>新密码：</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>新密码确认：</source>
        <translation>Confirm new password:</translation>
    </message>
</context>
<context>
    <name>TCheckPasswordForm</name>
    <message>
        <source>请输入管理员密码</source>
        <translation>Administrator Password</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Password:</translation>
    </message>
</context>
<context>
    <name>TDoorlockTestForm</name>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open Port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close Port</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>写卡</source>
        <translation>Write Card</translation>
    </message>
    <message>
        <source>读卡</source>
        <translation>Read Card</translation>
    </message>
    <message>
        <source>销卡</source>
        <translation>Erase Card</translation>
    </message>
    <message>
        <source>楼号:</source>
        <translation>Building:</translation>
    </message>
    <message>
        <source>楼层:</source>
        <translation>Floor:</translation>
    </message>
    <message>
        <source>房号:</source>
        <translation>Room:</translation>
    </message>
    <message>
        <source>到</source>
        <translation>to</translation>
    </message>
    <message>
        <source>起始时间：</source>
        <translation>Valid from:</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card No.</translation>
    </message>
    <message>
        <source>%1失败: 没有编码器</source>
        <translation>%1 failed: no encoder</translation>
    </message>
    <message>
        <source>%1成功, 卡号 %2</source>
        <translation>%1 succeeded, card no. %2</translation>
    </message>
    <message>
        <source>%1成功</source>
        <translation>%1 succeeded</translation>
    </message>
    <message>
        <source>%1失败</source>
        <translation>%1 failed</translation>
    </message>
    <message>
        <source>%1失败 (编码器代码 %2)</source>
        <translation>%1 failed (encoder code %2)</translation>
    </message>
</context>
<context>
    <name>TJournalForm</name>
    <message>
        <source>发卡记录</source>
        <translation>Card Journal</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>新卡</source>
        <translation>New</translation>
    </message>
    <message>
        <source>补卡</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>从</source>
        <translation>From</translation>
    </message>
    <message>
        <source>至</source>
        <translation>To</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>导出...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>房号</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>客人姓名</source>
        <translation>Guest name</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>导出发卡记录</source>
        <translation>Export Card Journal</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>共 %1 条</source>
        <translation>%1 cards</translation>
    </message>
    <message>
        <source>正在读取...</source>
        <translation>Reading...</translation>
    </message>
    <message>
        <source>已导出 %1 条记录到 %2</source>
        <translation>Exported %1 cards to %2</translation>
    </message>
    <message>
        <source>导出失败：%1</source>
        <translation>Export failed: %1</translation>
    </message>
</context>
<context>
    <name>TJournalModel</name>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>登记号</source>
        <translation>Register ID</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card No.</translation>
    </message>
    <message>
        <source>房号</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>卡类型</source>
        <translation>Card type</translation>
    </message>
    <message>
        <source>上次入住时间</source>
        <translation>Last check-in</translation>
    </message>
    <message>
        <source>入住时间</source>
        <translation>Check-in</translation>
    </message>
    <message>
        <source>离店时间</source>
        <translation>Check-out</translation>
    </message>
    <message>
        <source>补卡</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>客人姓名</source>
        <translation>Guest name</translation>
    </message>
    <message>
        <source>操作时间</source>
        <translation>Issued at</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>选项(&amp;O)...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>更改管理员密码(&amp;C)</source>
        <translation>&amp;Change Administrator Password</translation>
    </message>
    <message>
        <source>关于(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>测试(&amp;T)</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>服务设置(&amp;S)...</source>
        <translation>&amp;Service Settings...</translation>
    </message>
    <message>
        <source>发卡记录(&amp;J)</source>
        <translation>Card &amp;Journal</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>工具(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>没有当前客人</source>
        <translation>No current guest</translation>
    </message>
</context>
<context>
    <name>TMemberTestForm</name>
    <message>
        <source>测试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open Port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close Port</translation>
    </message>
    <message>
        <source>读卡</source>
        <translation>Read Card</translation>
    </message>
    <message>
        <source>写卡</source>
        <translation>Write Card</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card No.</translation>
    </message>
    <message>
        <source>密码:</source>
        <translation>Password:</translation>
    </message>
</context>
<context>
    <name>TOptionForm</name>
    <message>
        <source>Tolmark门锁接口配置</source>
        <translation>Tolmark Door Lock Interface Settings</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>服务器：</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>门锁软件：</source>
        <translation>Lock software:</translation>
    </message>
    <message>
        <source>版本号：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>端    口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>公共通道:</source>
        <translation>Common gate:</translation>
    </message>
</context>
<context>
    <name>TServiceSettingsForm</name>
    <message>
        <source>服务设置</source>
        <translation>Service Settings</translation>
    </message>
    <message>
        <source>监听端口</source>
        <translation>Listening ports</translation>
    </message>
    <message>
        <source>门锁接口:</source>
        <translation>Door lock interface:</translation>
    </message>
    <message>
        <source>公安接口:</source>
        <translation>Police interface:</translation>
    </message>
    <message>
        <source>会员接口:</source>
        <translation>Member card interface:</translation>
    </message>
    <message>
        <source>扫描接口:</source>
        <translation>Scanner interface:</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>空闲超时 (秒, 0 为不限):</source>
        <translation>Idle timeout (seconds, 0 for none):</translation>
    </message>
    <message>
        <source>最多连接数:</source>
        <translation>Most connections:</translation>
    </message>
    <message>
        <source>允许的客户端:</source>
        <translation>Allowed clients:</translation>
    </message>
    <message>
        <source>空: 任何客户端</source>
        <translation>empty: any client</translation>
    </message>
    <message>
        <source>发卡</source>
        <translation>Cards</translation>
    </message>
    <message>
        <source>开始时间提前 (分钟):</source>
        <translation>Start earlier by (minutes):</translation>
    </message>
    <message>
        <source>到期时间延后 (分钟):</source>
        <translation>Expire later by (minutes):</translation>
    </message>
    <message>
        <source>按房间保存入住时间, 补卡沿用新卡的开始时间</source>
        <translation>Keep check-in times per room; duplicates start when the new card did</translation>
    </message>
    <message>
        <source>保存发卡记录</source>
        <translation>Keep a card journal</translation>
    </message>
    <message>
        <source>FIAS 连接</source>
        <translation>FIAS link</translation>
    </message>
    <message>
        <source>模式:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>连接 PMS</source>
        <translation>Connect to the PMS</translation>
    </message>
    <message>
        <source>等待 PMS 连接</source>
        <translation>Wait for the PMS to connect</translation>
    </message>
    <message>
        <source>PMS 主机:</source>
        <translation>PMS host:</translation>
    </message>
    <message>
        <source>端口:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>编码:</source>
        <translation>Encoding:</translation>
    </message>
    <message>
        <source>编码器号:</source>
        <translation>Encoder ID:</translation>
    </message>
    <message>
        <source>空: 任何</source>
        <translation>empty: any</translation>
    </message>
    <message>
        <source>默认离店时间 (HH:MM):</source>
        <translation>Default check-out time (HH:MM):</translation>
    </message>
    <message>
        <source>忙碌应答间隔 (秒):</source>
        <translation>Busy answer interval (seconds):</translation>
    </message>
    <message>
        <source>心跳间隔 (秒):</source>
        <translation>Alive check interval (seconds):</translation>
    </message>
    <message>
        <source>重新连接间隔 (秒):</source>
        <translation>Reconnect interval (seconds):</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>未保存, 请改正:</source>
        <translation>Not saved. Please correct:</translation>
    </message>
    <message>
        <source>设置已保存并已生效。</source>
        <translation>The settings are saved and in effect.</translation>
    </message>
    <message>
        <source>设置已保存。以下设置在重新启动服务后生效:</source>
        <translation>The settings are saved. These take effect after the service restarts:</translation>
    </message>
    <message>
        <source>记录库</source>
        <translation>Record store</translation>
    </message>
    <message>
        <source>数据库:</source>
        <translation>Database:</translation>
    </message>
    <message>
        <source>PostgreSQL 连接:</source>
        <translation>PostgreSQL connection:</translation>
    </message>
    <message>
        <source>发卡设置保存后立即生效; 端口、连接、FIAS 和记录库设置在重新启动服务后生效。</source>
        <translation>Card settings take effect when saved; ports, connections, the FIAS link and the record store after the service restarts.</translation>
    </message>
    <message>
        <source>libpq 连接串; 密码不写在这里, 请放入 ~/.pgpass</source>
        <translation>A libpq connection string; the password goes into ~/.pgpass, not here</translation>
    </message>
</context>
<context>
    <name>TServiceStatus</name>
    <message>
        <source>FIAS: 关闭</source>
        <translation>FIAS: off</translation>
    </message>
    <message>
        <source>FIAS: 监听端口 %1</source>
        <translation>FIAS: listening on port %1</translation>
    </message>
    <message>
        <source>FIAS: 正在连接 %1</source>
        <translation>FIAS: connecting to %1</translation>
    </message>
    <message>
        <source>FIAS: 已连接 %1</source>
        <translation>FIAS: connected to %1</translation>
    </message>
    <message>
        <source>FIAS: 链路正常 %1</source>
        <translation>FIAS: link up with %1</translation>
    </message>
    <message>
        <source> (%1 个连接)</source>
        <translation> (%1 connections)</translation>
    </message>
    <message>
        <source>端口 %1</source>
        <translation>Port %1</translation>
    </message>
    <message>
        <source>未监听</source>
        <translation>Not listening</translation>
    </message>
    <message>
        <source>编码器: 已打开</source>
        <translation>Encoder: open</translation>
    </message>
    <message>
        <source>编码器: 未打开</source>
        <translation>Encoder: closed</translation>
    </message>
    <message>
        <source>已应答: %1</source>
        <translation>Answered: %1</translation>
    </message>
    <message>
        <source>待写记录: %1</source>
        <translation>Journal rows waiting: %1</translation>
    </message>
</context>
<context>
    <name>TTrafficModel</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>客户端</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>请求类型</source>
        <translation>Request</translation>
    </message>
    <message>
        <source>房间</source>
        <translation>Room</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card No.</translation>
    </message>
    <message>
        <source>耗时(ms)</source>
        <translation>Took (ms)</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
</context>
<context>
    <name>TTrafficView</name>
    <message>
        <source>筛选(&amp;F):</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>任一列中的文字</source>
        <translation>text in any column</translation>
    </message>
    <message>
        <source>选中一行, 查看请求和应答</source>
        <translation>Select a row to see its request and reply</translation>
    </message>
    <message>
        <source>(无应答)</source>
        <translation>(no reply)</translation>
    </message>
    <message>
        <source>请求:</source>
        <translation>Request:</translation>
    </message>
    <message>
        <source>应答:</source>
        <translation>Reply:</translation>
    </message>
</context>
</TS>
