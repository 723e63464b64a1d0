<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>Localizable</name>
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
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in Finder or System Settings.</source>
        <translation>%@ をデフォルトから外すには、システム設定で .torrent ファイルまたはマグネットリンクに別のアプリを選択してください。</translation>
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
</context>
</TS>
