<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Leitor do %@</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>A verificar os trackers e o enxame para ver a disponibilidade.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Várias fontes estão online com cópias completas deste ficheiro. A transferência deverá ser rápida e fiável.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Poucas fontes ou nenhuma cópia completa disponível. A transferência pode ser lenta e pode não terminar.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Muito poucos pares e nenhuma fonte encontrados. A transferência será provavelmente muito lenta ou parará antes de terminar.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Nenhum par ou fonte encontrado. Este torrent parece morto. Pode tentar na mesma — podem surgir pares mais tarde.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Não foi possível contactar o tracker. A saúde do torrent é desconhecida. A transferência começará quando forem encontrados pares via DHT ou outros trackers.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>Data de início agendada</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>Hora de início agendada</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>Adicionar nova tarefa</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Procurar</translation>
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
        <translation>Transferir para</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Início</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Etiquetas</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Ficheiros</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>disponíveis</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>Pares</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>Seeds</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>Saúde do torrent:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Boa</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>Razoável</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>Fraca</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>Morto</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>Iniciar agora</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>Adicionar em pausa</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Agendar transferência</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Escolha uma hora futura.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nome do ficheiro</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Introduza vários links, um por linha.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Link magnet ou hash inválido</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Cole/arraste um link magnet ou um hash para começar a transferir.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Arraste um ficheiro .torrent para o %@ para começar a transferir</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Espaço em disco insuficiente. Altere o caminho ou liberte espaço.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>A obter os detalhes dos ficheiros...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Registos exportados</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Os registos foram guardados em:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Não foi possível exportar os registos</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>Seguir o sistema</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Claro</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Escuro</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>Transferência concluída</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Transferências concluídas</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 tarefa terminou a transferência.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Espaço em disco insuficiente</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Todas as transferências foram pausadas por falta de espaço em disco.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>O %@ não conseguiu tornar-se a app predefinida para ficheiros .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>O %@ não conseguiu tornar-se a app predefinida para ligações magnet.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>O identificador da app não está disponível.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Para remover o %@ como predefinição, escolha outra app para ficheiros .torrent ou ligações magnet no gestor de ficheiros ou nas definições de aplicações predefinidas do seu ambiente de trabalho.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Ficheiro de risco movido para o Lixo</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Não foi possível eliminar a tarefa.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>A tarefa foi eliminada</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>A tarefa e os ficheiros foram eliminados</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Tarefas e ficheiros movidos para o Lixo: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Tarefas eliminadas: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>Tarefas atualizadas: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>Tarefas atualizadas: %d · Ignoradas: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>Nenhuma tarefa eliminada.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Falhadas: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>A transferir</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>A verificar</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>A semear</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Em pausa</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Concluída</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Desconhecido</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhuma</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Cinzento</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Roxo</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarelo</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Vermelho</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Laranja</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Indisponível</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>Nenhuma tarefa ou ficheiro correspondente.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todas</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>Em curso</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Agendadas</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Concluídas</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Ficheiro não suportado</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Transferir</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>Reproduzir agora</translation>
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
        <translation>Imagem</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Outros</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinido</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>Por nome</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>Por data</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>Por tamanho</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Ascendente</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>Anúncio</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>Ocultar anúncio</translation>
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
        <translation>Parar de semear</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>Começar a semear</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Indisponível</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>Perguntas frequentes</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>Notas de versão</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Enviar comentários</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Tarefa criada</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Estado da tarefa alterado para “A transferir”</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Tarefa parada</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Estado da tarefa alterado para “A semear”</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>Tarefa concluída</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>Estado da tarefa alterado para “Desconhecido”</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>Verificação de ficheiros iniciada</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Verificação de ficheiros concluída</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Falha na verificação de ficheiros</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Nova tentativa de ligação iniciada</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Falha na nova tentativa de ligação</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>Trackers atualizados</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>Tracker anunciado novamente</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>Tracker adicionado</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>Definições de transferência alteradas</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Falha ao mover a localização da transferência</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>Pausar vídeo</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>Reproduzir vídeo</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>Ficheiro não selecionado</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nova tarefa</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Envio</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>Iniciar todas as tarefas</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>Parar todas as tarefas</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>Sair do %@</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Ficheiro</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Adicionar torrent…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Adicionar ligação magnet…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Exportar registos…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Acerca do %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Compilação %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>Torrent já adicionado</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>“%@” já está na sua lista de torrents.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>Só é possível adicionar ficheiros .torrent. Escolha um ficheiro torrent válido e tente novamente.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Não é possível adicionar o torrent</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Este ficheiro .torrent está danificado ou não pode ser lido. Escolha outro ficheiro torrent e tente novamente.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Não é possível adicionar a ligação</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>Nenhuma ameaça conhecida encontrada</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>Nenhuma tarefa atualizada.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>Filtrar por tipo de ficheiro</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Pesquisar torrents</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Adicionar ficheiro torrent ou ligação magnet</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Pesquisar os seus ficheiros</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>Ordenar por</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>Ordem</translation>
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
        <translation>Eliminar %d tarefas e ficheiros?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Os ficheiros transferidos serão movidos para o Lixo.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Tamanho total a eliminar: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Eliminar ficheiros</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Eliminar %d tarefas?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Os registos das tarefas serão eliminados, mas os ficheiros transferidos permanecerão no disco.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Estatísticas</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Total transferido:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Total enviado:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Rácio:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Obrigado pelas suas contribuições.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Limite de transferência</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Limite de envio</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>Iniciar todas as tarefas</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>Parar todas as tarefas</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>Mostrar estatísticas</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>Sem limite</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>Ficheiro não encontrado</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Ficheiro em falta.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>O ficheiro transferido “%@” já não existe. Pode ter sido eliminado ou movido.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>O ficheiro transferido “%@” ainda não foi criado. Tente novamente depois de a transferência começar.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Olá, acho que vais gostar deste torrent!
Basta clicares na ligação abaixo para abrir o ficheiro no teu navegador.
Diverte-te!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Apenas as primeiras 10 ligações serão processadas.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Entendido</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>Cancelar tudo</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>Limite de torrents excedido</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>Não foi possível adicionar o ficheiro torrent.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Não foi possível adicionar a ligação magnet.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Não foi possível processar a ligação.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>O ficheiro torrent foi transferido, mas não foi possível adicioná-lo.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Pasta</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Itens</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>Escolher pasta de transferência</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Eliminar tarefa e ficheiros</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Tem a certeza de que pretende eliminar este torrent?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manualmente</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Ainda sem tarefas</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Largue um ficheiro .torrent ou cole uma ligação magnet para começar</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Ligação magnet aqui</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Adicionar torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Adicionar ligação magnet</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Parar tarefa</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Copiar ligação magnet</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>Mostrar informações da tarefa</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Mostrar na pasta</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>Editar transferência</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Verificar ficheiros transferidos</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Tentar ligar novamente</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Não foi possível tentar ligar novamente</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>A tentar ligar novamente</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Análise de segurança</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>A procurar ameaças…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Parar de semear no rácio</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Eliminar tarefa</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Ligação magnet copiada</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Iniciar tarefa</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Ligação de partilha indisponível.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>O registo da tarefa será eliminado, mas os ficheiros transferidos permanecerão no disco.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>A verificação dos ficheiros locais vai pausar a tarefa temporariamente. As partes já transferidas serão mantidas.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificar</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Ficheiros verificados</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Não foi possível verificar os ficheiros</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Localização da transferência indisponível.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Falha na verificação dos ficheiros. Inicie a tarefa para tentar novamente.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>Nenhuma ameaça encontrada.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>Risco baixo.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>Risco médio.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>Risco elevado.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Ainda não verificado.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Falha na análise.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Resultado da análise de segurança</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Pausar transferência</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Continuar transferência</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Continuar mesmo assim</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Repetir análise</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Este torrent apresenta pequenos sinais de alerta. Confirme a origem antes de abrir os ficheiros transferidos.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Este torrent apresenta vários sinais suspeitos. Recomenda-se pausar a transferência.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Este torrent provavelmente não é seguro. Recomenda-se eliminar a tarefa.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>O %@ ainda não conseguiu verificar este torrent. Continue apenas se confiar na origem.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>Selecionar tarefa</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Escolher</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Definições</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>Definições…</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Transferências</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Informações legais</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Tornar o %@ o seu cliente de torrent predefinido</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Permitir que o %@ aceda à área de transferência para iniciar a transferência</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Permitir notificações do sistema</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Iniciar o %@ ao iniciar sessão</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Cliente de torrent predefinido</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Iniciar ao iniciar sessão</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Permita o %@ em Definições do Sistema &gt; Geral &gt; Elementos de início de sessão para concluir a ativação do arranque ao iniciar sessão.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Preferência de idioma</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Modo de aspeto</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Caminho predefinido</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Partilhar após a transferência</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Consulte as licenças e o código-fonte do software de código aberto.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Transferido</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Os detalhes dos ficheiros ainda não estão disponíveis.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Selecione pelo menos um ficheiro para transferir.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Não foi possível atualizar a transferência.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Tarefa de transferência atualizada</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>Não foi possível encontrar o ficheiro transferido. Verifique os ficheiros transferidos para atualizar a localização antes de editar.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Partilhar torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensagem</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Ligação do torrent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Mensagem e ligação de partilha copiadas!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Ligação de partilha copiada!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>Informações da tarefa</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Detalhes</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>Registos</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>As informações da tarefa não estão disponíveis.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>Guardado em</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Data de início</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Velocidade de transferência</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Enviado</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Velocidade de envio</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>Tempo restante</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>Tempo decorrido</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>Ficheiros do torrent (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progresso</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>A preparar o vídeo…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>A carregar…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>A aguardar dados. Retome a tarefa para continuar.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Formato não suportado.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Não foi possível reproduzir este vídeo.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Volume do vídeo</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Alternar ecrã completo</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Posição de reprodução</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Ficheiros reproduzíveis</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Procurar atualizações</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Atualizações</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Procurar atualizações automaticamente</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Transferir atualizações automaticamente</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Tornar predefinido</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Cliente de torrent predefinido</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Saber mais</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Ver detalhes</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>A carregar…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Não foi possível carregar esta página. Tente novamente.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Tentar novamente</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Atualização disponível</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>A verificar a atualização</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Atualização pronta a instalar</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>A instalar a atualização</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Não é possível procurar atualizações</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>A verificação de atualizações está desativada</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Desativada</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Mostrar progresso</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Instalar atualização</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Procurar atualizações...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Atualização de software</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Está disponível uma nova versão do %@!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Uma nova versão do %@ está pronta a instalar!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>O %1$@ %2$@ já está disponível — tem a versão %3$@. Pretende descarregá-la agora?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>O %1$@ %2$@ já está disponível — tem a versão %3$@.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>O %1$@ %2$@ foi descarregado e está pronto a usar! Pretende instalá-lo e reabrir o %1$@ agora?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Ignorar esta versão</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Lembrar mais tarde</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Saber mais…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Ver notas de versão</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Instalar e reabrir</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>A procurar atualizações…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>A descarregar a atualização…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ descarregados</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ de %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>A extrair a atualização…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Pronto a instalar</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Mais tarde</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>A instalar a atualização…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Está atualizado!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>O %1$@ %2$@ é atualmente a versão mais recente disponível.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Erro de atualização!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Ocorreu um erro ao obter as informações de atualização. Tente novamente mais tarde.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Contrato de utilizador</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Concordar e continuar</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Ao continuar, concorda com os nossos [**Termos de Utilização**](https://www.vendrel.example/legal/terms-of-use/) e a nossa [**Política de Privacidade**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Licenças de código aberto</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Transferir o código-fonte correspondente</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>Avisos de terceiros</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>Não foi possível ler %@: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>Não foi possível escrever %@: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Ficheiro</numerusform>
            <numerusform>%n Ficheiros</numerusform>
        </translation>
    </message>
</context>
</TS>
