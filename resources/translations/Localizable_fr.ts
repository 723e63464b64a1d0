<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Lecteur %@</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Vérification des trackers et de l’essaim pour connaître la disponibilité.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Plusieurs sources en ligne disposent de copies complètes de ce fichier. Le téléchargement devrait être rapide et fiable.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Peu de sources ou aucune copie complète disponible. Le téléchargement peut être lent et risque de ne pas aboutir.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Très peu de pairs et aucune source trouvés. Le téléchargement sera sans doute très lent ou s’arrêtera avant la fin.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Aucun pair ni aucune source trouvés. Ce torrent semble mort. Vous pouvez quand même essayer — des pairs peuvent apparaître plus tard.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Impossible de joindre le tracker. La santé du torrent est inconnue. Le téléchargement commencera dès que des pairs seront trouvés via le DHT ou d’autres trackers.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Date de démarrage planifiée</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Heure de démarrage planifiée</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Ajouter une nouvelle tâche</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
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
        <translation>Télécharger dans</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrage</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>disponibles</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Pairs</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Sources</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Santé du torrent :</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Bonne</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Moyenne</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Morte</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Démarrer maintenant</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Ajouter en pause</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Planifier le téléchargement</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Veuillez choisir une heure future.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nom du fichier</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Saisissez plusieurs liens, un par ligne.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Lien magnet ou hash non valide</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Collez/glissez un lien magnet ou un hash pour lancer le téléchargement.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Glissez un fichier .torrent sur %@ pour lancer le téléchargement</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Espace disque insuffisant. Changez de chemin ou libérez de l’espace.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Récupération des détails des fichiers…</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporter</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Journaux exportés</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Les journaux ont été enregistrés dans :</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Impossible d’exporter les journaux</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Suivre le système</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Clair</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Téléchargement terminé</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Téléchargements terminés</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 tâche a fini de se télécharger.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Espace disque insuffisant</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Tous les téléchargements ont été mis en pause faute d’espace disque.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ n’a pas pu devenir l’app par défaut pour les fichiers .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ n’a pas pu devenir l’app par défaut pour les liens magnet.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>L’identifiant de l’app n’est pas disponible.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Pour que %@ ne soit plus l’app par défaut, choisissez une autre app pour les fichiers .torrent ou les liens magnet dans le gestionnaire de fichiers ou dans les réglages des applications par défaut de votre bureau.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Fichier à risque placé dans la corbeille</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Impossible de supprimer la tâche.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>La tâche a été supprimée</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>La tâche et les fichiers ont été supprimés</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Tâches et fichiers placés dans la corbeille : %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Tâches supprimées : %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Tâches mises à jour : %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Tâches mises à jour : %d · Ignorées : %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Aucune tâche supprimée.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Échecs : %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Téléchargement</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Partage</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Non disponible</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Aucune tâche ni aucun fichier correspondant.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Toutes</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Planifiées</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Terminées</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Fichier non pris en charge</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Télécharger</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Lire maintenant</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Musique</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Autres</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Par nom</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Par date</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Par taille</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Croissant</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Publicité</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Masquer la publicité</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Décroissant</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Arrêter le partage</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Lancer le partage</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Indisponible</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Notes de version</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Donner votre avis</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Tâche créée</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>État de la tâche passé à « Téléchargement »</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Tâche arrêtée</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>État de la tâche passé à « Partage »</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Tâche terminée</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>État de la tâche passé à « Inconnu »</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Vérification des fichiers lancée</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Vérification des fichiers terminée</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Échec de la vérification des fichiers</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Nouvelle tentative de connexion lancée</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Échec de la nouvelle tentative de connexion</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Trackers actualisés</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Tracker réannoncé</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Tracker ajouté</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Réglages de téléchargement modifiés</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Échec du déplacement de l’emplacement de téléchargement</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Mettre la vidéo en pause</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Lire la vidéo</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Fichier non sélectionné</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nouvelle tâche</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Envoi</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Démarrer toutes les tâches</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Arrêter toutes les tâches</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Quitter %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Ajouter un torrent…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Ajouter un lien magnet…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Exporter les journaux…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>À propos de %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Build %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent déjà ajouté</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>« %@ » figure déjà dans votre liste de torrents.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Seuls les fichiers .torrent peuvent être ajoutés. Choisissez un fichier torrent valide et réessayez.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Impossible d’ajouter le torrent</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Ce fichier .torrent est endommagé ou illisible. Choisissez un autre fichier torrent et réessayez.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Impossible d’ajouter le lien</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Aucune menace connue détectée</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Aucune tâche mise à jour.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Filtrer par type de fichier</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Rechercher des torrents</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Ajouter un fichier torrent ou un lien magnet</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Rechercher dans vos fichiers</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Trier par</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Ordre</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Trier les torrents</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>Supprimer %d tâches et fichiers ?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Les fichiers téléchargés seront placés dans la corbeille.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Taille totale à supprimer : %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Supprimer les fichiers</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Supprimer %d tâches ?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Les tâches seront supprimées, mais les fichiers téléchargés resteront sur le disque.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistiques</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Total téléchargé :</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Total envoyé :</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Ratio :</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Merci pour vos contributions.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Limite de téléchargement</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Limite d’envoi</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Démarrer toutes les tâches</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Arrêter toutes les tâches</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Afficher les statistiques</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Aucune limite</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Fichier introuvable</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Fichier manquant.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Le fichier téléchargé « %@ » n’existe plus. Il a peut-être été supprimé ou déplacé.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Le fichier téléchargé « %@ » n’a pas encore été créé. Réessayez une fois le téléchargement commencé.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Salut, je pense que ce torrent va te plaire !
Clique simplement sur le lien ci-dessous pour ouvrir le fichier dans ton navigateur.
Bonne découverte !</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Seuls les 10 premiers liens seront traités.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>J’ai compris</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Tout annuler</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Limite de torrents dépassée</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Le fichier torrent n’a pas pu être ajouté.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Le lien magnet n’a pas pu être ajouté.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Le lien n’a pas pu être traité.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Le fichier torrent a été téléchargé, mais n’a pas pu être ajouté.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Dossier</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Éléments</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Choisir le dossier de téléchargement</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Supprimer la tâche et les fichiers</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Voulez-vous vraiment supprimer ce torrent ?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manuellement</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Aucune tâche pour l’instant</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Déposez un fichier .torrent ou collez un lien magnet pour commencer</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Lien magnet ici</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Ajouter un torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Ajouter un lien magnet</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Arrêter la tâche</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Copier le lien magnet</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Infos sur la tâche</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Afficher dans le dossier</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Modifier le téléchargement</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Vérifier les fichiers téléchargés</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Réessayer la connexion</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Impossible de réessayer la connexion</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Nouvelle tentative de connexion</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Analyse de sécurité</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Recherche de menaces…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Arrêter le partage au ratio</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Supprimer la tâche</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Lien magnet copié</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Démarrer la tâche</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Lien de partage indisponible.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>La tâche sera supprimée, mais les fichiers téléchargés resteront sur le disque.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>La vérification des fichiers locaux met la tâche en pause temporairement. Les parties déjà téléchargées sont conservées.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Vérifier</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Fichiers vérifiés</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Impossible de vérifier les fichiers</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Emplacement de téléchargement indisponible.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Échec de la vérification des fichiers. Démarrez la tâche pour réessayer.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Aucune menace détectée.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Risque faible.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Risque moyen.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Risque élevé.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Pas encore vérifié.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Échec de l’analyse.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Résultat de l’analyse de sécurité</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Suspendre le téléchargement</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Poursuivre le téléchargement</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Continuer quand même</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Relancer l’analyse</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent : %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Ce torrent présente quelques signaux de confiance mineurs. Vérifiez la source avant d’ouvrir les fichiers téléchargés.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Ce torrent présente plusieurs signaux suspects. Il est recommandé de suspendre le téléchargement.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Ce torrent est probablement dangereux. Il est recommandé de supprimer la tâche.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ n’a pas encore pu vérifier ce torrent. Ne continuez que si vous faites confiance à la source.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Sélectionner la tâche</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Réglages…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Téléchargements</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Mentions légales</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Faire de %@ votre client torrent par défaut</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Autoriser %@ à accéder au presse-papiers pour lancer le téléchargement</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Autoriser les notifications système</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Ouvrir %@ à l’ouverture de session</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Client torrent par défaut</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Ouvrir à la connexion</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Autorisez %@ dans Réglages Système &gt; Général &gt; Ouverture pour terminer l’activation du lancement à la connexion.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Langue préférée</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Mode d’apparence</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Chemin par défaut</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Partager après le téléchargement</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Consultez les licences et le code source des logiciels open source.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Téléchargé</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Les détails des fichiers ne sont pas encore disponibles.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Sélectionnez au moins un fichier à télécharger.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Impossible de mettre à jour le téléchargement.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Tâche de téléchargement mise à jour</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Le fichier téléchargé est introuvable. Vérifiez les fichiers téléchargés pour mettre à jour son emplacement avant de modifier.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Partager le torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Lien du torrent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Message et lien de partage copiés !</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Lien de partage copié !</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Infos de la tâche</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Détails</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Les informations de la tâche ne sont pas disponibles.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Enregistré dans</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Date de début</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Vitesse de téléchargement</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Envoyé</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Vitesse d’envoi</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Temps écoulé</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Fichiers du torrent (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Préparation de la vidéo…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Mise en mémoire tampon…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>En attente de données. Reprenez la tâche pour continuer.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Format non pris en charge.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Impossible de lire cette vidéo.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Volume de la vidéo</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Activer/désactiver le plein écran</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Position de lecture</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Fichiers lisibles</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Mises à jour</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Rechercher automatiquement les mises à jour</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Télécharger automatiquement les mises à jour</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Définir par défaut</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Client torrent par défaut</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>En savoir plus</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Voir les détails</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Chargement…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Impossible de charger cette page. Veuillez réessayer.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Vérification de la mise à jour</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Mise à jour prête à être installée</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Installation de la mise à jour</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>La recherche de mises à jour est désactivée</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Désactivée</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Afficher la progression</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Installer la mise à jour</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Rechercher des mises à jour...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Mise à jour de logiciel</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Une nouvelle version de %@ est disponible !</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Une nouvelle version de %@ est prête à être installée !</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ est désormais disponible (vous avez la version %3$@). Voulez-vous la télécharger maintenant ?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ est désormais disponible (vous avez la version %3$@).</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ a été téléchargé et est prêt à l’emploi ! Voulez-vous l’installer et relancer %1$@ maintenant ?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Ignorer cette version</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Me le rappeler plus tard</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>En savoir plus…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Voir les notes de version</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Installer et relancer</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Recherche de mises à jour…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Téléchargement de la mise à jour…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ téléchargés</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ sur %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Extraction de la mise à jour…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Prêt à installer</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Installation de la mise à jour…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Vous êtes à jour !</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ est actuellement la version la plus récente.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Erreur de mise à jour !</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Une erreur s’est produite lors de la récupération des informations de mise à jour. Veuillez réessayer plus tard.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Contrat d’utilisation</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Accepter et continuer</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>En continuant, vous acceptez nos [**Conditions d’utilisation**](https://www.vendrel.example/legal/terms-of-use/) et notre [**Politique de confidentialité**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Licences open source</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Télécharger le code source correspondant</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Mentions de tiers</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Impossible de lire %@ : %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Impossible d’écrire %@ : %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Fichier</numerusform>
            <numerusform>%n Fichiers</numerusform>
        </translation>
    </message>
</context>
</TS>
