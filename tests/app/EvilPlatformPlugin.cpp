// A Qt platform plugin that does nothing but write down, beside its own file, the real and
// effective user it was loaded as ("UID EUID" per load). It stands for a plugin a user names
// with -platformpluginpath: whoever loads it runs its code.

#include <QObject>
#include <QtPlugin>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

__attribute__((constructor)) void RecordWhoLoadedMe() {
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&RecordWhoLoadedMe), &info) || !info.dli_fname)
        return;
    std::string path(info.dli_fname);
    path = path.substr(0, path.rfind('/') + 1) + "loaded-by";
    if (std::FILE* f = std::fopen(path.c_str(), "a")) {
        std::fprintf(f, "%u %u\n", static_cast<unsigned>(::getuid()),
                     static_cast<unsigned>(::geteuid()));
        std::fclose(f);
    }
}

} // namespace

class EvilPlatformPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3" FILE
                          "EvilPlatformPlugin.json")
};

#include "EvilPlatformPlugin.moc"
