<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>Localizable</name>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>트래커와 스웜에서 현재 사용 가능 여부를 확인하는 중입니다.</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>이 파일의 전체 사본을 가진 시더가 여러 명 온라인입니다. 다운로드가 빠르고 안정적일 것입니다.</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>시더가 적거나 전체 사본이 없습니다. 다운로드가 느릴 수 있으며 완료되지 않을 수도 있습니다.</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>피어가 매우 적고 시더가 없습니다. 다운로드가 매우 느리거나 완료 전에 멈출 수 있습니다.</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>피어나 시더가 없습니다. 이 토렌트는 사용할 수 없는 것 같습니다. 그래도 시도할 수 있습니다 — 나중에 피어가 나타날 수 있습니다.</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>트래커에 연결할 수 없습니다. 토렌트 상태를 알 수 없습니다. DHT나 다른 트래커에서 피어를 찾으면 다운로드가 시작됩니다.</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>예약 시작 날짜</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>예약 시작 시간</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>새 작업 추가</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>추가</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>찾아보기</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>토렌트</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>마그넷</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>다운로드 위치</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>시작</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>태그</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>사용 가능</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>피어</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>시드</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>토렌트 상태:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>좋음</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>보통</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>나쁨</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>지금 시작</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>일시 정지 상태로 추가</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>다운로드 예약</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>미래의 시간을 선택하세요.</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>파일 이름</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>크기</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>여러 링크를 한 줄에 하나씩 입력하세요.</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>잘못된 마그넷 링크 또는 해시</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>마그넷 링크나 해시를 붙여 넣거나 끌어다 놓아 다운로드를 시작하세요.</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>.torrent 파일을 %@(으)로 끌어다 놓아 다운로드를 시작하세요</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>디스크 공간이 부족합니다. 경로를 변경하거나 공간을 확보하세요.</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>파일 정보를 가져오는 중...</translation>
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
