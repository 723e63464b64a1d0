<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>Localizable</name>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Controllo dei tracker e dello swarm per la disponibilità.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Sono online più seeder con copie complete di questo file. Il download dovrebbe essere veloce e affidabile.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Pochi seeder o nessuna copia completa disponibile. Il download potrebbe essere lento e rischia di non completarsi.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Trovati pochissimi peer e nessun seeder. Il download sarà probabilmente molto lento o si fermerà prima di finire.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Nessun peer o seeder trovato. Questo torrent sembra morto. Puoi comunque provare — i peer potrebbero comparire più tardi.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Impossibile raggiungere il tracker. Lo stato del torrent è sconosciuto. Il download inizierà quando verranno trovati peer tramite DHT o altri tracker.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Data di avvio pianificata</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Ora di avvio pianificata</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Aggiungi nuova attività</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Sfoglia</translation>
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
        <translation>Scarica in</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Avvio</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>disponibili</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Peer</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Stato del torrent:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Buono</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Discreto</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Scarso</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Morto</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Avvia subito</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Aggiungi in pausa</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Pianifica download</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Scegli un orario futuro.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nome file</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Inserisci più link, uno per riga.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Link magnet o hash non valido</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Incolla/trascina un link magnet o un hash per avviare il download.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Trascina un file .torrent su %@ per avviare il download</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Spazio su disco insufficiente. Cambia percorso o libera spazio.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Recupero dei dettagli dei file...</translation>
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
