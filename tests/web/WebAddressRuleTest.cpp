// The web panel's address rule and its start rule, without a browser.

#include "web/WebAddressRule.h"

#include <QtTest>

using namespace velmor::web;

// Checks in tables the rule that decides which addresses the web panel may load, and the rule for
// starting the browser at all. Qt Test runs a slot once per row of its _data partner, so a new
// case is normally just a new row. An address is judged three ways: as a main frame, as a sub
// frame and as typed text. The reason for a refusal and the completion of typed text are checked
// against that same typed-text rule. The metatype declaration lets a Refusal travel through a
// table column.
Q_DECLARE_METATYPE(velmor::web::Refusal)

class WebAddressRuleTest : public QObject {
    Q_OBJECT
private slots:
    // The two flags are the verdicts for the page itself and for a frame inside a page. They
    // differ only for about:blank and about:srcdoc, which pages use for their own frames but which
    // are refused as the page itself.
    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("subFrame");
        QTest::newRow("http") << "http://example.com/a?b=c#d" << true << true;
        QTest::newRow("https with port and user") << "https://u@127.0.0.1:8443/" << true << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.com/" << true << true;
        // The scheme alone is not enough: http:/path parses with a path but no host, so it is
        // refused in both places.
        QTest::newRow("http without a host") << "http:/path" << false << false;
        QTest::newRow("home page") << "qrc:/web/home.html" << true << true;
        QTest::newRow("home page, three slashes") << "qrc:///web/home.html" << true << true;
        // An anchor only picks a place in the home page, so it is accepted, while a host or a
        // query makes it a different address and is refused.
        QTest::newRow("home page anchor") << "qrc:/web/home.html#web" << true << true;
        QTest::newRow("home page with a host") << "qrc://x/web/home.html" << false << false;
        QTest::newRow("home page with a query") << "qrc:/web/home.html?x" << false << false;
        // The path is compared as written: this one would resolve to /web/home.html, yet it has to
        // be refused.
        QTest::newRow("home page by a detour") << "qrc:/web/../web/home.html" << false << false;
        QTest::newRow("other resource") << "qrc:/guides/wei.txt" << false << false;
        QTest::newRow("file") << "file:///etc/shadow" << false << false;
        QTest::newRow("file on another host") << "file://host/share/page.html" << false << false;
        QTest::newRow("file on localhost") << "file://localhost/etc/shadow" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false << false;
        QTest::newRow("view-source") << "view-source:http://example.com/" << false << false;
        QTest::newRow("engine page") << "chrome://inducebrowsercrashforrealz" << false << false;
        QTest::newRow("blank") << "about:blank" << false << true;
        QTest::newRow("frame source") << "about:srcdoc" << false << true;
        QTest::newRow("other about page") << "about:version" << false << false;
        QTest::newRow("blob") << "blob:http://example.com/0b5c" << false << false;
        QTest::newRow("unknown scheme") << "someapp://open" << false << false;
        QTest::newRow("mail") << "mailto:a@example.com" << false << false;
        QTest::newRow("no scheme") << "example.com/a" << false << false;
        QTest::newRow("empty") << "" << false << false;
        // A blank is not valid in a host, so QUrl yields an invalid address here, and the rule
        // must refuse that too.
        QTest::newRow("space in the host") << "http://exa mple.com/" << false << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, mainFrame);
        QFETCH(bool, subFrame);
        // The second argument is true for the main frame and false for a sub frame. Typed text
        // always loads as the page itself, so it shares the main-frame column: about:blank is fine
        // in a frame but refused when typed.
        QCOMPARE(IsAllowedAddress(QUrl(address), true), mainFrame);
        QCOMPARE(IsAllowedAddress(QUrl(address), false), subFrame);
        QCOMPARE(IsAllowedTypedAddress(address), mainFrame);
    }
    // Why an address is refused, for the panel to say.
    void refusals_data() {
        // The rows pin which reason wins when several could fit. For example, http:/path has a web
        // scheme but no host and counts as NotAnAddress, and qrc:/guides/wei.txt counts as
        // EnginePage although it is no web page at all.
        QTest::addColumn<QString>("address");
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("http") << "http://example.com/" << Refusal::None;
        QTest::newRow("home page") << "qrc:/web/home.html#keys" << Refusal::None;
        QTest::newRow("empty") << "" << Refusal::Empty;
        QTest::newRow("http without a host") << "http:/path" << Refusal::NotAnAddress;
        QTest::newRow("space in the host") << "http://exa mple.com/" << Refusal::NotAnAddress;
        QTest::newRow("a path") << "/etc/shadow" << Refusal::NotAnAddress;
        QTest::newRow("file") << "file:///etc/shadow" << Refusal::LocalFile;
        // The host makes no difference to the reason: a file address naming another machine is
        // still a LocalFile.
        QTest::newRow("file on another host") << "file://host/share/x" << Refusal::LocalFile;
        QTest::newRow("javascript") << "javascript:alert(1)" << Refusal::ScriptOrData;
        QTest::newRow("data") << "data:text/html,x" << Refusal::ScriptOrData;
        QTest::newRow("blob") << "blob:http://example.com/0b5c" << Refusal::ScriptOrData;
        QTest::newRow("engine page") << "chrome://crash" << Refusal::EnginePage;
        QTest::newRow("blank") << "about:blank" << Refusal::EnginePage;
        QTest::newRow("view-source") << "view-source:http://example.com/" << Refusal::EnginePage;
        QTest::newRow("other resource") << "qrc:/guides/wei.txt" << Refusal::EnginePage;
        // Schemes that belong to no other group, known or not, end up as OtherProgram.
        QTest::newRow("mail") << "mailto:a@example.com" << Refusal::OtherProgram;
        QTest::newRow("ftp") << "ftp://example.com/" << Refusal::OtherProgram;
        QTest::newRow("unknown scheme") << "someapp://open" << Refusal::OtherProgram;
    }
    void refusals() {
        QFETCH(QString, address);
        QFETCH(Refusal, refusal);
        // The reason and the yes-or-no answer must agree: typed text is allowed exactly when the
        // refusal is None. A new refusal added to one function but not the other fails here.
        QCOMPARE(RefusalOf(QUrl(address)), refusal);
        QCOMPARE(IsAllowedTypedAddress(address), refusal == Refusal::None);
    }

    // The typed text is taken exactly: no trimming makes a refused text usable.
    void typedTextIsNotTrimmed() {
        // The first check shows the address is good by itself, so the second can fail only because
        // of the leading blank.
        QVERIFY(IsAllowedTypedAddress(QStringLiteral("http://example.com/")));
        QVERIFY(!IsAllowedTypedAddress(QStringLiteral(" http://example.com/")));
    }

    // What a typed text becomes before the rule judges it.
    void completion_data() {
        // The address column is the exact text after completion, and allowed is the verdict on
        // that completed text, not on what was typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("host alone") << "example.com"
                                    << "http://example.com/" << true;
        QTest::newRow("host and path") << "example.com/a?b=c#d"
                                       << "http://example.com/a?b=c#d" << true;
        QTest::newRow("host in capitals") << "Example.COM"
                                          << "http://example.com/" << true;
        QTest::newRow("host and port") << "localhost:8080"
                                       << "http://localhost:8080/" << true;
        QTest::newRow("host, port and path") << "127.0.0.1:8080/x"
                                             << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("bracketed address") << "[::1]:8080"
                                           << "http://[::1]:8080/" << true;
        // Text that already has a scheme is passed through untouched, so no slash is added here,
        // unlike in the rows above.
        QTest::newRow("web address stays") << "https://example.com"
                                           << "https://example.com" << true;
        QTest::newRow("home page stays") << "qrc:/web/home.html"
                                         << "qrc:/web/home.html" << true;
        QTest::newRow("file stays refused") << "file:///etc/shadow"
                                            << "file:///etc/shadow" << false;
        QTest::newRow("script stays refused") << "javascript:alert(1)"
                                              << "javascript:alert(1)" << false;
        QTest::newRow("mail stays refused") << "mailto:a@example.com"
                                            << "mailto:a@example.com" << false;
        QTest::newRow("local path refused") << "/etc/shadow"
                                            << "http:///etc/shadow" << false;
        // The blank survives completion and lands in the host, which keeps the text refused, in
        // line with typedTextIsNotTrimmed.
        QTest::newRow("leading blank refused") << " example.com"
                                               << "http:// example.com" << false;
        QTest::newRow("empty stays empty") << ""
                                           << "" << false;
    }
    void completion() {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(CompleteTypedAddress(typed), address);
        QCOMPARE(IsAllowedTypedAddress(CompleteTypedAddress(typed)), allowed);
    }

    void browserStart_data() {
        // An ordinary user may start the browser whatever the variable says. Root needs the
        // variable to be exactly on: 1 starts it, while 0, an empty value and an unset variable do
        // not.
        QTest::addColumn<bool>("root");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("starts");
        QTest::newRow("user") << false << QByteArray() << true;
        QTest::newRow("user, variable set") << false << QByteArray("1") << true;
        QTest::newRow("root") << true << QByteArray() << false;
        QTest::newRow("root, variable 1") << true << QByteArray("1") << true;
        QTest::newRow("root, variable 0") << true << QByteArray("0") << false;
        QTest::newRow("root, variable empty") << true << QByteArray("") << false;
    }
    void browserStart() {
        QFETCH(bool, root);
        QFETCH(QByteArray, variable);
        QFETCH(bool, starts);
        QCOMPARE(BrowserMayStart(root, variable), starts);
    }
};

// A core application without a GUI is enough, as the rules work on QUrl, strings and byte arrays,
// so the test needs no display.
QTEST_GUILESS_MAIN(WebAddressRuleTest)
#include "WebAddressRuleTest.moc"
