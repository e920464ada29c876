// velmor-web-engine: the browser engine's side of the web panel, a module of its own so that the
// program links none of the engine's libraries (whose mere presence costs memory and an OpenGL
// context at every start). The program prepares the shared OpenGL context before it loads this
// module (EngineLoader.cpp); the engine's own start-up hook then finds it and is content.

#include "EngineBrowser.h"
#include "EnginePage.h"

#include <QQuickWindow>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace velmor::web {
namespace {

class Browser final : public EngineBrowser {
public:
    explicit Browser(QWidget* parent) : view_(MakeEngineView(parent)) {}
    QWidget* view() override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    int historyCount() const override { return view_->history()->count(); }
    int historyIndex() const override { return view_->history()->currentItemIndex(); }

private:
    QWebEngineView* view_;
};

// The engine draws with OpenGL through Qt Quick; had it been linked into the program, its hook
// would have chosen that before the application existed. No Qt Quick window exists yet here.
void ChooseQuickGraphics() {
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::OpenGL:
    case QSGRendererInterface::Vulkan:
    case QSGRendererInterface::Metal:
    case QSGRendererInterface::Direct3D11:
        return;
    default:
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
}

} // namespace
} // namespace velmor::web

extern "C" Q_DECL_EXPORT velmor::web::EngineBrowser* velmor_make_engine_browser(QWidget* parent,
                                                                                int version) {
    if (version != velmor::web::EngineModuleInterface)
        return nullptr;
    static const bool graphicsChosen = (velmor::web::ChooseQuickGraphics(), true);
    Q_UNUSED(graphicsChosen);
    return new velmor::web::Browser(parent);
}
