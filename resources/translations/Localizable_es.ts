<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Reproductor de %@</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Comprobando los trackers y el enjambre para ver la disponibilidad.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Hay varias semillas en línea con copias completas de este archivo. La descarga debería ser rápida y fiable.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Pocas semillas o ninguna copia completa disponible. La descarga puede ser lenta y podría no completarse.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Se han encontrado muy pocos pares y ninguna semilla. Es probable que la descarga sea muy lenta o se detenga antes de terminar.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>No se han encontrado pares ni semillas. Este torrent parece muerto. Puedes intentarlo igualmente — puede que aparezcan pares más tarde.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>No se pudo contactar con el tracker. El estado del torrent es desconocido. La descarga empezará cuando se encuentren pares mediante DHT u otros trackers.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Fecha de inicio programada</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Hora de inicio programada</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Añadir nueva tarea</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Examinar</translation>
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
        <translation>Descargar en</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>disponibles</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Pares</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Semillas</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Estado del torrent:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Bueno</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Malo</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Muerto</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Iniciar ahora</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Añadir en pausa</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Programar descarga</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Elige una hora futura.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nombre del archivo</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Introduce varios enlaces, uno por línea.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Enlace magnet o hash no válido</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Pega o arrastra un enlace magnet o un hash para empezar a descargar.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Arrastra un archivo .torrent a %@ para empezar a descargar</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Espacio en disco insuficiente. Cambia la ruta o libera espacio.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Obteniendo los detalles de los archivos...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Registros exportados</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Los registros se guardaron en:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>No se pudieron exportar los registros</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Seguir al sistema</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Oscuro</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Descarga completada</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Descargas completadas</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 tarea terminó de descargarse.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Espacio en disco insuficiente</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Todas las descargas se han pausado por falta de espacio en disco.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ no pudo convertirse en la app predeterminada para archivos .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ no pudo convertirse en la app predeterminada para enlaces magnet.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>El identificador de la app no está disponible.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Para que %@ deje de ser la predeterminada, elige otra app para archivos .torrent o enlaces magnet en el gestor de archivos o en los ajustes de aplicaciones predeterminadas de tu escritorio.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Archivo de riesgo movido a la papelera</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>No se pudo eliminar la tarea.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>La tarea se ha eliminado</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>La tarea y los archivos se han eliminado</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Tareas y archivos movidos a la papelera: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Tareas eliminadas: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Tareas actualizadas: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Tareas actualizadas: %d · Omitidas: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>No se eliminó ninguna tarea.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Fallidas: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Descargando</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Comprobando</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Compartiendo</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Completado</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconocido</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguna</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Gris</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rojo</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>No hay tareas ni archivos que coincidan.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Programadas</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Completadas</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Archivo no compatible</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Descargar</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Reproducir ahora</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Música</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Imagen</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Otros</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Por nombre</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Por fecha</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Por tamaño</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Ascendente</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Anuncio</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Ocultar anuncio</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Descendente</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Dejar de compartir</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Empezar a compartir</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Preguntas frecuentes</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Notas de la versión</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Enviar comentarios</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Tarea creada</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Estado de la tarea cambiado a «Descargando»</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Tarea detenida</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Estado de la tarea cambiado a «Compartiendo»</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Tarea completada</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Estado de la tarea cambiado a «Desconocido»</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Verificación de archivos iniciada</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Verificación de archivos completada</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Error en la verificación de archivos</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Reintento de conexión iniciado</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Error al reintentar la conexión</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Trackers actualizados</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Tracker anunciado de nuevo</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Tracker añadido</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Ajustes de descarga modificados</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Error al mover la ubicación de descarga</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Pausar vídeo</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Reproducir vídeo</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Archivo no seleccionado</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nueva tarea</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Subida</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Iniciar todas las tareas</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Detener todas las tareas</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Salir de %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Añadir torrent…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Añadir enlace magnet…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Exportar registros…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Acerca de %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Compilación %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent ya añadido</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>«%@» ya está en tu lista de torrents.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Solo se pueden añadir archivos .torrent. Elige un archivo torrent válido e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>No se puede añadir el torrent</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Este archivo .torrent está dañado o no se puede leer. Elige otro archivo torrent e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>No se puede añadir el enlace</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>No se encontraron amenazas conocidas</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>No se actualizó ninguna tarea.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Filtrar por tipo de archivo</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Buscar torrents</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Añadir archivo torrent o enlace magnet</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Buscar en tus archivos</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Ordenar por</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Ordenar torrents</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>¿Eliminar %d tareas y archivos?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Los archivos descargados se moverán a la papelera.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Tamaño total a eliminar: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Eliminar archivos</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>¿Eliminar %d tareas?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Se eliminarán los registros de las tareas, pero los archivos descargados permanecerán en el disco.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Estadísticas</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Total descargado:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Total subido:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Proporción:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Gracias por tus contribuciones.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Límite de descarga</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Límite de subida</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Iniciar todas las tareas</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Detener todas las tareas</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Mostrar estadísticas</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Sin límite</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Archivo no encontrado</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Falta el archivo.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>El archivo descargado «%@» ya no existe. Puede que se haya eliminado o movido.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>El archivo descargado «%@» aún no se ha creado. Inténtalo de nuevo cuando empiece la descarga.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>¡Hola! Creo que te gustará este torrent.
Solo tienes que hacer clic en el enlace de abajo para abrir el archivo en tu navegador.
¡Que lo disfrutes!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Solo se procesarán los 10 primeros enlaces.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Cancelar todo</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Límite de torrents superado</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>No se pudo añadir el archivo torrent.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>No se pudo añadir el enlace magnet.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>No se pudo procesar el enlace.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>El archivo torrent se descargó, pero no se pudo añadir.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementos</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Elegir carpeta de descarga</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Eliminar tarea y archivos</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>¿Seguro que quieres eliminar este torrent?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manualmente</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Aún no hay tareas</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Suelta un archivo .torrent o pega un enlace magnet para empezar</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Enlace magnet aquí</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Añadir torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Añadir enlace magnet</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Detener tarea</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Copiar enlace magnet</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Mostrar información de la tarea</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Mostrar en la carpeta</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Editar descarga</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Verificar archivos descargados</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Reintentar conexión</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>No se pudo reintentar la conexión</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Reintentando la conexión</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Análisis de seguridad</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Buscando amenazas…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Dejar de compartir al alcanzar la proporción</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Eliminar tarea</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Enlace magnet copiado</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Iniciar tarea</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Enlace para compartir no disponible.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>Se eliminará el registro de la tarea, pero los archivos descargados permanecerán en el disco.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>Al comprobar los archivos locales, la tarea se pausará temporalmente. Las partes ya descargadas se conservarán.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificar</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Archivos verificados</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>No se pudieron verificar los archivos</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Ubicación de descarga no disponible.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Error al comprobar los archivos. Inicia la tarea para reintentarlo.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>No se encontraron amenazas.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Riesgo bajo.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Riesgo medio.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Riesgo alto.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Aún no verificado.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Error en el análisis.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Resultado del análisis de seguridad</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Pausar descarga</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Continuar descarga</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Continuar de todos modos</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Reintentar análisis</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Este torrent presenta señales de confianza menores. Revisa la fuente antes de abrir los archivos descargados.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Este torrent presenta varias señales sospechosas. Se recomienda pausar la descarga.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Es probable que este torrent no sea seguro. Se recomienda eliminar la tarea.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ aún no ha podido verificar este torrent. Continúa solo si confías en la fuente.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Seleccionar tarea</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Ajustes…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Descargas</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Legal</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Convertir %@ en tu cliente de torrent predeterminado</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Permitir que %@ acceda al portapapeles para iniciar la descarga</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Permitir notificaciones del sistema</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Iniciar %@ al iniciar sesión</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Cliente de torrent predeterminado</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Iniciar al iniciar sesión</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Permite %@ en Ajustes del Sistema &gt; General &gt; Ítems de inicio para terminar de activar el inicio al iniciar sesión.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Preferencia de idioma</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Modo de apariencia</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Ruta predeterminada</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Compartir tras la descarga</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Consulta las licencias y el código fuente del software de código abierto.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Descargado</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Los detalles de los archivos aún no están disponibles.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Selecciona al menos un archivo para descargar.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>No se pudo actualizar la descarga.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Tarea de descarga actualizada</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>No se encuentra el archivo descargado. Verifica los archivos descargados para actualizar su ubicación antes de editar.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Compartir torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Enlace del torrent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>¡Mensaje y enlace para compartir copiados!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>¡Enlace para compartir copiado!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Información de la tarea</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalles</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Registros</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>La información de la tarea no está disponible.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Guardado en</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Fecha de inicio</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Velocidad de descarga</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Subido</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Velocidad de subida</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Tiempo restante</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Tiempo transcurrido</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Archivos del torrent (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Preparando el vídeo…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Esperando datos. Reanuda la tarea para continuar.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Formato no compatible.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>No se ha podido reproducir este vídeo.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Volumen del vídeo</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Activar/desactivar pantalla completa</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Posición de reproducción</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Archivos reproducibles</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Buscar actualizaciones</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Actualizaciones</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Buscar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Descargar actualizaciones automáticamente</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Establecer como predeterminado</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Cliente de torrents predeterminado</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Más información</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Ver detalles</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>No se ha podido cargar esta página. Inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Actualización disponible</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Verificando la actualización</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Actualización lista para instalar</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Instalando la actualización</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>No se pueden buscar actualizaciones</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>La búsqueda de actualizaciones está desactivada</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Desactivada</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Mostrar progreso</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Instalar actualización</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Buscar actualizaciones...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Actualización de software</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>¡Hay una nueva versión de %@ disponible!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>¡Una nueva versión de %@ está lista para instalarse!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ ya está disponible (tienes la %3$@). ¿Quieres descargarla ahora?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ ya está disponible (tienes la %3$@).</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>¡%1$@ %2$@ se ha descargado y está lista para usarse! ¿Quieres instalarla y reiniciar %1$@ ahora?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Omitir esta versión</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Recordármelo más tarde</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Más información…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Ver las notas de la versión</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Instalar y reiniciar</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Buscando actualizaciones…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Descargando la actualización…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ descargados</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ de %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Extrayendo la actualización…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Lista para instalar</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Más tarde</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Instalando la actualización…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>¡Tienes la última versión!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ es actualmente la versión más reciente disponible.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>¡Error de actualización!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Se ha producido un error al obtener la información de actualización. Inténtalo de nuevo más tarde.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Acuerdo de usuario</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Aceptar y continuar</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Al continuar, aceptas nuestros [**Términos de uso**](https://www.vendrel.example/legal/terms-of-use/) y nuestra [**Política de privacidad**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Licencias de código abierto</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Descargar el código fuente correspondiente</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Avisos de terceros</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>No se pudo leer %@: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>No se pudo escribir %@: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Archivo</numerusform>
            <numerusform>%n Archivos</numerusform>
        </translation>
    </message>
</context>
</TS>
