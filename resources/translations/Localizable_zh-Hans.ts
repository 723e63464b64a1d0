<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Localizable</name>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>正在检查 Tracker 和节点群的实时可用性。</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>多个做种者在线且拥有此文件的完整副本。下载应当快速稳定。</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>做种者很少或没有完整副本。下载可能较慢，且有无法完成的风险。</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>节点极少且没有做种者。下载可能非常缓慢，或在完成前停滞。</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>没有找到节点或做种者。此种子似乎已失效。你仍可尝试 — 稍后可能会出现节点。</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>无法连接 Tracker。种子健康度未知。通过 DHT 或其他 Tracker 找到节点后将开始下载。</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>计划开始日期</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>计划开始时间</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>添加新任务</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>种子</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>磁力链接</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>下载到</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>开始</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>标签</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>个文件</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>节点</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>做种</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>种子健康度：</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>较差</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>失效</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>立即开始</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>添加后暂停</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>计划下载</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>请选择一个未来的时间。</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>可输入多个链接，每行一个。</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>无效的磁力链接或哈希</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>粘贴或拖入磁力链接或哈希即可开始下载。</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>将 .torrent 文件拖到 %@ 即可开始下载</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>磁盘空间不足。请更改路径或释放空间。</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>正在获取文件详情...</translation>
    </message>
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
