/*
 * Prepares and inspects stores for the storage tests without going through the controller under
 * test. A static initializer chooses the data root before main runs, while the seams redirect
 * process-wide hooks of PersistenceController for as long as they live. writeStore builds its
 * files over a RawConnection, which is closed on return so that the next opener finds a finished
 * store.
 */
#include "StorageTestSupport.h"

#include "Shared/Persistence/StoreSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace vx::test {

namespace {

    // Under test the runtime environment must never reach the user's real folders:
    // give the process its own data root before anything asks for it.
    const bool testDataRootSet = [] {
        // A root given from outside is kept. Otherwise the process id makes the folder distinct,
        // so test programs running side by side do not share one: process 4321 uses
        // vx-storage-tests-4321.
        if (qEnvironmentVariableIsEmpty("VENDREL_TEST_DATA_ROOT")) {
            const QString root = QDir::tempPath() + QStringLiteral("/vx-storage-tests-") + QString::number(::getpid());
            qputenv("VENDREL_TEST_DATA_ROOT", QFile::encodeName(root));
        }
        return true;
    }();

} // namespace

FatalPathSeams::FatalPathSeams()
{
    // The hook holds a pointer to this object, so the destructor has to clear it before the object
    // goes away.
    PersistenceController::setFailureAlertPresenter(
        [this](const PersistenceController::FailureAlert& alert) { alerts.append(alert); });
    // Throwing keeps control from returning to code that expects the process to have ended.
    PersistenceController::setProcessTerminator([](int exitCode) { throw Terminated { exitCode }; });
}

FatalPathSeams::~FatalPathSeams()
{
    PersistenceController::setFailureAlertPresenter(nullptr);
    PersistenceController::setProcessTerminator(nullptr);
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

unsigned permissionBits(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100600
    // becomes 0600. A path that cannot be examined has already returned 0.
    return info.st_mode & 07777;
}

RawConnection::RawConnection(const QString& path)
{
    // Qt registers connections by name, and adding a name again replaces the earlier connection,
    // so each object takes the next number.
    static std::atomic<int> counter { 0 };
    name_ = QStringLiteral("vx-test-raw-%1").arg(++counter);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(path);
    EXPECT_TRUE(db_.open()) << qPrintable(db_.lastError().text());
}

RawConnection::~RawConnection()
{
    db_.close();
    // The handle has to be dropped before the name is removed, or Qt warns that the connection is
    // still in use.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
}

void RawConnection::exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db_);
    // A failed assertion leaves only this function; the caller carries on with the test already
    // marked as failed.
    ASSERT_TRUE(query.prepare(sql)) << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    ASSERT_TRUE(query.exec()) << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
}

QVariant RawConnection::scalar(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db_);
    // An expectation is used here because Google Test's fatal assertions need a function that
    // returns void.
    EXPECT_TRUE(query.prepare(sql)) << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    EXPECT_TRUE(query.exec()) << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
    if (!query.next())
        return {};
    return query.value(0);
}

void writeStore(const QString& path, const QVariantMap& metadata)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    RawConnection raw(path);
    // WAL mode is recorded in the file, so later connections find it already set.
    raw.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    ASSERT_TRUE(StoreSchema::migrate(raw.db()).ok());
    // Removes whatever metadata the migration left, so that the table holds just the caller's
    // entries.
    raw.exec(QStringLiteral("DELETE FROM StoreMetadata"));
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it)
        raw.exec(QStringLiteral("INSERT INTO StoreMetadata (key, value) VALUES (?, ?)"), { it.key(), it.value() });
}

} // namespace vx::test
