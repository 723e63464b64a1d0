<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Проигрыватель %@</translation>
    </message>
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
        <translation>Экспортировать</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Журналы экспортированы</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Журналы сохранены в:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Не удалось экспортировать журналы</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Как в системе</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Светлая</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Тёмная</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Загрузка завершена</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Загрузки завершены</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 задача завершила загрузку.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Недостаточно места на диске</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Все загрузки приостановлены из-за нехватки места на диске.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>Не удалось сделать %@ приложением по умолчанию для файлов .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>Не удалось сделать %@ приложением по умолчанию для magnet-ссылок.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>Идентификатор приложения недоступен.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Чтобы %@ больше не использовалось по умолчанию, выберите другое приложение для файлов .torrent или magnet-ссылок в файловом менеджере или в настройках приложений по умолчанию вашей среды рабочего стола.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Опасный файл перемещён в корзину</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Не удалось удалить задачу.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>Задача удалена</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>Задача и файлы удалены</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Задачи и файлы перемещены в корзину: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Удалено задач: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Обновлено задач: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Обновлено задач: %d · Пропущено: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Ни одна задача не удалена.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Ошибок: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Загрузка</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Проверка</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Раздаются</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Приостановлено</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Завершено</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Серый</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Зелёный</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Фиолетовый</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Синий</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Жёлтый</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Красный</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Оранжевый</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Недоступно</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Нет подходящих задач или файлов.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>В процессе</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Запланированные</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Завершённые</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Неподдерживаемый файл</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Загрузить</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Смотреть</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Видео</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>Музыка</translation>
    </message>
    <message>
        <source>App</source>
        <translation>Приложения</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Изображения</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Другое</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>По имени</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>По дате</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>По размеру</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>По возрастанию</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Реклама</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Скрыть рекламу</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>По убыванию</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>Остановить раздачу</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Начать раздачу</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Недоступно</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Частые вопросы</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Примечания к выпуску</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Оставить отзыв</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Задача создана</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Состояние задачи изменено на «Загрузка»</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Задача остановлена</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Состояние задачи изменено на «Раздача»</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Задача завершена</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Состояние задачи изменено на «Неизвестно»</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Проверка файлов начата</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Проверка файлов завершена</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Не удалось проверить файлы</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Начато повторное подключение</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Не удалось повторно подключиться</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Трекеры обновлены</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Повторный анонс на трекере</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Трекер добавлен</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Параметры загрузки изменены</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Не удалось переместить папку загрузки</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Приостановить видео</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Воспроизвести видео</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Файл не выбран</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Новая задача</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Отдача</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Запустить все задачи</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Остановить все задачи</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Выйти из %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Добавить торрент…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Добавить magnet-ссылку…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Экспортировать журналы…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>О программе %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Сборка %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Торрент уже добавлен</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>«%@» уже есть в вашем списке торрентов.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Можно добавлять только файлы .torrent. Выберите правильный торрент-файл и повторите попытку.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Не удалось добавить торрент</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Этот файл .torrent повреждён или не читается. Выберите другой торрент-файл и повторите попытку.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Не удалось добавить ссылку</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Известных угроз не найдено</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Ни одна задача не обновлена.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Фильтр по типу файлов</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Поиск торрентов</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Добавить торрент-файл или magnet-ссылку</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Поиск по вашим файлам</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Сортировка</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Порядок</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>Сортировать торренты</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>Удалить задачи и файлы (%d)?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Загруженные файлы будут перемещены в корзину.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Общий объём к удалению: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Удалить файлы</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Удалить задачи (%d)?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Записи задач будут удалены, но загруженные файлы останутся на диске.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Статистика</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Всего загружено:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Всего отдано:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Рейтинг:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Спасибо за ваш вклад.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Ограничение загрузки</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Ограничение отдачи</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Запустить все задачи</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Остановить все задачи</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Показать статистику</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Без ограничений</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Файл не найден</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Файл отсутствует.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>Загруженного файла «%@» больше нет. Возможно, он был удалён или перемещён.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>Загружаемый файл «%@» ещё не создан. Повторите попытку после начала загрузки.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Привет! Думаю, тебе понравится этот торрент!
Просто нажми на ссылку ниже, чтобы открыть файл в браузере.
Приятного просмотра!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Будут обработаны только первые 10 ссылок.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Понятно</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Отменить все</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Превышен лимит торрентов</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Не удалось добавить торрент-файл.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Не удалось добавить magnet-ссылку.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Не удалось обработать ссылку.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>Торрент-файл загружен, но добавить его не удалось.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Папка</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Объекты</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Выберите папку загрузки</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Удалить задачу и файлы</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Вы действительно хотите удалить этот торрент?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Вручную</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Задач пока нет</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Перетащите файл .torrent или вставьте magnet-ссылку, чтобы начать</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Magnet-ссылка</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Добавить торрент</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Добавить magnet-ссылку</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Остановить задачу</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Копировать magnet-ссылку</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Сведения о задаче</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Показать в папке</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Изменить загрузку</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Проверить загруженные файлы</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Переподключиться</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Не удалось переподключиться</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Переподключение</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Проверка безопасности</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Поиск угроз…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Остановить раздачу при рейтинге</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Удалить задачу</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Magnet-ссылка скопирована</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Запустить задачу</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Ссылка для отправки недоступна.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>Запись задачи будет удалена, но загруженные файлы останутся на диске.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>На время проверки локальных файлов задача будет приостановлена. Уже загруженные части сохранятся.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Файлы проверены</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Не удалось проверить файлы</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Папка загрузки недоступна.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Не удалось проверить файлы. Запустите задачу, чтобы повторить.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Угроз не найдено.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Низкий риск.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Средний риск.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Высокий риск.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Ещё не проверено.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Не удалось выполнить проверку.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Результат проверки безопасности</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Приостановить загрузку</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Продолжить загрузку</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Всё равно продолжить</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Повторить проверку</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Торрент: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>У этого торрента есть незначительные признаки риска. Проверьте источник, прежде чем открывать загруженные файлы.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>У этого торрента несколько подозрительных признаков. Рекомендуется приостановить загрузку.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Этот торрент, вероятно, небезопасен. Рекомендуется удалить задачу.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ пока не удалось проверить этот торрент. Продолжайте, только если доверяете источнику.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Выбрать задачу</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Настройки…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Система</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Основные</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Загрузки</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Правовая информация</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Сделать %@ торрент-клиентом по умолчанию</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Разрешить %@ доступ к буферу обмена для запуска загрузки</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Разрешить системные уведомления</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Запускать %@ при входе в систему</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Торрент-клиент по умолчанию</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Запуск при входе</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Разрешите %@ в Системных настройках &gt; Основные &gt; Объекты входа, чтобы завершить включение запуска при входе.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Язык интерфейса</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Режим оформления</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Путь по умолчанию</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Раздавать после загрузки</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Лицензии и исходный код программ с открытым исходным кодом.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Загружено</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Сведения о файлах пока недоступны.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Выберите хотя бы один файл для загрузки.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Не удалось обновить загрузку.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Применить</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Задача загрузки обновлена</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Загруженный файл не найден. Проверьте загруженные файлы, чтобы обновить его расположение перед изменением.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Поделиться торрентом</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Ссылка на торрент</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Сообщение и ссылка скопированы!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Ссылка скопирована!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Сведения о задаче</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Подробности</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Журнал</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>Сведения о задаче недоступны.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Сохранено в</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Дата начала</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Скорость загрузки</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Отдано</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Скорость отдачи</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Осталось</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Прошло времени</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Файлы торрента (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Прогресс</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Подготовка видео…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Буферизация…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Ожидание данных. Возобновите задачу, чтобы продолжить.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Неподдерживаемый формат.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Не удалось воспроизвести это видео.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Громкость видео</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Полноэкранный режим</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Позиция воспроизведения</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Воспроизводимые файлы</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Проверить обновления</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Обновления</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Автоматически проверять обновления</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Автоматически загружать обновления</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Сделать по умолчанию</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Торрент-клиент по умолчанию</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Подробнее</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Показать подробности</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Загрузка…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Не удалось загрузить эту страницу. Попробуйте ещё раз.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Доступно обновление</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Проверка обновления</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Обновление готово к установке</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Установка обновления</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Не удаётся проверить обновления</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>Проверка обновлений отключена</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Отключена</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Показать ход</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Установить обновление</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Проверить обновления...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Обновление ПО</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Доступна новая версия %@!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Новая версия %@ готова к установке!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>Доступна версия %1$@ %2$@ (у вас %3$@). Загрузить её сейчас?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>Доступна версия %1$@ %2$@ (у вас %3$@).</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ загружена и готова к работе! Установить её и перезапустить %1$@ сейчас?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Пропустить эту версию</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Напомнить позже</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Подробнее…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Показать примечания к выпуску</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Установить и перезапустить</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Проверка обновлений…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Загрузка обновления…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>Загружено %@</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ из %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Распаковка обновления…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Готово к установке</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Позже</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Установка обновления…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>У вас последняя версия!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ — это самая новая доступная версия.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Ошибка обновления!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Не удалось получить сведения об обновлении. Повторите попытку позже.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Пользовательское соглашение</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Принять и продолжить</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Продолжая, вы соглашаетесь с нашими [**Условиями использования**](https://www.vendrel.example/legal/terms-of-use/) и [**Политикой конфиденциальности**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Лицензии на ПО с открытым исходным кодом</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Скачать соответствующий исходный код</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Уведомления о сторонних компонентах</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Не удалось прочитать %@: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Не удалось записать %@: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Файл</numerusform>
            <numerusform>%n Файла</numerusform>
            <numerusform>%n Файлов</numerusform>
        </translation>
    </message>
</context>
</TS>
