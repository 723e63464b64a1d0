<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ 播放器</translation>
    </message>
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
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>要取消 %@ 作为默认应用，请在文件管理器或桌面环境的默认应用程序设置中为 .torrent 文件或磁力链接选择其他应用。</translation>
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
    <message>
        <source>Unsupported file</source>
        <translation>不支持的文件</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>立即播放</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音乐</translation>
    </message>
    <message>
        <source>App</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>默认</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>按名称</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>按日期</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>按大小</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>升序</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>广告</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>隐藏广告</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>降序</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>停止做种</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>开始做种</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>不可用</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常见问题</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>发行说明</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>提供反馈</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>任务已创建</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>任务状态已变为“下载中”</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>任务已停止</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>任务状态已变为“做种中”</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>任务已完成</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>任务状态已变为“未知”</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>文件校验已开始</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>文件校验已完成</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>文件校验失败</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>已开始重试连接</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>重试连接失败</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Tracker 已刷新</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>已重新向 Tracker 汇报</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>已添加 Tracker</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>下载设置已更改</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>移动下载位置失败</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>暂停视频</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>播放视频</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>未选择文件</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>新建任务</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>开始所有任务</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>停止所有任务</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>退出 %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>添加种子…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>添加磁力链接…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>导出日志…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>关于 %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>版本 %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>种子已添加</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>“%@”已在你的种子列表中。</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>只能添加 .torrent 文件。请选择有效的种子文件后重试。</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>无法添加种子</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>此 .torrent 文件已损坏或无法读取。请选择其他种子文件后重试。</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>无法添加链接</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>未发现已知威胁</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>没有任务被更新。</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>按文件类型筛选</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>搜索种子</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>添加种子文件或磁力链接</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>搜索你的文件</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>顺序</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>排序种子</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>删除 %d 个任务及文件?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>已下载的文件将被移到废纸篓。</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>要删除的总大小:%@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>删除文件</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>删除 %d 个任务?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>任务记录将被删除,但已下载的文件会保留在磁盘上。</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>总下载量：</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>总上传量：</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>分享率：</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>感谢您的贡献。</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>下载限速</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>上传限速</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>开始所有任务</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>停止所有任务</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>显示统计</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>不限速</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>找不到文件</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>文件缺失。</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>已下载的文件“%@”已不存在,可能已被删除或移动。</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>已下载的文件“%@”尚未创建。请在下载开始后重试。</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>嘿,我觉得你会喜欢这个种子!
只需点击下面的链接,即可在浏览器中打开文件。
尽情享受吧!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>仅会处理前 10 个链接。</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>全部取消</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>超出种子数量上限</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>无法添加种子文件。</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>无法添加磁力链接。</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>无法处理该链接。</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>种子文件已下载,但无法添加。</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>项</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>选择下载文件夹</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>删除任务和文件</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>确定要删除这个种子吗?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>暂无任务</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>拖入 .torrent 文件或粘贴磁力链接即可开始</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>在此输入磁力链接</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>添加种子</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>添加磁力链接</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>停止任务</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>复制磁力链接</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>显示任务信息</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>在文件夹中显示</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>编辑下载</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>校验已下载的文件</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>重试连接</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>无法重试连接</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>正在重试连接</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>安全扫描</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>正在扫描威胁…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>达到分享率后停止做种</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>删除任务</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>磁力链接已复制</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>开始任务</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>分享链接不可用。</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>任务记录将被删除,但已下载的文件会保留在磁盘上。</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>检查本地文件时任务会暂时暂停,已下载的部分将被保留。</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>校验</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>文件已校验</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>无法校验文件</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>下载位置不可用。</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>文件检查失败。请开始任务以重试。</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>未发现威胁。</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>低风险。</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>中风险。</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>高风险。</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>尚未验证。</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>扫描失败。</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>安全扫描结果</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>暂停下载</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>继续下载</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>仍然继续</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>重新扫描</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>种子:%@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>此种子存在轻微的可信度问题。打开已下载的文件前,请先核实来源。</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>此种子存在多个可疑的可信度问题。建议暂停下载。</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>此种子很可能不安全。建议删除该任务。</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ 尚未能验证此种子。仅在你信任来源时继续。</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>选择任务</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>选择</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>设置…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>General</source>
        <translation>通用</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>法律信息</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>将 %@ 设为默认种子客户端</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>允许 %@ 访问剪贴板以开始下载任务</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>允许系统通知</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>登录时启动 %@</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>默认种子客户端</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>登录时启动</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>请在“系统设置 &gt; 通用 &gt; 登录项”中允许 %@，以完成登录时启动的设置。</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>语言偏好</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>外观模式</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>默认路径</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>下载完成后做种</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>查看开源软件的许可证和源代码。</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>已下载</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>文件详细信息尚不可用。</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>请至少选择一个要下载的文件。</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>无法更新下载。</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>下载任务已更新</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>找不到已下载的文件。请先验证已下载的文件以更新其位置，然后再编辑。</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>分享种子</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>种子链接</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>已复制分享消息和链接！</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>已复制分享链接！</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>任务信息</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>日志</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>任务信息不可用。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>保存位置</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>开始日期</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>下载速度</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>已上传</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>上传速度</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>已用时间</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>种子文件（%d）</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>正在准备视频…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>正在缓冲…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>正在等待数据。继续任务即可继续播放。</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>不支持的格式。</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>无法播放此视频。</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>视频音量</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>切换全屏</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>播放位置</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>可播放的文件</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>自动检查更新</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>自动下载更新</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>默认种子客户端</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>了解更多</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>查看详情</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>正在载入…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>无法载入此页面。请重试。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>有可用更新</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>正在验证更新</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>更新已可安装</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>正在安装更新</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>无法检查更新</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>更新检查已关闭</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>已关闭</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>显示进度</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>安装更新</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>检查更新...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>软件更新</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>%@ 有新版本可用！</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>%@ 的新版本已可安装！</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ 现已推出，你的版本是 %3$@。要现在下载吗？</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ 现已推出，你的版本是 %3$@。</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ 已下载并可使用！要现在安装并重新启动 %1$@ 吗？</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>跳过这个版本</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>以后提醒我</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>了解更多…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>查看发行说明</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>安装并重新启动</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>正在下载更新…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>已下载 %@</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ / %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>正在解压更新…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>已可安装</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>以后</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>正在安装更新…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>已是最新版本！</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ 是目前可用的最新版本。</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>更新错误！</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>获取更新信息时出错。请稍后再试。</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>用户协议</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>同意并继续</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>继续即表示你同意我们的[**使用条款**](https://www.vendrel.example/legal/terms-of-use/)和[**隐私政策**](https://www.vendrel.example/legal/privacy-policy/)。</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>开源许可</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>下载相应源代码</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>第三方声明</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>无法读取 %@：%@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>无法写入 %@：%@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n 个文件</numerusform>
        </translation>
    </message>
</context>
</TS>
