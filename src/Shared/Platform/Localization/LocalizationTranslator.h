#pragma once

#include <QTranslator>

namespace vx {

// Carries the in-app language to texts that can only reach Qt Core: the task
// model looks its texts up with QCoreApplication::translate("Localizable", ...),
// and this translator answers that context through localizedText(), in the
// language chosen at the moment of each lookup. A change of the choice needs no
// re-installation; texts built earlier keep their language. Other contexts are
// left to the translators installed after it (Qt's own, if any).
//
// translate() may run on any thread, as QCoreApplication::translate does.
class LocalizationTranslator : public QTranslator {
    Q_OBJECT

public:
    explicit LocalizationTranslator(QObject* parent = nullptr);

    QString translate(
        const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs one LocalizationTranslator, owned by the application object, into
// the running application; later calls do nothing. False when no application
// object exists yet.
bool installLocalizationTranslator();

} // namespace vx
