<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>Player do %@</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>Verificando os trackers e o enxame para ver a disponibilidade.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>Várias fontes estão online com cópias completas deste arquivo. O download deve ser rápido e confiável.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>Poucas fontes ou nenhuma cópia completa disponível. O download pode ser lento e há o risco de não terminar.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>Pouquíssimos pares e nenhuma fonte encontrados. O download provavelmente será muito lento ou vai parar antes de terminar.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>Nenhum par ou fonte encontrado. Este torrent parece morto. Você ainda pode tentar — pares podem aparecer mais tarde.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>Não foi possível contatar o tracker. A saúde do torrent é desconhecida. O download começará quando pares forem encontrados via DHT ou outros trackers.</translation>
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
        <translation>Baixar em</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Início</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Tags</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Arquivos</translation>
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
        <translation>Adicionar pausado</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>Agendar download</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>Escolha um horário futuro.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Nome do arquivo</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>Insira vários links, um por linha.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>Link magnet ou hash inválido</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>Cole/arraste um link magnet ou um hash para começar a baixar.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>Arraste um arquivo .torrent para o %@ para começar a baixar</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>Espaço em disco insuficiente. Altere o caminho ou libere espaço.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>Obtendo detalhes dos arquivos...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>Logs exportados</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>Os logs foram salvos em:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>Não foi possível exportar os logs</translation>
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
        <translation>Download concluído</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>Downloads concluídos</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 tarefa terminou de baixar.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>Espaço em disco insuficiente</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>Todos os downloads foram pausados por falta de espaço em disco.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>O %@ não conseguiu se tornar o app padrão para arquivos .torrent.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>O %@ não conseguiu se tornar o app padrão para links magnet.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>O identificador do app não está disponível.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>Para remover o %@ como padrão, escolha outro app para arquivos .torrent ou links magnet no gerenciador de arquivos ou nas configurações de aplicativos padrão da sua área de trabalho.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>Arquivo arriscado movido para a Lixeira</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>Não foi possível apagar a tarefa.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>A tarefa foi apagada</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>A tarefa e os arquivos foram apagados</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>Tarefas e arquivos movidos para a Lixeira: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>Tarefas apagadas: %d</translation>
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
        <translation>Nenhuma tarefa apagada.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>Falhas: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Baixando</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Verificando</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>Semeando</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausado</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Concluído</translation>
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
        <translation>Cinza</translation>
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
        <translation>Nenhuma tarefa ou arquivo correspondente.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>Em andamento</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>Agendados</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>Concluídos</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>Arquivo não compatível</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Baixar</translation>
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
        <translation>Padrão</translation>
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
        <translation>Crescente</translation>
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
        <translation>Decrescente</translation>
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
        <translation>Notas da versão</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>Enviar feedback</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>Tarefa criada</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>Estado da tarefa alterado para “Baixando”</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>Tarefa parada</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>Estado da tarefa alterado para “Semeando”</translation>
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
        <translation>Verificação de arquivos iniciada</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>Verificação de arquivos concluída</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>Falha na verificação de arquivos</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>Nova tentativa de conexão iniciada</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>Falha na nova tentativa de conexão</translation>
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
        <translation>Configurações de download alteradas</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>Falha ao mover o local de download</translation>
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
        <translation>Arquivo não selecionado</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>Nova tarefa</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Upload</translation>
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
        <translation>Arquivo</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>Adicionar torrent…</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>Adicionar link magnet…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>Exportar logs…</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>Sobre o %@</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>Build %@</translation>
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
        <translation>Só é possível adicionar arquivos .torrent. Escolha um arquivo torrent válido e tente novamente.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>Não foi possível adicionar o torrent</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>Este arquivo .torrent está danificado ou não pode ser lido. Escolha outro arquivo torrent e tente novamente.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>Não foi possível adicionar o link</translation>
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
        <translation>Filtrar por tipo de arquivo</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>Buscar torrents</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>Adicionar arquivo torrent ou link magnet</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>Buscar nos seus arquivos</translation>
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
        <translation>Apagar</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>Apagar %d tarefas e arquivos?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>Os arquivos baixados serão movidos para a Lixeira.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>Tamanho total a apagar: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Apagar arquivos</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>Apagar %d tarefas?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>Os registros das tarefas serão apagados, mas os arquivos baixados continuarão no disco.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Estatísticas</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>Total baixado:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>Total enviado:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>Proporção:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>Obrigado pelas suas contribuições.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>Limite de download</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>Limite de upload</translation>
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
        <translation>Arquivo não encontrado</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>Arquivo ausente.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>O arquivo baixado “%@” não existe mais. Ele pode ter sido apagado ou movido.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>O arquivo baixado “%@” ainda não foi criado. Tente novamente depois que o download começar.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>Oi, acho que você vai gostar deste torrent!
É só clicar no link abaixo para abrir o arquivo no seu navegador.
Aproveite!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>Somente os 10 primeiros links serão processados.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>Entendi</translation>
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
        <translation>Não foi possível adicionar o arquivo torrent.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>Não foi possível adicionar o link magnet.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>Não foi possível processar o link.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>O arquivo torrent foi baixado, mas não pôde ser adicionado.</translation>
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
        <translation>Escolher pasta de download</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>Apagar tarefa e arquivos</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>Tem certeza de que deseja apagar este torrent?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>Manualmente</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>Nenhuma tarefa ainda</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>Solte um arquivo .torrent ou cole um link magnet para começar</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>Link magnet aqui</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>Adicionar torrent</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>Adicionar link magnet</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>Parar tarefa</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>Copiar link magnet</translation>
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
        <translation>Editar download</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>Verificar arquivos baixados</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>Tentar conectar novamente</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>Não foi possível tentar conectar novamente</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>Tentando conectar novamente</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>Verificação de segurança</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>Procurando ameaças…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>Parar de semear na proporção</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>Apagar tarefa</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>Link magnet copiado</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>Iniciar tarefa</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>Link de compartilhamento indisponível.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>O registro da tarefa será apagado, mas os arquivos baixados continuarão no disco.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>A verificação dos arquivos locais pausará a tarefa temporariamente. As partes já baixadas serão preservadas.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificar</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>Arquivos verificados</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>Não foi possível verificar os arquivos</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>Local de download indisponível.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>Falha na verificação dos arquivos. Inicie a tarefa para tentar novamente.</translation>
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
        <translation>Risco alto.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>Ainda não verificado.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>Falha na verificação.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>Resultado da verificação de segurança</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>Pausar download</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>Continuar download</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>Continuar mesmo assim</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>Verificar novamente</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>Torrent: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>Este torrent apresenta pequenos sinais de alerta. Confira a fonte antes de abrir os arquivos baixados.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>Este torrent apresenta vários sinais suspeitos. Recomendamos pausar o download.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>Este torrent provavelmente não é seguro. Recomendamos apagar a tarefa.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>O %@ ainda não conseguiu verificar este torrent. Continue somente se você confia na fonte.</translation>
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
        <translation>Geral</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>Informações legais</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>Tornar o %@ seu cliente de torrent padrão</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>Permitir que o %@ acesse sua área de transferência para iniciar o download</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>Permitir notificações do sistema</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>Iniciar o %@ ao fazer login</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>Cliente de torrent padrão</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>Iniciar ao fazer login</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>Permita o %@ em Ajustes do Sistema &gt; Geral &gt; Itens de Início para concluir a ativação da abertura ao fazer login.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>Preferência de idioma</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>Modo de aparência</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>Caminho padrão</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>Semear após o download</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>Veja as licenças e o código-fonte de software de código aberto.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Baixado</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>Os detalhes dos arquivos ainda não estão disponíveis.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>Selecione pelo menos um arquivo para baixar.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>Não foi possível atualizar o download.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>Tarefa de download atualizada</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>O arquivo baixado não foi encontrado. Verifique os arquivos baixados para atualizar o local antes de editar.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>Compartilhar torrent</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensagem</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>Link do torrent</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>Mensagem e link de compartilhamento copiados!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>Link de compartilhamento copiado!</translation>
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
        <translation>Registros</translation>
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
        <translation>Salvo em</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Data de início</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>Velocidade de download</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Enviado</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>Velocidade de upload</translation>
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
        <translation>Arquivos do torrent (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progresso</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>Preparando o vídeo…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>Carregando…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>Aguardando dados. Retome a tarefa para continuar.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>Formato não compatível.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>Não foi possível reproduzir este vídeo.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>Tentar Novamente</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>Volume do vídeo</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>Alternar Tela Cheia</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>Posição de reprodução</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>Arquivos reproduzíveis</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Verificar Atualizações</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Atualizações</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>Verificar atualizações automaticamente</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>Baixar atualizações automaticamente</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>Tornar padrão</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>Cliente de torrent padrão</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>Saiba Mais</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>Ver Detalhes</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Carregando…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>Não foi possível carregar esta página. Tente novamente.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Tentar Novamente</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Atualização disponível</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>Verificando a atualização</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>Atualização pronta para instalar</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>Instalando a atualização</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>Não foi possível verificar atualizações</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>A busca por atualizações está desativada</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>Desativada</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>Mostrar Progresso</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>Instalar Atualização</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>Verificar Atualizações...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>Atualização de Software</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>Uma nova versão do %@ está disponível!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>Uma nova versão do %@ está pronta para instalar!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ já está disponível — você tem a %3$@. Deseja baixá-la agora?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ já está disponível — você tem a %3$@.</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>O %1$@ %2$@ foi baixado e está pronto para uso! Deseja instalá-lo e reabrir o %1$@ agora?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>Ignorar Esta Versão</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>Lembrar Mais Tarde</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>Saiba Mais…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>Ver notas de lançamento</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>Instalar e Reabrir</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Verificando atualizações…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>Baixando atualização…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ baixados</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ de %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>Extraindo atualização…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>Pronto para Instalar</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Mais Tarde</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>Instalando atualização…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>Você está atualizado!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ é a versão mais recente disponível no momento.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>Erro de Atualização!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>Ocorreu um erro ao obter as informações de atualização. Tente novamente mais tarde.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>Contrato do usuário</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>Concordar e continuar</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>Ao continuar, você concorda com nossos [**Termos de Uso**](https://www.vendrel.example/legal/terms-of-use/) e nossa [**Política de Privacidade**](https://www.vendrel.example/legal/privacy-policy/).</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Licenças de código aberto</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>Baixar o código-fonte correspondente</translation>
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
        <translation>Não foi possível gravar %@: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n Arquivo</numerusform>
            <numerusform>%n Arquivos</numerusform>
        </translation>
    </message>
</context>
</TS>
