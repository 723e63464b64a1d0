/*
 * Checks that the texts the torrent model hands out follow the language stored in the user
 * settings. The fixture installs the localization translator and writes a language choice into a
 * settings store kept under a temporary data root. Each case then reads the titles, label summary,
 * placeholder path and empty-list message through the model's own functions and compares them with
 * a table of expected texts. The environment variable for the data root must be set before the
 * fixture first asks for the runtime environment.
 */
#include "Features/Torrents/Model/SidebarItem.h"
#include "Features/Torrents/Model/TorrentImportDraft.h"
#include "Features/Torrents/Model/TorrentState.h"
#include "Features/Torrents/Model/TorrentTaskInfo.h"
#include "Features/Torrents/Model/TorrentTaskListFilter.h"

#include "Shared/Config/AppRuntimeEnvironment.h"
#include "Shared/Config/UserDefaults.h"
#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizationTranslator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vx;

namespace {

// A private data root before anything asks for the runtime environment, so the
// stored language choice lives in a temporary settings file.
struct PrivateDataRoot {
    // Declared before the constructor body uses it: members are initialized first, so the folder
    // exists and has its final name when its path is exported. The folder is removed when this
    // object is destroyed.
    QTemporaryDir dir { QDir::tempPath() + QStringLiteral("/vx-model-language-XXXXXX") };
    PrivateDataRoot() { qputenv("VENDREL_TEST_DATA_ROOT", dir.path().toUtf8()); }
};
// A namespace-scope object is built before any test runs, and so before a fixture's member
// initializer calls AppRuntimeEnvironment::shared().
const PrivateDataRoot privateDataRoot;

// The model's texts as the running application sees them: the localization
// service's translator installed, the language taken from the stored choice.
class ModelTextLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fails when there is no application object, so the test program has to create one before
        // running these tests.
        ASSERT_TRUE(QCoreApplication::installTranslator(&translator_));
        ASSERT_TRUE(defaults_);
    }
    void TearDown() override
    {
        // Qt keeps only a pointer to an installed translator, and this one dies with the fixture.
        // Removing the key as well keeps one test's language from reaching the next.
        QCoreApplication::removeTranslator(&translator_);
        defaults_->remove(key_);
    }
    // Nothing is reloaded after the write; the tests read texts right away and expect the new
    // choice to be in force.
    void choose(const char* rawValue) { defaults_->setValue(key_, QString::fromLatin1(rawValue)); }

private:
    LocalizationTranslator translator_;
    std::shared_ptr<UserDefaults> defaults_ = AppRuntimeEnvironment::shared().userDefaults;
    const QString key_ = QString::fromLatin1(AppLanguagePreference::settingsKey);
};

// Titles come in the order of allTorrentStates(), which the expected lists below must match entry
// by entry.
QStringList stateTitles()
{
    QStringList titles;
    for (const TorrentState state : allTorrentStates())
        titles << localizedTitle(state);
    return titles;
}

QStringList sidebarTitles()
{
    QStringList titles;
    for (const SidebarItem item : allSidebarItems())
        titles << localizedTitle(item);
    return titles;
}

} // namespace

TEST_F(ModelTextLanguage, EveryModelTextFollowsTheChosenLanguage)
{
    // Besides the language names a choice may be a tag such as "zh-Hans"; the strings are the raw
    // values stored under the settings key.
    const struct {
        const char* choice;
        QStringList states; // Downloading, Checking, Seeding, Paused, Completed, Unknown
        QStringList sidebar; // All, In Progress, Seeding, Scheduled, Completed
        const char* labels; // the summary of [red, gray], then of no label
        const char* notAvailable;
        const char* noMatch;
    } cases[] = {
        { "english", { "Downloading", "Checking", "Seeding", "Paused", "Completed", "Unknown" },
            { "All", "In Progress", "Seeding", "Scheduled", "Completed" }, "Red, Gray|None", "Not available",
            "No matching tasks or files." },
        { "de", { "Lädt herunter", "Wird geprüft", "Verteilt", "Pausiert", "Abgeschlossen", "Unbekannt" },
            { "Alle", "In Bearbeitung", "Verteilt", "Geplant", "Abgeschlossen" }, "Rot, Grau|Keine", "Nicht verfügbar",
            "Keine passenden Aufgaben oder Dateien." },
        { "es", { "Descargando", "Comprobando", "Compartiendo", "En pausa", "Completado", "Desconocido" },
            { "Todas", "En curso", "Compartiendo", "Programadas", "Completado" }, "Rojo, Gris|Ninguna", "No disponible",
            "No hay tareas ni archivos que coincidan." },
        { "fr", { "Téléchargement", "Vérification", "Partage", "En pause", "Terminé", "Inconnu" },
            { "Toutes", "En cours", "Partage", "Planifiées", "Terminé" }, "Rouge, Gris|Aucune", "Non disponible",
            "Aucune tâche ni aucun fichier correspondant." },
        { "ja", { "ダウンロード中", "確認中", "シード中", "一時停止中", "完了", "不明" },
            { "すべて", "進行中", "シード中", "予約済み", "完了" }, "レッド, グレイ|なし", "利用できません",
            "一致するタスクまたはファイルはありません。" },
        { "zh-Hans", { "下载中", "校验中", "做种中", "已暂停", "已完成", "未知" },
            { "全部", "进行中", "做种中", "已计划", "已完成" }, "红色, 灰色|无", "不可用", "没有匹配的任务或文件。" },
        { "ko", { "다운로드 중", "확인 중", "시딩 중", "일시 정지됨", "완료", "알 수 없음" },
            { "전체", "진행 중", "시딩 중", "예약됨", "완료" }, "빨간색, 회색|없음", "사용할 수 없음",
            "일치하는 작업이나 파일이 없습니다." },
    };

    TorrentImportDraft labelled;
    labelled.finderLabels = { TorrentFinderLabel::Red, TorrentFinderLabel::Gray };
    const TorrentImportDraft unlabelled;
    TorrentTaskViewState withoutPath;
    // A path of one space counts as no path, so the task info shows the "not available" text
    // instead of a blank.
    withoutPath.savePath = QStringLiteral(" ");

    // All languages run in one process with one translator, so a title cached from the previous
    // language would fail in the next round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        choose(c.choice);
        EXPECT_EQ(stateTitles(), c.states);
        EXPECT_EQ(sidebarTitles(), c.sidebar);
        // The bar joins both summaries into one comparison: for English, "Red, Gray" and "None"
        // give "Red, Gray|None".
        EXPECT_EQ(
            labelled.finderLabelsSummary() + u'|' + unlabelled.finderLabelsSummary(), QString::fromUtf8(c.labels));
        EXPECT_EQ(TorrentTaskInfo::fromViewState(withoutPath, QDateTime::currentDateTime()).savePath,
            QString::fromUtf8(c.notAvailable));
        EXPECT_EQ(noMatchingTasksMessage(), QString::fromUtf8(c.noMatch));
    }
}

// The same source word is looked up in two contexts. Only "Localizable" is translated; for the
// other one Qt falls back to the source text, so "Paused" stays as it is although German is
// chosen.
TEST_F(ModelTextLanguage, AnotherContextIsLeftToOtherTranslators)
{
    choose("de");
    EXPECT_EQ(QCoreApplication::translate("QDialogButtonBox", "Paused"), QStringLiteral("Paused"));
    EXPECT_EQ(QCoreApplication::translate("Localizable", "Paused"), QStringLiteral("Pausiert"));
}
