#include "EngineLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#ifdef _WIN32
#include <QLibrary>
#else
#include "app/CheckedFile.h"

#include <dlfcn.h>
#include <string>
#include <unistd.h>
#endif

#ifndef VELMOR_ENGINE_MODULE_FROM_PROGRAM
#error                                                                                             \
    "VELMOR_ENGINE_MODULE_FROM_PROGRAM must give the engine module's path from the program's folder"
#endif

// Qt GUI's setter of the process-wide shared context. Qt sets it itself only when the application
// starts with Qt::AA_ShareOpenGLContexts, which would make the context at every start; the
// engine's own initialisation sets it through this same function.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace velmor::web {

namespace {

QString& ModuleFolderOverride() {
    static QString folder;
    return folder;
}

QOpenGLContext* sharedContext = nullptr;

void DropSharedContext() {
    if (QOpenGLContext::globalShareContext() == sharedContext)
        qt_gl_set_global_share_context(nullptr);
    delete sharedContext;
    sharedContext = nullptr;
}

// Qt's own complaints while the context is tried: the panel says it in one line of its own.
void Swallow(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

QString EngineModulePath() {
    const QString name = QFileInfo(QStringLiteral(VELMOR_ENGINE_MODULE_FROM_PROGRAM)).fileName();
    if (!ModuleFolderOverride().isEmpty()) {
        // A test's folder: the path to it taken as the system resolves it (a build tree reached
        // through a symbolic link), the folder itself as named, so that a link there is seen.
        const QFileInfo folder(ModuleFolderOverride());
        const QString above = QFileInfo(folder.absolutePath()).canonicalFilePath();
        return QDir(above.isEmpty() ? folder.absolutePath() : above)
            .filePath(folder.fileName() + QLatin1Char('/') + name);
    }
    // On Linux Qt takes the program's folder from /proc/self/exe.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QStringLiteral(VELMOR_ENGINE_MODULE_FROM_PROGRAM));
}

void UseEngineModuleFolder(const QString& folder) {
    ModuleFolderOverride() = folder;
}

bool ShareOpenGLForEngine() {
    static const bool usable = [] {
        // Made at start already (a program that links the engine itself, or
        // Qt::AA_ShareOpenGLContexts).
        if (QOpenGLContext::globalShareContext())
            return true;
        const QtMessageHandler previous = qInstallMessageHandler(Swallow);
        auto* context = new QOpenGLContext;
        bool ok = context->create();
        if (ok) {
            QOffscreenSurface surface;
            surface.create();
            ok = surface.isValid() && context->makeCurrent(&surface);
            if (ok)
                context->doneCurrent();
        }
        if (ok) {
            sharedContext = context;
            qt_gl_set_global_share_context(context);
            // As the engine's own start-up would: Qt's OpenGL widgets look at this attribute. Qt
            // warns that it is late; it is set all the same, and the context it stands for is
            // the one just made, so the warning is left out.
            QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        }
        qInstallMessageHandler(previous);
        if (!ok) {
            delete context;
            // The offscreen platform (tests, headless runs) lets the engine draw in software.
            return QGuiApplication::platformName() == QLatin1String("offscreen");
        }
        // Gone before the application is: a context outliving the platform would crash at exit.
        qAddPostRoutine(DropSharedContext);
        return true;
    }();
    return usable;
}

MakeEngineBrowserFunction LoadEngineModule(QString* why) {
    // Loaded once for good; a module that could not be used is looked for again next time (a
    // reinstall while the program runs mends it).
    static MakeEngineBrowserFunction make = nullptr;
    if (make)
        return make;
    const auto fail = [why](const QString& text) -> MakeEngineBrowserFunction {
        if (why)
            *why = text;
        return nullptr;
    };
    const QString path = EngineModulePath();
#ifndef _WIN32
    // Opened by a checked walk from "/" (no symbolic link, every folder and the file only root's
    // or the program's owner's to change) and loaded through that descriptor, so the name is not
    // looked up a second time.
    std::string reason;
    const int fd = mdlvr::OpenCheckedFile(QFile::encodeName(QDir::cleanPath(path)).toStdString(),
                                          mdlvr::ThisProgram().owner, reason);
    if (fd < 0)
        return fail(QString::fromStdString(reason));
    // Its code is in use until the program ends.
    void* library = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(),
                             RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ::close(fd);
    if (!library)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(::dlerror())));
    make = reinterpret_cast<MakeEngineBrowserFunction>(::dlsym(library, MakeEngineBrowserSymbol));
#else
    QLibrary library(path);
    // Its code is in use until the program ends.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return fail(library.errorString());
    make = reinterpret_cast<MakeEngineBrowserFunction>(library.resolve(MakeEngineBrowserSymbol));
#endif
    if (!make)
        return fail(QStringLiteral("%1 is not the web page module of this build").arg(path));
    return make;
}

} // namespace velmor::web
