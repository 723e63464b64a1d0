// The import flow controller over a real task store on a loopback engine and
// SQLite in a sandbox, with recording panels and alerts. Slow reads and
// preview rounds are held at gates the test opens, never timed.

#include "ImportFlowFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace vx::test {
namespace {

    namespace fs = std::filesystem;
    using Flow = TorrentImportFlowController;
    using Kind = TorrentImportPreparationResult::Kind;

    // The name is the part after the last slash, so "rounds/a.bin" is listed as "a.bin"; a path
    // without a slash is its own name. Files start out selected unless the caller says otherwise,
    // which is why a later preview round hands a deselected file back as selected.
    TorrentImportFileEntry entry(const QString& path, qint64 size, bool selected = true)
    {
        TorrentImportFileEntry file;
        file.path = path;
        file.name = path.section(u'/', -1);
        file.size = size;
        file.isSelected = selected;
        return file;
    }

    // Derives the figures from its arguments so that they agree with each other: files of 100 and
    // 200 add 300 to the total, and 4 peers give 2 seeds. The halving is integer division, so 1
    // peer gives 0 seeds. The hash also goes into the list of hashes, where a test can append a
    // second one.
    TorrentPreviewDetails preview(const QString& hash, const TorrentImportFileEntries& files, qint64 peers)
    {
        TorrentPreviewDetails details;
        details.infoHash = hash;
        details.infoHashes = { hash };
        details.displayName = QStringLiteral("resolved");
        details.fileCount = files.size();
        for (const auto& file : files)
            details.totalSize += file.size;
        details.files = files;
        details.peers = peers;
        details.seeds = peers / 2;
        details.healthText = QStringLiteral("Good");
        return details;
    }

    // Replaces the flow's network previews and its pauses with coroutines driven by one shared
    // script. A test queues the answers, waits until the flow has come to rest in a pause, looks
    // at the model, and then allows a single further round.
    class ImportFlowTest : public ImportFlowFixture {
    protected:
        // Previews answered from a script, one answer per round; each round
        // waits at its gate when one is set. Pauses between rounds wait until
        // the test lets one pass.
        struct Script {
            QList<std::optional<TorrentPreviewDetails>> magnetAnswers;
            QList<double> magnetTimeouts;
            QList<double> swarmTimeouts;
            int pausesAllowed = 0;
            int pausesWaiting = 0;
            bool cancelledPause = false;
        };
        // Shared rather than held by value because a preview or pause coroutine can still be
        // suspended when a session closes. Each coroutine takes its own reference as a parameter,
        // which is copied into its frame, so it never reaches the script through the fixture.
        std::shared_ptr<Script> script = std::make_shared<Script>();

        // Notes the timeout before answering, so the length of magnetTimeouts tells how many
        // rounds have been asked for, missed ones included. Once the answers are used up, a
        // further round gets nothing, just like a scripted std::nullopt.
        static QCoro::Task<std::optional<TorrentPreviewDetails>> scriptedMagnet(
            std::shared_ptr<Script> script, double timeout)
        {
            script->magnetTimeouts.append(timeout);
            if (script->magnetAnswers.isEmpty())
                co_return std::nullopt;
            co_return script->magnetAnswers.takeFirst();
        }
        // Swarm previews come back empty in each round, so the peer figures the tests see can only
        // come from the scripted magnet answers or the draft itself.
        static QCoro::Task<std::optional<TorrentSwarmDetails>> scriptedSwarm(std::shared_ptr<Script> script, double timeout)
        {
            script->swarmTimeouts.append(timeout);
            co_return std::nullopt;
        }
        // Parks the flow between rounds. The requested duration never gets here, so the test alone
        // decides when the next round begins. Setting pausesAllowed to 1 lets one pause through
        // and brings the count back to 0, so the pause after the next round waits again.
        static QCoro::Task<bool> scriptedPause(std::shared_ptr<Script> script, CancellationToken token)
        {
            ++script->pausesWaiting;
            while (script->pausesAllowed == 0 && !token.isCancelled())
                co_await sleepFor(std::chrono::milliseconds(2));
            --script->pausesWaiting;
            // Cancellation is looked at first, so a cancelled pause returns false without using up
            // an allowance, even if one was granted at the same moment. The flag is what a test
            // waits for to know that the probing really ended.
            if (token.isCancelled()) {
                script->cancelledPause = true;
                co_return false;
            }
            --script->pausesAllowed;
            co_return true;
        }

        // Starts from the recording dependencies and swaps just the previews and the pause. The
        // lambdas capture a copy of the shared pointer instead of the fixture, in step with the
        // coroutines they start.
        Flow::Dependencies scriptedDependencies()
        {
            Flow::Dependencies dependencies = flowDependencies();
            auto held = script;
            dependencies.previewMagnetLink = [held](QString, double timeout) { return scriptedMagnet(held, timeout); };
            dependencies.previewTorrentSwarm = [held](QString, double timeout) { return scriptedSwarm(held, timeout); };
            dependencies.pause
                = [held](std::chrono::milliseconds, CancellationToken token) { return scriptedPause(held, token); };
            return dependencies;
        }

        // Adds a task through the store directly, without the flow, so no panel, event or alert
        // from this setup shows up in the recorders. It is added paused. If the add fails, the
        // expectation is recorded and an empty id is returned, so the caller goes on instead of
        // reading the wrong variant alternative.
        TorrentTaskID addListed(TorrentStore& store, const std::string& name)
        {
            const MadeTorrent torrent = makeTorrent({ .name = name, .files = { { "l.bin", 30'000 } } });
            const TorrentAddResult added = runToEnd(store.addTorrent(qs(torrent.torrentFile),
                savePath(QString::fromStdString(name)), TorrentTaskCreationSource::TorrentFile, {}, std::nullopt,
                TorrentImportStartMode::AddPaused, std::nullopt));
            EXPECT_TRUE(std::holds_alternative<TorrentTaskID>(added));
            // The add may leave work behind in the store; waiting for idle keeps that work out of
            // the part the test is about to check.
            settle(store);
            return std::holds_alternative<TorrentTaskID>(added) ? std::get<TorrentTaskID>(added) : TorrentTaskID();
        }

        // Renames the task table away so that every save fails until it is put back.
        void setTaskTableWritable(bool writable)
        {
            const QString name = QStringLiteral("import-test-aside");
            {
                // The connection is normally removed at the end of each call. If one of the
                // assertions below fails, it returns from this helper early and the name stays
                // registered, so the next call has to pick the connection up again instead of
                // adding it twice.
                QSqlDatabase db = QSqlDatabase::contains(name)
                    ? QSqlDatabase::database(name)
                    : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(sandbox.path(QStringLiteral("CoreData/VendrelStore.sqlite")));
                ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
                QSqlQuery query(db);
                // Renaming keeps the rows, so putting the table back restores what was stored
                // before. The calls have to come in pairs, false and then true: a second false in
                // a row finds no table under the original name and fails the assertion.
                const QString statement = writable
                    ? QStringLiteral("ALTER TABLE TorrentTaskEntityAside RENAME TO TorrentTaskEntity")
                    : QStringLiteral("ALTER TABLE TorrentTaskEntity RENAME TO TorrentTaskEntityAside");
                ASSERT_TRUE(query.exec(statement)) << qPrintable(query.lastError().text());
                db.close();
            }
            // Has to stay outside the inner block. Qt wants the database handle and the query gone
            // before their connection is removed; otherwise it warns that the connection is still
            // in use and the queries on it stop working.
            QSqlDatabase::removeDatabase(name);
        }

        int storedTaskCount()
        {
            // A failed load gives -1, not 0, so a test that expects an empty store fails when the
            // store could not be read at all.
            auto stored = repository.loadAll();
            return stored ? int(stored->size()) : -1;
        }
    };

    // Runs each text through the same flow against a store that already holds one task. The answer
    // is returned directly, so no case has to wait for a callback.
    TEST_F(ImportFlowTest, LinksAreTrimmedRefusedOrFoundAmongTheTasksWhateverTheirCase)
    {
        auto store = startedStore();
        const TorrentTaskID listed = addListed(*store, "listed");
        Flow flow(*store, flowDependencies());
        // A magnet link for a torrent that is made here but never added, so its hash is valid and
        // still unknown to the store. That is what separates Ready from Duplicate in the cases
        // below.
        const QString fresh = QString::fromStdString(
            makeTorrent({ .name = "fresh", .files = { { "f.bin", 20'000 } }, .layout = TorrentLayout::v1 }).magnetLink());

        struct Case {
            const char* name;
            QString text;
            Kind kind;
        };
        const Case cases[] = {
            { "blanks only", QStringLiteral("  \n\t "), Kind::Ignored },
            { "random text", QStringLiteral("not a link at all"), Kind::Failure },
            { "a fresh link between blanks", QStringLiteral("  ") + fresh + QStringLiteral("\n"), Kind::Ready },
            { "a listed hash in capitals", listed.rawValue.toUpper(), Kind::Duplicate },
            { "a listed link in capitals", QStringLiteral("magnet:?xt=urn:btih:") + listed.rawValue.toUpper(),
                Kind::Duplicate },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Emptied for each case, so that the count of one refusal below belongs to this text
            // alone.
            logs.clear();
            const TorrentImportPreparationResult result = flow.prepareDraftFromLink(c.text, savePath(QStringLiteral("in")));
            EXPECT_EQ(result.kind(), c.kind);
            // The length in the log line is that of the trimmed text: "not a link at all" must be
            // reported as length=17. A text of blanks is not a failure but Ignored, and so does
            // not come through here.
            if (c.kind == Kind::Failure) {
                EXPECT_EQ(result.failure(), TorrentImportPreparationFailure::InvalidLink);
                // Why, with the length and the hash: never the text itself.
                EXPECT_EQ(logs.count(QStringLiteral("[AddTorrent][UI] refused link: no single valid magnet link or "
                                                    "info-hash kind=invalid length=")
                              + QString::number(c.text.trimmed().size()) + QStringLiteral(" hash=none")),
                    1)
                    << qPrintable(logs.joined());
                EXPECT_FALSE(logs.contains(c.text.trimmed()));
            }
            if (c.kind == Kind::Ready) {
                EXPECT_EQ(result.draft()->source.kind(), TorrentImportSource::Kind::Magnet);
                EXPECT_EQ(result.draft()->downloadPath, savePath(QStringLiteral("in")));
            }
            if (c.kind == Kind::Duplicate) {
                // The links were given in capitals, yet the task found has to carry the id as the
                // store spells it, because callers use that id to show the existing task.
                EXPECT_EQ(result.task()->id, listed.rawValue);
            }
        }
    }

    // Goes through the file queue in three stages: a slow first read with others behind it, a
    // cancellation in the middle of a read, and a new request after the queue has drained. The
    // gates make each stage stand still where it is to be checked.
    TEST_F(ImportFlowTest, FileReadsAnswerInTheOrderAskedOneAtATimeAndCancelledOnesNeverAnswer)
    {
        auto store = startedStore();
        const TorrentTaskID listed = addListed(*store, "already");
        const fs::path listedFile = work / "already.torrent";
        // A bencoded dictionary that breaks off after its first key, with neither a value nor an
        // end mark. It has to fail as a file of its own without stopping the one queued behind it.
        const QString damaged = sandbox.writeFile(QStringLiteral("damaged.torrent"), "d8:announce");
        std::vector<fs::path> files;
        for (const char* name : { "one", "two", "three", "four", "five", "six", "seven" })
            files.push_back(makeTorrent({ .name = name, .files = { { "x.bin", 20'000 } } }).torrentFile);

        // Reads are held at a gate per file name; the real builder does the read.
        auto gates = std::make_shared<QHash<QString, std::shared_ptr<Gate>>>();
        // Names are added when a read begins, not when it answers. This is how the test can tell a
        // file that was read and then dropped from one that was never opened.
        auto started = std::make_shared<QStringList>();
        auto reading = std::make_shared<int>(0);
        auto mostAtOnce = std::make_shared<int>(0);
        // A plain pointer into the store. The store is declared before the flow, so it is
        // destroyed after it, and the builder is still there for reads the flow has started.
        TorrentImportDraftBuilder* builder = &store->useCases().importCoordinator().draftBuilder();
        Flow::Dependencies dependencies = flowDependencies();
        dependencies.makeFileDraft = [=](QUrl url, QString path, CancellationToken token) {
            // The inner lambda is a coroutine and captures nothing on purpose. Captures live in
            // the lambda object, a temporary that is gone once this statement ends, while the
            // coroutine may still be waiting at a gate. Parameters are copied into the coroutine's
            // frame and last as long as it does.
            return [](QUrl url, QString path, CancellationToken token, TorrentImportDraftBuilder* builder,
                       std::shared_ptr<QHash<QString, std::shared_ptr<Gate>>> gates,
                       std::shared_ptr<QStringList> started, std::shared_ptr<int> reading,
                       std::shared_ptr<int> mostAtOnce) -> QCoro::Task<std::optional<TorrentImportDraft>> {
                const QString name = url.fileName();
                started->append(name);
                *mostAtOnce = std::max(*mostAtOnce, ++*reading);
                // A file without a gate gets a null pointer from the lookup and is read straight
                // away. The lookup happens when the read starts, so a gate has to be in the table
                // before its file can reach the front of the queue.
                if (const auto gate = gates->value(name))
                    co_await gate->pass();
                auto building = builder->makeDraftFromTorrentFile(url, path, TorrentFinderLabel::None, token);
                std::optional<TorrentImportDraft> draft = co_await building;
                --*reading;
                co_return draft;
            }(url, path, token, builder, gates, started, reading, mostAtOnce);
        };
        Flow flow(*store, dependencies);
        QStringList answered;
        QList<Kind> kinds;
        // The callback keeps its own copy of the file name, since it runs after this call has
        // returned. It adds to both lists together, so during the first stage the same index in
        // answered and kinds means the same file; later stages clear answered but not kinds.
        auto enqueue = [&](const fs::path& file) {
            flow.enqueueFilePreparation(fileURL(file), savePath(QStringLiteral("in")),
                [&answered, &kinds, name = QString::fromStdString(file.filename().string())](
                    const TorrentImportPreparationResult& result) {
                    answered.append(name);
                    kinds.append(result.kind());
                });
        };

        // The first is the slowest: the others wait for it, and answer after it.
        auto slow = std::make_shared<Gate>();
        gates->insert(QStringLiteral("one.torrent"), slow);
        enqueue(files[0]);
        enqueue(files[1]);
        enqueue(fs::path(damaged.toStdString()));
        enqueue(listedFile);
        // One waiter at the gate proves that the first read has begun. Only then does it mean
        // something that no other name is in the started list. The pending count of 4 takes in the
        // read that is under way as well as the three queued behind it.
        ASSERT_TRUE(waitUntil([&] { return slow->waiting() == 1; }));
        EXPECT_EQ(*started, QStringList { QStringLiteral("one.torrent") });
        EXPECT_EQ(flow.pendingFilePreparationCount(), 4);
        slow->open();
        ASSERT_TRUE(waitUntil([&] { return answered.size() == 4; }));
        EXPECT_EQ(answered,
            (QStringList { QStringLiteral("one.torrent"), QStringLiteral("two.torrent"), QStringLiteral("damaged.torrent"),
                QStringLiteral("already.torrent") }));
        // In the order asked: two good files, the damaged one, and the file whose torrent was
        // added at the start. The failure in third place does not keep the fourth from being read
        // and recognised as a duplicate.
        EXPECT_EQ(kinds, (QList<Kind> { Kind::Ready, Kind::Ready, Kind::Failure, Kind::Duplicate }));
        EXPECT_EQ(*mostAtOnce, 1);
        EXPECT_EQ(flow.pendingFilePreparationCount(), 0);
        EXPECT_FALSE(flow.hasFilePreparationTail());
        EXPECT_TRUE(logs.contains(QStringLiteral("[AddTorrent][UI] failed to build draft from file")));
        Q_UNUSED(listed);

        // Cancelled while the second of three is read: nothing answers any more,
        // and a file asked for afterwards waits for that read to end.
        answered.clear();
        started->clear();
        auto held = std::make_shared<Gate>();
        // Three stages of progress at once: "three" answers, "four" stands at this gate, and
        // "five" is still queued when the cancellation comes.
        gates->insert(QStringLiteral("four.torrent"), held);
        enqueue(files[2]);
        enqueue(files[3]);
        enqueue(files[4]);
        ASSERT_TRUE(waitUntil([&] { return held->waiting() == 1; }));
        EXPECT_EQ(answered, QStringList { QStringLiteral("three.torrent") });
        // The bookkeeping is cleared at once, although the read of "four" is still at its gate,
        // which pays no attention to the token. The new request for "six" therefore has to be kept
        // back by that unfinished read and not by the pending count, which already says 0.
        flow.cancelFilePreparations();
        EXPECT_EQ(flow.pendingFilePreparationCount(), 0);
        EXPECT_FALSE(flow.hasFilePreparationTail());
        enqueue(files[5]);
        // There is no event to wait for when something must not happen. These turns of the event
        // loop give a read that wrongly started early the chance to show itself before the check.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(started->contains(QStringLiteral("six.torrent"))) << "read beside a running one";
        held->open();
        // "three" answered before the cancellation, so the second answer must be that of "six".
        // The turns that follow would let a late answer from "four" or "five" arrive and spoil the
        // list.
        ASSERT_TRUE(waitUntil([&] { return answered.size() == 2; }));
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(answered, (QStringList { QStringLiteral("three.torrent"), QStringLiteral("six.torrent") }));
        EXPECT_FALSE(started->contains(QStringLiteral("five.torrent")));
        EXPECT_EQ(*mostAtOnce, 1);

        // A file asked for once the queue has drained starts at once.
        enqueue(files[6]);
        EXPECT_TRUE(flow.hasFilePreparationTail());
        ASSERT_TRUE(waitUntil([&] { return answered.size() == 3; }));
        EXPECT_FALSE(flow.hasFilePreparationTail());
    }

    // Follows one magnet session through a full round, an empty round and a round with an extra
    // file, changing the selection in between, and then closes the panel while the flow is
    // pausing.
    TEST_F(ImportFlowTest, MagnetRoundsKeepTheUsersSelectionAndAMissedRoundKeepsTheFigures)
    {
        auto store = startedStore();
        const MadeTorrent torrent = makeTorrent({ .name = "rounds", .files = { { "a.bin", 20'000 } } });
        const QString passkey = QStringLiteral("PLANTEDPASSKEY0123");
        // The tracker address is percent-encoded because it contains a question mark and an equals
        // sign of its own, which must stay inside the tr parameter of the link. The key in it is
        // made up and easy to search for in logs and breadcrumbs at the end.
        const QString link = QString::fromStdString(torrent.magnetLink()) + QStringLiteral("&tr=")
            + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("http://127.0.0.1:9/announce?passkey=") + passkey));
        const QString hash = QString::fromStdString(torrent.nativeId);
        script->magnetAnswers = {
            preview(hash, { entry(QStringLiteral("rounds/a.bin"), 100), entry(QStringLiteral("rounds/b.bin"), 200) }, 4),
            std::nullopt,
            preview(hash,
                { entry(QStringLiteral("rounds/a.bin"), 100), entry(QStringLiteral("rounds/b.bin"), 200),
                    entry(QStringLiteral("rounds/c.bin"), 300) },
                8),
        };
        Flow flow(*store, scriptedDependencies());
        const auto prepared = flow.prepareDraftFromLink(link, savePath(QStringLiteral("rounds")));
        ASSERT_EQ(prepared.kind(), Kind::Ready);
        flow.present(*prepared.draft(), presentation());
        ASSERT_EQ(panels.presented.size(), 1);
        const auto model = flow.model(flow.sessionIDs().value(0));
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->isResolvingFileDetails());
        EXPECT_TRUE(model->isResolvingSwarmDetails());

        // Coming to rest in a pause means the round has been worked through, so the model will not
        // change under the checks. The swarm preview gave no answer, and still its resolving mark
        // has to be cleared.
        ASSERT_TRUE(waitUntil([&] { return script->pausesWaiting == 1; }));
        EXPECT_FALSE(model->isResolvingFileDetails());
        EXPECT_FALSE(model->isResolvingSwarmDetails());
        ASSERT_TRUE(model->draft().files);
        EXPECT_EQ(model->draft().files->size(), 2);
        EXPECT_EQ(model->draft().peers, 4);
        // The user deselects b between rounds.
        model->updateDraft([](TorrentImportDraft& draft) { (*draft.files)[1].isSelected = false; });

        script->pausesAllowed = 1; // round two: nothing came back
        // Both conditions are needed. Right after the allowance is granted, the old pause has not
        // woken from its short sleep, so pausesWaiting is still 1 and would satisfy the wait at
        // once. The second recorded timeout shows that the new round was asked for, and the
        // waiting pause shows that it is finished.
        ASSERT_TRUE(waitUntil([&] { return script->pausesWaiting == 1 && script->magnetTimeouts.size() == 2; }));
        EXPECT_EQ(model->draft().peers, 4) << "a missed round wiped the figures";
        EXPECT_EQ(model->draft().files->size(), 2);

        script->pausesAllowed = 1; // round three: c is new
        ASSERT_TRUE(waitUntil([&] { return script->pausesWaiting == 1 && script->magnetTimeouts.size() == 3; }));
        // The third answer lists a, b and c, with each one marked as selected. The flow must take
        // over c as it comes but keep b deselected, because the user's choice from between the
        // rounds outranks what a preview says.
        ASSERT_EQ(model->draft().files->size(), 3);
        EXPECT_TRUE((*model->draft().files)[0].isSelected);
        EXPECT_FALSE((*model->draft().files)[1].isSelected) << "a round undid the user's choice";
        EXPECT_TRUE((*model->draft().files)[2].isSelected);
        EXPECT_EQ(model->draft().peers, 8);
        // The first round is given a longer timeout than the ones that repeat it. Three entries
        // also prove that the empty second round was a real request and did not end the probing.
        EXPECT_EQ(script->magnetTimeouts, (QList<double> { 15, 6, 6 }));

        // Closing the panel ends the probing and drops the callbacks.
        panels.userCloses(model.get());
        // The pause ends through its token, not through an allowance. The test's own handle keeps
        // the model alive here, so it can still be asked about its callbacks after the flow has
        // let the session go.
        ASSERT_TRUE(waitUntil([&] { return script->cancelledPause; }));
        EXPECT_TRUE(flow.sessionIDs().isEmpty());
        EXPECT_FALSE(model->onConfirm);
        EXPECT_EQ(script->magnetTimeouts.size(), 3);
        EXPECT_TRUE(breadcrumbNames().contains(QStringLiteral("import_confirmation_closed")));
        EXPECT_TRUE(eventsNamed(QStringLiteral("torrent_import_failure")).isEmpty());

        // The pass key never reaches a log line or a breadcrumb.
        EXPECT_FALSE(logs.joined().contains(passkey));
        for (const auto& crumb : crumbs.breadcrumbs()) {
            for (const QVariant& value : crumb.data)
                EXPECT_FALSE(value.toString().contains(passkey)) << qPrintable(crumb.message);
        }
    }

    // The link itself names a torrent the store does not know, so preparing it gives Ready. Only
    // the preview brings up a second hash that belongs to a listed task, and by then the panel is
    // already open and has to be withdrawn.
    TEST_F(ImportFlowTest, AMagnetPreviewThatRevealsAListedTaskClosesThePanelAndShowsTheTask)
    {
        auto store = startedStore();
        const TorrentTaskID listed = addListed(*store, "listed-alias");
        const MadeTorrent other = makeTorrent({ .name = "other", .files = { { "o.bin", 20'000 } } });
        TorrentPreviewDetails details = preview(QString::fromStdString(other.nativeId), {}, 1);
        // The second hash comes in capitals and with a line break at its end, so it matches the
        // listed id only if the flow trims it and ignores its case before comparing.
        details.infoHashes.append(listed.rawValue.toUpper() + u'\n');
        script->magnetAnswers = { details };
        Flow flow(*store, scriptedDependencies());
        const auto prepared
            = flow.prepareDraftFromLink(QString::fromStdString(other.magnetLink()), savePath(QStringLiteral("o")));
        ASSERT_EQ(prepared.kind(), Kind::Ready);
        flow.present(*prepared.draft(), presentation(Flow::Origin::ExternalOpen));

        ASSERT_TRUE(waitUntil([&] { return !duplicatesShown.isEmpty(); }));
        EXPECT_EQ(duplicatesShown, QStringList { listed.rawValue });
        EXPECT_TRUE(flow.sessionIDs().isEmpty());
        EXPECT_TRUE(panels.openPanels.isEmpty());
        // Finding out that the task already exists is an ordinary outcome and must not be counted
        // as a failed import.
        EXPECT_TRUE(eventsNamed(QStringLiteral("torrent_import_failure")).isEmpty());
        const QStringList names = breadcrumbNames();
        EXPECT_TRUE(names.contains(QStringLiteral("external_import_confirmation_presented")));
        EXPECT_TRUE(names.contains(QStringLiteral("external_import_confirmation_closed")));
        // An import opened from outside reports under its own external names. The plain names must
        // be missing, or one import would be counted under both origins.
        EXPECT_FALSE(names.contains(QStringLiteral("import_confirmation_requested")));
        EXPECT_FALSE(names.contains(QStringLiteral("import_confirmation_presented")));
    }

    // Takes a file from preparation through a deferred panel to a stored task, and asks for
    // confirmation twice to see that the second request has no effect.
    TEST_F(ImportFlowTest, ConfirmingTwiceAddsOnceClosesThePanelAndBringsTheMainWindowForward)
    {
        auto store = startedStore();
        const MadeTorrent torrent
            = makeTorrent({ .name = "confirmed", .files = { { "movie.mkv", 90'000 }, { "notes.txt", 10'000 } } });
        Flow flow(*store, scriptedDependencies());
        std::optional<TorrentImportPreparationResult> prepared;
        flow.enqueueFilePreparation(fileURL(torrent.torrentFile), savePath(QStringLiteral("confirmed")),
            [&](const TorrentImportPreparationResult& result) { prepared = result; });
        ASSERT_TRUE(waitUntil([&] { return prepared.has_value(); }));
        ASSERT_EQ(prepared->kind(), Kind::Ready);
        Flow::Presentation deferred = presentation();
        // With this set, present returns before the panel is shown. The checks right after it run
        // without a turn of the event loop, and the same panel has to turn up once the loop runs.
        deferred.defersWindowPresentation = true;
        flow.present(*prepared->draft(), deferred);
        EXPECT_TRUE(panels.presented.isEmpty()) << "a deferred panel opened at once";
        EXPECT_FALSE(breadcrumbNames().contains(QStringLiteral("import_confirmation_presented")));
        ASSERT_TRUE(waitUntil([&] { return panels.presented.size() == 1; }));
        EXPECT_TRUE(breadcrumbNames().contains(QStringLiteral("import_confirmation_presented")));
        const auto model = flow.model(flow.sessionIDs().value(0));
        ASSERT_TRUE(model);
        EXPECT_FALSE(model->isResolvingFileDetails()) << "a file's list is known";

        // Both requests come before the event loop turns, so the first submission cannot have
        // finished when the second arrives. The second has to be turned away by the submission in
        // progress, not by the panel being closed.
        model->requestConfirm();
        model->requestConfirm();
        ASSERT_TRUE(waitUntil([&] { return mainWindowShown > 0; }));
        // The main window has come forward once by now. A second submission would need a little
        // longer to show, so the loop is turned before the counts are compared.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(mainWindowShown, 1);
        EXPECT_EQ(sessionStartsRequested, 1);
        EXPECT_EQ(storedTaskCount(), 1);
        EXPECT_TRUE(flow.sessionIDs().isEmpty());
        EXPECT_TRUE(panels.openPanels.isEmpty());
        EXPECT_TRUE(errorsShown.isEmpty());
        const auto submits = eventsNamed(QStringLiteral("torrent_import_submit"));
        ASSERT_EQ(submits.size(), 1);
        const TorrentTaskID id(QString::fromStdString(torrent.nativeId));
        // The event carries the stored record's guid, not the torrent's info-hash that the test
        // uses to look the record up.
        EXPECT_EQ(submits[0].value(QStringLiteral("task_id")).toString(), storedRecord(id)->guid);
        EXPECT_EQ(submits[0].value(QStringLiteral("source")).toString(), QStringLiteral("torrent_file"));
        EXPECT_EQ(submits[0].value(QStringLiteral("selected_file_count")).toLongLong(), 2);
        EXPECT_EQ(submits[0].value(QStringLiteral("total_file_count")).toLongLong(), 2);
        // The type reported is that of movie.mkv, the larger file with 90,000 bytes against 10,000
        // for notes.txt.
        EXPECT_EQ(submits[0].value(QStringLiteral("main_file_type")).toString(), QStringLiteral("video"));
        // The stored name is the name of the file that was opened, with its extension, and not the
        // bare "confirmed" the torrent was made with.
        EXPECT_EQ(storedRecord(id)->name, QStringLiteral("confirmed.torrent"));
        const QStringList names = breadcrumbNames();
        EXPECT_EQ(names.count(QStringLiteral("import_confirmation_submitted")), 1);
        EXPECT_EQ(names.count(QStringLiteral("import_submission_completed")), 1);
        EXPECT_EQ(names.count(QStringLiteral("import_confirmation_closed")), 1);
    }

    TEST_F(ImportFlowTest, ASubmissionThatIsNotReadyNamesItsRuleAndLeavesThePanelOpen)
    {
        auto store = startedStore();
        const MadeTorrent torrent = makeTorrent({ .name = "blocked", .files = { { "b.bin", 50'000 } } });
        Flow flow(*store, scriptedDependencies());
        std::optional<TorrentImportPreparationResult> prepared;
        flow.enqueueFilePreparation(fileURL(torrent.torrentFile), savePath(QStringLiteral("blocked")),
            [&](const TorrentImportPreparationResult& result) { prepared = result; });
        ASSERT_TRUE(waitUntil([&] { return prepared.has_value(); }));
        ASSERT_EQ(prepared->kind(), Kind::Ready);

        struct Case {
            const char* reason;
            std::function<void(TorrentImportDraft&)> edit;
            std::optional<qint64> freeSpace;
        };
        // Each case starts from the same ready draft and breaks one rule, so the reason in the
        // event can be traced to that edit. The last one leaves the draft alone and offers 10
        // bytes for a file of 50,000.
        const Case cases[] = {
            { "missing_download_path", [](TorrentImportDraft& draft) { draft.downloadPath.clear(); }, std::nullopt },
            { "no_selected_file", [](TorrentImportDraft& draft) { (*draft.files)[0].isSelected = false; }, std::nullopt },
            { "invalid_scheduled_start",
                [](TorrentImportDraft& draft) {
                    draft.startMode = TorrentImportStartMode::ScheduleDownload;
                    draft.scheduledStartDate = QDateTime::currentDateTime().addSecs(-60);
                },
                std::nullopt },
            { "insufficient_disk_space", [](TorrentImportDraft&) {}, 10 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.reason);
            events.clear();
            setFreeSpace(c.freeSpace);
            // A fresh copy for each case; editing the prepared draft itself would carry a cleared
            // path or a deselected file over into the next case.
            TorrentImportDraft draft = *prepared->draft();
            c.edit(draft);
            // The free space is set first and then refreshed for the target folder, so the
            // submission works with this case's figure. A draft without a folder has nothing to
            // refresh.
            if (!draft.downloadPath.isEmpty())
                refreshFreeSpace(draft.downloadPath);
            flow.present(draft, presentation());
            // The presenter keeps closed panels in its list, so the last entry is the one just
            // opened, whatever the earlier cases left behind.
            const auto model = flow.model(panels.presented.last()->id());
            ASSERT_TRUE(model);
            // Awaited directly rather than through requestConfirm, so the refusal is complete when
            // this returns and no polling is needed before the checks.
            runToEnd(flow.submitSessionAfterRefreshingAvailableSpace(model->id()));
            const auto failures = eventsNamed(QStringLiteral("torrent_import_failure"));
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures[0].value(QStringLiteral("reason")).toString(), QString::fromLatin1(c.reason));
            EXPECT_FALSE(model->isSubmitting());
            EXPECT_TRUE(panels.isOpen(model.get()));
            EXPECT_EQ(storedTaskCount(), 0);
            panels.userCloses(model.get());
        }
        EXPECT_TRUE(logs.contains(QStringLiteral(
            "[AddTorrent][UI] submitImportSession blocked because the target path does not have enough available space")));
        // The log is not cleared between the cases, so a count of one also shows that the other
        // rules were not reported as a lack of space.
        EXPECT_EQ(logs.count(QStringLiteral("does not have enough available space")), 1);
    }

    TEST_F(ImportFlowTest, ClosingThePanelWhileItsAddWaitsForTheStoreAddsNothingAndSaysNothing)
    {
        auto store = startedStore();
        const MadeTorrent torrent = makeTorrent({ .name = "closed-early", .files = { { "c.bin", 20'000 } } });
        Flow flow(*store, scriptedDependencies());
        const auto prepared = flow.prepareDraftFromLink(
            QString::fromStdString(torrent.magnetLink()), savePath(QStringLiteral("closed-early")));
        ASSERT_EQ(prepared.kind(), Kind::Ready);
        flow.present(*prepared.draft(), presentation());
        const auto model = flow.model(flow.sessionIDs().value(0));

        // Takes the store's turn for changing tasks, so that the add has to queue behind it. That
        // opens a steady gap between confirming and adding in which the panel can be closed.
        TaskMutationHold other = runToEnd(store->beginTaskMutation());
        model->requestConfirm();
        ASSERT_TRUE(waitUntil([&] { return breadcrumbNames().contains(QStringLiteral("import_confirmation_submitted")); }));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_TRUE(model->isSubmitting());
        // The order matters: the panel closes while the store is still held, and only then is the
        // hold ended. The other way round, the add could get its turn first and the torrent would
        // really be added.
        panels.userCloses(model.get());
        other.end();
        // The completed breadcrumb is left even when the submission was given up, so it marks the
        // end of the coroutine and not a success. Checking for nothing added before this point
        // would prove little.
        ASSERT_TRUE(waitUntil([&] { return breadcrumbNames().contains(QStringLiteral("import_submission_completed")); }));
        EXPECT_EQ(storedTaskCount(), 0);
        EXPECT_EQ(countingEngine.count(QStringLiteral("addMagnetKeepingSaveFolderItems")), 0);
        EXPECT_TRUE(errorsShown.isEmpty());
        EXPECT_EQ(mainWindowShown, 0);
        EXPECT_FALSE(model->isSubmitting());
    }

    TEST_F(ImportFlowTest, AFailedSaveRollsTheEngineAddBackAndShowsOneMessage)
    {
        auto store = startedStore();
        const MadeTorrent torrent = makeTorrent({ .name = "unsaved", .files = { { "u.bin", 20'000 } } });
        Flow flow(*store, scriptedDependencies());
        std::optional<TorrentImportPreparationResult> prepared;
        flow.enqueueFilePreparation(fileURL(torrent.torrentFile), savePath(QStringLiteral("unsaved")),
            [&](const TorrentImportPreparationResult& result) { prepared = result; });
        ASSERT_TRUE(waitUntil([&] { return prepared.has_value(); }));
        flow.present(*prepared->draft(), presentation());
        const auto model = flow.model(flow.sessionIDs().value(0));

        // Moved away only now, with the file already read and the panel open, so that what fails
        // is the save during the submission and not an earlier step.
        setTaskTableWritable(false);
        runToEnd(flow.submitSessionAfterRefreshingAvailableSpace(model->id()));
        // Put back before the checks, because counting the stored tasks reads the same table and
        // would report -1 while it is away.
        setTaskTableWritable(true);

        EXPECT_EQ(errorsShown, QStringList { QStringLiteral("The torrent file could not be added.") });
        const auto failures = eventsNamed(QStringLiteral("torrent_import_failure"));
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].value(QStringLiteral("reason")).toString(), QStringLiteral("file_add_failed"));
        // The engine is given the torrent before the save is tried. After the failed save it must
        // know nothing of it, or it would go on holding a torrent that no task stands for.
        EXPECT_FALSE(engineStatus(TorrentTaskID(QString::fromStdString(torrent.nativeId))))
            << "the engine kept a torrent that was never stored";
        EXPECT_EQ(storedTaskCount(), 0);
        EXPECT_TRUE(panels.isOpen(model.get())) << "the user can try again";
        EXPECT_FALSE(model->isSubmitting());
        EXPECT_EQ(mainWindowShown, 0);
    }

    // Calls the flow's add directly, without a panel, once for each kind of source and way to
    // fail. Each failure must leave one event with its reason and at most one message.
    TEST_F(ImportFlowTest, EachSourceReportsItsOwnFailureOnce)
    {
        auto running = startedStore();
        // Made but never initialised, so its session is not running. The same web link is tried
        // against both stores: here it fails as remote_add_failed, on the running one as
        // remote_download_failed.
        auto stopped = makeStore();
        const MadeTorrent torrent = makeTorrent({ .name = "failing", .files = { { "f.bin", 20'000 } } });
        auto draftFor = [&](TorrentImportSource source) {
            TorrentImportDraft draft = TorrentImportDraft::makeEmpty(savePath(QStringLiteral("failing")));
            draft.source = std::move(source);
            return draft;
        };
        TorrentImportDraft pastSchedule = draftFor(TorrentImportSource::magnet(QString::fromStdString(torrent.magnetLink())));
        pastSchedule.startMode = TorrentImportStartMode::ScheduleDownload;
        // One second before the fixture's clock, which is also the clock the store is given, so
        // the schedule is in the past by the store's own reckoning.
        pastSchedule.scheduledStartDate = now().addSecs(-1);

        struct Case {
            const char* name;
            TorrentStore* store;
            TorrentImportDraft draft;
            const char* reason;
            std::optional<QString> message;
        };
        // A case without a message expects silence: a draft with no source is recorded as an
        // event, but nothing is shown to the user.
        const Case cases[] = {
            { "no source", running.get(), draftFor({}), "missing_source", std::nullopt },
            { "web link", running.get(),
                draftFor(TorrentImportSource::remoteURL(QUrl(QStringLiteral("https://example.org/x.torrent")))),
                "remote_download_failed",
                QStringLiteral("Only .torrent files can be added. Choose a valid torrent file and try again.") },
            { "web link, session down", stopped.get(),
                draftFor(TorrentImportSource::remoteURL(QUrl(QStringLiteral("https://example.org/x.torrent")))),
                "remote_add_failed", QStringLiteral("The link could not be processed.") },
            { "file, session down", stopped.get(), draftFor(TorrentImportSource::torrentFile(fileURL(torrent.torrentFile))),
                "file_add_failed", QStringLiteral("The torrent file could not be added.") },
            { "magnet scheduled in the past", running.get(), pastSchedule, "magnet_add_failed",
                QStringLiteral("The magnet link could not be added.") },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            events.clear();
            errorsShown.clear();
            // A flow is bound to one store, and the cases alternate between the two, so each case
            // builds its own.
            Flow flow(*c.store, flowDependencies());
            const std::optional<TorrentTaskID> added = runToEnd(flow.addImport(c.draft, presentation()));
            EXPECT_FALSE(added);
            const auto failures = eventsNamed(QStringLiteral("torrent_import_failure"));
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures[0].value(QStringLiteral("reason")).toString(), QString::fromLatin1(c.reason));
            EXPECT_EQ(errorsShown, c.message ? QStringList { *c.message } : QStringList {});
        }
        EXPECT_EQ(storedTaskCount(), 0);
        EXPECT_EQ(countingEngine.count(QStringLiteral("addMagnetKeepingSaveFolderItems")), 0);
    }

    TEST_F(ImportFlowTest, AFolderChosenInThePanelReplacesTheDraftsAndACancelledChoiceChangesNothing)
    {
        auto store = startedStore();
        auto answers = std::make_shared<QList<std::optional<QString>>>();
        auto startFolders = std::make_shared<QStringList>();
        Flow::Dependencies dependencies = scriptedDependencies();
        // The answer is taken from the list before the coroutine starts and is passed in as a
        // parameter, so it lives in the coroutine's frame. An empty list therefore tells the test
        // that the chooser has been opened, though not yet that its answer was dealt with.
        dependencies.chooseDownloadFolder = [answers, startFolders](QWidget*, QString start) {
            startFolders->append(start);
            return [](std::optional<QString> answer) -> QCoro::Task<std::optional<QString>> { co_return answer; }(
                answers->takeFirst());
        };
        // Adds a slash so that the path handed back can be told apart from the path that was
        // chosen. The draft has to end up with the one returned here.
        dependencies.authorizeDownloadDirectory = [](const QString& path) -> QString { return path + u'/'; };
        Flow flow(*store, dependencies);
        TorrentImportDraft draft = TorrentImportDraft::makeEmpty(savePath(QStringLiteral("first")));
        draft.source = TorrentImportSource::remoteURL(QUrl(QStringLiteral("https://example.org/a.torrent")));
        flow.present(draft, presentation(Flow::Origin::ExternalOpen));
        const auto model = flow.model(flow.sessionIDs().value(0));

        answers->append(std::nullopt);
        model->requestChooseDownloadFolder();
        ASSERT_TRUE(waitUntil([&] { return answers->isEmpty(); }));
        // The list is already empty when the chooser opens, so the flow gets some further turns to
        // act on the cancelled choice before the draft is checked for having stayed the same.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(model->draft().downloadPath, savePath(QStringLiteral("first")));
        EXPECT_TRUE(eventsNamed(QStringLiteral("download_path_changed")).isEmpty());

        const QString chosen = savePath(QStringLiteral("second"));
        answers->append(chosen);
        model->requestChooseDownloadFolder();
        ASSERT_TRUE(waitUntil([&] { return model->draft().downloadPath == chosen + u'/'; }));
        EXPECT_EQ(eventsNamed(QStringLiteral("download_path_changed")).size(), 1);
        // The second chooser starts from "first" again, because the cancelled choice before it
        // left the draft's folder as it was.
        EXPECT_EQ(*startFolders, (QStringList { savePath(QStringLiteral("first")), savePath(QStringLiteral("first")) }));
        // No panel to hang the chooser on: it ran on its own, in the external names.
        EXPECT_EQ(breadcrumbNames().count(QStringLiteral("external_download_folder_panel_presented")), 2);
        EXPECT_EQ(breadcrumbNames().count(QStringLiteral("modal_presented")), 2);
        EXPECT_EQ(breadcrumbNames().count(QStringLiteral("modal_dismissed")), 2);
    }

    TEST_F(ImportFlowTest, AChosenDefaultFolderFillsOnlyDraftsWithoutOne)
    {
        auto store = startedStore();
        Flow flow(*store, scriptedDependencies());
        TorrentImportDraft withFolder = TorrentImportDraft::makeEmpty(savePath(QStringLiteral("kept")));
        withFolder.source = TorrentImportSource::remoteURL(QUrl(QStringLiteral("https://example.org/a.torrent")));
        // Copied before the path is cleared, so the two drafts differ in nothing but the folder,
        // and the different outcome can only come from that.
        TorrentImportDraft withoutFolder = withFolder;
        withoutFolder.downloadPath.clear();
        flow.present(withFolder, presentation());
        flow.present(withoutFolder, presentation());
        const auto kept = flow.model(panels.presented[0]->id());
        const auto filled = flow.model(panels.presented[1]->id());

        const QString chosen = savePath(QStringLiteral("chosen"));
        // Set before the folder is applied, because the flow then looks up the free space for it
        // on its own.
        setFreeSpace(123'456);
        flow.applyDownloadPath(chosen);
        EXPECT_EQ(kept->draft().downloadPath, savePath(QStringLiteral("kept")));
        EXPECT_EQ(filled->draft().downloadPath, chosen);
        // The folder is in the draft as soon as the call returns, but the free space arrives
        // later, so it has to be waited for.
        ASSERT_TRUE(waitUntil([&] { return filled->draft().availableSpaceBytes == 123'456; }));
    }

} // namespace
} // namespace vx::test
