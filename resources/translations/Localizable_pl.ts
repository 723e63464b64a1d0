<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Odtwarzacz %@</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Sprawdzanie trackerów i roju pod kątem dostępności.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Online jest wielu seederów z pełnymi kopiami tego pliku. Pobieranie powinno być szybkie i niezawodne.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Mało seederów lub brak pełnych kopii. Pobieranie może być wolne i może się nie zakończyć.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Znaleziono bardzo mało peerów i żadnego seedera. Pobieranie będzie prawdopodobnie bardzo wolne lub zatrzyma się przed końcem.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Nie znaleziono peerów ani seederów. Ten torrent wygląda na martwy. Nadal możesz spróbować — peery mogą pojawić się później.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Nie udało się połączyć z trackerem. Kondycja torrenta jest nieznana. Pobieranie rozpocznie się, gdy peery zostaną znalezione przez DHT lub inne trackery.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Zaplanowana data rozpoczęcia</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Zaplanowana godzina rozpoczęcia</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Dodaj nowe zadanie</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Dodaj</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Przeglądaj</translation>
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
        <translation>Pobierz do</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tagi</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Pliki</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>dostępne</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Peery</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Seedy</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Kondycja torrenta:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Dobra</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Średnia</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Słaba</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Martwy</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Rozpocznij teraz</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Dodaj wstrzymane</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Zaplanuj pobieranie</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Wybierz przyszły czas.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nazwa pliku</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Rozmiar</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Wpisz kilka linków, po jednym w wierszu.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Nieprawidłowy link magnet lub hash</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Wklej/przeciągnij link magnet lub hash, aby rozpocząć pobieranie.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Przeciągnij plik .torrent do %@, aby rozpocząć pobieranie</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Za mało miejsca na dysku. Zmień ścieżkę lub zwolnij miejsce.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Pobieranie szczegółów plików...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Eksportuj</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Wyeksportowano logi</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Logi zapisano w:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Nie można wyeksportować logów</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Zgodnie z systemem</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Jasny</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Ciemny</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Pobieranie ukończone</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Pobieranie ukończone</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 zadanie zakończyło pobieranie.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Za mało miejsca na dysku</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Całe pobieranie zostało wstrzymane z powodu braku miejsca na dysku.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ nie mógł zostać domyślną aplikacją dla plików .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ nie mógł zostać domyślną aplikacją dla linków magnet.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>Identyfikator aplikacji jest niedostępny.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Aby %@ nie był aplikacją domyślną, wybierz w menedżerze plików lub w ustawieniach domyślnych aplikacji swojego pulpitu inną aplikację dla plików .torrent lub linków magnet.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Ryzykowny plik przeniesiono do kosza</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Nie udało się usunąć zadania.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>Zadanie zostało usunięte</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>Zadanie i pliki zostały usunięte</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Zadania i pliki przeniesione do kosza: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Usunięte zadania: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Zaktualizowane zadania: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Zaktualizowane zadania: %d · Pominięte: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Nie usunięto żadnych zadań.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Nieudane: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Pobieranie</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Sprawdzanie</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Seedowanie</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Wstrzymane</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Ukończone</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Nieznany</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Brak</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Szary</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Zielony</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Fioletowy</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Niebieski</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Żółty</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Czerwony</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Pomarańczowy</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Niedostępne</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Brak pasujących zadań lub plików.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Wszystkie</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>W toku</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Zaplanowane</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Ukończone</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Nieobsługiwany plik</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Pobierz</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Odtwórz teraz</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Wideo</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Muzyka</translation>
    </message>
    <message>
        <source>App</source>
        <translation>Aplikacje</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Obrazy</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Inne</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Domyślnie</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Według nazwy</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Według daty</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Według rozmiaru</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Rosnąco</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Reklama</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Ukryj reklamę</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Malejąco</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Wstrzymaj</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Zatrzymaj seedowanie</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Rozpocznij seedowanie</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Niedostępne</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Często zadawane pytania</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Informacje o wersji</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Prześlij opinię</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Utworzono zadanie</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Stan zadania zmieniono na „Pobieranie”</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Zatrzymano zadanie</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Stan zadania zmieniono na „Seedowanie”</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Ukończono zadanie</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Stan zadania zmieniono na „Nieznany”</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Rozpoczęto weryfikację plików</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Ukończono weryfikację plików</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Weryfikacja plików nie powiodła się</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Rozpoczęto ponowną próbę połączenia</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Ponowna próba połączenia nie powiodła się</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Odświeżono trackery</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Ponownie zgłoszono do trackera</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Dodano tracker</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Zmieniono ustawienia pobierania</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Nie udało się przenieść lokalizacji pobierania</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Wstrzymaj wideo</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Odtwórz wideo</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Nie wybrano pliku</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nowe zadanie</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Wysyłanie</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Uruchom wszystkie zadania</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Zatrzymaj wszystkie zadania</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Zakończ %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Plik</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Dodaj torrent…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Dodaj link magnet…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Pomoc</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Eksportuj logi…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>O programie %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Kompilacja %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent został już dodany</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>„%@” jest już na Twojej liście torrentów.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Można dodawać tylko pliki .torrent. Wybierz prawidłowy plik torrent i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Nie można dodać torrenta</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Ten plik .torrent jest uszkodzony lub nie można go odczytać. Wybierz inny plik torrent i spróbuj ponownie.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Nie można dodać linku</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Nie znaleziono znanych zagrożeń</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Nie zaktualizowano żadnych zadań.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Filtruj według typu pliku</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Szukaj torrentów</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Dodaj plik torrent lub link magnet</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Szukaj w swoich plikach</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Sortuj według</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Kolejność</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Sortuj torrenty</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>Usunąć zadania i pliki (%d)?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Pobrane pliki zostaną przeniesione do kosza.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Łączny rozmiar do usunięcia: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Usuń pliki</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Usunąć zadania (%d)?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Wpisy zadań zostaną usunięte, ale pobrane pliki pozostaną na dysku.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statystyki</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Łącznie pobrano:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Łącznie wysłano:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Współczynnik:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Dziękujemy za Twój wkład.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Limit pobierania</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Limit wysyłania</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Uruchom wszystkie zadania</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Zatrzymaj wszystkie zadania</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Pokaż statystyki</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Bez limitu</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Nie znaleziono pliku</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Brak pliku.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Pobrany plik „%@” już nie istnieje. Mógł zostać usunięty lub przeniesiony.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Pobrany plik „%@” nie został jeszcze utworzony. Spróbuj ponownie po rozpoczęciu pobierania.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Hej, myślę, że spodoba Ci się ten torrent!
Wystarczy kliknąć poniższy link, aby otworzyć plik w przeglądarce.
Miłej zabawy!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Zostanie przetworzonych tylko pierwszych 10 linków.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Rozumiem</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Anuluj wszystko</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Przekroczono limit torrentów</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Nie udało się dodać pliku torrent.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Nie udało się dodać linku magnet.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Nie udało się przetworzyć linku.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Plik torrent został pobrany, ale nie udało się go dodać.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementy</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Wybierz folder pobierania</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Usuń zadanie i pliki</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Czy na pewno chcesz usunąć ten torrent?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Ręcznie</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Brak zadań</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Upuść plik .torrent lub wklej link magnet, aby zacząć</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Link magnet tutaj</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Dodaj torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Dodaj link magnet</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Zatrzymaj zadanie</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Kopiuj link magnet</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Pokaż informacje o zadaniu</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Pokaż w folderze</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Edytuj pobieranie</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Zweryfikuj pobrane pliki</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Ponów połączenie</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Nie udało się ponowić połączenia</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Ponawianie połączenia</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Skanowanie bezpieczeństwa</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Szukanie zagrożeń…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Zatrzymaj seedowanie przy współczynniku</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Usuń zadanie</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Skopiowano link magnet</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Uruchom zadanie</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Link do udostępniania jest niedostępny.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>Wpis zadania zostanie usunięty, ale pobrane pliki pozostaną na dysku.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Sprawdzanie plików lokalnych tymczasowo wstrzyma zadanie. Już pobrane części zostaną zachowane.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Zweryfikuj</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Zweryfikowano pliki</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Nie udało się zweryfikować plików</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Lokalizacja pobierania jest niedostępna.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Sprawdzanie plików nie powiodło się. Uruchom zadanie, aby spróbować ponownie.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Nie znaleziono zagrożeń.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Niskie ryzyko.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Średnie ryzyko.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Wysokie ryzyko.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Jeszcze niezweryfikowane.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Skanowanie nie powiodło się.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Wynik skanowania bezpieczeństwa</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Wstrzymaj pobieranie</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Kontynuuj pobieranie</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Kontynuuj mimo to</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Ponów skanowanie</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Ten torrent wykazuje drobne sygnały ostrzegawcze. Sprawdź źródło przed otwarciem pobranych plików.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Ten torrent wykazuje wiele podejrzanych sygnałów. Zalecane jest wstrzymanie pobierania.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Ten torrent prawdopodobnie nie jest bezpieczny. Zalecane jest usunięcie zadania.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ nie mógł jeszcze zweryfikować tego torrenta. Kontynuuj tylko, jeśli ufasz źródłu.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Zaznacz zadanie</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Wybierz</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ustawienia</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Ustawienia…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Ogólne</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Pobrane</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Informacje prawne</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Ustaw %@ jako domyślnego klienta torrent</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Zezwól aplikacji %@ na dostęp do schowka, aby rozpocząć pobieranie</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Zezwalaj na powiadomienia systemowe</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Uruchamiaj %@ po zalogowaniu</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Domyślny klient torrent</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Uruchamianie po zalogowaniu</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Zezwól na %@ w Ustawieniach systemowych &gt; Ogólne &gt; Rzeczy otwierane podczas logowania, aby dokończyć włączanie uruchamiania po zalogowaniu.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Preferowany język</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Tryb wyglądu</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Domyślna ścieżka</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Seedowanie po pobraniu</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Zobacz licencje i kod źródłowy oprogramowania open source.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Pobrano</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Szczegóły plików nie są jeszcze dostępne.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Wybierz co najmniej jeden plik do pobrania.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Nie udało się zaktualizować pobierania.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Zastosuj</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Zadanie pobierania zaktualizowane</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Nie można znaleźć pobranego pliku. Zweryfikuj pobrane pliki, aby zaktualizować jego lokalizację przed edycją.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Udostępnij torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Wiadomość</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Link do torrenta</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopiuj</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Skopiowano wiadomość i link!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Skopiowano link!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Informacje o zadaniu</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Szczegóły</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Dziennik</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Informacje o zadaniu są niedostępne.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nazwa</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Zapisano w</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Data rozpoczęcia</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Szybkość pobierania</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Wysłano</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Szybkość wysyłania</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Pozostały czas</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Upłynęło</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Pliki torrenta (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Postęp</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Przygotowywanie wideo…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Buforowanie…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Oczekiwanie na dane. Wznów zadanie, aby kontynuować.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Nieobsługiwany format.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Nie można odtworzyć tego wideo.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Spróbuj ponownie</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Głośność wideo</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Przełącz pełny ekran</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Pozycja odtwarzania</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Pliki do odtworzenia</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Sprawdź aktualizacje</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualizacje</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Automatycznie sprawdzaj aktualizacje</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Automatycznie pobieraj aktualizacje</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Ustaw jako domyślny</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Domyślny klient torrentów</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Dowiedz się więcej</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Zobacz szczegóły</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wczytywanie…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Nie można wczytać tej strony. Spróbuj ponownie.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Ponów</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Dostępna aktualizacja</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Weryfikowanie aktualizacji</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Aktualizacja gotowa do instalacji</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Instalowanie aktualizacji</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Nie można sprawdzić aktualizacji</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>Sprawdzanie aktualizacji jest wyłączone</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Wyłączone</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Pokaż postęp</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Zainstaluj aktualizację</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Sprawdź aktualizacje...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Aktualizacja oprogramowania</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Dostępna jest nowa wersja %@!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Nowa wersja %@ jest gotowa do instalacji!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ jest już dostępna – masz wersję %3$@. Czy chcesz ją teraz pobrać?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ jest już dostępna – masz wersję %3$@.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ została pobrana i jest gotowa do użycia! Czy chcesz ją teraz zainstalować i ponownie uruchomić %1$@?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Pomiń tę wersję</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Przypomnij później</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Dowiedz się więcej…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Zobacz informacje o wydaniu</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Zainstaluj i uruchom ponownie</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Sprawdzanie aktualizacji…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Pobieranie aktualizacji…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>Pobrano %@</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ z %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Rozpakowywanie aktualizacji…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Gotowe do instalacji</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Później</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Instalowanie aktualizacji…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Masz najnowszą wersję!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ to obecnie najnowsza dostępna wersja.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Błąd aktualizacji!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Wystąpił błąd podczas pobierania informacji o aktualizacji. Spróbuj ponownie później.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Umowa użytkownika</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Zgadzam się i kontynuuj</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Kontynuując, akceptujesz nasze [**Warunki korzystania**](https://www.vendrel.example/legal/terms-of-use/) oraz [**Politykę prywatności**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Licencje open source</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Pobierz odpowiedni kod źródłowy</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Informacje o oprogramowaniu innych firm</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Nie udało się odczytać %@: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Nie udało się zapisać %@: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Plik</numerusform>
            <numerusform>%n Pliki</numerusform>
            <numerusform>%n Plików</numerusform>
        </translation>
    </message>
</context>
</TS>
