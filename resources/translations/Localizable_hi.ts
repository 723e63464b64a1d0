<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hi">
<context>
    <name>Localizable</name>
    <message>
        <source>%@ Player</source>
        <translation>%@ प्लेयर</translation>
    </message>
    <message>
        <source>Checking trackers and the swarm for live availability.</source>
        <translation>उपलब्धता के लिए ट्रैकर और स्वार्म की जाँच हो रही है।</translation>
    </message>
    <message>
        <source>Multiple seeders are online with complete copies of this file. Download should be fast and reliable.</source>
        <translation>इस फ़ाइल की पूरी प्रतियों वाले कई सीडर ऑनलाइन हैं। डाउनलोड तेज़ और भरोसेमंद होना चाहिए।</translation>
    </message>
    <message>
        <source>Limited seeders or no complete copies available. Download may be slow, and there's a risk it won't complete.</source>
        <translation>कम सीडर हैं या कोई पूरी प्रति उपलब्ध नहीं है। डाउनलोड धीमा हो सकता है और इसके पूरा न होने का जोखिम है।</translation>
    </message>
    <message>
        <source>Very few peers and no seeders found. Download is likely to be very slow or stall before completing.</source>
        <translation>बहुत कम पीयर मिले और कोई सीडर नहीं मिला। डाउनलोड बहुत धीमा हो सकता है या पूरा होने से पहले रुक सकता है।</translation>
    </message>
    <message>
        <source>No peers or seeders found. This torrent appears to be dead. You can still try — peers may appear later.</source>
        <translation>कोई पीयर या सीडर नहीं मिला। यह टोरेंट मृत लगता है। आप फिर भी कोशिश कर सकते हैं — बाद में पीयर मिल सकते हैं।</translation>
    </message>
    <message>
        <source>Could not reach the tracker. Torrent health is unknown. Download will begin once peers are found via DHT or other trackers.</source>
        <translation>ट्रैकर तक नहीं पहुँचा जा सका। टोरेंट की स्थिति अज्ञात है। DHT या अन्य ट्रैकरों से पीयर मिलते ही डाउनलोड शुरू होगा।</translation>
    </message>
    <message>
        <source>Scheduled start date</source>
        <translation>निर्धारित प्रारंभ तिथि</translation>
    </message>
    <message>
        <source>Scheduled start time</source>
        <translation>निर्धारित प्रारंभ समय</translation>
    </message>
    <message>
        <source>Add New Task</source>
        <translation>नया कार्य जोड़ें</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>रद्द करें</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>जोड़ें</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>ब्राउज़ करें</translation>
    </message>
    <message>
        <source>Torrent</source>
        <translation>टोरेंट</translation>
    </message>
    <message>
        <source>Magnet</source>
        <translation>मैग्नेट</translation>
    </message>
    <message>
        <source>Download to</source>
        <translation>यहाँ डाउनलोड करें</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>शुरुआत</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>टैग</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>फ़ाइलें</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>उपलब्ध</translation>
    </message>
    <message>
        <source>Peers</source>
        <translation>पीयर</translation>
    </message>
    <message>
        <source>Seeds</source>
        <translation>सीड</translation>
    </message>
    <message>
        <source>Torrent Health:</source>
        <translation>टोरेंट की स्थिति:</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>अच्छी</translation>
    </message>
    <message>
        <source>Fair</source>
        <translation>ठीक-ठाक</translation>
    </message>
    <message>
        <source>Poor</source>
        <translation>कमज़ोर</translation>
    </message>
    <message>
        <source>Dead</source>
        <translation>मृत</translation>
    </message>
    <message>
        <source>Start now</source>
        <translation>अभी शुरू करें</translation>
    </message>
    <message>
        <source>Add paused</source>
        <translation>रोककर जोड़ें</translation>
    </message>
    <message>
        <source>Schedule download</source>
        <translation>डाउनलोड शेड्यूल करें</translation>
    </message>
    <message>
        <source>Please choose a future time.</source>
        <translation>कृपया भविष्य का समय चुनें।</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>फ़ाइल का नाम</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>आकार</translation>
    </message>
    <message>
        <source>Enter multiple links, one per line.</source>
        <translation>कई लिंक डालें, हर पंक्ति में एक।</translation>
    </message>
    <message>
        <source>Invalid magnet link or hash</source>
        <translation>अमान्य मैग्नेट लिंक या हैश</translation>
    </message>
    <message>
        <source>Paste/drag a magnet link or a hash to start downloading.</source>
        <translation>डाउनलोड शुरू करने के लिए मैग्नेट लिंक या हैश पेस्ट करें/खींचें।</translation>
    </message>
    <message>
        <source>Drag a .torrent file to %@ to start downloading</source>
        <translation>डाउनलोड शुरू करने के लिए .torrent फ़ाइल को %@ पर खींचें</translation>
    </message>
    <message>
        <source>Insufficient disk space. Please change the path or free up space.</source>
        <translation>डिस्क में पर्याप्त जगह नहीं है। कृपया पथ बदलें या जगह खाली करें।</translation>
    </message>
    <message>
        <source>Retrieving file details...</source>
        <translation>फ़ाइल विवरण प्राप्त किए जा रहे हैं...</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>निर्यात करें</translation>
    </message>
    <message>
        <source>Logs Exported</source>
        <translation>लॉग निर्यात किए गए</translation>
    </message>
    <message>
        <source>Logs were saved to:</source>
        <translation>लॉग यहाँ सहेजे गए:</translation>
    </message>
    <message>
        <source>Unable to Export Logs</source>
        <translation>लॉग निर्यात नहीं किए जा सके</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ठीक है</translation>
    </message>
    <message>
        <source>Follow System</source>
        <translation>सिस्टम के अनुसार</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>लाइट</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>डार्क</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>डाउनलोड पूरा हुआ</translation>
    </message>
    <message>
        <source>Downloads Completed</source>
        <translation>डाउनलोड पूरे हुए</translation>
    </message>
    <message>
        <source>1 task finished downloading.</source>
        <translation>1 कार्य का डाउनलोड पूरा हुआ।</translation>
    </message>
    <message>
        <source>Insufficient Disk Space</source>
        <translation>डिस्क में पर्याप्त जगह नहीं है</translation>
    </message>
    <message>
        <source>All downloads have been paused due to insufficient disk space.</source>
        <translation>डिस्क में पर्याप्त जगह न होने के कारण सभी डाउनलोड रोक दिए गए हैं।</translation>
    </message>
    <message>
        <source>%@ could not become the default app for .torrent files.</source>
        <translation>%@ .torrent फ़ाइलों के लिए डिफ़ॉल्ट ऐप नहीं बन सका।</translation>
    </message>
    <message>
        <source>%@ could not become the default app for magnet links.</source>
        <translation>%@ मैग्नेट लिंक के लिए डिफ़ॉल्ट ऐप नहीं बन सका।</translation>
    </message>
    <message>
        <source>The app bundle identifier is unavailable.</source>
        <translation>ऐप पहचानकर्ता उपलब्ध नहीं है।</translation>
    </message>
    <message>
        <source>To remove %@ as the default, choose another app for .torrent files or magnet links in your file manager or in your desktop’s default applications settings.</source>
        <translation>%@ को डिफ़ॉल्ट से हटाने के लिए, फ़ाइल मैनेजर में या अपने डेस्कटॉप की डिफ़ॉल्ट ऐप्लिकेशन सेटिंग्स में .torrent फ़ाइलों या मैग्नेट लिंक के लिए कोई दूसरा ऐप चुनें।</translation>
    </message>
    <message>
        <source>Risky file moved to Trash</source>
        <translation>जोखिम भरी फ़ाइल ट्रैश में ले जाई गई</translation>
    </message>
    <message>
        <source>Couldn’t delete task.</source>
        <translation>कार्य नहीं हटाया जा सका।</translation>
    </message>
    <message>
        <source>The task has been deleted</source>
        <translation>कार्य हटा दिया गया है</translation>
    </message>
    <message>
        <source>The task and files have been deleted</source>
        <translation>कार्य और फ़ाइलें हटा दी गई हैं</translation>
    </message>
    <message>
        <source>Tasks and files moved to Trash: %d</source>
        <translation>ट्रैश में ले जाए गए कार्य और फ़ाइलें: %d</translation>
    </message>
    <message>
        <source>Deleted tasks: %d</source>
        <translation>हटाए गए कार्य: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d</source>
        <translation>अपडेट किए गए कार्य: %d</translation>
    </message>
    <message>
        <source>Updated tasks: %d · Skipped: %d</source>
        <translation>अपडेट किए गए कार्य: %d · छोड़े गए: %d</translation>
    </message>
    <message>
        <source>No tasks deleted.</source>
        <translation>कोई कार्य नहीं हटाया गया।</translation>
    </message>
    <message>
        <source>Failed: %d</source>
        <translation>विफल: %d</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>डाउनलोड हो रहा है</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>जाँच हो रही है</translation>
    </message>
    <message>
        <source>Seeding</source>
        <translation>सीडिंग</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>रुका हुआ</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>पूरा हुआ</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>अज्ञात</translation>
    </message>
    <message>
        <source>None</source>
        <translation>कोई नहीं</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>स्लेटी</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>हरा</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>बैंगनी</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>नीला</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>पीला</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>लाल</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>नारंगी</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>उपलब्ध नहीं</translation>
    </message>
    <message>
        <source>No matching tasks or files.</source>
        <translation>कोई मेल खाने वाला कार्य या फ़ाइल नहीं।</translation>
    </message>
    <message>
        <source>All</source>
        <translation>सभी</translation>
    </message>
    <message>
        <source>In Progress</source>
        <translation>जारी</translation>
    </message>
    <message>
        <source>Scheduled</source>
        <translation>शेड्यूल किए गए</translation>
    </message>
    <message>
        <source>Complete</source>
        <translation>पूरे हुए</translation>
    </message>
    <message>
        <source>Unsupported file</source>
        <translation>असमर्थित फ़ाइल</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>डाउनलोड करें</translation>
    </message>
    <message>
        <source>Play Now</source>
        <translation>अभी चलाएँ</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>वीडियो</translation>
    </message>
    <message>
        <source>Music</source>
        <translation>संगीत</translation>
    </message>
    <message>
        <source>App</source>
        <translation>ऐप</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>इमेज</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>अन्य</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>डिफ़ॉल्ट</translation>
    </message>
    <message>
        <source>Order by Name</source>
        <translation>नाम के अनुसार</translation>
    </message>
    <message>
        <source>Order by Date</source>
        <translation>तारीख के अनुसार</translation>
    </message>
    <message>
        <source>Order by Size</source>
        <translation>आकार के अनुसार</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>आरोही</translation>
    </message>
    <message>
        <source>Advertisement</source>
        <translation>विज्ञापन</translation>
    </message>
    <message>
        <source>Hide advertisement</source>
        <translation>विज्ञापन छिपाएँ</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>अवरोही</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>रोकें</translation>
    </message>
    <message>
        <source>Stop Seeding</source>
        <translation>सीडिंग बंद करें</translation>
    </message>
    <message>
        <source>Start Seeding</source>
        <translation>सीडिंग शुरू करें</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>उपलब्ध नहीं</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>अक्सर पूछे जाने वाले प्रश्न</translation>
    </message>
    <message>
        <source>Release Notes</source>
        <translation>रिलीज़ नोट्स</translation>
    </message>
    <message>
        <source>Share Feedback</source>
        <translation>फ़ीडबैक दें</translation>
    </message>
    <message>
        <source>Task created</source>
        <translation>कार्य बनाया गया</translation>
    </message>
    <message>
        <source>Task state changed to downloading</source>
        <translation>कार्य की स्थिति "डाउनलोड हो रहा है" में बदली गई</translation>
    </message>
    <message>
        <source>Task stopped</source>
        <translation>कार्य बंद किया गया</translation>
    </message>
    <message>
        <source>Task state changed to seeding</source>
        <translation>कार्य की स्थिति "सीडिंग" में बदली गई</translation>
    </message>
    <message>
        <source>Task completed</source>
        <translation>कार्य पूरा हुआ</translation>
    </message>
    <message>
        <source>Task state changed to unknown</source>
        <translation>कार्य की स्थिति "अज्ञात" में बदली गई</translation>
    </message>
    <message>
        <source>File verification started</source>
        <translation>फ़ाइल सत्यापन शुरू हुआ</translation>
    </message>
    <message>
        <source>File verification completed</source>
        <translation>फ़ाइल सत्यापन पूरा हुआ</translation>
    </message>
    <message>
        <source>File verification failed</source>
        <translation>फ़ाइल सत्यापन विफल रहा</translation>
    </message>
    <message>
        <source>Connection retry started</source>
        <translation>कनेक्शन का पुनः प्रयास शुरू हुआ</translation>
    </message>
    <message>
        <source>Connection retry failed</source>
        <translation>कनेक्शन का पुनः प्रयास विफल रहा</translation>
    </message>
    <message>
        <source>Trackers refreshed</source>
        <translation>ट्रैकर रीफ़्रेश किए गए</translation>
    </message>
    <message>
        <source>Tracker re-announced</source>
        <translation>ट्रैकर को फिर से सूचित किया गया</translation>
    </message>
    <message>
        <source>Tracker added</source>
        <translation>ट्रैकर जोड़ा गया</translation>
    </message>
    <message>
        <source>Download settings changed</source>
        <translation>डाउनलोड सेटिंग्स बदली गईं</translation>
    </message>
    <message>
        <source>Move download location failed</source>
        <translation>डाउनलोड स्थान ले जाना विफल रहा</translation>
    </message>
    <message>
        <source>Pause video</source>
        <translation>वीडियो रोकें</translation>
    </message>
    <message>
        <source>Play video</source>
        <translation>वीडियो चलाएँ</translation>
    </message>
    <message>
        <source>File not selected</source>
        <translation>फ़ाइल चुनी नहीं गई</translation>
    </message>
    <message>
        <source>New Task</source>
        <translation>नया कार्य</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>अपलोड</translation>
    </message>
    <message>
        <source>Start All Tasks</source>
        <translation>सभी कार्य शुरू करें</translation>
    </message>
    <message>
        <source>Stop All Tasks</source>
        <translation>सभी कार्य बंद करें</translation>
    </message>
    <message>
        <source>Quit %@</source>
        <translation>%@ से बाहर निकलें</translation>
    </message>
    <message>
        <source>File</source>
        <translation>फ़ाइल</translation>
    </message>
    <message>
        <source>Add Torrent...</source>
        <translation>टॉरेंट जोड़ें...</translation>
    </message>
    <message>
        <source>Add Magnet Link...</source>
        <translation>मैग्नेट लिंक जोड़ें...</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>सहायता</translation>
    </message>
    <message>
        <source>Export Logs...</source>
        <translation>लॉग निर्यात करें...</translation>
    </message>
    <message>
        <source>About %@</source>
        <translation>%@ के बारे में</translation>
    </message>
    <message>
        <source>Build %@</source>
        <translation>बिल्ड %@</translation>
    </message>
    <message>
        <source>Torrent already added</source>
        <translation>टॉरेंट पहले से जोड़ा गया है</translation>
    </message>
    <message>
        <source>"%@" is already in your torrent list.</source>
        <translation>"%@" पहले से आपकी टॉरेंट सूची में है।</translation>
    </message>
    <message>
        <source>Only .torrent files can be added. Choose a valid torrent file and try again.</source>
        <translation>केवल .torrent फ़ाइलें जोड़ी जा सकती हैं। कोई मान्य टॉरेंट फ़ाइल चुनें और फिर से प्रयास करें।</translation>
    </message>
    <message>
        <source>Unable to add torrent</source>
        <translation>टॉरेंट नहीं जोड़ा जा सका</translation>
    </message>
    <message>
        <source>This .torrent file is damaged or cannot be read. Choose a different torrent file and try again.</source>
        <translation>यह .torrent फ़ाइल क्षतिग्रस्त है या पढ़ी नहीं जा सकती। कोई दूसरी टॉरेंट फ़ाइल चुनें और फिर से प्रयास करें।</translation>
    </message>
    <message>
        <source>Unable to add link</source>
        <translation>लिंक नहीं जोड़ा जा सका</translation>
    </message>
    <message>
        <source>No known threats found</source>
        <translation>कोई ज्ञात खतरा नहीं मिला</translation>
    </message>
    <message>
        <source>No tasks updated.</source>
        <translation>कोई कार्य अपडेट नहीं हुआ।</translation>
    </message>
    <message>
        <source>Filter by file type</source>
        <translation>फ़ाइल प्रकार के अनुसार फ़िल्टर करें</translation>
    </message>
    <message>
        <source>Search torrents</source>
        <translation>टॉरेंट खोजें</translation>
    </message>
    <message>
        <source>Add torrent file or magnet link</source>
        <translation>टॉरेंट फ़ाइल या मैग्नेट लिंक जोड़ें</translation>
    </message>
    <message>
        <source>Search your files</source>
        <translation>अपनी फ़ाइलें खोजें</translation>
    </message>
    <message>
        <source>Sort By</source>
        <translation>इसके अनुसार क्रमबद्ध करें</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>क्रम</translation>
    </message>
    <message>
        <source>Sort torrents</source>
        <translation>टॉरेंट क्रमबद्ध करें</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>हटाएँ</translation>
    </message>
    <message>
        <source>Delete %d Tasks and Files?</source>
        <translation>%d कार्य और फ़ाइलें हटाएँ?</translation>
    </message>
    <message>
        <source>Downloaded files will be moved to Trash.</source>
        <translation>डाउनलोड की गई फ़ाइलें ट्रैश में ले जाई जाएँगी।</translation>
    </message>
    <message>
        <source>Total size to delete: %@</source>
        <translation>हटाने के लिए कुल आकार: %@</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>फ़ाइलें हटाएँ</translation>
    </message>
    <message>
        <source>Delete %d Tasks?</source>
        <translation>%d कार्य हटाएँ?</translation>
    </message>
    <message>
        <source>The task records will be deleted, but downloaded files will remain on disk.</source>
        <translation>कार्य रिकॉर्ड हटा दिए जाएँगे, लेकिन डाउनलोड की गई फ़ाइलें डिस्क पर बनी रहेंगी।</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>आँकड़े</translation>
    </message>
    <message>
        <source>Total Downloaded:</source>
        <translation>कुल डाउनलोड:</translation>
    </message>
    <message>
        <source>Total Uploaded:</source>
        <translation>कुल अपलोड:</translation>
    </message>
    <message>
        <source>Ratio:</source>
        <translation>अनुपात:</translation>
    </message>
    <message>
        <source>Thank you for your contributions.</source>
        <translation>आपके योगदान के लिए धन्यवाद।</translation>
    </message>
    <message>
        <source>Download Speed Limit</source>
        <translation>डाउनलोड स्पीड सीमा</translation>
    </message>
    <message>
        <source>Upload Speed Limit</source>
        <translation>अपलोड स्पीड सीमा</translation>
    </message>
    <message>
        <source>Start All Task</source>
        <translation>सभी कार्य शुरू करें</translation>
    </message>
    <message>
        <source>Stop All Task</source>
        <translation>सभी कार्य बंद करें</translation>
    </message>
    <message>
        <source>Show Statistics</source>
        <translation>आँकड़े दिखाएँ</translation>
    </message>
    <message>
        <source>No Limit</source>
        <translation>कोई सीमा नहीं</translation>
    </message>
    <message>
        <source>File Not Found</source>
        <translation>फ़ाइल नहीं मिली</translation>
    </message>
    <message>
        <source>File missing.</source>
        <translation>फ़ाइल मौजूद नहीं है।</translation>
    </message>
    <message>
        <source>The downloaded file "%@" no longer exists. It may have been deleted or moved.</source>
        <translation>डाउनलोड की गई फ़ाइल "%@" अब मौजूद नहीं है। हो सकता है उसे हटा दिया गया हो या कहीं और ले जाया गया हो।</translation>
    </message>
    <message>
        <source>The downloaded file "%@" has not been created yet. Try again after the download starts.</source>
        <translation>डाउनलोड की जाने वाली फ़ाइल "%@" अभी बनी नहीं है। डाउनलोड शुरू होने के बाद फिर से प्रयास करें।</translation>
    </message>
    <message>
        <source>Hey, I think you'd enjoy this torrent!
Just simply click the link below to open the file in your browser.
Enjoy!</source>
        <translation>अरे, मुझे लगता है तुम्हें यह टॉरेंट पसंद आएगा!
ब्राउज़र में फ़ाइल खोलने के लिए बस नीचे दिए गए लिंक पर क्लिक करो।
मज़े करो!</translation>
    </message>
    <message>
        <source>Only the first 10 links will be processed.</source>
        <translation>केवल पहले 10 लिंक प्रोसेस किए जाएँगे।</translation>
    </message>
    <message>
        <source>Got it</source>
        <translation>समझ गया</translation>
    </message>
    <message>
        <source>Cancel All</source>
        <translation>सभी रद्द करें</translation>
    </message>
    <message>
        <source>Torrent Limit Exceeded</source>
        <translation>टॉरेंट सीमा पार हो गई</translation>
    </message>
    <message>
        <source>The torrent file could not be added.</source>
        <translation>टॉरेंट फ़ाइल नहीं जोड़ी जा सकी।</translation>
    </message>
    <message>
        <source>The magnet link could not be added.</source>
        <translation>मैग्नेट लिंक नहीं जोड़ा जा सका।</translation>
    </message>
    <message>
        <source>The link could not be processed.</source>
        <translation>लिंक प्रोसेस नहीं किया जा सका।</translation>
    </message>
    <message>
        <source>The torrent file was downloaded, but it could not be added.</source>
        <translation>टॉरेंट फ़ाइल डाउनलोड हो गई, लेकिन जोड़ी नहीं जा सकी।</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>फ़ोल्डर</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>आइटम</translation>
    </message>
    <message>
        <source>Choose Download Folder</source>
        <translation>डाउनलोड फ़ोल्डर चुनें</translation>
    </message>
    <message>
        <source>Delete Task and Files</source>
        <translation>कार्य और फ़ाइलें हटाएँ</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this torrent?</source>
        <translation>क्या आप वाकई यह टॉरेंट हटाना चाहते हैं?</translation>
    </message>
    <message>
        <source>Manually</source>
        <translation>मैन्युअल रूप से</translation>
    </message>
    <message>
        <source>No tasks yet</source>
        <translation>अभी कोई कार्य नहीं</translation>
    </message>
    <message>
        <source>Drop a .torrent file or paste a magnet link to start</source>
        <translation>शुरू करने के लिए .torrent फ़ाइल छोड़ें या मैग्नेट लिंक चिपकाएँ</translation>
    </message>
    <message>
        <source>Magnet link here</source>
        <translation>मैग्नेट लिंक यहाँ</translation>
    </message>
    <message>
        <source>Add Torrent</source>
        <translation>टॉरेंट जोड़ें</translation>
    </message>
    <message>
        <source>Add Magnet Link</source>
        <translation>मैग्नेट लिंक जोड़ें</translation>
    </message>
    <message>
        <source>Stop Task</source>
        <translation>कार्य बंद करें</translation>
    </message>
    <message>
        <source>Copy Magnet Link</source>
        <translation>मैग्नेट लिंक कॉपी करें</translation>
    </message>
    <message>
        <source>Show Task Info</source>
        <translation>कार्य की जानकारी दिखाएँ</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>फ़ोल्डर में दिखाएँ</translation>
    </message>
    <message>
        <source>Edit Download</source>
        <translation>डाउनलोड संपादित करें</translation>
    </message>
    <message>
        <source>Verify Downloaded Files</source>
        <translation>डाउनलोड की गई फ़ाइलें सत्यापित करें</translation>
    </message>
    <message>
        <source>Retry Connection</source>
        <translation>फिर से कनेक्ट करें</translation>
    </message>
    <message>
        <source>Couldn’t retry connection</source>
        <translation>फिर से कनेक्ट नहीं किया जा सका</translation>
    </message>
    <message>
        <source>Retrying connection</source>
        <translation>फिर से कनेक्ट किया जा रहा है</translation>
    </message>
    <message>
        <source>Security Scan</source>
        <translation>सुरक्षा स्कैन</translation>
    </message>
    <message>
        <source>Scanning for threats…</source>
        <translation>खतरों के लिए स्कैन हो रहा है…</translation>
    </message>
    <message>
        <source>Stop Seeding at Ratio</source>
        <translation>अनुपात पर सीडिंग बंद करें</translation>
    </message>
    <message>
        <source>Delete Task</source>
        <translation>कार्य हटाएँ</translation>
    </message>
    <message>
        <source>Magnet link copied</source>
        <translation>मैग्नेट लिंक कॉपी किया गया</translation>
    </message>
    <message>
        <source>Start Task</source>
        <translation>कार्य शुरू करें</translation>
    </message>
    <message>
        <source>Share link unavailable.</source>
        <translation>शेयर लिंक उपलब्ध नहीं है।</translation>
    </message>
    <message>
        <source>The task record will be deleted, but the downloaded files will remain on the disk.</source>
        <translation>कार्य रिकॉर्ड हटा दिया जाएगा, लेकिन डाउनलोड की गई फ़ाइलें डिस्क पर बनी रहेंगी।</translation>
    </message>
    <message>
        <source>Checking local files will pause the task temporarily. Already downloaded parts will be preserved.</source>
        <translation>लोकल फ़ाइलों की जाँच के दौरान कार्य कुछ समय के लिए रुक जाएगा। पहले से डाउनलोड किए गए हिस्से सुरक्षित रहेंगे।</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>सत्यापित करें</translation>
    </message>
    <message>
        <source>Files verified</source>
        <translation>फ़ाइलें सत्यापित हुईं</translation>
    </message>
    <message>
        <source>Couldn’t verify files</source>
        <translation>फ़ाइलें सत्यापित नहीं की जा सकीं</translation>
    </message>
    <message>
        <source>Download location unavailable.</source>
        <translation>डाउनलोड स्थान उपलब्ध नहीं है।</translation>
    </message>
    <message>
        <source>File check failed. Start the task to retry.</source>
        <translation>फ़ाइल जाँच विफल रही। फिर से प्रयास करने के लिए कार्य शुरू करें।</translation>
    </message>
    <message>
        <source>No threats found.</source>
        <translation>कोई खतरा नहीं मिला।</translation>
    </message>
    <message>
        <source>Low Risk.</source>
        <translation>कम जोखिम।</translation>
    </message>
    <message>
        <source>Medium Risk.</source>
        <translation>मध्यम जोखिम।</translation>
    </message>
    <message>
        <source>High Risk.</source>
        <translation>उच्च जोखिम।</translation>
    </message>
    <message>
        <source>Not verified yet.</source>
        <translation>अभी सत्यापित नहीं।</translation>
    </message>
    <message>
        <source>Scan failed.</source>
        <translation>स्कैन विफल रहा।</translation>
    </message>
    <message>
        <source>Security Scan Result</source>
        <translation>सुरक्षा स्कैन का परिणाम</translation>
    </message>
    <message>
        <source>Pause Download</source>
        <translation>डाउनलोड रोकें</translation>
    </message>
    <message>
        <source>Continue Download</source>
        <translation>डाउनलोड जारी रखें</translation>
    </message>
    <message>
        <source>Continue Anyway</source>
        <translation>फिर भी जारी रखें</translation>
    </message>
    <message>
        <source>Retry Scan</source>
        <translation>फिर से स्कैन करें</translation>
    </message>
    <message>
        <source>Torrent: %@</source>
        <translation>टॉरेंट: %@</translation>
    </message>
    <message>
        <source>This torrent has minor trust signals. Review the source before opening downloaded files.</source>
        <translation>इस टॉरेंट में कुछ मामूली चेतावनी संकेत हैं। डाउनलोड की गई फ़ाइलें खोलने से पहले स्रोत की जाँच करें।</translation>
    </message>
    <message>
        <source>This torrent has multiple suspicious trust signals. Pausing the download is recommended.</source>
        <translation>इस टॉरेंट में कई संदिग्ध संकेत हैं। डाउनलोड रोकने की सलाह दी जाती है।</translation>
    </message>
    <message>
        <source>This torrent is likely unsafe. Deleting the task is recommended.</source>
        <translation>यह टॉरेंट संभवतः असुरक्षित है। कार्य हटाने की सलाह दी जाती है।</translation>
    </message>
    <message>
        <source>%@ could not verify this torrent yet. Continue only if you trust the source.</source>
        <translation>%@ अभी तक इस टॉरेंट को सत्यापित नहीं कर सका। केवल तभी जारी रखें जब आपको स्रोत पर भरोसा हो।</translation>
    </message>
    <message>
        <source>Select task</source>
        <translation>कार्य चुनें</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>चुनें</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>सेटिंग्स</translation>
    </message>
    <message>
        <source>Settings...</source>
        <translation>सेटिंग्स...</translation>
    </message>
    <message>
        <source>System</source>
        <translation>सिस्टम</translation>
    </message>
    <message>
        <source>General</source>
        <translation>सामान्य</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>डाउनलोड</translation>
    </message>
    <message>
        <source>Legal</source>
        <translation>कानूनी</translation>
    </message>
    <message>
        <source>Make %@ your default torrent client</source>
        <translation>%@ को अपना डिफ़ॉल्ट टोरेंट क्लाइंट बनाएँ</translation>
    </message>
    <message>
        <source>Allow %@ to access your clipboard to start the download task</source>
        <translation>डाउनलोड शुरू करने के लिए %@ को आपके क्लिपबोर्ड तक पहुँचने दें</translation>
    </message>
    <message>
        <source>Allow system notification</source>
        <translation>सिस्टम सूचनाओं की अनुमति दें</translation>
    </message>
    <message>
        <source>Start %@ when you log in</source>
        <translation>लॉग इन करने पर %@ शुरू करें</translation>
    </message>
    <message>
        <source>Default Torrent Client</source>
        <translation>डिफ़ॉल्ट टोरेंट क्लाइंट</translation>
    </message>
    <message>
        <source>Start at Login</source>
        <translation>लॉग इन पर शुरू करें</translation>
    </message>
    <message>
        <source>Allow %@ in System Settings &gt; General &gt; Login Items to finish enabling launch at login.</source>
        <translation>लॉग इन पर शुरू होना पूरा करने के लिए सिस्टम सेटिंग्स &gt; सामान्य &gt; लॉग इन आइटम में %@ को अनुमति दें।</translation>
    </message>
    <message>
        <source>Language preference</source>
        <translation>भाषा वरीयता</translation>
    </message>
    <message>
        <source>Appearance mode</source>
        <translation>दिखावट मोड</translation>
    </message>
    <message>
        <source>Default Path</source>
        <translation>डिफ़ॉल्ट पथ</translation>
    </message>
    <message>
        <source>Seeding after download</source>
        <translation>डाउनलोड के बाद सीड करें</translation>
    </message>
    <message>
        <source>View licenses and source code for open-source software.</source>
        <translation>ओपन-सोर्स सॉफ़्टवेयर के लाइसेंस और सोर्स कोड देखें।</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>डाउनलोड किया गया</translation>
    </message>
    <message>
        <source>File details are not available yet.</source>
        <translation>फ़ाइल विवरण अभी उपलब्ध नहीं हैं।</translation>
    </message>
    <message>
        <source>Select at least one file to download.</source>
        <translation>डाउनलोड करने के लिए कम से कम एक फ़ाइल चुनें।</translation>
    </message>
    <message>
        <source>Couldn’t update download.</source>
        <translation>डाउनलोड अपडेट नहीं हो सका।</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>लागू करें</translation>
    </message>
    <message>
        <source>Download task updated</source>
        <translation>डाउनलोड कार्य अपडेट हुआ</translation>
    </message>
    <message>
        <source>The downloaded file can't be found. Verify downloaded files to update its location before editing.</source>
        <translation>डाउनलोड की गई फ़ाइल नहीं मिली। संपादित करने से पहले उसका स्थान अपडेट करने के लिए डाउनलोड की गई फ़ाइलें सत्यापित करें।</translation>
    </message>
    <message>
        <source>Share Torrent</source>
        <translation>टोरेंट साझा करें</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>संदेश</translation>
    </message>
    <message>
        <source>Torrent Link</source>
        <translation>टोरेंट लिंक</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>कॉपी करें</translation>
    </message>
    <message>
        <source>Share message and link copied!</source>
        <translation>साझा संदेश और लिंक कॉपी हो गए!</translation>
    </message>
    <message>
        <source>Share link copied!</source>
        <translation>साझा लिंक कॉपी हो गया!</translation>
    </message>
    <message>
        <source>Task Info</source>
        <translation>टास्क जानकारी</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>विवरण</translation>
    </message>
    <message>
        <source>Logs</source>
        <translation>लॉग</translation>
    </message>
    <message>
        <source>Task information is not available.</source>
        <translation>टास्क की जानकारी उपलब्ध नहीं है।</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>नाम</translation>
    </message>
    <message>
        <source>Saved as</source>
        <translation>यहाँ सहेजा गया</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>आरंभ तिथि</translation>
    </message>
    <message>
        <source>Download Speed</source>
        <translation>डाउनलोड गति</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>अपलोड किया गया</translation>
    </message>
    <message>
        <source>Upload Speed</source>
        <translation>अपलोड गति</translation>
    </message>
    <message>
        <source>Remaining time</source>
        <translation>शेष समय</translation>
    </message>
    <message>
        <source>Elapsed Time</source>
        <translation>बीता समय</translation>
    </message>
    <message>
        <source>Torrent Files (%d)</source>
        <translation>टोरेंट फ़ाइलें (%d)</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>प्रगति</translation>
    </message>
    <message>
        <source>Preparing video…</source>
        <translation>वीडियो तैयार हो रहा है…</translation>
    </message>
    <message>
        <source>Buffering…</source>
        <translation>बफ़र हो रहा है…</translation>
    </message>
    <message>
        <source>Waiting for data. Resume the task to continue.</source>
        <translation>डेटा की प्रतीक्षा है। जारी रखने के लिए कार्य फिर से शुरू करें।</translation>
    </message>
    <message>
        <source>Unsupported format.</source>
        <translation>असमर्थित फ़ॉर्मैट।</translation>
    </message>
    <message>
        <source>Couldn’t play this video.</source>
        <translation>यह वीडियो नहीं चल सका।</translation>
    </message>
    <message>
        <source>Try Again</source>
        <translation>फिर से कोशिश करें</translation>
    </message>
    <message>
        <source>Video volume</source>
        <translation>वीडियो का वॉल्यूम</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>फ़ुल स्क्रीन चालू/बंद करें</translation>
    </message>
    <message>
        <source>Playback position</source>
        <translation>प्लेबैक स्थिति</translation>
    </message>
    <message>
        <source>Playable files</source>
        <translation>चलाने योग्य फ़ाइलें</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>अपडेट की जाँच करें</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>अपडेट</translation>
    </message>
    <message>
        <source>Automatically check for updates</source>
        <translation>अपडेट की स्वचालित रूप से जाँच करें</translation>
    </message>
    <message>
        <source>Automatically download updates</source>
        <translation>अपडेट स्वचालित रूप से डाउनलोड करें</translation>
    </message>
    <message>
        <source>Make default</source>
        <translation>डिफ़ॉल्ट बनाएँ</translation>
    </message>
    <message>
        <source>Default torrent client</source>
        <translation>डिफ़ॉल्ट टोरेंट क्लाइंट</translation>
    </message>
    <message>
        <source>Learn More</source>
        <translation>और जानें</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>विवरण देखें</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>लोड हो रहा है…</translation>
    </message>
    <message>
        <source>Unable to load this page. Please try again.</source>
        <translation>यह पेज लोड नहीं हो सका। कृपया फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>पुनः प्रयास करें</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>अपडेट उपलब्ध है</translation>
    </message>
    <message>
        <source>Verifying update</source>
        <translation>अपडेट सत्यापित हो रहा है</translation>
    </message>
    <message>
        <source>Update ready to install</source>
        <translation>अपडेट इंस्टॉल करने के लिए तैयार है</translation>
    </message>
    <message>
        <source>Installing update</source>
        <translation>अपडेट इंस्टॉल हो रहा है</translation>
    </message>
    <message>
        <source>Unable to check for updates</source>
        <translation>अपडेट की जाँच नहीं हो सकी</translation>
    </message>
    <message>
        <source>Update checks are off</source>
        <translation>अपडेट की जाँच बंद है</translation>
    </message>
    <message>
        <source>Turned Off</source>
        <translation>बंद</translation>
    </message>
    <message>
        <source>Show Progress</source>
        <translation>प्रगति दिखाएँ</translation>
    </message>
    <message>
        <source>Install Update</source>
        <translation>अपडेट इंस्टॉल करें</translation>
    </message>
    <message>
        <source>Check for Updates...</source>
        <translation>अपडेट की जाँच करें...</translation>
    </message>
    <message>
        <source>Software Update</source>
        <translation>सॉफ़्टवेयर अपडेट</translation>
    </message>
    <message>
        <source>A new version of %@ is available!</source>
        <translation>%@ का नया संस्करण उपलब्ध है!</translation>
    </message>
    <message>
        <source>A new version of %@ is ready to install!</source>
        <translation>%@ का नया संस्करण इंस्टॉल करने के लिए तैयार है!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@. Would you like to download it now?</source>
        <translation>%1$@ %2$@ अब उपलब्ध है—आपके पास %3$@ है। क्या आप इसे अभी डाउनलोड करना चाहते हैं?</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is now available—you have %3$@.</source>
        <translation>%1$@ %2$@ अब उपलब्ध है—आपके पास %3$@ है।</translation>
    </message>
    <message>
        <source>%1$@ %2$@ has been downloaded and is ready to use! Would you like to install it and relaunch %1$@ now?</source>
        <translation>%1$@ %2$@ डाउनलोड हो गया है और उपयोग के लिए तैयार है! क्या आप इसे इंस्टॉल करके %1$@ को अभी फिर से शुरू करना चाहते हैं?</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>इस संस्करण को छोड़ें</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>मुझे बाद में याद दिलाएँ</translation>
    </message>
    <message>
        <source>Learn More…</source>
        <translation>और जानें…</translation>
    </message>
    <message>
        <source>View release notes</source>
        <translation>रिलीज़ नोट्स देखें</translation>
    </message>
    <message>
        <source>Install and Relaunch</source>
        <translation>इंस्टॉल करें और फिर से शुरू करें</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>अपडेट की जाँच हो रही है…</translation>
    </message>
    <message>
        <source>Downloading update…</source>
        <translation>अपडेट डाउनलोड हो रहा है…</translation>
    </message>
    <message>
        <source>%@ downloaded</source>
        <translation>%@ डाउनलोड हुआ</translation>
    </message>
    <message>
        <source>%1$@ of %2$@</source>
        <translation>%2$@ में से %1$@</translation>
    </message>
    <message>
        <source>Extracting update…</source>
        <translation>अपडेट निकाला जा रहा है…</translation>
    </message>
    <message>
        <source>Ready to Install</source>
        <translation>इंस्टॉल करने के लिए तैयार</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>बाद में</translation>
    </message>
    <message>
        <source>Installing update…</source>
        <translation>अपडेट इंस्टॉल हो रहा है…</translation>
    </message>
    <message>
        <source>You’re up to date!</source>
        <translation>आप अप टू डेट हैं!</translation>
    </message>
    <message>
        <source>%1$@ %2$@ is currently the newest version available.</source>
        <translation>%1$@ %2$@ इस समय उपलब्ध सबसे नया संस्करण है।</translation>
    </message>
    <message>
        <source>Update Error!</source>
        <translation>अपडेट त्रुटि!</translation>
    </message>
    <message>
        <source>An error occurred in retrieving update information. Please try again later.</source>
        <translation>अपडेट की जानकारी प्राप्त करने में त्रुटि हुई। कृपया बाद में फिर से कोशिश करें।</translation>
    </message>
    <message>
        <source>User Agreement</source>
        <translation>उपयोगकर्ता अनुबंध</translation>
    </message>
    <message>
        <source>Agree &amp; Continue</source>
        <translation>सहमत हों और जारी रखें</translation>
    </message>
    <message>
        <source>By continuing, you agree to our [**Terms of Use**](https://www.vendrel.example/legal/terms-of-use/) and [**Privacy Policy**](https://www.vendrel.example/legal/privacy-policy/).</source>
        <translation>जारी रखकर, आप हमारी [**उपयोग की शर्तों**](https://www.vendrel.example/legal/terms-of-use/) और [**गोपनीयता नीति**](https://www.vendrel.example/legal/privacy-policy/) से सहमत होते हैं।</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>ओपन सोर्स लाइसेंस</translation>
    </message>
    <message>
        <source>Download Corresponding Source</source>
        <translation>संबंधित सोर्स कोड डाउनलोड करें</translation>
    </message>
    <message>
        <source>Third-Party Notices</source>
        <translation>तृतीय-पक्ष सूचनाएँ</translation>
    </message>
    <message>
        <source>Couldn’t read %@: %@</source>
        <translation>%@ पढ़ी नहीं जा सकी: %@</translation>
    </message>
    <message>
        <source>Couldn’t write %@: %@</source>
        <translation>%@ लिखी नहीं जा सकी: %@</translation>
    </message>
    <message numerus="yes">
        <source>%n File(s)</source>
        <translation>
            <numerusform>%n फ़ाइल</numerusform>
            <numerusform>%n फ़ाइलें</numerusform>
        </translation>
    </message>
</context>
</TS>
