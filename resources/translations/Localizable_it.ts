<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Lettore %@</translation>
    </message>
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
        <translation>Esporta</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Log esportati</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>I log sono stati salvati in:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Impossibile esportare i log</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Segui il sistema</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Chiaro</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Scuro</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Download completato</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Download completati</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 attività ha terminato il download.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Spazio su disco insufficiente</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Tutti i download sono stati messi in pausa per spazio su disco insufficiente.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ non è riuscito a diventare l’app predefinita per i file .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ non è riuscito a diventare l’app predefinita per i link magnet.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>L’identificatore dell’app non è disponibile.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Per rimuovere %@ come app predefinita, scegli un’altra app per i file .torrent o i link magnet nel file manager o nelle impostazioni delle applicazioni predefinite del desktop.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>File a rischio spostato nel Cestino</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Impossibile eliminare l’attività.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>L’attività è stata eliminata</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>L’attività e i file sono stati eliminati</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Attività e file spostati nel Cestino: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Attività eliminate: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Attività aggiornate: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Attività aggiornate: %d · Saltate: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Nessuna attività eliminata.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Non riuscite: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Download in corso</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Verifica</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>In seeding</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>In pausa</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completato</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Sconosciuto</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuno</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grigio</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Viola</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blu</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Giallo</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rosso</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Arancione</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Non disponibile</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Nessuna attività o file corrispondente.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tutti</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>In corso</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Programmati</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Completati</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>File non supportato</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Scarica</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Riproduci ora</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musica</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Immagini</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Altro</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Per nome</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Per data</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Per dimensione</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Crescente</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Pubblicità</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Nascondi pubblicità</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Decrescente</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Interrompi seeding</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Avvia seeding</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Non disponibile</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Note di rilascio</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Invia feedback</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Attività creata</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Stato dell’attività cambiato in «Download in corso»</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Attività interrotta</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Stato dell’attività cambiato in «Seeding»</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Attività completata</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Stato dell’attività cambiato in «Sconosciuto»</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Verifica dei file avviata</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Verifica dei file completata</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Verifica dei file non riuscita</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Nuovo tentativo di connessione avviato</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Nuovo tentativo di connessione non riuscito</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Tracker aggiornati</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Tracker annunciato di nuovo</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Tracker aggiunto</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Impostazioni di download modificate</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Spostamento della posizione di download non riuscito</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Metti in pausa il video</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Riproduci il video</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>File non selezionato</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nuova attività</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Avvia tutte le attività</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Interrompi tutte le attività</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Esci da %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Aggiungi torrent…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Aggiungi link magnet…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aiuto</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Esporta log…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Informazioni su %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Build %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent già aggiunto</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>«%@» è già nel tuo elenco di torrent.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>È possibile aggiungere solo file .torrent. Scegli un file torrent valido e riprova.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Impossibile aggiungere il torrent</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Questo file .torrent è danneggiato o illeggibile. Scegli un altro file torrent e riprova.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Impossibile aggiungere il link</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Nessuna minaccia nota rilevata</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Nessuna attività aggiornata.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Filtra per tipo di file</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Cerca torrent</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Aggiungi file torrent o link magnet</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Cerca nei tuoi file</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Ordina per</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Ordine</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Ordina torrent</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>Eliminare %d attività e i relativi file?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>I file scaricati verranno spostati nel Cestino.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Dimensione totale da eliminare: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Elimina file</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Eliminare %d attività?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Le attività verranno eliminate, ma i file scaricati resteranno sul disco.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiche</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Totale scaricato:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Totale caricato:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Rapporto:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Grazie per i tuoi contributi.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Limite di download</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Limite di upload</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Avvia tutte le attività</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Interrompi tutte le attività</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Mostra statistiche</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Nessun limite</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>File non trovato</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>File mancante.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Il file scaricato «%@» non esiste più. Potrebbe essere stato eliminato o spostato.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Il file scaricato «%@» non è ancora stato creato. Riprova dopo l’avvio del download.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Ciao, penso che questo torrent ti piacerà!
Basta fare clic sul link qui sotto per aprire il file nel browser.
Buon divertimento!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Verranno elaborati solo i primi 10 link.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Ho capito</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Annulla tutto</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Limite di torrent superato</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Impossibile aggiungere il file torrent.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Impossibile aggiungere il link magnet.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Impossibile elaborare il link.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Il file torrent è stato scaricato, ma non è stato possibile aggiungerlo.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Cartella</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementi</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Scegli la cartella di download</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Elimina attività e file</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Vuoi davvero eliminare questo torrent?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manualmente</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Ancora nessuna attività</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Trascina un file .torrent o incolla un link magnet per iniziare</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Link magnet qui</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Aggiungi torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Aggiungi link magnet</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Interrompi attività</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Copia link magnet</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Mostra info attività</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Mostra nella cartella</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Modifica download</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Verifica file scaricati</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Riprova connessione</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Impossibile riprovare la connessione</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Nuovo tentativo di connessione</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Scansione di sicurezza</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Ricerca di minacce…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Interrompi seeding al rapporto</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Elimina attività</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Link magnet copiato</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Avvia attività</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Link di condivisione non disponibile.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>L’attività verrà eliminata, ma i file scaricati resteranno sul disco.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Durante il controllo dei file locali l’attività verrà messa in pausa. Le parti già scaricate verranno conservate.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verifica</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>File verificati</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Impossibile verificare i file</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Posizione di download non disponibile.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Controllo dei file non riuscito. Avvia l’attività per riprovare.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Nessuna minaccia rilevata.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Rischio basso.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Rischio medio.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Rischio alto.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Non ancora verificato.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Scansione non riuscita.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Risultato della scansione di sicurezza</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Metti in pausa il download</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Continua il download</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Continua comunque</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Ripeti scansione</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Questo torrent presenta lievi segnali di attenzione. Verifica la fonte prima di aprire i file scaricati.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Questo torrent presenta diversi segnali sospetti. Si consiglia di mettere in pausa il download.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Questo torrent probabilmente non è sicuro. Si consiglia di eliminare l’attività.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ non ha ancora potuto verificare questo torrent. Continua solo se ti fidi della fonte.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Seleziona attività</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Scegli</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Impostazioni</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Impostazioni…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generali</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Note legali</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Rendi %@ il tuo client torrent predefinito</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Consenti a %@ di accedere agli appunti per avviare il download</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Consenti le notifiche di sistema</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Avvia %@ all’accesso</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Client torrent predefinito</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Avvia all’accesso</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Consenti %@ in Impostazioni di Sistema &gt; Generali &gt; Elementi login per completare l’attivazione dell’avvio all’accesso.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Lingua preferita</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Modalità aspetto</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Percorso predefinito</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Seeding dopo il download</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Visualizza le licenze e il codice sorgente del software open source.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Scaricato</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>I dettagli dei file non sono ancora disponibili.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Seleziona almeno un file da scaricare.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Impossibile aggiornare il download.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Applica</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Attività di download aggiornata</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Impossibile trovare il file scaricato. Verifica i file scaricati per aggiornarne la posizione prima di modificarlo.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Condividi torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Link del torrent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Messaggio e link di condivisione copiati!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Link di condivisione copiato!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Info attività</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Dettagli</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Registro</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Le informazioni sull’attività non sono disponibili.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Salvato in</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Data di inizio</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Velocità di download</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Caricato</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Velocità di upload</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Tempo rimanente</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Tempo trascorso</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>File del torrent (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Avanzamento</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Preparazione del video…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Buffering…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>In attesa di dati. Riprendi l’attività per continuare.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Formato non supportato.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Impossibile riprodurre questo video.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Volume del video</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Attiva/disattiva schermo intero</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Posizione di riproduzione</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>File riproducibili</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Controlla aggiornamenti</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aggiornamenti</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Controlla automaticamente gli aggiornamenti</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Scarica automaticamente gli aggiornamenti</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Imposta come predefinito</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Client torrent predefinito</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Scopri di più</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Visualizza dettagli</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Caricamento…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Impossibile caricare questa pagina. Riprova.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Aggiornamento disponibile</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Verifica dell’aggiornamento</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Aggiornamento pronto per l’installazione</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Installazione dell’aggiornamento</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Impossibile controllare gli aggiornamenti</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>La ricerca di aggiornamenti è disattivata</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Disattivata</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Mostra avanzamento</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Installa aggiornamento</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Controlla aggiornamenti...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Aggiornamento software</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>È disponibile una nuova versione di %@!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Una nuova versione di %@ è pronta per l’installazione!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ è ora disponibile (hai la %3$@). Vuoi scaricarla adesso?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ è ora disponibile (hai la %3$@).</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ è stato scaricato ed è pronto all’uso! Vuoi installarlo e riavviare %1$@ adesso?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Salta questa versione</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Ricordamelo più tardi</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Scopri di più…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Visualizza le note di rilascio</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Installa e riavvia</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Controllo degli aggiornamenti…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Download dell’aggiornamento…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ scaricati</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ di %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Estrazione dell’aggiornamento…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Pronto per l’installazione</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Più tardi</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Installazione dell’aggiornamento…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Sei aggiornato!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ è attualmente la versione più recente disponibile.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Errore di aggiornamento!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Si è verificato un errore durante il recupero delle informazioni sull’aggiornamento. Riprova più tardi.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Contratto utente</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Accetta e continua</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Continuando, accetti i nostri [**Termini di utilizzo**](https://www.vendrel.example/legal/terms-of-use/) e la nostra [**Informativa sulla privacy**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Licenze open source</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Scarica il codice sorgente corrispondente</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Note di terze parti</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Impossibile leggere %@: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Impossibile scrivere %@: %@</translation>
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
