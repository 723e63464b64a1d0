<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Localizable</name>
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
