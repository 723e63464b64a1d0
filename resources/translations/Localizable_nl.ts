<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@-speler</translation>
    </message>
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
        <translation>Exporteren</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Logboeken geëxporteerd</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>De logboeken zijn bewaard in:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Kan logboeken niet exporteren</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Systeem volgen</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Licht</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Donker</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Download voltooid</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Downloads voltooid</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 taak is klaar met downloaden.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Onvoldoende schijfruimte</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Alle downloads zijn gepauzeerd wegens onvoldoende schijfruimte.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ kon niet de standaardapp voor .torrent-bestanden worden.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ kon niet de standaardapp voor magnetlinks worden.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>De app-ID is niet beschikbaar.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Kies in je bestandsbeheerder of in de instellingen voor standaardtoepassingen van je bureaublad een andere app voor .torrent-bestanden of magnetlinks om %@ niet langer als standaard te gebruiken.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Riskant bestand naar prullenbak verplaatst</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Kan taak niet verwijderen.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>De taak is verwijderd</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>De taak en bestanden zijn verwijderd</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Taken en bestanden naar prullenbak verplaatst: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Verwijderde taken: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Bijgewerkte taken: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Bijgewerkte taken: %d · Overgeslagen: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Geen taken verwijderd.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Mislukt: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Downloaden</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Controleren</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Seeden</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Gepauzeerd</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Voltooid</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Onbekend</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Geen</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grijs</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Groen</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Paars</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blauw</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Geel</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rood</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Oranje</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Niet beschikbaar</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Geen overeenkomende taken of bestanden.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>Bezig</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Gepland</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Voltooid</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Niet-ondersteund bestand</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Downloaden</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Nu afspelen</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Muziek</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Afbeelding</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Overig</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Op naam</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Op datum</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Op grootte</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Oplopend</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Advertentie</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Advertentie verbergen</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Aflopend</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pauzeren</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Stoppen met seeden</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Beginnen met seeden</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Niet beschikbaar</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Veelgestelde vragen</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Release-opmerkingen</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Feedback geven</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Taak aangemaakt</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Taakstatus gewijzigd in ‘Downloaden’</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Taak gestopt</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Taakstatus gewijzigd in ‘Seeden’</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Taak voltooid</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Taakstatus gewijzigd in ‘Onbekend’</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Bestandscontrole gestart</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Bestandscontrole voltooid</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Bestandscontrole mislukt</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Nieuwe verbindingspoging gestart</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Nieuwe verbindingspoging mislukt</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Trackers vernieuwd</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Opnieuw aangekondigd bij tracker</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Tracker toegevoegd</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Downloadinstellingen gewijzigd</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Verplaatsen van downloadlocatie mislukt</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Video pauzeren</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Video afspelen</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Bestand niet geselecteerd</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nieuwe taak</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Alle taken starten</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Alle taken stoppen</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>%@ afsluiten</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Bestand</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Torrent toevoegen…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Magnetlink toevoegen…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Logboeken exporteren…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Over %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Build %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent al toegevoegd</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>‘%@’ staat al in je torrentlijst.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Alleen .torrent-bestanden kunnen worden toegevoegd. Kies een geldig torrentbestand en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Kan torrent niet toevoegen</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Dit .torrent-bestand is beschadigd of onleesbaar. Kies een ander torrentbestand en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Kan link niet toevoegen</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Geen bekende bedreigingen gevonden</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Geen taken bijgewerkt.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Filteren op bestandstype</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Torrents zoeken</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Torrentbestand of magnetlink toevoegen</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Zoek in je bestanden</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Sorteren op</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Volgorde</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Torrents sorteren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>%d taken en bestanden verwijderen?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Gedownloade bestanden worden naar de prullenbak verplaatst.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Totale grootte om te verwijderen: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Bestanden verwijderen</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>%d taken verwijderen?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>De taken worden verwijderd, maar de gedownloade bestanden blijven op de schijf staan.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistieken</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Totaal gedownload:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Totaal geüpload:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Verhouding:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Bedankt voor je bijdragen.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Downloadlimiet</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Uploadlimiet</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Alle taken starten</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Alle taken stoppen</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Statistieken tonen</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Geen limiet</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Bestand niet gevonden</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Bestand ontbreekt.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Het gedownloade bestand ‘%@’ bestaat niet meer. Het is mogelijk verwijderd of verplaatst.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Het gedownloade bestand ‘%@’ is nog niet aangemaakt. Probeer het opnieuw nadat de download is gestart.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Hé, ik denk dat je deze torrent leuk vindt!
Klik gewoon op de link hieronder om het bestand in je browser te openen.
Veel plezier!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Alleen de eerste 10 links worden verwerkt.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Begrepen</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Alles annuleren</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Torrentlimiet overschreden</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Het torrentbestand kon niet worden toegevoegd.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>De magnetlink kon niet worden toegevoegd.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>De link kon niet worden verwerkt.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Het torrentbestand is gedownload, maar kon niet worden toegevoegd.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Onderdelen</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Downloadmap kiezen</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Taak en bestanden verwijderen</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Weet je zeker dat je deze torrent wilt verwijderen?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Handmatig</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Nog geen taken</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Sleep een .torrent-bestand hierheen of plak een magnetlink om te beginnen</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Magnetlink hier</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Torrent toevoegen</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Magnetlink toevoegen</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Taak stoppen</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Magnetlink kopiëren</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Taakinfo tonen</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Tonen in map</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Download bewerken</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Gedownloade bestanden controleren</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Verbinding opnieuw proberen</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Kan verbinding niet opnieuw proberen</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Verbinding wordt opnieuw geprobeerd</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Beveiligingsscan</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Zoeken naar bedreigingen…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Stoppen met seeden bij ratio</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Taak verwijderen</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Magnetlink gekopieerd</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Taak starten</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Deellink niet beschikbaar.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>De taak wordt verwijderd, maar de gedownloade bestanden blijven op de schijf staan.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Tijdens het controleren van lokale bestanden wordt de taak tijdelijk gepauzeerd. Al gedownloade delen blijven behouden.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Controleren</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Bestanden gecontroleerd</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Kan bestanden niet controleren</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Downloadlocatie niet beschikbaar.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Bestandscontrole mislukt. Start de taak om het opnieuw te proberen.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Geen bedreigingen gevonden.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Laag risico.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Gemiddeld risico.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Hoog risico.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Nog niet gecontroleerd.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Scan mislukt.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Resultaat beveiligingsscan</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Download pauzeren</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Download hervatten</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Toch doorgaan</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Opnieuw scannen</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Deze torrent vertoont kleine waarschuwingssignalen. Controleer de bron voordat je gedownloade bestanden opent.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Deze torrent vertoont meerdere verdachte signalen. Het wordt aangeraden de download te pauzeren.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Deze torrent is waarschijnlijk onveilig. Het wordt aangeraden de taak te verwijderen.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ kon deze torrent nog niet controleren. Ga alleen door als je de bron vertrouwt.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Taak selecteren</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Kiezen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Instellingen…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Systeem</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Juridisch</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Maak %@ je standaard torrentclient</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Sta %@ toe je klembord te gebruiken om de download te starten</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Systeemmeldingen toestaan</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>%@ starten wanneer je inlogt</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Standaard torrentclient</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Starten bij inloggen</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Sta %@ toe in Systeeminstellingen &gt; Algemeen &gt; Inlogonderdelen om starten bij inloggen af te ronden.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Taalvoorkeur</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Weergavemodus</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Standaardpad</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Seeden na download</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Bekijk licenties en broncode van opensourcesoftware.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Gedownload</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Bestandsgegevens zijn nog niet beschikbaar.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Selecteer ten minste één bestand om te downloaden.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Kan download niet bijwerken.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Toepassen</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Downloadtaak bijgewerkt</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Het gedownloade bestand is niet gevonden. Controleer de gedownloade bestanden om de locatie bij te werken voordat je gaat bewerken.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Torrent delen</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Torrentlink</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopiëren</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Deelbericht en link gekopieerd!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Deellink gekopieerd!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Taakinfo</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Logboek</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Taakinformatie is niet beschikbaar.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Opgeslagen in</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Downloadsnelheid</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Geüpload</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Uploadsnelheid</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Resterende tijd</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Verstreken tijd</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Torrentbestanden (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Voortgang</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Video voorbereiden…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Bufferen…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Wachten op gegevens. Hervat de taak om verder te gaan.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Niet-ondersteunde indeling.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Kan deze video niet afspelen.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Probeer opnieuw</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Videovolume</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Schermvullend aan/uit</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Afspeelpositie</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Afspeelbare bestanden</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Zoek naar updates</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Automatisch naar updates zoeken</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Updates automatisch downloaden</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Als standaard instellen</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Standaard torrentclient</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Meer informatie</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Details bekijken</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Laden…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Kan deze pagina niet laden. Probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Opnieuw</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Update beschikbaar</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Update controleren</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Update klaar voor installatie</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Update installeren</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Kan niet zoeken naar updates</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>Controleren op updates staat uit</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Uitgeschakeld</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Voortgang tonen</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Installeer update</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Zoek naar updates...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Software-update</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Er is een nieuwe versie van %@ beschikbaar!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Een nieuwe versie van %@ is klaar voor installatie!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ is nu beschikbaar – je hebt %3$@. Wil je het nu downloaden?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ is nu beschikbaar – je hebt %3$@.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ is gedownload en klaar voor gebruik! Wil je het nu installeren en %1$@ opnieuw starten?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Sla deze versie over</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Herinner me later</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Meer informatie…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Bekijk de release-opmerkingen</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Installeer en start opnieuw</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Zoeken naar updates…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Update downloaden…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ gedownload</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ van %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Update uitpakken…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Klaar voor installatie</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Update installeren…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Je bent helemaal bij!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ is momenteel de nieuwste beschikbare versie.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Updatefout!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Er is een fout opgetreden bij het ophalen van update-informatie. Probeer het later opnieuw.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Gebruikersovereenkomst</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Akkoord en doorgaan</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Door verder te gaan, ga je akkoord met onze [**Gebruiksvoorwaarden**](https://www.vendrel.example/legal/terms-of-use/) en ons [**Privacybeleid**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Opensourcelicenties</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Bijbehorende broncode downloaden</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Kennisgevingen van derden</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Kan %@ niet lezen: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Kan %@ niet schrijven: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Bestand</numerusform>
            <numerusform>%n Bestanden</numerusform>
        </translation>
    </message>
</context>
</TS>
