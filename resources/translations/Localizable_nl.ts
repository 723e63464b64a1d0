<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>Localizable</name>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Trackers en swarm worden gecontroleerd op beschikbaarheid.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Meerdere seeders met volledige kopieën van dit bestand zijn online. De download zou snel en betrouwbaar moeten zijn.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Weinig seeders of geen volledige kopieën beschikbaar. De download kan traag zijn en wordt mogelijk niet voltooid.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Zeer weinig peers en geen seeders gevonden. De download is waarschijnlijk erg traag of stopt voordat hij klaar is.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Geen peers of seeders gevonden. Deze torrent lijkt dood. Je kunt het toch proberen — er kunnen later peers verschijnen.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>De tracker is niet bereikbaar. De torrentstatus is onbekend. De download begint zodra er peers via DHT of andere trackers zijn gevonden.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Geplande startdatum</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Geplande starttijd</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Nieuwe taak toevoegen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Toevoegen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Bladeren</translation>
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
        <translation>Downloaden naar</translation>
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
        <translation>Bestanden</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>beschikbaar</translation>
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
        <translation>Torrentstatus:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Goed</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Redelijk</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Slecht</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Dood</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Nu starten</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Gepauzeerd toevoegen</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Download plannen</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Kies een tijdstip in de toekomst.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Bestandsnaam</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Grootte</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Voer meerdere links in, één per regel.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Ongeldige magnetlink of hash</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Plak/sleep een magnetlink of hash om te beginnen met downloaden.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Sleep een .torrent-bestand naar %@ om te beginnen met downloaden</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Onvoldoende schijfruimte. Wijzig het pad of maak ruimte vrij.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Bestandsgegevens ophalen...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in Finder or System Settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Purple</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Complete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
