// Keeps the translation tables in step with the code: every English key the
// sources look up must have a translation in every language file, with the
// same placeholders, and the compiled tables must answer with what the files say.

#include "Shared/Platform/Localization/AppLanguagePreference.h"
#include "Shared/Platform/Localization/LocalizedText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

using namespace vx;

namespace {

const QString sourceRoot = QStringLiteral(VX_TEST_SOURCE_DIR);

// Calls whose first argument is an English key of the "Localizable" table: the
// lookups themselves and the small wrappers around them that take a literal.
// translate and QT_TRANSLATE_NOOP count only with the "Localizable" context.
const QStringList lookupCalls {
    QStringLiteral("localizedText"),
    QStringLiteral("localizedFormat"),
    QStringLiteral("localizedCount"),
    QStringLiteral("tr"),
    QStringLiteral("word"),
    QStringLiteral("localizer_"),
    QStringLiteral("simpleAlert"),
    QStringLiteral("systemLanguageText"),
    QStringLiteral("translate"),
    QStringLiteral("QT_TRANSLATE_NOOP"),
    // the settings window's switch rows and card headers take their title as a key
    QStringLiteral("SettingsToggleRow"),
    QStringLiteral("SettingsCardHeader"),
};

// Keys that reach the lookup through a table or an enum's raw value rather than
// as a literal at the call; each must still be written somewhere in src/.
const QStringList keysLookedUpThroughTables {
    // file type filter, sort dimension and order
    QStringLiteral("All"), QStringLiteral("Video"), QStringLiteral("Music"), QStringLiteral("App"),
    QStringLiteral("Image"), QStringLiteral("Others"), QStringLiteral("Default"), QStringLiteral("Order by Name"),
    QStringLiteral("Order by Date"), QStringLiteral("Order by Size"), QStringLiteral("Ascending"),
    QStringLiteral("Descending"),
    // row primary action titles
    QStringLiteral("Pause"), QStringLiteral("Checking"), QStringLiteral("Stop Seeding"), QStringLiteral("Start"),
    QStringLiteral("Download"), QStringLiteral("Start Seeding"), QStringLiteral("Unavailable"),
    // Help menu, appearance names, rate limit choices
    QStringLiteral("FAQ"), QStringLiteral("Release Notes"), QStringLiteral("Share Feedback"), QStringLiteral("Light"),
    QStringLiteral("Dark"), QStringLiteral("No Limit"),
    // task log messages shown in the task's log
    QStringLiteral("Task created"), QStringLiteral("Task state changed to downloading"), QStringLiteral("Task stopped"),
    QStringLiteral("Task state changed to seeding"), QStringLiteral("Task completed"),
    QStringLiteral("Task state changed to unknown"), QStringLiteral("File verification started"),
    QStringLiteral("File verification completed"), QStringLiteral("File verification failed"),
    QStringLiteral("Connection retry started"), QStringLiteral("Connection retry failed"),
    QStringLiteral("Trackers refreshed"), QStringLiteral("Tracker re-announced"), QStringLiteral("Tracker added"),
    QStringLiteral("Download settings changed"), QStringLiteral("Move download location failed"),
    // import alerts' titles, the add sheet's counters and pickers
    QStringLiteral("Unsupported file"), QStringLiteral("Peers"), QStringLiteral("Seeds"),
    QStringLiteral("Scheduled start date"), QStringLiteral("Scheduled start time"),
};

// Texts the code looks up but which every language shows unchanged (names of
// products, units); they need no entry in the files.
const QSet<QString> untranslatedKeys {};

// The source of a C++ literal's body: the escapes the sources use, decoded.
QString decodeLiteral(const QString& body)
{
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c != u'\\' || i + 1 >= body.size()) {
            out.append(c);
            continue;
        }
        const QChar e = body.at(++i);
        if (e == u'n')
            out.append(u'\n');
        else if (e == u't')
            out.append(u'\t');
        else if (e == u'u' && i + 4 < body.size()) {
            out.append(QChar(body.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else
            out.append(e);
    }
    return out;
}

// Index just past the string literal opening at `quote`.
qsizetype endOfLiteral(const QString& text, qsizetype quote)
{
    qsizetype i = quote + 1;
    while (i < text.size() && text.at(i) != u'"')
        i += text.at(i) == u'\\' ? 2 : 1;
    return i + 1;
}

// The text of the argument starting at `from`, up to its top-level ',' or ')'.
QString argumentAt(const QString& text, qsizetype from, qsizetype* end = nullptr)
{
    int depth = 0;
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'"') {
            i = endOfLiteral(text, i);
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}') {
            if (depth == 0)
                break;
            --depth;
        } else if (c == u',' && depth == 0)
            break;
        ++i;
    }
    if (end)
        *end = i;
    return text.mid(from, i - from);
}

// The keys one argument can give: each literal, with adjacent literals joined
// as the compiler joins them; the branches of a ?: give one key each.
QStringList keysInArgument(const QString& argument)
{
    static const QRegularExpression literal(QStringLiteral(R"re((?:u8|u|L|U)?"((?:[^"\\\n]|\\.)*)"(?:_s|_L1)?)re"));
    QStringList keys;
    QString current;
    bool open = false;
    qsizetype lastEnd = -1;
    for (auto it = literal.globalMatch(argument); it.hasNext();) {
        const auto match = it.next();
        const bool adjacent = open && argument.mid(lastEnd, match.capturedStart() - lastEnd).trimmed().isEmpty();
        if (open && !adjacent) {
            keys.append(current);
            current.clear();
        }
        current += decodeLiteral(match.captured(1));
        open = true;
        lastEnd = match.capturedEnd();
    }
    if (open)
        keys.append(current);
    return keys;
}

struct UsedKey {
    QString key;
    QString place; // file:line of its first use
};

// The application's C++ sources under src/: each file's path and text.
struct SourceFile {
    QString path;
    QString text;

    // "<path relative to the source tree>:<line>" of the character at `at`.
    QString place(qsizetype at) const
    {
        return QDir(sourceRoot).relativeFilePath(path) + u':' + QString::number(text.left(at).count(u'\n') + 1);
    }
};

const QList<SourceFile>& sourceFiles()
{
    static const QList<SourceFile> files = [] {
        QList<SourceFile> read;
        QDirIterator found(sourceRoot + u"/src", { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files,
            QDirIterator::Subdirectories);
        while (found.hasNext()) {
            const QString path = found.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                read.append({ path, QString::fromUtf8(file.readAll()) });
        }
        return read;
    }();
    return files;
}

QList<UsedKey> keysUsedInSources()
{
    static const QRegularExpression call(
        QStringLiteral(R"((?<![A-Za-z0-9_])(%1)\s*\()").arg(lookupCalls.join(u'|')));
    QList<UsedKey> used;
    QSet<QString> seen;
    for (const SourceFile& source : sourceFiles()) {
        const QString& text = source.text;
        for (auto it = call.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            qsizetype end = 0;
            QString argument = argumentAt(text, match.capturedEnd(), &end);
            const QString name = match.captured(1);
            if (name == u"translate" || name == u"QT_TRANSLATE_NOOP") {
                if (argument.trimmed() != u"\"Localizable\"")
                    continue;
                argument = argumentAt(text, end + 1);
            }
            for (const QString& key : keysInArgument(argument)) {
                if (key.isEmpty() || seen.contains(key))
                    continue;
                seen.insert(key);
                used.append({ key, source.place(match.capturedStart()) });
            }
        }
    }
    return used;
}

struct TranslationFile {
    QString language;
    QMap<QString, QString> translations; // English key -> finished translation
    QMap<QString, QStringList> countedForms; // English key of a counted text -> its plural forms
};

QList<TranslationFile> translationFiles()
{
    QList<TranslationFile> files;
    const QDir folder(sourceRoot + u"/resources/translations");
    for (const QString& name : folder.entryList({ QStringLiteral("Localizable_*.ts") }, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        TranslationFile table;
        table.language = name.mid(12, name.size() - 12 - 3);
        QXmlStreamReader xml(&file);
        QString source;
        bool counted = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"message") {
                counted = xml.attributes().value(QLatin1String("numerus")) == u"yes";
            } else if (xml.name() == u"source") {
                source = xml.readElementText();
            } else if (xml.name() == u"translation") {
                const bool unfinished = xml.attributes().value(QLatin1String("type")) == u"unfinished";
                if (!counted) {
                    const QString translation = xml.readElementText();
                    if (!unfinished && !translation.isEmpty())
                        table.translations.insert(source, translation);
                    continue;
                }
                QStringList forms;
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"numerusform")
                        forms.append(xml.readElementText());
                    else
                        xml.skipCurrentElement();
                }
                if (!unfinished && !forms.isEmpty() && !forms.contains(QString()))
                    table.countedForms.insert(source, forms);
            }
        }
        EXPECT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
        files.append(table);
    }
    return files;
}

// The placeholders of a format in the order their arguments are taken, each as
// "<argument number><conversion>", so "%@ of %d" and "%2$d … %1$@" compare alike.
QStringList placeholders(const QString& format)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:(\d+)\$)?(?:l|ll|q|h)?([@dius%]))"));
    QStringList found;
    int next = 1;
    for (auto it = placeholder.globalMatch(format); it.hasNext();) {
        const auto match = it.next();
        const QString conversion = match.captured(2);
        if (conversion == u"%") {
            found.append(QStringLiteral("%"));
            continue;
        }
        const QString kind = conversion == u"@" || conversion == u"s" ? QStringLiteral("@") : QStringLiteral("d");
        const int position = match.captured(1).isEmpty() ? next++ : match.captured(1).toInt();
        found.append(QString::number(position) + kind);
    }
    found.sort();
    return found;
}

std::string languageList(const QList<TranslationFile>& files)
{
    QStringList languages;
    for (const auto& file : files)
        languages.append(file.language);
    return languages.join(u' ').toStdString();
}

} // namespace

TEST(TranslationCoverage, EveryLanguageOfTheChoiceHasAFile)
{
    const QList<TranslationFile> files = translationFiles();
    QSet<QString> languages;
    for (const auto& file : files)
        languages.insert(file.language);
    for (AppLanguagePreference preference : AppLanguagePreference::allCases()) {
        const auto identifier = preference.localeIdentifier();
        if (!identifier || *identifier == u"en")
            continue; // the keys are the English texts
        EXPECT_TRUE(languages.contains(*identifier)) << identifier->toStdString() << " among " << languageList(files);
    }
}

TEST(TranslationCoverage, TheScanFindsKeysOfEveryLookupForm)
{
    // Guards the scan itself: if it stops seeing a form, the coverage check
    // below would pass on nothing.
    QSet<QString> keys;
    for (const UsedKey& used : keysUsedInSources())
        keys.insert(used.key);
    const struct {
        const char* key;
        const char* form;
    } samples[] = {
        { "Copy Magnet Link", "localizedText(QStringLiteral(...))" },
        { "No tasks updated.", "main_view_detail::tr(...)" },
        { "Delete %d Tasks?", "localizedFormat(...)" },
        { "In Progress", "QT_TRANSLATE_NOOP(\"Localizable\", ...)" },
        { "Scanning for threats…", "second branch of a ?:" },
        { "Couldn’t delete task.", "\\u escape in a literal" },
        { "Unsupported file", "wrapper taking a u\"\"_s literal" },
    };
    for (const auto& sample : samples)
        EXPECT_TRUE(keys.contains(QString::fromUtf8(sample.key))) << sample.form << ": " << sample.key;
    EXPECT_FALSE(keys.contains(QStringLiteral("Localizable")));
}

TEST(TranslationCoverage, NoTextGoesThroughTheClassContextOfQObjectTr)
{
    // Inside a QObject's member function a bare tr() is the class's own
    // QObject::tr, whose context ("vx::MainView", ...) no table answers: the
    // text stays English although the key is translated. The main window's
    // helper has to be called by its qualified name there.
    static const QRegularExpression bareTr(QStringLiteral(R"((?<![A-Za-z0-9_:.>])tr\s*\(\s*(?:QStringLiteral\(|u)?")"));
    QStringList found;
    for (const SourceFile& source : sourceFiles()) {
        const QString& text = source.text;
        for (auto it = bareTr.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            found.append(source.place(match.capturedStart()));
        }
    }
    EXPECT_TRUE(found.isEmpty()) << "unqualified tr() at:\n  " << found.join(QStringLiteral("\n  ")).toStdString();
}

TEST(TranslationCoverage, EveryKeyUsedInTheSourcesIsTranslatedInEveryLanguage)
{
    QList<UsedKey> used = keysUsedInSources();
    const QString sources = [] {
        QString all;
        for (const SourceFile& source : sourceFiles())
            all += source.text;
        return all;
    }();
    for (const QString& key : keysLookedUpThroughTables) {
        EXPECT_TRUE(sources.contains(u'"' + key + u'"'))
            << "no longer in the sources, drop it from the list: " << key.toStdString();
        const bool listed = std::any_of(used.cbegin(), used.cend(), [&](const UsedKey& u) { return u.key == key; });
        if (!listed)
            used.append({ key, QStringLiteral("(through a table)") });
    }

    const QList<TranslationFile> files = translationFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const TranslationFile& file : files) {
        QStringList missing;
        for (const UsedKey& entry : used) {
            if (!untranslatedKeys.contains(entry.key) && !file.translations.contains(entry.key)
                && !file.countedForms.contains(entry.key))
                missing.append(entry.place + u"  " + entry.key);
        }
        EXPECT_TRUE(missing.isEmpty()) << "Localizable_" << file.language.toStdString() << ".ts lacks "
                                       << missing.size() << " key(s):\n  "
                                       << missing.join(QStringLiteral("\n  ")).toStdString();
    }
}

TEST(TranslationCoverage, TranslationsKeepThePlaceholdersOfTheirKey)
{
    for (const TranslationFile& file : translationFiles()) {
        for (auto it = file.translations.cbegin(); it != file.translations.cend(); ++it) {
            EXPECT_EQ(placeholders(it.value()), placeholders(it.key()))
                << file.language.toStdString() << ": \"" << it.key().toStdString() << "\" -> \""
                << it.value().toStdString() << '"';
        }
    }
}

TEST(TranslationCoverage, TheCompiledTablesAnswerWithTheFilesTranslations)
{
    for (const TranslationFile& file : translationFiles()) {
        const AppLocale locale = AppLocale::fromIdentifier(file.language);
        int wrong = 0;
        for (auto it = file.translations.cbegin(); it != file.translations.cend(); ++it) {
            const QString shown = localizedText(it.key(), locale);
            if (shown != it.value() && ++wrong <= 3)
                ADD_FAILURE() << file.language.toStdString() << ": \"" << it.key().toStdString() << "\" shows \""
                              << shown.toStdString() << "\" instead of \"" << it.value().toStdString() << '"';
        }
        EXPECT_EQ(wrong, 0) << file.language.toStdString();
    }
}

// A counted text has one form per plural category of its language, each
// with the count in it: the compiled table shows every form for some count
// (a missing or surplus form would leave a category showing another's
// words) and nothing but those forms.
TEST(TranslationCoverage, CountedTextsHaveEveryPluralFormOfTheirLanguage)
{
    int checked = 0;
    for (const TranslationFile& file : translationFiles()) {
        const AppLocale locale = AppLocale::fromIdentifier(file.language);
        for (auto it = file.countedForms.cbegin(); it != file.countedForms.cend(); ++it) {
            SCOPED_TRACE(file.language.toStdString() + ": " + it.key().toStdString());
            ++checked;
            QSet<QString> shown;
            for (qint64 count = 0; count <= 200; ++count) {
                const QString text = localizedCount(it.key(), count, locale);
                const QString number = locale.locale.toString(count);
                const auto form = std::find_if(it.value().cbegin(), it.value().cend(),
                    [&](const QString& f) { return QString(f).replace(QStringLiteral("%n"), number) == text; });
                ASSERT_NE(form, it.value().cend()) << count << " shows \"" << text.toStdString() << '"';
                shown.insert(*form);
            }
            for (const QString& form : it.value()) {
                EXPECT_TRUE(form.contains(QStringLiteral("%n"))) << form.toStdString();
                EXPECT_TRUE(shown.contains(form)) << "no count shows \"" << form.toStdString() << '"';
            }
        }
    }
    EXPECT_GT(checked, 0) << "no counted text in the tables";
}
