<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Localizable</name>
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
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in Finder or System Settings.</source>
        <translation>Um %@ nicht mehr als Standard zu verwenden, wähle in den Systemeinstellungen eine andere App für .torrent-Dateien oder Magnet-Links.</translation>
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
</context>
</TS>
