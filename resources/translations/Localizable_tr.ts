<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ Oynatıcı</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Kullanılabilirlik için izleyiciler ve sürü denetleniyor.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Bu dosyanın tam kopyalarına sahip birden çok kaynak çevrim içi. İndirme hızlı ve güvenilir olmalı.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Az sayıda kaynak var ya da tam kopya yok. İndirme yavaş olabilir ve tamamlanmama riski var.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Çok az eş bulundu ve hiç kaynak yok. İndirme büyük olasılıkla çok yavaş olacak ya da tamamlanmadan duracak.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Hiç eş veya kaynak bulunamadı. Bu torrent ölü görünüyor. Yine de deneyebilirsiniz — eşler daha sonra görünebilir.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>İzleyiciye ulaşılamadı. Torrent durumu bilinmiyor. DHT veya diğer izleyiciler üzerinden eş bulunduğunda indirme başlayacak.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Zamanlanmış başlangıç tarihi</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Zamanlanmış başlangıç saati</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Yeni Görev Ekle</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ekle</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Gözat</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>Torrent</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>Magnet</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>İndirme konumu</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Başlatma</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiketler</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dosya</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>kullanılabilir</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Eşler</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Kaynaklar</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Torrent durumu:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>İyi</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Orta</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Zayıf</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Ölü</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Hemen başlat</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Duraklatılmış ekle</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>İndirmeyi zamanla</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Lütfen ileri bir zaman seçin.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dosya Adı</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Boyut</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Birden fazla bağlantıyı her satıra bir tane olacak şekilde girin.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Geçersiz magnet bağlantısı veya hash</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>İndirmeyi başlatmak için bir magnet bağlantısı veya hash yapıştırın/sürükleyin.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>İndirmeyi başlatmak için bir .torrent dosyasını %@ üzerine sürükleyin</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Yetersiz disk alanı. Lütfen konumu değiştirin veya yer açın.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Dosya ayrıntıları alınıyor...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Dışa aktar</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Günlükler dışa aktarıldı</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Günlükler şuraya kaydedildi:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Günlükler dışa aktarılamadı</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Tamam</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Sistemi takip et</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Açık</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Koyu</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>İndirme tamamlandı</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>İndirmeler tamamlandı</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 görevin indirmesi tamamlandı.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Yetersiz disk alanı</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Yetersiz disk alanı nedeniyle tüm indirmeler duraklatıldı.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@, .torrent dosyaları için varsayılan uygulama yapılamadı.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@, magnet bağlantıları için varsayılan uygulama yapılamadı.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>Uygulama tanımlayıcısı kullanılamıyor.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>%@ uygulamasını varsayılan olmaktan çıkarmak için dosya yöneticisinde veya masaüstünüzün varsayılan uygulama ayarlarında .torrent dosyaları veya magnet bağlantıları için başka bir uygulama seçin.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Riskli dosya Çöp Kutusu’na taşındı</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Görev silinemedi.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>Görev silindi</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>Görev ve dosyalar silindi</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Çöp Kutusu’na taşınan görev ve dosyalar: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Silinen görevler: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Güncellenen görevler: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Güncellenen görevler: %d · Atlanan: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Hiçbir görev silinmedi.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Başarısız: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>İndiriliyor</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Denetleniyor</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Paylaşılanlar</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Duraklatıldı</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Tamamlandı</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Bilinmiyor</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Yok</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gri</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Yeşil</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Mor</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Mavi</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Sarı</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Kırmızı</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Turuncu</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Kullanılamıyor</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Eşleşen görev veya dosya yok.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tümü</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>Devam edenler</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Zamanlananlar</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Tamamlananlar</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Desteklenmeyen dosya</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>İndir</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Şimdi oynat</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Müzik</translation>
    </message>
    <message>
        <source>App</source>
        <translation>Uygulama</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Görüntü</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Diğer</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Varsayılan</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Ada göre</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Tarihe göre</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Boyuta göre</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Artan</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Reklam</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Reklamı gizle</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Azalan</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Duraklat</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Paylaşımı durdur</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Paylaşımı başlat</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Kullanılamıyor</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>SSS</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Sürüm notları</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Geri bildirim gönder</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Görev oluşturuldu</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Görev durumu “İndiriliyor” olarak değişti</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Görev durduruldu</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Görev durumu “Paylaşılıyor” olarak değişti</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Görev tamamlandı</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Görev durumu “Bilinmiyor” olarak değişti</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Dosya doğrulaması başladı</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Dosya doğrulaması tamamlandı</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Dosya doğrulaması başarısız oldu</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Bağlantı yeniden deneniyor</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Bağlantı yeniden denenemedi</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>İzleyiciler yenilendi</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>İzleyiciye yeniden duyuruldu</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>İzleyici eklendi</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>İndirme ayarları değişti</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>İndirme konumu taşınamadı</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Videoyu duraklat</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Videoyu oynat</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Dosya seçilmedi</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Yeni Görev</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Yükleme</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Tüm görevleri başlat</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Tüm görevleri durdur</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>%@ uygulamasından çık</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Dosya</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Torrent ekle…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Magnet bağlantısı ekle…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Yardım</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Günlükleri dışa aktar…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>%@ hakkında</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Derleme %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent zaten eklendi</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>“%@” zaten torrent listenizde.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Yalnızca .torrent dosyaları eklenebilir. Geçerli bir torrent dosyası seçip yeniden deneyin.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Torrent eklenemiyor</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Bu .torrent dosyası bozuk veya okunamıyor. Başka bir torrent dosyası seçip yeniden deneyin.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Bağlantı eklenemiyor</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Bilinen tehdit bulunamadı</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Hiçbir görev güncellenmedi.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Dosya türüne göre filtrele</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Torrentlerde ara</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Torrent dosyası veya magnet bağlantısı ekle</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Dosyalarınızda arayın</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Sıralama ölçütü</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Sıra</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Torrentleri sırala</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Sil</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>%d görev ve dosyaları silinsin mi?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>İndirilen dosyalar Çöp Kutusu’na taşınacak.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Silinecek toplam boyut: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Dosyaları sil</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>%d görev silinsin mi?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Görev kayıtları silinecek ancak indirilen dosyalar diskte kalacak.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>İstatistikler</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Toplam İndirilen:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Toplam Yüklenen:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Oran:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Katkılarınız için teşekkürler.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>İndirme hızı sınırı</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Yükleme hızı sınırı</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Tüm görevleri başlat</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Tüm görevleri durdur</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>İstatistikleri göster</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Sınır yok</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Dosya bulunamadı</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Dosya eksik.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>İndirilen “%@” dosyası artık yok. Silinmiş veya taşınmış olabilir.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>İndirilen “%@” dosyası henüz oluşturulmadı. İndirme başladıktan sonra yeniden deneyin.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Selam, bu torrenti seveceğini düşünüyorum!
Dosyayı tarayıcında açmak için aşağıdaki bağlantıya tıklaman yeterli.
İyi eğlenceler!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Yalnızca ilk 10 bağlantı işlenecek.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Anladım</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Tümünü iptal et</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Torrent sınırı aşıldı</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Torrent dosyası eklenemedi.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Magnet bağlantısı eklenemedi.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Bağlantı işlenemedi.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Torrent dosyası indirildi ancak eklenemedi.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Klasör</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Öğe</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>İndirme klasörünü seçin</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Görevi ve dosyaları sil</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Bu torrenti silmek istediğinizden emin misiniz?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Elle</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Henüz görev yok</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Başlamak için bir .torrent dosyası bırakın veya magnet bağlantısı yapıştırın</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Magnet bağlantısı buraya</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Torrent ekle</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Magnet bağlantısı ekle</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Görevi durdur</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Magnet bağlantısını kopyala</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Görev bilgilerini göster</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Klasörde göster</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>İndirmeyi düzenle</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>İndirilen dosyaları doğrula</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Bağlantıyı yeniden dene</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Bağlantı yeniden denenemedi</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Bağlantı yeniden deneniyor</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Güvenlik taraması</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Tehditler taranıyor…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Oranda paylaşımı durdur</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Görevi sil</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Magnet bağlantısı kopyalandı</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Görevi başlat</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Paylaşım bağlantısı kullanılamıyor.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>Görev kaydı silinecek ancak indirilen dosyalar diskte kalacak.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Yerel dosyalar denetlenirken görev geçici olarak duraklatılır. İndirilmiş parçalar korunur.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Doğrula</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Dosyalar doğrulandı</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Dosyalar doğrulanamadı</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>İndirme konumu kullanılamıyor.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Dosya denetimi başarısız oldu. Yeniden denemek için görevi başlatın.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Tehdit bulunamadı.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Düşük risk.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Orta risk.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Yüksek risk.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Henüz doğrulanmadı.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Tarama başarısız oldu.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Güvenlik taraması sonucu</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>İndirmeyi duraklat</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>İndirmeye devam et</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Yine de devam et</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Taramayı yeniden dene</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Bu torrentte küçük güven uyarıları var. İndirilen dosyaları açmadan önce kaynağı gözden geçirin.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Bu torrentte birden çok şüpheli işaret var. İndirmeyi duraklatmanız önerilir.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Bu torrent büyük olasılıkla güvenli değil. Görevi silmeniz önerilir.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ bu torrenti henüz doğrulayamadı. Yalnızca kaynağa güveniyorsanız devam edin.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Görevi seç</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Seç</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Ayarlar...</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistem</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Genel</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>İndirilenler</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Yasal</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>%@ uygulamasını varsayılan torrent istemciniz yapın</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>İndirmeyi başlatmak için %@ uygulamasının panonuza erişmesine izin verin</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Sistem bildirimlerine izin ver</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Oturum açtığınızda %@ uygulamasını başlat</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Varsayılan Torrent İstemcisi</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Oturum Açılışında Başlat</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Oturum açılışında başlatmayı tamamlamak için Sistem Ayarları &gt; Genel &gt; Oturum Açma Öğeleri'nde %@ uygulamasına izin verin.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Dil tercihi</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Görünüm modu</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Varsayılan Yol</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>İndirmeden sonra paylaş</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Açık kaynaklı yazılımların lisanslarını ve kaynak kodunu görüntüleyin.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>İndirildi</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Dosya ayrıntıları henüz kullanılamıyor.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>İndirmek için en az bir dosya seçin.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>İndirme güncellenemedi.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Uygula</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>İndirme görevi güncellendi</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>İndirilen dosya bulunamadı. Düzenlemeden önce konumunu güncellemek için indirilen dosyaları doğrulayın.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Torrent’i paylaş</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mesaj</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Torrent bağlantısı</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopyala</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Paylaşım mesajı ve bağlantısı kopyalandı!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Paylaşım bağlantısı kopyalandı!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Görev bilgisi</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Ayrıntılar</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Günlük</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Görev bilgisi kullanılamıyor.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Kaydedildiği yer</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Başlangıç tarihi</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>İndirme hızı</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Yüklenen</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Yükleme hızı</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Kalan süre</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Geçen süre</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Torrent dosyaları (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>İlerleme</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Video hazırlanıyor…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Arabelleğe alınıyor…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Veri bekleniyor. Devam etmek için görevi sürdürün.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Desteklenmeyen biçim.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Bu video oynatılamadı.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Tekrar Dene</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Video ses düzeyi</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Tam Ekranı Aç/Kapat</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Oynatma konumu</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Oynatılabilir dosyalar</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Güncellemeleri Denetle</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Güncellemeler</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Güncellemeleri otomatik olarak denetle</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Güncellemeleri otomatik olarak indir</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Varsayılan yap</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Varsayılan torrent istemcisi</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Daha Fazla Bilgi</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Ayrıntıları Görüntüle</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Yükleniyor…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Bu sayfa yüklenemedi. Lütfen tekrar deneyin.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Yeniden Dene</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Güncelleme mevcut</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Güncelleme doğrulanıyor</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Güncelleme yüklenmeye hazır</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Güncelleme yükleniyor</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Güncellemeler denetlenemiyor</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>Güncelleme denetimi kapalı</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>İlerlemeyi Göster</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Güncellemeyi Yükle</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Güncellemeleri Denetle...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Yazılım Güncelleme</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>%@ uygulamasının yeni bir sürümü mevcut!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>%@ uygulamasının yeni sürümü yüklenmeye hazır!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ artık mevcut; sizdeki sürüm %3$@. Şimdi indirmek ister misiniz?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ artık mevcut; sizdeki sürüm %3$@.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ indirildi ve kullanıma hazır! Şimdi yükleyip %1$@ uygulamasını yeniden başlatmak ister misiniz?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Bu Sürümü Atla</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Daha Sonra Hatırlat</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Daha Fazla Bilgi…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Sürüm notlarını görüntüle</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Yükle ve Yeniden Başlat</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Güncellemeler denetleniyor…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Güncelleme indiriliyor…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ indirildi</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ / %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Güncelleme açılıyor…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Yüklemeye Hazır</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Daha Sonra</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Güncelleme yükleniyor…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Güncelsiniz!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ şu anda mevcut olan en yeni sürümdür.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Güncelleme Hatası!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Güncelleme bilgileri alınırken bir hata oluştu. Lütfen daha sonra tekrar deneyin.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Kullanıcı Sözleşmesi</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Kabul Et ve Devam Et</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Devam ederek [**Kullanım Koşullarımızı**](https://www.vendrel.example/legal/terms-of-use/) ve [**Gizlilik Politikamızı**](https://www.vendrel.example/legal/privacy-policy/) kabul etmiş olursunuz.</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Açık Kaynak Lisansları</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>İlgili Kaynak Kodunu İndir</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Üçüncü Taraf Bildirimleri</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>%@ okunamadı: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>%@ yazılamadı: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Dosya</numerusform>
        </translation>
    </message>
</context>
</TS>
