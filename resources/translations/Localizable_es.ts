<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>Localizable</name>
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
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in Finder or System Settings.</source>
        <translation>Para que %@ deje de ser la predeterminada, elige otra app para archivos .torrent o enlaces magnet en los ajustes del sistema.</translation>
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
</context>
</TS>
