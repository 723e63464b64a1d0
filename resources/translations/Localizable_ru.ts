<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Localizable</name>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Проверка трекеров и роя на доступность.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>В сети несколько сидов с полными копиями этого файла. Загрузка должна быть быстрой и надёжной.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Мало сидов или нет полных копий. Загрузка может быть медленной и может не завершиться.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Найдено очень мало пиров и ни одного сида. Загрузка, вероятно, будет очень медленной или остановится до завершения.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Пиры и сиды не найдены. Похоже, этот торрент мёртв. Вы всё равно можете попробовать — пиры могут появиться позже.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Не удалось связаться с трекером. Состояние торрента неизвестно. Загрузка начнётся, когда пиры будут найдены через DHT или другие трекеры.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Запланированная дата начала</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Запланированное время начала</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Добавить новую задачу</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>Торрент</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>Magnet</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>Сохранить в</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Теги</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлов</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>доступно</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Пиры</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Сиды</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Состояние торрента:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Хорошее</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Среднее</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Плохое</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Мёртвый</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Начать сейчас</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Добавить на паузе</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Запланировать загрузку</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Выберите время в будущем.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Вводите несколько ссылок, по одной в строке.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Неверная magnet-ссылка или хеш</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Вставьте или перетащите magnet-ссылку или хеш, чтобы начать загрузку.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Перетащите файл .torrent на %@, чтобы начать загрузку</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Недостаточно места на диске. Измените путь или освободите место.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Получение сведений о файлах...</translation>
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
