<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Localizable</name>
    <message>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>日志已导出</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>日志已保存到：</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>无法导出日志</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 个任务已下载完成。</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>磁盘空间不足</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>由于磁盘空间不足，所有下载已暂停。</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ 无法成为 .torrent 文件的默认应用。</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ 无法成为磁力链接的默认应用。</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>应用标识符不可用。</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in Finder or System Settings.</source>
        <translation>要取消 %@ 作为默认应用，请在系统设置中为 .torrent 文件或磁力链接选择其他应用。</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>风险文件已移到废纸篓</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>无法删除任务。</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>任务已删除</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>任务和文件已删除</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>已移到废纸篓的任务和文件：%d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>已删除任务：%d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>已更新任务：%d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>已更新任务：%d · 已跳过：%d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>未删除任何任务。</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>失败：%d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>下载中</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>校验中</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>做种中</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>绿色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>蓝色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黄色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>红色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>不可用</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>没有匹配的任务或文件。</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>进行中</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>已计划</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>已完成</translation>
    </message>
</context>
</TS>
