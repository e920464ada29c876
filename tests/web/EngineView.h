#pragma once
// The web panel's browser as the engine's own view: the panel hands it out as a plain widget (the
// engine lives in a module of its own), the tests look at it with the engine's interface.

#include "web/WebPanel.h"

#include <QWebEngineView>

namespace velmor::test {

inline QWebEngineView* Browser(WebPanel& panel) {
    return qobject_cast<QWebEngineView*>(panel.WebBrowser1());
}

} // namespace velmor::test
