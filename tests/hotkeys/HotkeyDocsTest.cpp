// Where a player learns the keys: the built-in home page and the --help text name each key the
// program takes, so renaming a key cannot leave them behind.

#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/HotkeyHelp.h"

#include <QFile>
#include <QTest>

using namespace velmor::hotkeys;

// The page is a resource of a static library: it has to be pulled in by name.
static void LoadHomePage() {
    Q_INIT_RESOURCE(web);
}

class HotkeyDocsTest : public QObject {
    Q_OBJECT
private slots:
    void everyKeyIsNamed() {
        LoadHomePage();
        QFile home(QStringLiteral(":/web/home.html"));
        QVERIFY(home.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(home.readAll());
        const QString help = QString::fromStdString(HelpText());
        for (const KeyName& k : Keys) {
            QVERIFY2(page.contains(QLatin1String(k.text)), k.text);
            QVERIFY2(help.contains(QLatin1String(k.text)), k.text);
        }
    }
};

QTEST_GUILESS_MAIN(HotkeyDocsTest)
#include "HotkeyDocsTest.moc"
