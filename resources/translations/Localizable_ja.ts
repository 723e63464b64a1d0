<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ プレーヤー</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>トラッカーとスウォームで現在の入手可能性を確認しています。</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>このファイルの完全なコピーを持つシーダーが複数オンラインです。高速で安定したダウンロードが期待できます。</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>シーダーが少ないか、完全なコピーがありません。ダウンロードが遅く、完了しない可能性があります。</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>ピアがごくわずかで、シーダーが見つかりません。ダウンロードは非常に遅いか、完了前に止まる可能性があります。</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>ピアもシーダーも見つかりません。このTorrentは停止しているようです。試すことはできます — 後でピアが現れるかもしれません。</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>トラッカーに接続できませんでした。Torrentの状態は不明です。DHTや他のトラッカーでピアが見つかるとダウンロードが始まります。</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>予約開始日</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>予約開始時刻</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>新しいタスクを追加</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>ブラウズ</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>Torrent</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>マグネット</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>保存先</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>開始</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>タグ</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>空き</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>ピア</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>シード</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Torrentの状態:</translation>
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
        <translation>不良</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>今すぐ開始</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>一時停止で追加</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>ダウンロードを予約</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>未来の時刻を選択してください。</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>サイズ</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>複数のリンクを1行に1つずつ入力してください。</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>無効なマグネットリンクまたはハッシュ</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>マグネットリンクまたはハッシュを貼り付け/ドラッグしてダウンロードを開始します。</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>.torrentファイルを%@にドラッグしてダウンロードを開始します</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>ディスクの空き容量が不足しています。保存先を変更するか、空き容量を確保してください。</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>ファイルの詳細を取得中...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>書き出す</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>ログを書き出しました</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>ログの保存先:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>ログを書き出せませんでした</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>システムに合わせる</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>ライト</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>ダーク</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>ダウンロード完了</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>ダウンロード完了</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 件のタスクのダウンロードが完了しました。</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>ディスクの空き容量が不足しています</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>ディスクの空き容量が不足しているため、すべてのダウンロードを一時停止しました。</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ を .torrent ファイルのデフォルトアプリにできませんでした。</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ をマグネットリンクのデフォルトアプリにできませんでした。</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>アプリの識別子を取得できません。</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>%@ をデフォルトから外すには、ファイルマネージャまたはデスクトップの既定のアプリケーション設定で、.torrent ファイルまたはマグネットリンクに別のアプリを選択してください。</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>危険なファイルをゴミ箱に移動しました</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>タスクを削除できませんでした。</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>タスクを削除しました</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>タスクとファイルを削除しました</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>ゴミ箱に移動したタスクとファイル: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>削除したタスク: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>更新したタスク: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>更新したタスク: %d · スキップ: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>削除したタスクはありません。</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>失敗: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>ダウンロード中</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>確認中</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>シード中</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>一時停止中</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>完了</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>不明</translation>
    </message>
    <message>
        <source>None</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>グレイ</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>グリーン</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>パープル</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>ブルー</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>イエロー</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>レッド</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>オレンジ</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>利用できません</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>一致するタスクまたはファイルはありません。</translation>
    </message>
    <message>
        <source>All</source>
        <translation>すべて</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>進行中</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>予約済み</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>完了済み</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>サポートされていないファイル</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>ダウンロード</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>今すぐ再生</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>ビデオ</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>ミュージック</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>画像</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>その他</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>デフォルト</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>名前順</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>日付順</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>サイズ順</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>昇順</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>広告</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>広告を非表示</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>降順</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>シードを停止</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>シードを開始</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>利用不可</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>よくある質問</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>リリースノート</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>フィードバックを送信</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>タスクを作成しました</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>タスクの状態が「ダウンロード中」に変わりました</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>タスクを停止しました</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>タスクの状態が「シード中」に変わりました</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>タスクが完了しました</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>タスクの状態が「不明」に変わりました</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>ファイルの検証を開始しました</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>ファイルの検証が完了しました</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>ファイルの検証に失敗しました</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>接続の再試行を開始しました</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>接続の再試行に失敗しました</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>トラッカーを更新しました</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>トラッカーに再アナウンスしました</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>トラッカーを追加しました</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>ダウンロード設定を変更しました</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>ダウンロード場所の移動に失敗しました</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>ビデオを一時停止</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>ビデオを再生</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>ファイルが選択されていません</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>新規タスク</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>アップロード</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>すべてのタスクを開始</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>すべてのタスクを停止</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>%@ を終了</translation>
    </message>
    <message>
        <source>File</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Torrentを追加...</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>マグネットリンクを追加...</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>ログを書き出す...</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>%@ について</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>ビルド %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrentはすでに追加されています</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>「%@」はすでにTorrentリストにあります。</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>追加できるのは .torrent ファイルのみです。有効なTorrentファイルを選択して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Torrentを追加できません</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>この .torrent ファイルは破損しているか、読み込めません。別のTorrentファイルを選択して、もう一度お試しください。</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>リンクを追加できません</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>既知の脅威は見つかりませんでした</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>更新したタスクはありません。</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>ファイルの種類で絞り込む</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Torrentを検索</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Torrentファイルまたはマグネットリンクを追加</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>ファイルを検索</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>並べ替え</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>順序</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Torrentを並べ替え</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>%d 件のタスクとファイルを削除しますか?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>ダウンロードしたファイルはゴミ箱に移動されます。</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>削除する合計サイズ: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>ファイルを削除</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>%d 件のタスクを削除しますか?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>タスクの記録は削除されますが、ダウンロードしたファイルはディスクに残ります。</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>統計</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>合計ダウンロード量:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>合計アップロード量:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>共有比率:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>ご協力ありがとうございます。</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>ダウンロード速度の制限</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>アップロード速度の制限</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>すべてのタスクを開始</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>すべてのタスクを停止</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>統計を表示</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>制限なし</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>ファイルがありません。</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>ダウンロードしたファイル「%@」はもう存在しません。削除または移動された可能性があります。</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>ダウンロードしたファイル「%@」はまだ作成されていません。ダウンロードの開始後にもう一度お試しください。</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>このTorrent、きっと気に入ると思います!
下のリンクをクリックするだけで、ブラウザでファイルを開けます。
お楽しみください!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>最初の10件のリンクのみ処理されます。</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>了解</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>すべてキャンセル</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Torrentの上限を超えました</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Torrentファイルを追加できませんでした。</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>マグネットリンクを追加できませんでした。</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>リンクを処理できませんでした。</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Torrentファイルはダウンロードされましたが、追加できませんでした。</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>フォルダ</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>項目</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>ダウンロードフォルダを選択</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>タスクとファイルを削除</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>このTorrentを削除してもよろしいですか?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>タスクはまだありません</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>.torrent ファイルをドロップするか、マグネットリンクを貼り付けて開始します</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>ここにマグネットリンク</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Torrentを追加</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>マグネットリンクを追加</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>タスクを停止</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>マグネットリンクをコピー</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>タスク情報を表示</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>フォルダに表示</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>ダウンロードを編集</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>ダウンロードしたファイルを検証</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>接続を再試行</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>接続を再試行できませんでした</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>接続を再試行しています</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>セキュリティスキャン</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>脅威をスキャン中…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>指定の比率でシードを停止</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>タスクを削除</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>マグネットリンクをコピーしました</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>タスクを開始</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>共有リンクを利用できません。</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>タスクの記録は削除されますが、ダウンロードしたファイルはディスクに残ります。</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>ローカルファイルを確認する間、タスクは一時停止します。ダウンロード済みの部分は保持されます。</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>検証</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>ファイルを検証しました</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>ファイルを検証できませんでした</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>ダウンロード場所を利用できません。</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>ファイルの確認に失敗しました。タスクを開始して再試行してください。</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>脅威は見つかりませんでした。</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>低リスク。</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>中リスク。</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>高リスク。</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>まだ検証されていません。</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>スキャンに失敗しました。</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>セキュリティスキャンの結果</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>ダウンロードを一時停止</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>ダウンロードを続ける</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>このまま続ける</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>スキャンを再試行</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>このTorrentには軽微な注意点があります。ダウンロードしたファイルを開く前に、入手元を確認してください。</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>このTorrentには疑わしい点が複数あります。ダウンロードを一時停止することをおすすめします。</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>このTorrentは安全でない可能性が高いです。タスクを削除することをおすすめします。</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ はまだこのTorrentを検証できていません。入手元を信頼できる場合のみ続行してください。</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>タスクを選択</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>選択</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>設定...</translation>
    </message>
    <message>
        <source>System</source>
        <translation>システム</translation>
    </message>
    <message>
        <source>General</source>
        <translation>一般</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>ダウンロード</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>法的情報</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>%@をデフォルトのTorrentクライアントにする</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>ダウンロードを開始するために%@にクリップボードへのアクセスを許可</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>システム通知を許可</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>ログイン時に%@を起動</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>デフォルトのTorrentクライアント</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>ログイン時に起動</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>ログイン時の起動を有効にするには、システム設定 &gt; 一般 &gt; ログイン項目で%@を許可してください。</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>言語設定</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>外観モード</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>デフォルトのパス</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>ダウンロード後にシード</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>オープンソースソフトウェアのライセンスとソースコードを表示します。</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>ダウンロード済み</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>ファイルの詳細はまだ利用できません。</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>ダウンロードするファイルを1つ以上選択してください。</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>ダウンロードを更新できませんでした。</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>適用</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>ダウンロードタスクを更新しました</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>ダウンロードしたファイルが見つかりません。編集する前に、ダウンロード済みファイルを検証して場所を更新してください。</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>トレントを共有</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>メッセージ</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>トレントリンク</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>共有メッセージとリンクをコピーしました！</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>共有リンクをコピーしました！</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>タスク情報</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>詳細</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>ログ</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>タスク情報を利用できません。</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名前</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>保存先</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>開始日</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>ダウンロード速度</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>アップロード済み</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>アップロード速度</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>残り時間</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>経過時間</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>トレントファイル（%d）</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>進行状況</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>ビデオを準備中…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>バッファリング中…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>データを待っています。続けるにはタスクを再開してください。</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>サポートされていない形式です。</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>このビデオを再生できませんでした。</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>ビデオの音量</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>フルスクリーンの切り替え</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>再生位置</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>再生可能なファイル</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>アップデートを確認</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>アップデート</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>アップデートを自動的に確認</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>アップデートを自動的にダウンロード</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>デフォルトにする</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>デフォルトのトレントクライアント</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>詳しく見る</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>詳細を表示</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>読み込み中…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>このページを読み込めません。もう一度お試しください。</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>アップデートがあります</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>アップデートを検証中</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>アップデートのインストール準備ができました</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>アップデートをインストール中</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>アップデートを確認できません</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>アップデートの確認はオフです</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>進行状況を表示</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>アップデートをインストール</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>アップデートを確認...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>ソフトウェア・アップデート</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>%@ の新しいバージョンがあります！</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>%@ の新しいバージョンをインストールする準備ができました！</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ が利用可能になりました（現在のバージョンは %3$@）。今すぐダウンロードしますか？</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ が利用可能になりました（現在のバージョンは %3$@）。</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ のダウンロードが完了し、使用できるようになりました。今すぐインストールして %1$@ を再起動しますか？</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>このバージョンをスキップ</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>後で通知</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>詳しく見る…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>リリースノートを表示</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>インストールして再起動</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>アップデートを確認中…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>アップデートをダウンロード中…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ ダウンロード済み</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ / %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>アップデートを展開中…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>インストールの準備完了</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>後で</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>アップデートをインストール中…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>最新の状態です！</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ が現在利用可能な最新バージョンです。</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>アップデートエラー！</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>アップデート情報の取得中にエラーが発生しました。後でもう一度お試しください。</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>ユーザー契約</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>同意して続ける</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>続行すると、[**利用規約**](https://www.vendrel.example/legal/terms-of-use/)および[**プライバシーポリシー**](https://www.vendrel.example/legal/privacy-policy/)に同意したものとみなされます。</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>オープンソースライセンス</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>対応するソースコードをダウンロード</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>サードパーティに関する通知</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>%@ を読み込めませんでした: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>%@ に書き込めませんでした: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n ファイル</numerusform>
        </translation>
    </message>
</context>
</TS>
