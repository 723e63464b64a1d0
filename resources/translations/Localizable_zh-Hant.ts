<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ 播放器</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>正在檢查 Tracker 和節點群的即時可用性。</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>多個做種者在線且擁有此檔案的完整副本。下載應會快速穩定。</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>做種者很少或沒有完整副本。下載可能較慢，且有無法完成的風險。</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>節點極少且沒有做種者。下載可能非常緩慢，或在完成前停滯。</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>找不到節點或做種者。此種子似乎已失效。你仍可嘗試 — 稍後可能會出現節點。</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>無法連線至 Tracker。種子健康度未知。透過 DHT 或其他 Tracker 找到節點後將開始下載。</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>排程開始日期</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>排程開始時間</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>新增任務</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>瀏覽</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>種子</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>磁力連結</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>下載到</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>標籤</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>個檔案</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>節點</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>做種</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>種子健康度：</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>良好</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>普通</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>較差</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>失效</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>立即開始</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>新增後暫停</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>排程下載</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>請選擇一個未來的時間。</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>檔案名稱</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大小</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>可輸入多個連結，每行一個。</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>無效的磁力連結或雜湊值</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>貼上或拖入磁力連結或雜湊值即可開始下載。</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>將 .torrent 檔案拖到 %@ 即可開始下載</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>磁碟空間不足。請變更路徑或釋放空間。</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>正在取得檔案詳細資料...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>已匯出記錄</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>記錄已儲存至:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>無法匯出記錄</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>好</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>下載完成</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>下載完成</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 個任務已完成下載。</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>磁碟空間不足</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>由於磁碟空間不足,所有下載已暫停。</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>無法將 %@ 設為 .torrent 檔案的預設 App。</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>無法將 %@ 設為磁力連結的預設 App。</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>無法取得 App 識別碼。</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>若不再以 %@ 為預設 App，請在檔案管理員或桌面環境的預設應用程式設定中為 .torrent 檔案或磁力連結選擇其他 App。</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>有風險的檔案已移到垃圾桶</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>無法刪除任務。</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>任務已刪除</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>任務和檔案已刪除</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>已移到垃圾桶的任務和檔案:%d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>已刪除的任務:%d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>已更新的任務:%d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>已更新的任務:%d · 已略過:%d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>沒有刪除任何任務。</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>失敗:%d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>下載中</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>檢查中</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>做種中</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>已暫停</translation>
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
        <translation>無</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>灰色</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>綠色</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>紫色</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>藍色</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>黃色</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>紅色</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>橙色</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>無法使用</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>沒有符合的任務或檔案。</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>進行中</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>已排程</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>已完成</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>不支援的檔案</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>立即播放</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>影片</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>音樂</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>圖片</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>預設</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>依名稱</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>依日期</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>依大小</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>遞增</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>廣告</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>隱藏廣告</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>遞減</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>停止做種</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>開始做種</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>無法使用</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常見問題</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>版本說明</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>提供意見回饋</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>已建立任務</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>任務狀態已變更為「下載中」</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>已停止任務</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>任務狀態已變更為「做種中」</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>任務已完成</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>任務狀態已變更為「未知」</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>已開始檔案驗證</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>檔案驗證已完成</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>檔案驗證失敗</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>已開始重試連線</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>重試連線失敗</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>已重新整理 Tracker</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>已重新向 Tracker 回報</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>已新增 Tracker</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>已變更下載設定</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>無法移動下載位置</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>暫停影片</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>播放影片</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>未選取檔案</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>新增任務</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>上傳</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>開始所有任務</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>停止所有任務</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>結束 %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>檔案</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>新增種子…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>新增磁力連結…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>匯出記錄…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>關於 %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>版本 %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>種子已新增過</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>「%@」已在你的種子列表中。</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>只能新增 .torrent 檔案。請選擇有效的種子檔案後再試一次。</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>無法新增種子</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>此 .torrent 檔案已損毀或無法讀取。請選擇其他種子檔案後再試一次。</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>無法新增連結</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>未發現已知威脅</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>沒有更新任何任務。</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>依檔案類型篩選</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>搜尋種子</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>新增種子檔案或磁力連結</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>搜尋你的檔案</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>排序方式</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>順序</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>排序種子</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>要刪除 %d 個任務及檔案嗎?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>已下載的檔案將移到垃圾桶。</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>要刪除的總大小:%@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>刪除檔案</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>要刪除 %d 個任務嗎?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>任務記錄將被刪除,但已下載的檔案會保留在磁碟上。</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>統計資料</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>總下載量：</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>總上傳量：</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>分享率：</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>感謝您的貢獻。</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>下載速度限制</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>上傳速度限制</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>開始所有任務</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>停止所有任務</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>顯示統計資料</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>無限制</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>找不到檔案</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>檔案遺失。</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>已下載的檔案「%@」已不存在,可能已被刪除或移動。</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>已下載的檔案「%@」尚未建立。請在下載開始後再試一次。</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>嘿,我覺得你會喜歡這個種子!
只要點一下下方的連結,就能在瀏覽器中開啟檔案。
好好享受吧!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>只會處理前 10 個連結。</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>全部取消</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>超過種子數量上限</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>無法新增種子檔案。</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>無法新增磁力連結。</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>無法處理此連結。</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>種子檔案已下載,但無法新增。</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>資料夾</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>項目</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>選擇下載資料夾</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>刪除任務和檔案</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>確定要刪除這個種子嗎?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>尚無任務</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>拖入 .torrent 檔案或貼上磁力連結即可開始</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>在此輸入磁力連結</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>新增種子</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>新增磁力連結</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>停止任務</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>拷貝磁力連結</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>顯示任務資訊</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>在資料夾中顯示</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>編輯下載</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>驗證已下載的檔案</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>重試連線</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>無法重試連線</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>正在重試連線</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>安全性掃描</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>正在掃描威脅…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>達到分享率時停止做種</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>刪除任務</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>已拷貝磁力連結</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>開始任務</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>無法使用分享連結。</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>任務記錄將被刪除,但已下載的檔案會保留在磁碟上。</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>檢查本機檔案時任務會暫時暫停,已下載的部分會保留。</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>驗證</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>檔案已驗證</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>無法驗證檔案</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>無法使用下載位置。</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>檔案檢查失敗。請開始任務以重試。</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>未發現威脅。</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>低風險。</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>中風險。</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>高風險。</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>尚未驗證。</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>掃描失敗。</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>安全性掃描結果</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>暫停下載</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>繼續下載</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>仍要繼續</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>重新掃描</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>種子:%@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>此種子有輕微的可信度疑慮。開啟已下載的檔案前,請先確認來源。</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>此種子有多項可疑的可信度疑慮。建議暫停下載。</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>此種子很可能不安全。建議刪除此任務。</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ 尚無法驗證此種子。請僅在你信任來源時繼續。</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>選取任務</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>選擇</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>設定…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系統</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>下載</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>法律資訊</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>將 %@ 設為預設種子用戶端</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>允許 %@ 存取剪貼簿以開始下載任務</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>允許系統通知</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>登入時啟動 %@</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>預設種子用戶端</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>登入時啟動</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>請在「系統設定 &gt; 一般 &gt; 登入項目」中允許 %@，以完成登入時啟動的設定。</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>語言偏好</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>外觀模式</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>預設路徑</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>下載完成後做種</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>檢視開源軟體的授權條款與原始碼。</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>已下載</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>檔案詳細資訊尚無法使用。</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>請至少選擇一個要下載的檔案。</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>無法更新下載。</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>下載任務已更新</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>找不到已下載的檔案。請先驗證已下載的檔案以更新其位置，然後再編輯。</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>分享種子</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>訊息</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>種子連結</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>拷貝</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>已拷貝分享訊息與連結！</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>已拷貝分享連結！</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>任務資訊</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳細資訊</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>記錄</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>無法取得任務資訊。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>儲存位置</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>開始日期</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>下載速度</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>已上傳</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>上傳速度</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>剩餘時間</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>已用時間</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>種子檔案（%d）</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>進度</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>正在準備影片…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>正在緩衝…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>正在等待資料。繼續任務即可繼續播放。</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>不支援的格式。</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>無法播放此影片。</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>再試一次</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>影片音量</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>切換全螢幕</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>播放位置</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>可播放的檔案</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>檢查更新</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>自動檢查更新</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>自動下載更新</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>設為預設</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>預設 Torrent 用戶端</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>瞭解更多</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>檢視詳細資訊</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>正在載入…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>無法載入此頁面。請再試一次。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>有可用的更新</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>正在驗證更新</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>更新已可安裝</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>正在安裝更新</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>無法檢查更新</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>更新檢查已關閉</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>已關閉</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>顯示進度</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>安裝更新</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>檢查更新...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>軟體更新</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>%@ 有新版本可用！</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>%@ 的新版本已可安裝！</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ 現已推出，你的版本是 %3$@。要現在下載嗎？</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ 現已推出，你的版本是 %3$@。</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ 已下載並可使用！要現在安裝並重新啟動 %1$@ 嗎？</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>略過此版本</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍後提醒我</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>瞭解更多…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>檢視版本說明</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>安裝並重新啟動</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在檢查更新…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>正在下載更新…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>已下載 %@</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ / %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>正在解壓縮更新…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>已可安裝</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>稍後</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>正在安裝更新…</translation>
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
        <translation>更新錯誤！</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>取得更新資訊時發生錯誤。請稍後再試。</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>使用者協議</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>同意並繼續</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>繼續即表示你同意我們的[**使用條款**](https://www.vendrel.example/legal/terms-of-use/)及[**隱私權政策**](https://www.vendrel.example/legal/privacy-policy/)。</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>開放原始碼授權</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>下載對應的原始碼</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>第三方聲明</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>無法讀取 %@：%@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>無法寫入 %@：%@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n 個檔案</numerusform>
        </translation>
    </message>
</context>
</TS>
