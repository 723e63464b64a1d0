<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@-Player</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Tracker und Schwarm werden auf Verfügbarkeit geprüft.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Mehrere Seeder mit vollständigen Kopien dieser Datei sind online. Der Download sollte schnell und zuverlässig sein.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Wenige Seeder oder keine vollständigen Kopien verfügbar. Der Download kann langsam sein und wird möglicherweise nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Sehr wenige Peers und keine Seeder gefunden. Der Download ist wahrscheinlich sehr langsam oder bleibt vor dem Abschluss stehen.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Keine Peers oder Seeder gefunden. Dieser Torrent scheint tot zu sein. Du kannst es trotzdem versuchen — später können Peers auftauchen.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Der Tracker war nicht erreichbar. Der Torrent-Zustand ist unbekannt. Der Download beginnt, sobald Peers über DHT oder andere Tracker gefunden werden.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Geplantes Startdatum</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Geplante Startzeit</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Neue Aufgabe hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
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
        <translation>Herunterladen nach</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>verfügbar</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Peers</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Seeds</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Torrent-Zustand:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Schlecht</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Tot</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Sofort starten</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Pausiert hinzufügen</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Download planen</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Bitte wähle einen Zeitpunkt in der Zukunft.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Mehrere Links eingeben, einer pro Zeile.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Ungültiger Magnet-Link oder Hash</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Magnet-Link oder Hash einfügen/hierher ziehen, um den Download zu starten.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Ziehe eine .torrent-Datei auf %@, um den Download zu starten</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Nicht genügend Speicherplatz. Bitte ändere den Pfad oder gib Speicher frei.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Dateidetails werden abgerufen …</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Protokolle exportiert</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Die Protokolle wurden gespeichert unter:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Protokolle konnten nicht exportiert werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>System folgen</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Download abgeschlossen</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Downloads abgeschlossen</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 Aufgabe wurde heruntergeladen.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Nicht genügend Speicherplatz</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Alle Downloads wurden wegen zu wenig Speicherplatz angehalten.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ konnte nicht zur Standard-App für .torrent-Dateien werden.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ konnte nicht zur Standard-App für Magnet-Links werden.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>Die App-Kennung ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Um %@ nicht mehr als Standard zu verwenden, wähle im Dateimanager oder in den Einstellungen für Standardanwendungen deiner Arbeitsumgebung eine andere App für .torrent-Dateien oder Magnet-Links.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Riskante Datei in den Papierkorb verschoben</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Aufgabe konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>Die Aufgabe wurde gelöscht</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>Die Aufgabe und die Dateien wurden gelöscht</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Aufgaben und Dateien in den Papierkorb verschoben: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Gelöschte Aufgaben: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Aktualisierte Aufgaben: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Aktualisierte Aufgaben: %d · Übersprungen: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Keine Aufgaben gelöscht.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Fehlgeschlagen: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Lädt herunter</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Wird geprüft</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Verteilt</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Keine passenden Aufgaben oder Dateien.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>In Bearbeitung</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Geplant</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Nicht unterstützte Datei</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Jetzt abspielen</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musik</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Nach Name</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Nach Datum</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Nach Größe</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Aufsteigend</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Werbung</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Werbung ausblenden</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Absteigend</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausieren</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Verteilen beenden</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Verteilen starten</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Versionshinweise</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Feedback geben</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Aufgabe erstellt</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Aufgabenstatus zu „Lädt herunter“ geändert</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Aufgabe gestoppt</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Aufgabenstatus zu „Verteilt“ geändert</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Aufgabe abgeschlossen</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Aufgabenstatus zu „Unbekannt“ geändert</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Dateiprüfung gestartet</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Dateiprüfung abgeschlossen</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Dateiprüfung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Erneuter Verbindungsversuch gestartet</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Erneuter Verbindungsversuch fehlgeschlagen</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Tracker aktualisiert</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Tracker erneut angekündigt</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Tracker hinzugefügt</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Download-Einstellungen geändert</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Verschieben des Speicherorts fehlgeschlagen</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Video pausieren</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Video abspielen</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Datei nicht ausgewählt</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Neue Aufgabe</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Alle Aufgaben starten</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Alle Aufgaben stoppen</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>%@ beenden</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Torrent hinzufügen …</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Magnet-Link hinzufügen …</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Protokolle exportieren …</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Über %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Build %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent bereits hinzugefügt</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>„%@“ ist bereits in deiner Torrent-Liste.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Es können nur .torrent-Dateien hinzugefügt werden. Wähle eine gültige Torrent-Datei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Torrent kann nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Diese .torrent-Datei ist beschädigt oder nicht lesbar. Wähle eine andere Torrent-Datei und versuche es erneut.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Link kann nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Keine bekannten Bedrohungen gefunden</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Keine Aufgaben aktualisiert.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Nach Dateityp filtern</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Torrents durchsuchen</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Torrent-Datei oder Magnet-Link hinzufügen</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Deine Dateien durchsuchen</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Reihenfolge</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Torrents sortieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>%d Aufgaben und Dateien löschen?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Heruntergeladene Dateien werden in den Papierkorb verschoben.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Zu löschende Gesamtgröße: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Dateien löschen</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>%d Aufgaben löschen?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Die Aufgabeneinträge werden gelöscht, die heruntergeladenen Dateien bleiben aber auf dem Datenträger.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Gesamt heruntergeladen:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Gesamt hochgeladen:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Verhältnis:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Vielen Dank für Ihre Beiträge.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Download-Limit</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Upload-Limit</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Alle Aufgaben starten</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Alle Aufgaben stoppen</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Statistik anzeigen</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Kein Limit</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Datei fehlt.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Die heruntergeladene Datei „%@“ existiert nicht mehr. Sie wurde möglicherweise gelöscht oder verschoben.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Die heruntergeladene Datei „%@“ wurde noch nicht angelegt. Versuche es erneut, nachdem der Download begonnen hat.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Hey, dieser Torrent könnte dir gefallen!
Klick einfach auf den Link unten, um die Datei in deinem Browser zu öffnen.
Viel Spaß!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Nur die ersten 10 Links werden verarbeitet.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Verstanden</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Alle abbrechen</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Torrent-Limit überschritten</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Die Torrent-Datei konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Der Magnet-Link konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Der Link konnte nicht verarbeitet werden.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Die Torrent-Datei wurde heruntergeladen, konnte aber nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Objekte</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Download-Ordner wählen</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Aufgabe und Dateien löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Möchtest du diesen Torrent wirklich löschen?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Noch keine Aufgaben</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Zieh eine .torrent-Datei hierher oder füge einen Magnet-Link ein</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Magnet-Link hier</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Torrent hinzufügen</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Magnet-Link hinzufügen</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Aufgabe stoppen</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Magnet-Link kopieren</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Aufgabeninfo anzeigen</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Im Ordner anzeigen</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Download bearbeiten</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Heruntergeladene Dateien prüfen</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Verbindung erneut versuchen</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Erneuter Verbindungsversuch fehlgeschlagen</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Verbindung wird erneut versucht</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Sicherheitsscan</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Suche nach Bedrohungen …</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Verteilen bei Ratio beenden</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Aufgabe löschen</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Magnet-Link kopiert</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Aufgabe starten</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Freigabelink nicht verfügbar.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>Der Aufgabeneintrag wird gelöscht, die heruntergeladenen Dateien bleiben aber auf dem Datenträger.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Beim Prüfen der lokalen Dateien wird die Aufgabe kurz pausiert. Bereits heruntergeladene Teile bleiben erhalten.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Dateien geprüft</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Dateien konnten nicht geprüft werden</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Speicherort nicht verfügbar.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Dateiprüfung fehlgeschlagen. Starte die Aufgabe, um es erneut zu versuchen.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Keine Bedrohungen gefunden.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Geringes Risiko.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Mittleres Risiko.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Hohes Risiko.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Noch nicht geprüft.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Scan fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Ergebnis des Sicherheitsscans</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Download pausieren</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Download fortsetzen</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Trotzdem fortfahren</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Scan wiederholen</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Dieser Torrent zeigt kleinere Warnsignale. Prüfe die Quelle, bevor du heruntergeladene Dateien öffnest.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Dieser Torrent zeigt mehrere verdächtige Warnsignale. Es wird empfohlen, den Download zu pausieren.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Dieser Torrent ist wahrscheinlich unsicher. Es wird empfohlen, die Aufgabe zu löschen.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ konnte diesen Torrent noch nicht prüfen. Fahre nur fort, wenn du der Quelle vertraust.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Aufgabe auswählen</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Rechtliches</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>%@ als Standard-Torrent-Client festlegen</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>%@ den Zugriff auf die Zwischenablage erlauben, um Downloads zu starten</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Systembenachrichtigungen erlauben</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>%@ bei der Anmeldung starten</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Standard-Torrent-Client</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Bei Anmeldung starten</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Erlaube %@ unter Systemeinstellungen &gt; Allgemein &gt; Anmeldeobjekte, um den Start bei der Anmeldung abzuschließen.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Bevorzugte Sprache</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Standardpfad</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Nach dem Download seeden</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Lizenzen und Quellcode der Open-Source-Software ansehen.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Heruntergeladen</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Dateidetails sind noch nicht verfügbar.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Wähle mindestens eine Datei zum Herunterladen aus.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Download konnte nicht aktualisiert werden.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Download-Aufgabe aktualisiert</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Die heruntergeladene Datei wurde nicht gefunden. Überprüfe die heruntergeladenen Dateien, um ihren Speicherort vor dem Bearbeiten zu aktualisieren.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Torrent teilen</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Torrent-Link</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Nachricht und Link zum Teilen kopiert!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Link zum Teilen kopiert!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Aufgabeninfo</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Aufgabeninformationen sind nicht verfügbar.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Gespeichert unter</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Downloadrate</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Hochgeladen</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Uploadrate</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Verbleibende Zeit</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Vergangene Zeit</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Torrent-Dateien (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Video wird vorbereitet …</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Puffern …</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Warten auf Daten. Setze die Aufgabe fort, um weiterzumachen.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Format nicht unterstützt.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Dieses Video konnte nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Videolautstärke</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Vollbild ein/aus</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Wiedergabeposition</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Abspielbare Dateien</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Automatisch nach Updates suchen</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Updates automatisch laden</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Als Standard festlegen</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Standard-Torrent-Client</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Mehr erfahren</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Details anzeigen</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wird geladen …</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Diese Seite konnte nicht geladen werden. Bitte versuche es erneut.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Update wird überprüft</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Update bereit zur Installation</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Update wird installiert</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Suche nach Updates nicht möglich</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>Update-Prüfungen sind deaktiviert</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Fortschritt anzeigen</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Update installieren</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Eine neue Version von %@ ist verfügbar!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Eine neue Version von %@ ist bereit zur Installation!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ ist jetzt verfügbar – du hast %3$@. Möchtest du es jetzt laden?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ ist jetzt verfügbar – du hast %3$@.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ wurde geladen und ist einsatzbereit! Möchtest du es jetzt installieren und %1$@ neu starten?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Diese Version überspringen</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Später erinnern</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Mehr erfahren …</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Versionshinweise anzeigen</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Installieren und neu starten</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Nach Updates suchen …</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Update wird geladen …</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ geladen</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ von %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Update wird entpackt …</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Bereit zur Installation</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Update wird installiert …</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Du bist auf dem neuesten Stand!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ ist zurzeit die neueste verfügbare Version.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Update-Fehler!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Beim Abrufen der Update-Informationen ist ein Fehler aufgetreten. Bitte versuche es später erneut.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Nutzervereinbarung</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Zustimmen und fortfahren</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Indem du fortfährst, stimmst du unseren [**Nutzungsbedingungen**](https://www.vendrel.example/legal/terms-of-use/) und unserer [**Datenschutzrichtlinie**](https://www.vendrel.example/legal/privacy-policy/) zu.</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Open-Source-Lizenzen</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Entsprechenden Quellcode herunterladen</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Hinweise zu Drittanbietern</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>%@ konnte nicht gelesen werden: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>%@ konnte nicht geschrieben werden: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
</context>
</TS>
