<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Localizable</name>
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
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in Finder or System Settings.</source>
        <translation>Pour que %@ ne soit plus l’app par défaut, choisissez une autre app pour les fichiers .torrent ou les liens magnet dans les réglages du système.</translation>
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
</context>
</TS>
