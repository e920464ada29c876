#pragma once
// The browser engine's part of the web panel, built into the engine's module only: the page
// class that holds every navigation to the address rule, and the view that shows it.

#include <QWebEnginePage>

class QWebEngineView;
class QWidget;

namespace velmor::web {

// The panel's page: pages stay pages. Every navigation, typed or started by the page (links,
// redirects, scripts, forms, frames), passes the address rule; nothing is handed to an outside
// program, no local file is offered or read, every permission is refused at once, no window is
// opened, no dialog is shown, and what a page writes to its console stays out of the program's
// standard error (a page could otherwise drive the user's terminal with escape sequences).
class EnginePage : public QWebEnginePage {
public:
    explicit EnginePage(QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // The program shows no message boxes, and a page looping alert() must not lock the window.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }

private:
    QUrl lastAllowed_;
    // The page last put back after it made itself blank: if it does so again it would for ever.
    QUrl blankedPage_;
};

// A browser view with that page, accepting no drops (a dropped local file would reach the page).
QWebEngineView* MakeEngineView(QWidget* parent);

} // namespace velmor::web
