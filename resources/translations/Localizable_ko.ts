<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ 플레이어</translation>
    </message>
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
        <translation>내보내기</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>로그를 내보냄</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>로그 저장 위치:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>로그를 내보낼 수 없음</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>시스템 설정 따르기</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>라이트</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>다크</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>다운로드 완료</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>다운로드 완료</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>작업 1개의 다운로드가 완료되었습니다.</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>디스크 공간 부족</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>디스크 공간이 부족하여 모든 다운로드가 일시 정지되었습니다.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@을(를) .torrent 파일의 기본 앱으로 설정할 수 없습니다.</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@을(를) 마그넷 링크의 기본 앱으로 설정할 수 없습니다.</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>앱 식별자를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>%@을(를) 기본 앱에서 해제하려면 파일 관리자나 데스크톱의 기본 응용 프로그램 설정에서 .torrent 파일이나 마그넷 링크에 사용할 다른 앱을 선택하세요.</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>위험한 파일을 휴지통으로 이동함</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>작업을 삭제할 수 없습니다.</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>작업이 삭제되었습니다</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>작업과 파일이 삭제되었습니다</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>휴지통으로 이동한 작업 및 파일: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>삭제한 작업: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>업데이트한 작업: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>업데이트한 작업: %d · 건너뜀: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>삭제된 작업이 없습니다.</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>실패: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>다운로드 중</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>확인 중</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>시딩 중</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>일시 정지됨</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>완료</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>알 수 없음</translation>
    </message>
    <message>
        <source>None</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>회색</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>초록색</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>보라색</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>파란색</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>노란색</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>빨간색</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>주황색</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>사용할 수 없음</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>일치하는 작업이나 파일이 없습니다.</translation>
    </message>
    <message>
        <source>All</source>
        <translation>전체</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>진행 중</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>예약됨</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>완료됨</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>지원되지 않는 파일</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>다운로드</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>지금 재생</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>비디오</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>음악</translation>
    </message>
    <message>
        <source>App</source>
        <translation>앱</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>이미지</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>기타</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>기본</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>이름순</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>날짜순</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>크기순</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>오름차순</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>광고</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>광고 숨기기</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>내림차순</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>일시 정지</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>시딩 중지</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>시딩 시작</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>사용할 수 없음</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>자주 묻는 질문</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>릴리스 노트</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>피드백 보내기</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>작업이 생성됨</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>작업 상태가 '다운로드 중'으로 변경됨</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>작업이 중지됨</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>작업 상태가 '시딩 중'으로 변경됨</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>작업이 완료됨</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>작업 상태가 '알 수 없음'으로 변경됨</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>파일 검증 시작됨</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>파일 검증 완료됨</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>파일 검증 실패</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>연결 재시도 시작됨</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>연결 재시도 실패</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>트래커 새로 고침됨</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>트래커에 다시 알림</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>트래커 추가됨</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>다운로드 설정 변경됨</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>다운로드 위치 이동 실패</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>비디오 일시 정지</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>비디오 재생</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>파일이 선택되지 않음</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>새 작업</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>업로드</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>모든 작업 시작</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>모든 작업 중지</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>%@ 종료</translation>
    </message>
    <message>
        <source>File</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>토렌트 추가...</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>마그넷 링크 추가...</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>도움말</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>로그 내보내기...</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>%@ 정보</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>빌드 %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>이미 추가된 토렌트</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>'%@'은(는) 이미 토렌트 목록에 있습니다.</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>.torrent 파일만 추가할 수 있습니다. 올바른 토렌트 파일을 선택한 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>토렌트를 추가할 수 없음</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>이 .torrent 파일이 손상되었거나 읽을 수 없습니다. 다른 토렌트 파일을 선택한 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>링크를 추가할 수 없음</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>알려진 위협이 발견되지 않음</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>업데이트된 작업이 없습니다.</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>파일 유형별 필터</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>토렌트 검색</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>토렌트 파일 또는 마그넷 링크 추가</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>내 파일 검색</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>정렬 기준</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>순서</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>토렌트 정렬</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>작업 %d개와 파일을 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>다운로드한 파일은 휴지통으로 이동됩니다.</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>삭제할 총 크기: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>파일 삭제</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>작업 %d개를 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>작업 기록은 삭제되지만 다운로드한 파일은 디스크에 남아 있습니다.</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>통계</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>총 다운로드:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>총 업로드:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>비율:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>기여해 주셔서 감사합니다.</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>다운로드 속도 제한</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>업로드 속도 제한</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>모든 작업 시작</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>모든 작업 중지</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>통계 보기</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>제한 없음</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>파일을 찾을 수 없음</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>파일이 없습니다.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>다운로드한 파일 '%@'이(가) 더 이상 존재하지 않습니다. 삭제되었거나 이동되었을 수 있습니다.</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>다운로드한 파일 '%@'이(가) 아직 생성되지 않았습니다. 다운로드가 시작된 후 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>이 토렌트가 마음에 들 것 같아요!
아래 링크를 클릭하면 브라우저에서 파일을 열 수 있어요.
즐겁게 감상하세요!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>처음 10개의 링크만 처리됩니다.</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>알겠습니다</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>모두 취소</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>토렌트 한도 초과</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>토렌트 파일을 추가할 수 없습니다.</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>마그넷 링크를 추가할 수 없습니다.</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>링크를 처리할 수 없습니다.</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>토렌트 파일을 다운로드했지만 추가할 수 없습니다.</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>폴더</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>항목</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>다운로드 폴더 선택</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>작업 및 파일 삭제</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>이 토렌트를 삭제하시겠습니까?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>수동</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>아직 작업이 없습니다</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>.torrent 파일을 끌어다 놓거나 마그넷 링크를 붙여 넣어 시작하세요</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>여기에 마그넷 링크 입력</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>토렌트 추가</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>마그넷 링크 추가</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>작업 중지</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>마그넷 링크 복사</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>작업 정보 보기</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>폴더에서 보기</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>다운로드 편집</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>다운로드한 파일 검증</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>연결 재시도</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>연결을 재시도할 수 없음</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>연결 재시도 중</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>보안 검사</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>위협 검사 중…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>공유 비율에서 시딩 중지</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>작업 삭제</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>마그넷 링크가 복사됨</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>작업 시작</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>공유 링크를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>작업 기록은 삭제되지만 다운로드한 파일은 디스크에 남아 있습니다.</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>로컬 파일을 확인하는 동안 작업이 일시 정지됩니다. 이미 다운로드한 부분은 보존됩니다.</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>검증</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>파일 검증 완료</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>파일을 검증할 수 없음</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>다운로드 위치를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>파일 확인에 실패했습니다. 작업을 시작하여 다시 시도하세요.</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>위협이 발견되지 않았습니다.</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>낮은 위험.</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>중간 위험.</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>높은 위험.</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>아직 검증되지 않음.</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>검사 실패.</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>보안 검사 결과</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>다운로드 일시 정지</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>다운로드 계속</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>무시하고 계속</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>다시 검사</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>토렌트: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>이 토렌트에서 경미한 신뢰 관련 신호가 발견되었습니다. 다운로드한 파일을 열기 전에 출처를 확인하세요.</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>이 토렌트에서 여러 의심스러운 신호가 발견되었습니다. 다운로드를 일시 정지하는 것이 좋습니다.</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>이 토렌트는 안전하지 않을 가능성이 높습니다. 작업을 삭제하는 것이 좋습니다.</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@에서 아직 이 토렌트를 검증하지 못했습니다. 출처를 신뢰하는 경우에만 계속하세요.</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>작업 선택</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>선택</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>설정...</translation>
    </message>
    <message>
        <source>System</source>
        <translation>시스템</translation>
    </message>
    <message>
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>다운로드</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>법적 고지</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>%@을(를) 기본 토렌트 클라이언트로 설정</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>다운로드를 시작하기 위해 %@이(가) 클립보드에 접근하도록 허용</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>시스템 알림 허용</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>로그인 시 %@ 시작</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>기본 토렌트 클라이언트</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>로그인 시 시작</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>로그인 시 실행을 완료하려면 시스템 설정 &gt; 일반 &gt; 로그인 항목에서 %@을(를) 허용하세요.</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>언어 설정</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>화면 모드</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>기본 경로</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>다운로드 후 시딩</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>오픈 소스 소프트웨어의 라이선스와 소스 코드를 확인하세요.</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>다운로드됨</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>파일 세부 정보를 아직 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>다운로드할 파일을 하나 이상 선택하세요.</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>다운로드를 업데이트할 수 없습니다.</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>적용</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>다운로드 작업이 업데이트됨</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>다운로드한 파일을 찾을 수 없습니다. 편집하기 전에 다운로드한 파일을 검증하여 위치를 업데이트하세요.</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>토렌트 공유</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>토렌트 링크</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>복사</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>공유 메시지와 링크를 복사했습니다!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>공유 링크를 복사했습니다!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>작업 정보</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>세부 정보</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>로그</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>작업 정보를 사용할 수 없습니다.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>이름</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>저장 위치</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>시작 날짜</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>다운로드 속도</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>업로드됨</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>업로드 속도</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>남은 시간</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>경과 시간</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>토렌트 파일(%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>진행률</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>비디오 준비 중…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>버퍼링 중…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>데이터를 기다리는 중입니다. 계속하려면 작업을 재개하세요.</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>지원되지 않는 형식입니다.</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>이 비디오를 재생할 수 없습니다.</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>비디오 음량</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>전체 화면 전환</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>재생 위치</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>재생 가능한 파일</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>자동으로 업데이트 확인</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>자동으로 업데이트 다운로드</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>기본값으로 설정</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>기본 토렌트 클라이언트</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>더 알아보기</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>세부사항 보기</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>로드 중…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>이 페이지를 로드할 수 없습니다. 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>재시도</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>업데이트 사용 가능</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>업데이트 확인 중</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>업데이트 설치 준비 완료</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>업데이트 설치 중</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>업데이트를 확인할 수 없음</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>업데이트 확인이 꺼져 있음</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>꺼짐</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>진행 상황 보기</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>업데이트 설치</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>업데이트 확인...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>소프트웨어 업데이트</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>%@의 새로운 버전이 있습니다!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>%@의 새로운 버전을 설치할 준비가 되었습니다!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@을(를) 사용할 수 있습니다(현재 버전: %3$@). 지금 다운로드하시겠습니까?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@을(를) 사용할 수 있습니다(현재 버전: %3$@).</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@을(를) 다운로드했으며 사용할 준비가 되었습니다! 지금 설치하고 %1$@을(를) 다시 시작하시겠습니까?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>이 버전 건너뛰기</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>나중에 알림</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>더 알아보기…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>릴리스 노트 보기</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>설치 후 다시 시작</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>업데이트 확인 중…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>업데이트 다운로드 중…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ 다운로드됨</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%1$@ / %2$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>업데이트 압축 해제 중…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>설치 준비 완료</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>나중에</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>업데이트 설치 중…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>최신 상태입니다!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@이(가) 현재 사용 가능한 최신 버전입니다.</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>업데이트 오류!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>업데이트 정보를 가져오는 중 오류가 발생했습니다. 나중에 다시 시도하세요.</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>사용자 계약</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>동의하고 계속</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>계속하면 [**이용약관**](https://www.vendrel.example/legal/terms-of-use/) 및 [**개인정보 처리방침**](https://www.vendrel.example/legal/privacy-policy/)에 동의하는 것으로 간주됩니다.</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>오픈 소스 라이선스</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>해당 소스 코드 다운로드</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>타사 고지 사항</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>%@을(를) 읽을 수 없습니다: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>%@에 쓸 수 없습니다: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>파일 %n개</numerusform>
        </translation>
    </message>
</context>
</TS>
