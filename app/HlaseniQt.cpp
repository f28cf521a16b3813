/*
 * Passes Qt's messages through a filter that drops one notice and hands the rest to the handler it
 * replaced.
 */
#include "app/HlaseniQt.h"

#include <cstdio>

namespace {

QtMessageHandler predchozi = nullptr;

void Filtr(QtMsgType typ, const QMessageLogContext& kontext, const QString& text) {
    if (JeZbytecneHlaseni(typ, text)) return;
    if (predchozi != nullptr) {
        predchozi(typ, kontext, text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(typ, kontext, text)));
    }
}

}  // namespace

bool JeZbytecneHlaseni(QtMsgType typ, const QString& text) {
    return typ == QtWarningMsg && text.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set");
}

void ZtlumZbytecnaHlaseniQt() {
    const QtMessageHandler p = qInstallMessageHandler(Filtr);
    // On a repeated call Filtr itself comes back; storing it would make Filtr call itself
    // endlessly.
    if (p != Filtr) predchozi = p;
}
