<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>Localizable</name>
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
