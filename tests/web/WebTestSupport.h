#pragma once
// Shared by the web panel's tests: a page server on 127.0.0.1 and a panel in a window of its own.

#include "EngineView.h"
#include "web/WebPanel.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

namespace velmor::test {

constexpr int kLoadTimeoutMs = 30000;

// Each page is one link filling its top 200 pixels, so a click there follows it.
inline const QByteArray kLink =
    "<body style='margin:0'><a style='display:block;height:200px' href=";

// Serves three linked pages, /a -> /b -> /c, each titled by its letter, and whatever the test's
// own handler answers. Every request path is kept, and every query string beside it.
class PageServer : public QObject {
public:
    struct Reply {
        QByteArray status = "200 OK";
        QByteArray headers; // extra header lines, each ending in \r\n
        QByteArray body;
    };
    using Handler =
        std::function<std::optional<Reply>(const QString& path, const QUrlQuery& query)>;

    explicit PageServer(Handler handler = {}) : handler_(std::move(handler)) {
        connect(&server_, &QTcpServer::newConnection, this, &PageServer::accept);
        QVERIFY(server_.listen(QHostAddress::LocalHost));
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    quint16 port() const { return server_.serverPort(); }
    QStringList pages() const { // requests other than the browser's icon look-ups
        QStringList p = requests_;
        p.removeAll(QStringLiteral("/favicon.ico"));
        return p;
    }
    QStringList queries() const { return queries_; }
    void forget() {
        requests_.clear();
        queries_.clear();
    }

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        }
    }
    void read(QTcpSocket* s) {
        QByteArray& in = pending_[s];
        in += s->readAll();
        if (!in.contains("\r\n\r\n"))
            return;
        const QString target = QString::fromLatin1(in.split(' ').value(1));
        const QString path = target.section(QLatin1Char('?'), 0, 0);
        const QString query = target.section(QLatin1Char('?'), 1);
        pending_.remove(s);
        requests_ << path;
        queries_ << query;
        static const QHash<QString, QByteArray> pages = {
            {QStringLiteral("/a"), "<title>A</title>" + kLink + "/b>page A, to B</a>"},
            {QStringLiteral("/b"), "<title>B</title>" + kLink + "/c>page B, to C</a>"},
            {QStringLiteral("/c"), "<title>C</title>" + kLink + "/a>page C, to A</a>"},
        };
        Reply reply;
        if (auto own = handler_ ? handler_(path, QUrlQuery(query)) : std::nullopt)
            reply = *own;
        else if (pages.contains(path))
            reply.body = pages.value(path);
        else
            reply.status = "404 Not Found";
        s->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: text/html; charset=utf-8\r\n" +
                 reply.headers + "Content-Length: " + QByteArray::number(reply.body.size()) +
                 "\r\nConnection: close\r\n\r\n" + reply.body);
        s->disconnectFromHost();
    }

    Handler handler_;
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QStringList requests_;
    QStringList queries_;
};

// Keys go where the keyboard sends them: to the box, which passes them to its line edit.
inline void TypeAddress(WebPanel& panel, const QString& text) {
    panel.addressBox()->lineEdit()->clear();
    QTest::keyClicks(panel.addressBox(), text);
}

inline QStringList History(QWebEngineView* view) {
    QStringList urls;
    for (const QWebEngineHistoryItem& item : view->history()->items())
        urls << item.url().toString();
    return urls;
}

// The page's text as the browser shows it; empty when it does not answer in time.
// The answer lives on its own: one that comes after the wait has given up has somewhere to go.
inline QString PageText(QWebEngineView* view) {
    struct Answer {
        QString text;
        bool done = false;
    };
    const auto answer = std::make_shared<Answer>();
    view->page()->toPlainText([answer](const QString& t) {
        answer->text = t;
        answer->done = true;
    });
    if (!QTest::qWaitFor([&] { return answer->done; }, kLoadTimeoutMs))
        return {};
    return answer->text;
}

// A panel in a window of its own, loading its home page.
struct Fixture {
    QWidget window;
    WebPanel panel;
    QSignalSpy homeFinished;
    explicit Fixture(const QString& home)
        : panel(home, &window), homeFinished(Browser(panel), &QWebEngineView::loadFinished) {
        panel.setGeometry(0, 0, 393, 377);
        window.resize(393, 377);
        window.show();
        panel.LoadHomePage();
    }
    QWebEngineView* view() { return Browser(panel); }
    // Waits for the home page to be completely loaded, so a later load is a load of its own.
    bool homeLoaded() {
        return QTest::qWaitFor([this] { return !homeFinished.isEmpty(); }, kLoadTimeoutMs) &&
               homeFinished.first().first().toBool();
    }
};

} // namespace velmor::test
