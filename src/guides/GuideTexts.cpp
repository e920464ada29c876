#include "GuideTexts.h"

#include <QFile>

// The resources live in a static library: nothing would pull them into the program unless they
// are registered by name. Outside any namespace, as the registration macro requires.
static void RegisterGuideResources() {
    Q_INIT_RESOURCE(guides);
}

namespace velmor::guides {

namespace {
const char* ResourcePath(GuideText text) {
    switch (text) {
    case GuideText::Wei:
        return ":/guides/wei.txt";
    case GuideText::Shu:
        return ":/guides/shu.txt";
    case GuideText::Wu:
        return ":/guides/wu.txt";
    case GuideText::Others:
        return ":/guides/qita.txt";
    case GuideText::Pickup:
        return ":/guides/pickup.txt";
    }
    return "";
}
} // namespace

QByteArray StoredBytes(GuideText text) {
    static const bool registered = (RegisterGuideResources(), true);
    Q_UNUSED(registered);
    QFile f(QString::fromLatin1(ResourcePath(text)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString StoredText(GuideText text) {
    return QString::fromUtf8(StoredBytes(text));
}

} // namespace velmor::guides
