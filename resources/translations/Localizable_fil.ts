<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fil">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ Player</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Sinusuri ang mga tracker at ang swarm para sa kasalukuyang availability.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Maraming seeder ang online na may kumpletong kopya ng file na ito. Dapat mabilis at maaasahan ang pag-download.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Kaunti ang seeder o walang kumpletong kopya. Maaaring mabagal ang pag-download at posibleng hindi ito matapos.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Napakakaunting peer at walang seeder. Malamang na napakabagal ng pag-download o titigil ito bago matapos.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Walang nahanap na peer o seeder. Mukhang patay na ang torrent na ito. Maaari mo pa ring subukan — maaaring may lumabas na peer mamaya.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Hindi maabot ang tracker. Hindi alam ang kalusugan ng torrent. Magsisimula ang pag-download kapag may nahanap na peer sa DHT o ibang tracker.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Nakaiskedyul na petsa ng pagsisimula</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Nakaiskedyul na oras ng pagsisimula</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Magdagdag ng Bagong Gawain</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Kanselahin</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Idagdag</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Mag-browse</translation>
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
        <translation>I-download sa</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Simula</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Mga Tag</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Mga File</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Available</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Mga Peer</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Mga Seed</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Kalusugan ng Torrent:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Maayos</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Katamtaman</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Mahina</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Patay</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Simulan ngayon</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Idagdag nang naka-pause</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Iiskedyul ang pag-download</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Pumili ng oras sa hinaharap.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Pangalan ng File</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Laki</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Maglagay ng maraming link, isa bawat linya.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Di-wastong magnet link o hash</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>I-paste/i-drag ang isang magnet link o hash para magsimulang mag-download.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>I-drag ang isang .torrent file sa %@ para magsimulang mag-download</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Kulang ang espasyo sa disk. Palitan ang path o magbakante ng espasyo.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Kinukuha ang mga detalye ng file...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>I-export</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Na-export ang mga Log</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Na-save ang mga log sa:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Hindi Ma-export ang mga Log</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Sundin ang System</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Maliwanag</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Madilim</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Natapos ang Download</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Natapos ang mga Download</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 gawain ang natapos mag-download.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Kulang ang Espasyo sa Disk</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Na-pause ang lahat ng download dahil kulang ang espasyo sa disk.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>Hindi magawang default na app ang %@ para sa mga .torrent file.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>Hindi magawang default na app ang %@ para sa mga magnet link.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>Hindi available ang identifier ng app.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Para alisin ang %@ bilang default, pumili ng ibang app para sa mga .torrent file o magnet link sa file manager o sa mga setting ng mga default na application ng iyong desktop.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Inilipat sa Basurahan ang mapanganib na file</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Hindi mabura ang gawain.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>Nabura na ang gawain</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>Nabura na ang gawain at mga file</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Mga gawain at file na inilipat sa Basurahan: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Mga binurang gawain: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Mga na-update na gawain: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Mga na-update na gawain: %d · Nilaktawan: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Walang binurang gawain.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Nabigo: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Nagda-download</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Sinusuri</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Nagse-seed</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Naka-pause</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Nakumpleto</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Hindi Alam</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Wala</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Abo</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Berde</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Asul</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Dilaw</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Pula</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Kahel</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Hindi available</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Walang tumutugmang gawain o file.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Lahat</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>Kasalukuyan</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Naka-iskedyul</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Kumpleto</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Hindi suportadong file</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>I-download</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>I-play Ngayon</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musika</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Larawan</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Iba pa</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Ayon sa Pangalan</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Ayon sa Petsa</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Ayon sa Laki</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Pataas</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Patalastas</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Itago ang patalastas</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Pababa</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>I-pause</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Itigil ang Pag-seed</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Simulan ang Pag-seed</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Hindi available</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Mga Release Note</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Magbigay ng Feedback</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Nagawa ang gawain</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Binago ang status ng gawain sa nagda-download</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Itinigil ang gawain</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Binago ang status ng gawain sa nagse-seed</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Nakumpleto ang gawain</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Binago ang status ng gawain sa hindi alam</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Sinimulan ang pag-verify ng file</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Natapos ang pag-verify ng file</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Nabigo ang pag-verify ng file</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Sinimulan ang muling pagkonekta</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Nabigo ang muling pagkonekta</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Ni-refresh ang mga tracker</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Muling nag-announce sa tracker</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Idinagdag ang tracker</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Binago ang mga setting ng download</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Nabigong ilipat ang lokasyon ng download</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>I-pause ang video</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>I-play ang video</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Walang napiling file</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Bagong Gawain</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Simulan ang Lahat ng Gawain</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Itigil ang Lahat ng Gawain</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Umalis sa %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Magdagdag ng Torrent...</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Magdagdag ng Magnet Link...</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Tulong</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>I-export ang mga Log...</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Tungkol sa %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Build %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Naidagdag na ang torrent</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>Nasa listahan mo na ng torrent ang "%@".</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Mga .torrent file lang ang maaaring idagdag. Pumili ng wastong torrent file at subukang muli.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Hindi maidagdag ang torrent</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Sira o hindi mabasa ang .torrent file na ito. Pumili ng ibang torrent file at subukang muli.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Hindi maidagdag ang link</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Walang nakitang kilalang banta</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Walang na-update na gawain.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>I-filter ayon sa uri ng file</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Maghanap ng mga torrent</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Magdagdag ng torrent file o magnet link</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Hanapin ang iyong mga file</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Pagbukud-bukurin Ayon sa</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Pagkakasunod</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Pagbukud-bukurin ang mga torrent</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Burahin</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>Burahin ang %d Gawain at mga File?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Ililipat sa Basurahan ang mga na-download na file.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Kabuuang laki na buburahin: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Burahin ang mga File</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Burahin ang %d Gawain?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Buburahin ang mga tala ng gawain, pero mananatili sa disk ang mga na-download na file.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Mga Istatistika</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Kabuuang Na-download:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Kabuuang Na-upload:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Ratio:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Salamat sa iyong mga kontribusyon.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Limitasyon sa Bilis ng Download</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Limitasyon sa Bilis ng Upload</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Simulan ang Lahat ng Gawain</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Itigil ang Lahat ng Gawain</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Ipakita ang mga Istatistika</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Walang Limitasyon</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Hindi Nakita ang File</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Nawawala ang file.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Wala na ang na-download na file na "%@". Maaaring nabura o nailipat ito.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Hindi pa nagagawa ang na-download na file na "%@". Subukang muli kapag nagsimula na ang download.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Hoy, sa tingin ko magugustuhan mo ang torrent na ito!
I-click lang ang link sa ibaba para buksan ang file sa iyong browser.
Enjoy!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Ang unang 10 link lang ang ipoproseso.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Sige</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Kanselahin Lahat</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Lumampas sa Limitasyon ng Torrent</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Hindi maidagdag ang torrent file.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Hindi maidagdag ang magnet link.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Hindi maproseso ang link.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Na-download ang torrent file, pero hindi ito maidagdag.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Mga Item</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Pumili ng Folder ng Download</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Burahin ang Gawain at mga File</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Sigurado ka bang gusto mong burahin ang torrent na ito?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Mano-mano</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Wala pang gawain</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Mag-drop ng .torrent file o mag-paste ng magnet link para magsimula</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Magnet link dito</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Magdagdag ng Torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Magdagdag ng Magnet Link</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Itigil ang Gawain</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Kopyahin ang Magnet Link</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Ipakita ang Info ng Gawain</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Ipakita sa Folder</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>I-edit ang Download</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>I-verify ang mga Na-download na File</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Subukang Kumonekta Muli</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Hindi masubukang kumonekta muli</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Sinusubukang kumonekta muli</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Security Scan</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Nagsa-scan ng mga banta…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Itigil ang Pag-seed sa Ratio</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Burahin ang Gawain</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Nakopya ang magnet link</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Simulan ang Gawain</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Hindi available ang share link.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>Buburahin ang tala ng gawain, pero mananatili sa disk ang mga na-download na file.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Pansamantalang ipo-pause ang gawain habang sinusuri ang mga lokal na file. Mananatili ang mga bahaging na-download na.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>I-verify</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Na-verify ang mga file</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Hindi ma-verify ang mga file</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Hindi available ang lokasyon ng download.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Nabigo ang pagsuri ng file. Simulan ang gawain para subukang muli.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Walang nakitang banta.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Mababang Panganib.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Katamtamang Panganib.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Mataas na Panganib.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Hindi pa na-verify.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Nabigo ang scan.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Resulta ng Security Scan</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>I-pause ang Download</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Ituloy ang Download</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Ituloy Pa Rin</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Subukang I-scan Muli</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>May maliliit na babala sa pagiging mapagkakatiwalaan ang torrent na ito. Suriin ang pinagmulan bago buksan ang mga na-download na file.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>May ilang kahina-hinalang senyales ang torrent na ito. Inirerekomendang i-pause ang download.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Malamang na hindi ligtas ang torrent na ito. Inirerekomendang burahin ang gawain.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>Hindi pa ma-verify ng %@ ang torrent na ito. Ituloy lang kung pinagkakatiwalaan mo ang pinagmulan.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Piliin ang gawain</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Pumili</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Mga Setting</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Mga Setting...</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Pangkalahatan</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Mga Download</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Legal</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Gawing default na torrent client ang %@</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Payagan ang %@ na i-access ang iyong clipboard para simulan ang pag-download</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Payagan ang system notification</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Simulan ang %@ kapag nag-log in ka</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Default na Torrent Client</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Simulan sa Pag-login</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Payagan ang %@ sa System Settings &gt; General &gt; Login Items para matapos ang pag-enable ng pagsisimula sa pag-login.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Gustong wika</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Mode ng hitsura</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Default na Path</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Mag-seed pagkatapos ng download</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Tingnan ang mga lisensya at source code ng open-source software.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Na-download</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Hindi pa available ang mga detalye ng file.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Pumili ng kahit isang file na ida-download.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Hindi ma-update ang download.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Ilapat</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Na-update ang download task</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Hindi mahanap ang na-download na file. I-verify ang mga na-download na file para ma-update ang lokasyon nito bago mag-edit.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Ibahagi ang torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensahe</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Link ng torrent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopyahin</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Nakopya ang mensahe at link na ibabahagi!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Nakopya ang link na ibabahagi!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Impormasyon ng gawain</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Mga detalye</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Mga log</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Hindi available ang impormasyon ng gawain.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Pangalan</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Naka-save sa</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Petsa ng pagsisimula</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Bilis ng pag-download</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Na-upload</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Bilis ng pag-upload</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Natitirang oras</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Lumipas na oras</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Mga file ng torrent (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Inihahanda ang video…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Nagbu-buffer…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Naghihintay ng data. Ituloy ang gawain para magpatuloy.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Hindi suportadong format.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Hindi ma-play ang video na ito.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Subukang Muli</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Volume ng video</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>I-toggle ang Full Screen</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Posisyon ng playback</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Mga file na mape-play</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Tingnan ang mga Update</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mga Update</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Awtomatikong tingnan ang mga update</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Awtomatikong i-download ang mga update</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Gawing default</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Default na torrent client</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Matuto Pa</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Tingnan ang Detalye</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Naglo-load…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Hindi ma-load ang pahinang ito. Pakisubukang muli.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Subukang Muli</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>May available na update</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Vine-verify ang update</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Handa nang i-install ang update</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Ini-install ang update</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Hindi matingnan ang mga update</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>Naka-off ang pagtingin ng mga update</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Naka-off</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Ipakita ang Progreso</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>I-install ang Update</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Tingnan ang mga Update...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Software Update</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>May bagong bersyon ng %@!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Handa nang i-install ang bagong bersyon ng %@!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>Available na ngayon ang %1$@ %2$@—%3$@ ang nasa iyo. Gusto mo ba itong i-download ngayon?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>Available na ngayon ang %1$@ %2$@—%3$@ ang nasa iyo.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>Na-download na ang %1$@ %2$@ at handa nang gamitin! Gusto mo ba itong i-install at i-relaunch ang %1$@ ngayon?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Laktawan ang Bersyong Ito</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Paalalahanan Ako Mamaya</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Matuto Pa…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Tingnan ang release notes</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>I-install at I-relaunch</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Tinitingnan ang mga update…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Dina-download ang update…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ na-download</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ sa %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Ine-extract ang update…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Handa nang I-install</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Mamaya</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Ini-install ang update…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Up to date ka na!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>Ang %1$@ %2$@ ang kasalukuyang pinakabagong bersyon.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Error sa Update!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Nagkaroon ng error sa pagkuha ng impormasyon ng update. Pakisubukang muli mamaya.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Kasunduan ng User</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Sumang-ayon at Magpatuloy</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Sa pagpapatuloy, sumasang-ayon ka sa aming [**Mga Tuntunin ng Paggamit**](https://www.vendrel.example/legal/terms-of-use/) at [**Patakaran sa Privacy**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Mga Open Source na Lisensya</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>I-download ang Katumbas na Source Code</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Mga Abiso ng Third-Party</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Hindi mabasa ang %@: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Hindi maisulat ang %@: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n File</numerusform>
            <numerusform>%n File</numerusform>
        </translation>
    </message>
</context>
</TS>
